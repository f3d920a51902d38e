#include "passwords.h"

#include <sodium.h>

#include <QByteArray>
#include <thread>

#include "loginguard.h"
#include "password.h"
#include "phonenumbers.h"

namespace qrn::server {

namespace {

// Right of the staff form's "增加", which gives a new staff member his first password.
const QString kAddStaffRight = QStringLiteral("btnygzladd");

// A hash that no typed text verifies, checked in place of a missing one so that every refusal
// takes the time of a real verification.
const QString& dummyHash() {
    static const QString h = [] {
        unsigned char bytes[32];
        if (sodium_init() >= 0) randombytes_buf(bytes, sizeof bytes);
        return hashPassword(
            QString::fromLatin1(QByteArray(reinterpret_cast<char*>(bytes), sizeof bytes).toHex()));
    }();
    return h;
}

QString storedHash(const QVariant& v) {
    const QString t = v.isNull() ? QString() : v.toString().trimmed();
    return isPasswordHash(t) ? t : QString();
}

bool verifyHash(const QString& typed, const QString& hash) {
    if (hash.isEmpty()) {
        verifyPassword(typed, dummyHash());
        return false;
    }
    return verifyPassword(typed, hash);
}

QString writeHash(db::Database& d, const QString& typed, const QString& where, const QVariantList& key,
                  int* n) {
    const QString h = hashPassword(typed);
    if (h.isEmpty()) return QStringLiteral("密码无法加密");
    QVariantList values{h};
    values += key;
    return d.exec(QStringLiteral("UPDATE YGZL SET MM = ? WHERE ") + where, values, n);
}

QString yesOr(const QString& err, int n) {
    if (!err.isEmpty()) return err;
    return n > 0 ? QStringLiteral("Y") : kNoSuchStaff;
}

// "verifyadmin": the prompt of the rights model accepts the password of any staff row whose code
// begins with "EDITOR" or "ADMIN".
QString verifyAdmin(Session& s, db::Database& d, const QString& typed) {
    db::ResultSet rs;
    QString err = d.select(
        QStringLiteral("SELECT DM, MM FROM YGZL WHERE DM LIKE 'EDITOR%' OR DM LIKE 'ADMIN%'"), {}, &rs);
    if (!err.isEmpty()) return err;
    LoginGuard guard(s.apppath());
    const QString key = QStringLiteral("*admin*");
    std::this_thread::sleep_for(guard.delayFor(key, s.peer));
    bool ok = false;
    for (const auto& row : rs.rows)
        if (verifyHash(typed, storedHash(row[1]))) {
            ok = true;
            break;
        }
    if (rs.rows.isEmpty()) verifyHash(typed, {});
    if (ok) {
        guard.succeeded(key, {});
        return QStringLiteral("Y");
    }
    guard.failed(key, s.peer);
    s.log().write(QStringLiteral("管理员密码错误: 用户 %1, 地址 %2").arg(s.userDm(), s.peer));
    return QStringLiteral("N");
}

// "change": the logged-in user's own row (code and unit), after his old password verifies.
QString change(Session& s, db::Database& d, const QString& oldText, const QString& newText) {
    if (newText.isEmpty()) return kEmptyPassword;
    db::ResultSet rs;
    QString err = d.select(QStringLiteral("SELECT XH, MM FROM YGZL WHERE DM = ? AND DH = ?"),
                           {s.userDm(), s.userDh()}, &rs);
    if (!err.isEmpty()) return err;
    if (rs.rows.size() != 1) return kNoSuchStaff;
    if (!verifyHash(oldText, storedHash(rs.rows[0][1]))) {
        s.log().write(QStringLiteral("修改密码: 旧密码错误, 用户 %1, 地址 %2").arg(s.userDm(), s.peer));
        return kOldPasswordWrong;
    }
    int n = 0;
    err = writeHash(d, newText, QStringLiteral("XH = ?"), {rs.rows[0][0]}, &n);
    return yesOr(err, n);
}

bool holdsRight(Session& s, db::Database& d, const QString& right) {
    db::ResultSet rs;
    return d.select(QStringLiteral("SELECT COUNT(*) FROM USERMENU WHERE CODE = ? AND DH = ? AND MENUID = ?"),
                    {s.userDm(), s.userDh(), right}, &rs)
               .isEmpty() &&
           !rs.rows.isEmpty() && rs.rows[0][0].toInt() > 0;
}

// "set": an administrator sets any staff member's password; the holder of the staff form's "增加"
// gives a staff member of his unit who has none yet his first one.
QString set(Session& s, db::Database& d, qint64 xh, const QString& newText) {
    if (newText.isEmpty()) return kEmptyPassword;
    db::ResultSet rs;
    QString err = d.select(QStringLiteral("SELECT DH, LB, MM FROM YGZL WHERE XH = ?"), {double(xh)}, &rs);
    if (!err.isEmpty()) return err;
    if (rs.rows.size() != 1) return kNoSuchStaff;
    const auto& row = rs.rows[0];
    const bool first = row[2].isNull() || row[2].toString().trimmed().isEmpty();
    const bool allowed =
        s.isAdministrator() || (first && row[1].toInt() == 0 && row[0].toString().trimmed() == s.userDh() &&
                                holdsRight(s, *s.db(), kAddStaffRight));
    if (!allowed) {
        s.log().write(QStringLiteral("设置密码被拒绝: 用户 %1, 员工 XH %2").arg(s.userDm()).arg(xh));
        return kNotAllowed;
    }
    int n = 0;
    err = writeHash(d, newText, QStringLiteral("XH = ?"), {double(xh)}, &n);
    return yesOr(err, n);
}

}  // namespace

QString loginStaff(Session& s, const QString& dm, const QString& typed, db::ResultSet* rows, int* matched) {
    *matched = -1;
    QString err;
    db::Database* d = s.staffDb(&err);
    if (!d) return err;
    LoginGuard guard(s.apppath());
    std::this_thread::sleep_for(guard.delayFor(dm, s.peer));
    {
        db::TrustScope trusted(*d, db::Trust::Server);
        err = d->select(QStringLiteral("SELECT * FROM YGZL WHERE DM = ?"), {dm}, rows);
    }
    if (!err.isEmpty()) return err;
    const int mmCol = rows->indexOf(QStringLiteral("MM"));
    bool tried = false;
    for (int i = 0; i < rows->rows.size() && mmCol >= 0 && !dm.isEmpty(); ++i) {
        // A row without a hash (a guarantor's, or an older plain value) is never a login.
        const QString h = storedHash(rows->rows[i][mmCol]);
        if (h.isEmpty()) continue;
        tried = true;
        if (verifyHash(typed, h)) {
            *matched = i;
            break;
        }
    }
    if (!tried) verifyHash(typed, {});
    if (*matched >= 0) {
        guard.succeeded(dm, s.peer);
    } else {
        guard.failed(dm, s.peer);
        s.log().write(QStringLiteral("登录失败: 代码 %1, 地址 %2").arg(dm, s.peer));
    }
    return {};
}

// The schema upgrade's part that needs the database owner: the trigram extension of the caller
// search's index (PostgreSQL), which the server's role cannot install. Empty text, or the error.
QString installTrigramExtension(db::Database& d) {
    if (d.engine() != db::Engine::PostgreSQL) return {};
    db::ResultSet rs;
    if (QString err = d.select(schema::trigramSchemaSql(), {}, &rs); !err.isEmpty() || !rs.rows.isEmpty())
        return err;
    const QString sql = schema::trigramExtensionSql(schema::SchemaEngine::PostgreSQL);
    const QString err = d.exec(sql);
    return err.isEmpty() ? QString() : sql + QStringLiteral(": ") + err;
}

QString passwordRoutine(Session& s, const wire::PasswordRequest& r, QString* error) {
    db::Database* d = s.staffDb(error);
    if (!d) return {};
    db::TrustScope trusted(*d, db::Trust::Server);
    const QString typed = r.password.trimmed(), fresh = r.newPassword.trimmed();
    if (r.action == QLatin1String("verifyadmin")) return verifyAdmin(s, *d, typed);
    if (r.action == QLatin1String("change")) return change(s, *d, typed, fresh);
    if (r.action == QLatin1String("set")) return set(s, *d, r.xh, fresh);
    if (r.action == QLatin1String("upgrade")) {
        if (!s.isAdministrator()) return kNotAllowed;
        QString e = hashPlainPasswords(*d);
        if (e.isEmpty()) e = installTrigramExtension(*d);
        return e.isEmpty() ? QStringLiteral("Y") : e;
    }
    *error = QStringLiteral("未知的密码操作: %1").arg(r.action);
    return {};
}

QString hashPlainPasswords(db::Database& d, int* changed) {
    db::TrustScope trusted(d, db::Trust::Server);
    db::ResultSet rs;
    QString err = d.select(QStringLiteral("SELECT XH, MM FROM YGZL WHERE MM IS NOT NULL"), {}, &rs);
    int n = 0;
    for (const auto& row : rs.rows) {
        const QString plain = row[1].toString().trimmed();
        if (plain.isEmpty() || isPasswordHash(plain) || !err.isEmpty()) continue;
        int k = 0;
        // Only while the row still holds that value: another process may have hashed it meanwhile.
        err = writeHash(d, plain, QStringLiteral("XH = ? AND MM = ?"), {row[0], row[1]}, &k);
        n += k;
    }
    if (changed) *changed = n;
    return err;
}

}  // namespace qrn::server
