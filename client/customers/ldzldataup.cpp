#include "ldzldataup.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

#include "clientdataset.h"
#include "dataaccess.h"
#include "dataupgrate.h"
#include "definevar.h"
#include "qrndbold.h"
#include "qrndm.h"

namespace qrn::client {

namespace {

const QString kOrderLdzl = QStringLiteral(" ORDER BY JYDATA, GLHH, DJHM, SPCODE");

QStringList cols(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); }

const QStringList kLdzlCopied = cols(
    "DJHM XDHM DHHM GLHH DH MC JYDATA TIM SPCODE SPNAME SL DJ JE ZJE SS RZBZ JSBZ TC JSR SSY JYLX FKFS "
    "DJLX DJLXSM BZ SL1 SPCODE1 VIPBZ LOCKED");
const QStringList kLdlsCopied = cols("DHHM GLHH LDDATA TIM SM DM STATUS");

// The listed older rows by their key XH; rows without a key cannot be marked and are left out.
// db: the older database's identity, which every copy of its rows carries in SDDB.
struct Sources {
    QHash<qint64, int> rowOf;
    qint64 lo = 0, hi = 0;
    QString db;
};

bool keyOf(const QVariant& v, qint64* key) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (v.isNull() || !ok) return false;
    *key = std::llround(d);
    return true;
}

// A customer key as uploadyhzl gives it ("525", or a number text of another form).
qint64 keyText(const QString& hh) {
    qint64 k = 0;
    keyOf(hh, &k);
    return k;
}

Sources sourcesOf(const db::ResultSet& rs) {
    Sources s;
    QString why;
    s.db = qrndbold().identity(&why);
    for (int r = 0; r < rs.rows.size(); ++r) {
        qint64 k;
        if (!keyOf(rs.value(r, QStringLiteral("XH")), &k)) continue;
        if (s.rowOf.isEmpty() || k < s.lo) s.lo = k;
        if (s.rowOf.isEmpty() || k > s.hi) s.hi = k;
        s.rowOf.insert(k, r);
    }
    return s;
}

// Opens ds on the rows of table that an upload copied from this older database with keys in the
// range of the sources (all of them read); empty when there are no sources.
bool openEarlier(ClientDataSet& ds, const QString& table, const Sources& s) {
    if (s.rowOf.isEmpty()) return Openwithsql(ds, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
    ds.setPacketRecords(-1);
    return Openwithsql(ds,
                       QStringLiteral("SELECT * FROM %1 WHERE SDXH >= :lo AND SDXH <= :hi AND SDDB = :db ORDER BY XH")
                           .arg(table),
                       {{QStringLiteral("lo"), s.lo}, {QStringLiteral("hi"), s.hi}, {QStringLiteral("db"), s.db}}) &&
           ds.fetchAll();
}

// The listed row that row r of ds was copied from, or -1. A transaction keeps its older DH, so
// a copy of another older unit's row with the same key is not taken for one.
int sourceRow(const ClientDataSet& ds, int r, const db::ResultSet& rs, const Sources& s, bool sameDh) {
    qint64 k;
    if (!keyOf(ds.value(r, QStringLiteral("SDXH")), &k)) return -1;
    const int src = s.rowOf.value(k, -1);
    if (src < 0 || !sameDh) return src;
    const bool same = ds.value(r, QStringLiteral("DH")).toString().trimmed() ==
                      rs.value(src, QStringLiteral("DH")).toString().trimmed();
    return same ? src : -1;
}

// uploadyhzl once per older customer of one upload.
class Customers {
  public:
    explicit Customers(const QString& dh) : dh_(dh) {}
    QString hh(const db::ResultSet& rs, int r) {
        const QString oldhh = rs.value(r, QStringLiteral("HH")).toString().trimmed();
        const QString olddh = rs.value(r, QStringLiteral("DH")).toString().trimmed();
        const QString key = oldhh + QChar(0x1f) + olddh;
        auto it = done_.constFind(key);
        if (it == done_.constEnd()) it = done_.insert(key, uploadyhzl(oldhh, olddh, dh_));
        return it.value();
    }

  private:
    QString dh_;
    QHash<QString, QString> done_;
};

// Appends a row with a new key XH, the older key in SDXH and the older database in SDDB; false
// when no key came.
bool appendCopy(ClientDataSet& ds, qint64 source, const QString& db) {
    const qint64 k = getnextval(QStringLiteral("genxh"));
    if (k == 0 || !ds.append()) return false;
    ds.setValue(QStringLiteral("XH"), k);
    ds.setValue(QStringLiteral("SDXH"), source);
    ds.setValue(QStringLiteral("SDDB"), db);
    return true;
}

// Opens the set an upload writes into on the earlier copies; when it cannot be read, every listed
// row counts as refused.
bool openUpload(ClientDataSet& ds, const QString& table, const db::ResultSet& rows, const Sources& s,
                UploadCounts& n) {
    if (!s.db.isEmpty() && openEarlier(ds, table, s)) return true;
    n.refused = int(rows.rows.size());
    return false;
}

// Saves the upload in one apply; on a refusal nothing of it stays.
void saveUpload(ClientDataSet& ds, UploadCounts& n) {
    if (!ds.hasChanges()) return;
    if (savecds(ds)) return;
    ds.cancelUpdates();
    n.refused = n.copied + n.replaced;
    n.copied = n.replaced = 0;
}

}  // namespace

