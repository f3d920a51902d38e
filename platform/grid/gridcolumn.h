#pragma once
// The attributes of a grid column, kept by the field it shows.
#include <QColor>
#include <QString>

namespace qrn::grid {

// The role under which a model's horizontal header gives the field name of a column.
inline constexpr int kFieldNameRole = Qt::UserRole + 1;

// Text: a fixed text (the footer format) in place of a figure, a "合计" beside the sums.
enum class FooterKind { None, Sum, Count, Text };

struct GridColumn {
    QString field;
    QString title;          // "Group|Title" puts a group title above the column title
    QString displayFormat;  // number format of the cells (numberformat.h), empty for none
    FooterKind footer = FooterKind::None;
    QString footerFormat;  // number format of the footer; the display format when empty
    QColor titleColor;     // invalid: the grid's fixed colour
    bool denied = false;   // hidden by the column rights
    bool visible = true;
    int width = 0;  // pixels; 0 for the default
};

}  // namespace qrn::grid
