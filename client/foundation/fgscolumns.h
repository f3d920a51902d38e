#pragma once
// The grid columns of the branch report panels as data: field, heading ("|" between the two
// heading rows), footer, display format and design visibility; and the column changes that the
// run-time headings make.
#include <QString>
#include <QVector>

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

enum class ColFooter { None, Sum, Count };

struct ColDef {
    QString field;
    QString title;
    ColFooter footer = ColFooter::None;
    QString format;
    bool visible = true;
};

// A column with a footer sum, and one without a footer.
inline ColDef sumcol(const QString& f, const QString& t, const QString& fmt, bool visible = true) {
    return {f, t, ColFooter::Sum, fmt, visible};
}
inline ColDef plaincol(const QString& f, const QString& t, const QString& fmt = {}, bool visible = true) {
    return {f, t, ColFooter::None, fmt, visible};
}

// The design columns of the panel's grid.
QVector<ColDef> fgscolumns(const QString& panel);
// Declares cols on grid in their order, with titles, formats, footers and visibility.
void designcolumns(grid::QrnGrid& grid, const QVector<ColDef>& cols);

// One change of a column: a new heading and, unless visible is -1, shown (1) or hidden (0).
struct ColChange {
    QString field;
    QString title;
    int visible = -1;
};
// A heading row: a slot number or a code's BH, and the heading text.
struct SlotTitle {
    int n;
    QString title;
};

// Commission headings: "bb_sstc" from the goods' slot headings, "bb_sstclx" from the customer
// types 1 and 2.
QVector<ColChange> sstcheadings(const QString& code, const QVector<SlotTitle>& rows);
// Product-detail headings of code from its heading rows (slots, customer types or districts).
QVector<ColChange> spxsmxheadings(const QString& code, const QVector<SlotTitle>& rows);
// The SELECT that gives the heading rows of code (first column the number, second the heading);
// empty for a code without run-time headings.
QString headingsql(const QString& code);

}  // namespace qrn::client