OldSelect yhzldataupquery(const QString& olddh) {
    return {QStringLiteral("SELECT * FROM QRNYHZL WHERE DH = ? ORDER BY GLHH"), {olddh}};
}

OldSelect ldzldataupquery(bool byDate, const QDate& from, const QDate& to, const QString& card,
                          const QString& olddh) {
    // Days as half-open ranges: a day stored with a time of day is still inside its day.
    if (byDate)
        return {QStringLiteral("SELECT * FROM QRNLDZL L WHERE L.JYDATA >= ? AND L.JYDATA < ? AND L.DH = ?") +
                    kOrderLdzl,
                {from, to.addDays(1), olddh}};
    return {QStringLiteral("SELECT * FROM QRNLDZL L WHERE L.GLHH = ? AND L.DH = ?") + kOrderLdzl,
            {card, olddh}};
}

OldSelect ldlsdataupquery(bool byDate, const QDate& from, const QDate& to, const QString& olddh) {
    if (!byDate) return {QStringLiteral("SELECT * FROM QRNLDLS WHERE 1 = 0"), {}};
    return {QStringLiteral("SELECT * FROM QRNLDLS L WHERE L.LDDATA >= ? AND L.LDDATA < ? AND L.DH = ? "
                           "ORDER BY L.LDDATA DESC"),
            {from, to.addDays(1), olddh}};
}

UploadCounts uploadcustomers(const db::ResultSet& rows, const QString& dh) {
    UploadCounts n;
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QString hh = uploadyhzl(rows.value(r, QStringLiteral("HH")).toString().trimmed(),
                                      rows.value(r, QStringLiteral("DH")).toString().trimmed(), dh);
        ++(hh.isEmpty() ? n.skipped : n.copied);
    }
    return n;
}

int earlierldzlupload(const db::ResultSet& rows) {
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    const Sources s = sourcesOf(rows);
    int n = 0;
    if (openEarlier(t, QStringLiteral("QRNLDZL"), s))
        for (int r = 0; r < t.recordCount(); ++r) n += sourceRow(t, r, rows, s, true) >= 0;
    t.close();
    return n;
}

