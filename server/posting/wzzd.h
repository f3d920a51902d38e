#pragma once
// Day books: initialisation, roll-forward and day locks (remote methods initwzzd, ifchange,
// lockedandunlocked).
#include <QString>

#include "session.h"

namespace qrn::server {

QString initwzzd(Session& s, const QString& as_dh, const QString& as_pcdata);
QString ifchange(Session& s, const QString& as_dh, const QString& as_pcdata);
QString lockedandunlocked(Session& s, const QString& as_dh, const QString& as_pcdata, const QString& as_bz);

}  // namespace qrn::server
