/*
 * Holds the storage of the session globals and login records, puts them back to their starting
 * values, and keeps the installable maker that createSmsObject() runs.
 */
#include "definevar.h"

namespace qrn::client {

QString appdir;
QString windir;
QString sysdir;
QString loginbz = QStringLiteral("N");
int updatebz = 0;
int mainshown = 0;
int logincount = 0;
std::shared_ptr<QObject> smsobj;
QString curdjlx;
QString curdjlxsm;
QString txkind;
QString newsl = QStringLiteral("1");
QString newspcode;
QString sqltext;

TUser pstr_user;
TXtcs pstr_xtcs;
TBbdm pstr_bbdm;
TYhzl pstr_yhzl;

Tfrmqrndm* frmqrndm = nullptr;

namespace {
// Built on first use, so setSmsFactory() works even when it is called while other static objects
// are still being set up.
SmsFactory& smsFactory() {
    static SmsFactory f;
    return f;
}
}  // namespace

// loginbz and newsl go back to "N" and "1", not to empty text. The installed SMS factory stays.
void resetSession() {
    windir.clear();
    sysdir.clear();
    loginbz = QStringLiteral("N");
    updatebz = 0;
    mainshown = 0;
    logincount = 0;
    smsobj.reset();
    curdjlx.clear();
    curdjlxsm.clear();
    txkind.clear();
    newsl = QStringLiteral("1");
    newspcode.clear();
    sqltext.clear();
    pstr_user = {};
    pstr_xtcs = {};
    pstr_bbdm = {};
    pstr_yhzl = {};
}

void setSmsFactory(SmsFactory f) { smsFactory() = std::move(f); }

std::shared_ptr<QObject> createSmsObject() { return smsFactory() ? smsFactory()() : nullptr; }

bool isAdminCode(const QString& dm) {
    return dm.contains(QLatin1String("ADMIN")) || dm.contains(QLatin1String("EDITOR"));
}

}  // namespace qrn::client
