// Client and Connection over a real TCP connection on a free port: the operations end to end,
// refusals, bad frames, a lost connection and a server that does not answer in time.
#include "connection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <future>

#include "client.h"
#include "messages.h"
#include "tls.h"
#include "tlsidentity.h"

using namespace qrn::wire;

namespace {

// A stand-in server: answers every operation from what the request carries.
class FakeServer {
  public:
    // Answers on the server's thread while the test reads the counters from its own. The count
    // goes up before anything is parsed, so requests refused here count too, while a frame that
    // Connection answers by itself never shows up in it.
    Reply operator()(const QCborMap& req) {
        ++calls;
        const qint64 id = req.value(QStringLiteral("id")).toInteger();
        const QString op = req.value(QStringLiteral("op")).toString();
        QString e;
        if (op == op::kHello) {
            HelloRequest r;
            if (!parseHello(req, &r, &e)) return makeError(id, e);
            return makeResponse(id, encodeHelloResult({QStringLiteral("qrnsmain"), r.client,
                                                       QStringLiteral("MDB"), QString()}));
        }
        if (op == op::kOpen) {
            OpenRequest r;
            if (!parseOpen(req, &r, &e)) return makeError(id, e);
            if (r.provider.isEmpty()) return makeError(id, QStringLiteral("没有数据提供者"));
            return Reply::encoded(encodeOpenResponse(id, open(r)));
        }
        // Only cursors 7 and 8 are paged. Any other cursor gets a single row made of the cursor
        // and the packet size, so fetch(42, 10) gives {42, 10} and proves that both numbers
        // arrived.
        if (op == op::kFetch) {
            FetchRequest r;
            if (!parseFetch(req, &r, &e)) return makeError(id, e);
            if (r.cursor == kPaged || r.cursor == kRefusedLater) return page(id, r);
            return Reply::encoded(encodeFetchResponse(id, FetchResult{{{r.cursor, r.packet}}, false}));
        }
        if (op == op::kClose) return makeResponse(id);
        // Each delete is refused under its zero-based place in the request, and each other change
        // counts as applied. An insert followed by a delete of 6 gives applied 1 and one error at
        // index 1.
        if (op == op::kApply) {
            ApplyRequest r;
            if (!parseApply(req, &r, &e)) return makeError(id, e);
            ApplyResult out;
            for (int i = 0; i < r.changes.size(); ++i) {
                if (r.changes[i].kind == ChangeKind::Delete) {
                    out.errors.append({i, QStringLiteral("不能删除 ") + r.changes[i].xh.toString()});
                } else {
                    ++out.applied;
                }
            }
            return makeResponse(id, encodeApplyResult(out));
        }
        // Echoes the method and its arguments joined by '|', so that a lost or reordered argument
        // changes the answer.
        if (op == op::kCall) {
            CallRequest r;
            if (!parseCall(req, &r, &e)) return makeError(id, e);
            return makeResponse(
                id, encodeCallResult(r.method + QLatin1Char('|') + r.args.join(QLatin1Char('|'))));
        }
        // The increment comes first, so the first number handed out is 101, and counter then
        // equals the number last given. The paging test compares against that.
        if (op == op::kNextval) return makeResponse(id, encodeNextvalResult(++counter));
        // Sleeps and then falls through to the unknown operation error. The client in the timeout
        // test waits 200 ms, so it has given up well before the 1500 ms are over.
        if (op == QLatin1String("slow")) QThread::msleep(1500);
        // The byte string alone is as long as the largest frame, so with the rest of the response
        // around it the frame is bound to go over the limit.
        if (op == QLatin1String("huge"))
            return makeResponse(id, {{QStringLiteral("b"), QByteArray(kMaxFrameSize, 'x')}});
        return makeError(id, QStringLiteral("未知操作 ") + op);
    }

    // Atomic because the server's thread writes these numbers while the test's thread reads and
    // resets them.
    std::atomic<int> calls{0};
    std::atomic<qint64> counter{100};
    // Cursors read in three pages of packet rows {page, row}; the second page of kRefusedLater is
    // refused.
    static constexpr qint64 kPaged = 7, kRefusedLater = 8;
    // Doubles as the number of the next page and is shared by both paged cursors, so a test has to
    // set it back to 0 before it starts a second reading.
    std::atomic<int> pagesServed{0};

