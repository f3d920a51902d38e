#pragma once
// Who may change the rows that give rank and rights: the staff rows of YGZL (the code makes an
// administrator, GLFW the units a user acts for, QQ the right over others' documents) and the
// grants of USERMENU. Client text never writes them but for an administrator (the guard refuses
// it, guard.h); rows saved through a provider are checked here, one by one, before they are
// written.
#include <QString>

#include "database.h"
#include "requests.h"
#include "session.h"

namespace qrn::server {

inline const QString kGrantsRefused = QStringLiteral("只有管理员可以定义权限");
inline const QString kStaffRightRefused = QStringLiteral("没有修改员工资料的权限");
inline const QString kAdminCodeRefused = QStringLiteral("只有管理员可以增加或修改代码含 ADMIN 或 EDITOR 的员工");
inline const QString kKeyChangeRefused = QStringLiteral("只有管理员可以修改员工的代码或单位");

// Staff form rights (the controls' grants in USERMENU).
inline const QString kAddStaffRight = QStringLiteral("btnygzladd");
inline const QString kDeleteStaffRight = QStringLiteral("btnygzldelete");
inline const QString kSaveStaffRight = QStringLiteral("btnygzlsave");
inline const QString kGuarantorRight = QStringLiteral("btnygzldb");

// A table of the server's own statements: on SQLite named in the main schema, so that no
// temporary table of the connection stands in for it.
QString ownTable(const db::Database& d, const QString& table);

// Whether the session's user holds the grant of a control (an administrator holds every one).
bool holdsRight(Session& s, db::Database& d, const QString& menuid);

// Empty when the session may save this change of a row of table (upper case, the table named
// after FROM), else why not. Tables other than YGZL and USERMENU need no check.
QString checkRightsRow(Session& s, db::Database& d, const QString& table, const wire::Change& ch);

// The answer of a remote method whose unit the session does not act for.
QString unitRefusal(const QString& unit);
// Refusal text of a row of another unit.
QString otherUnitRefusal(const QString& unit);

}  // namespace qrn::server
