/*
 * Sends a text message as one blocking HTTP GET over a fresh socket and turns the answer into a
 * reply text: a message number, or a code that begins with a minus. SendMessages checks its input,
 * collects the query pairs and hands them to request, whose result gatewaySendReply translates.
 * The account check and the password change go the same way, only without a receiver. The factory
 * at the end reads the settings once; after that only a password change alters cfg_. The calling
 * thread waits through connection, pauses and answer.
 */
#include "smsgateway.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QThread>

#include "definevar.h"
#include "passwordstore.h"
#include "settings.h"

namespace qrn::client {

namespace {

// Parameters already in the configured address stay in front of the pairs. Each name and value is
// encoded by itself, so a text "a&b=c" goes out as a%26b%3Dc and cannot start a parameter of its
// own.
QByteArray queryText(const QUrl& url, const QList<std::pair<QString, QString>>& query) {
    QByteArray q = url.query(QUrl::FullyEncoded).toLatin1();
    for (const auto& [k, v] : query) {
        if (!q.isEmpty()) q += '&';
        q += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    }
    return q;
}

bool needsUcs2(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 127) return true;
    return false;
}

// Reads one HTTP answer until the body is complete or the peer closes; false on the time-out.
bool readAnswer(QTcpSocket& s, int timeoutMs, HttpSmsGateway::Answer* a) {
    // One deadline covers the whole answer, so a peer that sends a few bytes at a time cannot
    // stretch the wait.
    QDeadlineTimer deadline(timeoutMs);
    QByteArray data;
    // -1 means not seen yet; if length stays at -1, the body runs until the peer closes.
    qsizetype headerEnd = -1;
    qsizetype length = -1;
    for (;;) {
        data += s.readAll();
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
            // Splitting at the line feed leaves the carriage return on each line, hence the
            // trimming. "HTTP/1.1 202 Accepted" gives 202; a first line without HTTP/ gives 0.
            const QList<QByteArray> lines = data.left(headerEnd).split('\n');
            const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
            a->status = status.value(0).startsWith("HTTP/") ? status.value(1).toInt() : 0;
            for (const QByteArray& l : lines.mid(1))
                if (l.toLower().startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line itself: with headerEnd 100 and length 20 the answer is complete
        // at 124 bytes.
        if (headerEnd >= 0 && length >= 0 && data.size() - headerEnd - 4 >= length) break;
        if (s.state() != QAbstractSocket::ConnectedState) {
            if (headerEnd < 0 && data.isEmpty()) return false;  // closed without a word
            break;
        }
        if (deadline.hasExpired()) return false;
        // A failed wait gives up only while the peer is connected and nothing is buffered. After a
        // close the loop runs once more, so that readAll collects bytes that came together with
        // the close.
        if (!s.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))) &&
            s.state() == QAbstractSocket::ConnectedState && s.bytesAvailable() == 0)
            return false;
    }
    if (headerEnd < 0) {
        a->status = 0;  // no HTTP at all
        a->body = data;
    } else {
        a->body = data.mid(headerEnd + 4, length >= 0 ? length : -1);
    }
    // An answer that was not HTTP is still a Reply, with status 0, and so ends as -12 and not as
    // outcome unknown.
    a->kind = HttpSmsGateway::Answer::Reply;
    return true;
}

}  // namespace

HttpSmsGateway::HttpSmsGateway(SmsGatewayConfig cfg, std::function<bool(const QString&)> storePassword,
                               QObject* parent)
    : SmsObject(parent), cfg_(std::move(cfg)), storePassword_(std::move(storePassword)) {}

