/*
 * Prepares what the login dialog shows and carries out its OK button, apart from the widgets.
 * Texts, hosts and the remembered login come from the ini settings. A press of OK then runs in a
 * fixed order: connect, check the operator, start the session, offer the updater, store the
 * password. The outcome goes back to the dialog, while loginbz holds "Y" only after a login that
 * stands.
 */
#include "loginflow.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "definevar.h"
#include "gbktext.h"
#include "iclass_qrn.h"
#include "login.h"
#include "messenger.h"
#include "passwordstore.h"
#include "resolution.h"
#include "settings.h"

namespace qrn::client {

namespace {
std::function<void()>& updater() {
    static std::function<void()> f;
    return f;
}

// Bytes from..to (1-based, GBK) of text.
QString gbkMid(const QString& text, int from, int to) {
    const QString head = gbkLeft(text, from - 1);
    // Counting on from where gbkLeft really stopped keeps both halves of a split text gapless: for
    // 13 to 62, head is the first 12 bytes and at most 50 more follow.
    return gbkLeft(text.mid(head.size()), to - from + 1);
}
}  // namespace

LoginDialogSetup prepareLoginDialog() {
    // Folder of the installation's system files (the counterpart of the Windows folders).
    windir = QStringLiteral("/etc/");
    sysdir = QStringLiteral("/usr/lib/");
    mainshown = 0;
    for (const char* sub : {"wav", "bak", "xls"}) QDir().mkdir(appdir + QString::fromLatin1(sub));
    if (readini(QStringLiteral("最佳像素"), QStringLiteral("0")).trimmed() == QLatin1String("1"))
        bestresolution();

    LoginDialogSetup s;
    s.welcome = readini(QStringLiteral("登录界面欢迎词"), kWelcomeDefault);
    const QString company = readini(QStringLiteral("登录主界面单位"), kCompanyDefault);
    s.company = gbkLeft(company, 12) + QLatin1Char('\n') + gbkMid(company, 13, 62);
    s.status = readini(QStringLiteral("登录界面状态栏"), kStatusDefault);
    if (QFileInfo(appdir + QStringLiteral("logo.ico")).isFile()) s.logo = appdir + QStringLiteral("logo.ico");

    const QString host = readini(QStringLiteral("hostip"), {});
    if (gbkLength(host) < 2)
        s.hosts << kLocalHostWord;
    else if (gbkLength(host) > 2)
        s.hosts << host;  // one of exactly 2 bytes is not offered
    const QString host1 = readini(QStringLiteral("hostip1"), {});
    if (gbkLength(host1) > 2) s.hosts << host1;

    s.user = readini(QStringLiteral("username"), {});
    if (readini(QStringLiteral("保存密码"), QStringLiteral("0")).trimmed() == QLatin1String("1")) {
        s.remember = true;
        s.password = rememberedPassword(readini(QStringLiteral("用户密码"), {}));
    }
    s.showHost = readini(QStringLiteral("来电说明"), QStringLiteral("1")) != QLatin1String("0");
    return s;
}

LoginOutcome pressLoginOk(const QString& host, const QString& user, const QString& password, bool remember,
                          const std::function<void(const QString&)>& status) {
    // Each press counts, also one that failed on the connection or the session start; once the
    // count passes 3, nothing is tried any more.
    if (++logincount > 3) {
        showmsg(QStringLiteral("你无权使用本系统!"), 2, kMsgNo);
        return LoginOutcome::Close;
    }
    status(QStringLiteral("正在连接数据库..."));
    const QString c = connecthost(host);
    // A failed connection is only reported here; loginuser then meets the same failure and asks
    // for the end of the program.
    if (c != kResultYes) showmsg(c, 5, kMsgNo);
    writeini(QStringLiteral("hostip"), host);

    status(QStringLiteral("正在验证用户名和密码..."));
    loginbz = loginuser(user.trimmed(), password.trimmed());
    // Must come before the test of loginbz: loginuser also returns "N" when the server cannot be
    // reached, which would read as a wrong password.
    if (programEndRequested()) return LoginOutcome::Close;
    if (loginbz != kResultYes) {
        showmsg(loginbz == QLatin1String("N") ? QStringLiteral("用户名或密码错误!") : loginbz, 2, kMsgNo);
        loginbz = QStringLiteral("N");
        status({});
        return LoginOutcome::Retry;
    }

    if (const QString e = initsession(QStringLiteral("init")); !e.isEmpty()) {
        showmsg(e, 2, kMsgNo);
        loginbz = QStringLiteral("N");  // a session that did not start is no login: Cancel ends the program
        return LoginOutcome::StayOpen;
    }
    if (programEndRequested()) return LoginOutcome::Close;
    updatebz = 0;
    // HTTPBZ was read by initsession, so this cannot move above it. Any difference from the stored
    // version counts, older or newer.
    if (setting(QStringLiteral("自动提示升级")) == QLatin1String("1") &&
        pstr_xtcs.HTTPBZ != readini(QStringLiteral("版本信息"), {}) && updater()) {
        updater()();
        if (updatebz == 1) loginbz = QStringLiteral("N");
    }
    // Cleared first, so that no earlier password stays behind when remember is off or
    // protectPassword returns nothing.
    writeini(QStringLiteral("用户密码"), {});
    writeini(QStringLiteral("保存密码"), {});
    if (remember) {
        const QString stored = protectPassword(password.trimmed());
        if (!stored.isEmpty()) {
            writeini(QStringLiteral("用户密码"), stored);
            writeini(QStringLiteral("保存密码"), QStringLiteral("1"));
        }
    }
    return LoginOutcome::Close;
}

void rememberUser(const QString& user) {
    // A shorter code leaves the stored name as it was.
    if (user.trimmed().size() > 1) writeini(QStringLiteral("username"), user.trimmed());
}

void startRemoteAssistance() {
    const QString exe = appdir + kRemoteAssistanceProgram;
    if (!QFileInfo(exe).isExecutable()) {
        showmsg(exe + QStringLiteral("文件不存在"), 2, kMsgNo);
        return;
    }
    QProcess::startDetached(exe, {}, appdir);
}

void setUpdaterOpener(std::function<void()> open) { updater() = std::move(open); }

}  // namespace qrn::client