  private:
    // With a packet of 2, page 1 holds {1, 0} and {1, 1}. Pages 0 and 1 announce more and page 2
    // does not, which makes three pages. A refused page uses up a number as well.
    Reply page(qint64 id, const FetchRequest& r) {
        const int n = pagesServed++;
        if (r.cursor == kRefusedLater && n == 1) return makeError(id, QStringLiteral("游标不存在: 8"));
        FetchResult out;
        for (int i = 0; i < r.packet; ++i) out.rows.append({qint64(n), qint64(i)});
        out.more = n < 2;
        return Reply::encoded(encodeFetchResponse(id, out));
    }

    // A login gives one row when name and password match exactly and no rows otherwise; a wrong
    // password is an empty result, not an error. Any other provider gets its own parameters back
    // as a row, which lets the test check that each value type survives the trip in both
    // directions.
    static OpenResult open(const OpenRequest& r) {
        OpenResult out;
        if (r.provider == QLatin1String("PQrnLogin")) {
            out.columns = {{QStringLiteral("DM"), QStringLiteral("text"), 10}};
            if (r.params.value(QStringLiteral("as_dm")) == QStringLiteral("ADMIN") &&
                r.params.value(QStringLiteral("as_mm")) == QStringLiteral("密码 1"))
                out.rows = {{QStringLiteral("ADMIN")}};
            return out;
        }
        // One column per parameter, one row with their values, then the SQL.
        QVariantList row;
        for (auto it = r.params.begin(); it != r.params.end(); ++it) {
            out.columns.append({it.key(), QStringLiteral("text"), 0});
            row.append(it.value());
        }
        out.columns.append({QStringLiteral("SQL"), QStringLiteral("text"), 0});
        row.append(r.sql);
        out.rows = {row};
        // Ties the flag to the packet size, so the test, which asks for a packet of 1, sees that
        // the size reached the server. The cursor is the one it fetches from and closes
        // afterwards.
        out.more = r.packet == 1;
        out.cursor = 42;
        return out;
    }
};

// A certificate and key of a server, made once.
const TlsIdentity& identity() {
    // The folder must be declared before the identity, whose initialiser writes into it. Both are
    // local statics, so they are built on the first call and shared by the tests that run later in
    // the process.
    static QTemporaryDir dir;
    static const TlsIdentity id = [] {
        const QString folder = dir.path() + QLatin1Char('/');
        TlsIdentity i;
        QString e = qrn::server::ensureTlsIdentity(folder);
        EXPECT_EQ(e, QString());
        EXPECT_TRUE(loadIdentity(folder, &i, &e)) << e.toStdString();
        return i;
    }();
    return id;
}

// How a test connects: plain TCP, or TLS accepting only the test server's certificate.
Client::Transport transport(bool tls) {
    Client::Transport t;
    t.plain = !tls;
    if (tls) {
        const QString expected = fingerprint(identity().certificate);
        // The message is set whatever the outcome, and only the returned value decides. The
        // expected fingerprint is captured by value because the callback outlives this function.
        t.accept = [expected](const QSslCertificate& c, QString* e) {
            *e = QStringLiteral("not the test's certificate");
            return fingerprint(c) == expected;
        };
    }
    return t;
}

// A QTcpServer with Connections in a thread of its own, so that the blocking client can run here.
class ServerThread : public QThread {
  public:
    // Socket lets Qt make the QTcpSocket that Connection wraps, Descriptor hands the raw
    // descriptor to Connection::fromDescriptor, and Tls does the same with the server's identity
    // added.
    enum Mode { Socket, Descriptor, Tls };
    explicit ServerThread(FakeServer* fake, bool viaDescriptor = false, int frameTimeoutMs = 0)
        : ServerThread(fake, viaDescriptor ? Descriptor : Socket, frameTimeoutMs) {}
    // Returns only after run() has reported its port, so port() is valid at once and a client can
    // connect without polling. That wait is also why the thread is started here and not by the
    // test.
    ServerThread(FakeServer* fake, Mode mode, int frameTimeoutMs = 0)
        : fake_(fake), viaDescriptor_(mode != Socket), tls_(mode == Tls), frameTimeoutMs_(frameTimeoutMs) {
        // Makes the certificate before the thread starts, so that the first incoming connection
        // does not have to wait for it.
        if (tls_) identity();
        start();
        port_ = ready_.get_future().get();
    }
    // Waits until run() has returned, since the listener and its connections use this object's
    // members and the fake server. A handler that is still sleeping is waited out too.
    ~ServerThread() override {
        quit();
        wait();
    }
    quint16 port() const { return port_; }
    std::atomic<int> closed{0};

