/*
 * Keeps the program's settings in one process-wide table in memory. readsettings fills it, taking
 * shared settings from the code table and the others from the ini file, and setting then answers
 * without going back to either. Reading a shared key that the code table lacks also inserts it
 * there with its default.
 */
#include "settings.h"

#include <QHash>

#include "dataaccess.h"
#include "definevar.h"
#include "filterexpr.h"
#include "inifile.h"
#include "qrndm.h"
#include "sessionlists.h"
#include "sqltext.h"

namespace qrn::client {

namespace {
QHash<QString, QString>& values() {
    static QHash<QString, QString> v;
    return v;
}
}  // namespace

QString readini(const QString& key, const QString& def, const QString& file) {
    return readinistr(appdir, key, def, file);
}

bool writeini(const QString& key, const QString& value, const QString& file) {
    return writeinistr(appdir, key, value, file);
}

QString readconfig(const QString& key, const QString& def, const QString& category,
                   const QString& description, const QString& mode) {
    ClientDataSet& pc = frmqrndm->cds_pc;
    // sqlLiteral quotes the key for the filter expression. The filter stays on cds_pc afterwards,
    // and the next call replaces it.
    pc.setFilter(QStringLiteral("SM=") + sqlLiteral(key));
    pc.setFiltered(true);
    if (pc.active() && !pc.isEmpty()) {
        pc.first();
        return pc.text(mode == QLatin1String("bz") ? QStringLiteral("BZ") : QStringLiteral("DM"));
    }
    ClientDataSet& c = frmqrndm->CdsQrnconfig;
    // The impossible condition opens an empty set that still has the table's columns, which is all
    // an append needs.
    if (Openwithsql(c, QStringLiteral("SELECT * FROM QRNBZDM WHERE 1=2")) && c.append()) {
        c.setValue(QStringLiteral("XH"), getnextval(QStringLiteral("genxh")));
        c.setValue(QStringLiteral("BM"), category);
        c.setValue(QStringLiteral("SM"), key);
        c.setValue(QStringLiteral("DM"), def);
        c.setValue(QStringLiteral("BZ"), description);
        c.setValue(QStringLiteral("QYBZ"), QStringLiteral("启用"));
        c.setValue(QStringLiteral("BH"), 0);
        c.post();
        c.applyUpdates(-1);  // a failed insert is not reported: the default serves
    }
    // The new row is not added to cds_pc here; it shows up there after the next loadbzdm.
    return def;
}

void readsettings() {
    // Must come first, because readconfig searches cds_pc, which this call fills.
    loadbzdm();
    for (const SettingDef& d : settingDefs()) {
        const QString def = d.appdirDefault ? appdir + d.def : d.def;
        const QString v =
            d.shared ? readconfig(d.key, def, kConfigCategory, d.description) : readini(d.key, def);
        values().insert(d.key, v.trimmed());
    }
    // The returned texts are dropped: the calls are made so that missing display texts get their
    // rows in the code table.
    for (const SettingDef& d : displayTextDefs())
        readconfig(d.key, d.def, kConfigCategory, d.description, QStringLiteral("bz"));
}

// An unknown key, or any key before readsettings has run, gives an empty text.
QString setting(const QString& key) { return values().value(key); }

// Changes memory only and stores the value untrimmed; the next readsettings overwrites the keys it
// defines.
void setSetting(const QString& key, const QString& value) { values().insert(key, value); }

void clearSettings() { values().clear(); }

}  // namespace qrn::client
