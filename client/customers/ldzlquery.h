#pragma once
// The queries of the transaction list: the branch and the works panel's conditions turned into
// one SELECT on QRNLDZL (alias A) with every typed or picked value bound as a parameter.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace qrn::client {

// A check-list group: a document class letter (empty for the payment methods), its box and the
// words of its ticked items.
struct CheckGroup {
    QString letter;
    bool box = false;
    QStringList ticked;
    bool allTicked = false;
};

struct StaffPick {
    QString dm;
    QString sm;
};

struct LdzlQueryInput {
    bool works = false;
    QString mode;  // "ldzlrz", "ldzlcx", "gcldzlrz", "gcldzlcx"
    bool posted = true;
    bool dateOn = true;
    QDate from, to;
    bool toVisible = true;
    bool unitOn = true;
    QString unit;
    bool all = true;  // "所有": no field filter
    std::optional<QString> spcode, codePrefix, djhm, drdh, returnPrefix, card;
    QString cardHh = QStringLiteral("0");  // customer number of the typed card
    std::optional<StaffPick> ssy, jsr;
    std::optional<QString> ywy, khlx, dy;  // customer conditions (words SM)
    QVector<CheckGroup> groups;            // in the order of the panel
    CheckGroup payment;
};

struct LdzlQuery {
    QString sql;
    QVariantMap params;
};

LdzlQuery buildldzlquery(const LdzlQueryInput& in);

// The customer number of card glhh within unit dh (every unit when dh is empty); "0" for none.
QString cardtohh(const QString& glhh, const QString& dh);

}  // namespace qrn::client
