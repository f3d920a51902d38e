#include "passwords.h"

#include <sodium.h>

#include <QByteArray>
#include <memory>

#include "loginguard.h"
#include "password.h"
#include "pgroles.h"
#include "phonenumbers.h"
#include "rightsrows.h"

namespace qrn::server {

namespace {

// A hash that no typed text verifies, checked in place of a missing one so that every refusal
// takes the time of a real verification: the parameters of hashPassword with a random salt and a
// random digest, so that it costs nothing to make (preparePasswordChecks makes it at start).
const QString& dummyHash() {
    static const QString h = [] {
        unsigned char salt[crypto_pwhash_SALTBYTES];
        unsigned char digest[32];
        if (sodium_init() < 0) return QString();
        randombytes_buf(salt, sizeof salt);
        randombytes_buf(digest, sizeof digest);
        const auto b64 = [](const unsigned char* bytes, size_t n) {
            QByteArray out(int(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)), '\0');
            sodium_bin2base64(out.data(), size_t(out.size()), bytes, n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
            return QString::fromLatin1(out.constData());
        };
        return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$%4")
            .arg(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)
            .arg(crypto_pwhash_OPSLIMIT_INTERACTIVE)
            .arg(b64(salt, sizeof salt), b64(digest, sizeof digest));
    }();
    return h;
}

QString storedHash(const QVariant& v) {
    const QString t = v.isNull() ? QString() : v.toString().trimmed();
    return isPasswordHash(t) ? t : QString();
}

PasswordCheck verifyHash(const QString& typed, const QString& hash) {
    if (hash.isEmpty()) {
        const PasswordCheck c = checkPassword(typed, dummyHash());
        return c == PasswordCheck::Unchecked ? c : PasswordCheck::Mismatch;
    }
    return checkPassword(typed, hash);
}

// A check that could not run is logged and answered as such, never as a wrong password.
QString uncheckedRefusal(Session& s, const QString& who) {
    s.log().write(QStringLiteral("密码无法验证 (内存不足): %1, 地址 %2").arg(who, s.peer));
    return kVerifyNoMemory;
}

// Begins a guarded check (LoginGuard) and takes a verification slot: empty text when the check may
// run, else the refusal (the attempt is then ended as failed).
QString beginCheck(Session& s, LoginGuard& guard, const QString& key, std::unique_ptr<VerifySlot>* slot) {
    QString r = guard.begin(key, s.peer);
    if (!r.isEmpty()) return r;
    *slot = std::make_unique<VerifySlot>(s.apppath());
    if ((*slot)->acquired()) return {};
    guard.end(key, s.peer, false);
    return kVerifyBusy;
}

QString writeHash(db::Database& d, const QString& typed, const QString& where, const QVariantList& key,
                  int* n) {
    const QString h = hashPassword(typed);
    if (h.isEmpty()) return QStringLiteral("密码无法加密");
    QVariantList values{h};
    values += key;
    return d.exec(QStringLiteral("UPDATE %1 SET MM = ? WHERE ").arg(staffTable(d)) + where, values, n);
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
        QStringLiteral("SELECT DM, MM FROM %1 WHERE DM LIKE 'EDITOR%' OR DM LIKE 'ADMIN%'").arg(staffTable(d)), {},
        &rs);
    if (!err.isEmpty()) return err;
    LoginGuard guard(s.apppath());
    const QString key = QStringLiteral("*admin*");
    std::unique_ptr<VerifySlot> slot;
    if (QString r = beginCheck(s, guard, key, &slot); !r.isEmpty()) return r;
    PasswordCheck c = PasswordCheck::Mismatch;
    for (const auto& row : rs.rows)
        if (c = verifyHash(typed, storedHash(row[1])); c != PasswordCheck::Mismatch) break;
    if (rs.rows.isEmpty()) c = verifyHash(typed, {});
    slot.reset();
    const bool ok = c == PasswordCheck::Match;
    guard.end(key, s.peer, ok);
    if (ok) return QStringLiteral("Y");
    if (c == PasswordCheck::Unchecked) return uncheckedRefusal(s, QStringLiteral("用户 ") + s.userDm());
    s.log().write(QStringLiteral("管理员密码错误: 用户 %1, 地址 %2").arg(s.userDm(), s.peer));
    return QStringLiteral("N");
}

// "change": the logged-in user's own row (code and unit), after his old password verifies.
QString change(Session& s, db::Database& d, const QString& oldText, const QString& newText) {
    if (newText.isEmpty()) return kEmptyPassword;
    db::ResultSet rs;
    QString err = d.select(QStringLiteral("SELECT XH, MM FROM %1 WHERE DM = ? AND DH = ?").arg(staffTable(d)),
                           {s.userDm(), s.userDh()}, &rs);
    if (!err.isEmpty()) return err;
    if (rs.rows.size() != 1) return kNoSuchStaff;
    // Guessed like a login: counted first, refused while a check or a delay runs.
    LoginGuard guard(s.apppath());
    std::unique_ptr<VerifySlot> slot;
    if (QString r = beginCheck(s, guard, s.userDm(), &slot); !r.isEmpty()) return r;
    const PasswordCheck c = verifyHash(oldText, storedHash(rs.rows[0][1]));
    const bool ok = c == PasswordCheck::Match;
    guard.end(s.userDm(), s.peer, ok);
    if (c == PasswordCheck::Unchecked) return uncheckedRefusal(s, QStringLiteral("用户 ") + s.userDm());
    if (!ok) {
        s.log().write(QStringLiteral("修改密码: 旧密码错误, 用户 %1, 地址 %2").arg(s.userDm(), s.peer));
        return kOldPasswordWrong;
    }
    int n = 0;
    err = writeHash(d, newText, QStringLiteral("XH = ?"), {rs.rows[0][0]}, &n);
    return yesOr(err, n);
}

// "set": an administrator sets any staff member's password; the holder of the staff form's "增加"
// gives a staff member of his unit who has none yet his first one.
QString set(Session& s, db::Database& d, qint64 xh, const QString& newText) {
    if (newText.isEmpty()) return kEmptyPassword;
    db::ResultSet rs;
    QString err = d.select(QStringLiteral("SELECT DH, LB, MM, DM FROM %1 WHERE XH = ?").arg(staffTable(d)),
                           {double(xh)}, &rs);
    if (!err.isEmpty()) return err;
    if (rs.rows.size() != 1) return kNoSuchStaff;
    const auto& row = rs.rows[0];
    const bool first = row[2].isNull() || row[2].toString().trimmed().isEmpty();
    // Anyone else gives a first password to a staff row he may manage: of a unit he acts for, not
    // an administrator's code, and with the staff form's "增加" granted.
    const bool allowed =
        s.isAdministrator() || (first && row[1].toInt() == 0 && s.mayActFor(row[0].toString()) &&
                                !isAdministratorCode(row[3].toString().trimmed()) &&
                                holdsRight(s, *s.db(), kAddStaffRight));
    if (!allowed) {
        s.log().write(QStringLiteral("设置密码被拒绝: 用户 %1, 员工 XH %2").arg(s.userDm()).arg(xh));
        return kNotAllowed;
    }
    // Hashing takes the memory of a check: one of the folder's slots.
    VerifySlot slot(s.apppath());
    if (!slot.acquired()) return kVerifyBusy;
    int n = 0;
    err = writeHash(d, newText, QStringLiteral("XH = ?"), {double(xh)}, &n);
    return yesOr(err, n);
}

}  // namespace

