// 数据上传 from the menu through its widgets: the older file chosen with "...", the uploading unit
// picked from its list, the pages listed and uploaded with their buttons, the question of a
// repeated upload answered both ways, and Esc closing the form through its closing steps.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "deskrun.h"
#include "ldzldatauppanel.h"
#include "ldzllist.h"
#include "maincommands.h"
#include "modalwatch.h"
#include "olddbfixture.h"
#include "qrndbold.h"
#include "qrngrid.h"
#include "filedialog.h"
#include "settings.h"
#include "widgetpick.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {

// Drives the upload form as a user would and checks the rows it leaves behind. Each test builds
// older database files, hands ModalWatch a callback and then triggers qrnmain_jxc17. The callback
// does its clicking while the form is open and ends with Esc, so the checks after trigger() see
// the finished state. Copied rows are found again through SDHH and SDXH, which hold the HH and XH
// they had in the older file, and through SDDB, which tells the files apart.
class DataupRoad : public ::testing::TestWithParam<qrn::db::Engine> {};

// Near the left edge, because a radio button wider than its label reacts only over its indicator
// and text, so its centre could miss.
QPoint clickPoint(const QAbstractButton* b) { return QPoint(6, b->height() / 2); }
void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, clickPoint(b)); }

// A failed assertion leaves only this helper; the calling test carries on.
void showPage(QTabWidget* pc, int i) {
    QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(i).center());
    ASSERT_EQ(pc->currentIndex(), i);
}

int rows(const qrn::grid::QrnGrid* g) { return g->model()->rowCount(); }

}  // namespace

