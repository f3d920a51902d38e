#pragma once
// What the login dialog does, apart from its widgets: what it shows when it is created, and the
// steps of its OK button with their outcome for the dialog.
#include <QString>
#include <QStringList>
#include <functional>

namespace qrn::client {

struct LoginDialogSetup {
    QStringList hosts;  // entries of the host list; the first is selected
    QString user;
    bool remember = false;
    QString password;  // the remembered password, when remember
    QString welcome;   // lab_login1
    QString company;   // lab_login2: its first 12 bytes, a line break, bytes 13 to 62
    QString status;    // statuspanel
    QString logo;      // path of logo.ico, empty when there is none
    bool showHost = true;
};

// The steps of the dialog's creation: program folders, the folders wav/, bak/ and xls/, the
// display size offer, and the texts and entries of the dialog.
LoginDialogSetup prepareLoginDialog();

enum class LoginOutcome {
    Close,     // the dialog closes (logged in, refused, or the program ends)
    Retry,     // wrong code or password: the dialog stays, focus on the user box
    StayOpen,  // the session start failed: the dialog stays
};

// One press of OK. status receives the texts of the status label ("" hides it).
LoginOutcome pressLoginOk(const QString& host, const QString& user, const QString& password, bool remember,
                          const std::function<void(const QString&)>& status);

// Leaving the user box: a code of more than one character is stored as username.
void rememberUser(const QString& user);

// Starts the remote-assistance program of the program folder, or says that it is missing.
void startRemoteAssistance();
inline const QString kRemoteAssistanceProgram = QStringLiteral("远程协助");

// The updater, shown when the unit publishes another client version (a later form).
void setUpdaterOpener(std::function<void()> open);

// Texts of the dialog.
inline const QString kWelcomeDefault = QStringLiteral("欢迎使用“Qirnel”.桶装水配送管理信息系统! ");
inline const QString kCompanyDefault = QStringLiteral("软件供应公司桶装水配送管理信息系统");
inline const QString kStatusDefault = QStringLiteral("Qirnel软件服务部  技术支持:请联系软件供应商");

}  // namespace qrn::client
