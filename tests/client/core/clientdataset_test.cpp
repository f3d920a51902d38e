// The client dataset over a fake provider: reading in packets, browsing, the change log and its
// application by XH, filters, indexes, lookup fields and copies of data.
#include "clientdataset.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "fakes.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::wire::ChangeKind;

namespace {

// Rows XH, DJHM, DH, SL of QRNLDZL.
Table ldzl(int n) {
    // SL runs 1, 2, 0 over and over, so five rows have SL 1, 2, 0, 1, 2; DJHM is the row number
    // padded to three digits, D001 onwards. Many expected values below are worked out from this.
    QVector<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({double(i), QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("01"),
                     double(i % 3)});
    return table({"xh:float", "djhm", "dh", "sl:float"}, rows);
}

class DataSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.tables.insert("QRNLDZL", ldzl(5));
        ds.setRemote(&server);
        ds.setProviderName("PQrnldzl");
        ds.setCommandText("SELECT * FROM QRNLDZL");
    }
    // Reads through the view: filtered-out rows are missing, the index order shows, and with
    // packets only rows read so far are included.
    QStringList column(const QString& field) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) out << ds.value(r, field).toString();
        return out;
    }
    // Declared ahead of ds, to which its address is given, so it is destroyed after it.
    FakeServer server;
    ClientDataSet ds{"CdsQrnldzl"};
};

}  // namespace

TEST_F(DataSetTest, OpensOnFirstRowAndBrowsesToTheEnd) {
    ASSERT_TRUE(ds.open()) << ds.lastError().toStdString();
    EXPECT_EQ(server.opens[0].provider, "PQrnldzl");
    EXPECT_TRUE(server.opens[0].hasSql);
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_TRUE(ds.bof());
    EXPECT_TRUE(ds.hasField("XH")) << "field names without regard to case";
    QStringList seen;
    // eof() is not yet true on the last row; it takes a next() that finds nothing further. That is
    // why the loop still sees D005 and recNo() ends at 4, counted from 0.
    for (ds.first(); !ds.eof(); ds.next()) seen << ds.text("DJHM");
    EXPECT_EQ(seen, QStringList({"D001", "D002", "D003", "D004", "D005"}));
    EXPECT_EQ(ds.recNo(), 4) << "next at the end stays on the last row";
    EXPECT_EQ(ds.text("xh"), "5");
}

TEST_F(DataSetTest, EmptyAndFailedOpens) {
    server.tables["QRNLDZL"] = ldzl(0);
    ASSERT_TRUE(ds.open());
    // An empty dataset is open with no current row: recNo() is -1, both ends hold at once, edit()
    // refuses and reading gives null.
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof() && ds.bof());
    EXPECT_EQ(ds.recNo(), -1);
    EXPECT_FALSE(ds.edit());
    EXPECT_TRUE(ds.value("XH").isNull());

    server.failNext(RemoteFailure::Refused, "no such column: SPCODEX");
    // A failed open also closes what was open before: the dataset is active up to this call.
    EXPECT_FALSE(ds.open());
    EXPECT_FALSE(ds.active());
    EXPECT_EQ(ds.lastFailure(), RemoteFailure::Refused);
    EXPECT_EQ(ds.lastError(), "no such column: SPCODEX");
}

TEST_F(DataSetTest, PacketsAreReadWhenTheRowsAreReached) {
    server.tables["QRNLDZL"] = ldzl(25);
    ds.setPacketRecords(10);
    ASSERT_TRUE(ds.open());
    EXPECT_EQ(ds.recordCount(), 10);
    EXPECT_TRUE(ds.hasMore());
    // Row 9 is the last of the first ten read, so next() from here has to fetch rows 11 to 20.
    ds.setRecNo(9);
    ds.next();
    EXPECT_EQ(ds.recordCount(), 20) << "moving past the last row read reads the next packet";
    EXPECT_EQ(ds.recNo(), 10);
    EXPECT_EQ(ds.text("DJHM"), "D011");
    ds.last();
    EXPECT_EQ(ds.recordCount(), 25);
    EXPECT_FALSE(ds.hasMore());
    EXPECT_TRUE(ds.eof());

    // Closing a dataset with rows left unread gives its cursor back.
    ASSERT_TRUE(ds.open());
    // The second open got cursor 2. The first was read to its end and is not in the list, so only
    // a cursor with rows left needs closing.
    const qint64 cursor = 2;
    ds.close();
    EXPECT_EQ(server.closedCursors, QList<qint64>{cursor});
}