  protected:
    void run() override {
        // Built inside run() so that the listener and the connections below it live in this thread
        // and are served by its event loop. They are destroyed when run() returns, still in this
        // thread.
        Listener server(this);
        // Port 0 lets the system choose a free port, so runs side by side do not collide.
        server.listen(QHostAddress::LocalHost, 0);
        // Serves the Socket mode only. In the other modes incomingConnection() queues no socket,
        // so the loop finds nothing to take. The listener becomes the parent of each connection
        // and so its owner.
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                auto* c = new Connection(s, handler(), &server);
                c->setFrameTimeout(frameTimeoutMs_);
                adopt(c);
            }
        });
        // Comes after the listening and the connecting of the signal, because this is what
        // releases the constructor and lets the test open a connection.
        ready_.set_value(server.serverPort());
        exec();
    }

  private:
    // Takes descriptors itself when asked to, the way the server process gets its socket.
    class Listener : public QTcpServer {
      public:
        explicit Listener(ServerThread* owner) : owner_(owner) {}

      protected:
        // In Socket mode the base class queues the socket for the newConnection handler. Otherwise
        // the connection is made here: it gets the listener as its parent before release() gives
        // up the unique ownership, so it has an owner throughout.
        void incomingConnection(qintptr fd) override {
            if (!owner_->viaDescriptor_) return QTcpServer::incomingConnection(fd);
            QString error;
            auto c = Connection::fromDescriptor(fd, owner_->handler(), &error,
                                                owner_->tls_ ? &identity() : nullptr);
            ASSERT_TRUE(c) << error.toStdString();
            c->setFrameTimeout(owner_->frameTimeoutMs_);
            c->setParent(this);
            owner_->adopt(c.release());
        }

      private:
        ServerThread* owner_;
    };

    // Captures this and calls through to the fake, so both the ServerThread and the fake must
    // outlive the connections. The destructor's wait and the fixture's member see to that.
    Connection::Handler handler() {
        return [this](const QCborMap& r) { return (*fake_)(r); };
    }
    // The lambda has no receiver object, so it runs in the thread that emits the signal. That is
    // why closed is atomic and why a test has to poll it.
    void adopt(Connection* c) {
        QObject::connect(c, &Connection::closed, [this] { ++closed; });
    }

    FakeServer* fake_;
    bool viaDescriptor_;
    bool tls_;
    int frameTimeoutMs_;
    std::promise<quint16> ready_;
    quint16 port_ = 0;
};

