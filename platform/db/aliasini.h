#pragma once
// An alias as the sections "<alias>.engine", ".file", ".host", ".port", ".database", ".user" and
// ".passwordfile" (PostgreSQL also ".authuser", ".authpasswordfile", ".owneruser" and
// ".ownerpasswordfile") of a PC.INI (values under "substr"); relative files are taken in the folder.
#include "database.h"
#include "inifile.h"

namespace qrn::db {

// Fills cfg from the alias' sections; false when "<alias>.engine" names neither engine.
// An SQLite alias without a file takes defaultFile.
bool readAliasIni(const IniFile& ini, const QString& alias, const QString& folder, const QString& defaultFile,
                  AliasConfig* cfg);

// The value of one section of the alias, trimmed.
QString aliasIniValue(const IniFile& ini, const QString& alias, const char* key);

}  // namespace qrn::db