// The kind in the result tells how far the exchange came: NoConnection means nothing was written,
// NoReply that the gateway may have the request, Reply that status and body are filled in. Only
// the first leads to another try.
HttpSmsGateway::Answer HttpSmsGateway::request(const QList<std::pair<QString, QString>>& query) const {
    Answer a;
    const bool tls = cfg_.url.scheme() == QLatin1String("https");
    // An unusable address, or https without SSL support, returns as NoConnection without a try or
    // a pause.
    if (!cfg_.url.isValid() || cfg_.url.host().isEmpty() || (tls && !QSslSocket::supportsSsl())) return a;
    const quint16 port = quint16(cfg_.url.port(tls ? 443 : 80));
    QByteArray path = cfg_.url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty()) path = "/";
    const QByteArray q = queryText(cfg_.url, query);
    // "Connection: close" asks the gateway to close after its answer, which gives readAnswer an
    // end for a body without a Content-Length.
    const QByteArray req = "GET " + path + (q.isEmpty() ? QByteArray() : '?' + q) +
                           " HTTP/1.1\r\nHost: " + cfg_.url.host().toUtf8() + ':' + QByteArray::number(port) +
                           "\r\nConnection: close\r\nUser-Agent: qrncmain\r\n\r\n";
    // With retries 2 there are up to three connects and pauses of 200 and 400 ms; at a time-out of
    // 10 s the caller may wait about 30.6 s. A negative value still leaves one try.
    for (int attempt = 0; attempt <= std::max(0, cfg_.retries); ++attempt) {
        if (attempt > 0) QThread::msleep(ulong(200 * attempt));
        std::unique_ptr<QTcpSocket> sock;
        if (tls) {
            auto* ssl = new QSslSocket;
            sock.reset(ssl);
            ssl->connectToHostEncrypted(cfg_.url.host(), port);
        } else {
            sock = std::make_unique<QTcpSocket>();
            sock->connectToHost(cfg_.url.host(), port);
        }
        QTcpSocket& s = *sock;
        // For https the wait includes the handshake, so a certificate that fails verification
        // counts as no connection, before the password in the query has gone out.
        const bool up = tls ? static_cast<QSslSocket&>(s).waitForEncrypted(cfg_.timeoutMs)
                            : s.waitForConnected(cfg_.timeoutMs);
        if (!up) {
            s.abort();
            continue;  // nothing went out: safe to try again
        }
        // From here on the gateway may act on the request: never send it a second time.
        a.kind = Answer::NoReply;
        if (s.write(req) != req.size()) return a;
        // write() only fills the socket's buffer; with no event loop running here,
        // waitForBytesWritten is what moves the bytes. readAnswer gets a full time-out of its own
        // afterwards.
        QDeadlineTimer deadline(cfg_.timeoutMs);
        while (s.bytesToWrite() > 0 && !deadline.hasExpired())
            if (!s.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) break;
        // readAnswer may have set a status before its time ran out; the kind stays NoReply, and
        // gatewaySendReply looks at the kind first.
        if (!readAnswer(s, cfg_.timeoutMs, &a)) a.kind = Answer::NoReply;
        s.abort();
        return a;
    }
    return a;
}

// Configured values win over the caller's, each by itself. Keep the order: GetUserInfo and
// EditUserPwd pick the pairs by index, account at 0 and password at 1.
QList<std::pair<QString, QString>> HttpSmsGateway::login(const QString& uid, const QString& pwd) const {
    return {{QStringLiteral("username"), cfg_.account.isEmpty() ? uid.trimmed() : cfg_.account},
            {QStringLiteral("password"), cfg_.password.isEmpty() ? pwd : cfg_.password}};
}

// Acceptance hands number back unchanged, so accountState can pass an empty one and know
// acceptance by the empty result.
QString gatewaySendReply(const HttpSmsGateway::Answer& a, const QString& number) {
    if (a.kind == HttpSmsGateway::Answer::NoConnection) return smsfailure(QStringLiteral("-14"));
    if (a.kind == HttpSmsGateway::Answer::NoReply) return smsfailure(kSmsUnknownCode);
    const QString body = QString::fromUtf8(a.body).trimmed().toLower();
    switch (a.status) {
        case 202:
            return number;
        case 200:
            // Some gateways answer 200 with the same status line in the body.
            if (body.startsWith(QLatin1String("0:")) || body.startsWith(QLatin1String("3:"))) return number;
            // A 200 with any other body is no proof of acceptance and ends as -12.
            break;
        case 401:
        case 403:
            return smsfailure(QStringLiteral("-03"));
        case 400:
            // The order of the tests decides: "receiver denied" gives -10, not -05. A reason that
            // matches none of them gives -04.
            if (body.contains(QLatin1String("black")) || body.contains(QLatin1String("white")) ||
                body.contains(QLatin1String("denied")))
                return smsfailure(QStringLiteral("-10"));
            if (body.contains(QLatin1String("receiver"))) return smsfailure(QStringLiteral("-05"));
            if (body.contains(QLatin1String("charset")) || body.contains(QLatin1String("coding")))
                return smsfailure(QStringLiteral("-06"));
            return smsfailure(QStringLiteral("-04"));
        case 500:
        case 502:
        case 503:
            return smsfailure(QStringLiteral("-09"));
        default:
            break;
    }
    return smsfailure(QStringLiteral("-12"));
}

