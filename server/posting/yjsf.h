#pragma once
// Receipts of monthly accounts (remote method yjsf).
#include <QString>
#include <QStringList>

#include "session.h"

namespace qrn::server {

// args: the 21 texts of yjsf in their order (as_pch ... as_jylx).
QString yjsf(Session& s, const QStringList& args);

}  // namespace qrn::server
