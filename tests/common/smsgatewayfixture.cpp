/*
 * Gives tests an SMS gateway to send to over HTTP, either as real processes or as a thread inside
 * the test, with the same URL path, login and refused receiver. For the real one the constructor
 * picks ports, writes one configuration, starts the processes in order of dependency and probes
 * until a request is answered; what the fake centre prints is later parsed back into messages. The
 * in-process server records a query under a mutex before it answers, chooses the answer by a mode
 * that tests can switch while it runs, and then calls back the delivery URL of an accepted
 * message.
 */
#include "smsgatewayfixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include "serverfixture.h"

namespace qrn::test {

namespace {
const char* const kBearerbox = "/usr/sbin/bearerbox";
const char* const kSmsbox = "/usr/sbin/smsbox";
const char* const kFakesmsc = "/usr/lib/kannel/test/fakesmsc";

// One message line of the fake centre: "Got message N: <from to type text>".
QString decodeMessage(const QString& type, const QString& body) {
    // UCS-2 text arrives percent-encoded, two bytes per character with the high byte first: %68%76
    // decodes to 0x68 and 0x76, which join to U+6876. A body of another type is returned as it
    // stands.
    if (type == QLatin1String("ucs-2") || type == QLatin1String("ucs2")) {
        const QByteArray raw = QByteArray::fromPercentEncoding(body.toLatin1());
        QString s;
        // The bound i + 1 drops an odd last byte instead of reading past the end. The uchar casts
        // matter as well: a signed byte above 0x7F would spread its sign bits over the high half.
        for (qsizetype i = 0; i + 1 < raw.size(); i += 2)
            s += QChar(ushort((uchar(raw[i]) << 8) | uchar(raw[i + 1])));
        return s;
    }
    return body;
}
}  // namespace

quint16 freeLoopbackPort() { return unassignedPort(); }

// Binding with port 0 lets the kernel choose a free port, and getsockname reads the choice back.
// Without listen() the kernel refuses connections to it, while the open socket keeps the port
// taken. Close-on-exec stops child processes from inheriting the socket and holding the port after
// the destructor. If a call fails, port() stays 0.
RefusingLoopbackPort::RefusingLoopbackPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port_ = ntohs(a.sin_port);
}

RefusingLoopbackPort::~RefusingLoopbackPort() {
    if (fd_ >= 0) ::close(fd_);
}

bool SmsGatewayFixture::installed() {
    for (const char* p : {kBearerbox, kSmsbox, kFakesmsc})
        if (!QFileInfo(QString::fromLatin1(p)).isExecutable()) return false;
    return true;
}

// Probes by really connecting and dropping the connection at once. A round takes up to 200 ms plus
// the 100 ms pause, so the wait can run slightly past ms.
bool SmsGatewayFixture::waitPort(quint16 port, int ms) const {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200)) return true;
        QThread::msleep(100);
    }
    return false;
}