// A plain socket that sends raw bytes and collects the frames that come back.
struct RawPeer {
    explicit RawPeer(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket.waitForConnected(5000));
    }
    void send(const QByteArray& bytes) {
        // write() only fills Qt's buffer. No event loop runs in the test's thread, so the wait is
        // what pushes the bytes out.
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
    }
    // Reads until count frames came or the server closed; gives what came.
    QVector<QCborMap> frames(int count) {
        // Can give more than count, because each pass takes whatever complete frames the reader
        // holds. A partial frame stays in the reader for the next call. With 100 rounds of up to
        // 100 ms it gives up after about 10 s.
        QVector<QCborMap> out;
        QCborMap f;
        for (int rounds = 0; rounds < 100 && out.size() < count; ++rounds) {
            while (reader.next(&f)) out.append(f);
            if (out.size() >= count || reader.hasError()) break;
            // A failed wait is either a plain timeout, after which the loop goes on, or the end of
            // the connection. In the second case the last bytes may still sit in the socket, so
            // they are read once more before stopping.
            if (!socket.waitForReadyRead(100) && socket.state() != QAbstractSocket::ConnectedState) {
                reader.feed(socket.readAll());
                while (reader.next(&f)) out.append(f);
                break;
            }
            reader.feed(socket.readAll());
        }
        return out;
    }
    // Everything until the server closes (false when it does not within 5 s).
    bool readToClose(QVector<QCborMap>* out) {
        // Waits on the socket, at most 50 times 100 ms, because without an event loop its state
        // changes only inside such a call. What arrives meanwhile gathers in the socket and is
        // read in one go afterwards.
        for (int i = 0; i < 50 && socket.state() == QAbstractSocket::ConnectedState; ++i)
            socket.waitForReadyRead(100);
        reader.feed(socket.readAll());
        QCborMap f;
        while (reader.next(&f)) out->append(f);
        return socket.state() != QAbstractSocket::ConnectedState;
    }

    QTcpSocket socket;
    FrameReader reader;
};

// The client field is there for hello, whose answer carries it back. The fake's nextval looks at
// the id and the operation only, so the same builder serves for both.
QByteArray request(qint64 id, const QString& op) {
    return encodeFrame({{QStringLiteral("id"), id},
                        {QStringLiteral("op"), op},
                        {QStringLiteral("client"), QStringLiteral("t")}});
}

class WireConnection : public ::testing::Test {
  protected:
    // QCoreApplication keeps references to argc and argv for its whole life, so they are static.
    // The application is made only if there is none yet and stays until the process ends.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "wire_connection_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    // GoogleTest builds a new fixture for each test, so the counters start afresh there, but they
    // run on between several servers within one test.
    FakeServer fake;
};

}  // namespace

