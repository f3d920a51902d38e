// Payment registration over a stand-in server: the customer search, the loading of open items,
// spreading the received amount, ticking by double click, the yjsf calls of a save and of a
// cancel, the mode switch and the receipt voucher's batch number.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bbvar.h"
#include "definevar.h"
#include "fakes.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnsdj.h"
#include "reportprint.h"
#include "reportqrn.h"
#include "sdjrules.h"
#include "settings.h"
#include "testdb.h"

using namespace qrn::client;
using namespace qrn::client::test;

namespace {

// One open item: key, open amount JE - SS as JE and SS, its class and type.
struct Item {
    double xh, je, ss;
    // The defaults describe an ordinary sale, so most tests give just the key and the two amounts.
    QString djlx = QStringLiteral("X"), jylx = QStringLiteral("销售");
};

// Values are matched to the columns by position, so a change in one list needs the same change in
// the other. Each item gets the next day from 1 March 2024, a number made from its key (11 becomes
// D11) and quantity 1, so its price equals JE. JSBZ starts at 0: the ticks the tests see are set
// by the form while loading.
Table itemTable(const QVector<Item>& items) {
    QVector<QVariantList> rows;
    int day = 1;
    for (const Item& i : items)
        rows << QVariantList{"K7",
                             "张三",
                             "东街1号",
                             0.0,
                             i.xh,
                             7.0,
                             "01",
                             0.0,
                             "D" + QString::number(i.xh),
                             QDate(2024, 3, day++),
                             "1001",
                             "纯净水",
                             1.0,
                             i.je,
                             i.je,
                             i.ss,
                             i.je - i.ss,
                             i.jylx,
                             i.djlx,
                             "",
                             0.0,
                             "月结",
                             "管理员",
                             0.0,
                             0.0,
                             "0",
                             ""};
    return table({"GLHH",       "MC",       "DZ",          "PCH:float", "XH:float", "HH:float", "DH",
                  "JSBZ:float", "DJHM",     "JYDATA:date", "SPCODE",    "SPNAME",   "SL:float", "DJ:float",
                  "JE:float",   "SS:float", "QS:float",    "JYLX",      "DJLX",     "SSY",      "TC:float",
                  "FKFS",       "JSR",      "JKE:float",   "ZJE:float", "XDHM",     "BZ"},
                 rows);
}

// Runs the payment form against a fake server whose answers come from the tables below. The
// handlers read those tables at the time of each query, so a test can change them after
// construction and the next search picks the change up.
struct SdjRun {
    SdjRun() : dm(nullptr, &server) {
        resetSession();
        clearSettings();
        // The session, the settings and the batch number are globals; clearing them keeps a number
        // drawn in one test from being reused in the next.
        sdjpch.clear();
        appdir = dir.path();
        frmqrndm = &dm;
        pstr_user = {"U01", "收银员", {}, "01", {}, {}};
        // This working date, not today's, appears as 03/20/2024 in the yjsf calls.
        pstr_xtcs.JYDATA = QDate(2024, 3, 20);
        // YE is column 7 of the row; tests set the customer's opening balance through rows[0][7].
        customer =
            table({"XH:float", "DH", "HH:float", "GLHH", "DZ", "MC", "DHHM", "YE:float", "FKFS", "YJRQ"},
                  {{7.0, "01", 7.0, "K7", "东街1号", "张三", "5551234", 0.0, "月结", ""}});
        // Two batches, the newer one first, as the form's receipt list expects them. The fake
        // server does not sort.
        receipts = table({"XH:float", "HH:float", "DH", "PCH:float", "DJLX", "JYLX", "SS:float", "TC:float"},
                         {{90.0, 7.0, "01", 3002.0, "X", "收款", 60.0, 30.0},
                          {80.0, 7.0, "01", 3001.0, "X", "收款", 20.0, 20.0}});
        // Picks the table by a fragment of the SQL, testing from top to bottom, so the customer
        // query is recognised before the more general fragments are tried. A query that fits none
        // of them is refused with its text, which makes a changed statement show up in the test.
        server.onOpen = [this](const qrn::wire::OpenRequest& r, qrn::wire::OpenResult* out) {
            const Table* t = &items;
            if (r.sql.contains("FROM QRNYHZL"))
                t = &customer;
            else if (r.sql.contains("MAX(PCH)"))
                t = &latest;
            else if (r.sql.contains("JYLX IN"))
                t = &receipts;
            else if (r.sql.contains("1 = 0"))
                t = &empty;
            else if (!r.sql.contains("JE - SS"))
                return server.fail(RemoteFailure::Refused, "unexpected: " + r.sql);
            out->columns = t->columns;
            out->rows = t->rows;
            return true;
        };
        server.onCall = [this](const QString&, const QStringList&) { return answer; };
        // Counts up before returning, so the first batch number drawn is 5001.
        server.onNextval = [this](const QString&) { return ++counter; };
        // Built last, once the globals and the server's handlers are in place, because FormShow
        // runs straight away.
        form = std::make_unique<Tfrmqrnsdj>();
        form->FormShow();
    }
    ~SdjRun() {
        // The form is destroyed while frmqrndm still points at the data module; the pointer is
        // cleared before dm itself goes.
        form.reset();
        frmqrndm = nullptr;
        appdir.clear();
        sdjpch.clear();
    }
    void search(const QString& card = "K7") {
        form->edit_glhh->setText(card);
        form->btnqrnsfdjokClick();
    }
    // Takes effect with the next search; items already loaded in the form stay as they are.
    void setItems(const QVector<Item>& v) { items = itemTable(v); }
    // Types the received amount and presses Enter.
    void receive(const QString& amount) {
        form->edit_ssje->setText(amount);
        form->edit_ssjeKeyPress();
    }
    // Returns the argument lists of the booking calls in the order sent, leaving out calls of
    // other names.
    QVector<QStringList> yjsfCalls() const {
        QVector<QStringList> out;
        for (const auto& c : server.calls)
            if (c.first == "yjsf") out << c.second;
        return out;
    }
    ClientDataSet& list() { return dm.CdsQrnldzlcx; }
    // One character per row, x for ticked, so xx- means the first two of three items.
    QString ticks() {
        QString t;
        for (int r = 0; r < list().recordCount(); ++r) t += list().value(r, "JSBZ").toInt() == 1 ? 'x' : '-';
        return t;
    }
    // The QS column row by row: the open amount after loading, the share of the received sum after
    // allocation.
    QList<double> shares() {
        QList<double> q;
        for (int r = 0; r < list().recordCount(); ++r) q << list().value(r, "QS").toDouble();
        return q;
    }
    // The order of the members matters: dm takes the address of server, so server comes first, and
    // form comes last so that it is never left without the two.
    qrn::test::TempDir dir;
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm;
    Table customer, items = itemTable({}), receipts, empty = itemTable({});
    // The batch number answered to MAX(PCH). It equals the newest receipt, so 3002 is the batch an
    // ordinary user may cancel.
    Table latest = table({"PCH:float"}, {{3002.0}});
    // Y stands for a booking the server accepted; a test puts a message here to play a refusal.
    QString answer = QStringLiteral("Y");
    qint64 counter = 5000;
    std::unique_ptr<Tfrmqrnsdj> form;
};

}  // namespace

