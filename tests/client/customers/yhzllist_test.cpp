// The customer list and the call-log view over a stand-in server: the criterion boxes, the query
// sent, the phone clean-up from the current row on, deleting every call, the column widths and
// the playback of a recording.
#include "yhzllist.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "definevar.h"
#include "fakes.h"
#include "inifile.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "settings.h"
#include "soundplayer.h"
#include "testdb.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::wire::ChangeKind;

namespace {

// The form runs here on a fake server that keeps tables in memory and records each open and apply,
// so the tests can check the exact query and the exact changes sent. ListRun sets the globals the
// form works with (session, settings, data module, mode and program directory), and its show()
// then builds the form. Its destructor clears the data module pointer, the directory and the
// settings again for the next test. Handlers are mostly called directly; key and focus events are
// sent where the wiring itself is under test.
struct ListRun {
    explicit ListRun(const QString& mode) : dm(nullptr, &server) {
        // Session and settings are global, so leftovers of an earlier test are cleared before this
        // run sets its own values.
        resetSession();
        clearSettings();
        appdir = dir.path();
        frmqrndm = &dm;
        pstr_user.DH = "01";
        pstr_user.SM = "管理员";
        pstr_xtcs.JYDATA = QDate(2026, 3, 2);
        pstr_bbdm = {mode, {}};
        // Phone numbers have seven digits, 1234567 up to 6234567, the length that the clean-up
        // extends with an area prefix.
        QVector<QVariantList> customers;
        for (int i = 1; i <= 6; ++i)
            customers.append({i, "K" + QString::number(i), QString::number(i) + "234567"});
        server.tables["QRNYHZL"] = table({"XH:float", "GLHH", "DHHM"}, customers);
        server.tables["QRNLDLS"] =
            table({"XH:float", "DM", "DHHM", "SM"},
                  {{55, "A01", "8001", "甲"}, {56, "A01", "8002", "乙"}, {57, "A02", "8003", "丙"}});
    }
    ~ListRun() {
        // The form goes first, while the data module it uses is still reachable; left to the
        // member destructors it would go after the pointer is cleared.
        form.reset();
        frmqrndm = nullptr;
        appdir.clear();
        clearSettings();
    }
    // A second call replaces the form, so a reference from an earlier call must not be used
    // afterwards. FormShow is called by hand because the window itself is not shown.
    Tfrmqrnyhzllist& show() {
        form = std::make_unique<Tfrmqrnyhzllist>();
        form->FormShow();
        return *form;
    }
    qrn::test::TempDir dir;
    MessengerScope ui;
    // Declared before dm, which is given its address: the server is built earlier and destroyed
    // later than its user.
    FakeServer server;
    Tfrmqrndm dm;
    std::unique_ptr<Tfrmqrnyhzllist> form;
};

// The event is delivered directly, so the test needs neither an active window nor real keyboard
// focus.
void enter(QWidget* w) {
    QFocusEvent e(QEvent::FocusIn);
    QCoreApplication::sendEvent(w, &e);
}

// Stands in for the sound output, so playback can be checked by file name without any audio
// device.
class RecordingPlayer : public SoundPlayer {
  public:
    void play(const QString& file) override { played << file; }
    void stop() override { ++stops; }
    QStringList played;
    int stops = 0;
};

}  // namespace

