/*
 * Receives the gateway's delivery reports as small HTTP GET requests, files them in an ini file by
 * message number and reads them back as records. callbackUrl puts a token for the number into the
 * address when a message is sent; take computes it again from the incoming number and files
 * nothing unless the two agree, so no list of sent messages is kept. The ini file is the only link
 * between take and record, so reports outlast a restart.
 */
#include "smsreceipts.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "inifile.h"

namespace qrn::client {

namespace {
constexpr qsizetype kMaxRequest = 8192;
constexpr int kRequestTimeoutMs = 5000;

// Runs through all the bytes even after a difference, so that the time taken does not show how
// much of a wrong token was right.
bool sameText(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= uchar(a[i] ^ b[i]);
    return diff == 0;
}
}  // namespace

SmsReceiptListener::SmsReceiptListener(const QHostAddress& address, quint16 port, QByteArray key,
                                       QString file, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), key_(std::move(key)), file_(std::move(file)) {
    // A failed listen shows only in listening(); SendMessages then asks for no reports.
    server_->listen(address, port);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_->nextPendingConnection()) {
            // Ends a connection whose request never becomes complete. The socket is the timer's
            // context, so the timer lapses if the socket is deleted first.
            QTimer::singleShot(kRequestTimeoutMs, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { take(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

bool SmsReceiptListener::listening() const { return server_->isListening(); }
quint16 SmsReceiptListener::port() const { return server_->serverPort(); }

// Depends on number and key alone, so a report matches only while the key of its sending is still
// in use. 32 of the 64 hex digits are kept.
QString SmsReceiptListener::token(const QString& number) const {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(number.toUtf8(), key_, QCryptographicHash::Sha256).toHex().left(32));
}

// The % marks are left for the gateway to fill in. queryText later encodes the whole address, so
// its "&" signs stay inside the one dlr-url value.
QString SmsReceiptListener::callbackUrl(const QString& base, const QString& number) const {
    return base + QStringLiteral("?id=") + number + QStringLiteral("&k=") + token(number) +
           QStringLiteral("&s=%d&a=%A&t=%T&p=%p");
}

void SmsReceiptListener::take(QTcpSocket* s) {
    // A request can arrive in pieces; the socket's own property keeps what has come until the
    // blank line is there.
    QByteArray req = s->property("req").toByteArray() + s->readAll();
    if (req.size() > kMaxRequest) {
        s->abort();
        return;
    }
    s->setProperty("req", req);
    const qsizetype end = req.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> first = req.left(req.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(first.value(1)));
    const QUrlQuery q(target);
    const auto item = [&](const char* k) { return q.queryItemValue(QLatin1String(k), QUrl::FullyDecoded); };
    const QString id = item("id");
    // The id becomes a section name in the ini file, so only 1 to 20 plain digits may pass.
    bool numeric = !id.isEmpty() && id.size() <= 20;
    for (QChar c : id) numeric = numeric && c.isDigit() && c.unicode() < 128;
    const bool ok =
        first.value(0) == "GET" && numeric && sameText(item("k").toLatin1(), token(id).toLatin1());
    if (ok) {
        IniFile ini(file_);
        const std::pair<const char*, const char*> fields[] = {
            {"state", "s"}, {"time", "t"}, {"reply", "a"}, {"to", "p"}};
        // A later report overwrites an earlier one, so state can go from 8 to 1. Commas are
        // replaced because record joins its six fields with them.
        for (const auto& [key, name] : fields)
            ini.setValue(id, QLatin1String(key),
                         item(name).left(60).replace(QLatin1Char(','), QLatin1Char(' ')));
    }
    s->write(ok ? QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK")
                : QByteArrayLiteral("HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n"));
    // Unlike abort(), this lets the written answer go out first; the disconnected signal then
    // deletes the socket.
    s->disconnectFromHost();
}

QString SmsReceiptListener::record(const QString& number) const {
    const IniFile ini(file_);
    const QString state = ini.value(number, QStringLiteral("state")).trimmed();
    // 1 delivered, 2 not delivered, 16 refused by the SMS centre; 4 and 8 are steps on the way.
    const bool delivered = state == QLatin1String("1");
    if (!delivered && state != QLatin1String("2") && state != QLatin1String("16"))
        return QStringLiteral("NULL");
    // The gateway gives the time in seconds since 1970.
    QString time = ini.value(number, QStringLiteral("time")).trimmed();
    bool seconds = false;
    // A number of seconds becomes local time; any other text is left as it was filed.
    const qint64 t = time.toLongLong(&seconds);
    if (seconds) time = QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return QStringList{number,
                       ini.value(number, QStringLiteral("to")),
                       time,
                       state,
                       delivered ? QStringLiteral("OK") : QStringLiteral("FAIL"),
                       ini.value(number, QStringLiteral("reply"))}
        .join(QLatin1Char(','));
}

}  // namespace qrn::client
