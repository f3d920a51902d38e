#include "reminders.h"

#include <QDate>
#include <QFile>
#include <QTimer>

#include "dataaccess.h"
#include "definevar.h"
#include "formopeners.h"
#include "helpers.h"
#include "jjtxquery.h"
#include "login.h"
#include "messenger.h"
#include "qrndm.h"
#include "settings.h"

namespace qrn::client {

// What one reminder shows and opens. Empty mode and kind leave pstr_bbdm and txkind as they are.
struct Reminders::Kind {
    QTimer* timer;
    QString line;         // the assistant's line
    QString mode, title;  // written into pstr_bbdm
    QString kind;         // written into txkind
    QString boxTitle;     // title of the question
    std::function<void(const QString& caption)> open;
    QString caption;  // the list's caption before the count
    bool checkSound = false;
};

namespace {

bool on(const char* key) { return setting(QString::fromUtf8(key)) == QLatin1String("1"); }

// Customers of the user's unit with a positive period in periodField whose last date in
// dateField lies more than that many days before the database's current time.
int overdue(Tfrmqrndm& dm, const QString& periodField, const QString& dateField) {
    ClientDataSet& t = dm.CdsQrntemp1;
    if (!Openwithsql(t, QStringLiteral("SELECT CURRENT_TIMESTAMP AS PCDATA FROM DUAL")) || t.isEmpty())
        return 0;
    const QDate today = serverDate(t.value(QStringLiteral("PCDATA")));
    t.close();
    if (!today.isValid()) return 0;
    // The period differs per row: the rows are counted here, which keeps the SQL free of
    // engine-specific date arithmetic. The rule is the reminder list's (perioddue), so the
    // count and the list opened after it agree.
    if (!Openwithsql(t,
                     QStringLiteral("SELECT ") + periodField + QStringLiteral(" AS PD, ") + dateField +
                         QStringLiteral(" AS LAST FROM QRNYHZL WHERE DH = :dh AND ") + periodField +
                         QStringLiteral(" > 0"),
                     {{QStringLiteral("dh"), pstr_user.DH}}))
        return 0;
    int n = 0;
    for (int r = 0; r < t.recordCount(); ++r)
        if (perioddue(t.value(r, QStringLiteral("LAST")), t.value(r, QStringLiteral("PD")), today)) ++n;
    t.close();
    return n;
}

// Fetches every row of sql into set at once; the number of rows (0 when it failed).
int fetchRows(ClientDataSet& set, const QString& sql, const QVariantMap& params) {
    set.setPacketRecords(-1);
    Openwithsql(set, sql, params);
    return set.active() ? set.recordCount() : 0;
}

// The reminder list, its query run first when query is set.
std::function<void(const QString&)> reminderList(bool query) {
    return [query](const QString& caption) {
        if (const auto& list = formOpeners().openReminderList) list(caption, query);
    };
}

}  // namespace

Reminders::Reminders(Tfrmqrndm& dm, ReminderTimers timers) : dm_(dm), t_(timers) {}

int Reminders::cleaningDue() { return overdue(dm_, QStringLiteral("XJPD"), QStringLiteral("XJDATE")); }

int Reminders::lostCustomers() { return overdue(dm_, QStringLiteral("SSPD"), QStringLiteral("SSDATE")); }

int Reminders::openDebts() {
    ClientDataSet& t = dm_.CdsQrntemp1;
    if (!Openwithsql(t,
                     QStringLiteral("SELECT COUNT(*) AS HS FROM QRNLDZL WHERE DH = :dh AND RZBZ = 3 AND "
                                    "FKFS IN ('欠款', '月结', '未结') AND JE > SS"),
                     {{QStringLiteral("dh"), pstr_user.DH}}))
        return 0;
    const int n = t.isEmpty() ? 0 : t.value(QStringLiteral("HS")).toInt();
    t.close();
    return n;
}

void Reminders::remind(const Kind& k, int count) {
    if (count <= 0) {
        k.timer->stop();
        return;
    }
    if (on("鹦鹉八哥")) {
        const QString sound = findmsg(QStringLiteral("新日程.wav"));
        if (k.checkSound && !QFile::exists(sound))
            showmsg(QStringLiteral("请检查录音文件:") + sound + QStringLiteral("是否存在"), 2, kMsgCaution);
        if (speak) speak(k.line, sound);
    }
    k.timer->stop();
    if (!k.mode.isEmpty()) pstr_bbdm = {k.mode, k.title};
    if (!k.kind.isEmpty()) txkind = k.kind;
    const bool stop = askyesno(kReminderQuestion, k.boxTitle);
    // The list opens after either answer; a failing list still lets the reminder come back.
    try {
        if (k.open) k.open(k.caption + QString::number(count));
    } catch (...) {
    }
    if (!stop) k.timer->start();
}

void Reminders::timeworkdoTimer() {
    t_.timeworkdo->stop();
    const int n =
        fetchRows(dm_.CdsQrnldzlcx1,
                  QStringLiteral("SELECT * FROM QRNLDZL WHERE DH = :dh AND DJLX = 'Y' AND JYLX = '日程' "
                                 "AND JSBZ = 0 AND XDDATA = :today ORDER BY JYDATA DESC, XH DESC"),
                  {{QStringLiteral("dh"), pstr_user.DH}, {QStringLiteral("today"), QDate::currentDate()}});
    remind({t_.timeworkdo, QStringLiteral("嗨，有新业务等你处理！"), QString(), QString(), QString(),
            QStringLiteral("日常业务"), formOpeners().openWorkList,
            QStringLiteral("今日要处理的日常业务,笔数："), true},
           n);
}

void Reminders::timeworkxjTimer() {
    remind({t_.timeworkxj, QStringLiteral("嗨,洗机时间到了!"), QStringLiteral("xjtx"),
            QStringLiteral("洗机提醒"), QStringLiteral("洗机"), QStringLiteral("洗机提醒"),
            reminderList(false), QStringLiteral("洗机提醒,要洗机户数:")},
           cleaningDue());
}

void Reminders::timeworklsTimer() {
    remind({t_.timeworkls, QStringLiteral("嗨,有客户要送水了!"), QStringLiteral("lstx"),
            QStringLiteral("流失提醒"), QStringLiteral("流失"), QStringLiteral("送水提醒"),
            reminderList(true), QStringLiteral("流失提醒,流失户数:")},
           lostCustomers());
}

void Reminders::timeworkqkTimer() {
    remind({t_.timeworkqk,
            QStringLiteral("嗨,欠款提醒!"),
            QStringLiteral("qkcx"),
            QStringLiteral("欠款查询"),
            {},
            QStringLiteral("欠款提醒"),
            reminderList(true),
            QStringLiteral("欠款查询,欠款笔数:")},
           openDebts());
}

void Reminders::timerzbz0Timer() {
    t_.timerzbz0->stop();
    const int n = fetchRows(
        dm_.CdsQrnldzlcx,
        QStringLiteral("SELECT * FROM QRNLDZL WHERE DH = :dh AND RZBZ = 0 AND JYDATA = :day "
                       "ORDER BY JYDATA DESC, XH DESC"),
        {{QStringLiteral("dh"), pstr_user.DH}, {QStringLiteral("day"), QDate::currentDate().addDays(-1)}});
    remind({t_.timerzbz0,
            QStringLiteral("嗨,未完成业务提醒"),
            QStringLiteral("ldzlrz"),
            QStringLiteral("未完成业务提醒"),
            {},
            QStringLiteral("未完成业务提醒"),
            formOpeners().openUnfinishedList,
            QStringLiteral("未完成业务提醒:")},
           n);
}

}  // namespace qrn::client
