/*
 * Builds one logged-in client session on a fixture server and takes it down again, with helpers
 * that write test rows straight into the system's database. The constructor clears the
 * process-wide client state, points it at a temporary folder, logs in and creates the window;
 * start() then shows it, which runs the start-up. Rows and settings that the start-up reads must
 * therefore be put in place between the two. Globals such as appdir and frmqrndm belong to one run
 * at a time, because the destructor clears them.
 */
#include "deskrun.h"

#include <gtest/gtest.h>


#include "definevar.h"
#include "deskflags.h"
#include "formopeners.h"
#include "inifile.h"
#include "login.h"
#include "passwordstore.h"
#include "settings.h"

namespace qrn::client::test {

DeskRun::DeskRun(const qrn::test::ServerFixture& sys, bool started) {
    resetSession();
    clearSettings();
    formOpeners() = FormOpeners{};
    clearDeskFlags();
    appdir = dir.path();
    sys.trustIn(appdir);
    qputenv("XDG_CONFIG_HOME", (dir.path() + "config").toUtf8());
    setSecretStoreEnabled(false);
    qputenv("QRN_PORT", QByteArray::number(sys.port()));
    qrn::writeinistr(appdir, "来电选择", "9");  // no caller-ID device here
    db = sys.database();
    dm = std::make_unique<Tfrmqrndm>();
    frmqrndm = dm.get();
    EXPECT_EQ(connecthost("127.0.0.1"), "Y");
    EXPECT_EQ(loginuser("ADMIN", qrn::test::ServerFixture::kAdminPassword), "Y");
    EXPECT_EQ(initsession("init"), "");
    loginbz = "Y";
    win = std::make_unique<Tfrmqrnmain>();
    win->useDataModule(dm.get());
    if (started) start();
}

DeskRun::~DeskRun() {
    // The window goes first because it was given a plain pointer to the data module, and the
    // global pointer is cleared before the module it names is freed.
    win.reset();
    frmqrndm = nullptr;
    dm.reset();
    formOpeners() = FormOpeners{};
    appdir.clear();
    mainshown = 0;
    qunsetenv("QRN_PORT");
    qunsetenv("XDG_CONFIG_HOME");
}

void DeskRun::start(bool waitForIndex) {
    mainshown = 0;
    win->FormShow();
    if (waitForIndex) this->waitForIndex();
}

bool DeskRun::waitForIndex() {
    win->desk().finishIndexLoad();
    EXPECT_FALSE(win->desk().indexLoading()) << "the customer index did not come";
    return !win->desk().indexLoading();
}

void DeskRun::sql(const QString& statement, const QVariantList& params) {
    ASSERT_EQ(db->exec(statement, params), "") << statement.toStdString();
}

QVariant DeskRun::one(const QString& query, const QVariantList& params) {
    db::ResultSet rs;
    EXPECT_EQ(db->select(query, params, &rs), "") << query.toStdString();
    // A query without rows gives an invalid QVariant, so toInt() on it is 0, the same as a real
    // zero.
    return rs.rows.isEmpty() ? QVariant() : rs.rows[0][0];
}

void DeskRun::customer(int hh, const QString& glhh, const QString& dhhm, const QString& mc,
                       const QString& extra, const QVariantList& extraValues) {
    QString cols = "XH, HH, GLHH, DH, LX, MC, DZ, DHHM, DY, FKFS, YDSL, AQCS, LOCKED";
    QString marks = "?, ?, ?, '01', 0, ?, '东街1号', ?, '城东区', '月结', 0, 0, 0";
    // The key hh fills both XH and HH, and mc comes before dhhm to follow the column list, not the
    // parameter order.
    QVariantList v{hh, hh, glhh, mc, dhhm};
    sql("INSERT INTO QRNYHZL (" + cols + ") VALUES (" + marks + ")", v);
    if (!extra.isEmpty())
        sql("UPDATE QRNYHZL SET " + extra + " WHERE HH = " + QString::number(hh), extraValues);
}

void DeskRun::select(const QString& glhh) {
    ASSERT_TRUE(dm->CdsQrnyhzlindex.locate("GLHH", {glhh}));
    win->desk().DBG_YhzlCellClick();
}

void DeskRun::line(int xh, int hh, const QString& djhm, const QString& jylx, const QDate& day, int rzbz,
                   const QString& jsr) {
    sql("INSERT INTO QRNLDZL (XH, HH, DH, DJHM, JYLX, JYDATA, RZBZ, JSR, DJLX, DJLXSM, SPCODE, SPNAME, SL, "
        "JE, SS, "
        "LOCKED, FKFS) VALUES (?, ?, '01', ?, ?, ?, ?, ?, 'X', '正下单', '1001', '桶装水', 1, 10, 10, 0, "
        "'现金')",
        {xh, hh, djhm, jylx, day, rzbz, jsr});
}

}  // namespace qrn::client::test
