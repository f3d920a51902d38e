#pragma once
// How a document line gets its price DJ, amount JE, received amount SS, commission rate SSTC,
// commission TC and, on manual edits, its payment method FKFS. The rules are plain functions over
// the values they read (table-tested); the wrappers below read those values from the current
// rows of the document, product, type and bracket lists and write the results back.
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

#include "records.h"

namespace qrn::client {

class ClientDataSet;

// Types that earn a commission; any other gets TC 0 and SSTC 0.
bool iscommissiontype(const QString& jylx);
// Types whose price, amount and received amount are kept; others are zeroed.
bool keepsamount(const QString& jylx);

// Whole number or cents, halves to the even neighbour.
double roundeven(double v);
double roundcents(double v);

// One quantity-price bracket (code table LSDJ): applies when from <= |quantity| < to.
struct PriceBracket {
    QString spcode;
    double from = 0;
    double to = 0;
    double price = 0;
};
// The price of the first bracket of spcode that holds |quantity|.
std::optional<double> bracketprice(const QVector<PriceBracket>& brackets, const QString& spcode,
                                   double quantity);

struct LentItem {
    double dj = 0;
    double sstc = 0;
};

struct PriceInput {
    QString reason;                       // "slexit", "spcodecloseup", "jylxcloseup"
    QString jylx;                         // type word of the chosen type row
    QString spcode;                       // product of the chosen product row
    QString shfs;                         // the line's delivery method
    double sl = 0;                        // the line's quantity as entered
    double jj = 0, pfjj = 0, nqtcdc = 0;  // the product's prices and delivery commission
    double typeDj = 0, typeSstc = 0;      // the type row's fixed price and rate
    QString autoss;                       // setting 自动实收
    QVector<PriceBracket> brackets;
    // The customer's lent item of the product (QRNYHZLJJ), asked only when needed.
    std::function<std::optional<LentItem>()> lentitem;
};

struct PriceResult {
    double je = 0, ss = 0, dj = 0, tc = 0, sstc = 0;
};

// The automatic price and commission of one line for the customer profile. A blank profile HH
// becomes "0" (the lent-item lookup then finds nothing).
PriceResult computeprice(const PriceInput& in, TYhzl& profile);

struct TypedPrice {
    double je = 0, ss = 0;
    QString fkfs;
};
// The amount, received amount and method after the price was typed.
TypedPrice typedprice(double sl, double dj, const QString& jylx, const QString& autoss);
// The method after the received amount was typed.
QString paymentmethod(double ss, double je, const QString& jylx);
// The commission after a commission standard (its text) was chosen; empty when TC stays.
std::optional<double> standardcommission(const QString& pickerText, const QString& rate, double sl,
                                         const QString& jylx);

// --- on the data module's datasets

// A numeric key (HH, XH) given as text, as a statement parameter; 0 when it is no number.
QVariant keyvalue(const QString& key);

// Loads the customer's price profile into pstr_yhzl and, with 品名过滤 "1", narrows cds_wzzdss to
// the products that are not bottled water and the customer's own slots.
void getyhdj(const QString& dh, const QString& hh, const QString& mode);
// The filter getyhdj sets on the product list for a profile.
QString brandfilter(const TYhzl& profile);

// Recomputes the current line of CdsQrnldzl from the current rows of products and types.
void calcprice(const QString& reason, ClientDataSet& products, ClientDataSet& types);
// Leaving the price editor: JE, SS and FKFS of the current line.
void applytypedprice();
// Leaving the received-amount editor: FKFS of the current line.
void applypaymentmethod();
// A commission standard chosen: TC of the current line.
void applycommissionstandard(const QString& pickerText, const QString& rate);

}  // namespace qrn::client
