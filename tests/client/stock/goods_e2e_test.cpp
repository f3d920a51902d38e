// The goods form, its bill of material and a customer's lent goods, offscreen against a running
// system on both engines.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>

#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "masterdata.h"
#include "qrngrid.h"
#include "sessionlists.h"
#include "settings.h"
#include "wzzdmodel.h"
#include "wzzdmodelbom.h"
#include "yhzljj.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

// Drives the goods, bill-of-material and lent-goods forms by calling their click handlers, then
// checks both the client's data sets and the stored rows. QRN_START_CLIENT brings up sys and run
// for a test; run.db executes direct SQL, run.one reads one value back and run.ui.m collects the
// messages shown. The forms work on data sets reached through the global frmqrndm, and the goods
// form takes its table from the global pstr_bbdm, so BBDM is set before that form is built. Rows
// inserted by direct SQL reach the client only through a later query or loadwzzd.
class GoodsForms : public ::testing::TestWithParam<Engine> {};

// Keeps the rows' current order, so a comparison covers order and count as well as the codes; an
// empty data set gives an empty list.
QStringList codes(ClientDataSet& ds) {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) out << ds.value(r, "SPCODE").toString();
    return out;
}

}  // namespace

TEST_P(GoodsForms, AddingSearchingDefaultsAndHeadings) {
    QRN_START_CLIENT(sys, run);
    ClientDataSet& g = frmqrndm->CdsQrnwzzdmodel;
    pstr_bbdm.BBDM = "wzzdmodel";
    Tfrmwzzdmodel form;
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "物资编码");
    EXPECT_TRUE(form.btnwzzdmodelbom->isHidden()) << "a shop unit has no bill of material";
    EXPECT_EQ(form.cb_lb->count(), 3);
    EXPECT_FALSE(form.DBG_wzzdmodel->columnVisible("BBCOL1")) << "slot columns start hidden";
    // The box does not reveal the slot columns as a whole: BBTITLE2 appears while BBCOL9 stays
    // hidden.
    form.cb_fd->setChecked(true);
    EXPECT_TRUE(form.DBG_wzzdmodel->columnVisible("BBTITLE2"));
    EXPECT_FALSE(form.DBG_wzzdmodel->columnVisible("BBCOL9"));

    // No goods at all: the proposed code is empty.
    const int before = g.recordCount();
    form.btnwzzdmodeladdClick();
    ASSERT_EQ(g.recordCount(), before + 1);
    EXPECT_EQ(g.text("SPCODE"), "");
    // Removes the row with the empty code and saves, so that it is not among the rows sent by the
    // next save.
    form.btnwzzdmodeldelClick();
    form.btnwzzdmodelsaveClick();

    // The twenty expense codes, then the largest code decides the next one.
    form.btnwzzdmodelfyClick();
    form.btnwzzdmodelsaveClick();
    // An empty message list is the sign of success, since a refused save shows kSaveError as
    // further down; the joined texts appear in the failure output.
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNWZZDMODEL WHERE LB = '费用类' AND UNIT = '元'").toInt(), 20);
    EXPECT_EQ(run.one("SELECT BBTITLE14 FROM QRNWZZDMODEL WHERE SPCODE = '9016'").toString(), "付换水差价");
    // Here the slot number equals the code's last two digits: 9016 gives 16.
    EXPECT_EQ(run.one("SELECT BBCOL14 FROM QRNWZZDMODEL WHERE SPCODE = '9016'").toInt(), 16);
    form.btnwzzdmodeladdClick();
    // The next code is the largest plus one, 9020 + 1 = 9021. The row is found in the table with
    // no save click in between, so adding has already written it, with 桶 as its unit.
    EXPECT_EQ(run.one("SELECT UNIT FROM QRNWZZDMODEL WHERE SPCODE = '9021'").toString(), "桶");
    EXPECT_TRUE(run.ui.m.shown.isEmpty());

    // A second set of default codes breaks the unique code: the save is refused and kept.
    form.btnwzzdmodelfyClick();
    form.btnwzzdmodelsaveClick();
    EXPECT_EQ(run.ui.m.texts(), QStringList{kSaveError});
    EXPECT_GT(g.changeCount(), 0);
    // The refused rows are still pending; without dropping them a later save would send the same
    // duplicate codes again.
    g.cancelUpdates();
    run.ui.m.shown.clear();

    // Enter: the code's first digit sets the unit, then the next row.
    for (int n = 1; n <= 22; ++n)
        ASSERT_EQ(run.db->exec("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB) VALUES (?, ?, ?, '个', "
                               "'产成品')",
                               {5000 + n, QString("1%1").arg(n, 3, 10, QChar('0')), QString("品牌%1").arg(n)}),
                  "");
    // Stored with 个 so that the change to 箱 is visible. The rows above run from 1001 to 1022,
    // because arg(n, 3, 10, '0') pads 1 to 001 and 22 to 022.
    ASSERT_EQ(run.db->exec("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT) VALUES (6001, '2001', '支装', '个')"), "");
    // The leading blank must not matter, and the match is on the beginning of the code: 1002 also
    // contains a 2 but is not found.
    form.edit_spcode->setText(" 2");
    form.btnwzzdmodelcxClick();
    ASSERT_EQ(codes(g), QStringList{"2001"});
    form.DBG_wzzdmodelEnter();
    EXPECT_EQ(g.value(0, "UNIT").toString(), "箱");

    // Headings: a list filtered by name numbers its own rows; over 20 brands share slot 20.
    form.rb_spname->setChecked(true);
    form.edit_spname->setText("品牌2");
    form.btnwzzdmodelcxClick();
    ASSERT_EQ(codes(g), QStringList({"1002", "1020", "1021", "1022"}));
    form.btnwzzdmodelbtClick();
    // Row 1 is 1020. Within the four filtered rows it is the second and gets 2; over the whole
    // list further down it gets 20.
    EXPECT_EQ(g.value(1, "BBCOL9").toInt(), 2);
    // Drops the numbers made from the filtered list before the whole list is numbered and saved.
    g.cancelUpdates();
    form.rb_spcode->setChecked(true);
    // An empty code lifts the filter. Brand 20 then keeps slot 20 under its own name, while brand
    // 22 gets the same slot number with kOver20Brands as title.
    form.edit_spcode->setText("");
    form.btnwzzdmodelcxClick();
    form.btnwzzdmodelbtClick();
    form.btnwzzdmodelsaveClick();
    EXPECT_EQ(run.one("SELECT BBCOL13 FROM QRNWZZDMODEL WHERE SPCODE = '1020'").toInt(), 20);
    EXPECT_EQ(run.one("SELECT BBTITLE1 FROM QRNWZZDMODEL WHERE SPCODE = '1020'").toString(), "品牌20");
    EXPECT_EQ(run.one("SELECT BBTITLE12 FROM QRNWZZDMODEL WHERE SPCODE = '1022'").toString(), kOver20Brands);
    EXPECT_EQ(run.one("SELECT BBCOL2 FROM QRNWZZDMODEL WHERE SPCODE = '1022'").toInt(), 20);
    // The heading run gives 2001 no slot number, so the column stays NULL and not 0.
    EXPECT_TRUE(run.one("SELECT BBCOL1 FROM QRNWZZDMODEL WHERE SPCODE = '2001'").isNull());

    // Closing reloads the goods lists and writes the grid widths.
    form.close();
    EXPECT_FALSE(g.active());
    // 1022 was inserted by direct SQL after the client had started, so finding it here shows that
    // the list was read again.
    EXPECT_TRUE(frmqrndm->cds_wzzd.locate("SPCODE", {"1022"}));
    EXPECT_EQ(readini("Wzzdmodel_DBG_wzzdmodel_BZ", "x", "PCGRIDCOL.INI"), "170");
}