TEST(PaymentRules, CustomerSearchConditions) {
    struct Case {
        SdjSearchBy by;
        bool payments, allUnits;
        QString where, value;
        bool unit;
    };
    // Card numbers are matched exactly, addresses and names by prefix with % appended. Searching
    // across units drops the DH condition along with its parameter, payments restrict the
    // customers to LX 1 and 2, and no chosen field yields a query that finds nothing.
    for (const Case& c :
         std::vector<Case>{{SdjSearchBy::Card, false, false, "GLHH = :v AND DH = :dh", "K7", true},
                           {SdjSearchBy::Address, false, true, "DZ LIKE :v", "东街%", false},
                           {SdjSearchBy::Name, true, false, "MC LIKE :v AND LX IN (1, 2)", "张%", false},
                           {SdjSearchBy::None, false, true, "1 = 0", "", false}}) {
        const QString typed = c.by == SdjSearchBy::Address ? "东街" : c.by == SdjSearchBy::Name ? "张" : "K7";
        const SdjQuery q = sdjcustomerquery(c.by, typed, c.payments, "01", c.allUnits);
        EXPECT_TRUE(q.sql.endsWith("WHERE " + c.where)) << q.sql.toStdString();
        EXPECT_EQ(q.params.value("v").toString(), c.value);
        EXPECT_EQ(q.params.contains("dh"), c.unit);
    }
    // A tiny negative rounds to zero without keeping its minus sign.
    EXPECT_EQ(sdjmoney(-0.001), "0.00");
    EXPECT_EQ(sdjmoney(12.5), "12.50");
    // Surrounding blanks are ignored and text that is not a number counts as 0, so callers get a
    // value for whatever was typed.
    EXPECT_DOUBLE_EQ(sdjvalue(" 12.5 "), 12.5);
    EXPECT_DOUBLE_EQ(sdjvalue("abc"), 0);
}