TEST(CustomerList, CriterionBoxesAndTheQuerySent) {
    ListRun run("yhzlcx");
    Tfrmqrnyhzllist& f = run.show();
    EXPECT_FALSE(f.pan_yhzlcx->isHidden());
    EXPECT_TRUE(f.pan_ldls->isHidden());
    EXPECT_EQ(f.DTP_yhzlcx_to->date(), QDate(2026, 3, 2));
    // Only 所有, 单位选择 and 客户 start ticked: the first 查询 has no day condition.
    QStringList ticked;
    // Boxes are found in child order, so the expected texts are listed in that order too.
    for (const QCheckBox* b : f.pan_yhzlcx->findChildren<QCheckBox*>())
        if (b->isChecked()) ticked << b->text();
    EXPECT_EQ(ticked, QStringList({"所有", "单位选择", "客户"}));

    f.rb_mc->setChecked(true);
    EXPECT_FALSE(f.rb_all->isChecked()) << "a criterion unticks 所有";
    enter(f.edit_dz);
    EXPECT_TRUE(f.rb_dz->isChecked()) << "entering the editor ticks its box";
    // Two criteria are ticked by now, since they can be combined; 所有 has to clear both.
    f.rb_all->setChecked(true);
    EXPECT_FALSE(f.rb_mc->isChecked());
    EXPECT_FALSE(f.rb_dz->isChecked());
    f.rb_xhbz->setChecked(true);
    EXPECT_FALSE(f.rb_all->isChecked()) << "状态 acts like the other boxes";
    f.edit_xhbz->setCurrentText("退户");
    f.edit_xhbzCloseUp();
    EXPECT_EQ(f.cb_date->text(), "退户日期:从");
    // The status text still reads 退户, so the label goes back to the opening day because of the box
    // alone.
    f.rb_xhbz->setChecked(false);
    f.edit_xhbzCloseUp();
    EXPECT_EQ(f.cb_date->text(), "开户日期:从");

    // The outer blanks are cut and the quote is kept, giving the value %路'1% for a LIKE search.
    // The typed text must not appear in the SQL.
    f.edit_dz->setText(" 路'1 ");
    enter(f.edit_dz);
    f.btnyhzlcxClick();
    ASSERT_FALSE(run.server.opens.isEmpty());
    const auto& o = run.server.opens.last();
    EXPECT_EQ(o.provider, "PQrnyhzlcx");
    EXPECT_TRUE(o.sql.contains("DZ LIKE :p0")) << o.sql.toStdString();
    EXPECT_FALSE(o.sql.contains("KHDATE")) << o.sql.toStdString();
    EXPECT_FALSE(o.sql.contains("路"));
    EXPECT_EQ(o.params.value("p0").toString(), "%路'1%");
    EXPECT_EQ(o.packet, -1) << "fetched whole";
    EXPECT_TRUE(f.DBG_Yhzl->footerVisible());
    EXPECT_EQ(f.DBG_Yhzl->footerText("GLHH"), "合计");
    EXPECT_NE(f.DBG_Yhzl->editTriggers(), QAbstractItemView::NoEditTriggers) << "保存 is enabled: editable";
    // Whether the grid can be edited is decided when the query runs, so the button is disabled
    // first and the query repeated.
    f.btnyhzlsave->setEnabled(false);
    f.btnyhzlcxClick();
    EXPECT_EQ(f.DBG_Yhzl->editTriggers(), QAbstractItemView::NoEditTriggers);

    f.close();
    EXPECT_TRUE(pstr_bbdm.BBDM.isEmpty());
    EXPECT_FALSE(run.dm.CdsQrnyhzlcx.active());
    EXPECT_FALSE(f.DBG_Yhzl->footerVisible());
}

// This mode belongs to neither view, so both panels must stay hidden instead of one serving as a
// default.
TEST(CustomerList, ModeWithoutPanelShowsNone) {
    ListRun run("yhzlxg");
    Tfrmqrnyhzllist& f = run.show();
    EXPECT_TRUE(f.pan_yhzlcx->isHidden());
    EXPECT_TRUE(f.pan_ldls->isHidden());
}

