#pragma once
// Lays a template out into pages for one paint device (whose resolution decides text
// heights) and paints them. Positions are kept in millimetres from the sheet's corner.
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <functional>

#include "reportdatasource.h"
#include "reporttemplate.h"
#include "reportvariables.h"

namespace qrn::report {

// Script functions: name and evaluated arguments → text; false for a name it does not know.
using FunctionHandler = std::function<bool(const QString& name, const QVariantList& args, QString* result)>;

struct ReportInputs {
    const ReportTemplate* tmpl = nullptr;
    const ReportDataSource* data = nullptr;
    ReportVariables variables;
    FunctionHandler functions;
    QString title;
};

class ReportLayout {
  public:
    // Lays the report out twice, the second time with the page count known for [Pages].
    void run(const ReportInputs& in, QPaintDevice* device);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    void paintPage(QPainter& painter, int page) const;
    // Unknown datasets, fields, names and functions met while laying out, each once.
    QStringList warnings() const { return warnings_; }

    // One band (or a slice of a tall band) placed on a page.
    struct Placed {
        const Band* band = nullptr;
        QStringList texts;  // per object
        double y = 0;       // top on the sheet, mm
        double from = 0;    // slice of the band shown, mm from the band's top
        double to = 0;
    };

  private:
    friend class LayoutPass;
    QVector<QVector<Placed>> pages_;
    QStringList warnings_;
    const ReportTemplate* tmpl_ = nullptr;
    QPaintDevice* device_ = nullptr;
};

}  // namespace qrn::report