TEST(PaymentForm, LoadingTicksEveryItemAndProposesTheTotal) {
    SdjRun run;
    run.customer.rows[0][7] = 15.0;  // YE
    // 30.004 is rounded to 30.00 and 50 less 20 already paid leaves 30, hence the proposed total
    // of 60.00.
    run.setItems({{11, 30.004, 0}, {12, 50, 20}});
    run.search();
    EXPECT_EQ(run.ticks(), "xx");
    EXPECT_EQ(run.shares(), (QList<double>{30.0, 30.0})) << "QS rounded to cents";
    EXPECT_EQ(run.form->lab_jke->text(), "15.00");
    EXPECT_EQ(run.form->lab_bcyj->text(), "60.00");
    EXPECT_EQ(run.form->edit_ssje->text(), "60.00");
    EXPECT_EQ(run.form->pp_qjzj->text(), "欠交总计:");
    // Receivable 60 less the proposed 60 less the balance 15 gives -15. Loading shows the credit
    // as a negative debt; the change of caption to 余额总计 comes with entering an amount.
    EXPECT_EQ(run.form->lab_ye->text(), "-15.00");
    EXPECT_EQ(run.form->DBG_ldzldj->column("QS")->title, "本次应收");
}

TEST(PaymentForm, AllocationOverTheTickedItems) {
    struct Case {
        const char* what;
        double ye;
        QString received;
        QString ticks;
        QList<double> qs;
        QString caption, closing;
    };
    // The balance and the received sum together are spent on the items from the top. With balance
    // 25 and 30 received, 55 covers 30 and 20 and leaves 5 for the third, so 100 - 55 = 45 stays
    // owed. With balance 10 and 100 received, the items take 100 and 10 is left as credit. A
    // negative sum ticks nothing and raises the debt to 110.
    for (const Case& c :
         std::vector<Case>{{"the third gets the rest", 0, "60", "xxx", {30, 20, 10}, "欠交总计:", "40.00"},
                           {"the first two exactly", 0, "50", "xx-", {30, 20, 0}, "欠交总计:", "50.00"},
                           {"a surplus is a credit", 10, "100", "xxx", {30, 20, 50}, "余额总计:", "10.00"},
                           {"the balance counts", 25, "30", "xxx", {30, 20, 5}, "欠交总计:", "45.00"},
                           {"nothing below zero", 0, "-10", "---", {0, 0, 0}, "欠交总计:", "110.00"}}) {
        SdjRun run;
        // Set before the search, since the search is what fetches the customer's balance.
        run.customer.rows[0][7] = c.ye;
        run.setItems({{11, 30, 0}, {12, 20, 0}, {13, 50, 0}});
        run.search();
        run.receive(c.received);
        EXPECT_EQ(run.ticks(), c.ticks) << c.what;
        EXPECT_EQ(run.shares(), c.qs) << c.what;
        EXPECT_EQ(run.form->pp_qjzj->text(), c.caption) << c.what;
        EXPECT_EQ(run.form->lab_ye->text(), c.closing) << c.what;
        // The column title changes from 本次应收 to 本次实收 once QS holds allocated shares instead of
        // open amounts.
        EXPECT_EQ(run.form->DBG_ldzldj->column("QS")->title, "本次实收");
    }
}

