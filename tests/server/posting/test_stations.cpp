// Many stations posting into one unit and day at the same moment, each through its own server
// process: the day books stay aligned and no station is shown a deadlock.
#include <QThread>
#include <barrier>
#include <thread>

#include "e2efixture.h"
#include "posting/postingrun.h"
#include "session.h"

using qrn::test::Line;

namespace {

const QDate kBefore = qrn::test::kPostDate.addDays(-1);

// The 14 measures of the stock day book and the 42 figures of the bucket day book carried from
// one day into the next: opening column, closing column.
QVector<std::pair<QString, QString>> stockMeasures() {
    QVector<std::pair<QString, QString>> m{{"QCS", "DQKC"},
                                           {"GC_CPQCS", "GC_CPDQKC"},
                                           {"GC_KTQCS", "GC_KTDQKC"}};
    for (const char* f : {"SPS", "KTS", "JTS", "YTS", "QSS", "QTS", "CPS", "SCQTS", "GSQTS", "SCYTS", "SCJTS"})
        m.append({QStringLiteral("QCS_%1").arg(f), QStringLiteral("DQKC_%1").arg(f)});
    return m;
}
QVector<std::pair<QString, QString>> bucketFigures() {
    QVector<std::pair<QString, QString>> m;
    for (const QString& suffix : {QString(), QStringLiteral("_YTS")}) {
        m.append({"QCS" + suffix, "DQKC" + suffix});
        for (int n = 1; n <= 20; ++n) m.append({QStringLiteral("QCS%1%2").arg(suffix).arg(n),
                                                QStringLiteral("DQKC%1%2").arg(suffix).arg(n)});
    }
    return m;
}

}  // namespace

class Stations : public qrn::test::PostingSystem {
  protected:
    // Posts each list of documents from a station of its own, all stations starting at once.
    // Returns every answer that was not "Y".
    QStringList postAtOnce(const QVector<QStringList>& documents, const QString& dh, const QString& hh = "1") {
        std::barrier start(documents.size());
        QVector<QStringList> refused(documents.size());
        std::vector<std::thread> stations;
        for (int i = 0; i < documents.size(); ++i)
            stations.emplace_back([&, i] {
                QString err;
                auto c = sys_->connect(true, &err);
                start.arrive_and_wait();
                if (!c) return refused[i].append(err);
                for (const QString& djhm : documents[i]) {
                    QString r;
                    if (!c->call("changekc", {hh, djhm, dh, "", "", "", ""}, &r)) r = c->error();
                    if (r != "Y") refused[i].append(djhm + ": " + r);
                }
            });
        for (auto& t : stations) t.join();
        QStringList all;
        for (const QStringList& r : refused) all << r;
        return all;
    }

    // For every row of day in the table (keyed by key), each opening equals the closing of the
    // same key on the day before; returns the rows where it does not.
    QStringList misaligned(const QString& table, const QString& key, const QString& dh,
                           const QVector<std::pair<QString, QString>>& figures) {
        QStringList cols;
        for (const auto& [opening, closing] : figures) cols << "W." + opening << "P." + closing;
        qrn::db::ResultSet rs;
        EXPECT_EQ(d_->select(QStringLiteral("SELECT W.%1, %2 FROM %3 W, %3 P WHERE W.DH = ? AND P.DH = W.DH AND "
                                            "W.PCDATA = ? AND P.PCDATA = ? AND P.%1 = W.%1")
                                 .arg(key, cols.join(", "), table),
                             {dh, qrn::test::dayText(qrn::test::kPostDate), qrn::test::dayText(kBefore)}, &rs),
                  "");
        EXPECT_FALSE(rs.rows.isEmpty()) << table.toStdString() << " has no rows to compare";
        QStringList bad;
        for (const QVariantList& r : rs.rows)
            for (int i = 0; i < figures.size(); ++i)
                if (r[1 + 2 * i].toDouble() != r[2 + 2 * i].toDouble())
                    bad << QStringLiteral("%1 %2: %3 after %4")
                               .arg(r[0].toString(), figures[i].first, r[1 + 2 * i].toString(),
                                    r[2 + 2 * i].toString());
        return bad;
    }