TEST(CustomerList, PhoneCleanUpFromTheCurrentRowOnAppliesEachRow) {
    ListRun run("yhzlcx");
    Tfrmqrnyhzllist& f = run.show();
    f.btnyhzlcxClick();
    ClientDataSet& c = run.dm.CdsQrnyhzlcx;
    ASSERT_EQ(c.recordCount(), 6);
    // Record 4 is the fifth row, counted from zero, so exactly the rows with XH 5 and 6 are left
    // to clean.
    c.setRecNo(4);
    run.server.applies.clear();
    f.Button1Click();
    EXPECT_FALSE(f.Button1->isEnabled());
    ASSERT_EQ(run.server.applies.size(), 2) << "one apply per row, from the fifth on";
    for (int i = 0; i < 2; ++i) {
        const auto& ch = run.server.applies[i].changes;
        ASSERT_EQ(ch.size(), 1);
        EXPECT_EQ(ch[0].xh.toInt(), 5 + i);
        // For i = 0 this expects 07505234567, the prefix followed by the old seven digits.
        EXPECT_EQ(ch[0].values.value("DHHM").toString(), "0750" + QString::number(5 + i) + "234567");
    }
    EXPECT_EQ(c.value(0, "DHHM").toString(), "1234567") << "rows before the current one stay";
    EXPECT_EQ(c.value(5, "DHHM").toString(), "07506234567");

    // Enter in the grid posts the row, moves on and applies.
    c.setRecNo(0);
    c.setValue("GLHH", "K1a");
    run.server.applies.clear();
    QTest::keyClick(f.DBG_Yhzl, Qt::Key_Return);
    ASSERT_EQ(run.server.applies.size(), 1);
    EXPECT_EQ(run.server.applies[0].changes[0].values.value("GLHH").toString(), "K1a");
    EXPECT_EQ(c.recNo(), 1);

    // Enter that closes a cell editor does the same, once.
    f.show();
    const QModelIndex cell = f.DBG_Yhzl->model()->index(1, f.DBG_Yhzl->sectionOf("GLHH"));
    f.DBG_Yhzl->setCurrentIndex(cell);
    f.DBG_Yhzl->edit(cell);
    // The line edit exists only once the grid has opened the cell editor, so it is looked up after
    // edit().
    auto* editor = f.DBG_Yhzl->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText("K2b");
    run.server.applies.clear();
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's delegate commits and closes the editor through a queued call after Enter, so the events
    // must be processed before the apply can be seen.
    QCoreApplication::processEvents();
    ASSERT_EQ(run.server.applies.size(), 1);
    EXPECT_EQ(run.server.applies[0].changes[0].values.value("GLHH").toString(), "K2b");
    EXPECT_EQ(c.recNo(), 2);
}

TEST(CustomerList, GridPrintTitleDateAndMaker) {
    ListRun run("yhzlcx");
    Tfrmqrnyhzllist& f = run.show();
    f.btnyhzlcxClick();
    QString caption;
    const QString pdf = run.dir.path() + "list.pdf";
    // The report is diverted to a PDF, whose text is then extracted to check what was really
    // printed.
    setReportOutput([&](qrn::report::Report& r, const QString& c) {
        caption = c;
        r.printToPdf(pdf);
    });
    f.pop_qrnyhzlautoprintClick();
    setReportOutput(nullptr);
    EXPECT_EQ(caption, "客户清单");
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    // This also fails when pdftotext cannot be started, so the tool has to be installed where the
    // tests run.
    ASSERT_TRUE(p.waitForFinished());
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("客户清单")) << text.toStdString();
    EXPECT_TRUE(text.contains("打印日期:" + reportdate(QDate::currentDate())));
    EXPECT_TRUE(text.contains("制表人:管理员"));
    EXPECT_TRUE(text.contains("K6"));

    // The template print reads the customer set and the user's name in ver2.
    ASSERT_TRUE(QDir().mkpath(appdir + "fr3"));
    // The template comes from the source tree named by QRN_SOURCE_DIR and is copied to the run's
    // own program directory, where the print looks for it.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QRN_SOURCE_DIR") + "/fr3/yhzllist.fr3",
                            appdir + "fr3/yhzllist.fr3"));
    setSetting("打印预览", "预览");
    setReportOutput([&](qrn::report::Report& r, const QString&) { r.printToPdf(pdf); });
    // Without this, a template print that writes nothing would pass on the PDF of the grid print.
    QFile::remove(pdf);
    f.pop_qrnyhzlselfprintClick();
    setReportOutput(nullptr);
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    const QString self = QString::fromUtf8(p.readAllStandardOutput());
    // The blank after the colon is in the template's text only; the grid print above has none.
    EXPECT_TRUE(self.contains("制表人: 管理员")) << self.toStdString();
    EXPECT_TRUE(self.contains("K6"));
}

