#pragma once
// The older database `qrndbold`: the alias "wpqrn_old" of the local PC.INI over the same database
// layer as the current database (an SQLite file, or PostgreSQL), opened read-only. Its password
// lives only in protected form (passwordstore): PC.INI never holds it in the clear.
#include <memory>

#include "database.h"

namespace qrn::client {

// Reads the alias from appdir + "PC.INI": sections "wpqrn_old.engine" ("SQLite" or "PostgreSQL"),
// "wpqrn_old.file" (relative to the program folder), "wpqrn_old.host", ".port", ".database",
// ".user", ".passwordfile" or ".password" (the text protectPassword made). False with *error when undefined.
bool readOldAlias(db::AliasConfig* cfg, QString* error);

class OldDatabase {
  public:
    // Opens the alias of PC.INI; false with lastError() = the alias and the engine's message.
    bool open();
    bool open(db::AliasConfig cfg);
    void close() {
        db_.reset();
        identity_.clear();
    }
    bool isOpen() const { return db_ != nullptr; }
    const QString& lastError() const { return error_; }
    // Runs one SELECT on the older database; empty text on success, else the engine's message.
    QString select(const QString& sql, const QVariantList& params, db::ResultSet* out);
    // The columns of a table that the older database lacks (upper case), of those asked for.
    QStringList missingColumns(const QString& table, const QStringList& wanted);
    // The identity of the older database, which every copy made from it carries (SDDB), so that
    // rows of two older databases with the same keys are never taken for each other: read from
    // its table QRNSDDB, or, the first time, given to it there (the one write the older
    // database ever gets). Empty with *error when it has none and cannot be given one.
    QString identity(QString* error);

  private:
    std::unique_ptr<db::Database> db_;
    db::AliasConfig cfg_;
    QString identity_;
    QString error_;
};

// The one older database of the client.
OldDatabase& qrndbold();

}  // namespace qrn::client