    void enterOne(const QString& djhm, const QDate& day, Line l = {}) {
        l.djhm = djhm;
        l.day = day;
        enter({l});
    }
};

// After a posting of the day before changed its closing figures, every station's posting of the
// day realigns the day's openings; together they must move them once, not once each.
TEST_P(Stations, PostingsOfOneDayAfterAChangeOfTheDayBeforeAlignItOnce) {
    constexpr int kStations = 8;
    Line sale;  // 1001 sold from shop 01
    sale.sl = 4;
    Line works;  // finished buckets out of works @1 to its customer 11
    works.hh = 11;
    works.dh = "@1";
    works.djlx = "B";
    works.jylx = "出仓";
    works.sl = 4;
    for (int round = 0; round < 3; ++round) {
        // Both days exist and are aligned; then the day before changes.
        enterOne(QStringLiteral("A%1").arg(round), kBefore, sale);
        enterOne(QStringLiteral("B%1").arg(round), qrn::test::kPostDate, sale);
        enterOne(QStringLiteral("WA%1").arg(round), kBefore, works);
        enterOne(QStringLiteral("WB%1").arg(round), qrn::test::kPostDate, works);
        for (const char* d : {"A", "B"}) {
            ASSERT_EQ(changekc("1", QStringLiteral("%1%2").arg(d).arg(round)), "Y");
            ASSERT_EQ(changekc("11", QStringLiteral("W%1%2").arg(d).arg(round), "@1"), "Y");
        }
        enterOne(QStringLiteral("C%1").arg(round), kBefore, sale);
        enterOne(QStringLiteral("WC%1").arg(round), kBefore, works);
        ASSERT_EQ(changekc("1", QStringLiteral("C%1").arg(round)), "Y");
        ASSERT_EQ(changekc("11", QStringLiteral("WC%1").arg(round), "@1"), "Y");

        QVector<QStringList> shop(kStations), bucket(kStations);
        for (int i = 0; i < kStations; ++i) {
            shop[i] << QStringLiteral("S%1-%2").arg(round).arg(i);
            bucket[i] << QStringLiteral("W%1-%2").arg(round).arg(i);
            enterOne(shop[i][0], qrn::test::kPostDate, sale);
            enterOne(bucket[i][0], qrn::test::kPostDate, works);
        }
        EXPECT_EQ(postAtOnce(shop, "01").join("\n").toStdString(), "");
        EXPECT_EQ(postAtOnce(bucket, "@1", "11").join("\n").toStdString(), "");
        EXPECT_EQ(misaligned("QRNWZZDDATA", "SPCODE", "01", stockMeasures()).join("\n").toStdString(), "")
            << "round " << round;
        EXPECT_EQ(misaligned("QRNWZZDDATA", "SPCODE", "@1", stockMeasures()).join("\n").toStdString(), "")
            << "round " << round;
        EXPECT_EQ(misaligned("BBGC_KHKTJCB", "HH", "@1", bucketFigures()).join("\n").toStdString(), "")
            << "round " << round;
    }
    // And the day itself holds exactly what was posted into it.
    const double sold = number("SELECT SUM(SL) FROM QRNLDZL WHERE DH = '01' AND RZBZ = 3 AND JYDATA = ?",
                               {qrn::test::kPostDate});
    EXPECT_EQ(figure("01", "1001", "X_LSS"), sold);
    EXPECT_EQ(figure("01", "1001", "QCS") - figure("01", "1001", "DQKC"), sold);
}

