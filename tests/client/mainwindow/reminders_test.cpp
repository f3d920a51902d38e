// The reminder timers against a running system: what each counts for the user's unit, the
// question, the list with its caption, mode and kind word, and whether the reminder comes back.
#include "reminders.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTest>
#include <QTimer>

#include "definevar.h"
#include "deskrun.h"
#include "formopeners.h"
#include "jjtx.h"
#include "settings.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class RemindersTest : public ::testing::TestWithParam<Engine> {};

const char* const kReminderSettings[] = {"日程安排", "洗机提醒", "流失提醒", "欠款提醒", "未完成业务提醒"};

// Due items: one schedule item, one cleaning, one lost customer, one debt, two unposted rows of
// yesterday; beside each, rows that must not count.
void dueItems(DeskRun& run) {
    const QDate today = QDate::currentDate();
    run.customer(101, "A001", "111", "甲", "XJPD = ?, XJDATE = ?, SSPD = ?, SSDATE = ?",
                 {30, today.addDays(-31), 0, today.addDays(-400)});
    run.customer(102, "A002", "222", "乙", "XJPD = ?, XJDATE = ?, SSPD = ?, SSDATE = ?",
                 {0, today.addDays(-400), 7, today.addDays(-8)});
    run.customer(103, "A003", "333", "丙", "XJPD = ?, XJDATE = ?, SSPD = ?, SSDATE = ?",
                 {30, today.addDays(-5), 7, today.addDays(-2)});
    run.line(501, 101, "S1", "日程", today);
    run.line(502, 101, "S2", "日程", today);
    run.sql("UPDATE QRNLDZL SET DJLX = 'Y', JSBZ = 0, XDDATA = ? WHERE XH = 501", {today});
    run.sql("UPDATE QRNLDZL SET DJLX = 'Y', JSBZ = 1, XDDATA = ? WHERE XH = 502", {today});  // handled
    run.line(503, 101, "D1", "送货", today, 3);
    run.line(504, 101, "D2", "送货", today, 3);  // paid in full
    run.sql("UPDATE QRNLDZL SET FKFS = '欠款', SS = 0 WHERE XH = 503");
    run.sql("UPDATE QRNLDZL SET FKFS = '月结' WHERE XH = 504");
    run.line(505, 101, "U1", "送货", today.addDays(-1));
    run.line(506, 101, "U2", "送货", today.addDays(-1));
    run.sql("UPDATE QRNLDZL SET FKFS = '欠款', SS = 0 WHERE XH = 506");  // a debt not yet posted
}

}  // namespace

