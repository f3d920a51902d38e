#pragma once
// What every caller-ID path works with: where it reports, what the main window lends it, and the
// settings of the current run.
#include "callerevents.h"
#include "callerhost.h"
#include "callersettings.h"

namespace qrn::callerid {

struct PathContext {
    CallerEvents* events = nullptr;
    CallerIdHost host;
    CallerIdSettings settings;

    qint64 nextKey() const { return host.nextKey ? host.nextKey() : 0; }
    bool callBusy() const { return host.callBusy && host.callBusy(); }
    void devlog(const QString& line) const { emit events->deviceLog(line); }
};

// Keeps a handler from running inside itself, which a modal dialog of the call handler would
// otherwise allow through its event loop. Usage: if (ReentryGuard g(flag); g) { ... }.
class ReentryGuard {
  public:
    explicit ReentryGuard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
    ~ReentryGuard() {
        if (entered_) flag_ = false;
    }
    explicit operator bool() const { return entered_; }

  private:
    bool& flag_;
    bool entered_;
};

}  // namespace qrn::callerid
