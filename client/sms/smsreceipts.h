#pragma once
// Delivery reports of the HTTP gateway. Each message asks the gateway to call back a URL of ours
// (its "dlr-url") with the message's delivery state; a small listener of the desk takes these
// calls and keeps the last state of each message number in "smsreceipt.ini" of the program
// folder (PC.INI format: one section per message number), where the receipt check reads it.
// A report counts only with the token made for its message number under the desk's own key, so
// nobody else can write receipts.
#include <QByteArray>
#include <QHostAddress>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace qrn::client {

inline const QString kSmsReceiptFile = QStringLiteral("smsreceipt.ini");

class SmsReceiptListener : public QObject {
    Q_OBJECT
  public:
    // Listens on address:port (port 0: any free one); key signs the callback URLs.
    SmsReceiptListener(const QHostAddress& address, quint16 port, QByteArray key, QString file,
                       QObject* parent = nullptr);
    bool listening() const;
    quint16 port() const;
    // The callback URL of one message for the gateway, under base (e.g. http://desk-pc:13080/dlr):
    // base?id=<number>&k=<token>&s=%d&a=%A&t=%T (the gateway fills in %d, %A and %T).
    QString callbackUrl(const QString& base, const QString& number) const;
    // The record of a message number for the receipt check: "number,to,time,state,OK|FAIL,reply"
    // once the gateway reported delivery (1) or failure (2, 16); "NULL" before that.
    QString record(const QString& number) const;

  private:
    void take(QTcpSocket* s);
    QString token(const QString& number) const;
    QTcpServer* server_;
    QByteArray key_;
    QString file_;
};

}  // namespace qrn::client
