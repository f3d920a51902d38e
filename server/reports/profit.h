#pragma once
// Shared pieces of the profit reports: the goods table and the net revenue ZJE of the lines.
#include <QHash>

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

// Rewrites the net revenue ZJE of unit dh's lines in the period: prepaid consumption at the
// unit price of the prepaid bill it draws on, sales less the goods given on their document,
// and what is left unpriced at cost.
bool updzje(ReportRun& run, const QString& dh, const Period& p);

}  // namespace qrn::server