TEST(PaymentForm, DoubleClickTicksAtTheOpenAmount) {
    SdjRun run;
    run.setItems({{11, 30, 0}, {12, 50, 20}});
    run.search();
    // Record numbers start at 0, so this is the second item, with 50 - 20 = 30 open.
    run.list().setRecNo(1);
    run.form->DBG_ldzldjDblClick();
    EXPECT_EQ(run.ticks(), "x-");
    EXPECT_EQ(run.form->edit_ssje->text(), "30.00");
    EXPECT_EQ(run.form->lab_ye->text(), "30.00") << "receivable 60 less received 30";
    run.form->DBG_ldzldjDblClick();
    EXPECT_EQ(run.ticks(), "xx");
    // Ticking again restores the open amount of 30, not the full JE of 50.
    EXPECT_DOUBLE_EQ(run.list().value(1, "QS").toDouble(), 30);
    EXPECT_EQ(run.form->edit_ssje->text(), "60.00");
    EXPECT_EQ(run.form->lab_ye->text(), "0.00");

    // Entering the amount reloads the items; the focus a closing message box gives back does not.
    run.form->DBG_ldzldjDblClick();
    // The events are sent directly to choose the focus reason; sendEvent handles them before it
    // returns, so the ticks can be checked at once.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(run.form->edit_ssje, &back);
    EXPECT_EQ(run.ticks(), "x-");
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(run.form->edit_ssje, &tab);
    EXPECT_EQ(run.ticks(), "xx");
}

TEST(PaymentForm, SaveSendsTheTickedItemsUnderOneBatch) {
    SdjRun run;
    run.customer.rows[0][7] = 5.0;
    // The second item is a rebate of class J between two sales, placed there to show how it
    // affects the items after it.
    run.setItems({{11, 10, 0}, {12, 20, 0, "J", "返利"}, {13, 30, 0}, {14, 40, 0}});
    run.search();
    run.form->CB_fkfs->setCurrentText("转帐");
    run.receive("45");  // 5 + 45 covers 10 and 20, leaves 20 of 30, nothing for 40
    ASSERT_EQ(run.ticks(), "xxx-");
    // Forgets the queries made so far, so that the first one left at the end comes from the save.
    run.server.opens.clear();
    run.form->qrnsdjsaveClick();
    const QVector<QStringList> calls = run.yjsfCalls();
    ASSERT_EQ(calls.size(), 3);
    // The arguments are positional. Fields 9 and 10 hold the old balance 5 and the received 45,
    // field 11 this item's share, field 13 the action, field 15 the item's new state, and the last
    // two its class and type.
    EXPECT_EQ(calls[0], (QStringList{"5001",   "03/20/2024", "7",    "01",     "11", "D11", "1001",
                                     "纯净水", "03/01/2024", "5",    "45",     "10", "0",   "save",
                                     "xd",     "已结",       "转帐", "收银员", "",   "X",   "销售"}));
    // Balance and receipt go with the first call alone; repeating them would put the same 45 into
    // three bookings. Field 14 switches to jh at the rebate and stays there for item 13, although
    // that is an ordinary sale again.
    for (int i : {1, 2}) {
        EXPECT_EQ(calls[i][0], "5001") << "one batch";
        EXPECT_EQ(calls[i].mid(9, 4)[0] + calls[i][10] + calls[i][12], "000")
            << "only the first carries money";
        EXPECT_EQ(calls[i][14], "jh") << "the rebate and every item after it";
    }
    EXPECT_EQ(calls[1][11], "20");
    EXPECT_EQ(calls[1][15], "已结");
    // Item 13 gets 5 + 45 - 10 - 20 = 20 of its 30, so it is sent as still monthly, not as
    // settled.
    EXPECT_EQ(calls[2][11], "20");
    EXPECT_EQ(calls[2][15], "月结") << "30 less 20 stays open";
    EXPECT_EQ(sdjpch, "") << "a save empties the batch number";
    ASSERT_FALSE(run.server.opens.isEmpty());
    EXPECT_TRUE(run.server.opens.first().sql.contains("FROM QRNYHZL")) << "the search runs again";
}