TEST_F(WireConnection, OperationsEndToEnd) {
    // The same fake serves the three modes, so its counter keeps rising: 101 and 102 in the first
    // pass, 103 and 104 in the second. For that reason the numbers are compared with each other
    // and not with constants.
    for (auto mode : {ServerThread::Socket, ServerThread::Descriptor, ServerThread::Tls}) {
        SCOPED_TRACE(mode == ServerThread::Tls ? "TLS" : mode == ServerThread::Descriptor ? "descriptor" : "socket");
        ServerThread server(&fake, mode);
        Client client;
        client.setTransport(transport(mode == ServerThread::Tls));
        ASSERT_TRUE(client.connectToHost(QStringLiteral("127.0.0.1"), server.port()))
            << client.error().toStdString();

        HelloResult hello;
        ASSERT_TRUE(client.hello(QStringLiteral("qrncmain"), &hello)) << client.error().toStdString();
        EXPECT_EQ(hello.server, QStringLiteral("qrnsmain"));
        EXPECT_EQ(hello.classId, QStringLiteral("qrncmain"));

        OpenRequest o;
        o.provider = QStringLiteral("PQrnldzl");
        o.sql = QStringLiteral("select * from LDZL");
        o.hasSql = true;
        o.packet = 1;
        const QDateTime stamp(QDate(2023, 12, 31), QTime(23, 59, 58));
        // One parameter per kind of value: text outside ASCII, a date, a timestamp, bytes, a null
        // and an integer too big for 32 bits. The byte array needs its explicit length because its
        // first byte is a NUL.
        o.params = {{QStringLiteral("a"), QStringLiteral("李四")},
                    {QStringLiteral("b"), QDate(2024, 2, 29)},
                    {QStringLiteral("c"), stamp},
                    {QStringLiteral("d"), QByteArray("\0\1", 2)},
                    {QStringLiteral("e"), QVariant()},
                    {QStringLiteral("f"), qint64(1) << 50}};
        OpenResult opened;
        ASSERT_TRUE(client.open(o, &opened)) << client.error().toStdString();
        ASSERT_EQ(opened.rows.size(), 1);
        EXPECT_EQ(opened.rows[0], (QVariantList{QStringLiteral("李四"), QDate(2024, 2, 29), stamp,
                                                QByteArray("\0\1", 2), QVariant(), qint64(1) << 50, o.sql}));
        EXPECT_TRUE(opened.more);
        EXPECT_EQ(opened.cursor, 42);

        FetchResult fetched;
        ASSERT_TRUE(client.fetch(42, 10, &fetched));
        EXPECT_EQ(fetched.rows, (QVector<QVariantList>{{qint64(42), qint64(10)}}));
        EXPECT_TRUE(client.close(42));

        ApplyRequest a;
        a.provider = o.provider;
        a.sql = o.sql;
        a.changes = {{ChangeKind::Insert, qint64(5), {{QStringLiteral("XH"), qint64(5)}}},
                     {ChangeKind::Delete, qint64(6), {}}};
        ApplyResult applied;
        ASSERT_TRUE(client.apply(a, &applied));
        EXPECT_EQ(applied.applied, 1);
        EXPECT_EQ(applied.errors, (QVector<ApplyError>{{1, QStringLiteral("不能删除 6")}}));

        QString result;
        ASSERT_TRUE(
            client.call(QStringLiteral("ifchange"), {QStringLiteral("01"), QStringLiteral("x")}, &result));
        EXPECT_EQ(result, QStringLiteral("ifchange|01|x"));
        qint64 first = 0, second = 0;
        ASSERT_TRUE(client.nextval(QStringLiteral("genxh"), &first));
        ASSERT_TRUE(client.nextval(QStringLiteral("genxh"), &second));
        EXPECT_EQ(second, first + 1);

        OpenResult staff;
        // The fake compares the password exactly, without the outer spaces, so the row comes back
        // only if they were removed before the request reached it. The space in the middle has to
        // stay.
        ASSERT_TRUE(client.login(QStringLiteral("ADMIN"), QStringLiteral("  密码 1 "), &staff));
        EXPECT_EQ(staff.rows.size(), 1);
        ASSERT_TRUE(client.login(QStringLiteral("ADMIN"), QStringLiteral("wrong"), &staff));
        EXPECT_TRUE(staff.rows.isEmpty());
        EXPECT_EQ(client.failure(), Client::Failure::None);
    }
}

TEST_F(WireConnection, FetchRestHandsEveryPageInOrderAndAsksNoFurther) {
    ServerThread server(&fake);
    Client client;
    client.setTransport(transport(false));
    ASSERT_TRUE(client.connectToHost(QStringLiteral("127.0.0.1"), server.port()));
    QVector<QVector<QVariantList>> pages;
    // A page arrives still encoded and is decoded by the receiver. The assertion inside leaves
    // only this lambda, so a page that fails to decode is missing from pages and shows up in the
    // comparison later.
    const auto take = [&](FetchPage&& p) {
        FetchResult r;
        QString e;
        ASSERT_TRUE(p.decode(&r, &e)) << e.toStdString();
        pages.append(r.rows);
    };
    const auto rows = [](qint64 page) { return QVector<QVariantList>{{page, qint64(0)}, {page, qint64(1)}}; };
    // Checks that the stream is still in step. If an answer to a page request were left unread,
    // nextval would meet that one instead of the number the fake has just given out.
    const auto nextvalAnswers = [&] {
        qint64 v = 0;
        return client.nextval(QStringLiteral("genxh"), &v) && v == fake.counter;
    };

    ASSERT_TRUE(client.fetchRest(FakeServer::kPaged, 2, take)) << client.error().toStdString();
    EXPECT_EQ(pages, (QVector<QVector<QVariantList>>{rows(0), rows(1), rows(2)}));
    EXPECT_EQ(fake.pagesServed, 3) << "no request after the page that says no more";
    EXPECT_TRUE(nextvalAnswers()) << "the next request gets its own answer";

    // A refused page ends the reading: the pages before it are handed over, the connection stays.
    pages.clear();
    // Without this the next page would be number 3. The refusal is tied to number 1, and page 3
    // announces no more, so the reading would end after one page without a refusal.
    fake.pagesServed = 0;
    EXPECT_FALSE(client.fetchRest(FakeServer::kRefusedLater, 2, take));
    EXPECT_EQ(client.failure(), Client::Failure::Refused);
    EXPECT_EQ(client.error(), QStringLiteral("游标不存在: 8"));
    EXPECT_EQ(pages, (QVector<QVector<QVariantList>>{rows(0)}));
    EXPECT_TRUE(nextvalAnswers());
}