SmsGatewayFixture::SmsGatewayFixture() {
    if (!installed()) {
        problem_ = QStringLiteral("the SMS gateway (packages kannel, kannel-extras) is not installed");
        return;
    }
    // Four different ports: each is free when picked, but none is held until the boxes listen.
    QSet<quint16> ports;
    while (ports.size() < 4) ports.insert(freeLoopbackPort());
    auto it = ports.cbegin();
    adminPort_ = *it++;
    boxPort_ = *it++;
    smscPort_ = *it++;
    sendPort_ = *it;
    const QString conf = dir_.file(QStringLiteral("gateway.conf"));
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly)) {
        problem_ = QStringLiteral("cannot write the gateway's configuration");
        return;
    }
    // The single-argument calls fill %1 to %4 in turn; the last call fills %5 to %9 in one pass,
    // so its arguments must follow those numbers and not their place in the text. %5 is the folder
    // with its trailing slash, which is why the log names follow it directly. Both boxes read this
    // one file, each with its own groups.
    f.write(QStringLiteral("group = core\n"
                           "admin-port = %1\nadmin-password = %9\nadmin-interface = 127.0.0.1\n"
                           "smsbox-port = %2\nbox-allow-ip = 127.0.0.1\nlog-level = 2\n"
                           "log-file = \"%5bearerbox.log\"\n\n"
                           "group = smsc\nsmsc = fake\nsmsc-id = fake\nport = %3\n"
                           "connect-allow-ip = 127.0.0.1\n\n"
                           "group = smsbox\nbearerbox-host = 127.0.0.1\nbearerbox-port = %2\n"
                           "sendsms-port = %4\nsendsms-interface = 127.0.0.1\nglobal-sender = 10690000\n"
                           "log-level = 2\nlog-file = \"%5smsbox.log\"\n\n"
                           "group = sendsms-user\nusername = %6\npassword = %7\n"
                           "black-list-regex = ^%8$\n")
                .arg(adminPort_)
                .arg(boxPort_)
                .arg(smscPort_)
                .arg(sendPort_)
                .arg(dir_.path(), kSmsUser, kSmsPassword, kSmsRefused, QStringLiteral("qrn-admin"))
                .toUtf8());
    // Closing writes out the buffered text; the boxes started below must find the file complete.
    f.close();
    // Nobody reads the boxes' output here, so it is discarded rather than collected in QProcess
    // buffers. Their logs go to files in dir_.
    for (QProcess* p : {&bearer_, &smsbox_}) p->setStandardOutputFile(QProcess::nullDevice());
    for (QProcess* p : {&bearer_, &smsbox_}) p->setStandardErrorFile(QProcess::nullDevice());
    // The bearer box goes first because the fake centre and the SMS box both connect to it; its
    // open centre port is the sign that they may start.
    bearer_.start(QString::fromLatin1(kBearerbox), {QStringLiteral("-v"), QStringLiteral("4"), conf});
    if (!waitPort(smscPort_, 30000)) {
        problem_ = QStringLiteral("the bearer box did not start");
        return;
    }
    // Must be set before start: delivered() reads one stream, and merging makes it see the message
    // lines whether they are printed to standard output or standard error.
    smsc_.setProcessChannelMode(QProcess::MergedChannels);
    smsc_.start(QString::fromLatin1(kFakesmsc),
                {QStringLiteral("-H"), QStringLiteral("127.0.0.1"), QStringLiteral("-r"),
                 QString::number(smscPort_), QStringLiteral("-i"), QStringLiteral("1"), QStringLiteral("-m"),
                 QStringLiteral("0"), QStringLiteral("1 2 text x")});
    smsbox_.start(QString::fromLatin1(kSmsbox), {QStringLiteral("-v"), QStringLiteral("4"), conf});
    if (!smsc_.waitForStarted(10000) || !waitPort(sendPort_, 30000)) {
        problem_ = QStringLiteral("the SMS box or the fake SMS centre did not start");
        return;
    }
    // The SMS box answers once it is connected to the bearer box: a request without a receiver
    // then gets its "Missing receiver" reply.
    QDeadlineTimer deadline(30000);
    // An open port is not enough, so the probe logs in without a "to" and accepts nothing but
    // status 400. Another status or no answer leads to a new try after 200 ms. Success returns
    // with problem_ still empty.
    while (!deadline.hasExpired()) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, sendPort_);
        if (s.waitForConnected(500)) {
            s.write("GET /cgi-bin/sendsms?username=" + kSmsUser.toUtf8() +
                    "&password=" + kSmsPassword.toUtf8() + " HTTP/1.0\r\n\r\n");
            QByteArray a;
            while (s.waitForReadyRead(1000)) a += s.readAll();
            a += s.readAll();
            if (a.contains(" 400 ")) return;
        }
        QThread::msleep(200);
    }
    problem_ = QStringLiteral("the SMS box does not answer");
}

SmsGatewayFixture::~SmsGatewayFixture() {
    // Stops the boxes in the reverse of their dependency, the bearer box last. Each gets 5 s to
    // end by itself before it is killed, and processes that never started are skipped. dir_ is
    // destroyed after this body, so the logs outlive their writers.
    for (QProcess* p : {&smsbox_, &smsc_, &bearer_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
}

QString SmsGatewayFixture::sendUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/cgi-bin/sendsms").arg(sendPort_);
}

QStringList SmsGatewayFixture::delivered() {
    // Takes in whatever has been printed within 50 ms and adds it to smscLog_. The whole log is
    // matched anew on each call, so the result is cumulative, and a line cut off before its ">" is
    // picked up by a later call.
    smsc_.waitForReadyRead(50);
    smscLog_ += smsc_.readAll();
    static const QRegularExpression line(QStringLiteral("Got message \\d+: <(\\S+) (\\S+) (\\S+) ?(.*)>"));
    QStringList out;
    for (auto it = line.globalMatch(QString::fromUtf8(smscLog_)); it.hasNext();) {
        const auto m = it.next();
        // The sender in the first capture is left out: "Got message 1: <1 2 text hi>" gives "2
        // hi".
        out << m.captured(2) + QLatin1Char(' ') + decodeMessage(m.captured(3), m.captured(4));
    }
    return out;
}

bool SmsGatewayFixture::waitDelivered(int n, int ms) {
    QDeadlineTimer deadline(ms);
    // The short wait inside delivered() paces this loop while the centre runs. The count is
    // checked before the deadline, so messages already there succeed even with ms = 0.
    while (delivered().size() < n)
        if (deadline.hasExpired()) return false;
    return true;
}

SmsStandIn::SmsStandIn() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // On failure port() stays 0 and no thread is started, which the destructor allows for.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 8) != 0)
        return;
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, since serve() uses listenFd_ from its first step.
    thread_ = std::thread([this] { serve(); });
}

SmsStandIn::~SmsStandIn() {
    // The order matters: the thread polls listenFd_, so the socket may be closed only after the
    // join. An idle thread notices stop_ within about 100 ms, a busy one after its current
    // request.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

QString SmsStandIn::sendUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/cgi-bin/sendsms").arg(port_);
}

QStringList SmsStandIn::queries() const {
    std::lock_guard<std::mutex> l(m_);
    return queries_;
}

