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
    QString footerLabel;   // a fixed footer text ("合计") of a column without a sum
    QColor titleColor;     // invalid: the grid's fixed colour
    bool denied = false;   // hidden by the column rights
    bool visible = true;
    int width = 0;  // pixels; 0 for the default
};

}  // namespace qrn::grid
