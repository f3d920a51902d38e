#pragma once
// The posting driver: posts or cancels the rows of a document in one transaction.
#include <QString>

#include "session.h"

namespace qrn::server {

QString changekc(Session& s, const QString& as_hh, const QString& as_djhm, const QString& as_dh,
                 const QString& as_qxrzbz, const QString& as_ssy, const QString& as_xdhm,
                 const QString& as_where);

}  // namespace qrn::server
