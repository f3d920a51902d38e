#include "fakedesk.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include "calltexts.h"

namespace qrn::test {

using namespace qrn::callerid;

// QCoreApplication keeps referring to argc and argv, so they are static. The application is not
// deleted and serves the following tests too.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "callerid_test";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// The predicate is tried before any event is processed, so a condition that already holds returns
// at once. It is tried again after the deadline, since the last round of events may have fulfilled
// it.
bool waitFor(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// For checks that something does not happen: an unwanted event gets this long to show up.
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

QString binFolder() {
    const QByteArray b = qgetenv("QRN_BIN_DIR");
    return b.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")
                       : QString::fromLocal8Bit(b);
}

// lastKey starts one below firstKey because nextKey increments before it returns. With 1000 the
// first key is 1000, and lastKey is then the key handed out last.
FakeDesk::FakeDesk(qint64 firstKey) : lastKey(firstKey - 1) {
    ensureApplication();
    CallerIdHost host;
    host.nextKey = [this] { return ++lastKey; };
    host.callBusy = [this] { return busy; };
    // The callbacks look at openSql and exeSql when called, so a test may set them after
    // construction. Left unset, a select fails and a statement answers "N".
    host.openSql = [this](const QString& sql, QList<QVariantMap>* out) {
        return openSql && openSql(sql, out);
    };
    host.exeSql = [this](const QString& sql) { return exeSql ? exeSql(sql) : QStringLiteral("N"); };
    paths_ = std::make_unique<CallerIdPaths>(host);
    // The lambdas write to members of this desk. paths_ is declared last and so destroyed first,
    // while the lists still exist.
    CallerEvents* ev = paths_->events();
    // newcall with logflag "0": a number with seven zeros writes nothing, any other a row.
    QObject::connect(
        ev, &CallerEvents::incomingNumber, [this](const QString& n, qint64 key, const QString& note) {
            if (!ignoredNumber(n))
                rows.push_back({key, callLogNumber(QStringLiteral("来"), workingNumber(n)), note});
        });
    QObject::connect(ev, &CallerEvents::outgoingNumber, [this](const QString& n, qint64 key) {
        if (!ignoredNumber(n))
            rows.push_back({key, callLogNumber(QStringLiteral("去"), workingNumber(n)), {}});
    });
    QObject::connect(ev, &CallerEvents::callEnded,
                     [this](const QString& d, int ch, qint64 key, const QString& f) {
                         ended.push_back({d, ch, key, f});
                     });
    QObject::connect(ev, &CallerEvents::deviceLog, [this](const QString& l) { log << l; });
    QObject::connect(ev, &CallerEvents::numberShown, [this](const QString& t) { shown << t; });
    QObject::connect(ev, &CallerEvents::messageBox,
                     [this](const QString& t, const QString& c) { messages << c + QLatin1Char('|') + t; });
    QObject::connect(ev, &CallerEvents::timedMessage, [this](const QString& t, int, const QString& kind) {
        messages << kind + QLatin1Char('|') + t;
    });
    QObject::connect(ev, &CallerEvents::keysPressed,
                     [this](const QString&, int, const QString& digits) { keys << digits; });
    QObject::connect(ev, &CallerEvents::hookChanged, [this](const QString& d, int ch, bool off) {
        hooks << QStringLiteral("%1:%2:%3").arg(d).arg(ch).arg(off ? 1 : 0);
    });
    QObject::connect(ev, &CallerEvents::raiseWindow, [this] { ++raised; });
    QObject::connect(ev, &CallerEvents::ringing, [this](const QString&, int) { ++rings; });
}

CallerIdSettings FakeDesk::settings(const QString& folder) const {
    CallerIdSettings s;
    s.programFolder = folder;
    s.record = QStringLiteral("1");
    s.showOutgoing = QStringLiteral("1");
    s.recordFolder = QDir(folder).filePath(QStringLiteral("wav"));
    QDir().mkpath(s.recordFolder);
    s.libraryFolders = {binFolder()};
    return s;
}

StandIn::StandIn(const char* fileName) {
    ensureApplication();
    const QByteArray path =
        QFile::encodeName(QDir(binFolder()).absoluteFilePath(QString::fromLatin1(fileName)));
    // RTLD_NOW reports a missing symbol here and not in the middle of a test. RTLD_LOCAL keeps the
    // equally named qrnsim_control of several libraries apart.
    handle_ = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // A constructor cannot return an error, so the test is marked as failed and control_ stays
        // null, which both command functions check.
        ADD_FAILURE() << "cannot load " << path.constData() << ": " << dlerror();
        return;
    }
    control_ = reinterpret_cast<int (*)(const char*, char*, int)>(dlsym(handle_, "qrnsim_control"));
    if (!control_) ADD_FAILURE() << fileName << " has no qrnsim_control";
}

StandIn::~StandIn() {
    if (handle_) dlclose(handle_);
}

void StandIn::operator()(const QString& command) const {
    ASSERT_TRUE(control_);
    EXPECT_EQ(control_(command.toUtf8().constData(), nullptr, 0), 0) << command.toStdString();
}

QString StandIn::query(const QString& command) const {
    // ASSERT_TRUE works just in functions returning void, so a missing control function gives an
    // empty reply here.
    if (!control_) return {};
    // Zeroed, so a command that writes no reply reads as an empty string.
    char reply[256] = {};
    EXPECT_EQ(control_(command.toUtf8().constData(), reply, sizeof reply), 0) << command.toStdString();
    return QString::fromUtf8(reply);
}

}  // namespace qrn::test
