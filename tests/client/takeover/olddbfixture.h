#pragma once
// An older database of either edition, built as an SQLite file from the editions' column
// description, with rows added by column name.
#include <QVariantMap>
#include <memory>

#include "database.h"
#include "oldtables.h"

namespace qrn::client::test {

class OldDbFixture {
  public:
    // Creates the edition's tables in a new SQLite file at path (a failure fails the test).
    OldDbFixture(const QString& path, schema::OldEdition e);
    // Adds one row; the columns not named stay null.
    void add(const QString& table, const QVariantMap& values);
    // Closes the writing connection and returns the read-only alias of the file.
    db::AliasConfig alias();

  private:
    QString path_;
    std::unique_ptr<db::Database> db_;
};

}  // namespace qrn::client::test
