/*
 * Ties the caller's dataset to the data module's server and the PQrntemp1 provider before opening
 * it, replacing any earlier binding.
 */
#include "scratchquery.h"

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "qrndm.h"

namespace qrn::client {

bool scratchquery(ClientDataSet& ds, const QString& sql, const QVariantMap& params) {
    ds.setRemote(&frmqrndm->server());
    ds.setProviderName(QStringLiteral("PQrntemp1"));
    return Openwithsql(ds, sql, params);
}

}  // namespace qrn::client
