#pragma once
// The SMS service object: the calls of the desk and the SMS console (send a text or a voice
// message, a fax, a net-phone call, the account query and password change, the receipt records).
// Every argument and every reply is text; a reply beginning with "-" is a failure, and its first
// three characters are the code of smsReplyLines(). Two senders: the log file (the default, so
// nothing leaves the machine by surprise) and an HTTP gateway (smsgateway.h); the setting
// "短信网关" of PC.INI picks one for every caller. Passwords are passed on, never logged or shown.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace qrn::client {

class SmsObject : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Sends text to number under the account: the message number, or a failure.
    Q_INVOKABLE virtual QString SendMessages(const QString& uid, const QString& pwd, const QString& number,
                                             const QString& text, const QString& extra) = 0;
    // The account's state: "000 ..." when it may send, "-03 ..." for a wrong password.
    Q_INVOKABLE virtual QString GetUserInfo(const QString& uid, const QString& pwd);
    Q_INVOKABLE virtual QString EditUserPwd(const QString& uid, const QString& pwd, const QString& newpwd);
    // mode "1" system voice, "2" synthesised, "3" the sound file.
    virtual QString SendVoice(const QString& uid, const QString& pwd, const QString& number,
                              const QString& text, const QString& mode, const QString& file,
                              const QString& service, const QString& extra1, const QString& extra2);
    virtual QString SendFax(const QString& uid, const QString& pwd, const QString& fax,
                            const QString& recipient, const QString& subject, const QString& path,
                            const QString& name);
    // The record of a message number, or "NULL" while there is none.
    virtual QString GetMessageRecord(const QString& uid, const QString& pwd, const QString& num,
                                     const QString& extra1, const QString& extra2);
    virtual QString GetVoiceRecord(const QString& uid, const QString& pwd, const QString& num,
                                   const QString& extra1, const QString& extra2);
    virtual QString TelCall(const QString& uid, const QString& pwd, const QString& calling,
                            const QString& called);
};

// Writes "time  account  call  number  text" lines to the file; answers "0" for a send that
// would go out, the refusal of smsrefusal() otherwise.
class SmsLogObject : public SmsObject {
    Q_OBJECT
  public:
    explicit SmsLogObject(QString file, QObject* parent = nullptr);
    QString SendMessages(const QString& uid, const QString& pwd, const QString& number, const QString& text,
                         const QString& extra) override;
    QString GetUserInfo(const QString& uid, const QString& pwd) override;
    QString SendVoice(const QString& uid, const QString& pwd, const QString& number, const QString& text,
                      const QString& mode, const QString& file, const QString& service, const QString& extra1,
                      const QString& extra2) override;
    QString SendFax(const QString& uid, const QString& pwd, const QString& fax, const QString& recipient,
                    const QString& subject, const QString& path, const QString& name) override;
    QString TelCall(const QString& uid, const QString& pwd, const QString& calling,
                    const QString& called) override;
    const QString& file() const { return file_; }

  private:
    QString write(const QString& uid, const QString& call, const QString& number, const QString& text);
    QString file_;
};

// Reply codes and the lines the console lists for each ("返回状态码").
struct SmsReplyCode {
    QString code;
    QStringList lines;
};
const QVector<SmsReplyCode>& smsReplyLines();
// A failure reply: the code and its short reason, short enough for QRNLDZL.SMSNUM (16 bytes).
QString smsfailure(const QString& code);
inline const QString kSmsUnknownCode = QStringLiteral("-15");
// The most characters one text message carries.
inline constexpr int kSmsMaxChars = 70;

// Why a text message to number cannot go out: "-05 ..." for a number that is not a mobile number
// (11 digits beginning with 1, or a number beginning with 106), "-04 ..." for an empty text,
// "-11 ..." for a text over kSmsMaxChars characters; empty when it can.
QString smsrefusal(const QString& number, const QString& text);

// The reply when there is no SMS object to call.
inline const QString kNoSmsObject = QStringLiteral("-短信控件没有创建");
inline const QString kSmsNotSet = QStringLiteral("短信中心没有设置! ");

// The program's SMS object, when there is one.
SmsObject* smsObject();

// SendMessages of smsobj with the unit's account, the trimmed number and text as given: its
// reply, or kNoSmsObject when there is no object or it has no such call.
QString callSendMessages(const QString& number, const QString& text);

// The unit's SMS account is set: its id and password are at least 3 bytes long each.
bool smsAccountSet();
// Reports a reply: one beginning "-" is logged with ":发送短信失败! " and shown with ":发送失败! "
// (5 s, "no"). True for a success.
bool reportSmsReply(const QString& reply);

// One SMS as the desk sends it: without an account set shows kSmsNotSet (5 s, "no") and sends
// nothing; else sends the trimmed text + "(完)" and reports the reply. True when sent.
bool sendonesms(const QString& number, const QString& text);

// Makes the program's SMS object (the log sender over appdir + "sms.log").
std::shared_ptr<QObject> makeSmsLogObject();
// Makes the sender that PC.INI's "短信网关" names: "1" the HTTP gateway, else the log file.
std::shared_ptr<QObject> makeSmsObject();

}  // namespace qrn::client
