#pragma once
// SMS gateways for the tests of the HTTP sender. SmsGatewayFixture runs the real gateway of the
// Debian package (bearer box, SMS box and its fake SMS centre) on free loopback ports; SmsStandIn
// is a small HTTP server of ours on its own thread that speaks the same send interface and can
// also be slow, busy or talk garbage, and reports delivery to a message's "dlr-url". Both know the send user
// kUser / kPassword and refuse the receiver kRefused by their black-list.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "testdb.h"

namespace qrn::test {

inline const QString kSmsUser = QStringLiteral("shop");
inline const QString kSmsPassword = QStringLiteral("shop-pw");
inline const QString kSmsRefused = QStringLiteral("13900000000");

class SmsGatewayFixture {
  public:
    // The gateway's programs are installed (packages kannel and kannel-extras).
    static bool installed();
    SmsGatewayFixture();
    ~SmsGatewayFixture();
    // Empty when the gateway runs; else why not.
    const QString& problem() const { return problem_; }
    QString sendUrl() const;
    // The messages the fake SMS centre received so far, as "receiver text" (text decoded).
    QStringList delivered();
    // Waits until at least n messages arrived (false after ms).
    bool waitDelivered(int n, int ms = 10000);

  private:
    bool waitPort(quint16 port, int ms) const;
    TempDir dir_;
    QProcess bearer_, smsc_, smsbox_;
    quint16 adminPort_ = 0, boxPort_ = 0, smscPort_ = 0, sendPort_ = 0;
    QByteArray smscLog_;
    QString problem_;
};

class SmsStandIn {
  public:
    enum class Mode { Normal, Slow, Busy, Garbage, Silent };
    SmsStandIn();
    ~SmsStandIn();
    quint16 port() const { return port_; }
    QString sendUrl() const;
    void setMode(Mode m) { mode_ = m; }
    // Every request line's query, in order of arrival.
    QStringList queries() const;
    int sends() const;  // the queries that named a receiver
    // Delivery reports made: an accepted message with a "dlr-url" is reported delivered at once.
    int reports() const {
        std::lock_guard<std::mutex> l(m_);
        return reports_;
    }

  private:
    void serve();
    void report(QString url, const QString& to);
    int reports_ = 0;
    int listenFd_ = -1;
    quint16 port_ = 0;
    std::atomic<Mode> mode_{Mode::Normal};
    std::atomic<bool> stop_{false};
    mutable std::mutex m_;
    QStringList queries_;
    std::thread thread_;
};

// Declares SmsGatewayFixture var: skips (with a printed line) when the gateway's packages are
// missing, fails when it does not start.
#define QRN_START_SMS_GATEWAY(var)                                                               \
    if (!::qrn::test::SmsGatewayFixture::installed()) {                                          \
        std::puts("SKIPPED: the SMS gateway (packages kannel, kannel-extras) is not installed"); \
        GTEST_SKIP() << "packages kannel, kannel-extras not installed";                          \
    }                                                                                            \
    ::qrn::test::SmsGatewayFixture var;                                                          \
    ASSERT_EQ(var.problem(), "")

// A free TCP port for a box that listens on 127.0.0.1 later (unassignedPort).
quint16 freeLoopbackPort();

// A port on 127.0.0.1 that refuses every connection while this lives: bound, never listening, so
// that no other process can take it meanwhile (as one may a port that was only released).
class RefusingLoopbackPort {
  public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;
    quint16 port() const { return port_; }

  private:
    int fd_ = -1;
    quint16 port_ = 0;
};

}  // namespace qrn::test
