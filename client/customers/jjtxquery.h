#pragma once
// The queries and list work of the reminder list: holdings by kind, lost customers, dispensers due
// for washing, filters due for a change, promotion gifts, commission lines and open debts. Every
// typed or picked value is bound; day counts against today are worked out on the client, since
// client SQL has no engine-neutral date arithmetic.
#include <QDate>
#include <QString>
#include <QVariantMap>

namespace qrn::client {

class ClientDataSet;

struct JjtxQuery {
    QString sql;
    QVariantMap params;
};

// A "交易日期:从" box: off, or from..to inclusive.
struct DayRange {
    bool on = false;
    QDate from, to;
};

// One kind word of the holdings list.
struct HoldingKind {
    QString kind;           // txkind
    QString slTitle;        // title of SL
    QString jeTitle;        // title of JE
    QString slType;         // JYLX summed into SL
    QString jeType;         // JYLX summed into JE
    bool machines = false;  // only products whose code begins "3"
};
// nullptr for a kind without a list ("自" and unknown words).
const HoldingKind* holdingkind(const QString& txkind);
// One row per customer (HH) with rows of the SL type; unit empty: every unit.
JjtxQuery holdingsquery(const HoldingKind& k, const DayRange& days, const QString& unit);
// The client filter of the holdings list.
inline const QString kHoldingsFilter = QStringLiteral("SL <> JE OR JE IS NULL");

enum class AccountState { All, Lost, Closed };
enum class Overdue { AtLeast, AtMost, ValidAtMost };  // "超时>=", "超时<=", "有效<="

// The choices of the customer panel (lost, wash and filter lists).
struct CustomerListInput {
    AccountState state = AccountState::All;
    QString unit;  // empty: every unit
    Overdue overdue = Overdue::AtLeast;
    int days = 30;
    bool notified = true, locked = true, unlocked = true;  // "通知", "已加锁(红色)", "未加锁"
    bool regionOn = false;
    QString region;
};

// The SELECT of mode "lstx", "xjtx" or "hxtx" (empty sql for another mode).
JjtxQuery customerlistquery(const QString& mode, const CustomerListInput& in);
// Fills SJ and CS of every row against today and removes the rows whose day condition fails; the
// set keeps no pending change.
void finishcustomerlist(ClientDataSet& ds, const QString& mode, const CustomerListInput& in,
                        const QDate& today);

// LOCKED := locked on every listed customer (by HH, or 0 when empty, and DH), first to last.
void lockcustomers(ClientDataSet& ds, int locked);
// LOCKED := locked on the current customer, in the database and in the list row.
void lockcurrent(ClientDataSet& ds, int locked);
// Recomputes SSPD and SSDATE of the customers of unit (every unit when empty) from their rows.
void recomputeintervals(const QString& unit);
// SSPD of a customer from the days between his first and last row and the number of distinct days.
int deliveryinterval(qint64 spanDays, int distinctDays);

// Promotion modes "mssj", "mjss", "msss": the base rows, and the query of one base row's match.
JjtxQuery promotionquery(const QString& mode, const DayRange& days, const QString& unit);
JjtxQuery promotionmatchquery(const QString& mode, const QVariant& jydata, const QVariant& djhm,
                              const QVariant& glhh, const QVariant& dh);
// Copies the first matched row of each base row into its other side (not saved).
void fillpromotions(ClientDataSet& base, const QString& mode);

struct CommissionInput {
    QString unit;
    DayRange days;
    bool staffOn = true;
    QString ssyDm, ssySm;
    bool codeOn = true;
    QString codePrefix = QStringLiteral("1");
};
JjtxQuery commissionquery(const CommissionInput& in);

struct DebtInput {
    QString unit;
    bool purchases = false;  // "进仓欠款"
    bool cardOn = false;
    QString card = QStringLiteral("0");
    DayRange days;
    bool overdue = false;  // "欠款超时"
};
JjtxQuery debtquery(const DebtInput& in);
// The overdue variant: SPHMFROM := days since JYDATA, BZ := those days less YJRQ (the JSR column);
// rows not past their credit days are removed. Nothing for the plain variant.
void finishdebts(ClientDataSet& ds, const DebtInput& in, const QDate& today);

// Today on the database's clock (the client's date when it cannot be read).
QDate servertoday();
// The day of a date value as the engines give it (a date, or ISO text).
QDate dayvalue(const QVariant& v);
// The due rule of the wash and lost-customer reminders, shared by the timers' counts and the
// lists: more than period whole days have passed from the last day to today (so a customer
// is due from the day after last + period). False without a last day.
bool perioddue(const QVariant& last, const QVariant& period, const QDate& today);

}  // namespace qrn::client
