#pragma once
// The bodies of the nine remote methods by name; each takes the method's texts in order.
#include <QString>
#include <QStringList>
#include <string_view>

#include "session.h"

namespace qrn::server {

using MethodBody = QString (*)(Session&, const QStringList& args);
// nullptr for a name that is not one of the nine.
MethodBody methodBody(std::string_view name);
// The position of the unit (as_dh) among a method's arguments; -1 when it takes none.
int unitArgument(std::string_view name);

QString exesql(Session& s, const QString& as_sql);
QString backupqrn(Session& s, const QString& as_path);
QString loginhost(Session& s, const QString& as_dh, const QString& as_dbtype);

// Text answered when a backup target lies outside the folders the server allows.
QString backupRefusal(const QString& path);

}  // namespace qrn::server