TEST(CallLog, DeleteAllWidthsAndClosing) {
    ListRun run("ldls");
    // Written before the form is shown, because the widths are read at that point: DHHM takes 222,
    // while the unusable TIM entry ends the loading.
    qrn::writeinistr(run.dir.path(), "qrnyhzllist_DBG_ldls_DHHM", "222", "PCGRIDCOL.INI");
    qrn::writeinistr(run.dir.path(), "qrnyhzllist_DBG_ldls_TIM", "abc", "PCGRIDCOL.INI");
    Tfrmqrnyhzllist& f = run.show();
    EXPECT_FALSE(f.pan_ldls->isHidden());
    EXPECT_EQ(f.DBG_ldls->fieldWidth("DM"), 60);
    EXPECT_EQ(f.DBG_ldls->fieldWidth("DHHM"), 222);
    EXPECT_NE(f.DBG_ldls->fieldWidth("DZ"), 400) << "a width that is no number stops the rest";

    f.rb_ldls_jsr->setChecked(true);
    f.btnldlscxClick();
    // The fake server returns its whole table whatever the condition says, so calls of both A01
    // and A02 are listed; the condition itself is checked in the SQL text.
    ASSERT_EQ(run.dm.CdsQrnldls.recordCount(), 3);
    EXPECT_TRUE(run.server.opens.last().sql.startsWith("SELECT * FROM QRNLDLS WHERE DM = :p0"));
    run.server.applies.clear();
    f.btnldlsdelallClick();
    ASSERT_EQ(run.server.applies.size(), 3) << "one apply per call";
    QList<int> keys;
    for (const auto& a : run.server.applies) {
        ASSERT_EQ(a.changes.size(), 1);
        EXPECT_EQ(a.changes[0].kind, ChangeKind::Delete);
        keys << a.changes[0].xh.toInt();
    }
    // The calls are deleted from the top of the list down, each in an apply of its own.
    EXPECT_EQ(keys, QList<int>({55, 56, 57}));
    EXPECT_TRUE(run.dm.CdsQrnldls.isEmpty());
    EXPECT_TRUE(run.ui.m.questions.isEmpty()) << "no confirmation";

    f.DBG_ldls->setFieldWidth("SM", 177);
    f.close();
    EXPECT_EQ(qrn::readinistr(run.dir.path(), "qrnyhzllist_DBG_ldls_SM", "0", "PCGRIDCOL.INI"), "177");
    // Closing stores the width the grid really has, so the unusable text in the file is replaced
    // by a number.
    EXPECT_EQ(qrn::readinistr(run.dir.path(), "qrnyhzllist_DBG_ldls_TIM", "0", "PCGRIDCOL.INI"),
              QString::number(f.DBG_ldls->fieldWidth("TIM")));
    EXPECT_FALSE(run.dm.CdsQrnldls.active());
    EXPECT_TRUE(pstr_bbdm.BBDM.isEmpty());
}

TEST(CallLog, PlaybackOfTheRecording) {
    ListRun run("ldls");
    {
        // The inner block keeps this reference from being used after the second show() has
        // replaced the form.
        Tfrmqrnyhzllist& f = run.show();
        EXPECT_FALSE(f.pop_play->isVisible()) << "电话录音 is not 1";
        EXPECT_FALSE(f.pop_stop->isVisible());
    }
    // Set before the form is built again, since the playback items are shown or hidden according
    // to it at that time.
    setSetting("电话录音", "1");
    RecordingPlayer player;
    setSoundPlayer(&player);
    Tfrmqrnyhzllist& f = run.show();
    EXPECT_TRUE(f.pop_play->isVisible());
    f.btnldlscxClick();
    f.pop_playClick();
    // The file name comes from the XH of the current call, 55 for the first row, and not from its
    // phone number.
    const QString file = run.dir.path() + "wav/wav55.wav";
    ASSERT_EQ(run.ui.m.shown.size(), 1);
    EXPECT_EQ(run.ui.m.shown[0].text, "请检查录音文件:" + file + "是否存在");
    EXPECT_EQ(run.ui.m.shown[0].seconds, 2);
    EXPECT_EQ(run.ui.m.shown[0].kind, "no");
    EXPECT_TRUE(f.pop_play->isEnabled());
    EXPECT_TRUE(player.played.isEmpty());

    ASSERT_TRUE(QDir().mkpath(run.dir.path() + "wav"));
    // An empty file is enough, because only its existence is checked before the name goes to the
    // player.
    QFile w(file);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.close();
    f.pop_playClick();
    EXPECT_EQ(player.played, QStringList{file});
    // While a recording plays only stopping is offered; stopping makes the play item available
    // again.
    EXPECT_FALSE(f.pop_play->isEnabled());
    EXPECT_TRUE(f.pop_stop->isEnabled());
    f.pop_stopClick();
    EXPECT_TRUE(f.pop_play->isEnabled());
    EXPECT_GE(player.stops, 1);
    // The player is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    setSoundPlayer(nullptr);
}
