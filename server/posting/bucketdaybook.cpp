/*
 * Opens and books the daily bucket rows of works customers. initkhktjcb must come first for a day:
 * it inserts the missing rows with the previous closings and shifts rows that already exist to
 * match them. changekhktjcb then turns the product codes into slots, looks up the customer kind,
 * and runs the step table of the current mode followed by the table common to all modes. The
 * column lists, statements and tables are built once and shared, and the carried figures are
 * paired by index throughout.
 */
#include "bucketdaybook.h"

#include "daybook.h"
#include "definevarfunser.h"
#include "gbktext.h"
#include "postingrun.h"
#include "postsql.h"
#include "steps.h"

namespace qrn::server {

namespace {

// Reads the kind that changekhktjcb puts into the context; a customer not found in the unit has an
// empty kind and counts as no supplier.
bool supplier(const StepCtx& c) { return c.khlx == u"供应商"; }

// Mode "2", a supplier.
const Step kMode2Supplier[] = {
    {1,
     "D",
     "出仓",
     nullptr,
     {bucketRow("DQKC/n + SL, CCS/n + SL, JE + JE, SS + SS"), balancing("DQKC/n - SL")}},
    {2,
     "B",
     "进仓",
     nullptr,
     {bucketRow("DQKC/n - SL, JCS/n + SL, JE + JE, SS + SS"), balancing("DQKC/n + SL")}},
};

// Mode "2", every other customer kind.
const Step kMode2[] = {
    {3,
     "B",
     "出仓 送货 收票 赠送 补水 调出",
     nullptr,
     {bucketRow("DQKC/n + SL, CCS/n + SL, JE + JE, SS + SS"), balancing("DQKC/n - SL")}},
    {4,
     "BD",
     "回桶",
     nullptr,
     {bucketRow("DQKC/n - SL, JCS/n + SL, JE + JE, SS + SS"), balancing("DQKC/n + SL")}},
    {5, "", "", returnedHNotBIn, {bucketRow("DQKC/h - HTS, JCS/h + HTS"), balancing("DQKC/h + HTS")}},
    {6, "", "", returnedKNotBIn, {bucketRow("DQKC/k - SL1, JCS/k + SL1"), balancing("DQKC/k + SL1")}},
    {7, "B", "押桶", nullptr, {bucketRow("DQKC/n - SL, DQKC_YTS/n + SL, YTS/n + SL, JE + JE, SS + SS")}},
    {8, "B", "退桶", nullptr, {bucketRow("DQKC/n + SL, DQKC_YTS/n - SL, YTS/n - SL, JE - JE, SS - SS")}},
    {9, "B", "卖桶", nullptr, {bucketRow("DQKC/n - SL, MTS + SL, JE + JE, SS + SS")}},
    {10,
     "BD",
     "烂桶 杂桶",
     nullptr,
     {bucketRow("JCS/n + SL, ZTLTS + SL, JE + JE, SS + SS"), balancing("DQKC/n + SL")}},
    {11, "BD", "买桶", nullptr, {bucketRow("DQKC/n + SL, JCS/n + SL, MTS + SL")}},
    {12, "BD", "报废", nullptr, {bucketRow("DQKC/n - SL, BFS + SL, JE + JE, SS + SS")}},
    {13, "BD", "换桶", nullptr, {bucketRow("DQKC/n + SL")}},
    {14, "BD", "退漏 退水", nullptr, {bucketRow("JE + JE, SS + SS, ZTLTS + SL")}},
    {15, "D", "押桶", nullptr, {bucketRow("YTS/n + SL, JE + JE, SS + SS")}},
};

// Mode "1" moves DQKC in the same direction as mode "2" but has no balancing part. From DQKC 0, a
// 送货 of 10 gives DQKC 10 and CCS 10, and a later 回桶 of 4 gives DQKC 6 and JCS 4.
const Step kMode1[] = {
    {16,
     "BD",
     "出仓 送货 调出 赠送 换桶 修桶 押桶 借桶 补水 卖桶 送桶",
     nullptr,
     {bucketRow("DQKC/n + SL, CCS/n + SL, JE + JE, SS + SS")}},
    {17, "BD", "回桶 还桶 退桶 调入", nullptr, {bucketRow("DQKC/n - SL, JCS/n + SL, JE + JE, SS + SS")}},
    {18, "", "", returnedH, {bucketRow("DQKC/h - HTS, JCS/h + HTS")}},
    {19, "", "", returnedK, {bucketRow("DQKC/k - SL1, JCS/k + SL1")}},
};

// Mode "0" turns DQKC round: a 送货 of 10 lowers it by 10, while CCS still rises by 10. 押桶 and 买桶
// have a second row that adds to YTS or MTS on B documents only.
const Step kMode0[] = {
    {20,
     "BD",
     "出仓 送货 调出 赠送 盘亏 补水 还桶 退桶 卖桶 亏桶",
     nullptr,
     {bucketRow("DQKC/n - SL, CCS/n + SL, JE + JE, SS + SS")}},
    {21,
     "BD",
     "回桶 换桶 调入 修桶 盘盈 买桶 押桶 借桶 送桶 盈桶",
     nullptr,
     {bucketRow("DQKC/n + SL, JCS/n + SL, JE + JE, SS + SS")}},
    {21, "B", "押桶", nullptr, {bucketRow("YTS + SL")}},
    {21, "B", "买桶", nullptr, {bucketRow("MTS + SL")}},
    {22, "", "", returnedH, {bucketRow("DQKC/h + HTS, JCS/h + HTS")}},
    {23, "", "", returnedK, {bucketRow("DQKC/k + SL1, JCS/k + SL1")}},
    {24, "BD", "烂桶 杂桶", nullptr, {bucketRow("JCS/n + SL, DQKC/n + SL, JE + JE, SS + SS")}},
};

// Runs after the mode's table. The mode tables name neither of these two types, so DQKC is not
// moved twice; a type added here must be absent from them too.
const Step kEveryMode[] = {
    {25, "", "存桶 欠桶", nullptr, {bucketRow("DQKC/n + SL")}},
};

struct Tables {
    StepTable mode2Supplier{kMode2Supplier}, mode2{kMode2}, mode1{kMode1}, mode0{kMode0}, every{kEveryMode};
};
// One set for the whole process: bucketTableFault checks the very tables that changekhktjcb books
// with.
const Tables& tables() {
    static const Tables t;
    return t;
}

// The 21 columns of a figure: the total and its slots 1..20.
QStringList withSlots(const QString& figure) {
    // For QCS this gives QCS, QCS1 and so on to QCS20. The position matters, because carried()
    // pairs the lists by index.
    QStringList l{figure};
    for (int n = 1; n <= 20; ++n) l << figure + QString::number(n);
    return l;
}

// The opening and closing columns of the 42 carried figures.
struct Carried {
    // opening[i] and closing[i] describe the same figure: index 0 pairs QCS with DQKC, index 21
    // pairs QCS_YTS with DQKC_YTS. The insert, the carry-over and the alignment all rely on this,
    // so both lists must change together.
    QStringList opening, closing;
};
const Carried& carried() {
    static const Carried c{withSlots(QStringLiteral("QCS")) + withSlots(QStringLiteral("QCS_YTS")),
                           withSlots(QStringLiteral("DQKC")) + withSlots(QStringLiteral("DQKC_YTS"))};
    return c;
}

// Takes XH and the day, then an opening and a closing value for each carried figure in index
// order, then HH and DH. The customer's master data is copied from QRNYHZL by the statement
// itself.
const QString& insertStatement() {
    static const QString sql = [] {
        QStringList cols{QStringLiteral("XH, PCDATA, DH, HH, GLHH, MC, DZ, DY, KHLX, AQCS, DHHM")};
        QStringList vals{QStringLiteral("?, ?, DH, HH, GLHH, MC, DZ, DY, KHLX, AQCS, '0'")};
        for (int i = 0; i < carried().opening.size(); ++i) {
            cols << carried().opening[i] << carried().closing[i];
            vals << QStringLiteral("?, ?");
        }
        // Movements of the day start at zero; only the carried figures bring values from the day
        // before.
        QStringList zeros = withSlots(QStringLiteral("JCS")) + withSlots(QStringLiteral("CCS")) +
                            withSlots(QStringLiteral("YTS"));
        zeros << QStringLiteral("JE") << QStringLiteral("SS") << QStringLiteral("BFS")
              << QStringLiteral("MTS") << QStringLiteral("ZTLTS") << QStringLiteral("HPS")
              << QStringLiteral("QCS_QSS") << QStringLiteral("Z_QSS") << QStringLiteral("J_QSS")
              << QStringLiteral("DQKC_QSS");
        cols << zeros;
        vals << QStringList(zeros.size(), QStringLiteral("0"));
        // A row that another server created meanwhile stays as it is (one per customer, unit, day).
        return QStringLiteral(
                   "INSERT INTO BBGC_KHKTJCB (%1) SELECT %2 FROM QRNYHZL WHERE HH = ? AND DH = ? "
                   "ON CONFLICT DO NOTHING")
            .arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
    }();
    return sql;
}

// Adds a row for each customer of the listed kinds who has none on the day, so running it again
// for the same day adds only those still missing.
QString addCustomerRows(Session& s, const QString& dh, const QString& day, const QString& prev,
                        bool hasPrev) {
    QVector<QVariantList> customers;
    QString err =
        select(s,
               QStringLiteral("SELECT Y.HH FROM QRNYHZL Y WHERE Y.DH = ? AND Y.KHLX IN ('水店', '分销商', "
                              "'供应商', '经销商', '代理商') AND NOT EXISTS (SELECT 1 FROM BBGC_KHKTJCB K "
                              "WHERE K.HH = Y.HH AND K.DH = ? AND K.PCDATA = ?) ORDER BY Y.GLHH"),
               {dh, dh, day}, &customers);
    if (!err.isEmpty()) return err;
    const QString closings = carried().closing.join(QStringLiteral(", "));
    for (const QVariantList& c : customers) {
        // The number is drawn before the insert; if the row turns out to exist already, that
        // number stays unused.
        const QString xh = getnextvalser(s, QStringLiteral("genxh"));
        if (xh == u"Error") return QStringLiteral("取序号失败,请查看服务器错误日志");
        // These zeros remain when there is no previous day or the customer had no row on it.
        QVector<double> figures(carried().closing.size(), 0.0);
        if (hasPrev) {
            QVector<QVariantList> p;
            err = select(s,
                         QStringLiteral("SELECT %1 FROM BBGC_KHKTJCB WHERE HH = ? AND DH = ? AND PCDATA = ?")
                             .arg(closings),
                         {c[0], dh, prev}, &p);
            if (!err.isEmpty()) return err;
            if (!p.isEmpty())
                for (int i = 0; i < figures.size(); ++i) figures[i] = num(p[0][i]);
        }
        QVariantList params{xh.toLongLong(), day};
        // Nothing has moved yet, so opening and closing start equal: a DQKC3 of 7 yesterday
        // becomes both QCS3 and DQKC3 today.
        for (double v : figures) params << v << v;
        params << c[0] << dh;
        const QString r = execute(s, insertStatement(), params);
        if (r != kYes) return r;
    }
    return kYes;
}

// One UPDATE computing from the rows it changes (as the stock day book's): each customer's
// openings become his closings of the previous day, the closings move by the same difference.
const QString& alignStatement() {
    static const QString sql = [] {
        const Carried& f = carried();
        QStringList set, differs;
        for (int i = 0; i < f.opening.size(); ++i) {
            const QString& o = f.opening[i];
            const QString& c = f.closing[i];
            // The right-hand sides see the values from before the UPDATE, so the closing can still
            // use the old opening. With opening 10, closing 13 and a previous closing of 12, the
            // row becomes 12 and 15, and the day's movement of 3 is kept.
            set << QStringLiteral("%1 = COALESCE(P.%2, 0)").arg(o, c)
                << QStringLiteral("%1 = COALESCE(W.%1, 0) + COALESCE(P.%1, 0) - COALESCE(W.%2, 0)").arg(c, o);
            // Rows whose openings already agree are not written at all.
            differs << QStringLiteral("COALESCE(P.%1, 0) <> COALESCE(W.%2, 0)").arg(c, o);
        }
        return QStringLiteral(
                   "UPDATE BBGC_KHKTJCB AS W SET %1 FROM BBGC_KHKTJCB AS P WHERE W.DH = ? AND W.PCDATA = ? "
                   "AND P.HH = W.HH AND P.DH = W.DH AND P.PCDATA = ? AND COALESCE(W.INITBZ, 0) <> 1 AND (%2)")
            .arg(set.join(QStringLiteral(", ")), differs.join(QStringLiteral(" OR ")));
    }();
    return sql;
}

// An initial day keeps its openings.
QString alignCustomerRows(Session& s, const QString& dh, const QString& day, const QString& prev) {
    // Only the given day is aligned; a customer without a row on the previous day keeps his
    // figures, as the statement joins the two days.
    s.sqlstr = alignStatement();
    return execute(s, s.sqlstr, {dh, day, prev});
}

}  // namespace

// Code "1005" gives slot 5 and "135" gives slot 20, since 35 is above the limit. On failure slot
// is left as it was.
bool bucketSlot(const QString& code, int* slot, QString* error) {
    bool ok = code.size() >= 2 && code.size() <= 7;
    const QString last = code.right(2);
    const int n = ok ? last.toInt(&ok) : 0;
    // toInt also accepts a sign, as in "+5", so both characters are tested as digits. The leading
    // ok keeps at() from reading a code that is too short.
    ok = ok && last.at(0).isDigit() && last.at(1).isDigit();
    if (!ok) {
        *error = QStringLiteral("'%1' is not a valid integer value").arg(code.size() >= 2 ? last : code);
        return false;
    }
    *slot = n > 20 ? 20 : n;
    return true;
}

QString bucketTableFault() {
    for (const StepTable* t :
         {&tables().mode2Supplier, &tables().mode2, &tables().mode1, &tables().mode0, &tables().every})
        if (!t->fault().isEmpty()) return t->fault();
    return {};
}

QString initkhktjcb(Session& s, const QString& hh, const QString& dh, const QString& day) {
    Q_UNUSED(hh);
    QString err;
    const QString prev = getpredate(s, dh, day, QStringLiteral("bbgc_khktjcb"), &err);
    if (!err.isEmpty()) return err;
    // A shorter answer means no earlier day: the rows then start at zero and there is nothing to
    // align with.
    const bool hasPrev = prev.trimmed().size() >= 6;
    QString r = addCustomerRows(s, dh, day, prev, hasPrev);
    // The rows just added already carry the previous closings, so this changes only rows that were
    // there before, for example after a late booking on the previous day.
    if (r == kYes && hasPrev) r = alignCustomerRows(s, dh, day, prev);
    return r;
}

QString changekhktjcb(Session& s, const Booking& b) {
    const QString mode = s.setting(QStringLiteral("客户存桶"), QStringLiteral("2")).trimmed();
    StepCtx c(s, b, mode);
    QString err;
    // n, h and k are the slots that the tables write as /n, /h and /k. All are resolved before the
    // first write, and the two returned brands are checked only when the booking uses them, so
    // their codes may otherwise be empty.
    if (!bucketSlot(b.spcode, &c.n, &err)) return err;
    if (returnedH(c) && !bucketSlot(b.spcodeh, &c.h, &err)) return err;
    if (returnedK(c) && !bucketSlot(b.spcode1, &c.k, &err)) return err;
    QVector<QVariantList> kind;
    err = select(s, QStringLiteral("SELECT KHLX FROM QRNYHZL WHERE HH = ? AND DH = ?"), {hhParam(b.hh), b.dh},
                 &kind);
    if (!err.isEmpty()) return err;
    c.khlx = kind.isEmpty() ? QString() : text(kind[0][0]);
    const QString ssy = b.ssy.trimmed();
    // The length is counted in GBK bytes, where a Chinese character takes two, so a single one is
    // too short to count as a name and leaves SSY unchanged.
    if (gbkLength(ssy) > 2) {
        const QString r = execute(
            s, QStringLiteral("UPDATE BBGC_KHKTJCB SET SSY = ? WHERE HH = ? AND DH = ? AND PCDATA = ?"),
            {ssy, hhParam(b.hh), b.dh, b.day});
        if (r != kYes) return r;
    }
    const Tables& t = tables();
    QString r = kYes;
    // The kind of customer matters in this mode alone; the other modes book suppliers like
    // everyone else.
    if (mode == u"2") r = (supplier(c) ? t.mode2Supplier : t.mode2).run(c);
    if (mode == u"1") r = t.mode1.run(c);
    if (mode == u"0") r = t.mode0.run(c);
    // A mode other than 0, 1 or 2 leaves r at "Y", so only the common table runs. A failed mode
    // table skips it and its answer is returned.
    return r == kYes ? t.every.run(c) : r;
}

}  // namespace qrn::server