void preparePasswordChecks() { dummyHash(); }

QString loginStaff(Session& s, const QString& dm, const QString& typed, db::ResultSet* rows, int* matched) {
    *matched = -1;
    if (QString e = checkLoginCode(dm); !e.isEmpty()) return e;
    QString err;
    RoleConnection staff(s, PgRole::Staff, &err);
    db::Database* d = staff.get();
    if (!d) return err;
    // Counted before the check, refused (not kept waiting) while another check or a delay runs.
    LoginGuard guard(s.apppath());
    std::unique_ptr<VerifySlot> slot;
    if (QString r = beginCheck(s, guard, dm, &slot); !r.isEmpty()) {
        s.log().write(QStringLiteral("登录被拒绝: 代码 %1, 地址 %2: %3").arg(dm, s.peer, r));
        return r;
    }
    {
        db::TrustScope trusted(*d, db::Trust::Server);
        err = d->select(QStringLiteral("SELECT * FROM %1 WHERE DM = ?").arg(staffTable(*d)), {dm}, rows);
    }
    const int mmCol = rows->indexOf(QStringLiteral("MM"));
    bool tried = false;
    PasswordCheck c = PasswordCheck::Mismatch;
    for (int i = 0; err.isEmpty() && i < rows->rows.size() && mmCol >= 0 && !dm.isEmpty(); ++i) {
        // A row without a hash (a guarantor's, or an older plain value) is never a login.
        const QString h = storedHash(rows->rows[i][mmCol]);
        if (h.isEmpty()) continue;
        tried = true;
        if (c = verifyHash(typed, h); c == PasswordCheck::Match) {
            *matched = i;
            break;
        }
        if (c == PasswordCheck::Unchecked) break;
    }
    if (!tried) c = verifyHash(typed, {});
    slot.reset();
    guard.end(dm, s.peer, *matched >= 0);
    if (!err.isEmpty()) return err;
    if (c == PasswordCheck::Unchecked) return uncheckedRefusal(s, QStringLiteral("代码 ") + dm);
    if (*matched < 0) s.log().write(QStringLiteral("登录失败: 代码 %1, 地址 %2").arg(dm, s.peer));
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
    RoleConnection staff(s, PgRole::Staff, error);
    db::Database* d = staff.get();
    if (!d) return {};
    db::TrustScope trusted(*d, db::Trust::Server);
    const QString typed = r.password.trimmed(), fresh = r.newPassword.trimmed();
    if (r.action == QLatin1String("verifyadmin")) return verifyAdmin(s, *d, typed);
    if (r.action == QLatin1String("change")) return change(s, *d, typed, fresh);
    if (r.action == QLatin1String("set")) return set(s, *d, r.xh, fresh);
    if (r.action == QLatin1String("upgrade")) {
        if (!s.isAdministrator()) return kNotAllowed;
        QString e = hashPlainPasswords(*d);
        if (e.isEmpty()) {
            // The extension is the database owner's to install (the owner role, where there is one).
            RoleConnection owner(s, PgRole::Owner, &e);
            if (db::Database* o = owner.get()) {
                db::TrustScope ownerTrusted(*o, db::Trust::Server);
                e = installTrigramExtension(*o);
            }
        }
        return e.isEmpty() ? QStringLiteral("Y") : e;
    }
    *error = QStringLiteral("未知的密码操作: %1").arg(r.action);
    return {};
}

QString hashPlainPasswords(db::Database& d, int* changed) {
    db::TrustScope trusted(d, db::Trust::Server);
    db::ResultSet rs;
    QString err =
        d.select(QStringLiteral("SELECT XH, MM FROM %1 WHERE MM IS NOT NULL").arg(staffTable(d)), {}, &rs);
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
