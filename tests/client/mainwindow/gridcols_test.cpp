// The grid layout file of the main window: every default entry written at the first start, and a
// damaged entry that leaves the grids after it in their designed layout.
#include <gtest/gtest.h>

#include "definevar.h"
#include "inifile.h"
#include "qrngrid.h"
#include "qrnmain.h"
#include "settings.h"
#include "testdb.h"

using namespace qrn::client;

namespace {

struct Folder {
    Folder() { appdir = dir.path(); }
    ~Folder() { appdir.clear(); }
    QString entry(const QString& key) const {
        return qrn::IniFile(dir.path() + kGridColIni).value(key, "substr");
    }
    bool has(const QString& key) const {
        return qrn::IniFile(dir.path() + kGridColIni).sections().contains(key);
    }
    qrn::test::TempDir dir;
};

}  // namespace

TEST(MainGridLayout, FirstStartWritesEveryDefaultEntry) {
    Folder f;
    Tfrmqrnmain w;
    ASSERT_TRUE(w.loadgridcol());
    const struct {
        const char* key;
        const char* value;
    } expected[] = {
        {"qrnmain_DBG_Yhzl_COL0", "DH"},         {"qrnmain_DBG_Yhzl_COL10", "SSDATE"},
        {"qrnmain_DBG_Yhzl_DHHM", "250"},        {"qrnmain_DBG_Yhzl_FKFS", "32"},
        {"qrnmain_DBG_ldls_COL9", "SSY"},        {"qrnmain_DBG_ldls_COL11", "SCTIM"},
        {"qrnmain_DBG_ldlsDZ", "220"},           {"qrnmain_DBG_ldzl_COL0", "DH"},
        {"qrnmain_DBG_ldzl_COL6", "JYLX  "},     {"qrnmain_DBG_ldzl_COL24", "DJ"},
        {"qrnmain_DBG_ldzlBZ", "200"},           {"qrnmain_DBG_ldzlSSY", "46"},
        {"qrnmain_DBG_qrnjylxhzlistglhh", "50"}, {"qrnmain_DBG_qrnjylxhzlistbz", "60"},
        {"qrnmain_DBG_ldzlhzlistsphmto", "65"},  {"qrnmain_DBG_ldzlhzlistbz", "50"},
    };
    for (const auto& e : expected) EXPECT_EQ(f.entry(e.key), e.value) << e.key;
    EXPECT_FALSE(f.has("qrnmain_DBG_ldls_COL10"));
    // 11 + 11 entries of the index, 11 + 11 of the call list, 25 + 25 of the history, 12 and 13
    // widths of the two lists.
    EXPECT_EQ(qrn::IniFile(f.dir.path() + kGridColIni).sections().size(), 119);
    EXPECT_EQ(w.DBG_Ldzl->column("HTS")->title, "第一品牌回桶|数量");
    EXPECT_EQ(w.DBG_ldlscs->fieldOrder(), w.DBG_ldls->fieldOrder());

    // What the grids show is what a later start reads back.
    w.DBG_Yhzl->setFieldWidth("MC", 123);
    w.DBG_Yhzl->moveFieldTo("DHHM", 0);
    ASSERT_TRUE(w.savegridcol());
    Tfrmqrnmain again;
    ASSERT_TRUE(again.loadgridcol());
    EXPECT_EQ(again.DBG_Yhzl->fieldAt(0), "DHHM");
    EXPECT_EQ(again.DBG_Yhzl->fieldWidth("MC"), 123);
}

TEST(MainGridLayout, DamagedWidthLeavesTheLaterGridsAsDesigned) {
    Folder f;
    qrn::writeinistr(appdir, "qrnmain_DBG_Yhzl_MC", "140", kGridColIni);
    qrn::writeinistr(appdir, "qrnmain_DBG_ldlsSM", "abc", kGridColIni);
    qrn::writeinistr(appdir, "qrnmain_DBG_ldzl_COL0", "DJHM", kGridColIni);
    qrn::writeinistr(appdir, "qrnmain_DBG_ldzlBZ", "20", kGridColIni);
    Tfrmqrnmain w;
    EXPECT_FALSE(w.loadgridcol());
    EXPECT_EQ(w.DBG_Yhzl->fieldWidth("MC"), 140);  // before the damaged entry
    EXPECT_EQ(w.DBG_Ldzl->fieldAt(0), "DH");       // after it: as designed
    EXPECT_EQ(w.DBG_Ldzl->fieldWidth("BZ"), 200);
    EXPECT_FALSE(f.has("qrnmain_DBG_qrnjylxhzlistglhh"));
}
