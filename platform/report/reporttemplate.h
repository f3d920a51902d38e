#pragma once
// A report template as read from its file: page setup, bands and their objects. The file
// format is documented in docs/report-templates.md. Qt Core only.
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <variant>

#include "reportexpression.h"

namespace qrn::report {

struct FontSpec {
    QString family;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

// A text or a line inside a band; positions and sizes in millimetres from the band's corner.
struct ReportObject {
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    QRectF rect;
    QString source;  // the text as written in the template
    QVector<TextPart> parts;
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = true;
    bool stretch = false;  // the object (and its band) grows to hold the whole text
    int frames = 0;        // FrameSide bits
    double lineWidth = 0.2;
};

struct Band {
    bool present = false;
    double height = 0;
    QVector<ReportObject> objects;
};

// A data band printed once per row of a dataset, with an optional header (repeated at the top
// of every page the rows run over), footer, and one level of grouping.
struct DataSection {
    QString dataset;
    Band header;
    Band row;
    Band footer;
    bool grouped = false;
    QVector<TextPart> groupCondition;
    Band groupHeader;
    Band groupFooter;
};

struct PageSetup {
    QSizeF size{210, 297};  // millimetres, as the sheet lies (width x height)
    QMarginsF margins{10, 10, 10, 10};
};

struct ReportTemplate {
    QString title;
    PageSetup page;
    FontSpec font;
    Band pageHeader;
    Band pageFooter;
    QVector<std::variant<Band, DataSection>> body;  // report header, data sections, summary, in file order

    bool isEmpty() const { return body.isEmpty() && !pageHeader.present && !pageFooter.present; }
};

// Reads a template; false with *error ("第N行: ...") when the text is not a valid template.
bool parseTemplate(const QString& xml, ReportTemplate* out, QString* error);

// The default face of report texts when a template names none.
QString defaultFontFamily();

}  // namespace qrn::report
