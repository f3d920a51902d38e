// Postings that are killed halfway, and many clients posting into the same rows at once.
#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <random>
#include <latch>
#include <thread>

#include "e2efixture.h"

using qrn::test::Line;

namespace {

// The server processes running the program file exe.
QSet<int> serversOf(const QString& exe) {
    QSet<int> pids;
    const QString target = QFileInfo(exe).canonicalFilePath();
    for (const QString& e : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = e.toInt(&ok);
        if (ok && QFileInfo("/proc/" + e + "/exe").symLinkTarget() == target) pids.insert(pid);
    }
    return pids;
}

QVector<Line> document(const QString& djhm, int rows) {
    QVector<Line> lines;
    for (int i = 0; i < rows; ++i) {
        Line l;
        l.djhm = djhm;
        l.spcode = i % 2 ? "3001" : "1001";
        l.sl = 1 + i % 3;
        l.je = l.ss = 10 * l.sl;
        lines << l;
    }
    return lines;
}

}  // namespace

class Reliability : public qrn::test::PostingSystem {
  protected:
    // Day-book and customer figures agree with the rows marked posted, and every document is
    // posted whole or not at all.
    void expectConsistent(const QStringList& documents, int rows) {
        for (const QString& djhm : documents) {
            const double posted = number("SELECT COUNT(*) FROM QRNLDZL WHERE DJHM = ? AND RZBZ = 3", {djhm});
            EXPECT_TRUE(posted == 0 || posted == rows)
                << djhm.toStdString() << " has " << posted << " rows posted";
        }
        for (const char* code : {"1001", "3001"})
            EXPECT_EQ(
                figure("01", code, "X_LSS"),
                number("SELECT COALESCE(SUM(SL), 0) FROM QRNLDZL WHERE SPCODE = ? AND RZBZ = 3", {code}));
        EXPECT_EQ(customer(1, "QPSL"),
                  number("SELECT COALESCE(SUM(SL), 0) FROM QRNLDZL WHERE SPCODE = '1001' AND RZBZ = 3"));
        EXPECT_EQ(customer(1, "MJSL"),
                  number("SELECT COALESCE(SUM(SL), 0) FROM QRNLDZL WHERE SPCODE = '3001' AND RZBZ = 3"));
    }
};

TEST_P(Reliability, AServerKilledDuringAPostingLeavesTheDocumentWholeOrUntouched) {
    constexpr int kRows = 400;
    const QString exe = sys_->apppath() + "qrnsmain";
    // How long one posting takes here, to spread the kills over it. A posting that outruns its
    // kill (a loaded machine wakes the killer late) narrows the span to what it took, and the
    // rounds go on until enough postings were cut.
    enter(document("T0", kRows));
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(changekc("1", "T0"), "Y");
    qint64 span = std::max<qint64>(20, t.elapsed());
    std::mt19937 random(42);
    QStringList documents{"T0"};
    int killed = 0;
    for (int round = 1; round <= 40 && (round <= 12 || killed < 4); ++round) {
        const QString djhm = QStringLiteral("K%1").arg(round);
        documents << djhm;
        enter(document(djhm, kRows));
        const QSet<int> before = serversOf(exe);
        auto victim = sys_->connect();
        ASSERT_TRUE(victim);
        const QSet<int> mine = serversOf(exe) - before;
        ASSERT_EQ(mine.size(), 1);
        const int pid = *mine.begin();
        const int delay = std::uniform_int_distribution<int>(0, int(span))(random);
        std::thread killer([pid, delay] {
            QThread::msleep(delay);
            ::kill(pid, SIGKILL);
        });
        QString r;
        t.restart();
        const bool answered = victim->call("changekc", {"1", djhm, "01", "", "", "", ""}, &r);
        const qint64 took = t.elapsed();
        killer.join();
        if (answered) {
            EXPECT_EQ(r, "Y");
            span = std::max<qint64>(1, std::min(span, took));
        } else {
            ++killed;
        }
        while (QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) QThread::msleep(5);
        expectConsistent(documents, kRows);
    }
    EXPECT_GT(killed, 0) << "no posting was interrupted";
    // The interrupted documents post cleanly afterwards.
    for (const QString& djhm : documents) {
        const QString r = changekc("1", djhm);
        EXPECT_TRUE(r == "Y" || r.isEmpty()) << djhm.toStdString() << ": " << r.toStdString();
    }
    expectConsistent(documents, kRows);
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE RZBZ = 0"), 0);
}

TEST_P(Reliability, EightClientsPostingIntoTheSameRowsLoseNothing) {
    constexpr int kClients = 8, kDocuments = 6;
    QStringList documents;
    for (int c = 0; c < kClients; ++c)
        for (int i = 0; i < kDocuments; ++i) {
            documents << QStringLiteral("P%1-%2").arg(c).arg(i);
            enter(document(documents.last(), 3));
        }
    QVector<QString> failures(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            QString err;
            auto client = sys_->connect(true, &err);
            if (!client) {
                failures[c] = err;
                return;
            }
            for (int i = 0; i < kDocuments && failures[c].isEmpty(); ++i) {
                QString r;
                if (!client->call("changekc",
                                  {"1", QStringLiteral("P%1-%2").arg(c).arg(i), "01", "", "", "", ""}, &r))
                    failures[c] = client->error();
                else if (r != "Y")
                    failures[c] = r;
            }
        });
    for (auto& t : clients) t.join();
    for (const QString& f : failures) EXPECT_EQ(f, "");
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE RZBZ = 3"), kClients * kDocuments * 3);
    // Each document sells 1 + 3 of 1001 and 2 of 3001.
    EXPECT_EQ(figure("01", "1001", "X_LSS"), kClients * kDocuments * 4);
    EXPECT_EQ(figure("01", "3001", "X_LSS"), kClients * kDocuments * 2);
    EXPECT_EQ(figure("01", "1001", "DQKC"), -kClients * kDocuments * 4);
    EXPECT_EQ(customer(1, "QPSL"), kClients * kDocuments * 4);
    EXPECT_EQ(customer(1, "QPSL1"), kClients * kDocuments * 4);
    expectConsistent(documents, 3);
}

// Two clients posting the same document at the same moment: it is booked once.
TEST_P(Reliability, TwoClientsPostingOneDocumentBookItOnce) {
    constexpr int kDocuments = 10;
    QStringList documents;
    for (int i = 0; i < kDocuments; ++i) {
        documents << QStringLiteral("S%1").arg(i);
        enter(document(documents.last(), 6));
    }
    for (const QString& djhm : documents) {
        QString ra, rb;
        // Each client connects in the thread that uses it (a TLS socket belongs to its thread); both
        // post once both are in.
        std::latch in(2);
        auto post = [&](QString* r) {
            auto c = sys_->connect();
            in.arrive_and_wait();
            if (!c) {
                *r = "no connection";
            } else if (!c->call("changekc", {"1", djhm, "01", "", "", "", ""}, r)) {
                *r = "call failed: " + c->error();
            }
        };
        std::thread ta(post, &ra), tb(post, &rb);
        ta.join();
        tb.join();
        EXPECT_EQ(int(ra == "Y") + int(rb == "Y"), 1) << ra.toStdString() << " / " << rb.toStdString();
    }
    expectConsistent(documents, 6);
    EXPECT_EQ(number("SELECT COUNT(*) FROM QRNLDZL WHERE RZBZ = 3"), kDocuments * 6);
}

INSTANTIATE_TEST_SUITE_P(Engines, Reliability, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
