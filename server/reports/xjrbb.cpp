// Cash journal of one day (BB_XJRBB, "bb_xjrbb"): one line per posted line with money, in
// fixed sections, each with the running balance; optionally opened by the closing balance of the
// shop's previous journal day (setting "顺承上日"). A locked day is never generated again.
#include "gbktext.h"
#include "numtext.h"
#include "qrndates.h"
#include "reportframe.h"

namespace qrn::server {

namespace {

// Builds one shop's cash journal for one day by removing that day's rows and writing them anew.
// genxjrbb first turns away a bad date or a locked day, then finds the opening balance, reads the
// day's posted lines once and passes them through kSections in table order. belongs decides which
// lines a section takes, and the balance runs on from section to section in whole cents. The rows
// are gathered first and only then keyed and inserted, because the keys are reserved by their
// number.
const QString kTable = QStringLiteral("BB_XJRBB");

// Which lines of a section count: A those with amount or money, T those with commission or money.
enum class Pick { A, T };

struct Section {
    // Decides the sign in the running balance and the columns filled: SRSL and SR when true, ZCSL
    // and ZC when false.
    bool income;
    QStringList payments;  // FKFS; empty: any
    QStringList classes;   // DJLX; empty: any
    QStringList kinds;     // JYLX; empty: any
    Pick pick;
    bool paidOnly = false;  // SS > 0
};

// kCash and kXYB must stay above kSections, which copies them while the constants are initialised
// in order of definition.
const QStringList kCash = {QStringLiteral("现金"), QStringLiteral("收款")};
const QStringList kXYB = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("B")};

// The order here is the order of the journal's rows, and so of the balances in JY. A kind may
// stand on both sides, told apart by class: 押桶 is income under X, Y or B but an expense under J,
// and 退桶 the reverse.
const Section kSections[] = {
    {true, kCash, kXYB, {QStringLiteral("套餐"), QStringLiteral("预收"), QStringLiteral("售票")}, Pick::T},
    {true,
     kCash,
     kXYB,
     {QStringLiteral("送货"), QStringLiteral("出仓"), QStringLiteral("换桶"), QStringLiteral("押机"),
      QStringLiteral("批发"), QStringLiteral("分销"), QStringLiteral("月结"), QStringLiteral("销售"),
      QStringLiteral("卖桶")},
     Pick::T},
    {true, {QStringLiteral("欠款")}, {QStringLiteral("X")}, {}, Pick::A, true},
    {true, kCash, kXYB, {QStringLiteral("押桶")}, Pick::T},
    {true, kCash, {QStringLiteral("X")}, {QStringLiteral("买桶")}, Pick::T},
    {true, {QStringLiteral("现金")}, {}, {QStringLiteral("收款"), QStringLiteral("登记")}, Pick::T},
    {true, kCash, {}, {QStringLiteral("洗机"), QStringLiteral("修机"), QStringLiteral("消毒")}, Pick::T},
    {true, {}, {}, {QStringLiteral("返利"), QStringLiteral("补差"), QStringLiteral("税金")}, Pick::A},
    {true, kCash, {QStringLiteral("J")}, {QStringLiteral("退桶")}, Pick::T},
    {false,
     kCash,
     {QStringLiteral("J")},
     {QStringLiteral("回桶"), QStringLiteral("新桶"), QStringLiteral("押桶"), QStringLiteral("买桶"),
      QStringLiteral("购入")},
     Pick::T},
    {false,
     kCash,
     kXYB,
     {QStringLiteral("退回"), QStringLiteral("退机"), QStringLiteral("退桶"), QStringLiteral("退户")},
     Pick::T},
    {false, {}, {}, {QStringLiteral("付款")}, Pick::A},
    {false,
     kCash,
     {},
     {QStringLiteral("费用"), QStringLiteral("水电"), QStringLiteral("电话"), QStringLiteral("租金"),
      QStringLiteral("工资"), QStringLiteral("交通"), QStringLiteral("借支")},
     Pick::T},
};

// A posted line of the day.
struct Line {
    // Filled by position in genxjrbb, so the order of the fields has to match the columns of its
    // SELECT.
    QString jylx, fkfs, djlx, glhh, spname, mc, bz;
    double sl = 0, ss = 0, je = 0, tc = 0;
};

bool belongs(const Section& sec, const Line& l) {
    if (!sec.payments.isEmpty() && !sec.payments.contains(l.fkfs)) return false;
    if (!sec.classes.isEmpty() && !sec.classes.contains(l.djlx)) return false;
    if (!sec.kinds.isEmpty() && !sec.kinds.contains(l.jylx)) return false;
    if (sec.paidOnly && !(l.ss > 0)) return false;
    // A takes negative amounts as well, while T needs a commission or money above zero. A line
    // with ss = 0 can pass either test, through je or tc; genxjrbb then writes no row for it.
    return sec.pick == Pick::A ? (l.je != 0 || l.ss != 0) : (l.tc > 0 || l.ss > 0);
}

// Trimming makes a text of blanks empty, so that remark leaves it out.
QString quotesToSlash(QString s) {
    for (const QChar q : {QChar(0x2019), QChar(0x2018), QChar(u'\'')}) s.replace(q, QLatin1Char('/'));
    return s.trimmed();
}

// The card, then the remark and the customer's name when they say something, cut to the column.
QString remark(const Line& l) {
    QString bz = l.glhh;
    const QString note = quotesToSlash(l.bz), name = quotesToSlash(l.mc);
    // A single character counts as saying nothing: card 123 with note 送水 and name A gives "123:送水"
    // and the closing blank.
    if (note.size() > 1) bz += QLatin1Char(':') + note;
    if (name.size() > 1) bz += QLatin1Char(':') + name;
    return gbkLeft(bz, 19) + QLatin1Char(' ');
}

// Rounds before the cast, which would otherwise cut off a cent: 0.29 * 100 is 28.999999999999996
// in a double and would become 28.
qint64 toCents(double v) { return static_cast<qint64>(roundHalfEven(v * 100, 0)); }

// Sets the two columns by which the lock test, the removal and a later day's carry find the rows.
Row journalLine(const QString& dh, const QString& day) {
    Row row;
    row.set(QStringLiteral("DH"), dh);
    row.set(QStringLiteral("DATABB"), day);
    return row;
}

}  // namespace