TEST(PaymentForm, SaveEdgeCases) {
    {
        // Without an item the call carries key 0, the number 预收 and the working date in place of
        // the item's date. The share is 0 and the whole 80 appears again in field 12.
        SdjRun run;  // no open items: a prepayment of the whole amount
        run.search();
        run.receive("80");
        run.form->qrnsdjsaveClick();
        ASSERT_EQ(run.yjsfCalls().size(), 1);
        EXPECT_EQ(run.yjsfCalls()[0],
                  (QStringList{"5001",     "03/20/2024", "7",    "01",     "0", "预收", "1001",
                               "预收款项", "03/20/2024", "0",    "80",     "0", "80",   "save",
                               "xd",       "",           "现金", "收银员", "",  "",     ""}));
    }
    {
        SdjRun run;  // received 0: nothing sent
        run.setItems({{11, 30, 0}});
        run.search();
        run.form->edit_ssje->setText("");
        run.form->qrnsdjsaveClick();
        EXPECT_TRUE(run.yjsfCalls().isEmpty());
        // The amount is checked before a batch number is drawn, so a rejected save does not use
        // one up.
        EXPECT_TRUE(run.server.nextvals.isEmpty());
        ASSERT_EQ(run.ui.m.shown.size(), 1);
        EXPECT_EQ(run.ui.m.shown[0].text, "实收现金不能为零");
        EXPECT_EQ(run.ui.m.shown[0].seconds, 5);
    }
    {
        SdjRun run;  // items listed, none ticked: nothing sent, the list reloads
        run.setItems({{11, 30, 0}});
        run.search();
        run.form->DBG_ldzldjDblClick();
        // Setting the text alone does not run the allocation that Enter triggers, so the item
        // stays unticked.
        run.form->edit_ssje->setText("30");
        run.server.opens.clear();
        run.form->qrnsdjsaveClick();
        EXPECT_TRUE(run.yjsfCalls().isEmpty());
        EXPECT_FALSE(run.server.opens.isEmpty());
    }
    {
        SdjRun run;  // a refusal is shown and the next item still goes
        run.setItems({{11, 30, 0}, {12, 20, 0}});
        run.search();
        // The same answer is given to both calls, so the message appears twice: a refusal does not
        // end the loop over the items.
        run.answer = "日报表已经加锁,不能保存或取消收款...";
        run.form->qrnsdjsaveClick();
        EXPECT_EQ(run.yjsfCalls().size(), 2);
        EXPECT_EQ(run.ui.m.texts(), QStringList(2, run.answer));
    }
    {
        SdjRun run;  // no batch number to be had: nothing is booked
        run.setItems({{11, 30, 0}});
        run.search();
        // Replaces the counter after the form is built; 0 means that no number was obtained, and
        // the save stops before its first call.
        run.server.onNextval = [](const QString&) { return qint64(0); };
        run.form->qrnsdjsaveClick();
        EXPECT_TRUE(run.yjsfCalls().isEmpty());
        EXPECT_EQ(run.ui.m.texts(), QStringList{"收款批次号无法取得,请重试!"});
    }
}

TEST(PaymentForm, ReceiptVoucherNumberIsTheNextBatch) {
    SdjRun run;
    Tfrmreportqrn host;
    // Printing goes through this global, which is cleared at the end because host lives only as
    // long as the test.
    frmreportqrn = &host;
    QStringList printed;
    int voucherRows = -1;
    // The report variables are read inside the handler because the form clears them once the print
    // is done.
    host.setOutput([&](qrn::report::Report&, const QString& caption) {
        printed << caption + ":" + pstr_bbvar.ver3;
        voucherRows = run.dm.CdsQrnldzlcx1.recordCount();
        return true;
    });
    run.setItems({{11, 30, 0}, {12, 20, 0}, {13, 50, 0}});
    run.search();
    // 40 covers the first item's 30 and 10 of the second's 20, so two rows remain for the voucher.
    run.receive("40");  // the third item is unticked
    run.form->printreceipt();
    // Each print draws a new number and replaces the one kept before, which is why the save below
    // books under 5002 and not 5001.
    run.form->printreceipt();
    EXPECT_EQ(printed, (QStringList{"收款单:5001", "收款单:5002"}));
    EXPECT_EQ(voucherRows, 2) << "the voucher lists the ticked items";
    EXPECT_EQ(pstr_bbvar.ver1 + pstr_bbvar.ver3 + pstr_bbvar.ver6, "") << "variables cleared";
    run.form->qrnsdjsaveClick();
    ASSERT_EQ(run.yjsfCalls().size(), 2);
    EXPECT_EQ(run.yjsfCalls()[0][0], "5002") << "the save books under the printed number";
    frmreportqrn = nullptr;
}

