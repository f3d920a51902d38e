/*
 * Posts one transaction row to the works columns of the day book and to a few columns of the
 * customer. changewzzdgc passes the row to changeyd and changeqpgc where the product code calls
 * for it, then runs the works table over it. The steps do not exclude one another: a row goes
 * through each step it matches, in table order. Step 1 leads through bom to changebom, which reads
 * the bill of materials and runs a second, one-line table for each component. Answers are strings,
 * and the caller owns the transaction, so a failed answer has to make the caller undo the whole
 * row.
 */
#include "worksposting.h"

#include "balances.h"
#include "numtext.h"
#include "postingrun.h"
#include "postsql.h"
#include "steps.h"

namespace qrn::server {

namespace {

// The setting 成品出仓材料自动减少 is "1".
bool bomOn(const StepCtx& c) { return c.setting == u"1"; }

// Action of step 1, which has no statements of its own. The components therefore come off before
// steps 17, 18, 20, 22 and 23 take off the finished product. The quantity keeps its sign, so a row
// of -5 puts the components of 5 units back.
QString bom(StepCtx& c) { return changebom(c.s, c.b.spcode, c.b.dh, c.b.day, c.b.sl); }

// Materials and other goods (classes A, Q), finished goods (B), empty buckets (D).
const Step kWorksSteps[] = {
    {1, "B", "出仓 赠送 调出 补水 送货 收票", bomOn, {}, bom},
    {2, "B", "进仓", bomOn, {book("GC_KTDQKC - SL, GC_KTCCS + SL, GC_KTCHJ + SL")}},
    {3, "", "费用", nullptr, {prepaidCust("YE - JE[c]")}},
    {4, "", "收款", nullptr, {book("S_SSS + SS, X_SSJE + SS")}},
    {5,
     "AQ",
     "进仓",
     nullptr,
     {book("GC_CPDQKC + SL, GC_CPJCS + SL, GC_CPJHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {6,
     "AQ",
     "退料",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPTHS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {7,
     "AQ",
     "出仓",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPCCS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {8,
     "AQ",
     "退仓",
     nullptr,
     {book("GC_CPDQKC + SL, GC_CPTCS + SL, GC_CPJHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {9,
     "AQ",
     "调入",
     nullptr,
     {book("GC_CPDQKC + SL, GC_CPDRS + SL, GC_CPJHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {10,
     "AQ",
     "调出",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPDCS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {11,
     "AQ",
     "报废",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPBFS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {12,
     "AQ",
     "赠送",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPZSS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {13, "AQ", "盘盈", nullptr, {book("GC_CPDQKC + SL, GC_CPPYS + SL, GC_CPJHJ + SL")}},
    {14, "AQ", "盘亏", nullptr, {book("GC_CPDQKC - SL, GC_CPPKS + SL, GC_CPCHJ + SL")}},
    {15,
     "B",
     "预收 售票",
     nullptr,
     {book("DQKC_QSS + SL[2], X_MKS + SL[2], GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {16,
     "B",
     "预赠 送票",
     nullptr,
     {book("DQKC_QSS + SL[2], X_ZKS + SL[2], GC_CPXSJE + JE[2], GC_CPSSJE + SS[2]")}},
    {17,
     "B",
     "送货 收票",
     nullptr,
     {book("DQKC_QSS - SL, DQKC - SL, X_SKS + SL[2], GC_CPDQKC - SL, GC_CPCCS + SL, GC_CPCHJ + SL, GC_CPXSJE "
           "+ JE, "
           "GC_CPSSJE + SS")}},
    {18,
     "B",
     "出仓",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPCCS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    // The sales amount of a row paid already falls once by the amount in cents.
    {19, "", "", paidAlready, {book("GC_CPXSJE - JE[c]"), prepaidCust("YE - JE[c]")}},
    {20,
     "B",
     "赠送",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPZSS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {21,
     "B",
     "退料",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPTCS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {22,
     "B",
     "调出",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPDCS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {23,
     "B",
     "补水",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPBSS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {24,
     "B",
     "自用",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPZYS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {25,
     "B",
     "报废",
     nullptr,
     {book("GC_CPDQKC - SL, GC_CPBFS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {26,
     "B",
     "进仓",
     nullptr,
     {book("GC_CPDQKC + SL, GC_CPJCS + SL, GC_CPJHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {27,
     "B",
     "退仓",
     nullptr,
     {book("GC_CPDQKC + SL, GC_CPTHS + SL, GC_CPJHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {28,
     "B",
     "调入",
     nullptr,
     {book("GC_CPDQKC + SL, GC_CPDRS + SL, GC_CPJHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS")}},
    {29,
     "B",
     "买桶",
     nullptr,
     {book("GC_KTDQKC + SL, GC_KTGTS + SL, GC_KTJHJ + SL, GC_KTXSJE - JE, GC_KTSSJE - SS")}},
    {30, "B", "卖桶", nullptr, {book("GC_KTMTS + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {31, "B", "借桶", nullptr, {book("GC_KTJTS + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {32, "B", "押桶", nullptr, {book("GC_KTYT_SL + SL, GC_KTYT_JE + JE")}},
    {33, "B", "送桶", nullptr, {book("GC_KTZSS + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {34, "B", "盘盈", nullptr, {book("GC_CPDQKC + SL, GC_CPPYS + SL, GC_CPJHJ + SL")}},
    {35, "B", "盘亏", nullptr, {book("GC_CPDQKC - SL, GC_CPPKS + SL, GC_CPCHJ + SL")}},
    {36,
     "B",
     "借出",
     nullptr,
     {book("GC_CPDQKC - SL, X_JCS + SL, GC_CPCHJ + SL, GC_CPXSJE + JE, GC_CPSSJE + SS"),
      cust("JJSL + SL", prod3)}},
    {37, "B", "还回", nullptr, {book("GC_CPDQKC + SL, H_HHS + SL, GC_CPJHJ + SL"), cust("JJSL - SL", prod3)}},
    {38, "", "", returnedHNotBIn, {book("GC_KTDQKC + HTS, GC_KTHTS + HTS, GC_KTJHJ + HTS", Of::Spcodeh)}},
    {39, "", "", returnedKNotBIn, {book("GC_KTDQKC + SL1, GC_KTHTS + SL1, GC_KTJHJ + SL1", Of::Spcode1)}},
    {40, "B", "进仓", returnedH, {book("GC_KTDQKC - HTS, GC_KTHTS - HTS, GC_KTJHJ - HTS", Of::Spcodeh)}},
    {41, "B", "进仓", returnedK, {book("GC_KTDQKC - SL1, GC_KTHTS - SL1, GC_KTJHJ - SL1", Of::Spcode1)}},
    {42,
     "DB",
     "回桶",
     nullptr,
     {book("GC_KTDQKC + SL, GC_KTHTS + SL, GC_KTJHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {43, "DB", "退漏", nullptr, {book("GC_KTTLS + SL, GC_KTJHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {44, "DB", "退水", nullptr, {book("GC_KTTSS + SL, GC_KTJHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {45,
     "DB",
     "烂桶 杂桶",
     nullptr,
     {book("GC_KTDQKC + SL, GC_KTLTS + SL, GC_KTJHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {46, "DB", "换桶", nullptr, {book("GC_KTFTS + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {47,
     "DB",
     "修桶",
     nullptr,
     {book("GC_KTDQKC + SL, GC_KTXTS + SL, GC_KTJHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {48,
     "DB",
     "还桶",
     nullptr,
     {book("GC_KTDQKC + SL, GC_KTJHS + SL, GC_KTJHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {49, "DB", "退桶", nullptr, {book("GC_KTDQKC + SL, GC_KTTT_SL + SL, GC_KTTT_JE + JE, GC_KTJHJ + SL")}},
    {50, "DB", "盈桶", nullptr, {book("GC_KTDQKC + SL, GC_KTPYS + SL, GC_KTJHJ + SL")}},
    {51, "DB", "亏桶", nullptr, {book("GC_KTDQKC - SL, GC_KTPKS + SL, GC_KTCHJ + SL")}},
    {52,
     "D",
     "调入",
     nullptr,
     {book("GC_KTDQKC + SL, GC_KTDRS + SL, GC_KTJHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {53,
     "D",
     "卖桶",
     nullptr,
     {book("GC_KTDQKC - SL, GC_KTMTS + SL, GC_KTCHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {54,
     "D",
     "出仓",
     nullptr,
     {book("GC_KTDQKC - SL, GC_KTCCS + SL, GC_KTCHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {55,
     "D",
     "调出",
     nullptr,
     {book("GC_KTDQKC - SL, GC_KTDCS + SL, GC_KTCHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {56,
     "D",
     "报废",
     nullptr,
     {book("GC_KTDQKC - SL, GC_KTBFS + SL, GC_KTCHJ + SL, GC_KTXSJE + JE, GC_KTSSJE + SS")}},
    {57, "", "出仓 回桶", prod1, {cust("SSDATE = day")}},
};

// One line of a bill of material: the component's quantity a as SL.
const Step kBomLine[] = {{1, "", "", nullptr, {book("GC_CPDQKC - SL, GC_CPCCS + SL, GC_CPCHJ + SL")}}};

// Compiled on the first call and then kept; C++ lets only one thread initialise a local static.
// The compiled steps hold pointers to Step and Stmt, so the array they come from has to live as
// long as the table.
const StepTable& worksTable() {
    static const StepTable t(kWorksSteps);
    return t;
}
// A table of its own, so that a component line changes just three stock columns and meets none of
// the works steps.
const StepTable& bomTable() {
    static const StepTable t(kBomLine);
    return t;
}

}  // namespace

// Compiles the works table, and the component table only when the first is sound. With faults in
// both, the second shows up once the first is corrected.
QString worksTableFault() {
    const QString f = worksTable().fault();
    return f.isEmpty() ? bomTable().fault() : f;
}

// Runs the one-line table once for each bill row of spcode. The bill is followed one level deep: a
// component's own bill is not read. A product without bill rows changes nothing and answers "Y".
// If a later component fails, the earlier ones are already deducted, and only the caller's
// rollback takes that back.
QString changebom(Session& s, const QString& spcode, const QString& dh, const QString& day, double sl) {
    QVector<QVariantList> lines;
    const QString err = select(
        s, QStringLiteral("SELECT SL, SPCODEBOM FROM QRNWZZDMODELBOM WHERE SPCODE = ?"), {spcode}, &lines);
    if (!err.isEmpty()) return err;
    // One booking serves all the lines; unit, day and type stay the same, while product and
    // quantity are replaced in the loop.
    Booking line;
    line.dh = dh;
    line.day = day;
    line.jylx = QStringLiteral("出仓");
    for (const QVariantList& l : lines) {
        line.spcode = text(l[1]);
        // The quantity per unit is rounded to a whole number before it is multiplied, not after.
        // With 2.4 per unit and sl = 10 the component loses 20, not 24; with 0.4 per unit it loses
        // nothing.
        line.sl = roundHalfEven(num(l[0]), 0) * sl;
        // The context keeps a reference to line, not a copy, so line has to outlive it. The
        // setting stays empty because the component table has no guard that reads it.
        StepCtx c(s, line);
        const QString r = bomTable().run(c);
        if (r != kYes) return r;
    }
    return kYes;
}

// The order is fixed: changeyd, changeqpgc, then the works table. Products of other codes than 1
// and 2 go straight to the table. Each part may already have written when a later one fails, so
// anything but "Y" must end in a rollback.
QString changewzzdgc(Session& s, const Booking& b) {
    // Read once per row and handed to the guards through the context. Without the setting the
    // deduction is off, and so are steps 1 and 2; blanks around the value do not matter.
    const QString setting = s.setting(QStringLiteral("成品出仓材料自动减少"), QStringLiteral("0")).trimmed();
    // Here an empty answer counts as a failure and is returned as it is, unlike the answer of
    // changeqpgc below.
    if (codeIs(b.spcode, u'1') || codeIs(b.spcode, u'2')) {
        const QString r = changeyd(s, b);
        if (r != kYes) return r;
    }
    if (codeIs(b.spcode, u'1')) {
        // An empty answer means no rule applied; a database error stops the posting.
        const QString r = changeqpgc(s, b);
        if (!r.isEmpty() && r != kYes) return r;
    }
    // The slot numbers and the customer kind keep their defaults, since no statement of the works
    // table names a slot column. A new step with C/n, C/h or C/k would need them filled in here.
    StepCtx c(s, b, setting);
    // Example: a class B "出仓" row with SL 10, JE 50 and payment "已收". Step 1 takes the components
    // if the setting is on, step 18 moves 10 out of GC_CPDQKC and adds 50 to GC_CPXSJE, and step
    // 19 takes the 50 off again, along with YE for a prepaid customer.
    return worksTable().run(c);
}

}  // namespace qrn::server
