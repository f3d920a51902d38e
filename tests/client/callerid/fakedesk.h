#pragma once
// A stand-in for the main window in the caller-ID tests: lends a key counter and a busy flag,
// writes the call-log rows newcall would write, and keeps what the paths reported.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "calleridpaths.h"
#include "testdb.h"

namespace qrn::test {

// Makes sure a QCoreApplication exists.
void ensureApplication();
// Runs the event loop until pred holds or ms have passed; returns pred().
bool waitFor(const std::function<bool()>& pred, int ms = 4000);
// Runs the event loop for ms.
void settle(int ms);

struct LogRow {
    qint64 xh;
    QString dhhm;  // as the call-log row gets it: "来:" or "去:" and the number, 15 GBK bytes
    QString note;
};

struct EndedCall {
    QString device;
    int channel;
    qint64 key;
    QString recording;
};

class FakeDesk {
  public:
    explicit FakeDesk(qint64 firstKey = 1000);

    callerid::CallerIdPaths& paths() { return *paths_; }
    // Settings for a run in folder: recording on into folder + "wav", numbers dialled out shown,
    // device libraries from build/bin.
    callerid::CallerIdSettings settings(const QString& folder) const;

    bool busy = false;
    qint64 lastKey = 0;
    std::vector<LogRow> rows;
    std::vector<EndedCall> ended;
    QStringList log;
    QStringList shown;
    QStringList messages;  // "caption|text" of message boxes, "kind|text" of timed messages
    QStringList keys;
    QStringList hooks;  // "device:channel:1" lifted, ":0" put down
    int raised = 0;
    int rings = 0;
    std::function<bool(const QString&, QList<QVariantMap>*)> openSql;
    std::function<QString(const QString&)> exeSql;

    bool logHas(const QString& line) const { return log.contains(line); }

  private:
    std::unique_ptr<callerid::CallerIdPaths> paths_;
};

// The folder of the build's programs and libraries.
QString binFolder();

// One stand-in device library of build/bin, held open for a test so that its control function
// reaches the instance the path loads; closing it last makes the next test start afresh.
class StandIn {
  public:
    explicit StandIn(const char* fileName);
    ~StandIn();
    // Runs a control command; EXPECTs it to be accepted.
    void operator()(const QString& command) const;
    QString query(const QString& command) const;

  private:
    void* handle_ = nullptr;
    int (*control_)(const char*, char*, int) = nullptr;
};

}  // namespace qrn::test