TEST_P(GoodsForms, WorksUnitBillOfMaterial) {
    QRN_START_CLIENT(sys, run);
    ASSERT_EQ(run.db->exec("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB) VALUES (1, '1001', '桶装水', '桶', "
                           "'产成品'), (2, '5001', '桶盖', '个', '原材料')"),
              "");
    // The two rows went in by direct SQL, so the goods lists are read again before the forms use
    // them.
    loadwzzd();
    // With this unit the bill-of-material button shows and the class list has 12 entries, against
    // 3 for the shop unit of the first test.
    pstr_user.DH = "@1";
    pstr_bbdm.BBDM = "wzzdmodel";
    Tfrmwzzdmodel form;
    form.FormShow();
    EXPECT_FALSE(form.btnwzzdmodelbom->isHidden());
    EXPECT_EQ(form.cb_lb->count(), 12);

    Tfrmwzzdmodelbom bom("1001", "桶装水");
    bom.FormShow();
    bom.btnbomaddClick();
    ASSERT_EQ(bom.dbl_spcodebom->count(), 1) << "materials only";
    bom.dbl_spcodebom->setCurrentIndex(0);
    // QComboBox does not emit activated when the index is set from code, so the test emits it to
    // run what a user's choice would.
    bom.dbl_spcodebom->activated(0);
    EXPECT_EQ(frmqrndm->CdsQrnwzzdbom.text("spcodebom_drop"), "桶盖");
    bom.btnbomsaveClick();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT SPCODEBOM FROM QRNWZZDMODELBOM WHERE SPCODE = '1001'").toString(), "5001");
    // Nothing was entered for SL, so the 1 comes from the form.
    EXPECT_DOUBLE_EQ(run.one("SELECT SL FROM QRNWZZDMODELBOM WHERE SPCODE = '1001'").toDouble(), 1);
    // SPNAME holds the product's name, not that of the material 桶盖.
    EXPECT_EQ(run.one("SELECT SPNAME FROM QRNWZZDMODELBOM WHERE SPCODE = '1001'").toString(), "桶装水");
}

