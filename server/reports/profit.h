#pragma once
// Shared pieces of the profit reports: the goods table and the net revenue ZJE of the lines.
#include <QHash>
#include <functional>

#include "reportframe.h"

namespace qrn::server {

// A goods row; a product missing from QRNWZZDMODEL has empty texts and cost price 0.
struct Goods {
    QString spname, unit, lb;
    double dj = 0;
};
using GoodsTable = QHash<QString, Goods>;

// Every row of QRNWZZDMODEL by product code.
bool readGoods(ReportRun& run, GoodsTable* out);

// The columns of the net revenue's read of the period's lines, in its order.
enum NetRevenueColumn { kNrXh, kNrHh, kNrSpcode, kNrJydata, kNrSl, kNrJe, kNrZje, kNrDjhm, kNrJylx };

// A report that sums the period's lines takes them from the net revenue's own read instead of
// reading them again: the read takes the sink's kinds and columns as well, hands out each line
// as read (its number counts from 0), and after the write each line's ZJE as the table now
// holds it (null or a value).
struct LineSink {
    QStringList kinds;
    QString columns;  // "A, B": the line's columns from firstExtra on
    std::function<void(const db::Reader& r, int firstExtra, int line)> read;
    std::function<void(int line, bool null, double zje)> zje;
};

// Rewrites the net revenue ZJE of unit dh's lines in the period: prepaid consumption at the
// unit price of the prepaid bill it draws on, sales less the goods given on their document,
// and what is left unpriced at cost.
bool updzje(ReportRun& run, const QString& dh, const Period& p, const LineSink* sink = nullptr);

}  // namespace qrn::server
