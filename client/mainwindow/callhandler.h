#pragma once
// The call handler: newcall, which every caller-ID path ends in, the call list of one day with its
// status marks, the count of a number's calls, the delivery period, the call simulation and the
// commands that attach a caller's number to a customer.
#include <QString>
#include <QVariant>
#include <functional>

#include "helpers.h"

namespace qrn::client {

class DeskView;
class OrderDesk;
class Tfrmqrndm;

inline const QString kUnknownCaller = QStringLiteral("新来电话");
inline const QString kSafetyStockWarning =
    QStringLiteral("该客户现存水票数量小于安全存量,注意和客户联系购买水票");
inline const QString kAutoOrderNote = QStringLiteral("来电自动下单");

// The next status mark of a call-list row: "" and "下单" become "送出", "送出" "无人", "无人" "".
QString nextCallStatus(const QString& status);
// text padded with blanks and cut to bytes GBK bytes.
QString gbkPadded(const QString& text, int bytes);
// The forwarded message of a call, cut to the 200 bytes of its column.
QString forwardText(const QString& from, const QString& card, const QString& address, const QString& number);

class CallHandler {
  public:
    CallHandler(Tfrmqrndm& dm, OrderDesk& desk, DeskView& view);

    // Clears the modem's receive text (set by the main window when the caller-ID paths are open).
    std::function<void()> clearModemText;

    void newcall(const QString& number, const QString& direction, const QString& logflag, const QString& note,
                 qint64 xh);
    int callcount(const QString& logText, const QString& key);
    void calcsspd(const QString& key, const QString& unit);
    void playcallsound(const QString& kind);

    // The call list.
    void pop_refreshClick();
    void DBG_ldlsCellClick(const QString& column);
    void setStatus(const QString& status);
    // "放音": plays the recording of the current row; false when the list is empty or the recording
    // is missing (reported). "停止放音" stops it. Both keep the enabled state of the two items.
    bool pop_playClick();
    void pop_stopClick();
    bool playItemEnabled = true;
    bool stopItemEnabled = true;
    // "测试声音": the known-caller sound, when caller sounds are on.
    void N26Click() { playcallsound(QStringLiteral("老")); }

    // "来电模拟".
    void simulateCall();
    // "粘贴电话" and "关联电话到客户..." for the number shown; waiting: lab_wait shows "新来电话".
    void F8pastedhhmClick(const QString& shownNumber, bool unknownShown);
    void pop_pastedhhmClick(const QString& shownNumber, bool unknownShown);

  private:
    void attachNumber(const QString& number);
    void storeCallerNumber(const QString& hh, const QString& number);
    void forward(const QString& number, const QString& hh, const QString& card, const QString& address,
                 const QString& unit);

    Tfrmqrndm& dm_;
    OrderDesk& desk_;
    DeskView& view_;
};

}  // namespace qrn::client
