#pragma once
// Connecting to the application server and starting a session: the connection (starting the
// local socket server when it is needed), the check of the operator against the staff table,
// and the loading of the unit record, the settings and the session lists.
#include <QDate>
#include <QString>
#include <QVariant>

namespace qrn::client {

inline const QString kLocalHostWord = QStringLiteral("本机");
inline const QString kSocketServerProgram = QStringLiteral("scktsrvr");

// Connects midas to address: a host name, a numeric address, or (for "本机", "127.0.0.1" and
// anything of 3 bytes or less) this computer, where the socket server of the program folder
// is started when none answers. "Y" when connected, else the error text.
QString connecthost(const QString& address);
// The process id of the socket server that the last connecthost started, 0 when it started none.
qint64 startedSocketServer();

// Checks the operator: "Y" with TUser filled and the online flag set, "N" when the code or the
// password is wrong, the server's text when it refused to check them now. When the server cannot be reached: "再见,不能连接到服务器!" and the end of
// the program.
QString loginuser(const QString& code, const QString& password);
// Sets the online flag (YGZL.DMONLINE) of the logged-in operator's own staff row.
void setonline(int flag);

// Mode "init" at login, "select" after a switch of the operator's unit. Empty text on
// success, else the failure that stopped it.
QString initsession(const QString& mode);
// The unit record and the session dates; mode "init" also sets the formats and calls loginhost.
void loadsysinfo(const QString& mode);

// The server's time as an open of CURRENT_TIMESTAMP gave it (a timestamp, or SQLite's UTC text)
// as a local date; invalid when it is neither.
QDate serverDate(const QVariant& v);

// The computer's address and name as the session start found them.
const QString& sessionIp();
const QString& sessionPcName();

}  // namespace qrn::client
