/*
 * Logs a desk client in to a running server as ADMIN and gives tests direct access to the same
 * database for preparing and checking rows. The constructor connects, logs in and loads the
 * session in that order, stops at the first step that fails and leaves the reason in problem.
 * addRow and one bypass the client, so an added row shows up there only after a new query. The
 * destructor takes back the global pointer, the program folder and the environment variables.
 */
#include "customerrun.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "dataaccess.h"
#include "definevar.h"
#include "login.h"
#include "passwordstore.h"
#include "qrngrid.h"
#include "settings.h"

namespace qrn::client::test {

CustomerRun::CustomerRun(const qrn::test::ServerFixture& sys) {
    resetSession();
    clearSettings();
    appdir = dir.path();
    sys.trustIn(appdir);
    qputenv("XDG_CONFIG_HOME", (dir.path() + "config").toUtf8());
    setSecretStoreEnabled(false);
    // connecthost is given just the address, so the port has to be in the environment before the
    // call.
    qputenv("QRN_PORT", QByteArray::number(sys.port()));
    dm = std::make_unique<Tfrmqrndm>();
    frmqrndm = dm.get();
    db = sys.database();
    if (connecthost(QStringLiteral("127.0.0.1")) != QLatin1String("Y"))
        problem = QStringLiteral("no connection");
    else if (loginuser(QStringLiteral("ADMIN"), qrn::test::ServerFixture::kAdminPassword) !=
             QLatin1String("Y"))
        problem = QStringLiteral("login refused");
    else
        problem = initsession(QStringLiteral("init"));
    ui.m.shown.clear();
}

CustomerRun::~CustomerRun() {
    // Cleared first, so that nothing reaches the data module through the global while it is being
    // destroyed.
    frmqrndm = nullptr;
    dm.reset();
    appdir.clear();
    qunsetenv("QRN_PORT");
    qunsetenv("XDG_CONFIG_HOME");
}

void CustomerRun::addRow(double xh, double hh, const QString& djhm, const QString& jylx, double je,
                         const QDate& day, int rzbz, const QString& jsr, const QString& dh) {
    const QString e = db->exec(
        "INSERT INTO QRNLDZL (XH, HH, DH, DJHM, DJLX, JYLX, FKFS, SPCODE, SPNAME, SL, DJ, JE, SS, JYDATA, "
        "RZBZ, "
        "LOCKED, JSR) VALUES (?, ?, ?, ?, 'X', ?, '现金', '1001', '纯净水', 1, ?, ?, ?, ?, ?, 0, ?)",
        {xh, hh, dh, djhm, jylx, je, je, je, day, rzbz, jsr});
    EXPECT_EQ(e, "") << e.toStdString();
}

QVariant CustomerRun::one(const QString& sql, const QVariantList& params) {
    qrn::db::ResultSet rs;
    EXPECT_EQ(db->select(sql, params, &rs), "") << sql.toStdString();
    return rs.rows.isEmpty() ? QVariant() : rs.rows[0][0];
}

void clickTitle(const qrn::grid::QrnGrid& grid, const QString& field, Qt::KeyboardModifiers modifiers) {
    const QHeaderView* h = grid.horizontalHeader();
    // sectionViewportPosition already allows for horizontal scrolling; the extra 5 pixels land
    // inside the title and off its left edge.
    const QPoint at(h->sectionViewportPosition(grid.sectionOf(field)) + 5, 5);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, modifiers, at);
}

}  // namespace qrn::client::test
