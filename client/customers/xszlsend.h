#pragma once
// Forwarding an order to another unit from the document form (发送): a station message row
// (YGZLMSG, NEWBZ 2) with the order's text, the order's rows marked as sent and moved to the
// receiving unit, and optionally the order's summary as an SMS.
#include <QDate>
#include <QString>
#include <functional>

namespace qrn::client {

class ClientDataSet;

inline const QString kNotToThisUnit = QStringLiteral("不能发给此单位");
inline const QString kAlreadySent = QStringLiteral("此单已经发送过!!是否继续发送!是(Y)/否(N)");
inline const QString kAlreadyReceived = QStringLiteral("此单已经接收过!!是否继续发送!是(Y)/否(N)");
inline const QString kMessageFailed = QStringLiteral("信息发送错误");
inline const QString kNoSmsCentre = QStringLiteral("没有设置短信中心号码! ");

// A cell of the order text: text padded with blanks to width GBK bytes. A longer text is cut
// where it would not split a character (names), or, for numbers, kept whole and followed by
// one blank, so that no amount is ever shown as another figure.
QString ordercell(const QString& text, int width, bool number);

// The order text of the document's rows (from the first) and the SMS body.
QString ordertext(ClientDataSet& doc);
QString ordersmsbody(ClientDataSet& doc);

// What the document form's check boxes chose.
struct ForwardChoice {
    bool message = true;  // 接收单位：
    bool sms = false;     // 短信通知接收单位
};

enum class ForwardOutcome {
    Stopped,  // nothing sent: refused or answered No; the form stays open
    Done      // the form closes (also after a failed message insert, as the refusal says)
};

// 发送 over CdsQrnldzl to the current row of cds_xtcs; pickedDay is the form's date (the
// duplicate-order check); sending runs once the checks have passed, before anything is written.
ForwardOutcome forwardorder(const ForwardChoice& choice, const QDate& pickedDay,
                            const std::function<void()>& sending = {});

}  // namespace qrn::client