// A connection whose second fetched page breaks the protocol when it is decoded.
class BrokenSecondPage : public FakeServer {
  public:
    // Passes each page on, but swaps the second one for a decoder that reports failure. Pages are
    // counted from the first fetch after open(): with 35 rows in tens, open() reads 1-10, page one
    // is 11-20 and page two, the broken one, is 21-30.
    bool fetchRest(qint64 cursor, int packet, const std::function<void(FetchedPage&&)>& page) override {
        int n = 0;
        return FakeServer::fetchRest(cursor, packet, [&](FetchedPage&& p) {
            if (++n == 2)
                p = [](qrn::wire::FetchResult*, QString* e) {
                    *e = QStringLiteral("row 3 is not a list");
                    return false;
                };
            page(std::move(p));
        });
    }
};

TEST_F(DataSetTest, ReadingEveryPageKeepsOrderAndStopsAtABrokenPage) {
    BrokenSecondPage broken;
    for (FakeServer* remote : {&server, static_cast<FakeServer*>(&broken)}) {
        remote->tables["QRNLDZL"] = ldzl(35);
        ds.setRemote(remote);
        ds.setPacketRecords(10);
        ASSERT_TRUE(ds.open());
        ds.setRecNo(3);
        const bool whole = remote == &server;
        EXPECT_EQ(ds.fetchAll(), whole);
        // Also after the failure nothing more is promised: the rest is given up, so a caller must
        // go by the result of fetchAll() and not by hasMore().
        EXPECT_FALSE(ds.hasMore());
        EXPECT_EQ(ds.recNo(), 3) << "the current row stays";
        // The rows before the broken page (21-30) stay, in order; those after it are dropped with it.
        const QStringList djhm = column("DJHM");
        ASSERT_EQ(djhm.size(), whole ? 35 : 20);
        for (int i = 0; i < djhm.size(); ++i)
            EXPECT_EQ(djhm[i], QStringLiteral("D%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        if (!whole) {
            EXPECT_EQ(ds.lastFailure(), RemoteFailure::Connection);
            EXPECT_EQ(ds.lastError(), "broken answer from the server: row 3 is not a list");
        }
    }
}

TEST_F(DataSetTest, ChangeLogSendsInsertsAllColumnsChangesOnlyWhatChangedDeletesByXh) {
    ASSERT_TRUE(ds.open());
    ds.setRecNo(1);  // XH 2
    ds.setValue("SL", 7.0);
    ds.setValue("XH", 200.0);  // a changed key: the change still goes by the old XH
    ASSERT_TRUE(ds.post());
    ds.setRecNo(2);  // XH 3: changed and changed back is no change
    ds.setValue("SL", 99.0);
    ds.post();
    // XH 3 was read with SL 0 (3 % 3), so this puts the row back to what the server has, and it
    // drops out of the log.
    ds.setValue("SL", 0.0);
    ds.post();
    ds.setRecNo(3);  // XH 4: changed, then deleted: a delete by its XH
    ds.setValue("DJHM", "X");
    ds.post();
    ds.deleteRecord();
    ASSERT_TRUE(ds.append());
    ds.setValue("XH", 900.0);
    ds.setValue("DJHM", "NEW");
    ds.post();
    ASSERT_TRUE(ds.insert());  // inserted and deleted again: nothing to send
    ds.setValue("XH", 901.0);
    ds.post();
    ds.deleteRecord();
    // Update of XH 2, delete of XH 4 and insert of XH 900; the undone edit of XH 3 and the row 901
    // that came and went count for nothing.
    EXPECT_EQ(ds.changeCount(), 3);

    const ApplyOutcome o = ds.applyUpdates(0);
    EXPECT_TRUE(o.ok());
    ASSERT_EQ(server.applies.size(), 1);
    const auto& r = server.applies[0];
    EXPECT_EQ(r.provider, "PQrnldzl");
    EXPECT_EQ(r.sql, "SELECT * FROM QRNLDZL");
    EXPECT_EQ(r.maxerrors, 0);
    ASSERT_EQ(r.changes.size(), 3);
    EXPECT_EQ(r.changes[0].kind, ChangeKind::Update);
    EXPECT_EQ(r.changes[0].xh.toDouble(), 2.0);
    // Field names are in lower case, and DJHM and DH are left out because they did not change. The
    // new XH travels as a value, while xh of the change keeps the old one to find the row.
    EXPECT_EQ(r.changes[0].values, (QVariantMap{{"sl", 7.0}, {"xh", 200.0}}));
    EXPECT_EQ(r.changes[1].kind, ChangeKind::Delete);
    EXPECT_EQ(r.changes[1].xh.toDouble(), 4.0);
    EXPECT_EQ(r.changes[2].kind, ChangeKind::Insert);
    EXPECT_EQ(r.changes[2].xh.toDouble(), 900.0);
    EXPECT_EQ(r.changes[2].values.size(), 4) << "an insert carries every column";
    EXPECT_TRUE(r.changes[2].values.value("dh").isNull());
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.recordCount(), 5);

    // Nothing left: no request.
    EXPECT_TRUE(ds.applyUpdates(0).ok());
    EXPECT_EQ(server.applies.size(), 1);
}

