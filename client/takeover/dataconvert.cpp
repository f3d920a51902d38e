#include "dataconvert.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

#include "dataaccess.h"
#include "dbftable.h"
#include "definevar.h"
#include "gbktext.h"
#include "qrndm.h"
#include "workbook.h"

namespace qrn::client {

namespace {

// BZ and BZ1 of QRNYHZL take 100 GBK bytes: longer notes are cut to fit, not refused.
constexpr int kNoteWidth = 100;

const QString kWorkbookHeader = QStringLiteral("编号");

// Columns every imported customer gets as an empty text, and as 0.
const char* const kEmptyTexts[] = {"KHLX", "LXR", "DY", "PP1", "PP2", "PP3"};
const char* const kZeros[] = {"DJ1",  "DJ2",  "DJ3",  "ZPSL", "YJ",   "KPSL", "LX",  "XJPD",
                              "SSPD", "JPSL", "YDSL", "ZSSL", "QPSL", "JJSL", "SSTC", "YWTC",
                              "CPSL", "YE",   "YD1",  "YD2",  "YD3",  "AQCS", "LOCKED"};

}  // namespace

QString joinphones(const QStringList& dhhm) {
    QString out = dhhm.value(0).trimmed();
    for (int i = 1; i < dhhm.size(); ++i) {
        const QString n = dhhm[i].trimmed();
        if (n.size() > i + 1) out += QLatin1Char('/') + n;
    }
    return out;
}

QString joinnotes(const QStringList& bz, bool trim) {
    const auto take = [trim](const QString& s) { return trim ? s.trimmed() : s; };
    QString out = take(bz.value(0));
    for (int i = 1; i < bz.size(); ++i) {
        const QString n = take(bz[i]);
        if (n.size() > 1) out += QLatin1Char('/') + n;
    }
    return out;
}

QStringList importColumns(ImportFormat f) {
    if (f == ImportFormat::Dbf)
        return {QStringLiteral("glhh"),  QStringLiteral("mc"),    QStringLiteral("dz"),
                QStringLiteral("dhhm1"), QStringLiteral("dhhm2"), QStringLiteral("bz1")};
    QStringList c{QStringLiteral("glhh"), QStringLiteral("mc"), QStringLiteral("dz"), QStringLiteral("bz6")};
    for (int i = 1; i <= 5; ++i) c << QStringLiteral("dhhm%1").arg(i);
    for (int i = 1; i <= 5; ++i) c << QStringLiteral("bz%1").arg(i);
    return c;
}

bool readImportSource(const QString& path, ImportFormat f, const QString& sheetName,
                      const QByteArray& codePage, sheet::RowTable* t, QString* error, QString* decoded) {
    if (f != ImportFormat::Dbf) return sheet::readWorkbook(path, sheetName, t, error);
    dbf::DbfCodePage used;
    if (!dbf::readDbf(path, t, error, codePage, &used)) return false;
    *decoded = QStringLiteral("代码页 ") + used.describe();
    return true;
}

namespace {

// Rows saved by one apply: few round trips, and a refusal still costs only its own row.
constexpr int kImportBatch = 500;

// Every card number of the unit, read once: a workbook row whose card the unit has is skipped.
bool unitCards(const QString& unit, QSet<QString>* cards, QString* error) {
    ClientDataSet& look = frmqrndm->CdsQrntemp2;
    look.setPacketRecords(-1);
    if (!Openwithsql(look, QStringLiteral("SELECT GLHH FROM QRNYHZL WHERE DH = :d"),
                     {{QStringLiteral("d"), unit}})) {
        *error = look.lastError();
        return false;
    }
    for (int r = 0; r < look.recordCount(); ++r) cards->insert(look.value(r, QStringLiteral("GLHH")).toString());
    look.close();
    return true;
}

}  // namespace

ImportCounts importcustomers(const sheet::RowTable& t, ImportFormat f, const QString& dh, int start,
                             QString* error, const ImportProgress& progress) {
    ImportCounts n;
    error->clear();
    const QStringList needed = importColumns(f);
    QStringList missing;
    for (const QString& c : needed)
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
    const bool workbook = f == ImportFormat::Workbook;
    QSet<QString> cards;
    if (workbook && !unitCards(unit, &cards, error)) return n;
    ClientDataSet& ds = frmqrndm->CdsQrntemp1;
    // Only the columns the import fills: every insert carries the set's columns, and the others
    // are null either way, so a row crosses with 35 values instead of the table's 170.
    QStringList written{QStringLiteral("XH"), QStringLiteral("HH"), QStringLiteral("DH"), QStringLiteral("GLHH"),
                        QStringLiteral("DZ"), QStringLiteral("MC"), QStringLiteral("DHHM"), QStringLiteral("BZ"),
                        QStringLiteral("FKFS"), QStringLiteral("YPFS")};
    for (const char* c : kEmptyTexts) written << QLatin1String(c);
    for (const char* c : kZeros) written << QLatin1String(c);
    if (workbook) written << QStringLiteral("BZ1");
    const QString empty = QStringLiteral("SELECT %1 FROM QRNYHZL WHERE 1 = 0").arg(written.join(QStringLiteral(", ")));
    if (!Openwithsql(ds, empty)) {
        *error = ds.lastError();
        return n;
    }
    int cols[32];
    for (int i = 0; i < needed.size(); ++i) cols[i] = t.indexOf(needed[i]);
    const auto failRow = [&](const QString& why) {
        ++n.failed;
        if (n.refusal.isEmpty()) n.refusal = why;
        n.problems << why;
    };
    QHash<qint64, int> batchRows;  // XH of each row in the batch, and the row of the file it came from
    const int from = qMax(0, start);
    const int total = int(t.rows.size()) - from;
    // Saves the batch; each refused row is reported with the server's reason and leaves the log.
    const auto flush = [&]() -> bool {
        if (batchRows.isEmpty()) return true;
        const ApplyOutcome o = ds.applyUpdates(-1);
        if (!o.error.isEmpty()) {
            // The request failed as a whole: nothing of the batch was saved.
            for (auto it = batchRows.cbegin(); it != batchRows.cend(); ++it)
                failRow(QStringLiteral("第%1行: %2").arg(it.value() + t.firstRowNumber).arg(o.error));
            *error = o.error;
            return false;
        }
        n.inserted += o.applied;
        std::vector<std::pair<int, QString>> refused;
        for (int i = 0; i < o.messages.size(); ++i)
            refused.emplace_back(batchRows.value(qint64(o.refusedXh.value(i).toDouble()), -1), o.messages[i]);
        std::stable_sort(refused.begin(), refused.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [row, why] : refused)
            failRow(row < 0 ? why : QStringLiteral("第%1行: %2").arg(row + t.firstRowNumber).arg(why));
        batchRows.clear();
        // A fresh empty set for the next batch: the saved rows need not stay in memory.
        if (!Openwithsql(ds, empty)) {
            *error = ds.lastError();
            return false;
        }
        return true;
    };
    for (int r = from; r < t.rows.size(); ++r) {
        const QStringList& row = t.rows[r];
        const auto raw = [&](int i) { return row.value(cols[i]); };
        const auto v = [&](int i) { return raw(i).trimmed(); };
        // A key for every row read, the skipped ones too.
        const qint64 k = getnextval(QStringLiteral("genxh"));
        QString glhh = v(0);
        if (workbook) {
            if (glhh == kWorkbookHeader) glhh.clear();
            if (glhh.isEmpty() || cards.contains(glhh)) {
                ++n.skipped;
                continue;
            }
        }
        if (const QString fault = t.rowFault(r, needed); !fault.isEmpty()) {
            failRow(fault);
            continue;
        }
        if (k == 0 || !ds.append()) {
            failRow(QStringLiteral("第%1行: 取不到新的客户编号(genxh)").arg(r + t.firstRowNumber));
            continue;
        }
        // Columns by position in importColumns(): glhh mc dz, then per format.
        QStringList phones, notes;
        if (workbook) {
            for (int i = 4; i <= 8; ++i) phones << v(i);
            for (int i = 9; i <= 13; ++i) notes << raw(i);
        } else {
            phones << v(3) << v(4);
        }
        const auto set = [&](const char* c, const QVariant& x) { ds.setValue(QLatin1String(c), x); };
        set("XH", k);
        set("HH", k);
        set("DH", unit);
        for (const char* c : kEmptyTexts) set(c, QString());
        set("GLHH", glhh);
        set("DZ", v(2));
        set("MC", v(1));
        set("DHHM", joinphones(phones));
        if (workbook) {
            set("BZ", gbkLeft(v(3), kNoteWidth));
            set("BZ1", gbkLeft(joinnotes(notes, false), kNoteWidth));
        } else {
            set("BZ", gbkLeft(v(5), kNoteWidth));
        }
        set("FKFS", QStringLiteral("现金"));
        set("YPFS", QStringLiteral("租用"));
        for (const char* c : kZeros) set(c, 0);
        ds.post();
        batchRows.insert(k, r);
        if (workbook) cards.insert(glhh);
        if (batchRows.size() >= kImportBatch) {
            if (!flush()) return n;
            if (progress && !progress(r + 1 - from, total)) {
                n.stopped = true;
                return n;
            }
        }
    }
    flush();
    if (progress) progress(total, total);
    return n;
}

QString importSummary(const ImportCounts& c) {
    QString s = QStringLiteral("插入 %1, 跳过 %2, 失败 %3").arg(c.inserted).arg(c.skipped).arg(c.failed);
    if (c.stopped) s += QStringLiteral(", 已停止");
    constexpr int kShown = 20;
    for (int i = 0; i < c.problems.size() && i < kShown; ++i) s += QStringLiteral("\n") + c.problems[i];
    if (c.problems.size() > kShown) s += QStringLiteral("\n... 共%1行失败").arg(c.problems.size());
    return s;
}

}  // namespace qrn::client
