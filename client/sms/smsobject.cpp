/*
 * Holds the default replies for calls a sender does not support, the sender that only writes a log
 * file, the reply-code tables and the functions through which a message is sent. sendonesms checks
 * the account, callSendMessages calls whatever object smsobj holds, and reportSmsReply judges the
 * reply by its first character. Callers need not know which sender makeSmsObject chose, since both
 * follow one convention: a leading minus is a failure. The functions share smsobj and the account
 * in pstr_xtcs, and only read them.
 */
#include "smsobject.h"

#include <QDateTime>
#include <QFile>
#include <QMetaObject>

#include "definevar.h"
#include "errorlog.h"
#include "gbktext.h"
#include "messenger.h"
#include "smsgateway.h"

namespace qrn::client {

namespace {
QString unsupported() { return smsfailure(QStringLiteral("-12")); }
}  // namespace

QString SmsObject::GetUserInfo(const QString&, const QString&) { return unsupported(); }
QString SmsObject::EditUserPwd(const QString&, const QString&, const QString&) { return unsupported(); }
QString SmsObject::SendVoice(const QString&, const QString&, const QString&, const QString&, const QString&,
                             const QString&, const QString&, const QString&, const QString&) {
    return unsupported();
}
QString SmsObject::SendFax(const QString&, const QString&, const QString&, const QString&, const QString&,
                           const QString&, const QString&) {
    return unsupported();
}
// The record calls answer NULL and not a minus code, because having no record yet is an ordinary
// state and no failure.
QString SmsObject::GetMessageRecord(const QString&, const QString&, const QString&, const QString&,
                                    const QString&) {
    return QStringLiteral("NULL");
}
QString SmsObject::GetVoiceRecord(const QString&, const QString&, const QString&, const QString&,
                                  const QString&) {
    return QStringLiteral("NULL");
}
QString SmsObject::TelCall(const QString&, const QString&, const QString&, const QString&) {
    return unsupported();
}

SmsLogObject::SmsLogObject(QString file, QObject* parent) : SmsObject(parent), file_(std::move(file)) {}

// The file is opened and closed for each line, so no handle is held between calls. Line feeds in
// text become spaces, which keeps a multi-line message on one line. An empty call, as for a text
// message, leaves its column out.
QString SmsLogObject::write(const QString& uid, const QString& call, const QString& number,
                            const QString& text) {
    QFile f(file_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return smsfailure("-13");
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                   QStringLiteral("  ") + uid + QStringLiteral("  ");
    if (!call.isEmpty()) line += call + QStringLiteral("  ");
    line += number + QStringLiteral("  ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
            QLatin1Char('\n');
    f.write(line.toUtf8());
    // "0" has no leading minus and so passes as a success, but it is not a message number.
    return QStringLiteral("0");
}

QString SmsLogObject::SendMessages(const QString& uid, const QString&, const QString& number,
                                   const QString& text, const QString&) {
    // The gateway sender runs the same check, so a bad number is refused with either sender.
    if (QString r = smsrefusal(number, text); !r.isEmpty()) return r;
    return write(uid, {}, number, text);
}

QString SmsLogObject::GetUserInfo(const QString&, const QString&) { return QStringLiteral("000 日志发送"); }

// Not passed through smsrefusal, whose number and length rules are for text messages; SendFax and
// TelCall leave it out too. In mode "3" the line names the sound file in place of the text.
QString SmsLogObject::SendVoice(const QString& uid, const QString&, const QString& number,
                                const QString& text, const QString& mode, const QString& file, const QString&,
                                const QString&, const QString&) {
    return write(uid, QStringLiteral("语音") + mode, number, mode == QLatin1String("3") ? file : text);
}

QString SmsLogObject::SendFax(const QString& uid, const QString&, const QString& fax,
                              const QString& recipient, const QString& subject, const QString&,
                              const QString& name) {
    return write(uid, QStringLiteral("传真"), fax,
                 recipient + QLatin1Char(' ') + subject + QLatin1Char(' ') + name);
}

QString SmsLogObject::TelCall(const QString& uid, const QString&, const QString& calling,
                              const QString& called) {
    return write(uid, QStringLiteral("电话"), calling, called);
}

// Built on the first call and shared by reference afterwards. A long text is cut into display
// lines, so the pieces of one entry joined together give the whole sentence.
const QVector<SmsReplyCode>& smsReplyLines() {
    static const QVector<SmsReplyCode> codes = {
        {"000", {"000 成送成功！ "}},
        {"-01", {"-01 当前账号余额不足！"}},
        {"-02", {"-02 当前用户ID错误！"}},
        {"-03", {"-03 当前密码错误！"}},
        {"-04", {"-04 参数不够或参数类型", "错", "误"}},
        {"-05", {"-05 手机号码格式不对！"}},
        {"-06", {"-06 内容编码不对！"}},
        {"-07", {"-07 短信内容含有敏感字", "符", "！"}},
        {"-08", {"-08 无接收数据"}},
        {"-09", {"-09 系统维护中.."}},
        {"-10", {"-10 接收号码错误或超长"}},
        {"-11", {"-11 短信内容超长！（70", "个", "字符）"}},
        {"-12", {"-12 其它错误！"}},
        {"-13", {"-13 调用DLL文件错误！"}},
        {"-14", {"-14 调用dll通讯错误！"}},
        // The gateway took the request but never answered: the message may have gone out, so it
        // is not sent again on its own.
        {kSmsUnknownCode, {"-15 网关未应答,发送结果未", "知,不再自动重发"}},
    };
    return codes;
}

// The code must stay in front, since EditUserPwd and reportSmsReply test the beginning of the
// reply. The longest reasons have six Chinese characters: with "-05 " that is 4 + 12 = 16 bytes in
// GBK, so a longer one would break the limit. An unlisted code gets the general reason, "-99"
// becoming "-99 其它错误".
QString smsfailure(const QString& code) {
    static const QHash<QString, QString> reasons = {
        {"-01", "余额不足"},     {"-02", "用户ID错误"},   {"-03", "密码错误"},
        {"-04", "参数不够"},     {"-05", "号码格式不对"}, {"-06", "内容编码不对"},
        {"-07", "含有敏感字符"}, {"-08", "无接收数据"},   {"-09", "系统维护中"},
        {"-10", "接收号码错误"}, {"-11", "短信内容超长"}, {"-12", "其它错误"},
        {"-13", "调用错误"},     {"-14", "网关无法连接"}, {kSmsUnknownCode, "结果未知"},
    };
    return code + QLatin1Char(' ') + reasons.value(code, QStringLiteral("其它错误"));
}

// The first finding is the reply: the number is judged before the text, and an empty text before a
// long one.
QString smsrefusal(const QString& number, const QString& text) {
    const QString n = number.trimmed();
    bool digits = !n.isEmpty();
    // isDigit() also accepts the digits of other scripts; the bound of 128 leaves only 0 to 9.
    for (QChar c : n) digits = digits && c.isDigit() && c.unicode() < 128;
    const bool mobile = n.size() == 11 && n.startsWith(QLatin1Char('1'));
    // 1061234 with seven digits passes, 106123 with six is refused.
    const bool prefixed = n.startsWith(QLatin1String("106")) && n.size() >= 7 && n.size() <= 20;
    if (!digits || !(mobile || prefixed)) return smsfailure(QStringLiteral("-05"));
    if (text.trimmed().isEmpty()) return smsfailure(QStringLiteral("-04"));
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // takes two of the 70. Spaces at the ends count too.
    if (text.size() > kSmsMaxChars) return smsfailure(QStringLiteral("-11"));
    return {};
}

SmsObject* smsObject() { return qobject_cast<SmsObject*>(smsobj.get()); }

QString callSendMessages(const QString& number, const QString& text) {
    if (!smsobj) return kNoSmsObject;
    QString reply;
    // The call goes by name, so smsobj may be any QObject with an invokable SendMessages of five
    // QString arguments. DirectConnection runs it in the calling thread: reply is filled on
    // return, and a gateway send blocks the caller for its whole duration.
    const bool called = QMetaObject::invokeMethod(
        smsobj.get(), "SendMessages", Qt::DirectConnection, Q_RETURN_ARG(QString, reply),
        Q_ARG(QString, pstr_xtcs.fetionhostid), Q_ARG(QString, pstr_xtcs.fetionpass), Q_ARG(QString, number),
        Q_ARG(QString, text), Q_ARG(QString, QString()));
    return called ? reply : kNoSmsObject;
}

// The length is in GBK bytes: two Chinese characters (4 bytes) pass, one (2 bytes) does not.
// sendonesms asks this even when the gateway settings hold an account of their own.
bool smsAccountSet() {
    return gbkLength(pstr_xtcs.fetionhostid) >= 3 && gbkLength(pstr_xtcs.fetionpass) >= 3;
}

bool reportSmsReply(const QString& reply) {
    // Thus "0" from the log sender and a gateway message number are successes, while kNoSmsObject,
    // which has a minus but no code, is a failure.
    if (!reply.startsWith(QLatin1Char('-'))) return true;
    ErrorLog(appdir, kOriginClient).write(reply + QStringLiteral(":发送短信失败! "));
    showmsg(reply + QStringLiteral(":发送失败! "), 5, kMsgNo);
    return false;
}

bool sendonesms(const QString& number, const QString& text) {
    if (!smsAccountSet()) {
        showmsg(kSmsNotSet, 5, kMsgNo);
        return false;
    }
    // The added mark takes 3 of the 70 characters, so 67 are left for the trimmed text; 68 come
    // back as -11.
    return reportSmsReply(callSendMessages(number.trimmed(), text.trimmed() + QStringLiteral("(完)")));
}

std::shared_ptr<QObject> makeSmsLogObject() {
    return std::make_shared<SmsLogObject>(appdir + QStringLiteral("sms.log"));
}

std::shared_ptr<QObject> makeSmsObject() {
    // Null is what selects the log sender. A gateway that is switched on with an unusable address
    // is still chosen, and its sends answer -14 instead of going to the log.
    if (auto gateway = makeSmsGatewayFromSettings()) return gateway;
    return makeSmsLogObject();
}

}  // namespace qrn::client
