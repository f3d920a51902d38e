#pragma once
// The HTTP gateway sender: text messages go to an SMS gateway's HTTP send interface
// (GET <url>?username=&password=&to=&text=&charset=UTF-8&coding=2[&from=]) and its answer is mapped
// onto the reply codes of smsobject.h: 202 accepted (the reply is a message number of our own),
// 403 "-03", 400 by its reason "-10", "-05", "-06" or "-04", 5xx "-09", anything else "-12".
//
// Time-outs and retries are bounded, and a message is never sent twice because a reply was slow:
// only a connection that could not be made is tried again; once the request went out, no answer
// within the time-out gives "-15" (outcome unknown), which nobody resends on his own.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "smsobject.h"
#include "smsreceipts.h"

namespace qrn::client {

struct SmsGatewayConfig {
    QUrl url;               // the send interface, e.g. http://127.0.0.1:13013/cgi-bin/sendsms
    QString account;        // the gateway's user; empty: the caller's account
    QString password;       // its password; empty: the caller's
    QString sender;         // the from number; empty: the gateway's own
    int timeoutMs = 10000;  // for the connection and again for the answer
    int retries = 2;        // further tries when no connection could be made
};

class HttpSmsGateway : public SmsObject {
    Q_OBJECT
  public:
    // storePassword keeps a new password in the secret store (EditUserPwd); false when it could not.
    explicit HttpSmsGateway(SmsGatewayConfig cfg, std::function<bool(const QString&)> storePassword = {},
                            QObject* parent = nullptr);
    QString SendMessages(const QString& uid, const QString& pwd, const QString& number, const QString& text,
                         const QString& extra) override;
    // Asks the gateway with the account but no receiver: refused credentials are "-03", the
    // missing receiver means the account may send ("000").
    QString GetUserInfo(const QString& uid, const QString& pwd) override;
    // The gateway's passwords are kept by its administrator: a new password that the gateway
    // accepts is taken into the secret store and used from then on.
    QString EditUserPwd(const QString& uid, const QString& pwd, const QString& newpwd) override;
    // The record of a message from its delivery report, "NULL" while there is none (or no
    // listener takes the reports).
    QString GetMessageRecord(const QString& uid, const QString& pwd, const QString& num,
                             const QString& extra1, const QString& extra2) override;
    const SmsGatewayConfig& config() const { return cfg_; }
    // Asks for delivery reports at base (the listener's URL as the gateway reaches it); the
    // gateway object owns the listener.
    void setReceipts(SmsReceiptListener* listener, const QString& base);
    SmsReceiptListener* receipts() const { return receipts_; }

    // One exchange with the gateway.
    struct Answer {
        enum Kind { NoConnection, NoReply, Reply } kind = NoConnection;
        int status = 0;  // 0: the answer was no HTTP reply
        QByteArray body;
    };

  private:
    Answer request(const QList<std::pair<QString, QString>>& query) const;
    QList<std::pair<QString, QString>> login(const QString& uid, const QString& pwd) const;
    QString accountState(const QString& uid, const QString& pwd) const;

    SmsGatewayConfig cfg_;
    std::function<bool(const QString&)> storePassword_;
    SmsReceiptListener* receipts_ = nullptr;
    QString receiptBase_;
};

// The reply code of an answer to a send (the message number for an accepted one).
QString gatewaySendReply(const HttpSmsGateway::Answer& a, const QString& number);
// A new message number: 16 digits, time first.
QString newSmsMessageNumber();

// The gateway of the local settings ("短信网关地址", "短信网关账号", "短信网关发送号码",
// "短信网关超时" in seconds, "短信网关重试"; the password "短信网关密码" only in its protected
// form: a plain value found there is moved into the secret store at once; delivery reports when
// "短信回执地址" names the listener's URL as the gateway reaches it, signed with the key
// "短信回执密钥", made on first use and kept protected). Null unless "短信网关" is "1".
std::shared_ptr<QObject> makeSmsGatewayFromSettings();
inline const QString kSmsGatewaySecretId = QStringLiteral("smsgateway");
inline const QString kSmsReceiptSecretId = QStringLiteral("smsreceipt");

}  // namespace qrn::client