// Twelve digits of local time and four random ones; a random 42 is padded to 0042, so the length
// stays 16. Within one second only the random part tells two numbers apart. The receipt listener
// accepts nothing but digits as an id.
QString newSmsMessageNumber() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")) +
           QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(10000), 4, 10, QLatin1Char('0'));
}

// The number returned is made here, not by the gateway. The same number goes into the callback
// address, which is how GetMessageRecord finds the report later.
QString HttpSmsGateway::SendMessages(const QString& uid, const QString& pwd, const QString& number,
                                     const QString& text, const QString&) {
    const QString to = number.trimmed();
    if (QString r = smsrefusal(to, text); !r.isEmpty()) return r;
    auto q = login(uid, pwd);
    q << std::pair{QStringLiteral("to"), to} << std::pair{QStringLiteral("text"), text};
    if (needsUcs2(text))
        q << std::pair{QStringLiteral("charset"), QStringLiteral("UTF-8")}
          << std::pair{QStringLiteral("coding"), QStringLiteral("2")};
    if (!cfg_.sender.isEmpty()) q << std::pair{QStringLiteral("from"), cfg_.sender};
    const QString id = newSmsMessageNumber();
    // Reports are asked for only while the listener's port is open. The mask 31 is 1 + 2 + 4 + 8 +
    // 16, one bit for each event named below.
    if (receipts_ && receipts_->listening()) {
        // Delivered, not delivered, buffered, accepted by the SMS centre, refused by it.
        q << std::pair{QStringLiteral("dlr-mask"), QStringLiteral("31")}
          << std::pair{QStringLiteral("dlr-url"), receipts_->callbackUrl(receiptBase_, id)};
    }
    return gatewaySendReply(request(q), id);
}

// The old listener goes by deleteLater, so it lives on until control returns to the event loop. A
// null listener turns the reports off.
void HttpSmsGateway::setReceipts(SmsReceiptListener* listener, const QString& base) {
    if (receipts_) receipts_->deleteLater();
    receipts_ = listener;
    receiptBase_ = base;
    if (listener) listener->setParent(this);
}

QString HttpSmsGateway::GetMessageRecord(const QString&, const QString&, const QString& num, const QString&,
                                         const QString&) {
    return receipts_ ? receipts_->record(num.trimmed()) : QStringLiteral("NULL");
}

// With no receiver in the query, a gateway that accepts the credentials complains with 400, so 400
// is the good case here. Refused credentials come back as -03 through gatewaySendReply.
QString HttpSmsGateway::accountState(const QString& uid, const QString& pwd) const {
    const Answer a = request({{QStringLiteral("username"), uid}, {QStringLiteral("password"), pwd}});
    if (a.kind == Answer::Reply && a.status == 400) return QStringLiteral("000 账号正常");
    const QString r = gatewaySendReply(a, {});
    return r.isEmpty() ? smsfailure(QStringLiteral("-12")) : r;
}

QString HttpSmsGateway::GetUserInfo(const QString& uid, const QString& pwd) {
    const auto l = login(uid, pwd);
    return accountState(l[0].second, l[1].second);
}

