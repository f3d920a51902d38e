#pragma once
// The SMS service object: one call, SendMessages, made by name on whatever object the SMS factory
// made, so that a real sender plugs in through setSmsFactory with nothing else changed. The
// sender here writes each message it would send to sms.log in the program folder and answers
// success. The account's password is passed on to the sender and never logged or shown.
#include <QObject>
#include <QString>

namespace qrn::client {

class SmsObject : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Sends text to number under the account; the reply text, a leading "-" for a failure.
    Q_INVOKABLE virtual QString SendMessages(const QString& account, const QString& password,
                                             const QString& number, const QString& text,
                                             const QString& extra) = 0;
};

// Writes "time  account  number  text" lines to the file; answers "0".
class SmsLogObject : public SmsObject {
    Q_OBJECT
  public:
    explicit SmsLogObject(QString file, QObject* parent = nullptr);
    QString SendMessages(const QString& account, const QString& password, const QString& number,
                         const QString& text, const QString& extra) override;
    const QString& file() const { return file_; }

  private:
    QString file_;
};

// The reply when there is no SMS object to call.
inline const QString kNoSmsObject = QStringLiteral("-短信控件没有创建");
inline const QString kSmsNotSet = QStringLiteral("短信中心没有设置! ");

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

}  // namespace qrn::client