TEST_P(RemindersTest, EachReminderCountsAsksAndOpensItsList) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    for (const char* key : kReminderSettings) setSetting(QString::fromUtf8(key), "1");
    setSetting("呼叫中心", "客户端");
    dueItems(run);
    QStringList opened;  // caption | mode | kind | timer on while the list is open
    QTimer* firing = nullptr;
    const auto record = [&](const QString& caption, const QString& how) {
        opened << caption + "|" + pstr_bbdm.BBDM + "|" + txkind + "|" + how +
                      (firing->isActive() ? "|on" : "|off");
    };
    FormOpeners& o = formOpeners();
    o.openWorkList = [&](const QString& c) { record(c, "work"); };
    o.openUnfinishedList = [&](const QString& c) { record(c, "ldzl"); };
    o.openReminderList = [&](const QString& c, bool query) { record(c, query ? "query" : "list"); };
    run.start();
    Tfrmqrnmain& w = *run.win;
    QStringList spoken;
    w.reminders().speak = [&](const QString& line, const QString& sound) { spoken << line + "|" + sound; };
    const QList<QTimer*> timers{w.timeworkdo, w.timeworkxj, w.timeworkls, w.timeworkqk, w.timerzbz0};
    for (QTimer* t : timers) EXPECT_TRUE(t->isActive()) << t->objectName().toStdString();
    EXPECT_EQ(w.timeworkdo->interval(), 6000);
    EXPECT_EQ(w.timeworkxj->interval(), 100000);
    pstr_bbdm = {"before", "之前"};

    struct Case {
        QTimer* timer;
        bool stop;  // the answer: yes keeps it off
        const char* question;
        const char* list;
    };
    const Case cases[] = {
        {w.timeworkdo, false, "日常业务: ", "今日要处理的日常业务,笔数：1|before||work|off"},
        {w.timeworkxj, true, "洗机提醒: ", "洗机提醒,要洗机户数:1|xjtx|洗机|list|off"},
        {w.timeworkls, false, "送水提醒: ", "流失提醒,流失户数:1|lstx|流失|query|off"},
        {w.timeworkqk, true, "欠款提醒: ", "欠款查询,欠款笔数:1|qkcx|流失|query|off"},
        {w.timerzbz0, false, "未完成业务提醒: ", "未完成业务提醒:2|ldzlrz|流失|ldzl|off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer->objectName().toStdString());
        for (QTimer* t : timers) t->stop();
        run.ui.m.questions.clear();
        opened.clear();
        run.ui.m.answers = {c.stop};
        firing = c.timer;
        const int interval = c.timer->interval();
        c.timer->start(5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }));
        EXPECT_EQ(run.ui.m.questions, QStringList{c.question + kReminderQuestion});
        EXPECT_EQ(opened[0], c.list);
        EXPECT_EQ(c.timer->isActive(), !c.stop);
        // "No" brings the question back one interval later; "yes" never.
        if (c.stop) {
            QTest::qWait(50);
            EXPECT_EQ(opened.size(), 1);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }));
        }
        c.timer->stop();
        c.timer->setInterval(interval);
    }

    // The assistant is off: nothing spoken, and no sound file checked.
    EXPECT_TRUE(spoken.isEmpty());
    EXPECT_TRUE(run.ui.m.texts().isEmpty());
    // With it on, the schedule reminder reports a missing sound file and goes on.
    setSetting("鹦鹉八哥", "1");
    for (QTimer* t : timers) t->stop();
    run.ui.m.answers = {true};
    opened.clear();
    firing = w.timeworkdo;
    w.timeworkdo->start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }));
    const QString sound = appdir + "msg/新日程.wav";
    EXPECT_EQ(run.ui.m.texts(), QStringList{"请检查录音文件:" + sound + "是否存在"});
    EXPECT_EQ(spoken, QStringList{"嗨，有新业务等你处理！|" + sound});
    setSetting("鹦鹉八哥", "0");

    // Nothing due: the reminder goes off without a word.
    for (QTimer* t : timers) t->stop();
    run.sql("DELETE FROM QRNLDZL");
    run.ui.m.questions.clear();
    w.timeworkdo->start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.timeworkdo->isActive(); }));
    w.timeworkqk->start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.timeworkqk->isActive(); }));
    EXPECT_TRUE(run.ui.m.questions.isEmpty());
}

TEST_P(RemindersTest, WashCountAndWashListAgreeOnTheDueDay) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    const QDate today = QDate::currentDate();
    // Washed exactly XJPD days ago: not yet due; one day more: due. Likewise for deliveries.
    run.customer(201, "B001", "201", "甲", "XJPD = ?, XJDATE = ?, SSPD = ?, SSDATE = ?",
                 {30, today.addDays(-30), 7, today.addDays(-7)});
    run.customer(202, "B002", "202", "乙", "XJPD = ?, XJDATE = ?, SSPD = ?, SSDATE = ?",
                 {30, today.addDays(-31), 7, today.addDays(-8)});
    Reminders& r = run.win->reminders();
    EXPECT_EQ(r.cleaningDue(), 1);
    EXPECT_EQ(r.lostCustomers(), 1);
    pstr_bbdm = {"xjtx", "洗机提醒"};
    Tfrmjjtx list;
    list.FormShow();  // the wash list queries on showing
    ClientDataSet& c = frmqrndm->CdsQrnyhzlcx;
    ASSERT_EQ(c.recordCount(), r.cleaningDue());
    EXPECT_EQ(c.value(0, "HH").toInt(), 202);
    list.close();
}

TEST_P(RemindersTest, SettingsOffOrAServerStationStartNoReminder) {
    QRN_START_SERVER(sys);
    DeskRun run(sys, false);
    setSetting("未完成业务提醒", "1");
    setSetting("呼叫中心", "服务器");
    run.start();
    Tfrmqrnmain& w = *run.win;
    for (QTimer* t : {w.timeworkdo, w.timeworkxj, w.timeworkls, w.timeworkqk, w.timerzbz0})
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, RemindersTest, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