TEST_F(DataSetTest, RefusedRowsStayInTheLog) {
    ASSERT_TRUE(ds.open());
    for (int row : {0, 1, 2}) {
        ds.setRecNo(row);
        ds.setValue("SL", 50.0 + row);
        ds.post();
    }
    // The fake refuses the change at index 1, counted from 0, which is XH 2. With maxerrors 0 it
    // reports nothing applied, otherwise 3 - 1 = 2.
    server.onApply = [](const qrn::wire::ApplyRequest& r, qrn::wire::ApplyResult* out) {
        out->errors.append({1, "记录不存在或已被其他用户修改"});
        out->applied = r.maxerrors == 0 ? 0 : int(r.changes.size()) - 1;
        return true;
    };
    // Allowing no error: the server kept nothing, so everything stays.
    ApplyOutcome o = ds.applyUpdates(0);
    EXPECT_EQ(o.errorCount, 1);
    EXPECT_EQ(o.applied, 0);
    EXPECT_EQ(ds.changeCount(), 3);
    // Counting no errors: the two applied rows leave the log, the refused one stays.
    o = ds.applyUpdates(-1);
    EXPECT_EQ(server.applies.last().maxerrors, -1);
    EXPECT_EQ(o.applied, 2);
    EXPECT_EQ(o.messages, QStringList{"记录不存在或已被其他用户修改"});
    EXPECT_EQ(ds.changeCount(), 1);

    // A transport failure keeps everything.
    server.onApply = nullptr;
    server.failNext(RemoteFailure::Connection, "the connection to the server was lost");
    o = ds.applyUpdates(0);
    EXPECT_EQ(o.failure, RemoteFailure::Connection);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_EQ(ds.changeCount(), 1);
    // With onApply cleared the fake accepts again, and a row that was refused earlier goes out
    // with the next request on its own.
    o = ds.applyUpdates(-1);
    ASSERT_EQ(server.applies.last().changes.size(), 1);
    EXPECT_EQ(server.applies.last().changes[0].xh.toDouble(), 2.0) << "the row refused before";
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(DataSetTest, NewRowWithoutKeyIsNeverSent) {
    ASSERT_TRUE(ds.open());
    ds.append();
    ds.setValue("XH", 0.0);
    ds.setValue("DJHM", "ZERO");
    ds.post();
    // An XH of 0 counts as no key. The row is refused before any request is made, and as maxerrors
    // 0 allows no error, nothing goes to the server.
    ApplyOutcome o = ds.applyUpdates(0);
    EXPECT_EQ(o.errorCount, 1);
    EXPECT_EQ(o.messages, QStringList{kNoKeyRefusal});
    EXPECT_TRUE(server.applies.isEmpty());
    EXPECT_EQ(ds.changeCount(), 1);

    // With errors not counted the other changes go, the keyless row stays.
    ds.first();
    ds.setValue("SL", 5.0);
    ds.post();
    // The server sees just the edit of XH 1; the keyless row is held back and is what remains in
    // the log.
    o = ds.applyUpdates(-1);
    ASSERT_EQ(server.applies.size(), 1);
    EXPECT_EQ(server.applies[0].changes.size(), 1);
    EXPECT_EQ(server.applies[0].changes[0].kind, ChangeKind::Update);
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST_F(DataSetTest, CancelRestoresRowsAndCancelUpdatesTheLog) {
    ASSERT_TRUE(ds.open());
    // Writing a value starts the edit by itself; no edit() is needed before it.
    ds.setValue("DJHM", "EDITED");
    ds.cancel();
    EXPECT_EQ(ds.text("DJHM"), "D001");
    ds.insert();
    EXPECT_EQ(ds.recordCount(), 6);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 5);

    ds.setValue("DJHM", "EDITED");
    ds.post();
    ds.setRecNo(4);
    ds.deleteRecord();
    ds.append();
    ds.setValue("XH", 77.0);
    ds.post();
    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.recordCount(), 5);
    // Only presence is checked, since a restored row comes back at the end and not in its old
    // place.
    EXPECT_TRUE(column("DJHM").contains("D001"));
    EXPECT_TRUE(column("DJHM").contains("D005"));
}

