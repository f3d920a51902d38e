#include "rightsrows.h"

namespace qrn::server {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The staff row a change starts from: nothing for an insert.
struct StaffRow {
    bool found = false;
    QString dm, dh, glfw;
    int lb = 0;
};

QString readStaffRow(db::Database& d, const QVariant& xh, StaffRow* row) {
    db::ResultSet rs;
    const QString err =
        d.select(QStringLiteral("SELECT DM, DH, LB, GLFW FROM %1 WHERE XH = ?").arg(ownTable(d, QStringLiteral("YGZL"))),
                 {xh}, &rs);
    if (!err.isEmpty() || rs.rows.isEmpty()) return err;
    const auto& r = rs.rows[0];
    *row = {true, text(r[0]), text(r[1]), text(r[3]), r[2].toInt()};
    return {};
}

// The columns a change writes, upper case: an update's XH is its key and a NULL MM is the value
// every client read (the apply drops both).
QVariantMap written(const wire::Change& ch) {
    QVariantMap out;
    for (auto it = ch.values.begin(); it != ch.values.end(); ++it) {
        const QString c = it.key().toUpper();
        if (ch.kind == wire::ChangeKind::Update && c == QLatin1String("XH")) continue;
        if (c == QLatin1String("MM") && it.value().isNull()) continue;
        out.insert(c, it.value());
    }
    return out;
}

QString checkStaffRow(Session& s, db::Database& d, const wire::Change& ch) {
    const bool insert = ch.kind == wire::ChangeKind::Insert;
    const bool remove = ch.kind == wire::ChangeKind::Delete;
    StaffRow old;
    if (!insert) {
        if (QString err = readStaffRow(d, ch.xh, &old); !err.isEmpty()) return err;
        // A row that is not there is reported by the apply itself.
        if (!old.found) return {};
    }
    const QVariantMap w = written(ch);
    const auto after = [&](const char* col, const QString& before) {
        const auto it = w.find(QLatin1String(col));
        return it == w.end() ? before : text(it.value());
    };
    const QString dm = after("DM", old.dm), dh = after("DH", old.dh);
    const int lb = w.contains(QStringLiteral("LB")) ? w.value(QStringLiteral("LB")).toInt() : old.lb;

    // Everyone sets the online flags of his own row.
    static const QStringList kFlags{QStringLiteral("DMONLINE"), QStringLiteral("ONLINE")};
    bool flagsOnly = ch.kind == wire::ChangeKind::Update;
    for (auto it = w.begin(); it != w.end() && flagsOnly; ++it) flagsOnly = kFlags.contains(it.key());
    if (flagsOnly && old.dm == s.userDm() && old.dh == s.userDh()) return {};

    if (isAdministratorCode(old.dm) || isAdministratorCode(dm)) return kAdminCodeRefused;
    const QString& right = insert ? kAddStaffRight : remove ? kDeleteStaffRight : kSaveStaffRight;
    // A guarantor's row (LB 1, never a login) stays one under the guarantor form's right.
    const bool guarantor = lb == 1 && (insert || old.lb == 1);
    if (!holdsRight(s, d, right) && !(guarantor && holdsRight(s, d, kGuarantorRight))) return kStaffRightRefused;
    if (!insert && (dm != old.dm || dh != old.dh)) return kKeyChangeRefused;
    if (!s.mayActFor(dh)) return otherUnitRefusal(dh);
    // The units a user acts for stay within those of the one who gives them.
    const QString glfw = after("GLFW", old.glfw);
    if (!remove && glfw != old.glfw)
        for (const QString& u : unitsOfGlfw(glfw))
            if (!s.mayActFor(u)) return otherUnitRefusal(u);
    return {};
}

}  // namespace

QString ownTable(const db::Database& d, const QString& table) {
    return d.engine() == db::Engine::SQLite ? QStringLiteral("main.") + table : table;
}

bool holdsRight(Session& s, db::Database& d, const QString& menuid) {
    if (s.isAdministrator()) return true;
    db::ResultSet rs;
    return d.select(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODE = ? AND DH = ? AND MENUID = ?")
                        .arg(ownTable(d, QStringLiteral("USERMENU"))),
                    {s.userDm(), s.userDh(), menuid}, &rs)
               .isEmpty() &&
           !rs.rows.isEmpty() && rs.rows[0][0].toInt() > 0;
}

QString checkRightsRow(Session& s, db::Database& d, const QString& table, const wire::Change& ch) {
    if (s.isAdministrator()) return {};
    if (table == QLatin1String("USERMENU")) return kGrantsRefused;
    if (table == QLatin1String("YGZL")) return checkStaffRow(s, d, ch);
    return {};
}

QString unitRefusal(const QString& unit) {
    return QStringLiteral("没有操作单位 %1 的权限,未做任何修改").arg(unit.trimmed());
}

QString otherUnitRefusal(const QString& unit) {
    return QStringLiteral("没有修改单位 %1 的员工资料的权限").arg(unit);
}

}  // namespace qrn::server