QString genxjrbb(Session& s, const ReportArgs& a) {
    ReportRun run(s);
    if (isbaddate(a.from)) {
        run.fail(badDayText(a.from));
        return run.finish();
    }
    const QString day = a.from;
    db::ResultSet rs;
    // The lock is tested before removeRows, or a locked day's rows would be gone by the time it
    // was noticed. One locked row is enough to stop the run.
    Sql lock(QStringLiteral("SELECT LOCKED FROM BB_XJRBB WHERE LOCKED = 1 AND DH = "));
    lock.bind(a.dh) << QStringLiteral(" AND DATABB = ");
    if (!run.select(lock.bind(day), &rs)) return run.finish();
    if (!rs.rows.isEmpty()) {
        run.fail(day + QStringLiteral("已经加锁,不能生成..."));
        return run.finish();
    }
    if (!run.removeRows(kTable, {{"DATABB", day}, {"DH", a.dh}})) return run.finish();

    const bool carryOn =
        s.setting(QStringLiteral("顺承上日"), QStringLiteral("0")).trimmed() == QLatin1String("1");
    // Stays "0" when the shop has no earlier journal, and the opening row's remark then shows 0 as
    // the date.
    QString previousDay = QStringLiteral("0");
    double carry = 0;
    if (carryOn) {
        Sql prev(QStringLiteral("SELECT MAX(DATABB) FROM BB_XJRBB WHERE DATABB < "));
        prev.bind(day) << QStringLiteral(" AND DH = ");
        if (!run.select(prev.bind(a.dh), &rs)) return run.finish();
        // MAX over no rows still returns one row, holding NULL, so the text is tested as well as
        // the row count.
        if (!rs.rows.isEmpty() && !text(rs.rows[0][0]).isEmpty()) previousDay = text(rs.rows[0][0]);
        Sql last(QStringLiteral("SELECT JY FROM BB_XJRBB WHERE DH = "));
        last.bind(a.dh) << QStringLiteral(" AND DATABB = ");
        // The highest BH is that day's last line, so its JY is the closing balance. The opening
        // row has BH 0 and is reached only when the day had no lines, which hands its carry on
        // unchanged.
        last.bind(previousDay) << QStringLiteral(" ORDER BY BH DESC");
        if (!run.select(last, &rs)) return run.finish();
        if (!rs.rows.isEmpty()) carry = num(rs.rows[0][0]);
    }

    const QDate date = dayToDate(day);
    Sql q(
        QStringLiteral("SELECT L.JYLX, L.FKFS, L.DJLX, L.GLHH, L.SPNAME, L.MC, L.BZ, L.SL, L.SS, L.JE, L.TC"
                       " FROM QRNLDZL L WHERE L.RZBZ = 3 AND L.DH = "));
    q.bind(a.dh) << QStringLiteral(" AND ");
    q.days(QStringLiteral("L.JYDATA"), date, date) << QStringLiteral(" ORDER BY L.XH");
    db::ResultSet lines;
    if (!run.select(q, &lines)) return run.finish();
    QVector<Line> day0;
    for (const auto& r : lines.rows)
        day0.append({text(r[0]), text(r[1]), text(r[2]), text(r[3]), text(r[4]), text(r[5]), r[6].toString(),
                     num(r[7]), num(r[8]), num(r[9]), num(r[10])});

    // The running balance in cents, the carry included; lines without money are left out.
    qint64 balance = toCents(carry);
    QVector<Row> rows;
    for (const Section& sec : kSections)
        for (const Line& l : day0) {
            if (!belongs(sec, l)) continue;
            const double money = cents(l.ss);
            // With a carry of 100.00, an income of 25.50 and an expense of 30.00, balance goes
            // 10000, 12550, 9550, and the two rows get JY 125.5 and 95.5. Whole cents keep
            // rounding errors from building up over the day.
            balance += toCents(sec.income ? money : -money);
            if (money == 0) continue;
            Row row = journalLine(a.dh, day);
            row.set(QStringLiteral("SPNAME"), l.spname);
            row.set(QStringLiteral("JYLX"), l.jylx);
            row.set(QStringLiteral("FKFS"), l.fkfs);
            row.set(QStringLiteral("SRSL"), sec.income ? whole(l.sl) : 0.0);
            row.set(QStringLiteral("SR"), sec.income ? money : 0.0);
            row.set(QStringLiteral("ZCSL"), sec.income ? 0.0 : whole(l.sl));
            row.set(QStringLiteral("ZC"), sec.income ? 0.0 : money);
            row.set(QStringLiteral("SRSL_SP"), 0);
            row.set(QStringLiteral("SR_SP"), 0);
            row.set(QStringLiteral("JY"), balance / 100.0);
            row.set(QStringLiteral("BZ"), remark(l));
            rows.append(row);
        }
    // A line's order BH is its own row key.
    if (!run.reserveKeys(rows.size() + (carryOn ? 1 : 0))) return run.finish();
    for (Row& row : rows) {
        // Keys are taken in the order in which the balance was computed; reading the closing
        // balance by the highest BH depends on it.
        const double xh = run.nextXh();
        row.set(QStringLiteral("BH"), xh);
        if (!run.insert(kTable, row, xh)) return run.finish();
    }
    if (carryOn) {
        Row row = journalLine(a.dh, day);
        // Fixed at 0, not taken from a key, so that the opening row sorts before the day's lines.
        row.set(QStringLiteral("BH"), 0);
        row.set(QStringLiteral("SPNAME"), QStringLiteral("顺承上日"));
        row.set(QStringLiteral("BZ"), QStringLiteral("上日日期：") + previousDay);
        for (const char* c : {"SRSL", "SR", "SR_SP", "ZCSL", "ZC"}) row.set(QLatin1String(c), 0);
        row.set(QStringLiteral("JY"), cents(carry));
        run.insert(kTable, row);
    }
    return run.finish();
}

}  // namespace qrn::server
