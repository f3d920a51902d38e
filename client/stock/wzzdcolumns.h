#pragma once
// The columns of the station day book QRNWZZDDATA as the day-book form shows them: the twelve
// opening/closing pairs with the settings that hide them, the 84 movement columns with their
// headings, and the column lists of the daily, bucket-summary and initial-entry grids.
#include <QString>
#include <QStringList>
#include <QVector>

namespace qrn::client {

// One opening balance and its closing twin; setting empty: the pair always shows.
struct WzzdPair {
    const char* opening;
    const char* closing;
    const char* heading;  // "仓库|商品" under "上日结存" / "本日结存"
    const char* setting;  // 日报... ("0" hides the pair)
};
const QVector<WzzdPair>& wzzdpairs();

struct WzzdColumn {
    QString field;
    QString title;
};

// The 108 figure columns: the openings, the movements, the closings.
QStringList wzzdfigures();
// The opening (or closing) column names in the pairs' order.
QStringList wzzdopenings();
QStringList wzzdclosings();
// Money columns (totals with two decimals).
bool wzzdmoney(const QString& field);

// The grids' columns by source field.
QVector<WzzdColumn> kccxcolumns();      // DBG_kccx: 111 columns
QVector<WzzdColumn> kccxhzktcolumns();  // DBG_kccxhzkt: 40 columns
QVector<WzzdColumn> wzzdcolumns();      // DBG_wzzd: 18 columns
// The product columns that every grid freezes.
inline const QStringList kWzzdHeads = {QStringLiteral("SPCODE"), QStringLiteral("SPNAME"),
                                       QStringLiteral("UNIT")};

// The name a range statement gives a column: SUM + figure, MAX + name and unit, the code as it is.
QString sumname(const QString& field);

// True when the shared setting of a pair hides it ("0" after trimming).
bool pairhidden(const WzzdPair& p);

}  // namespace qrn::client