TEST_P(GoodsForms, LentGoodsOfTheCurrentCustomer) {
    QRN_START_CLIENT(sys, run);
    ASSERT_EQ(run.db->exec("INSERT INTO QRNWZZDMODEL (XH, SPCODE, SPNAME, UNIT, LB) VALUES (1, '3001', '立温机', '台', "
                           "'产成品')"),
              "");
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZL (XH, HH, DH, GLHH, MC) VALUES (9, 9, '01', 'A009', '王家')"), "");
    // Same customer number 9 but unit 02, so the form has to filter by unit as well as by
    // customer.
    ASSERT_EQ(run.db->exec("INSERT INTO QRNYHZLJJ (XH, HH, DH, SPCODE, HXPD, HXDATE) VALUES (1, 9, '02', '3001', 30, ?)",
                           {QDate::currentDate().addDays(-40)}),
              "");
    loadwzzd();
    // The form works for the current row of this data set, so customer 9 is opened before the form
    // is built.
    ASSERT_TRUE(Openwithsql(frmqrndm->CdsQrnyhzl, "SELECT * FROM QRNYHZL WHERE HH = 9"));
    ClientDataSet& jj = frmqrndm->CdsQrnyhzljj;
    // The argument ends up in JJBZ of the rows added here.
    Tfrmyhzljj form("喜");
    form.FormShow();
    EXPECT_EQ(jj.recordCount(), 0) << "another unit's rows stay out";
    form.btnyhzljjaddClick();
    // static_cast checks nothing: the field must really have a combo box, and DJ and HXPD below a
    // line edit.
    auto* product = static_cast<QComboBox*>(form.editor("SPCODE"));
    product->setCurrentIndex(product->findData("3001"));
    product->activated(product->currentIndex());
    EXPECT_EQ(jj.text("SPNAME"), "立温机");
    auto* price = static_cast<QLineEdit*>(form.editor("DJ"));
    price->setText("25.5");
    auto* pd = static_cast<QLineEdit*>(form.editor("HXPD"));
    pd->setText("30");
    form.btnyhzljjsaveClick();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT JJBZ FROM QRNYHZLJJ WHERE DH = '01' AND HH = 9").toString(), "喜");
    EXPECT_EQ(run.one("SELECT SPNAME FROM QRNYHZLJJ WHERE DH = '01' AND HH = 9").toString(), "立温机");
    EXPECT_DOUBLE_EQ(run.one("SELECT DJ FROM QRNYHZLJJ WHERE DH = '01' AND HH = 9").toDouble(), 25.5);
    EXPECT_EQ(run.one("SELECT JJDATA FROM QRNYHZLJJ WHERE DH = '01' AND HH = 9").toDate(), QDate::currentDate());
    // Interval 30, never changed: due, drawn red.
    EXPECT_EQ(form.DBG_yhzljj->rowStyle(0).background, QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(Engines, GoodsForms, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