int SmsStandIn::sends() const {
    int n = 0;
    // Counts by the presence of "to", whatever was answered: refused and unanswered sends count
    // too, and so does an empty receiver.
    for (const QString& q : queries())
        if (QUrlQuery(q).hasQueryItem(QStringLiteral("to"))) ++n;
    return n;
}

void SmsStandIn::serve() {
    // Serves one connection at a time and one request per connection; later clients wait in the
    // listen queue. The 100 ms poll is there so that stop_ is looked at regularly.
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        QByteArray req;
        char buf[4096];
        // Reads up to the blank line that ends the headers. A client that closes or stays quiet
        // for 2 s ends the reading too, and what has come so far is handled as the request.
        while (!req.contains("\r\n\r\n")) {
            pollfd r{fd, POLLIN, 0};
            if (::poll(&r, 1, 2000) <= 0) break;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            req.append(buf, n);
        }
        const QList<QByteArray> first = req.left(req.indexOf("\r\n")).split(' ');
        // value(1) gives an empty target when the request line has no second word. In the next
        // line a target without "?" is kept whole, because indexOf gives -1 and mid then starts at
        // 0.
        const QByteArray target = first.value(1);
        const QString query = QString::fromLatin1(target.mid(target.indexOf('?') + 1));
        {
            // Recorded before the answer is written, so a client that has its answer finds its
            // query in queries(). The block frees the mutex before the slow part.
            std::lock_guard<std::mutex> l(m_);
            queries_ << query;
        }
        const QUrlQuery q(query);
        const auto item = [&](const char* k) {
            return q.queryItemValue(QLatin1String(k), QUrl::FullyDecoded);
        };
        // The defaults are the accepted case; Slow ends with them after its delay without checking
        // login or receiver. Status 0 means that no HTTP answer is built.
        int status = 202;
        QByteArray body = "0: Accepted for delivery";
        switch (mode_.load()) {
            case Mode::Slow:
                // Up to 30 steps of 100 ms, 3 s in all, cut into steps so that the destructor need
                // not wait for the whole delay.
                for (int i = 0; i < 30 && !stop_; ++i) QThread::msleep(100);
                break;
            case Mode::Busy:
                status = 503;
                body = "Sending failed.";
                break;
            case Mode::Garbage:
            case Mode::Silent:
                status = 0;
                break;
            case Mode::Normal:
                // The first failed check decides: a wrong password together with a missing
                // receiver gives 403, not 400.
                if (item("username") != kSmsUser || item("password") != kSmsPassword) {
                    status = 403;
                    body = "Authorization failed for sendsms";
                } else if (item("to").isEmpty()) {
                    status = 400;
                    body = "Missing receiver number, rejected";
                } else if (item("to") == kSmsRefused) {
                    status = 400;
                    body = "Number(s) has/have been denied by white- and/or black-lists.";
                }
                break;
        }
        QByteArray answer;
        if (status > 0)
            answer = "HTTP/1.1 " + QByteArray::number(status) +
                     " X\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\n\r\n" + body;
        else if (mode_ == Mode::Garbage)
            answer = "<html>Welcome</html>\r\n";
        if (!answer.isEmpty()) (void)!::write(fd, answer.constData(), size_t(answer.size()));
        ::close(fd);
        // Runs after the connection is closed, so the sender has its complete answer before the
        // report arrives. The next client waits until the report is done.
        if (status == 202 && q.hasQueryItem(QStringLiteral("dlr-url"))) report(item("dlr-url"), item("to"));
    }
}

void SmsStandIn::report(QString url, const QString& to) {
    // Fills the placeholders as for a delivered message, with a fixed time: "s=%d&n=%p" for
    // receiver 2 becomes "s=1&n=2". %p goes last, so the receiver's own text is not searched for
    // placeholders.
    url.replace(QLatin1String("%d"), QLatin1String("1"))
        .replace(QLatin1String("%A"), QLatin1String("DELIVRD"))
        .replace(QLatin1String("%T"), QLatin1String("1767000000"))
        .replace(QLatin1String("%p"), to);
    const QUrl u(url);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 80 applies when the URL names none. The host must be a numeric IPv4 address, since
    // inet_pton looks up no names.
    a.sin_port = htons(quint16(u.port(80)));
    ::inet_pton(AF_INET, u.host().toLatin1().constData(), &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const QByteArray req = "GET " + u.path(QUrl::FullyEncoded).toLatin1() + '?' +
                               u.query(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: x\r\n\r\n";
        (void)!::write(fd, req.constData(), size_t(req.size()));
        char buf[512];
        pollfd r{fd, POLLIN, 0};
        // Waits up to 2 s for an answer before counting, so a test that sees reports() rise knows
        // the request was answered, closed or timed out. A failed connection is dropped without
        // being counted.
        if (::poll(&r, 1, 2000) > 0) (void)!::read(fd, buf, sizeof buf);
        std::lock_guard<std::mutex> l(m_);
        ++reports_;
    }
    ::close(fd);
}

}  // namespace qrn::test
