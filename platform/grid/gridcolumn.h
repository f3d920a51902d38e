#pragma once
// The attributes of a grid column, kept by the field it shows.
#include <QColor>
#include <QString>

namespace qrn::grid {

// The role under which a model's horizontal header gives the field name of a column.
inline constexpr int kFieldNameRole = Qt::UserRole + 1;

enum class FooterKind { None, Sum, Count };

struct GridColumn {
    QString field;
    QString title;          // "Group|Title" puts a group title above the column title
    QString displayFormat;  // number format of the cells (numberformat.h), empty for none
    FooterKind footer = FooterKind::None;
    QString footerFormat;  // number format of the footer; the display format when empty
    QString footerLabel;   // fixed footer text of a column without sum or count ("合计")
    QColor footerColor;    // invalid: the footer's own text colour
    QColor titleColor;     // invalid: the grid's fixed colour
    bool denied = false;   // hidden by the column rights
    bool visible = true;
    int width = 0;  // pixels; 0 for the default
    // The operator's width (dragged, or a saved layout's own value): shown as it is. Any other
    // width is a least width, widened to what the title and the cells need (fit).
    bool chosen = false;
    int fit = 0;  // pixels the title and the cells read last need
};

}  // namespace qrn::grid
