/*
 * Posts one shop booking by calling the customer counter helpers first and then running the row
 * through a table of numbered steps. A step matches by document class, type and guard, and each
 * one that matches runs in table order, so a single booking can pass through several. Work the
 * notation cannot express sits in action functions, one of which expands a package into lines and
 * runs them through a second table. An answer other than kYes ends the posting at once; changes
 * already made are left for the caller's transaction to undo.
 */
#include "shopposting.h"

#include "balances.h"
#include "postingrun.h"
#include "postsql.h"
#include "steps.h"

namespace qrn::server {

namespace {

// The exact opposite of prod1, so a package line of type 买 or 送 matches one of its two steps and
// never both.
bool notProd1(const StepCtx& c) { return !prod1(c); }
// The quantity test keeps step 29 from calling changeqp for a row that carries money but no goods.
bool prod1Sl(const StepCtx& c) { return prod1(c) && c.b.sl != 0; }

// Step 29: the owed buckets of a bucket-water delivery, as type "少回" with no returns.
QString owedBuckets(StepCtx& c) {
    // A copy, because the steps after 29 still need the row's own type and amounts: step 30, for
    // one, matches on 送货 and books JE.
    Booking b = c.b;
    b.jylx = QStringLiteral("少回");
    // Steps 26 and 27 book the returned buckets from the original row, so none are passed on here;
    // SL and SS keep their values. changewzzd has already called changeqp with the unaltered row,
    // which makes this a second call for the same booking.
    b.hts = b.sl1 = b.je = 0;
    return changeqp(c.s, b);
}

// Gives changehxdate the signature of a step action; step 61 calls it after its day-book statement
// has been answered with kYes.
QString hxdate(StepCtx& c) { return changehxdate(c.s, c.b); }

// Declared ahead because kShopSteps points to it, while its body needs packageTable, which can
// only be defined after the package steps.
QString package(StepCtx& c);

// Goods in (class J), every class, goods out (X), other documents (Y).
const Step kShopSteps[] = {
    {1, "", "收款", nullptr, {book("S_SSS + SS, X_SSJE + SS")}},
    {2, "J", "付款", nullptr, {book("J_JHJE + JE, J_SFJE + SS")}},
    {3, "J", "返利", nullptr, {book("X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {4, "J", "购入", nullptr, {book("DQKC + SL, J_GRS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {5, "J", "调入", nullptr, {book("DQKC + SL, J_DRS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {6, "J", "补水", nullptr, {book("DQKC + SL, J_BSS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {7, "J", "赠送", nullptr, {book("DQKC + SL, J_ZSS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {8, "J", "购入 调入 补水 赠送", prod1, {book("DQKC_SCQTS + SL")}},
    {9, "J", "回桶", nullptr, {book("DQKC_KTS - SL, DQKC_SCQTS - SL, J_TTS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {10, "J", "", returnedH, {book("DQKC_KTS - HTS, DQKC_SCQTS - HTS, J_TTS + HTS", Of::Spcodeh)}},
    {11, "J", "", returnedK, {book("DQKC_KTS - SL1, DQKC_SCQTS - SL1, J_TTS + SL1", Of::Spcode1)}},
    {12,
     "J",
     "买桶",
     nullptr,
     {book("DQKC_SCQTS - SL, J_GTS + SL, J_JHJE + JE, J_SFJE + SS"), cust("KPSL + SL", prod1)}},
    {13,
     "J",
     "退回",
     nullptr,
     {book("DQKC - SL, J_TFS + SL, J_JHJE + JE, J_SFJE + SS"), book("DQKC_SCQTS - SL", Of::Spcode, prod1)}},
    {14,
     "J",
     "押桶",
     nullptr,
     {book("J_YTS + SL, DQKC_SCYTS + SL, DQKC_SCQTS - SL, J_JHJE + JE, J_SFJE + SS"),
      cust("ZPSL + SL, YJ + JE[2]", prod1)}},
    {15,
     "J",
     "退桶",
     nullptr,
     {book("J_YTS - SL, DQKC_SCYTS - SL, DQKC_SCQTS + SL, J_JHJE - JE, J_SFJE - SS"),
      cust("ZPSL - SL, YJ - JE", prod1)}},
    {16, "J", "借桶", nullptr, {book("J_YTS + SL, DQKC_SCJTS + SL"), cust("JPSL + SL[2]", prod1)}},
    {17, "J", "还桶", nullptr, {book("J_YTS - SL, DQKC_SCJTS - SL"), cust("JPSL - SL", prod1)}},
    {18, "J", "新桶", nullptr, {book("DQKC_KTS + SL, J_GTS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {19, "J", "其它", nullptr, {book("DQKC + SL, J_QTS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {20, "J", "制票", nullptr, {book("DQKC_SPS + SL, J_JPS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {21,
     "J",
     "调票",
     nullptr,
     {book("DQKC_SPS - SL, J_DPS + SL, J_JHJE + JE, J_SFJE + SS"), receiving("DQKC_SPS + SL, X_RPS + SL")}},
    {22, "J", "领票", nullptr, {book("DQKC_SPS + SL, J_LPS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {23, "", "补差 税金", nullptr, {book("X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {23, "XY", "返利", nullptr, {book("X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {24, "", "费用 水电 电话 租金 工资 交通", nullptr, {book("FY + JE")}},

    {25, "X", "兑换", nullptr, {book("DQKC - SL, X_ZSS + SL"), cust("XFJF - JE")}},
    {26, "X", "", returnedH, {book("DQKC_KTS + HTS, X_HTS + HTS", Of::Spcodeh)}},
    {27, "X", "", returnedK, {book("DQKC_KTS + SL1, X_HTS + SL1", Of::Spcode1)}},
    {28, "XY", "回桶", prod1, {book("DQKC_KTS + SL, X_HTS + SL")}},
    {29, "X", "销售 送货 收票 调出 自用 月结 促销 补水 补漏 代送 赠送 批发 分销", prod1Sl, {}, owedBuckets},
    {30,
     "X",
     "送货",
     nullptr,
     {book("DQKC_QSS - SL, DQKC - SL, X_SKS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {31, "", "", paidAlready, {book("X_XSJE - JE[c]"), prepaidCust("YE - JE[c]")}},
    {32, "X", "预收", nullptr, {book("DQKC_QSS + SL[2], X_MKS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {33, "X", "预赠", nullptr, {book("DQKC_QSS + SL[2], X_ZKS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {34,
     "X",
     "售票",
     nullptr,
     {book("DQKC_QSS + SL[2], DQKC_SPS - SL, X_MPS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {35, "X", "送票", nullptr, {book("DQKC_SPS - SL, X_HPS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {36, "X", "收票", nullptr, {book("DQKC_QSS - SL, DQKC - SL, X_SPS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {37,
     "X",
     "月结",
     nullptr,
     {book("DQKC - SL, X_YJS + SL, X_XSJE + JE, X_SSJE + SS"), cust("MJSL + SL", prod3)}},
    {38,
     "X",
     "销售",
     nullptr,
     {book("DQKC - SL, X_LSS + SL, X_XSJE + JE, X_SSJE + SS"), cust("MJSL + SL", prod3)}},
    {39,
     "X",
     "赠送",
     nullptr,
     {book("DQKC - SL, X_ZSS + SL, X_XSJE + JE, X_SSJE + SS"), cust("SJSL + SL", prod3)}},
    {40, "X", "押机", nullptr, {book("DQKC - SL, X_YJSL + SL, X_YJJE + SS"), cust("YJSL + SL")}},
    {41, "X", "退机", nullptr, {book("DQKC + SL, X_TJSL + SL, X_TJJE + SS"), cust("YJSL - SL")}},
    {42, "XY", "多回", nullptr, {book("DQKC_KTS + SL, DQKC_QTS - SL, H_DHS + SL")}},
    {43, "XY", "少回", nullptr, {book("DQKC_KTS - SL, DQKC_QTS + SL[2], H_SHS + SL")}},
    {44, "X", "自备", prod1, {cust("KPSL + SL")}},
    {45, "X", "退回", nullptr, {book("DQKC + SL, H_THS + SL")}},
    {46,
     "X",
     "借出",
     nullptr,
     {book("DQKC - SL, X_JCS + SL, X_XSJE + JE, X_SSJE + SS"), cust("JJSL + SL", prod3)}},
    {47, "X", "还回", nullptr, {book("DQKC + SL, H_HHS + SL"), cust("JJSL - SL", prod3)}},
    {48,
     "X",
     "卖桶",
     nullptr,
     {book("DQKC_KTS - SL, X_MTS + SL, X_XSJE + JE, X_SSJE + SS"), cust("KPSL + SL[2]")}},
    {49, "X", "买桶", nullptr, {book("X_MTS + SL, X_XSJE + JE, X_SSJE + SS"), cust("KPSL + SL[2]")}},
    {50, "X", "转出", nullptr, {book("DQKC_QSS - SL, Z_ZKC_SL + SL[2]")}},
    {51, "X", "转入", nullptr, {book("DQKC_QSS + SL[2], Z_ZKR_SL + SL[2]")}},
    {52,
     "X",
     "调出",
     nullptr,
     {book("DQKC - SL, X_DCS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]"),
      receiving("DQKC + SL, DQKC_GSQTS + SL, J_DRS + SL"),
      receiving("DQKC_KTS - HTS, DQKC_GSQTS - HTS, H_GST + HTS", Of::Spcodeh, returnedH),
      receiving("DQKC_KTS - SL1, DQKC_GSQTS - SL1, H_GST + SL1", Of::Spcode1, returnedK)}},
    {53, "X", "分销 批发", nullptr, {book("DQKC - SL, X_FXS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {54, "X", "调入", nullptr, {book("DQKC + SL, J_DRS + SL, J_JHJE + JE, J_SFJE + SS")}},
    {55, "X", "换入", nullptr, {book("DQKC + SL, X_HRS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {56, "X", "换出", nullptr, {book("DQKC - SL, X_HCS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {57, "X", "入桶", nullptr, {book("DQKC_KTS + SL, X_RTS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {58, "X", "出桶", nullptr, {book("DQKC_KTS - SL, X_CTS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {59, "X", "洗机 消毒", nullptr, {book("W_XJS + SL, X_XSJE + JE, X_SSJE + SS"), cust("XJDATE = day")}},
    {60, "X", "修机", nullptr, {book("W_XLS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {61, "X", "换芯 安装", nullptr, {book("W_XJS + SL, X_XSJE + JE, X_SSJE + SS")}, hxdate},
    {62, "X", "促销", nullptr, {book("DQKC - SL, X_CXS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {63, "X", "报废", nullptr, {book("DQKC - SL, X_BFS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {64, "X", "自用", nullptr, {book("DQKC - SL, X_ZYS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {65, "X", "补水 补漏", nullptr, {book("DQKC - SL, X_BSS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {66, "X", "换水", nullptr, {book("X_HSS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {67, "X", "代送", nullptr, {book("DQKC - SL, X_DSS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {68, "X", "代运", nullptr, {book("X_DYS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {69, "X", "其它", nullptr, {book("DQKC - SL, X_QTS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {70, "X", "转票", nullptr, {book("DQKC_QSS + SL[2], X_MKS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {71, "X", "入票", nullptr, {book("DQKC_QSS + SL[2], J_LPS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {72, "X", "出票", nullptr, {book("DQKC_QSS + SL[2], X_MPS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {73, "X", "欠票", nullptr, {book("DQKC_CPS + SL, X_QPS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {74, "X", "回票 收回", nullptr, {book("DQKC_CPS - SL, X_SHS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {75, "X", "盘盈", nullptr, {book("DQKC + SL, X_PYS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {76, "X", "盘亏", nullptr, {book("DQKC - SL, X_PKS + SL, X_XSJE + JE, X_SSJE + SS")}},
    {77,
     "X",
     "盈桶",
     nullptr,
     {book("DQKC_KTS + SL[2], X_YTS + SL[2]", Of::Spcode, prod1),
      book("DQKC + SL[2], X_YTS + SL[2]", Of::Spcode, prod2)}},
    {78,
     "X",
     "亏桶",
     nullptr,
     {book("DQKC_KTS - SL, X_KTS + SL[2]", Of::Spcode, prod1),
      book("DQKC - SL, X_KTS + SL[2]", Of::Spcode, prod2)}},
    {79, "X", "卡大", nullptr, {book("DQKC_QSS + SL[2], X_KDS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {80, "X", "卡小", nullptr, {book("DQKC_QSS - SL, X_KXS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]")}},
    {81, "Y", "卖桶", nullptr, {book("X_MTS + SL, X_XSJE + JE, X_SSJE + SS"), cust("KPSL + SL[2]")}},
    {82,
     "X",
     "押桶",
     nullptr,
     {book("DQKC_KTS - SL, DQKC_YTS + SL[2], Y_YTSL + SL, Y_YTJE + JE"), cust("ZPSL + SL[2], YJ + JE[2]")}},
    {83,
     "Y",
     "押桶",
     nullptr,
     {book("DQKC_YTS + SL[2], Y_YTSL + SL[2], Y_YTJE + JE[2]"),
      cust("ZPSL + SL[2], YJ + JE[2], XHDATA = NULL, XHBZ = '0'")}},
    {84,
     "XY",
     "退桶",
     nullptr,
     {book("DQKC_KTS + SL, DQKC_YTS - SL, Y_TTSL + SL[2], Y_TTJE + JE[2]"), cust("ZPSL - SL, YJ - JE")}},
    {84,
     "XY",
     "退户",
     nullptr,
     {book("DQKC_KTS + SL, DQKC_YTS - SL, Y_TTSL + SL[2], Y_TTJE + JE[2]"),
      cust("ZPSL - SL, YJ - JE, XHDATA = day, XHBZ = '其它'")}},
    {85,
     "X",
     "借桶",
     nullptr,
     {book("DQKC_KTS - SL, DQKC_JTS + SL[2], H_JTS + SL[2]"), cust("JPSL + SL", prod1)}},
    {86, "Y", "借桶", nullptr, {book("DQKC_JTS + SL, H_JTS + SL"), cust("JPSL + SL", prod1)}},
    {87,
     "XY",
     "还桶",
     nullptr,
     {book("DQKC_KTS + SL, DQKC_JTS - SL, H_HTS + SL[2]"), cust("JPSL - SL", prod1)}},
    {88, "X", "收票 送货 销售 调出 赠送 月结 分销 批发", prod1, {cust("SSDATE = day")}},
    {89, "X", "套餐", nullptr, {}, package},
};

// One line of a package, booked with the line's product and kind, q as SL and the package
// amounts as JE and SS.
const Step kPackageLines[] = {
    {1,
     "",
     "买",
     prod1,
     {book("DQKC_QSS + SL[2], X_MKS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]"), cust("YDSL + SL")}},
    {2,
     "",
     "买",
     notProd1,
     {book("DQKC - SL, X_LSS + SL, X_XSJE + JE, X_SSJE + SS"), cust("MJSL + SL", prod3)}},
    {3,
     "",
     "送",
     prod1,
     {book("DQKC_QSS + SL[2], X_ZKS + SL[2], X_XSJE + JE[2], X_SSJE + SS[2]"), cust("YDSL + SL")}},
    {4,
     "",
     "送",
     notProd1,
     {book("DQKC - SL, X_ZSS + SL, X_XSJE + JE, X_SSJE + SS"), cust("MJSL + SL", prod3)}},
};

// The notation is parsed once, on the first call, and the table is then shared by every posting in
// the process. It keeps pointers into kShopSteps, which is valid because that array lives as long
// as the program.
const StepTable& shopTable() {
    static const StepTable t(kShopSteps);
    return t;
}
// Package lines have a table of their own so that they do not meet the general shop steps again.
// Step 31, for example, names no type: a package paid as 已收 passes it once with the package row,
// and not once more for each line.
const StepTable& packageTable() {
    static const StepTable t(kPackageLines);
    return t;
}

// Step 89: the lines of package SPCODE in line order; the amounts go with the first line.
QString package(StepCtx& c) {
    QVector<QVariantList> lines;
    // The order matters beyond tidiness: the line that sorts first by BH is the one that carries
    // the package's money. A package without lines skips the loop below and answers kYes.
    const QString err =
        select(c.s, QStringLiteral("SELECT SPCODE, JYLX, SL FROM QRNTC WHERE TCBH = ? ORDER BY BH"),
               {c.b.spcode}, &lines);
    // select answers empty text on success, unlike the posting calls, which answer kYes.
    if (!err.isEmpty()) return err;
    // Customer, unit, day and payment come from the package row; product, type and quantity are
    // replaced for each line.
    Booking line = c.b;
    // The package steps name no class, so a line is matched by its type and guard alone.
    line.djlx.clear();
    for (const QVariantList& l : lines) {
        line.spcode = text(l[0]);
        line.jylx = text(l[1]);
        // The stored SL is the quantity in one package: a line of 10 in a booking of 2 packages is
        // posted as 20.
        line.sl = num(l[2]) * c.b.sl;
        // Built inside the loop, after the line's fields are set, so that guards such as prod1
        // judge the line's product and not the package's code.
        StepCtx lc{c.s, line};
        const QString r = packageTable().run(lc);
        // One failed line ends the package; the lines before it have already made their changes
        // and depend on the caller's rollback.
        if (r != kYes) return r;
        // Without this the money would be counted once per line. For a package of JE 100 with two
        // lines, the first is posted with 100 and the second with 0, so X_XSJE grows by 100 and
        // not by 200.
        line.je = line.ss = 0;
    }
    return kYes;
}

}  // namespace

// Asking for the fault builds the tables if no posting has done so yet. The package table is
// looked at once the shop table has proved sound, so one call reports at most one fault.
QString shopTableFault() {
    const QString f = shopTable().fault();
    return f.isEmpty() ? packageTable().fault() : f;
}

// The helpers run in a fixed order, and each later one is skipped once r is no longer kYes, so the
// first refusal is the answer the caller gets. They all come before the table, which means a
// refusal here leaves the day book without any of this row's step changes.
QString changewzzd(Session& s, const Booking& b) {
    QString r = setpp(s, b.hh, b.dh, b.spcode);
    // Products coded '1' or '2' go through changeyd, and those coded '1' through changeqp as well;
    // other products go straight on to the money test.
    if (r == kYes && (codeIs(b.spcode, u'1') || codeIs(b.spcode, u'2'))) r = changeyd(s, b);
    if (r == kYes && codeIs(b.spcode, u'1')) r = changeqp(s, b);
    // changejf is given the amount SS, not JE, so a row with JE 30 and SS 0 does not call it.
    if (r == kYes && b.ss != 0) r = changejf(s, b.hh, b.jylx, b.ss);
    // This single test covers all four helpers, since a refusal from any of them is carried down
    // to it in r.
    if (r != kYes) return r;
    StepCtx c{s, b};
    // Example: a class X row of type 送货, with a product that passes prod1, SL 2, JE 30, SS 30, no
    // returned buckets and payment other than 已收, runs steps 29, 30 and 88. Step 30 takes 2 from
    // DQKC_QSS and DQKC and adds 2 to X_SKS and 30 each to X_XSJE and X_SSJE; step 88 then sets
    // the customer's SSDATE. A row that matches no step still answers kYes.
    return shopTable().run(c);
}

}  // namespace qrn::server
