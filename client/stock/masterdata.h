#pragma once
// The master-data routines behind the goods, staff and unit forms, without a window: the goods
// searches and new goods rows, the default expense codes and report headings, the staff
// searches, and the default rights of a staff member. Queries take the typed text as bound
// values.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace qrn::client {

class ClientDataSet;

// --- goods (QRNWZZDMODEL)

// The classes of the search box (with "------" separators) and of the grid's pick list.
QStringList goodsClassBox(bool works);
QStringList goodsClassPickList(bool works);
inline const QString kExpenseClass = QStringLiteral("费用类");

enum class GoodsSearch { ByClass, ByName, ByCode };
// The SELECT of the goods set for a search, its parameters into *params.
QString goodsSearchSql(GoodsSearch by, const QString& text, QVariantMap* params);

// Appends a goods row (XH from genxh, AQKC 0); an expense row also takes the slot and the name
// as its expense report column. Not applied.
void insertwzzdmodel(ClientDataSet& ds, const QString& spcode, const QString& spname, const QString& unit,
                     const QString& lb, const QString& model, int slot);
// The twenty default expense codes ("9001" 工资 ... "9020" 其它费用), not applied.
void defaultexpensecodes(ClientDataSet& ds);
// Slots and headings of the "1" codes in the list's order (20 at the most), not applied.
void defaultbbtitle(ClientDataSet& ds);
inline const QString kOver20Brands = QStringLiteral("大于20个品牌合计");
// Applies pending changes, then appends and saves a row whose code follows the largest code of
// the table. False when the new row could not be saved.
bool addgoods(ClientDataSet& ds);
// The unit a code's first character implies ("桶", "箱", "台"); empty for other codes.
QString unitOfCode(const QString& spcode);

// --- lent goods (QRNYHZLJJ)

// True when the filter change of a row is due: an interval above 1 day and more days than that
// since the last change (or no change date at all).
bool filterdue(const QVariant& hxdate, const QVariant& hxpd, const QDate& today);

// --- staff (YGZL)

// The staff of the user's unit (no administrators), ordered by code.
QString staffOpenSql(QVariantMap* params);
// A Ctrl+Enter search of a staff box over all units; empty when the column has no search.
QString staffSearchSql(const QString& column, const QString& text, QVariantMap* params);
// The stored form of a new member's initial password, asked of the operator (an administrator
// sets it; there is no built-in one). Empty when none was given: the row then has no password
// and is no login.
// The initial password typed for a new staff member (trimmed; empty when none was given).
QString initialpassword();
// Gives the saved staff row xh its password through the server's password routine.
bool setstaffpassword(double xh, const QString& password);
// Staff of every unit and kind that have no guarantor.
QString staffWithoutGuarantorSql();

// One row of the default rights: a grant (dbgname "0") or a column denial.
struct UsermenuRow {
    QString menuid;
    QString dbgname;
    int dbgcol = 0;
    QString dbgcolname;
};
// The default set: 202 grants, then 71 column denials.
const QVector<UsermenuRow>& defaultusermenu();
// The insert of one USERMENU row (values trimmed and quoted) with key xh.
QString usermenuInsertSql(qint64 xh, const QString& code, const QString& name, const QString& dh,
                          const UsermenuRow& row);
// Sends that insert through exesql with the next genxh; the server's answer.
QString insertusermenu(const QString& code, const QString& name, const QString& dh, const QString& menuid,
                       const QString& spare, const QString& dbgname, int dbgcol, const QString& dbgcolname);
// The default rights of the current staff row: asks before deleting existing rows, then writes
// the default set. The rows written: 0 when the code or unit is shorter than two characters, -1
// when the server refuses (only administrators write grants; its answer is shown already).
int defaultrights(ClientDataSet& staff);

}  // namespace qrn::client