TEST_F(DataSetTest, FilterNarrowsTheVisibleRows) {
    ASSERT_TRUE(ds.open());
    ASSERT_TRUE(ds.setFilter("SL = 1 or DJHM like '%5'"));
    EXPECT_EQ(ds.recordCount(), 5) << "a filter works only when filtering is on";
    ds.setFiltered(true);
    // SL = 1 holds for XH 1 and 4, and D005 ends in 5, which adds XH 5.
    EXPECT_EQ(column("XH"), QStringList({"1", "4", "5"}));
    EXPECT_FALSE(ds.setFilter("SL = = 1"));
    EXPECT_FALSE(ds.filterError().isEmpty());
    EXPECT_EQ(ds.filter(), "SL = 1 or DJHM like '%5'") << "a bad filter leaves the old one";

    // The row being edited stays in sight until it is posted.
    ds.first();
    // SL goes from 1 to 2, so XH 1 no longer passes. There are still three rows until post() tests
    // it again; hiding it mid-edit would take the current row away from the user.
    ds.setValue("SL", 2.0);
    EXPECT_EQ(ds.recordCount(), 3);
    ds.post();
    EXPECT_EQ(column("XH"), QStringList({"4", "5"}));
    EXPECT_EQ(ds.changeCount(), 1);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST_F(DataSetTest, IndexesOrderRowsAndBookmarksFollow) {
    server.tables["QRNLDZL"] =
        table({"xh:float", "djhm", "sl:float"},
              {{1.0, "b", 2.0}, {2.0, QVariant(), 1.0}, {3.0, "a", 2.0}, {4.0, "B", 10.0}});
    ASSERT_TRUE(ds.open());
    ds.setRecNo(2);
    const qint64 bm = ds.bookmark();
    ds.setIndexFieldNames("SL;DJHM");
    // By value 1 < 2 < 10; compared as texts, 10 would come before 2. The two rows with SL 2 are
    // ordered by DJHM, "a" (XH 3) before "b" (XH 1).
    EXPECT_EQ(column("XH"), QStringList({"2", "3", "1", "4"})) << "numbers by value, then texts; 10 after 2";
    EXPECT_EQ(ds.bookmark(), bm) << "the current row stays current";
    EXPECT_EQ(ds.text("DJHM"), "a");
    ds.setIndexFieldNames("DJHM");
    // Capital B (66) sorts before a (97) and b (98) by character code.
    EXPECT_EQ(column("XH"), QStringList({"2", "4", "3", "1"})) << "nulls first, texts by character";

    ds.indexDefs().append({"byName", "DJHM", true, true, true});
    ASSERT_TRUE(ds.setIndexName("byName"));
    // Ignoring case, "b" and "B" tie, and the row read first, XH 1, stays in front of XH 4.
    EXPECT_EQ(column("XH").first(), "1") << "descending, case-insensitive: b or B first";
    EXPECT_FALSE(ds.setIndexName("missing"));
    ds.setIndexName({});
    EXPECT_EQ(column("XH"), QStringList({"1", "2", "3", "4"})) << "no index: the order read";
    ASSERT_TRUE(ds.gotoBookmark(bm));
    EXPECT_EQ(ds.recNo(), 2);
    // locate() heeds case: it finds XH 4 and not the "b" in XH 1.
    EXPECT_TRUE(ds.locate("DJHM", {"B"}));
    EXPECT_EQ(ds.text("XH"), "4");
    EXPECT_FALSE(ds.locate("DJHM", {"zz"}));
}

TEST_F(DataSetTest, LookupFieldsReadTheVisibleRowsOfTheirList) {
    FakeServer codes;
    codes.tables.insert("QRNBZDM", table({"bm", "sm", "smsm"}, {{"JYLX", "销售", "1 : 销售 : 普通销售业务"},
                                                                {"JYLX", "回桶", "2 : 回桶 : 收回空桶"},
                                                                {"FKFS", "现金", "1 : 现金"}}));
    ClientDataSet list("cds_jylx");
    list.setRemote(&codes);
    list.setCommandText("SELECT * FROM QRNBZDM");
    ASSERT_TRUE(list.setFilter("BM='JYLX'"));
    list.setFiltered(true);
    ASSERT_TRUE(list.open());

    server.tables["QRNLDZL"] = table({"xh:float", "jylx"}, {{1.0, "销售"}, {2.0, "现金"}, {3.0, "回桶"}});
    ds.addLookupField("JYLX_DROP", "JYLX", &list, "SM", "SMSM", 10);
    ASSERT_TRUE(ds.open());
    EXPECT_EQ(ds.fieldIndex("JYLX_DROP"), 2);
    // "1 : " is 4 bytes, 销售 is 4 in GBK and " :" is 2, which makes 10; everything after the second
    // colon falls off.
    EXPECT_EQ(ds.value(0, "JYLX_DROP").toString(), "1 : 销售 :") << "cut to 10 GBK bytes";
    EXPECT_TRUE(ds.value(1, "JYLX_DROP").isNull()) << "the list's filter hides 现金";
    EXPECT_FALSE(ds.setValue("JYLX_DROP", "x")) << "a lookup field is not written";
    ds.close();
    EXPECT_EQ(ds.fieldCount(), 1) << "the lookup field outlives the data";
}

TEST_F(DataSetTest, CopiesOfDataKeepTheirOwnFilterAndIndex) {
    ASSERT_TRUE(ds.open());
    ds.setFilter("SL = 0");
    ds.setFiltered(true);
    ClientDataSet copy("cds_copy");
    EXPECT_TRUE(copy.setFilter("SL <> 0"));
    copy.setFiltered(true);
    copy.setIndexFieldNames("SL");
    // The master shows only XH 3 here, but the copy takes all five rows and its own filter leaves
    // XH 1, 2, 4 and 5. Had it taken the visible ones, SL <> 0 would leave nothing.
    ASSERT_TRUE(copy.copyDataFrom(ds));
    EXPECT_EQ(copy.recordCount(), 4) << "every row of the master, narrowed by the copy's own filter";
    EXPECT_EQ(copy.value(0, "SL").toDouble(), 1.0);
    EXPECT_EQ(copy.changeCount(), 0);
    // The copy is a snapshot: a change of the master does not reach it.
    ds.setFiltered(false);
    ds.first();
    ds.setValue("SL", 1.0);
    ds.post();
    EXPECT_EQ(copy.recordCount(), 4);

    ds.close();
    EXPECT_FALSE(copy.copyDataFrom(ds)) << "a closed master gives nothing";
    EXPECT_FALSE(copy.lastError().isEmpty());
}

TEST_F(DataSetTest, CopiesOfMatchingRowsTakeNoOthers) {
    ASSERT_TRUE(ds.open());
    ds.setRecNo(1);
    // SL now reads 1, 7, 0, 1, 2, so the condition below picks XH 2 and 3.
    ds.setValue("SL", 7.0);  // a pending edit is copied as it stands
    ClientDataSet copy("cds_copy");
    ASSERT_TRUE(copy.copyDataFrom(ds, "sl = 0 or SL = 7"));
    EXPECT_EQ(copy.recordCount(), 2) << "the other rows are not copied (the copy has no filter)";
    EXPECT_EQ(copy.value(0, "XH").toDouble(), 2.0);
    EXPECT_EQ(copy.value(1, "XH").toDouble(), 3.0);
    // A condition that cannot be read is an error; one that names an unknown field is not, it
    // merely matches nothing.
    EXPECT_FALSE(copy.copyDataFrom(ds, "SL = = 1"));
    EXPECT_FALSE(copy.lastError().isEmpty());
    ASSERT_TRUE(copy.copyDataFrom(ds, "NOPE = 1"));
    EXPECT_EQ(copy.recordCount(), 0) << "an unknown field passes no row";
}

TEST_F(DataSetTest, AFilterAmongKnownRowsShowsWhatTheFilterShows) {
    server.tables["QRNLDZL"] = ldzl(9);  // SL 1, 2, 0, 1, 2, 0, 1, 2, 0
    ASSERT_TRUE(ds.open());
    std::vector<qint64> zeros;
    ClientDataSet copy("cds_copy");
    ASSERT_TRUE(copy.copyDataFrom(ds, "SL = 0", &zeros));
    ASSERT_EQ(zeros.size(), size_t(3));
    // Only the known rows have to be tested, so they must include every row the new filter can
    // pass. That holds here because SL = 0 is part of it: of 3, 6 and 9 the last two have XH > 3.
    ASSERT_TRUE(ds.setFilterAmong("SL = 0 AND XH > 3", zeros));
    EXPECT_TRUE(ds.filtered());
    EXPECT_EQ(ds.filter(), "SL = 0 AND XH > 3");
    EXPECT_EQ(column("XH"), QStringList({"6", "9"}));
    EXPECT_FALSE(ds.setFilterAmong("SL = = 0", zeros));
    EXPECT_EQ(column("XH"), QStringList({"6", "9"})) << "a bad filter changes nothing";

    // One of the known rows is gone: they no longer tell, so every row is tested.
    ds.setFiltered(false);
    ds.setRecNo(2);  // XH 3
    ASSERT_TRUE(ds.deleteRecord());
    // The list still names the deleted XH 3. The result must be what a full pass gives, without
    // the missing row.
    ASSERT_TRUE(ds.setFilterAmong("SL = 0", zeros));
    EXPECT_EQ(column("XH"), QStringList({"6", "9"}));
}

// A LIKE of one text field is answered from a copy of that field's values: it must follow every
// change of the rows.
TEST_F(DataSetTest, ALikeOfOneFieldFollowsEveryChangeOfTheRows) {
    server.tables["QRNLDZL"] = ldzl(12);
    ASSERT_TRUE(ds.open());
    ClientDataSet copy("cds_copy");
    std::vector<qint64> from;
    // Every step below copies afresh with the same condition, so a value kept from before an edit
    // would show at once. The list in from is filled anew each time: its size equals the copy's.
    const auto copied = [&](const char* condition) {
        EXPECT_TRUE(copy.copyDataFrom(ds, condition, &from));
        EXPECT_EQ(int(from.size()), copy.recordCount());
        QStringList out;
        for (int r = 0; r < copy.recordCount(); ++r) out << copy.value(r, "DJHM").toString();
        return out;
    };
    const char* like = "DJHM LIKE '%01%'";
    EXPECT_EQ(copied(like), QStringList({"D001", "D010", "D011", "D012"}));

    ds.setRecNo(1);  // D002
    ds.setValue("DJHM", "X01");
    ASSERT_TRUE(ds.post());
    ds.setRecNo(0);
    // An edit of DH must leave the kept DJHM values right: D001 still matches and keeps its place.
    ds.setValue("DH", "02");  // another field
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(copied(like), QStringList({"D001", "X01", "D010", "D011", "D012"}));
    ds.setRecNo(0);
    ASSERT_TRUE(ds.deleteRecord());
    EXPECT_EQ(copied(like), QStringList({"X01", "D010", "D011", "D012"}));
    ASSERT_TRUE(ds.append());
    ds.setValue("XH", 13.0);
    ds.setValue("DJHM", "N01");
    ASSERT_TRUE(ds.post());
    ASSERT_TRUE(ds.append());
    // "C01" would match, so any trace of the cancelled row would show up in the next list.
    ds.setValue("DJHM", "C01");
    ds.cancel();
    EXPECT_EQ(copied(like), QStringList({"X01", "D010", "D011", "D012", "N01"}));

    // The row being edited is copied as it stands; the filtered view follows the posted edit.
    ds.setRecNo(2);  // D004
    ds.setValue("DJHM", "E01");
    EXPECT_EQ(copied(like), QStringList({"X01", "E01", "D010", "D011", "D012", "N01"}));
    ASSERT_TRUE(ds.post());
    ds.setFilter("DJHM LIKE '%01'");
    ds.setFiltered(true);
    // '%01' asks for the end of the text, so D010 to D012 drop out and X01, E01 and N01 remain.
    EXPECT_EQ(column("DJHM"), QStringList({"X01", "E01", "N01"}));
    ds.setFiltered(false);

    ds.cancelUpdates();  // the deleted row comes back last
    // X01 and E01 are D002 and D004 again, which do not match, and N01 is gone.
    EXPECT_EQ(copied(like), QStringList({"D010", "D011", "D012", "D001"}));
    EXPECT_EQ(copied("SL LIKE '2%'").size(), 4) << "a number field is matched as its text";

    // Empty texts are texts: '%' finds them, as it does one by one.
    for (int r = 0; r < ds.recordCount(); ++r) {
        ds.setRecNo(r);
        ds.setValue("DJHM", "");
        ASSERT_TRUE(ds.post());
    }
    EXPECT_EQ(copied("DJHM LIKE '%'").size(), ds.recordCount());
}

TEST_F(DataSetTest, EditsKeepFilterAndOrderInStep) {
    server.tables["QRNLDZL"] = table({"xh:float", "djhm", "sl:float"},
                                     {{1.0, "c", 1.0}, {2.0, "a", 1.0}, {3.0, "b", 0.0}, {4.0, "d", 1.0}});
    ASSERT_TRUE(ds.open());
    ds.setFilter("SL = 1");
    ds.setFiltered(true);
    ds.setIndexFieldNames("DJHM");
    EXPECT_EQ(column("XH"), QStringList({"2", "1", "4"}));
    QSignalSpy reset(&ds, &ClientDataSet::dataReset);

    ds.setRecNo(1);  // XH 1
    ds.setValue("XH", 1.0);
    ds.setValue("DJHM", "c");
    ds.post();  // nothing changed
    // "e" comes after "d", so XH 1 moves behind XH 4.
    ds.setValue("DJHM", "e");
    ds.post();
    EXPECT_EQ(column("XH"), QStringList({"2", "4", "1"})) << "a changed key moves the row";
    EXPECT_EQ(ds.text("XH"), "1") << "and it stays current";
    const int resets = reset.count();
    ds.setRecNo(0);
    // XH is in neither the filter nor the index, so the row can stay where it is.
    ds.setValue("XH", 20.0);
    ds.post();
    EXPECT_EQ(column("XH"), QStringList({"20", "4", "1"}));
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(reset.count(), resets) << "a row that keeps its place and its filter needs no new pass";
    ds.setRecNo(1);
    ds.setValue("SL", 0.0);
    ds.post();
    EXPECT_EQ(column("XH"), QStringList({"20", "1"})) << "a row that fails the filter leaves";
    ds.setFiltered(false);
    // With the filter off, XH 3 returns in its index place: a, b, d, e.
    EXPECT_EQ(column("XH"), QStringList({"20", "3", "4", "1"}));
}

TEST_F(DataSetTest, DisabledControlsHoldTheirSignalsBack) {
    ASSERT_TRUE(ds.open());
    QSignalSpy reset(&ds, &ClientDataSet::dataReset);
    QSignalSpy moved(&ds, &ClientDataSet::currentChanged);
    ds.disableControls();
    // Two moves come out as one currentChanged, sent when the controls are enabled again.
    ds.next();
    ds.next();
    EXPECT_EQ(moved.count(), 0);
    ds.enableControls();
    EXPECT_EQ(reset.count(), 0) << "moving alone needs no reset";
    EXPECT_EQ(moved.count(), 1);
    ds.disableControls();
    ds.setFilter("SL = 1");
    ds.setFiltered(true);
    ds.enableControls();
    EXPECT_EQ(reset.count(), 1);
}

// Rows are stored packed: every value comes back with its type and null state, whatever its size.
TEST(PackedValuesTest, ValuesComeBackAsStored) {
    const QString wide(40000, QChar(0x6c34));  // 80,000 bytes: the offsets no longer fit 16 bits
    // Nulls come in two kinds: an invalid variant and null values with a type. Both must survive,
    // type included.
    const QVariantList values{QVariant(),
                              QVariant(QMetaType::fromType<QString>()),
                              QVariant(QMetaType::fromType<double>()),
                              QString(),
                              QStringLiteral(""),
                              QStringLiteral("东街1号"),
                              1.25,
                              qint64(1) << 40,
                              7,
                              true,
                              false,
                              QDate(2024, 2, 29),
                              QDate(),
                              QDateTime(QDate(2024, 3, 1), QTime(8, 30, 5), Qt::LocalTime),
                              QByteArray("odd"),
                              QByteArray(),
                              wide};
    const PackedValues packed(values);
    ASSERT_EQ(packed.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant v = packed.value(i);
        EXPECT_EQ(v.typeId(), values[i].typeId()) << i;
        EXPECT_EQ(v.isNull(), values[i].isNull()) << i;
        EXPECT_EQ(v, values[i]) << i;
        QVariant scratch;
        EXPECT_EQ(packed.at(i, scratch), values[i]) << i;
    }
    EXPECT_TRUE(packed.value(0).toString().isNull());
    // QString's == treats a null and an empty string as equal, so the loop above cannot tell
    // values 3 and 4 apart; these checks do.
    EXPECT_TRUE(packed.value(3).toString().isNull());
    EXPECT_FALSE(packed.value(4).toString().isNull());
    EXPECT_EQ(packed.value(14).toByteArray().size(), 3);
    EXPECT_FALSE(packed.value(values.size()).isValid());
    EXPECT_EQ(PackedValues(packed).toList(), values);
}

// A value of another kind (here a time in UTC) keeps the row as a list: nothing is changed.
TEST(PackedValuesTest, OtherValuesKeepTheirRowAsItIs) {
    const QDateTime utc(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    const QVariantList values{QStringLiteral("A"), utc, QVariant(uint(3))};
    const PackedValues packed(values);
    EXPECT_EQ(packed.toList(), values);
    // Two QDateTime values are equal when they mean the same moment, so the comparison above would
    // miss a change from UTC to local time.
    EXPECT_EQ(packed.value(1).toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(packed.value(2).typeId(), QMetaType::UInt);
}