TEST_F(WireConnection, RefusalKeepsTheConnection) {
    ServerThread server(&fake);
    Client client;
    client.setTransport(transport(false));
    ASSERT_TRUE(client.connectToHost(QStringLiteral("127.0.0.1"), server.port()));
    // No id is given here, yet the answer is about the operation and not about a missing id, so
    // request() adds one itself.
    const QCborMap r = client.request({{QStringLiteral("op"), QStringLiteral("nope")}});
    EXPECT_FALSE(r.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(client.failure(), Client::Failure::Refused);
    EXPECT_EQ(client.error(), QStringLiteral("未知操作 nope"));

    OpenResult o;
    // An empty request can be parsed; it is the fake that turns down the empty provider. The
    // request after it has a provider of the wrong type and already fails in parseOpen.
    EXPECT_FALSE(client.open({}, &o));
    EXPECT_EQ(client.failure(), Client::Failure::Refused);
    EXPECT_EQ(client.error(), QStringLiteral("没有数据提供者"));
    // A refusal still returns the server's response, so the map is not empty. An empty map is what
    // a lost connection gives.
    EXPECT_FALSE(
        client.request({{QStringLiteral("op"), op::kOpen}, {QStringLiteral("provider"), 5}}).isEmpty());
    EXPECT_EQ(client.error().toStdString(), "field \"provider\" must be a text");

    // A response that would break the frame limit becomes an error to the same request.
    EXPECT_FALSE(client.request({{QStringLiteral("op"), QStringLiteral("huge")}}).isEmpty());
    EXPECT_EQ(client.failure(), Client::Failure::Refused);
    EXPECT_EQ(client.error().toStdString(), "response too large (more than 64 MiB)");

    HelloResult h;
    EXPECT_TRUE(client.hello(QStringLiteral("again"), &h));
    EXPECT_TRUE(client.isConnected());
}

TEST_F(WireConnection, BadEnvelopeIsAnsweredAndTheConnectionStays) {
    ServerThread server(&fake);
    RawPeer peer(server.port());
    // Three frames in one write. The first has no id to answer to and gets 0, the second has a
    // usable id and gets its error under 3, and the third is served as usual.
    peer.send(encodeFrame({{QStringLiteral("op"), QStringLiteral("hello")}}) +
              encodeFrame({{QStringLiteral("id"), 3}, {QStringLiteral("op"), 1}}) + request(4, op::kHello));
    const QVector<QCborMap> got = peer.frames(3);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], makeError(0, QStringLiteral("missing field \"id\"")));
    EXPECT_EQ(got[1], makeError(3, QStringLiteral("field \"op\" must be a text")));
    EXPECT_EQ(got[2].value(QStringLiteral("id")).toInteger(), 4);
    EXPECT_TRUE(got[2].value(QStringLiteral("ok")).toBool());
    // Only the hello reached the handler; the two bad envelopes were answered before it.
    EXPECT_EQ(fake.calls, 1);
    EXPECT_EQ(peer.socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(WireConnection, BrokenFrameGetsOneErrorWithIdZeroThenClose) {
    struct Bad {
        const char* name;
        QByteArray bytes;
        int answeredBefore;  // good requests ahead of the bad frame
    };
    // Each frame is a four-byte length, highest byte first, followed by one CBOR map. 04000001 is
    // 67108865, one more than 64 MiB, and is refused without any body being sent. In the trailing
    // bytes case a0 is already a complete empty map, so the second of the two announced bytes is
    // left over.
    const Bad cases[] = {
        {"length 0", QByteArray::fromHex("00000000"), 0},
        {"more than 64 MiB announced", QByteArray::fromHex("04000001"), 0},
        {"garbage", QByteArray::fromHex("00000004deadbeef"), 0},
        {"array instead of map", QByteArray::fromHex("00000003820102"), 0},
        {"trailing bytes", QByteArray::fromHex("00000002a000"), 0},
        {"integer key", QByteArray::fromHex("00000003a10102"), 0},
        {"after two good requests",
         request(1, op::kHello) + request(2, op::kNextval) + QByteArray::fromHex("00000000"), 2},
    };
    ServerThread server(&fake);
    // One server takes the cases in turn, so its count of closed connections adds up, and this
    // variable holds the number reached before the current case.
    int closedBefore = 0;
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls = 0;
        RawPeer peer(server.port());
        // The request with id 9 is well formed, so an extra answer or an extra call would show
        // that reading went on past the bad frame.
        peer.send(c.bytes + request(9, op::kHello));  // nothing after the bad frame is read
        QVector<QCborMap> got;
        EXPECT_TRUE(peer.readToClose(&got));
        ASSERT_EQ(got.size(), c.answeredBefore + 1);
        for (int i = 0; i < c.answeredBefore; ++i)
            EXPECT_EQ(got[i].value(QStringLiteral("id")).toInteger(), i + 1);
        const QCborMap& err = got.last();
        EXPECT_EQ(err.value(QStringLiteral("id")).toInteger(), 0);
        EXPECT_FALSE(err.value(QStringLiteral("ok")).toBool());
        EXPECT_FALSE(err.value(QStringLiteral("error")).toString().isEmpty());
        EXPECT_EQ(fake.calls, c.answeredBefore);
        // The peer can see the socket close before the server's thread has counted it, so the
        // count gets up to 500 ms to catch up. The check below then expects exactly one more than
        // before.
        for (int i = 0; i < 50 && server.closed == closedBefore; ++i) QThread::msleep(10);
        EXPECT_EQ(server.closed, ++closedBefore);
    }
}

