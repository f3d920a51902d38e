/*
 * Carries out the maintenance actions of the system-parameter form. The password, counter and
 * backup actions reduce their work to one yes or no, which report() shows to the user and hands
 * back. Bulk deletion instead asks twice, then runs the fixed statement lists of groups() and
 * returns a line of outcome per group. The signed-in user in pstr_user supplies the old password
 * and the unit.
 */
#include "xtcsops.h"

#include <QDir>

#include "dataaccess.h"
#include "definevar.h"
#include "messenger.h"
#include "numbering.h"
#include "password.h"
#include "qrndm.h"
#include "sqltext.h"

namespace qrn::client {

namespace {

// Blanks around the number are accepted, so " 42 " gives 42; empty text, "12.5" and values too
// large for 64 bits fail.
bool wholeNumber(const QString& text, qint64* n) {
    bool ok = false;
    *n = text.trimmed().toLongLong(&ok);
    return ok;
}

bool report(bool ok, const QString& yes, const QString& no) {
    showmsg(ok ? yes : no, 2, ok ? kMsgYes : kMsgNo);
    return ok;
}

struct Group {
    const char* caption;
    QStringList statements;
};

QStringList deleteAll(const QStringList& tables) {
    QStringList s;
    for (const QString& t : tables) s << QStringLiteral("DELETE FROM ") + t;
    return s;
}

// Built once, on the first call. The customer group spares rows whose GLHH contains 00000. The
// figures group sets 23 columns to 0 in one UPDATE: the 13 listed and QPSL1 to QPSL5 and YD1 to
// YD5 from the loop.
const QList<Group>& groups() {
    static const QList<Group> g = [] {
        QStringList zero = {"KPSL", "YJ",   "YDSL", "QPS",  "JPSL", "QPSL", "ZPSL",
                            "CPSL", "JJSL", "MJSL", "YJSL", "SJSL", "YE"};
        for (int i = 1; i <= 5; ++i) zero << QStringLiteral("QPSL%1").arg(i) << QStringLiteral("YD%1").arg(i);
        QStringList sets;
        for (const QString& c : zero) sets << c + QStringLiteral(" = 0");
        return QList<Group>{
            {"代码数据", deleteAll({"QRNBZDM"})},
            {"客户资料",
             {QStringLiteral("DELETE FROM QRNYHZL WHERE GLHH NOT LIKE '%00000%'"),
              QStringLiteral("DELETE FROM QRNYHZLJJ")}},
            {"交易记录", deleteAll({"QRNLDZL"})},
            {"来电资料", deleteAll({"QRNLDLS"})},
            {"资料中押桶借桶欠桶欠票数字",
             {QStringLiteral("UPDATE QRNYHZL SET ") + sets.join(QStringLiteral(", "))}},
            {"报表数据",
             deleteAll({"BB_DKHTJB",      "BB_FYTJB",      "BB_LHTJB",      "BB_SKFKMX",    "BB_SKMX",
                        "BB_SPXSHZ",      "BB_SPXSMX",     "BB_SSTC",       "BB_XJRBB",     "BB_XZKHTJB",
                        "BB_YHSSK",       "BB_YHXSHZ",     "BB_YJHZTJB",    "BB_YJKHMXB",   "BB_YYSRRBB",
                        "BBGC_CJRBB",     "BBGC_JXCQKB",   "BBGC_JXSJXCMX", "BBGC_KHKTJCB", "BBGC_KHKTJCRBB",
                        "BBGC_KHSPCCRBB", "BBGC_KTFBQKB",  "BBGC_YHXSMX",   "QRNWZZDDATA",  "QRNSP",
                        "BB_KHXSRMXHZ",   "BBGC_KHXSNIAN", "QRNLDZLDELLOG"})},
        };
    }();
    return g;
}

}  // namespace

// The old password is judged first, so OldWrong is given even when the new entries differ as well.
// Two empty new entries pass here; savePassword() is what refuses them.
PasswordCheck checkPasswordChange(const QString& oldText, const QString& newText, const QString& again) {
    if (pstr_user.MM.trimmed() != oldText.trimmed()) return PasswordCheck::OldWrong;
    if (newText.trimmed() != again.trimmed()) return PasswordCheck::NewDiffers;
    return PasswordCheck::Ok;
}

bool savePassword(const QString& newText) {
    // The server checks the old password (the one typed at login) and stores the new one's hash.
    wire::PasswordRequest r;
    r.action = QStringLiteral("change");
    r.password = pstr_user.MM;
    r.newPassword = newText.trimmed();
    QString result;
    // An empty new password ends the test before the server is called. Otherwise both must hold:
    // the call went through and the server answered yes.
    const bool ok =
        !r.newPassword.isEmpty() && frmqrndm->server().password(r, &result) && result == kResultYes;
    if (ok) {
        // The session and a reconnection's login go on with the new password.
        pstr_user.MM = newText.trimmed();
        frmqrndm->server().loginPasswordChanged(pstr_user.MM);
    }
    return report(ok, kPasswordSaved, kPasswordSaveError);
}

// With the counter at 1200, 1199 is refused and 1200 or more is accepted. Text that is no whole
// number, a failed query or an empty result are all reported as a failed save.
bool setDocumentCounter(const QString& number) {
    qint64 n = 0;
    bool ok = wholeNumber(number, &n);
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    if (ok && Openwithsql(t, QStringLiteral("SELECT GID FROM DUAL")) && !t.isEmpty()) {
        const qint64 current = qint64(t.value(QStringLiteral("GID")).toDouble());
        t.close();
        // The WHERE repeats the comparison because another client may draw a number between the
        // read and this update; a counter that has since passed n is then not set back.
        ok = n >= current && callexesql(QStringLiteral("UPDATE DUAL SET GID = %1 WHERE GID <= %1").arg(n)) ==
                                 kResultYes;
    } else {
        ok = false;
    }
    return report(ok, kSaved, kSaveFailed);
}

// The unit is that of the signed-in user. Text that is no whole number fails before the counter is
// touched.
bool setCardCounter(const QString& number) {
    qint64 n = 0;
    const bool ok = wholeNumber(number, &n) && setUnitCounter(pstr_user.DH, n);
    return report(ok, kSaved, kSaveFailed);
}

bool backupTo(const QString& path) {
    QString p = path.trimmed();
    // Either slash counts as an ending because the path belongs to the server's machine: "D:\bak\"
    // stays as it is, "/srv/bak" becomes "/srv/bak/".
    if (!p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\'))) p += QLatin1Char('/');
    QString r;
    const bool called = frmqrndm->server().call(QStringLiteral("backupqrn"), {p}, &r);
    return report(called && r == kResultYes, kBackupDone, kBackupFailed);
}

QStringList skinNames() {
    QStringList out;
    // appdir must end with a separator, as the folder name is appended directly. A missing folder
    // gives an empty list.
    const QStringList all =
        QDir(appdir + QStringLiteral("skins")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& n : all)
        if (!n.contains(QLatin1Char('.'))) out << n;
    return out;
}

QStringList deletionGroups() {
    QStringList c;
    for (const Group& g : groups()) c << QString::fromUtf8(g.caption);
    return c;
}

// The list is also empty when both questions were answered yes but nothing was ticked.
QStringList deleteGroups(const QStringList& ticked) {
    if (!askyesno(QStringLiteral("真的删除数据吗?"), QStringLiteral("提示"))) return {};
    if (!askyesno(QStringLiteral("再提示一次,真的删除数据吗?"), QStringLiteral("再提示一次"))) return {};
    QStringList lines;
    // Goes through the groups and not through ticked, so the order of processing does not depend
    // on the caller. A ticked text must equal a caption from deletionGroups() exactly; others are
    // ignored.
    for (const Group& g : groups()) {
        const QString caption = QString::fromUtf8(g.caption);
        if (!ticked.contains(caption)) continue;
        QString outcome = QStringLiteral("完成");
        for (const QString& s : g.statements) {
            const QString r = callexesql(s);
            // Only the first error is kept, yet the group's remaining statements still run, so a
            // group reported with an error may be partly deleted.
            if (r != kResultYes && outcome == QStringLiteral("完成")) outcome = r;
        }
        lines << caption + QStringLiteral(": ") + outcome;
    }
    return lines;
}

}  // namespace qrn::client
