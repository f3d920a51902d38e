/*
 * Turns the rows of an imported table into customer rows of QRNYHZL. importcustomers checks the
 * table against importColumns, then takes each row through key, filter, field filling and an
 * update of its own, so one refused row does not stop the rest, while a failed query ends the run.
 * It works in the shared datasets CdsQrntemp1 (the new rows) and CdsQrntemp2 (the lookup), so a
 * caller must not keep its own data there. importSummary turns the resulting counts into text.
 */
#include "dataconvert.h"

#include "dataaccess.h"
#include "definevar.h"
#include "gbktext.h"
#include "qrndm.h"

namespace qrn::client {

namespace {

// BZ and BZ1 of QRNYHZL take 100 GBK bytes: longer notes are cut to fit, not refused.
constexpr int kNoteWidth = 100;

// A workbook row with this text in glhh is the heading line and is skipped like a row without a
// number.
const QString kWorkbookHeader = QStringLiteral("编号");

}  // namespace

// The first number is taken whatever its length; a later one must be longer than its index plus
// one, so the second needs three characters and the fifth six. "1234567", "12", "7654321" gives
// "1234567/7654321".
QString joinphones(const QStringList& dhhm) {
    QString out = dhhm.value(0).trimmed();
    for (int i = 1; i < dhhm.size(); ++i) {
        const QString n = dhhm[i].trimmed();
        if (n.size() > i + 1) out += QLatin1Char('/') + n;
    }
    return out;
}

// Later notes need at least two characters. Without trim, blanks count towards that length and
// stay in the result.
QString joinnotes(const QStringList& bz, bool trim) {
    const auto take = [trim](const QString& s) { return trim ? s.trimmed() : s; };
    QString out = take(bz.value(0));
    for (int i = 1; i < bz.size(); ++i) {
        const QString n = take(bz[i]);
        if (n.size() > 1) out += QLatin1Char('/') + n;
    }
    return out;
}

// These names must match the ones importcustomers builds from a stem and a number, such as dhhm1;
// a column missing here would escape the check for missing fields.
QStringList importColumns(ImportFormat f) {
    if (f == ImportFormat::Dbf)
        return {QStringLiteral("glhh"),  QStringLiteral("mc"),    QStringLiteral("dz"),
                QStringLiteral("dhhm1"), QStringLiteral("dhhm2"), QStringLiteral("bz1")};
    QStringList c{QStringLiteral("glhh"), QStringLiteral("mc"), QStringLiteral("dz"), QStringLiteral("bz6")};
    for (int i = 1; i <= 5; ++i) c << QStringLiteral("dhhm%1").arg(i);
    for (int i = 1; i <= 5; ++i) c << QStringLiteral("bz%1").arg(i);
    return c;
}

// error must not be null. It is set only when the run ends early; rows applied before that stay in
// the table and in the returned counts. Refusals of single rows go to failed and refusal instead.
ImportCounts importcustomers(const sheet::RowTable& t, ImportFormat f, const QString& dh, int start,
                             QString* error) {
    ImportCounts n;
    error->clear();
    QStringList missing;
    for (const QString& c : importColumns(f))
        if (t.indexOf(c) < 0) missing << c;
    if (!missing.isEmpty()) {
        *error = QStringLiteral("缺少字段 %1").arg(missing.join(QStringLiteral(", ")));
        return n;
    }
    const QString unit = dh.trimmed();
    if (unit.isEmpty()) {
        *error = QStringLiteral("单位代号不能为空");
        return n;
    }
    ClientDataSet& ds = frmqrndm->CdsQrntemp1;
    ClientDataSet& look = frmqrndm->CdsQrntemp2;
    // The condition is never true: the query fetches no customers, only the columns that append
    // needs.
    if (!Openwithsql(ds, QStringLiteral("SELECT * FROM QRNYHZL WHERE 1 = 0"))) {
        *error = ds.lastError();
        return n;
    }
    const bool workbook = f == ImportFormat::Workbook;
    for (int r = qMax(0, start); r < t.rows.size(); ++r) {
        const auto raw = [&](const QString& c) { return t.value(r, c); };
        const auto v = [&](const QString& c) { return raw(c).trimmed(); };
        const auto numbered = [&](const char* stem, int count, bool trim) {
            QStringList out;
            for (int i = 1; i <= count; ++i) {
                const QString c = QLatin1String(stem) + QString::number(i);
                out << (trim ? v(c) : raw(c));
            }
            return out;
        };
        // A key for every row read, the skipped ones too.
        const qint64 k = getnextval(QStringLiteral("genxh"));
        QString glhh = v(QStringLiteral("glhh"));
        // Only a workbook is filtered. Rows of the other format are inserted even with an empty
        // glhh or one that the unit already has.
        if (workbook) {
            if (glhh == kWorkbookHeader) glhh.clear();
            if (glhh.isEmpty()) {
                ++n.skipped;
                continue;
            }
            if (!Openwithsql(look, QStringLiteral("SELECT XH FROM QRNYHZL WHERE GLHH = :g AND DH = :d"),
                             {{QStringLiteral("g"), glhh}, {QStringLiteral("d"), unit}})) {
                *error = look.lastError();
                return n;
            }
            if (look.recordCount() > 0) {
                ++n.skipped;
                continue;
            }
        }
        // The key is tested first, so without one no row is appended that would have to be taken
        // back.
        if (k == 0 || !ds.append()) {
            ++n.failed;
            if (n.refusal.isEmpty()) n.refusal = QStringLiteral("取不到新的客户编号(genxh)");
            continue;
        }
        const auto set = [&](const char* c, const QVariant& x) { ds.setValue(QLatin1String(c), x); };
        set("XH", k);
        set("HH", k);
        set("DH", unit);
        for (const char* c : {"KHLX", "LXR", "DY", "PP1", "PP2", "PP3"}) set(c, QString());
        set("GLHH", glhh);
        set("DZ", v(QStringLiteral("dz")));
        set("MC", v(QStringLiteral("mc")));
        set("DHHM", joinphones(numbered("dhhm", workbook ? 5 : 2, true)));
        // A workbook fills BZ from bz6 and BZ1 from bz1 to bz5 joined; the other format has a
        // single note, which goes to BZ.
        if (workbook) {
            set("BZ", gbkLeft(v(QStringLiteral("bz6")), kNoteWidth));
            set("BZ1", gbkLeft(joinnotes(numbered("bz", 5, false), false), kNoteWidth));
        } else {
            set("BZ", gbkLeft(v(QStringLiteral("bz1")), kNoteWidth));
        }
        set("FKFS", QStringLiteral("现金"));
        set("YPFS", QStringLiteral("租用"));
        // LX 0 places the row among the customers in yhzllistquery, and zeros in YD1 to YD3 and
        // DJ1 to DJ3 make its amounts JE1 to JE3 zero instead of NULL.
        for (const char* c :
             {"DJ1",  "DJ2",  "DJ3",  "ZPSL", "YJ",   "KPSL", "LX",  "XJPD", "SSPD", "JPSL", "YDSL",  "ZSSL",
              "QPSL", "JJSL", "SSTC", "YWTC", "CPSL", "YE",   "YD1", "YD2",  "YD3",  "AQCS", "LOCKED"})
            set(c, 0);
        ds.post();
        const ApplyOutcome o = ds.applyUpdates(0);
        if (o.ok()) {
            ++n.inserted;
            continue;
        }
        // Drops the refused row from the pending changes, or it would be sent again with the next
        // one.
        ds.cancelUpdates();
        ++n.failed;
        // Keeps the first reason only, taking the first message when the outcome has no error
        // text.
        if (n.refusal.isEmpty()) n.refusal = o.error.isEmpty() ? o.messages.value(0) : o.error;
    }
    return n;
}

QString importSummary(const ImportCounts& c) {
    QString s = QStringLiteral("插入 %1, 跳过 %2, 失败 %3").arg(c.inserted).arg(c.skipped).arg(c.failed);
    if (!c.refusal.isEmpty()) s += QStringLiteral("\n") + c.refusal;
    return s;
}

}  // namespace qrn::client