TEST_P(DataupRoad, MenuItemOpensTheUploadAndEveryPageUploadsThroughItsButtons) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    const QDate day = pstr_xtcs.JYDATA.isValid() ? pstr_xtcs.JYDATA : QDate::currentDate();
    const QString file = run.dir.file("older.db");
    {
        // Scoped so that the fixture object is gone before the form opens the file.
        OldDbFixture old(file, qrn::schema::OldEdition::Second);
        old.add("QRNYHZL", {{"HH", 7}, {"DH", "01"}, {"GLHH", "K7"}, {"MC", "老客户"}});
        old.add("QRNYHZL", {{"HH", 8}, {"DH", "01"}, {"GLHH", "K8"}, {"MC", "老客户二"}});
        // Row 1 is T1 with SL 1, a day back; row 2 is T2 with SL 2, two days back. The footer sum
        // expected later is therefore 3.
        for (int xh : {1, 2})
            old.add("QRNLDZL", {{"XH", xh},
                                {"HH", 7},
                                {"DH", "01"},
                                {"GLHH", "K7"},
                                {"DJHM", QString("T%1").arg(xh)},
                                {"JYDATA", day.addDays(-xh)},
                                {"SL", xh},
                                {"RZBZ", 0}});
        // Belongs to customer 8, not to customer 7 who has the transactions, so the last check can
        // follow this link separately.
        old.add("QRNLDLS", {{"XH", 5}, {"DH", "01"}, {"HH", 8}, {"LDDATA", day}, {"SM", "来电"}});
        old.alias();
    }
    // Queries afresh at each call; a repeated upload that added rows instead of replacing them
    // would push the count above 2.
    auto copies = [&] { return run.one("SELECT COUNT(*) FROM QRNLDZL WHERE SDXH IN (1, 2)").toInt(); };

    bool done = false;
    ModalWatch watch;
    // The form is left open for the callback, which has to close it itself.
    watch.closeIt = false;
    watch.act = [&](QWidget* w) {
        auto* form = qobject_cast<Tfrmqrnldzllist*>(w);
        if (!form || done) return;
        // Set before the first click, so that a further call during the steps below returns at
        // once. It also proves afterwards that the form was reached.
        done = true;
        LdzlDataupPanel& p = *form->pan_dataup;
        ASSERT_TRUE(p.isVisible());
        ASSERT_FALSE(form->DBG_Ldzl->isVisible());
        // Before "..." no unit copy exists: nothing is listed.
        showPage(p.pc_dataup, 1);
        click(p.btnldzldataupcx);
        EXPECT_EQ(rows(p.DBG_Ldzldataup), 0);

        qrn::test::chooseFile(p.BitBtn9, file, clickPoint(p.BitBtn9));
        EXPECT_EQ(p.ed_dataupfile->text(), file);
        ASSERT_TRUE(qrndbold().isOpen()) << p.lab_dataup->text().toStdString();
        ASSERT_GT(p.DBL_dataupold->count(), 0);
        ASSERT_TRUE(pickFromList(p.DBL_dataupold, p.DBL_dataupold->itemText(0)));

        // One customer's transactions by card.
        click(p.rb_dataupcard);
        p.ed_dataupcard->setFocus();
        QTest::keyClicks(p.ed_dataupcard, "K7");
        click(p.btnldzldataupcx);
        ASSERT_EQ(rows(p.DBG_Ldzldataup), 2) << p.lab_dataup->text().toStdString();
        EXPECT_EQ(p.DBG_Ldzldataup->footerText("SL"), "3");
        // A picture is saved only when QRN_SCREEN_OUT names a file; otherwise the test goes on
        // without one.
        if (const QByteArray out = qgetenv("QRN_SCREEN_OUT"); !out.isEmpty())
            form->grab().save(QString::fromUtf8(out));
        click(p.btnldzlup);
        EXPECT_EQ(rows(p.DBG_Ldzldataup), 0);
        EXPECT_EQ(run.ui.m.texts().value(run.ui.m.texts().size() - 1), "上传完成");
        EXPECT_EQ(copies(), 2);

        // Again: declined, nothing changes and the button works; accepted, one copy each.
        click(p.btnldzldataupcx);
        // No answer is queued here, and the question then counts as declined; the true queued
        // further down is for the next click.
        click(p.btnldzlup);
        // This is the first question recorded, so the first upload asked none.
        EXPECT_EQ(run.ui.m.questions.value(0), "本日数据已上传: 重新上传吗?");
        EXPECT_TRUE(p.btnldzlup->isEnabled());
        EXPECT_EQ(rows(p.DBG_Ldzldataup), 2);
        run.ui.m.answers << true;
        click(p.btnldzlup);
        // Both rows, XH 1 and 2, count as replaced and none as copied, so the total stays at 2.
        EXPECT_EQ(p.lab_dataup->text(), "上传销售资料: 复制 0, 替换 2, 保留 0, 跳过 0, 拒绝 0");
        EXPECT_EQ(copies(), 2);

        // The customers of the unit, and the day's call records.
        showPage(p.pc_dataup, 0);
        click(p.btnyhzlcx);
        EXPECT_EQ(rows(p.DBG_Yhzldataup), 2);
        click(p.btnyhzlup);
        EXPECT_EQ(p.lab_dataup->text(), "上传客户资料: 复制 2, 替换 0, 保留 0, 跳过 0, 拒绝 0");
        showPage(p.pc_dataup, 2);
        click(p.rb_dataupdate);
        click(p.btnldlsdataupcx);
        EXPECT_EQ(rows(p.DBG_Ldlsdataup), 1);
        click(p.btnldlsup);
        EXPECT_EQ(p.lab_dataup->text(), "上传来电资料: 复制 1, 替换 0, 保留 0, 跳过 0, 拒绝 0");
        QTest::keyClick(form, Qt::Key_Escape);
    };
    run.win->commands().action("qrnmain_jxc17")->trigger();
    ASSERT_TRUE(done);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNYHZL WHERE SDHH IN (7, 8) AND DH = '01'").toInt(), 2);
    // Compared through the customer's row, not with the number 8, because a copy may get a new HH
    // in the running system.
    EXPECT_EQ(run.one("SELECT HH FROM QRNLDLS WHERE SDXH = 5").toString(),
              run.one("SELECT HH FROM QRNYHZL WHERE SDHH = 8").toString());
    // Closed: the path kept for next time, the older database closed.
    EXPECT_EQ(readini("上传数据", ""), file);
    EXPECT_FALSE(qrndbold().isOpen());
}


