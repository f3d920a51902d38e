// Seat mode over real seat rows in QRNBZDM, on both engines.
#include <gtest/gtest.h>

#include "ddl.h"
#include "fakedesk.h"
#include "inifile.h"
#include "qtprint.h"
#include "seatpath.h"
#include "tables.h"

using namespace qrn::callerid;
using namespace qrn::test;

namespace {

// Runs the seat path against a real table. SetUp() fills QRNBZDM with five seats, lends the
// database to FakeDesk through its SQL callbacks, writes the seat condition to the ini file and
// opens the paths with choice "4". The tests then call the timer function themselves and look at
// the rows handed over and the columns left behind.
class SeatTest : public ::testing::TestWithParam<qrn::db::Engine> {
  protected:
    void SetUp() override {
        db_ = std::make_unique<TestDb>(GetParam());
        QRN_SKIP_NO_DB(*db_);
        qrn::db::Database& db = *db_->db();
        const auto engine = GetParam() == qrn::db::Engine::SQLite ? qrn::schema::SchemaEngine::SQLite
                                                                  : qrn::schema::SchemaEngine::PostgreSQL;
        ASSERT_EQ(db.exec(createTableSql(*qrn::schema::findTable(QStringLiteral("QRNBZDM")), engine)),
                  QString());
        const QVariantList rows[] = {
            {1, "S1", "13912345678", 5001, "", "启用"},
            {2, "S2", "0", 0, "", "启用"},                           // nobody waiting
            {3, "S3", "12345", 5003, "", "启用"},                    // too short: left alone
            {4, "O'B", "13800001111", 5004, "20240101001", "启用"},  // ordered by himself
            {5, "X1", "13700001111", 5005, "", "启用"},              // another station's seat
        };
        for (const QVariantList& r : rows) {
            // X1 alone gets another BM, so the condition BM = 'SEAT' selects the other four seats
            // and X1 shows whether a statement reaches too far.
            const QString bm =
                r[1].toString() == QLatin1String("X1") ? QStringLiteral("OTHER") : QStringLiteral("SEAT");
            ASSERT_EQ(
                db.exec(
                    QStringLiteral(
                        "INSERT INTO QRNBZDM (XH, BM, DM, BZ, DJ, DJHM, QYBZ) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {r[0], bm, r[1], r[2], r[3], r[4], r[5]}),
                QString());
        }
        // Hands rows over as maps keyed by column name. Failed selects count in selects too, so a
        // count of 0 means that no query was tried.
        desk.openSql = [&db, this](const QString& sql, QList<QVariantMap>* out) {
            ++selects;
            qrn::db::ResultSet rs;
            if (!db.select(sql, {}, &rs).isEmpty()) return false;
            for (int r = 0; r < rs.rows.size(); ++r) {
                QVariantMap row;
                for (int c = 0; c < rs.columns.size(); ++c) row[rs.columns[c].name] = rs.rows[r][c];
                out->append(row);
            }
            return true;
        };
        // "Y" stands for success; a failure returns the database's error text in its place.
        desk.exeSql = [&db](const QString& sql) {
            const QString err = db.exec(sql);
            return err.isEmpty() ? QStringLiteral("Y") : err;
        };
        qrn::writeinistr(dir.path(), QStringLiteral("座席号码"), QStringLiteral("BM = 'SEAT'"));
        CallerIdSettings s = desk.settings(dir.path());
        s.choice = QStringLiteral("4");
        desk.paths().open(s);
    }

    // A column name cannot be bound as a parameter, so it is put into the text, while the seat is
    // bound and "O'B" needs no quoting. A seat that is not found gives an empty string.
    QString column(const QString& seat, const char* name) {
        qrn::db::ResultSet rs;
        EXPECT_EQ(
            db_->db()->select(QStringLiteral("SELECT %1 FROM QRNBZDM WHERE DM = ?").arg(QLatin1String(name)),
                              {seat}, &rs),
            QString());
        return rs.rows.isEmpty() ? QString() : rs.rows[0][0].toString();
    }

    TempDir dir;
    FakeDesk desk;
    std::unique_ptr<TestDb> db_;
    int selects = 0;
};

// Of the five seats two qualify: S2 holds "0", S3 is too short and X1 is outside the condition.
// The rows carry 5001 and 5004 from DJ, not keys of the desk's counter, and the filled DJHM of O'B
// becomes the note.
TEST_P(SeatTest, WaitingCallersAreHandedOverWithTheirKeysAndCleared) {
    EXPECT_TRUE(desk.paths().seat().isRunning());
    desk.paths().seat().timcallidTimer();
    ASSERT_EQ(desk.rows.size(), 2u);
    EXPECT_EQ(desk.rows[0].dhhm, QStringLiteral("来:13912345678 "));
    EXPECT_EQ(desk.rows[0].xh, 5001);
    EXPECT_EQ(desk.rows[0].note, QString());
    EXPECT_EQ(desk.rows[1].xh, 5004);
    EXPECT_EQ(desk.rows[1].note, QStringLiteral("客户已自助下单"));
    EXPECT_EQ(column(QStringLiteral("S1"), "BZ"), QStringLiteral("0"));
    // Compared as a number, so that "0" and "0.0" both pass whichever way an engine returns the
    // column.
    EXPECT_EQ(column(QStringLiteral("S1"), "DJ").toDouble(), 0);
    // The quote in this seat's name must not break the statement that clears its row.
    EXPECT_EQ(column(QStringLiteral("O'B"), "BZ"), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("S3"), "BZ"), QStringLiteral("12345"));
    EXPECT_EQ(column(QStringLiteral("X1"), "BZ"), QStringLiteral("13700001111"));

    // The rows are cleared, so the next tick hands nothing over again; the busy flag is not read.
    desk.busy = true;
    desk.paths().seat().timcallidTimer();
    EXPECT_EQ(desk.rows.size(), 2u);
    desk.paths().close();
    EXPECT_FALSE(desk.paths().seat().isRunning());
}

// The toggle takes the caption shown and returns the next one. "上线" goes with QYBZ "启用", so
// pressing it writes "停用" to the selected seats and gives "离线"; pressing again restores both. X1
// keeps its value throughout.
TEST_P(SeatTest, OnlineButtonFollowsTheSeatRows) {
    EXPECT_EQ(desk.paths().seatButtonCaption(), QStringLiteral("上线"));
    EXPECT_EQ(desk.paths().toggleSeatOnline(QStringLiteral("上线")), QStringLiteral("离线"));
    EXPECT_EQ(column(QStringLiteral("S1"), "QYBZ"), QStringLiteral("停用"));
    EXPECT_EQ(column(QStringLiteral("X1"), "QYBZ"), QStringLiteral("启用"));
    EXPECT_EQ(desk.paths().seatButtonCaption(), QStringLiteral("离线"));
    EXPECT_EQ(desk.paths().toggleSeatOnline(QStringLiteral("离线")), QStringLiteral("上线"));
    EXPECT_EQ(column(QStringLiteral("S1"), "QYBZ"), QStringLiteral("启用"));
}

// The condition is replaced after open(), so the tick has to read the ini file anew to see it.
TEST_P(SeatTest, DefaultConditionSelectsNoSeat) {
    qrn::writeinistr(dir.path(), QStringLiteral("座席号码"), QStringLiteral("0"));
    desk.paths().seat().timcallidTimer();
    // Checked before the caption is asked for, so the count covers just open() and the tick.
    EXPECT_EQ(selects, 0);
    EXPECT_TRUE(desk.rows.empty());
    EXPECT_EQ(desk.paths().seatButtonCaption(), QStringLiteral("离线"));
}

// Runs the tests above once for every engine that engines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, SeatTest, ::testing::ValuesIn(engines()), engineParamName);

}  // namespace
