#include "midas.h"

#include <QDeadlineTimer>
#include <QThread>

#include "iclass_qrn.h"
#include "logintexts.h"
#include "serverpins.h"
#include "settings.h"
#include "tls.h"

namespace qrn::client {

namespace {
const QString kLoginProvider = QStringLiteral("PQrnLogin");
const QString kClientName = QStringLiteral("qrncmain");

QString classId() { return QString::fromLatin1(kClassId.data(), qsizetype(kClassId.size())); }

// The longest wait of a login that the server refused for a moment (another check of this address
// runs, or the delay after a failure): the desk tries again by itself within it; a longer delay is
// told to the operator.
constexpr int kLoginRetryMs = 3000;

// "open" of PQrnLogin, tried again while the server asks for a short wait.
bool openLogin(wire::Client& w, const wire::OpenRequest& r, wire::OpenResult* out) {
    const QDeadlineTimer until(kLoginRetryMs);
    for (;;) {
        if (w.open(r, out)) return true;
        const int wait = w.failure() == wire::Client::Failure::Refused ? loginRetrySeconds(w.error()) : -1;
        if (wait < 0 || until.remainingTime() < wait * 1000) return false;
        QThread::msleep(wait > 0 ? wait * 1000 : 50);
    }
}
}  // namespace

quint16 socketServerPort() {
    bool ok = false;
    const int p = qEnvironmentVariable("QRN_PORT").toInt(&ok);
    return ok && p > 0 && p <= 65535 ? quint16(p) : kDefaultPort;
}

Midas::Midas()
    : wire_(std::make_unique<wire::Client>()), address_(kLocalAddress), port_(socketServerPort()) {}
Midas::~Midas() = default;

bool Midas::fail(RemoteFailure f, const QString& text) {
    failure_ = f;
    error_ = text;
    return false;
}

bool Midas::connect(int timeoutMs) {
    failure_ = RemoteFailure::None;
    error_.clear();
    up_ = false;
    const QString target = host_.isEmpty() ? address_ : host_;
    if (target.isEmpty()) return fail(RemoteFailure::Connection, QStringLiteral("no server address"));
    // TLS, with the server's certificate pinned at the first connection; plain TCP only when this
    // desk's setting asks for it (and the server's allows it).
    wire::Client::Transport t;
    t.plain = readini(wire::kPlainSetting, QStringLiteral("0")).trimmed() == QLatin1String("1");
    const quint16 port = port_;
    certificateRefused_ = false;
    t.accept = [this, target, port](const QSslCertificate& c, QString* e) {
        certificateRefused_ = !acceptServerCertificate(target, port, c, e);
        return !certificateRefused_;
    };
    wire_->setTransport(std::move(t));
    if (!wire_->connectToHost(target, port_, timeoutMs))
        return fail(RemoteFailure::Connection, wire_->error());
    wire::HelloResult hello;
    if (!wire_->hello(kClientName, &hello)) {
        const QString e = wire_->error();
        wire_->disconnectFromHost();
        return fail(RemoteFailure::Connection, e);
    }
    if (hello.classId != classId()) {
        wire_->disconnectFromHost();
        return fail(
            RemoteFailure::Connection,
            QStringLiteral("the server on %1:%2 does not serve %3").arg(target).arg(port_).arg(classId()));
    }
    up_ = true;
    engine_ = hello.engine;
    if (!login_.isEmpty()) {
        wire::OpenRequest r;
        r.provider = kLoginProvider;
        r.params = login_;
        wire::OpenResult staff;
        if (!openLogin(*wire_, r, &staff)) return takeResult(false);
    }
    return true;
}

void Midas::disconnect() {
    wire_->disconnectFromHost();
    up_ = false;
}

bool Midas::connected() const { return wire_->isConnected(); }

void Midas::forgetLogin() { login_.clear(); }

std::unique_ptr<Midas> Midas::sibling() const {
    auto m = std::make_unique<Midas>();
    m->host_ = host_;
    m->address_ = address_;
    m->port_ = port_;
    m->login_ = login_;
    return m;
}

void Midas::loginPasswordChanged(const QString& password) {
    if (!login_.isEmpty()) login_.insert(QStringLiteral("as_mm"), password.trimmed());
}

bool Midas::ensureConnected() {
    failure_ = RemoteFailure::None;
    error_.clear();
    if (wire_->isConnected()) return true;
    if (up_) {
        // Lost behind our back (noticed while events ran): that is a network failure once; the
        // next operation connects anew.
        up_ = false;
        return fail(RemoteFailure::Connection, QStringLiteral("the connection to the server was lost"));
    }
    return connect();
}

bool Midas::takeResult(bool ok) {
    if (ok) {
        failure_ = RemoteFailure::None;
        error_.clear();
        return true;
    }
    const bool lost = wire_->failure() == wire::Client::Failure::Connection;
    if (lost) up_ = false;
    return fail(lost ? RemoteFailure::Connection : RemoteFailure::Refused, wire_->error());
}

bool Midas::open(const wire::OpenRequest& r, wire::OpenResult* out) {
    if (!ensureConnected()) return false;
    const bool login = r.provider == kLoginProvider;
    if (!takeResult(login ? openLogin(*wire_, r, out) : wire_->open(r, out))) return false;
    if (r.provider == kLoginProvider && !out->rows.isEmpty()) {
        login_ = r.params;
        // The server compares the trimmed password; keep what it was given.
        login_.insert(QStringLiteral("as_mm"), r.params.value(QStringLiteral("as_mm")).toString().trimmed());
    }
    return true;
}

bool Midas::cursorLost() {
    // A cursor belongs to one server process: after a reconnection it is gone.
    if (wire_->isConnected()) return false;
    up_ = false;
    fail(RemoteFailure::Connection, QStringLiteral("the connection to the server was lost"));
    return true;
}

bool Midas::fetch(qint64 cursor, int packet, wire::FetchResult* out) {
    return !cursorLost() && takeResult(wire_->fetch(cursor, packet, out));
}

bool Midas::fetchRest(qint64 cursor, int packet, const std::function<void(FetchedPage&&)>& page) {
    const auto fetched = [&page](wire::FetchPage&& p) {
        page([p = std::move(p)](wire::FetchResult* out, QString* error) { return p.decode(out, error); });
    };
    return !cursorLost() && takeResult(wire_->fetchRest(cursor, packet, fetched));
}

bool Midas::close(qint64 cursor) {
    if (!wire_->isConnected()) return true;
    return takeResult(wire_->close(cursor));
}

bool Midas::apply(const wire::ApplyRequest& r, wire::ApplyResult* out) {
    return ensureConnected() && takeResult(wire_->apply(r, out));
}

bool Midas::call(const QString& method, const QStringList& args, QString* result) {
    return ensureConnected() && takeResult(wire_->call(method, args, result));
}

bool Midas::nextval(const QString& name, qint64* value) {
    return ensureConnected() && takeResult(wire_->nextval(name, value));
}

bool Midas::password(const wire::PasswordRequest& r, QString* result) {
    return ensureConnected() && takeResult(wire_->password(r, result));
}

}  // namespace qrn::client
