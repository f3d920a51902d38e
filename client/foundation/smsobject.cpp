/*
 * Sends one text message through whatever object smsobj holds and reports a failed send to the
 * user. sendonesms checks the account, callSendMessages invokes the object and reportSmsReply
 * judges its text reply; SmsLogObject is a sender that writes to a file instead.
 */
#include "smsobject.h"

#include <QDateTime>
#include <QFile>
#include <QMetaObject>

#include "definevar.h"
#include "errorlog.h"
#include "gbktext.h"
#include "messenger.h"

namespace qrn::client {

SmsLogObject::SmsLogObject(QString file, QObject* parent) : SmsObject(parent), file_(std::move(file)) {}

QString SmsLogObject::SendMessages(const QString& account, const QString& /*password*/, const QString& number,
                                   const QString& text, const QString& /*extra*/) {
    QFile f(file_);
    // -1 here and 0 below follow the reply rule of reportSmsReply, where a leading minus means
    // failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return QStringLiteral("-1");
    // Line feeds in the text become spaces so that each message keeps to one line.
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                         QStringLiteral("  ") + account + QStringLiteral("  ") + number +
                         QStringLiteral("  ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                         QLatin1Char('\n');
    f.write(line.toUtf8());
    return QStringLiteral("0");
}

QString callSendMessages(const QString& number, const QString& text) {
    if (!smsobj) return kNoSmsObject;
    QString reply;
    // Called by name, so a QObject with an invokable SendMessages of this signature will do; the
    // direct connection fills reply before the call returns.
    const bool called = QMetaObject::invokeMethod(
        smsobj.get(), "SendMessages", Qt::DirectConnection, Q_RETURN_ARG(QString, reply),
        Q_ARG(QString, pstr_xtcs.fetionhostid), Q_ARG(QString, pstr_xtcs.fetionpass), Q_ARG(QString, number),
        Q_ARG(QString, text), Q_ARG(QString, QString()));
    return called ? reply : kNoSmsObject;
}

bool smsAccountSet() {
    return gbkLength(pstr_xtcs.fetionhostid) >= 3 && gbkLength(pstr_xtcs.fetionpass) >= 3;
}

bool reportSmsReply(const QString& reply) {
    // Only the first character counts: -1 is logged and shown, while 0 and an empty reply pass as
    // sent.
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
    return reportSmsReply(callSendMessages(number.trimmed(), text.trimmed() + QStringLiteral("(完)")));
}

std::shared_ptr<QObject> makeSmsLogObject() {
    return std::make_shared<SmsLogObject>(appdir + QStringLiteral("sms.log"));
}

}  // namespace qrn::client
