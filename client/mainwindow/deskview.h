#pragma once
// What the order desk and the call handler show on the main window and read from it. The main
// window implements it; every member has a quiet default so that a test can give only what it
// looks at.
#include <QDate>
#include <QString>

namespace qrn::client {

class DeskView {
  public:
    virtual ~DeskView() = default;
    // lab_dhhm, lab_wait and the LED colour: "新来电话" red, or "来电号码" blue with lime.
    virtual void showCaller(const QString& /*number*/, bool /*known*/) {}
    // The tray's restore command (the window comes back and to the front).
    virtual void raiseWindow() {}
    // A tray balloon with title and text, shown for the given seconds.
    virtual void trayBalloon(const QString& /*title*/, const QString& /*text*/, int /*seconds*/) {}
    // Pan_DBG_ldlscs with lab_cs "本日次数:" for count > 1, hidden otherwise.
    virtual void showCallCount(int /*count*/) {}
    virtual QDate callListDay() const { return QDate::currentDate(); }
    // Notebook1 shows its page "下单".
    virtual bool orderPageShown() const { return false; }
    // The caption of the active tab of the customer's tabs.
    virtual QString activeTab() const { return QStringLiteral("历史下单"); }
    // The history's current row is selected in its grid.
    virtual bool historyRowSelected() const { return false; }
    // cb_rzbz "已入帐".
    virtual bool postedRowsShown() const { return true; }
    // The objectName of the tool button that is down, empty for none.
    virtual QString pressedTool() const { return {}; }
    virtual void showWalkIn(bool /*walkIn*/) {}
    virtual void maskAmounts(bool /*mask*/) {}
    virtual void setDebt(const QString& /*text*/) {}
    virtual void showCustomerCount(int /*count*/) {}
    virtual void focusSearch() {}
    virtual void focusCustomerGrid() {}
    virtual void setForwardText(const QString& /*text*/) {}
    virtual void playSound(const QString& /*file*/) {}
    // The cached customer index: rows read so far behind the desk, or (done) the rows it holds.
    virtual void showIndexProgress(qint64 /*rows*/, bool /*done*/) {}
    // A modal dialog is showing (its event loop runs the desk's timers meanwhile).
    virtual bool modalShowing() const { return false; }
};

}  // namespace qrn::client