TEST_F(WireConnection, ClientSeesServerFramingErrorAsLostConnection) {
    ServerThread server(&fake);
    Client client;
    client.setTransport(transport(false));
    ASSERT_TRUE(client.connectToHost(QStringLiteral("127.0.0.1"), server.port()));
    // A map key that is not text cannot come from a builder; send it through request() itself.
    const QCborMap r = client.request({{1, 2}, {QStringLiteral("op"), QStringLiteral("hello")}});
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(client.failure(), Client::Failure::Connection);
    EXPECT_TRUE(client.error().contains(QLatin1String("not a text"))) << client.error().toStdString();
    EXPECT_FALSE(client.isConnected());
}

TEST_F(WireConnection, LostConnectionAndTimeoutAreConnectionFailures) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "TLS" : "plain");
    const auto mode = tls ? ServerThread::Tls : ServerThread::Socket;
    Client client;
    client.setTransport(transport(tls));
    {
        // The server lives only in this block. Its end closes the connection while the client has
        // not yet noticed, so the next request is the one that finds out.
        ServerThread server(&fake, mode);
        ASSERT_TRUE(client.connectToHost(QStringLiteral("127.0.0.1"), server.port()));
    }
    qint64 v = 0;
    EXPECT_FALSE(client.nextval(QStringLiteral("genxh"), &v));
    EXPECT_EQ(client.failure(), Client::Failure::Connection);
    EXPECT_TRUE(client.error().contains(QLatin1String("lost"))) << client.error().toStdString();
    EXPECT_FALSE(client.isConnected());
    // The first failure has already dropped the connection, so this one is reported with a
    // different message.
    EXPECT_FALSE(client.nextval(QStringLiteral("genxh"), &v));
    EXPECT_EQ(client.error().toStdString(), "not connected to the server");

    ServerThread server(&fake, mode);
    ASSERT_TRUE(client.connectToHost(QStringLiteral("127.0.0.1"), server.port()));
    // Set after connecting, and far below the 1500 ms that the slow operation takes. The
    // connection must be gone afterwards, or the late answer could be read in place of a later
    // one.
    client.setTimeout(200);
    client.request({{QStringLiteral("op"), QStringLiteral("slow")}});
    EXPECT_EQ(client.failure(), Client::Failure::Connection);
    EXPECT_TRUE(client.error().contains(QLatin1String("no answer"))) << client.error().toStdString();
    EXPECT_FALSE(client.isConnected());

    // Listening and closing again yields a port number on which nobody answers any more.
    QTcpServer closedPort;
    ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closedPort.serverPort();
    closedPort.close();
    EXPECT_FALSE(client.connectToHost(QStringLiteral("127.0.0.1"), port, 2000));
    EXPECT_EQ(client.failure(), Client::Failure::Connection);
    EXPECT_TRUE(client.error().startsWith(QLatin1String("cannot connect"))) << client.error().toStdString();
  }
}

