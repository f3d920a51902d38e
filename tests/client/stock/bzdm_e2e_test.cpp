// The code-table form: seeding an empty category, the pick lists, the SMS phrase picker and the
// shared settings, offscreen against a running system on both engines.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "bzdmwh.h"
#include "customerrun.h"
#include "dataaccess.h"
#include "definevar.h"
#include "qrndm.h"
#include "sessionlists.h"
#include "settings.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {
class CodeTableForm : public ::testing::TestWithParam<Engine> {};
}  // namespace

TEST_P(CodeTableForm, EmptyCategoryIsSeededOnceAndPickListsAlwaysFilled) {
    QRN_START_CLIENT(sys, run);
    ASSERT_EQ(run.db->exec("DELETE FROM QRNBZDM WHERE BM IN ('JYLX', 'GCJYLXKT')"), "");
    ClientDataSet& ds = frmqrndm->CdsQrnbzdm;
    for (int round = 0; round < 2; ++round) {
        pstr_bbdm.BBDM = "JYLX";
        Tfrmbzdmwh form;
        form.FormShow();
        EXPECT_EQ(ds.recordCount(), 77);
        EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNBZDM WHERE BM = 'JYLX'").toInt(), 77);
        EXPECT_EQ(run.one("SELECT DM FROM QRNBZDM WHERE BM = 'JYLX' AND BH = 1").toString(), "1 ");
        EXPECT_EQ(run.one("SELECT DM FROM QRNBZDM WHERE BM = 'JYLX' AND BH = 10").toString(), "10");
        EXPECT_EQ(form.smPicks.size(), 77);
        form.close();
    }
    // Rows in table order: the keys follow the seed's order.
    EXPECT_EQ(run.one("SELECT BH FROM QRNBZDM WHERE BM = 'JYLX' ORDER BY XH").toInt(), 1);

    // A category with one row of the user's own gets no seed rows, but the pick lists.
    ASSERT_EQ(run.db->exec("INSERT INTO QRNBZDM (XH, BM, BH, DM, SM) VALUES (-9, 'GCJYLXKT', 1, '1', '自己')"), "");
    pstr_bbdm.BBDM = "GCJYLXKT";
    Tfrmbzdmwh kt;
    kt.FormShow();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(kt.smPicks.size(), 18);
    kt.btnbzdmaddClick();
    kt.btnbzdmsaveClick();
    EXPECT_TRUE(run.ui.m.shown.isEmpty()) << run.ui.m.texts().join("|").toStdString();
    EXPECT_EQ(run.one("SELECT COUNT(*) FROM QRNBZDM WHERE BM = 'GCJYLXKT' AND DM = '0'").toInt(), 1);
}

TEST_P(CodeTableForm, PhrasePickerAndSharedSettings) {
    QRN_START_CLIENT(sys, run);
    ASSERT_EQ(run.db->exec("DELETE FROM QRNBZDM WHERE BM = 'SMS'"), "");
    QString picked;
    setSmsPhraseTarget([&](const QString& p) { picked = p; });
    pstr_bbdm.BBDM = "SMSSELECT";
    {
        Tfrmbzdmwh form;
        form.FormShow();
        EXPECT_FALSE(form.btnbzdmadd->isEnabled());
        EXPECT_EQ(frmqrndm->CdsQrnbzdm.recordCount(), 22) << "the picker seeds the phrases too";
        ASSERT_GT(form.LB_sm->count(), 1);
        EXPECT_EQ(form.LB_sm->item(0)->text(), "所有");
        const QString group = form.LB_sm->item(1)->text();
        form.LB_smClick(group);
        for (int r = 0; r < frmqrndm->CdsQrnbzdm.recordCount(); ++r)
            EXPECT_EQ(frmqrndm->CdsQrnbzdm.value(r, "SM").toString(), group);
        form.DBG_otherDblClick();
        EXPECT_EQ(picked, frmqrndm->CdsQrnbzdm.text("BZ"));
        EXPECT_FALSE(picked.isEmpty());
    }
    setSmsPhraseTarget(nullptr);

    // Closing the settings mode makes a changed setting take effect.
    pstr_bbdm.BBDM = "PC.INI";
    Tfrmbzdmwh pc;
    pc.FormShow();
    ClientDataSet& ds = frmqrndm->CdsQrnbzdm;
    ASSERT_TRUE(ds.locate("SM", {"日程安排"}));
    ds.setValue("DM", "1");
    pc.btnbzdmsaveClick();
    pc.close();
    EXPECT_EQ(setting("日程安排"), "1");
}

INSTANTIATE_TEST_SUITE_P(Engines, CodeTableForm, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
