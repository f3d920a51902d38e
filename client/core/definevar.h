#pragma once
// The session globals of the desk client and the one instance of each login record. All of them
// live on the UI thread for the whole run; the login fills them and resetSession() empties them.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "records.h"

namespace qrn::client {

class Tfrmqrndm;

// Program folder with a trailing "/"; base of PC.INI, PCGRIDCOL.INI, PCERRORLOG.INI and the
// folders wav/, bak/, xls/, fr3/, msg/, gis/, skins/.
extern QString appdir;
// The system folders of the installation, each with a trailing "/".
extern QString windir;
extern QString sysdir;
// Login result: "N" until a login succeeds, then "Y".
extern QString loginbz;
// 1 when the updater completed a download of a new client program.
extern int updatebz;
// 1 once the main window has been shown and maximised by the start-up.
extern int mainshown;
// Presses of the login dialog's OK button in this run.
extern int logincount;
// The SMS service object, created at session start when 短信控件注册 is "1".
extern std::shared_ptr<QObject> smsobj;
// Document class letter and sub-kind of the current tool-bar mode or opened document.
extern QString curdjlx;
extern QString curdjlxsm;
// Kind word of the reminder list ("洗机", "流失", ...).
extern QString txkind;
// Defaults of the next new transaction line.
extern QString newsl;
extern QString newspcode;
// The statement being built by the form that runs; logged with unhandled errors.
extern QString sqltext;

extern TUser pstr_user;
extern TXtcs pstr_xtcs;
extern TBbdm pstr_bbdm;
extern TYhzl pstr_yhzl;

// The client data module, created by the main window before the login.
extern Tfrmqrndm* frmqrndm;

// Empties every record and global but appdir and frmqrndm (a new run's state).
void resetSession();

// The maker of the SMS service object. The SMS folder sits above core, so the program installs
// its maker at start (qrncmain.cpp); without one, or when the maker gives nothing, the creation
// counts as failed.
using SmsFactory = std::function<std::shared_ptr<QObject>()>;
void setSmsFactory(SmsFactory f);
std::shared_ptr<QObject> createSmsObject();

// True when the staff code holds every right ("ADMIN" or "EDITOR" in it).
bool isAdminCode(const QString& dm);

}  // namespace qrn::client
