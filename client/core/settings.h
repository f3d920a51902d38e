#pragma once
// Settings of the desk client: local ones in PC.INI beside the program (one section per key, the
// value under "substr"), shared ones as QRNBZDM rows of category "PC.INI" (SM the key, DM the
// value, BZ its description). readsettings loads every setting of the table at login.
#include <QString>
#include <QVector>

namespace qrn::client {

inline const QString kPcIni = QStringLiteral("PC.INI");
inline const QString kGridColIni = QStringLiteral("PCGRIDCOL.INI");
inline const QString kConfigCategory = QStringLiteral("PC.INI");

// The local value of key in appdir + file; a missing or empty value is written back with def.
QString readini(const QString& key, const QString& def, const QString& file = kPcIni);
// Stores a local value. False when the file cannot be written.
bool writeini(const QString& key, const QString& value, const QString& file = kPcIni);

// The shared value of key (its DM, or its BZ when mode is "bz") from the cached settings list
// cds_pc. A missing row is inserted with the default and the description, and the default
// returned; the new row is not added to the cache.
QString readconfig(const QString& key, const QString& def, const QString& category,
                   const QString& description, const QString& mode = QStringLiteral("dm"));

struct SettingDef {
    QString key;
    bool shared;          // a QRNBZDM row; else PC.INI
    QString def;          // default; for appdirDefault the part after the program folder
    QString description;  // BZ of a shared row
    bool appdirDefault = false;
};

// The 74 settings in the order readsettings reads them.
const QVector<SettingDef>& settingDefs();
// The twelve display-text rows (about-box lines, home page, contact line): key and default BZ.
const QVector<SettingDef>& displayTextDefs();

// Loads the code table and every setting of settingDefs() (trimmed), then makes sure the
// display-text rows exist.
void readsettings();

// The value readsettings stored (empty before a login).
QString setting(const QString& key);
// Sets a value for this run (tests, and forms that change a setting in place).
void setSetting(const QString& key, const QString& value);
void clearSettings();

}  // namespace qrn::client
