#pragma once
// The rules of payment registration over its item set: the open posted rows of one customer with
// two working columns that live only in the client set, JSBZ (1: ticked for settlement) and QS
// (the amount allotted to the row). Ticking, spreading the received amount over the ticked rows
// in list order, the closing figure, the queries of the form, and the argument lists of the
// server's yjsf for a save and for the cancel of a batch.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

namespace qrn::client {

class ClientDataSet;

// A money figure as the form shows it: "%8.2f", trimmed ("-0.00" shows as "0.00").
QString sdjmoney(double v);
// The value of a money text; 0 for an empty text or one that is no number.
double sdjvalue(const QString& text);
// A date as the server's receipt methods take it: "mm/dd/yyyy".
QString sdjmdy(const QDate& d);

struct SdjQuery {
    QString sql;
    QVariantMap params;
};

enum class SdjSearchBy { None, Card, Address, Name };
// The customers found by card number (equal), address or name (beginning with text); with no
// criterion nothing. Payments list suppliers and works customers (LX 1 or 2); receipts the
// customers of unit, or of every unit with allUnits.
SdjQuery sdjcustomerquery(SdjSearchBy by, const QString& text, bool payments, const QString& unit,
                          bool allUnits);
// The open items of customer hh by date: posted rows whose FKFS is "欠款", "月结" or "未结", with
// QS = JE - SS; with dated only the days from..to (inclusive).
SdjQuery sdjitemsquery(const QVariant& hh, bool dated, const QDate& from, const QDate& to);
// The customer's receipt and payment rows, newest first.
SdjQuery sdjreceiptsquery(const QVariant& hh);
// The customer's latest batch: the largest PCH of his receipt and payment rows (column PCH).
SdjQuery sdjlatestbatchquery(const QVariant& hh);

// Ticks every item and rounds its QS to cents; returns the sum of the unrounded QS.
double sdjtickall(ClientDataSet& items);
// Spreads available over the ticked items in list order. Each ticked item keeps its QS while the
// amount lasts; the item that overdraws gets what was left (rounded to cents) and every later
// item is unticked with QS 0; last, every item with QS 0 is unticked. An amount below zero
// counts as none.
void sdjallocate(ClientDataSet& items, double available);
// Ticks (QS = JE - SS) or unticks (QS 0) the current item; returns the change of the received
// amount: + or - its open amount JE - SS.
double sdjtoggle(ClientDataSet& items);

// The closing figure YE + received - receivable: a credit ("余额总计:") when above 0, else the
// amount still owed ("欠交总计:"), shown as its absolute value.
struct SdjClosing {
    bool credit = false;
    double shown = 0;
    QString caption() const;
};
SdjClosing sdjclosing(double ye, double received, double receivable);
inline const QString kSdjCreditCaption = QStringLiteral("余额总计:");
inline const QString kSdjOwedCaption = QStringLiteral("欠交总计:");

// What one save sends besides the items.
struct SdjSave {
    QString pch;     // the batch number
    QDate jydata;    // the receipt date
    QString hh, dh;  // the customer's (for a prepayment)
    bool payments = false;
    QString fkfs, jsr;
    double jke = 0;  // previous balance
    double xj = 0;   // received amount
    double ye = 0;   // closing credit balance
};
// The yjsf argument lists of a save: one per ticked item in list order, only the first carrying
// the money figures; a prepayment of the whole amount when there are no items.
QVector<QStringList> sdjsavecalls(ClientDataSet& items, const SdjSave& s);
// The yjsf arguments that cancel the batch of the current receipt row.
QStringList sdjcancelcall(const ClientDataSet& receipts, bool payments);

}  // namespace qrn::client
