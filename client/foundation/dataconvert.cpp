#include "dataconvert.h"

#include "dataaccess.h"
#include "definevar.h"
#include "qrndm.h"

namespace qrn::client {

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

ImportCounts importdbf(const dbf::DbfTable& t, const QString& dh, QString* error) {
    ImportCounts n;
    QStringList missing;
    for (const char* c : {"glhh", "mc", "dz", "dhhm1", "dhhm2", "bz1"})
        if (t.indexOf(QLatin1String(c)) < 0) missing << QLatin1String(c);
    if (!missing.isEmpty()) {
        *error = QStringLiteral("缺少字段 %1").arg(missing.join(QStringLiteral(", ")));
        return n;
    }
    ClientDataSet& ds = frmqrndm->CdsQrntemp1;
    if (!Openwithsql(ds, QStringLiteral("SELECT * FROM QRNYHZL WHERE 1 = 0"))) {
        *error = ds.lastError();
        return n;
    }
    const QString unit = dh.trimmed();
    for (int r = 0; r < t.rows.size(); ++r) {
        const qint64 k = getnextval(QStringLiteral("genxh"));
        if (k == 0 || !ds.append()) {
            ++n.failed;
            continue;
        }
        const auto v = [&](const char* c) { return t.value(r, QLatin1String(c)).trimmed(); };
        const auto set = [&](const char* c, const QVariant& x) { ds.setValue(QLatin1String(c), x); };
        set("XH", k);
        set("HH", k);
        set("DH", unit);
        set("BZ", v("bz1"));
        for (const char* c : {"KHLX", "LXR", "DY", "PP1", "PP2", "PP3"}) set(c, QString());
        set("GLHH", v("glhh"));
        set("DZ", v("dz"));
        set("MC", v("mc"));
        set("DHHM", joinphones({v("dhhm1"), v("dhhm2")}));
        set("FKFS", QStringLiteral("现金"));
        set("YPFS", QStringLiteral("租用"));
        for (const char* c :
             {"DJ1",  "DJ2",  "DJ3",  "ZPSL", "YJ",   "KPSL", "LX",  "XJPD", "SSPD", "JPSL", "YDSL",  "ZSSL",
              "QPSL", "JJSL", "SSTC", "YWTC", "CPSL", "YE",   "YD1", "YD2",  "YD3",  "AQCS", "LOCKED"})
            set(c, 0);
        ds.post();
        if (savecds(ds)) {
            ++n.inserted;
        } else {
            ds.cancelUpdates();
            ++n.failed;
        }
    }
    return n;
}

QString importSummary(const ImportCounts& c) {
    return QStringLiteral("插入 %1, 跳过 %2, 失败 %3").arg(c.inserted).arg(c.skipped).arg(c.failed);
}

}  // namespace qrn::client
