#pragma once
// The five reminder timers of the main window: today's schedule items, dispensers due for
// cleaning, lost customers, unpaid debts and yesterday's unposted rows. Each handler counts the
// due items of the user's unit; with any it asks "知道了,不要提示了!" and opens its list: "yes"
// keeps the reminder off for the rest of the run, "no" switches it on again once the list closed.
#include <QString>
#include <functional>

class QTimer;

namespace qrn::client {

class Tfrmqrndm;

inline const QString kReminderQuestion = QStringLiteral("知道了,不要提示了!");

struct ReminderTimers {
    QTimer *timeworkdo = nullptr, *timeworkxj = nullptr, *timeworkls = nullptr, *timeworkqk = nullptr,
           *timerzbz0 = nullptr;
};

class Reminders {
  public:
    Reminders(Tfrmqrndm& dm, ReminderTimers timers);

    // The assistant's speech: its line and the sound file (called only with the assistant on).
    std::function<void(const QString& line, const QString& sound)> speak;

    void timeworkdoTimer();
    void timeworkxjTimer();
    void timeworklsTimer();
    void timeworkqkTimer();
    void timerzbz0Timer();

    // The counts of the three counting reminders, for the user's unit.
    int cleaningDue();
    int lostCustomers();
    int openDebts();

  private:
    struct Kind;
    void remind(const Kind& k, int count);

    Tfrmqrndm& dm_;
    ReminderTimers t_;
};

}  // namespace qrn::client