TEST_F(WireConnection, TheWrongSideOfTlsOrAnUnknownCertificateIsNoConnection) {
    // A plain client of a TLS server, a TLS client of a plain server, and a certificate that the
    // client does not accept: no request goes through.
    {
        ServerThread server(&fake, ServerThread::Tls);
        Client client;
        client.setTransport(transport(false));
        // Succeeds, because a plain client needs no more than the TCP connection. The mismatch
        // shows only when the first request meets a server that expects a TLS handshake.
        ASSERT_TRUE(client.connectToHost(QStringLiteral("127.0.0.1"), server.port()));
        qint64 v = 0;
        EXPECT_FALSE(client.nextval(QStringLiteral("genxh"), &v));
        EXPECT_EQ(client.failure(), Client::Failure::Connection);
    }
    {
        // Descriptor mode passes no identity, so this server speaks plain. The client's handshake
        // gets no proper reply, and connectToHost itself has to fail, within 3 s.
        ServerThread server(&fake, ServerThread::Descriptor);
        Client client;
        client.setTransport(transport(true));
        EXPECT_FALSE(client.connectToHost(QStringLiteral("127.0.0.1"), server.port(), 3000));
        EXPECT_TRUE(client.error().contains(QLatin1String("TLS"))) << client.error().toStdString();
    }
    // Taken here so that the last check covers the two clients below: neither may get a request
    // through to the handler.
    const int before = fake.calls;
    ServerThread server(&fake, ServerThread::Tls);
    Client client;
    Client::Transport t;
    t.accept = [](const QSslCertificate&, QString* e) {
        *e = QStringLiteral("refused by the test");
        return false;
    };
    client.setTransport(t);
    EXPECT_FALSE(client.connectToHost(QStringLiteral("127.0.0.1"), server.port()));
    EXPECT_TRUE(client.error().contains(QLatin1String("refused by the test"))) << client.error().toStdString();
    Client noCheck;  // without a decision on the certificate nothing is accepted
    EXPECT_FALSE(noCheck.connectToHost(QStringLiteral("127.0.0.1"), server.port()));
    EXPECT_EQ(fake.calls, before);
}

TEST_F(WireConnection, AFrameBegunMustEndWithinTheFrameTimeout) {
    // The limit of 300 ms lies far below the 5 s that readToClose() waits, so a close seen there
    // is the server's doing.
    ServerThread server(&fake, false, 300);
    RawPeer peer(server.port());
    // A whole request is answered; half of one is answered with id 0 once its time is up.
    peer.send(request(1, QStringLiteral("hello")));
    ASSERT_EQ(peer.frames(1).size(), 1);
    // Nine bytes are the four of the length and five of the body, so the server knows how much is
    // due and waits for the rest.
    peer.send(request(2, QStringLiteral("hello")).left(9));
    QVector<QCborMap> got;
    ASSERT_TRUE(peer.readToClose(&got));
    // A single frame, the error with id 0: the cut request gets no answer under its own id 2.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].value(QStringLiteral("id")).toInteger(), 0);
    EXPECT_TRUE(got[0].value(QStringLiteral("error")).toString().contains(QStringLiteral("秒")));
}
