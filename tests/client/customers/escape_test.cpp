// Esc on the customer card, the call pop-up and the transaction list runs the closing steps of
// 退出 (a dialog's Esc ends it without a close event).
#include <gtest/gtest.h>

#include <QTest>

#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "ldzllist.h"
#include "widgetpick.h"
#include "yhzl.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class EscCloses : public ::testing::TestWithParam<Engine> {
  protected:
    void TearDown() override {
        deskflags() = DeskFlags{};
        pstr_bbdm = {};
    }
};

// Shows the form, presses Esc on it; true when it is gone.
bool escaped(QWidget& form) {
    if (!showActive(&form)) return false;
    QTest::keyClick(&form, Qt::Key_Escape);
    return !form.isVisible();
}

}  // namespace

TEST_P(EscCloses, CardPopupAndList) {
    QRN_START_CLIENT(sys, run);
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC) VALUES (7, 7, '01', 'K7', '甲')"), "");
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    ASSERT_TRUE(Openwithsql(y, "SELECT * FROM QRNYHZL WHERE HH = 7"));
    deskflags().yhzlopen = 1;
    {
        Tfrmqrnyhzl card;
        card.FormShow();
        EXPECT_TRUE(escaped(card));
        EXPECT_EQ(deskflags().yhzlopen, 0) << "the card's closing steps ran";
    }
    ClientDataSet& p = frmqrndm->CdsQrnpop;
    ASSERT_TRUE(Openwithsql(p, "SELECT * FROM QRNYHZL WHERE HH = 7"));
    {
        Tfrmqrnpop pop;
        EXPECT_TRUE(escaped(pop));
        EXPECT_FALSE(p.active());
    }
    run.addRow(700, 7, "D1", "销售", 20, QDate::currentDate());
    pstr_bbdm.BBDM = "ldzlrz";
    Tfrmqrnldzllist list;
    list.FormShow();
    list.btnldzlcxrzcxClick();
    ASSERT_TRUE(frmqrndm->CdsQrnldzlcx.active());
    EXPECT_TRUE(escaped(list));
    EXPECT_FALSE(frmqrndm->CdsQrnldzlcx.active());
}

INSTANTIATE_TEST_SUITE_P(Engines, EscCloses, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
