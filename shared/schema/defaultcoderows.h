#pragma once
// The default rows as transcribed, before the storage rules are applied (defaultcodes.cpp).
#include <QVector>

namespace qrn::schema::seed {

struct Row {
    int bh;
    const char* dm;  // nullptr: the code is BH in digits, padded as the category pads it
    const char* sm;
    const char* bz;
    const char* fieldname = "";
    const char* qybz = "启用";
    double dj = 0;
    double sstc = 0;
};

struct Category {
    const char* bm;
    int padTo;  // width that a code derived from BH is padded to with blanks
    QVector<Row> rows;
};

// Transaction-type categories: GCJYLXCL, GCJYLXCP, GCJYLXKT, GCJYLXQT, JYLXJH, JYLX, JYLXQT.
QVector<Category> transactionTypes();
// The others: FKFS, BMDM, KHLX, SSTC, JF, TYSM, KHFS, ZX, ZWDM, SMS.
QVector<Category> otherCodes();

}  // namespace qrn::schema::seed