UploadCounts uploadtransactions(const db::ResultSet& rows, const QString& dh) {
    UploadCounts n;
    ClientDataSet& ds = frmqrndm->CdsQrnldzl;
    const Sources s = sourcesOf(rows);
    if (!openUpload(ds, QStringLiteral("QRNLDZL"), rows, s, n)) return n;
    // The earlier copies of each listed row; a source with a posted copy keeps it.
    QHash<int, QVector<int>> copies;
    QSet<int> posted;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const int src = sourceRow(ds, r, rows, s, true);
        if (src < 0) continue;
        copies[src].append(r);
        if (ds.value(r, QStringLiteral("RZBZ")).toInt() != 0) posted.insert(src);
    }
    QVector<int> doomed;  // rows of ds to delete
    Customers customers(dh);
    struct Copy {
        int src;
        QString hh;
        bool replaces;
    };
    QVector<Copy> writes;
    for (int r = 0; r < rows.rows.size(); ++r) {
        qint64 k;
        if (!keyOf(rows.value(r, QStringLiteral("XH")), &k) || s.rowOf.value(k) != r) {
            ++n.skipped;
            continue;
        }
        const QVector<int>& earlier = copies.value(r);
        for (int c : earlier)
            if (ds.value(c, QStringLiteral("RZBZ")).toInt() == 0) doomed.append(c);
        if (posted.contains(r)) {
            ++n.kept;
            continue;
        }
        const QString hh = customers.hh(rows, r);
        if (hh.isEmpty()) {
            // No customer to point at: the earlier copy, if any, stays as it is.
            for (int c : earlier) doomed.removeAll(c);
            ++n.skipped;
            continue;
        }
        writes.append({r, hh, !earlier.isEmpty()});
    }
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    for (int r : doomed)
        if (ds.setRecNo(r)) ds.deleteRecord();
    for (const Copy& w : writes) {
        qint64 k = 0;
        keyOf(rows.value(w.src, QStringLiteral("XH")), &k);
        if (!appendCopy(ds, k, s.db)) {
            ++n.skipped;
            continue;
        }
        ds.setValue(QStringLiteral("HH"), keyText(w.hh));
        copyNamed(ds, rows, w.src, kLdzlCopied);
        ds.post();
        ++(w.replaces ? n.replaced : n.copied);
    }
    saveUpload(ds, n);
    ds.close();
    return n;
}

UploadCounts uploadcalls(const db::ResultSet& rows, const QString& dh, const QString& userdh) {
    UploadCounts n;
    ClientDataSet& ds = frmqrndm->CdsQrnldls;
    const Sources s = sourcesOf(rows);
    if (!openUpload(ds, QStringLiteral("QRNLDLS"), rows, s, n)) return n;
    QSet<int> copied;
    for (int r = 0; r < ds.recordCount(); ++r)
        if (const int src = sourceRow(ds, r, rows, s, false); src >= 0) copied.insert(src);
    Customers customers(dh);
    for (int r = 0; r < rows.rows.size(); ++r) {
        qint64 k;
        if (!keyOf(rows.value(r, QStringLiteral("XH")), &k) || s.rowOf.value(k) != r) {
            ++n.skipped;
            continue;
        }
        if (copied.contains(r)) {
            ++n.kept;
            continue;
        }
        // A record of a customer points at his copy; without one (or when he cannot be copied)
        // it is a call without a customer, HH 0.
        QString hh = QStringLiteral("0");
        if (rows.value(r, QStringLiteral("HH")).toString().trimmed() > QLatin1String("0")) {
            const QString c = customers.hh(rows, r);
            if (!c.isEmpty()) hh = c;
        }
        if (!appendCopy(ds, k, s.db)) {
            ++n.skipped;
            continue;
        }
        ds.setValue(QStringLiteral("HH"), keyText(hh));
        copyNamed(ds, rows, r, kLdlsCopied);
        ds.setValue(QStringLiteral("DH"), userdh);
        ds.post();
        ++n.copied;
    }
    saveUpload(ds, n);
    ds.close();
    return n;
}

QString uploadsummary(const UploadCounts& c) {
    return QStringLiteral("复制 %1, 替换 %2, 保留 %3, 跳过 %4, 拒绝 %5")
        .arg(c.copied)
        .arg(c.replaced)
        .arg(c.kept)
        .arg(c.skipped)
        .arg(c.refused);
}

}  // namespace qrn::client