// Two older files whose keys overlap: each file's rows are copies of their own, a second file's
// upload neither takes the first's copies for its own nor replaces them, and each file is given an
// identity of its own once.
TEST_P(DataupRoad, TwoOlderFilesWithTheSameKeysAreToldApart) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    const QDate day = pstr_xtcs.JYDATA.isValid() ? pstr_xtcs.JYDATA : QDate::currentDate();
    const QString first = run.dir.file("first.db"), second = run.dir.file("second.db");
    // Both files use HH 7, XH 1, XH 5, K7 and T1; only the name in MC and SM differs, and it shows
    // later which file a copy came from.
    for (const QString& file : {first, second}) {
        OldDbFixture old(file, qrn::schema::OldEdition::Second);
        const QString mc = file == first ? "甲店客户" : "乙店客户";
        old.add("QRNYHZL", {{"HH", 7}, {"DH", "01"}, {"GLHH", "K7"}, {"MC", mc}});
        old.add("QRNLDZL", {{"XH", 1}, {"HH", 7}, {"DH", "01"}, {"GLHH", "K7"}, {"MC", mc},
                            {"DJHM", "T1"}, {"JYDATA", day}, {"SL", 1}, {"RZBZ", 0}});
        old.add("QRNLDLS", {{"XH", 5}, {"DH", "01"}, {"HH", 7}, {"LDDATA", day}, {"SM", mc}});
        old.alias();
    }
    bool done = false;
    ModalWatch watch;
    watch.closeIt = false;
    watch.act = [&](QWidget* w) {
        auto* form = qobject_cast<Tfrmqrnldzllist*>(w);
        if (!form || done) return;
        done = true;
        LdzlDataupPanel& p = *form->pan_dataup;
        // The second file is chosen in the same open form, so the change from one older database
        // to another is covered too.
        for (const QString& file : {first, second}) {
            SCOPED_TRACE(file.toStdString());
            qrn::test::chooseFile(p.BitBtn9, file, clickPoint(p.BitBtn9));
            ASSERT_EQ(p.ed_dataupfile->text(), file);
            ASSERT_TRUE(pickFromList(p.DBL_dataupold, p.DBL_dataupold->itemText(0)));
            // Emptied for each file, so the two messages expected below are this file's own.
            run.ui.m.shown.clear();
            showPage(p.pc_dataup, 1);
            // Chosen once for each file; the call records page is then listed without choosing
            // again.
            click(p.rb_dataupdate);
            click(p.btnldzldataupcx);
            ASSERT_EQ(rows(p.DBG_Ldzldataup), 1);
            click(p.btnldzlup);
            // Also holds for the second file: the first file's copy with the same XH 1 must not
            // count as already present.
            EXPECT_EQ(p.lab_dataup->text(), "上传销售资料: 复制 1, 替换 0, 保留 0, 跳过 0, 拒绝 0");
            showPage(p.pc_dataup, 2);
            click(p.btnldlsdataupcx);
            ASSERT_EQ(rows(p.DBG_Ldlsdataup), 1);
            click(p.btnldlsup);
            EXPECT_EQ(p.lab_dataup->text(), "上传来电资料: 复制 1, 替换 0, 保留 0, 跳过 0, 拒绝 0");
            EXPECT_EQ(run.ui.m.texts(), QStringList({"上传完成", "上传完成"}));
        }
        EXPECT_TRUE(run.ui.m.questions.isEmpty());  // the second file has no earlier upload
        QTest::keyClick(form, Qt::Key_Escape);
    };
    run.win->commands().action("qrnmain_jxc17")->trigger();
    ASSERT_TRUE(done);
    // The customers page is never used here, so both customers came along with the other uploads.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNYHZL WHERE SDHH = 7 AND DH = '01'").toInt(), 2);
    EXPECT_EQ(run.one("SELECT COUNT(DISTINCT SDDB) FROM QRNLDZL WHERE SDXH = 1").toInt(), 2);
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDLS WHERE SDXH = 5").toInt(), 2);
    // Each copy points at the customer copied from its own file.
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL L, QRNYHZL Y WHERE L.SDXH = 1 AND Y.XH = L.HH "
                      "AND Y.SDDB = L.SDDB AND Y.MC = L.MC")
                  .toInt(),
              2);
    for (const QString& file : {first, second}) {
        qrn::db::AliasConfig cfg;
        cfg.file = file;
        QString e;
        auto db = qrn::db::Database::open(cfg, &e);
        ASSERT_TRUE(db) << e.toStdString();
        qrn::db::ResultSet rs;
        ASSERT_EQ(db->select("SELECT ID FROM QRNSDDB", {}, &rs), "");
        // One row although the file served two uploads: the identity is written once and then
        // reused.
        ASSERT_EQ(rs.rows.size(), 1);
        EXPECT_EQ(rs.value(0, "ID").toString().size(), 16);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DataupRoad, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
