// The filter dialog's terms and conditions: quotes in values, bad numbers and dates, hand-edited
// conditions, and the logic words over the column descriptions of a table.
#include "filterdialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "definevar.h"
#include "fakes.h"
#include "filterterms.h"
#include "qrndm.h"
#include "qtwait.h"

using namespace qrn::client;
using namespace qrn::client::test;

TEST(FilterTerms, ValuesNeverChangeTheCondition) {
    struct Case {
        const char *col, *type, *op, *value, *term, *error;
    };
    const Case cases[] = {
        {"mc", "varchar", "等于", "张", "MC Like  '张%'", ""},
        {"MC", "VARCHAR2", "在其中", "O'Brien", "MC Like '%O''Brien%'", ""},
        {"MC", "CHAR", "像", "x", "MC Like '%x%'", ""},
        {"MC", "VARCHAR", "大于", "a' OR '1'='1", "MC > 'a'' OR ''1''=''1'", ""},
        {"MC", "VARCHAR", "不等于", "  ", "MC IS NULL", ""},
        {"MC", "VARCHAR", "; DROP", "x", "", "操作符无效!"},
        {"YE", "NUMBER", "大于等于", "12.5", "YE >= 12.5", ""},
        {"YE", "NUMBER", "等于", "", "YE = 0", ""},
        {"YE", "NUMBER", "小于", "-5", "YE < -5", ""},
        {"YE", "NUMBER", "等于", "1e17", "YE = 100000000000000000", ""},
        {"YE", "NUMBER", "等于", "0.1", "YE = 0.1", ""},
        {"YE", "NUMBER", "大于", "-0.25", "YE > -0.25", ""},
        {"YE", "NUMBER", "等于", "1 OR 1=1", "", "值必须是数字!"},
        {"YE", "NUMBER", "等于", "abc", "", "值必须是数字!"},
        {"YE", "NUMBER", "在其中", "1", "", "操作符无效!"},
        {"KHDATE", "DATE", "小于", "3/5/2026", "KHDATE < '2026-03-05'", ""},
        {"KHDATE", "DATE", "小于", "2026-03-05') OR (1=1", "", "值必须是日期(月/日/年)!"},
        {"PIC", "BLOB", "等于", "x", "", ""},
    };
    for (const auto& c : cases) {
        QString term = "old";
        EXPECT_EQ(buildwhereterm(c.col, c.type, QString::fromUtf8(c.op), QString::fromUtf8(c.value), &term),
                  QString::fromUtf8(c.error))
            << c.value;
        EXPECT_EQ(term, QString::fromUtf8(c.term)) << c.value;
    }
}

TEST(FilterTerms, HandEditedConditionsAreChecked) {
    const QStringList cols = {"MC", "YE", "DH"};
    EXPECT_EQ(checkWhere("(MC Like '%a;b%') and (YE > 3) or not (DH IS NULL)", cols), "");
    EXPECT_EQ(checkWhere("DH IN ('01', '02')", cols), "");
    // Negative and fractional numbers, as the terms write them.
    EXPECT_EQ(checkWhere("((YE < -5) or (YE > -.5) or (YE = 100000000000000000))", cols), "");
    EXPECT_NE(checkWhere("YE < - 5 -", cols), "");
    EXPECT_NE(checkWhere("MC = 'a'; DELETE FROM QRNYHZL", cols), "");
    EXPECT_NE(checkWhere("MC = (SELECT MM FROM YGZL)", cols), "");
    EXPECT_NE(checkWhere("MM = 'x'", cols), "") << "not a column of the table";
    EXPECT_NE(checkWhere("MC = 'open", cols), "");
}

// A desk on a stand-in server whose column descriptions of QRNYHZL are rows.
struct FilterDesk {
    explicit FilterDesk(const QVector<QVariantList>& columns) {
        frmqrndm = &dm;
        server.tables["PTablecolumn"] = table({"TNAME", "CNAME", "CLABEL", "COLTYPE"}, columns);
    }
    ~FilterDesk() { frmqrndm = nullptr; }
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm{nullptr, &server};
};

TEST(FilterDialog, LogicWordsBuildTheCondition) {
    FilterDesk desk({{"QRNYHZL", "MC", "客户名称", "VARCHAR"}, {"QRNYHZL", "YE", "余额", "NUMBER"}});
    MessengerScope& ui = desk.ui;
    Tfrmfilter f;
    f.SetTableName("qrnyhzl");
    EXPECT_EQ(f.CB_Table->count(), 1);
    EXPECT_EQ(f.CB_Table->currentText(), "QRNYHZL");
    f.tableChanged();
    ASSERT_EQ(f.CB_Field->count(), 2);
    EXPECT_EQ(f.CB_Opertor->count(), 8) << "a text column offers the eight text operators";

    f.Edit_Value->setText("张");
    f.CB_Opertion->setCurrentText("并且");
    f.logicEnter();
    f.CB_Field->setCurrentIndex(1);
    f.columnChanged();
    EXPECT_EQ(f.CB_Opertor->count(), 6);
    f.CB_Opertor->setCurrentText("大于");
    f.Edit_Value->setText("abc");
    f.CB_Opertion->setCurrentText("确认");
    f.logicEnter();
    EXPECT_EQ(ui.m.texts(), QStringList{kNotANumber});
    EXPECT_EQ(f.GetReturn(), 0);
    f.Edit_Value->setText("100");
    f.logicEnter();
    EXPECT_EQ(f.GetReturn(), 1);
    EXPECT_EQ(f.GetWhereSyntax(), "((MC Like '%张%') and (YE > 100))");

    // A hand-edited memo is checked when confirmed; "取消" gives -1.
    f.M_where->setPlainText("YE > 1; DELETE FROM QRNYHZL");
    f.btnokClick();
    EXPECT_EQ(f.GetWhereSyntax(), "((MC Like '%张%') and (YE > 100))");
    f.btncancelClick();
    EXPECT_EQ(f.GetReturn(), -1);

    Tfrmfilter empty;
    empty.SetTableName("");
    EXPECT_EQ(empty.CB_Table->count(), 1);
}

// Entering a box drops its list even when the window is not active at that moment (as the dialog
// opens, or while a list or another window has the activation): the list drops when it comes back.
TEST(FilterDialog, ListsDropWhenTheWindowComesBack) {
    FilterDesk desk({{"QRNYHZL", "YE", "余额", "NUMBER"}});
    QWidget other;
    other.show();
    Tfrmfilter f;
    f.SetTableName("qrnyhzl");
    f.show();
    f.activateWindow();
    QRN_WAIT_FOR(f.CB_Field->view()->isVisible());
    QTest::keyClick(f.CB_Field->view(), Qt::Key_Return);
    QRN_WAIT_FOR(!f.CB_Field->view()->isVisible());

    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(f.CB_Field, Qt::Key_Return);  // into the operator box while another window is active
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QRN_WAIT_FOR(f.CB_Opertor->view()->isVisible());
}
