#pragma once
// A query of its own for a lookup or a count, so that no shared dataset of the data module
// changes under a form.
#include <QString>
#include <QVariantMap>

namespace qrn::client {

class ClientDataSet;

// Opens ds (a dataset of the caller's) on the scratch provider; true when it is open.
bool scratchquery(ClientDataSet& ds, const QString& sql, const QVariantMap& params = {});

}  // namespace qrn::client
