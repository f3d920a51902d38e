// The SQL window: who may open it, statements sent as typed and told apart by their first key
// word, comment marks; the about lines.
#include "sqlwindow.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "definevar.h"
#include "fakes.h"
#include "qrndm.h"
#include "settings.h"
#include "sqlexplorer.h"

using namespace qrn::client;
using namespace qrn::client::test;

// Tries the text functions on their own, then the window over a fake server that notes what is
// sent. The same user is first refused, then let in by one menu row, and runs an update, a failing
// delete and a query through one button. The global frmqrndm has to point at the test's data
// module meanwhile and is cleared at the end.
TEST(SqlWindow, TextKindAndComments) {
    EXPECT_EQ(joinSqlText({"select * from t", "// old line", "  //indented comment", "where u = 'http://x'"}),
              " select * from t where u = 'http://x'");
    struct Case {
        const char* sql;
        bool query;
    };
    const Case cases[] = {{" select 1", true},
                          {"(SELECT 1)", true},
                          {"INSERT INTO T SELECT * FROM U", false},
                          {"UPDATE T SET A = 'SELECT'", false},
                          {"", false}};
    for (const auto& c : cases) EXPECT_EQ(isQueryText(c.sql), c.query) << c.sql;
    // Each call adds or takes off one pair of slashes, so "//b" becomes "////b" and comes back as
    // "//b". Only a mark at the very start of the line is taken off: " //b" stays.
    EXPECT_EQ(commentLines({"a", "//b"}), QStringList({"//a", "////b"}));
    EXPECT_EQ(uncommentLines({"////a", " //b", "c"}), QStringList({"//a", " //b", "c"}));
}

TEST(SqlWindow, OnlyAdministratorsAndGrantHoldersRunStatementsAsTyped) {
    MessengerScope ui;
    FakeServer server;
    Tfrmqrndm dm(nullptr, &server);
    frmqrndm = &dm;
    resetSession();
    pstr_user.DM = "U1";
    server.tables["USERMENU"] = table({"MENUID"}, {});
    ASSERT_TRUE(dm.CdsUsermenu.open());
    EXPECT_FALSE(canOpenSqlWindow());
    opensqlexplorer(nullptr);
    EXPECT_EQ(ui.m.texts(), QStringList{kSqlWindowRefused});

    server.tables["USERMENU"] = table({"MENUID"}, {{"qrnmain_help10"}});
    // The dataset is closed and opened again to read the changed table; the right is looked up in
    // its rows.
    dm.CdsUsermenu.close();
    ASSERT_TRUE(dm.CdsUsermenu.open());
    EXPECT_TRUE(canOpenSqlWindow());

    QStringList sent;
    server.onCall = [&](const QString& m, const QStringList& a) -> QString {
        sent << m + ":" + a.value(0);
        return a.value(0).contains("bad") ? "no such table: bad" : "Y";
    };
    Tfrmsqlexplorer w;
    ui.m.shown.clear();
    w.mem_sql->setPlainText("update qrnyhzl set mc = 'abc'\n// where 1 = 0");
    w.sqlexplorer_btnrunClick();
    w.mem_sql->setPlainText("delete from bad");
    w.sqlexplorer_btnrunClick();
    // The marked line is dropped before sending, so the update goes out without its condition. The
    // blank after the colon is the one joinSqlText puts before each kept line.
    EXPECT_EQ(sent, QStringList({"exesql: update qrnyhzl set mc = 'abc'", "exesql: delete from bad"}));
    EXPECT_EQ(ui.m.texts(), QStringList({"OK", "no such table: bad"}));

    server.tables["FROM QRNYHZL"] = table({"XH:float", "MC"}, {{1.0, "abc"}});
    w.mem_sql->setPlainText("select * from qrnyhzl where mc = 'abc'");
    w.sqlexplorer_btnrunClick();
    ASSERT_EQ(w.results.size(), 1);
    EXPECT_EQ(server.opens.last().sql, " select * from qrnyhzl where mc = 'abc'");
    EXPECT_EQ(dm.CdsResult.recordCount(), 1);
    // Closing the result window also closes the shared CdsResult behind it.
    w.results[0]->close();
    EXPECT_FALSE(dm.CdsResult.active());
    delete w.results[0];
    frmqrndm = nullptr;
}