TEST(PaymentForm, ListPrintsAndTheAutomaticPrintAllocatesFirst) {
    SdjRun run;
    pstr_xtcs.MC = "东街水站";
    Tfrmreportqrn host;
    frmreportqrn = &host;
    QStringList printed;
    // Takes the list print together with its variables; the automatic print arrives through
    // setReportOutput instead, captioned with the name in pstr_xtcs.MC.
    host.setOutput([&](qrn::report::Report&, const QString& caption) {
        printed << caption + ":" + pstr_bbvar.ver1 + "/" + pstr_bbvar.ver2 + "/" + pstr_bbvar.ver4;
        return true;
    });
    setReportOutput([&](qrn::report::Report&, const QString& caption) { printed << caption; });
    run.setItems({{11, 30, 0}, {12, 20, 0}});
    run.search();
    run.form->DTP_qrnsdj_from->setDate(QDate(2024, 3, 1));
    // The amount is set without Enter, so both items are still ticked when the list is printed.
    run.form->edit_ssje->setText("25");
    run.form->printlist();
    EXPECT_EQ(pstr_bbvar.ver1 + pstr_bbvar.ver2, "") << "ver1 and ver2 cleared";
    EXPECT_EQ(pstr_bbvar.ver4, "2024年03月01日");
    // Of the 25 the first item takes its share up to 30, which leaves nothing for the second.
    run.form->printauto();
    EXPECT_EQ(printed, (QStringList{"打印月结清单:25/收银员/2024年03月01日", "东街水站"}));
    EXPECT_EQ(run.ticks(), "x-") << "the automatic print allocated the 25 first";
    // The handler refers to the local list of captions, so it must be removed before the test
    // returns.
    setReportOutput(nullptr);
    frmreportqrn = nullptr;
}