// Two stations post documents whose lines name the same goods in opposite orders, for different
// customers: each takes the day-book rows in its own order, yet no station sees a deadlock.
TEST_P(Stations, OppositeLineOrdersShowNoDeadlock) {
    constexpr int kDocuments = 25;
    const QStringList forward{"1001", "1002", "2001", "3001"};
    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    QVector<QStringList> documents(2);
    for (int i = 0; i < kDocuments; ++i)
        for (int station = 0; station < 2; ++station) {
            const QString djhm = QStringLiteral("O%1-%2").arg(station).arg(i);
            QVector<Line> lines;
            for (const QString& code : station ? backward : forward) {
                Line l;
                l.djhm = djhm;
                l.hh = station + 1;
                l.spcode = code;
                lines << l;
            }
            enter(lines);
            documents[station] << djhm;
        }
    // The day exists before, so that both stations only book into it.
    enterOne("FIRST", qrn::test::kPostDate);
    ASSERT_EQ(changekc("1", "FIRST"), "Y");
    std::vector<std::thread> stations;
    QStringList refused;
    std::mutex m;
    std::barrier start(2);
    for (int station = 0; station < 2; ++station)
        stations.emplace_back([&, station] {
            auto c = sys_->connect();
            start.arrive_and_wait();
            for (const QString& djhm : documents[station]) {
                QString r;
                if (!c || !c->call("changekc", {QString::number(station + 1), djhm, "01", "", "", "", ""}, &r))
                    r = c ? c->error() : QStringLiteral("no connection");
                std::lock_guard l(m);
                if (r != "Y") refused << djhm + ": " + r;
            }
        });
    for (auto& t : stations) t.join();
    EXPECT_EQ(refused.join("\n").toStdString(), "");
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE RZBZ = 3"), 2 * kDocuments * 4 + 1);
    for (const QString& code : forward)
        EXPECT_EQ(figure("01", code, "X_LSS"), code == "1001" ? 2 * kDocuments + 1 : 2 * kDocuments);
}

INSTANTIATE_TEST_SUITE_P(Engines, Stations, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);

// A posting transaction that the engine breaks off in a deadlock is run again whole, and only
// the last attempt's answer reaches the station: with its writes sent one by one, and with them
// queued for the next round trip (the deadlock then comes back from the commit).
TEST(StationsRetry, ADeadlockedPostingIsRunAgain) {
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "queued writes" : "writes one by one");
        qrn::test::TestDb t(qrn::db::Engine::PostgreSQL);
        QRN_SKIP_NO_DB(t);
        ASSERT_EQ(t.db()->exec("CREATE TABLE PAIR (K INTEGER PRIMARY KEY, V INTEGER)"), "");
        ASSERT_EQ(t.db()->exec("INSERT INTO PAIR VALUES (1, 0), (2, 0)"), "");
        qrn::server::Session s(t.dir().path(), t.connectAgain());
        auto other = t.connectAgain();
        const auto write = [&](const QString& sql) {
            if (!queued) return s.db()->exec(sql);
            const QString r = qrn::server::execute(s, sql, {});
            return r == "Y" ? QString() : r;
        };
        std::barrier holds(2);
        std::thread rival;
        int attempts = 0;
        const QString r = qrn::server::retriedWhole(s, [&] {
            qrn::server::PostingTransaction tx(s, {"01"});
            if (++attempts == 1) {
                // The rival holds row 2 and then waits for row 1, which this attempt holds: the
                // engine ends this attempt (it waited first) to resolve the cycle.
                rival = std::thread([&] {
                    qrn::db::Transaction o(*other);
                    other->exec("UPDATE PAIR SET V = V + 10 WHERE K = 2");
                    holds.arrive_and_wait();
                    QThread::msleep(300);
                    other->exec("UPDATE PAIR SET V = V + 10 WHERE K = 1");
                    o.commit();
                });
                write("UPDATE PAIR SET V = V + 1 WHERE K = 1");
                s.db()->settle();  // row 1 is held before the rival goes on
                holds.arrive_and_wait();
            } else {
                write("UPDATE PAIR SET V = V + 1 WHERE K = 1");
            }
            const QString e = write("UPDATE PAIR SET V = V + 1 WHERE K = 2");
            return tx.finish(e.isEmpty() ? QStringLiteral("Y") : e, e.isEmpty());
        });
        rival.join();
        EXPECT_EQ(r, "Y");
        EXPECT_EQ(attempts, 2);
        qrn::db::ResultSet rs;
        ASSERT_EQ(t.db()->select("SELECT SUM(V) FROM PAIR", {}, &rs), "");
        EXPECT_EQ(rs.rows[0][0].toInt(), 22);
    }
}