// The new password is tried at the gateway, then stored, and only then used; a failure on the way
// leaves cfg_.password as it was.
QString HttpSmsGateway::EditUserPwd(const QString& uid, const QString& pwd, const QString& newpwd) {
    if (newpwd.isEmpty()) return smsfailure(QStringLiteral("-04"));
    const QString account = login(uid, pwd)[0].second;
    // Goes straight to accountState, because login would put a configured password in place of the
    // new one.
    const QString state = accountState(account, newpwd);
    if (state.startsWith(QLatin1String("-03"))) return QStringLiteral("-03 新密码无效");
    // A reply such as -14 says nothing about the new password, so it is passed on unchanged.
    if (!state.startsWith(QLatin1String("000"))) return state;
    if (!storePassword_ || !storePassword_(newpwd)) return QStringLiteral("-13 无法保存");
    cfg_.password = newpwd;
    return QStringLiteral("000 新密码已保存");
}

std::shared_ptr<QObject> makeSmsGatewayFromSettings() {
    if (readini(QStringLiteral("短信网关"), QStringLiteral("0")).trimmed() != QLatin1String("1"))
        return nullptr;
    SmsGatewayConfig cfg;
    cfg.url =
        QUrl(readini(QStringLiteral("短信网关地址"), QStringLiteral("http://127.0.0.1:13013/cgi-bin/sendsms"))
                 .trimmed());
    cfg.account = readini(QStringLiteral("短信网关账号"), {}).trimmed();
    cfg.sender = readini(QStringLiteral("短信网关发送号码"), {}).trimmed();
    // A text that is no number reads as 0 and is lifted to 1 s; 90 is cut to 60 s, which is 60000
    // ms.
    cfg.timeoutMs =
        std::clamp(readini(QStringLiteral("短信网关超时"), QStringLiteral("10")).toInt(), 1, 60) * 1000;
    cfg.retries = std::clamp(readini(QStringLiteral("短信网关重试"), QStringLiteral("2")).toInt(), 0, 5);
    const QString key = QStringLiteral("短信网关密码");
    QString stored = readini(key, {});
    if (!stored.isEmpty() && !isProtectedPassword(stored)) {
        // A password typed into PC.INI by hand: keep only its protected form there.
        cfg.password = stored;
        // An empty result means that protecting failed; writing it would wipe the password from
        // the settings.
        if (const QString p = protectPassword(stored, kSmsGatewaySecretId); !p.isEmpty()) writeini(key, p);
    } else if (!stored.isEmpty()) {
        unprotectPassword(stored, &cfg.password);
    }
    // The gateway keeps this function after the factory has returned, so the key name is captured
    // by value. EditUserPwd relies on true meaning both protected and written.
    auto store = [key](const QString& pw) {
        const QString p = protectPassword(pw, kSmsGatewaySecretId);
        return !p.isEmpty() && writeini(key, p);
    };
    auto gateway = std::make_shared<HttpSmsGateway>(cfg, store);
    const QUrl receipts(readini(QStringLiteral("短信回执地址"), {}).trimmed());
    // The port must be written in the address: port() gives -1 without one, and no listener is
    // made.
    if (receipts.isValid() && !receipts.host().isEmpty() && receipts.port() > 0) {
        const QString keyName = QStringLiteral("短信回执密钥");
        QString key;
        const QString storedKey = readini(keyName, {});
        // A missing or unreadable key is replaced by a new random one, and callbacks signed with
        // the old key no longer match. If the new key cannot be protected, it serves for this run
        // only.
        if (storedKey.isEmpty() || !unprotectPassword(storedKey, &key) || key.isEmpty()) {
            key = QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
                                      QByteArray::number(QRandomGenerator::system()->generate64(), 16));
            if (const QString p = protectPassword(key, kSmsReceiptSecretId); !p.isEmpty())
                writeini(keyName, p);
        }
        // QHostAddress parses numeric addresses only, so a host name does not count as loopback
        // and the listener takes all interfaces.
        const QHostAddress host(receipts.host());
        const QHostAddress listen =
            host.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
        // The query is removed because callbackUrl appends its own, beginning with "?".
        gateway->setReceipts(new SmsReceiptListener(listen, quint16(receipts.port()), key.toLatin1(),
                                                    appdir + kSmsReceiptFile),
                             receipts.toString(QUrl::RemoveQuery));
    }
    return gateway;
}

}  // namespace qrn::client