TEST(PaymentForm, ModeSwitchAndCancelOfABatch) {
    SdjRun run;
    run.search();
    Tfrmqrnsdj& f = *run.form;
    // The same button switches both ways; in query mode its text 收款 names the mode it leads back
    // to. Saving and entering an amount are disabled there, and cancelling becomes possible.
    f.btnsdjcxClick();
    ASSERT_TRUE(f.querymode());
    EXPECT_EQ(f.btnsdjcx->text(), "收款");
    EXPECT_FALSE(f.qrnsdjsave->isEnabled());
    EXPECT_TRUE(f.btnsdjqx->isEnabled());
    EXPECT_FALSE(f.edit_ssje->isEnabled());
    EXPECT_FALSE(f.DBG_ldzldj->columnVisible("JE"));
    EXPECT_TRUE(f.DBG_ldzldj->columnVisible("PCH"));
    EXPECT_EQ(f.DBG_ldzldj->fieldWidth("XDHM"), 80);
    ASSERT_EQ(run.list().recordCount(), 2) << "the receipts, newest first";

    // The older batch 3001 by an ordinary user: refused.
    run.list().setRecNo(1);
    f.DBG_ldzldj->selectRow(1);
    run.ui.m.answers << true;
    f.btnsdjqxClick();
    EXPECT_TRUE(run.yjsfCalls().isEmpty());
    EXPECT_EQ(run.ui.m.texts(), QStringList{"不能取消以前收款!只能取消单号为:3002的记录!"});

    // The current row must be selected.
    run.ui.m.shown.clear();
    // Record 1 stays current, but without a selected row the cancel stops with a message.
    f.DBG_ldzldj->clearSelection();
    run.ui.m.answers << true;
    f.btnsdjqxClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"选择取消的收费记录! "});

    // The latest batch goes at once.
    run.list().setRecNo(0);
    f.DBG_ldzldj->selectRow(0);
    run.ui.m.answers << true;
    f.btnsdjqxClick();
    // A cancel names the batch and the customer, not single items: the date and the fields
    // describing an item or an amount are sent empty. The list keeps its 21 places, 4 + 9 + 2 + 4
    // + 2, because the arguments are positional.
    ASSERT_EQ(run.yjsfCalls().size(), 1);
    const QStringList cancel = run.yjsfCalls()[0];
    ASSERT_EQ(cancel.size(), 21);
    EXPECT_EQ(cancel.mid(0, 4), (QStringList{"3002", "", "7", "01"}));
    EXPECT_EQ(cancel.mid(4, 9), QStringList(9, ""));
    EXPECT_EQ(cancel.mid(13, 2), (QStringList{"cancel", "xd"}));
    EXPECT_EQ(cancel.mid(15, 4), QStringList(4, ""));
    EXPECT_EQ(cancel.mid(19), (QStringList{"X", "收款"}));

    // An administrator may cancel the older batch after the questions; "no" twice leaves it.
    pstr_user.DM = "ADMIN";
    run.list().setRecNo(1);
    f.DBG_ldzldj->selectRow(1);
    run.ui.m.questions.clear();
    // The answers are used in the order of the questions. The first yes confirms the cancel and
    // the second question is declined; the third answer then decides, so this round sends nothing
    // and the round ending in yes sends batch 3001.
    run.ui.m.answers = {true, false, false};
    f.btnsdjqxClick();
    EXPECT_EQ(run.yjsfCalls().size(), 1);
    EXPECT_EQ(run.ui.m.questions.size(), 3);
    // The record and the row are chosen again before the second attempt, so it does not depend on
    // where the first one left the list.
    run.list().setRecNo(1);
    f.DBG_ldzldj->selectRow(1);
    run.ui.m.answers = {true, false, true};
    f.btnsdjqxClick();
    ASSERT_EQ(run.yjsfCalls().size(), 2);
    EXPECT_EQ(run.yjsfCalls()[1][0], "3001");

    // No receipts: nothing to cancel.
    run.receipts.rows.clear();
    f.btnqrnsfdjokClick();
    run.ui.m.shown.clear();
    run.ui.m.answers << true;
    f.btnsdjqxClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{"无可取消的收费记录! "});

    f.btnsdjcxClick();
    EXPECT_FALSE(f.querymode());
    EXPECT_TRUE(f.qrnsdjsave->isEnabled());
    EXPECT_FALSE(f.btnsdjqx->isEnabled());
    EXPECT_TRUE(f.DBG_ldzldj->columnVisible("JE"));
    EXPECT_FALSE(f.DBG_ldzldj->columnVisible("PCH"));
}

TEST(PaymentForm, DirectionRetitlesAndPaymentsListSuppliers) {
    SdjRun run;
    run.form->edit_mc->setText("张");
    run.form->rb_mc->setChecked(true);
    run.form->rb_jh->setChecked(true);
    // Cleared so that the first query recorded next is the one started by changing the direction.
    run.server.opens.clear();
    run.form->rb_jhClick();
    EXPECT_EQ(run.form->DBG_ldzldj->column("JE")->title, "进货金额");
    EXPECT_EQ(run.form->DBG_ldzldj->column("SS")->title, "已付金额");
    ASSERT_FALSE(run.server.opens.isEmpty());
    EXPECT_TRUE(run.server.opens.first().sql.contains("MC LIKE :v AND LX IN (1, 2)"))
        << run.server.opens.first().sql.toStdString();
    // The datasets belong to the shared data module and outlive the form, so closing has to
    // deactivate both of them.
    run.form->close();
    EXPECT_FALSE(run.dm.CdsQrnyhzlcx.active());
    EXPECT_FALSE(run.dm.CdsQrnldzlcx.active());
}
