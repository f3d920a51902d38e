#pragma once
// The works day-book viewer as data: its modes, the columns of its six grids, the run-time slot
// headings of the customer ledgers, and every SELECT it sends (typed and picked values bound).
// The form (wzzdgc.h) only shows what these give.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include "fgscolumns.h"
#include "fgsqueries.h"

namespace qrn::client {

// What a mode shows.
enum class GcView { Materials, Finished, Buckets, Other, Ledger };
struct GcMode {
    GcView view = GcView::Ledger;
    bool range = false;  // a day range (the "hz" modes)
};
// The mode of a code; an unknown code is a ledger mode that no panel serves.
GcMode gcmode(const QString& code);
bool isworksdaybookcode(const QString& code);

// --- the day book (QRNWZZDDATA)

// The design columns of DBG_kccxgc_cl, DBG_kccxgc_cp and DBG_kccxgc_kt.
QVector<ColDef> gcmaterialcolumns();
QVector<ColDef> gcfinishedcolumns();
QVector<ColDef> gcbucketcolumns();
// The classes the class list offers in a view (the first one is shown).
QStringList gcclasslist(GcView view);

struct GcDaybookInput {
    QString code;
    QDate from;
    QDate to;
    bool byclass = false;  // the "类别" radio
    QString lb;
    bool bycode = true;  // the "代码" radio
    QString spcode;
    QString unit;          // the unit the query is for
    bool nonzero = false;  // "不等于零"
};
FgsQuery gcdaybookquery(const GcDaybookInput& in);
// Smallest and largest PCDATA of the unit's rows between the days (MINDAY, MAXDAY).
FgsQuery gcdaybookdays(const QString& unit, const QDate& from, const QDate& to);
// The unit's rows of one day: SPCODE and the balance columns the range summary takes from it.
FgsQuery gcdaybookbalances(const QString& unit, const QString& day, bool opening);
QStringList gcdaybookopeningcolumns();
QStringList gcdaybookclosingcolumns();

// "从:" + from + "到:" + to + "日期无效!" when from is later than to, else empty.
QString gcrangecheck(const QDate& from, const QDate& to);
// yyyymmdd text as a date; invalid for anything not longer than 4 characters or not a day.
QDate gcdayofpcdata(const QString& text);

// --- the customer ledgers

inline constexpr int kLedgerSlots = 20;
QVector<ColDef> gcbucketledgercolumns();
QVector<ColDef> gcprepaidledgercolumns();
QVector<ColDef> gcmonthlycolumns();
// The slot headings (largest BBTITLE13 per BBCOL13 of the products coded "1...").
QString gcslottitlesql();
// The column changes the heading rows make in a ledger mode: the titled slot columns shown.
QVector<ColChange> gcledgerheadings(const QString& code, const QVector<SlotTitle>& rows);
// The balance columns whose footer text setbalfootcolor colours.
QStringList gcbalancecolumns();

struct GcLedgerInput {
    QString code;
    QDate from;
    QDate to;
    bool oneunit = true;  // the panel's unit box ticked and the unit-chooser set has rows
    QString unit;
    bool nonzero = false;
    bool byssy = false;  // "送货员"
    QString ssydm, ssysm;
    bool bydy = false;  // "区域"
    QString dy;
    QVariant hh;   // the card drill-down's customer
    QString year;  // the monthly mode
};
// The query of a ledger mode (khktjcb, khqssjcb, khtjccrb, khktjcbhz, khqssjcbhz, khxsnian).
FgsQuery gcledgerquery(const GcLedgerInput& in);
// The card drill-down: the customer of a card number, then his rows over the days.
FgsQuery gccardcustomer(const GcLedgerInput& in, const QString& glhh);
FgsQuery gccardrows(const GcLedgerInput& in);
// Range modes: MINDAY and MAXDAY of the unit's rows; the per-customer sums of one day.
FgsQuery gcledgerdays(const GcLedgerInput& in);
FgsQuery gcledgerbalances(const GcLedgerInput& in, const QString& day, bool opening);
QStringList gcledgeropeningcolumns(const QString& code);
QStringList gcledgerclosingcolumns(const QString& code);
// Posted transaction rows of the unit on the day (N).
FgsQuery gcpostedcount(const GcLedgerInput& in);
// The three deletions of one day of the unit, for the remote exesql; unitcondition false: they
// match no row.
QStringList gcdeleteday(const QString& unit, bool unitcondition, const QDate& day);

}  // namespace qrn::client
