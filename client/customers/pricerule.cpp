// The price and commission rule of a document line.
#include "pricerule.h"

#include <cfenv>
#include <cmath>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "gbktext.h"
#include "qrndm.h"
#include "scratchquery.h"
#include "settings.h"
#include "sqltext.h"

namespace qrn::client {

namespace {

// An exact match against this list decides whether a line earns commission; computeprice sets TC
// and SSTC to 0 for any word that is missing here.
const QStringList kCommissionTypes = {"销售", "月结", "收票", "送货", "赠送", "出仓", "补水", "分销", "提成"};
// This list is separate from the commission list, and a type may be in both, in one or in neither.
// 收票 earns commission but keeps no amount, while 退桶 keeps its amount and earns nothing.
const QStringList kAmountTypes = {"退户", "退桶", "押桶", "预收", "消毒", "安装", "新装", "销售", "售票",
                                  "分销", "卖桶", "修机", "换芯", "维修", "月结", "购入", "买桶", "新桶",
                                  "进仓", "洗机", "维护", "出仓", "押机", "退机", "返利", "调入", "保修"};

double num(const ClientDataSet& ds, const QString& field) { return ds.value(field).toDouble(); }
QString txt(const ClientDataSet& ds, const QString& field) { return ds.text(field).trimmed(); }

}  // namespace

// The whole trimmed text must parse, so "12a" and an empty key both give 0.0 and a query on HH
// then looks for customer 0.
QVariant keyvalue(const QString& key) {
    bool ok = false;
    const double v = key.trimmed().toDouble(&ok);
    return ok ? QVariant(v) : QVariant(0.0);
}

namespace {

bool hasRows(const ClientDataSet& ds) { return ds.active() && !ds.isEmpty(); }

// The current line of the open document, in edit state; null when there is none.
ClientDataSet* currentLine() {
    // Posting first settles any pending edit of the line, and edit() then reopens the row so that
    // callers can write their results. None of the callers here posts, so the row is left in edit
    // state.
    ClientDataSet& d = frmqrndm->CdsQrnldzl;
    if (!hasRows(d)) return nullptr;
    d.post();
    d.edit();
    return &d;
}

}  // namespace

bool iscommissiontype(const QString& jylx) { return kCommissionTypes.contains(jylx.trimmed()); }
bool keepsamount(const QString& jylx) { return kAmountTypes.contains(jylx.trimmed()); }

double roundeven(double v) {
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(old);
    return r;
}

double roundcents(double v) { return roundeven(v * 100.0) / 100.0; }

std::optional<double> bracketprice(const QVector<PriceBracket>& brackets, const QString& spcode,
                                   double quantity) {
    // The sign is dropped so that a negative quantity finds the same bracket as a positive one.
    // With brackets 1 to 10 and 10 to 20, a quantity of 10 or -10 takes the second.
    const double q = std::fabs(quantity);
    for (const auto& b : brackets)
        if (b.spcode == spcode && b.to > q && b.from <= q) return b.price;
    return std::nullopt;
}

// Prices are layered: product, then customer slot or lent item, then type row, then quantity
// bracket. Up to the type row a later value wins only when it is above 0, so 0 means "not set".
// With a product price of 10, a slot price of 8 and a type price of 0, the result is 8. The type
// then decides which money fields survive.
PriceResult computeprice(const PriceInput& in, TYhzl& profile) {
    double price = 0;
    double rate = 0;
    // Amount, commission and bracket use the quantity rounded to a whole number, so an entered 2.5
    // counts as 2.
    const double qty = roundeven(in.sl);
    const bool zt = in.shfs == QStringLiteral("自提");

    double base = in.jj;
    if ((profile.KHLX == QStringLiteral("经销商") || profile.KHLX == QStringLiteral("分销商")) && in.pfjj > 0)
        base = in.pfjj;
    if (base > 0) price = base;
    if (in.nqtcdc > 0) rate = in.nqtcdc;
    // Self-pickup drops the product's price and rate, so the line stays at 0 unless one of the
    // layers below supplies a value.
    if (zt) price = rate = 0;

    double slotPrice = 0;
    // The customer's general rate applies even when the product is in no slot, and a positive one
    // replaces the product's own rate.
    double slotRate = profile.SSTC;
    bool inSlot = false;
    for (int n = 0; n < 5; ++n) {
        if (profile.PP[size_t(n)] != in.spcode) continue;
        inSlot = true;
        slotPrice = profile.DJ[size_t(n)];
        if (profile.SSTCn[size_t(n)] > 0) slotRate = profile.SSTCn[size_t(n)];
        // The pickup price replaces the slot price even when it is 0, in which case the price of 0
        // set above remains.
        if (zt) slotPrice = profile.ZTDJ[size_t(n)];
        break;
    }
    if (!inSlot) {
        if (profile.HH.trimmed().isEmpty()) profile.HH = QStringLiteral("0");
        bool allSlots = true;
        for (const auto& p : profile.PP) allSlots = allSlots && !p.isEmpty();
        // The lent item is looked up only when the product is in none of the five slots and all
        // five are filled; one empty slot saves the query.
        if (allSlots && in.lentitem) {
            if (const auto lent = in.lentitem()) {
                slotPrice = lent->dj;
                // This also overwrites the customer's general rate, so a lent rate of 0 lets the
                // product's rate stand.
                slotRate = lent->sstc;
            }
        }
    }
    if (slotPrice > 0) price = slotPrice;
    if (slotRate > 0) rate = slotRate;
    if (in.typeDj > 0) price = in.typeDj;
    if (in.typeSstc > 0) rate = in.typeSstc;

    // The bracket comes last and beats even the type row's price, but only for a 销售 line whose
    // quantity was just left.
    if (in.reason == QLatin1String("slexit") && in.jylx == QStringLiteral("销售") && !in.brackets.isEmpty())
        if (const auto b = bracketprice(in.brackets, in.spcode, qty)) price = *b;

    PriceResult r;
    // Commission is worked out before the price can be zeroed below, so a type without an amount
    // can still earn it: 3 pieces at rate 0.5 give TC 1.5.
    if (iscommissiontype(in.jylx)) {
        r.tc = qty * rate;
    } else {
        r.tc = 0;
        rate = 0;
    }
    r.je = roundcents(qty * price);
    r.ss = r.je;
    // 送货 is not among the amount types. For a 预收 customer this keeps the unit price in DJ,
    // although JE and SS are still cleared further down.
    const bool prepaidDelivery = in.jylx == QStringLiteral("送货") && profile.FKFS == QStringLiteral("预收");
    if (keepsamount(in.jylx) || prepaidDelivery) {
        if (in.jylx == QStringLiteral("月结")) r.ss = 0;
        if (in.jylx == QStringLiteral("分销") && profile.FKFS == QStringLiteral("月结")) r.ss = 0;
    } else {
        r.je = r.ss = price = 0;
    }
    if (in.autoss == QLatin1String("0")) r.ss = 0;
    // This must follow the rules above, because it clears amounts they may have kept. DJ is left
    // alone.
    if (in.jylx == QStringLiteral("送货") || profile.FKFS == QStringLiteral("收票")) r.je = r.ss = 0;
    r.dj = price;
    r.sstc = rate;
    return r;
}

// Later branches override earlier ones. For 2 at 15 on 月结, JE is 30, SS 0 and the method 月结; with
// autoss "0" the method ends as 欠款. Unlike computeprice, nothing is rounded here.
TypedPrice typedprice(double sl, double dj, const QString& jylx, const QString& autoss) {
    TypedPrice t;
    t.je = sl * dj;
    t.ss = t.je;
    t.fkfs = QStringLiteral("现金");
    if (jylx == QStringLiteral("月结")) {
        t.fkfs = QStringLiteral("月结");
        t.ss = 0;
    }
    if (jylx == QStringLiteral("销售") || jylx == QStringLiteral("出仓")) t.fkfs = QStringLiteral("现金");
    if (jylx == QStringLiteral("送货") || jylx == QStringLiteral("收票")) {
        t.fkfs = QStringLiteral("水票");
        t.je = t.ss = 0;
    }
    if (autoss == QLatin1String("0") && (jylx == QStringLiteral("销售") || jylx == QStringLiteral("月结") ||
                                         jylx == QStringLiteral("出仓"))) {
        t.fkfs = QStringLiteral("欠款");
        t.ss = 0;
    }
    return t;
}

QString paymentmethod(double ss, double je, const QString& jylx) {
    QString m = QStringLiteral("现金");
    // A shortfall counts only for a positive amount, so a refund with a negative JE stays 现金. The
    // ticket types are tested last and override either result.
    if (ss < je && je > 0)
        m = jylx == QStringLiteral("月结") ? QStringLiteral("月结") : QStringLiteral("欠款");
    if (jylx == QStringLiteral("送货") || jylx == QStringLiteral("收票")) m = QStringLiteral("水票");
    return m;
}

std::optional<double> standardcommission(const QString& pickerText, const QString& rate, double sl,
                                         const QString& jylx) {
    // A picker text this short leaves TC untouched, as does a type without commission or a rate
    // that is no number.
    if (gbkLength(pickerText) <= 3 || !iscommissiontype(jylx)) return std::nullopt;
    bool ok = false;
    const double r = rate.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return sl * r;
}

QString brandfilter(const TYhzl& profile) {
    QString f = QStringLiteral(
        "    spcode like '2%' or spcode like '3%' or spcode like '4%' or spcode like '5%'"
        " or spcode like '6%' or spcode like '7%' or spcode like '8%' or spcode like '9%'"
        " or spname like '烂桶%'");
    for (const auto& p : profile.PP) {
        // Empty and very short slot codes are skipped. The outer brackets added at the end keep
        // the OR chain together as one condition.
        if (gbkLength(p) > 3) f += QStringLiteral(" or spcode = ") + sqlLiteral(p);
    }
    return "(" + f + ")";
}

void getyhdj(const QString& dh, const QString& hh, const QString& mode) {
    Q_UNUSED(dh);
    Q_UNUSED(mode);
    ClientDataSet& c = frmqrndm->CdsQrnyhzl;
    TYhzl& y = pstr_yhzl;
    // The call key is carried over the reset. Everything else is cleared before the query, so a
    // customer who is not found leaves an empty profile and not the previous customer's prices.
    const QString callKey = y.CALLGLHH;
    y = TYhzl{};
    y.CALLGLHH = callKey;
    if (Openwithsql(c, QStringLiteral("SELECT * FROM QRNYHZL WHERE HH = :hh"),
                    {{QStringLiteral("hh"), keyvalue(hh)}}) &&
        !c.isEmpty()) {
        y.HH = c.text("HH");
        y.VIPBZ = c.text("VIPBZ");
        y.FKFS = c.text("FKFS");
        y.KHLX = c.text("KHLX");
        y.SSTC = num(c, "SSTC");
        for (int n = 0; n < 5; ++n) {
            // Columns count from 1 and the arrays from 0, so PP1 goes to PP[0].
            const QString i = QString::number(n + 1);
            y.PP[size_t(n)] = c.text("PP" + i);
            y.DJ[size_t(n)] = num(c, "DJ" + i);
            y.ZTDJ[size_t(n)] = num(c, "ZTDJ" + i);
            y.SSTCn[size_t(n)] = num(c, "SSTC" + i);
        }
    }
    c.close();
    if (setting(QStringLiteral("品名过滤")) != QLatin1String("1")) return;
    ClientDataSet& p = frmqrndm->cds_wzzdss;
    p.setFilter(brandfilter(y));
    p.setFiltered(true);
}

void calcprice(const QString& reason, ClientDataSet& products, ClientDataSet& types) {
    // The line needs a row in all three lists; without one nothing is computed and the line keeps
    // its values.
    if (!hasRows(frmqrndm->CdsQrnldzl) || !hasRows(products) || !hasRows(types)) return;
    ClientDataSet* d = currentLine();
    PriceInput in;
    in.reason = reason;
    in.jylx = txt(types, "SM");
    in.spcode = txt(products, "SPCODE");
    in.shfs = txt(*d, "SHFS");
    in.sl = num(*d, "SL");
    in.jj = num(products, "JJ");
    in.pfjj = num(products, "PFJJ");
    in.nqtcdc = num(products, "NQTCDC");
    in.typeDj = num(types, "DJ");
    in.typeSstc = num(types, "SSTC");
    in.autoss = setting(QStringLiteral("自动实收"));
    ClientDataSet& b = frmqrndm->cds_lsdj;
    if (b.active()) {
        for (int r = 0; r < b.recordCount(); ++r) {
            if (b.value(r, "BM").toString().trimmed() != QLatin1String("LSDJ")) continue;
            // The column names do not match their use here: DJ is the lower bound, SSTC the upper
            // bound and SM the price as text. A row with DJ 10, SSTC 50 and SM "8.5" prices
            // quantities from 10 to below 50 at 8.5.
            in.brackets.append({b.value(r, "DM").toString().trimmed(), b.value(r, "DJ").toDouble(),
                                b.value(r, "SSTC").toDouble(),
                                b.value(r, "SM").toString().trimmed().toDouble()});
        }
    }
    const QString spcode = in.spcode;
    // Runs only if computeprice asks for it. The customer key is read at that moment, after a
    // blank HH has been turned into "0".
    in.lentitem = [spcode]() -> std::optional<LentItem> {
        ClientDataSet j;
        if (!scratchquery(j, QStringLiteral("SELECT DJ, SSTC FROM QRNYHZLJJ WHERE HH = :hh AND SPCODE = :sp"),
                          {{QStringLiteral("hh"), keyvalue(pstr_yhzl.HH)}, {QStringLiteral("sp"), spcode}}) ||
            j.isEmpty())
            return std::nullopt;
        return LentItem{num(j, "DJ"), num(j, "SSTC")};
    };
    const PriceResult r = computeprice(in, pstr_yhzl);
    d->setValue("JE", r.je);
    d->setValue("SS", r.ss);
    d->setValue("DJ", r.dj);
    d->setValue("TC", r.tc);
    d->setValue("SSTC", r.sstc);
}

void applytypedprice() {
    ClientDataSet* d = currentLine();
    if (!d) return;
    // The type comes from the line's own JYLX here, whereas calcprice takes it from the chosen
    // type row.
    const TypedPrice t =
        typedprice(num(*d, "SL"), num(*d, "DJ"), txt(*d, "JYLX"), setting(QStringLiteral("自动实收")));
    d->setValue("JE", t.je);
    d->setValue("SS", t.ss);
    d->setValue("FKFS", t.fkfs);
}

void applypaymentmethod() {
    ClientDataSet* d = currentLine();
    if (!d) return;
    d->setValue("FKFS", paymentmethod(num(*d, "SS"), num(*d, "JE"), txt(*d, "JYLX")));
}

void applycommissionstandard(const QString& pickerText, const QString& rate) {
    if (!hasRows(frmqrndm->cds_sstc)) return;
    ClientDataSet* d = currentLine();
    if (!d) return;
    if (const auto tc = standardcommission(pickerText, rate, num(*d, "SL"), txt(*d, "JYLX")))
        d->setValue("TC", *tc);
}

}  // namespace qrn::client
