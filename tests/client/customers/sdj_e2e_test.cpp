// Payment registration against a running system on both engines: a receipt spread over three
// open items and booked by the server, the surplus kept as the customer's balance, the receipts
// listed and the batch cancelled again.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "customerrun.h"
#include "definevar.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnsdj.h"
#include "sdjrules.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class PaymentsE2E : public ::testing::TestWithParam<Engine> {
  protected:
    void TearDown() override { sdjpch.clear(); }
};

// Customer 7 (card K7) of unit 01 with three posted monthly items of 30, 20 and 50.
void seed(CustomerRun& run) {
    ASSERT_EQ(run.db->exec("UPDATE DUAL SET GID = 5000"), "");
    ASSERT_EQ(
        run.db->exec(
            "INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC, LX, YE) VALUES (7, 7, '01', 'K7', '张三', 0, 0)"),
        "");
    const QDate day = QDate::currentDate().addDays(-3);
    int n = 0;
    for (double je : {30.0, 20.0, 50.0}) {
        ASSERT_EQ(
            run.db->exec(
                "INSERT INTO QRNLDZL (XH, HH, DH, GLHH, MC, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, "
                "DJ, JE, SS, JYDATA, RZBZ, LOCKED, JSR) VALUES (?, 7, '01', 'K7', '张三', ?, 'X', "
                "'销售', '月结', '1001', '纯净水', 1, ?, ?, 0, ?, 3, 0, '管理员')",
                {700 + n, "D" + QString::number(n), je, je, day.addDays(n)}),
            "");
        ++n;
    }
}

}  // namespace

TEST_P(PaymentsE2E, ReceiptBookedListedAndCancelled) {
    QRN_START_CLIENT(sys, run);
    seed(run);
    ClientDataSet& list = frmqrndm->CdsQrnldzlcx;
    Tfrmqrnsdj form;
    form.FormShow();
    form.edit_glhh->setText("K7");
    form.btnqrnsfdjokClick();
    ASSERT_EQ(list.recordCount(), 3);
    form.edit_ssje->setText("60");
    form.edit_ssjeKeyPress();
    form.qrnsdjsaveClick();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();

    auto settled = [&](int xh) {
        return run.one("SELECT FKFS FROM QRNLDZL WHERE XH = ?", {xh}).toString().trimmed() + ":" +
               QString::number(run.one("SELECT SS FROM QRNLDZL WHERE XH = ?", {xh}).toDouble());
    };
    EXPECT_EQ(settled(700), "已结:30");
    EXPECT_EQ(settled(701), "已结:20");
    EXPECT_EQ(settled(702), "月结:10");
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNLDZL WHERE HH = 7 AND JYLX = '收款'").toInt(), 3)
        << "one receipt row per item";
    EXPECT_EQ(run.one("SELECT COUNT(DISTINCT PCH) FROM QRNLDZL WHERE HH = 7 AND JYLX = '收款'").toInt(), 1);
    EXPECT_DOUBLE_EQ(run.one("SELECT SUM(SS) FROM QRNLDZL WHERE HH = 7 AND JYLX = '收款'").toDouble(), 60);
    EXPECT_DOUBLE_EQ(run.one("SELECT SUM(TC) FROM QRNLDZL WHERE HH = 7 AND JYLX = '收款'").toDouble(), 60);
    ASSERT_EQ(list.recordCount(), 1) << "the search ran again: only the rest of 50 is open";
    EXPECT_DOUBLE_EQ(list.value("QS").toDouble(), 40);

    // A second receipt of 55 pays the rest and leaves 15 on the customer's balance.
    form.edit_ssje->setText("55");
    form.edit_ssjeKeyPress();
    EXPECT_EQ(form.pp_qjzj->text(), "余额总计:");
    form.qrnsdjsaveClick();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(settled(702), "已结:50");
    EXPECT_DOUBLE_EQ(run.one("SELECT YE FROM QRNYHZL WHERE HH = 7").toDouble(), 15);

    // The receipts, newest first; the latest batch is cancelled.
    form.btnsdjcxClick();
    ASSERT_TRUE(form.querymode());
    ASSERT_EQ(list.recordCount(), 4);
    EXPECT_EQ(list.text("PCH"),
              QString::number(run.one("SELECT MAX(PCH) FROM QRNLDZL WHERE HH = 7").toDouble()));
    form.DBG_ldzldj->selectRow(0);
    run.ui.m.answers << true;
    form.btnsdjqxClick();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(settled(702), "月结:10");
    EXPECT_DOUBLE_EQ(run.one("SELECT YE FROM QRNYHZL WHERE HH = 7").toDouble(), 0);
    EXPECT_EQ(list.recordCount(), 3) << "the list shows the first batch only";

    // Another station cancels that batch first: this form's cancel then changes nothing and
    // says so (it once set the balance to 0).
    QString other;
    ASSERT_TRUE(frmqrndm->server().call("yjsf", sdjcancelcall(list, false), &other));
    ASSERT_EQ(other, "Y");
    ASSERT_EQ(run.db->exec("UPDATE QRNYHZL SET YE = 33 WHERE HH = 7"), "");
    form.DBG_ldzldj->selectRow(0);
    run.ui.m.answers << true << true;
    QTest::mouseClick(form.btnsdjqx, Qt::LeftButton);
    ASSERT_EQ(run.ui.m.shown.size(), 1);
    EXPECT_TRUE(run.ui.m.shown[0].text.contains("未作任何修改")) << run.ui.m.shown[0].text.toStdString();
    EXPECT_DOUBLE_EQ(run.one("SELECT YE FROM QRNYHZL WHERE HH = 7").toDouble(), 33);
    form.close();
    EXPECT_FALSE(list.active());
}

INSTANTIATE_TEST_SUITE_P(Engines, PaymentsE2E, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
