#pragma once
// What a maintenance run (schema upgrade, index rebuild) did: statements that succeeded and
// every statement that failed, with the database's message.
#include <QString>
#include <QStringList>

#include "catalog.h"

namespace qrn::schema {

struct RunReport {
    int executed = 0;      // statements the database accepted
    QStringList failures;  // "statement: message", one per failed statement or refused step

    bool ok() const { return failures.isEmpty(); }
    // Sends one statement; true when it succeeded, else the failure is recorded.
    bool run(const ExecFn& exec, const QString& sql);
    void fail(const QString& what, const QString& message);
    // Reads the catalog; false when that failed, which is then recorded.
    bool load(Catalog& cat);
    // successText when nothing failed; else failureTitle with the count, then the failures.
    QString message(const QString& successText, const QString& failureTitle) const;
};

}  // namespace qrn::schema
