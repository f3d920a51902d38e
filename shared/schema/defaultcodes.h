#pragma once
// The code categories of QRNBZDM and their default rows, in one place for the fresh database
// and the code-table form. Values are as the rows are stored: DM untrimmed (one-digit codes
// keep their trailing blank), BM, SM, BZ, FIELDNAME and QYBZ trimmed.
#include <QString>
#include <QVector>

namespace qrn::schema {

struct DefaultCode {
    QString bm;
    int bh = 0;
    QString dm;
    QString sm;
    QString bz;
    QString fieldname;
    QString qybz;
    double dj = 0;
    double sstc = 0;
};

struct CodeCategory {
    QString bm;
    QString caption;  // caption of the code-table form in this mode
    int seeded = 0;   // number of default rows
};

// The 22 categories of the code-table form, in the order of its category list.
const QVector<CodeCategory>& codeCategories();
// Default rows of one category in their order; empty for a category without defaults.
QVector<DefaultCode> defaultCodes(const QString& bm);
// Every default row (359 in 17 categories), category by category.
QVector<DefaultCode> allDefaultCodes();

}  // namespace qrn::schema
