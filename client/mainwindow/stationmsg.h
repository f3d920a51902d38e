#pragma once
// Station messages through YGZLMSG: chat messages between users, dispatched orders with their
// confirmations, and caller numbers forwarded by a call-centre station. The poll reads what is
// addressed to this station; the send command writes chat rows under the logged-in user, whose
// code and name come from the session and never from a row.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;

namespace qrn::client {

class CallHandler;
class ClientDataSet;
class DeskView;
class OrderDesk;
class Tfrmqrndm;

inline const QString kNoSelfMessage = QStringLiteral("不能给自己发送信息");
inline const QString kHistoryRule = QStringLiteral("----------------------------------");

// NEWBZ codes of YGZLMSG.
enum MsgCode {
    kMsgRead = 0,
    kMsgChat = 1,
    kMsgDispatched = 2,
    kMsgAccepted = 3,
    kMsgDelivered = 4,
    kMsgNobody = 5,
    kMsgForwardedNumber = 6,
    kMsgDispatched7 = 7
};

// The message text as stored: the box's first 300 bytes, trimmed, and cut to the 200 characters
// of the SENDMSG column.
QString chatText(const QString& box);

struct StaffRow {
    QString dh, dm, sm;
};

class StationMessages {
  public:
    StationMessages(Tfrmqrndm& dm, OrderDesk& desk, CallHandler& calls, DeskView& view, QTimer& timemsg);

    // The history box frommsg: one more line, or emptied.
    std::function<void(const QString& line)> appendHistory;
    std::function<void()> clearHistory;

    // "发送": to the listed codes in order, else to the staff row. A code of the user's own stops
    // the sending (the entries before it are sent; the list and the box keep their contents).
    // After a complete sending the box, and the list, are emptied.
    void btnsendmsgClick(QString& box, QStringList& listed, const StaffRow& current);
    // DBG_ygzlDblClick: the trimmed code joins the list unless it is there.
    static void addRecipient(QStringList& listed, const QString& code);

    // The 5-second poll.
    void timemsgTimer();

    // "查询" and "清除" for one day.
    void listDay(const QDate& day);
    void deleteDay(const QDate& day);

    // Moves the order of the current line of set into a dispatch state (DJLXSM word, QRNLDLS
    // STATUS word, code) in QRNLDZL, YGZLMSG and QRNLDLS.
    void setshzt(ClientDataSet& set, const QString& djlxsm, const QString& status, int code);

  private:
    void sendOne(const StaffRow& to, const QString& text);
    void markRead(const QVariant& xh);
    void chats();
    void orders();
    void confirmations();
    void forwardedNumbers();

    Tfrmqrndm& dm_;
    OrderDesk& desk_;
    CallHandler& calls_;
    DeskView& view_;
    QTimer& timer_;
};

}  // namespace qrn::client
