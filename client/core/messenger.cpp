/*
 * Passes messages and questions to the installed Messenger, or to a debug one that never waits for
 * an operator. It also keeps the request to end the program as a flag beside an optional handler.
 */
#include "messenger.h"

#include <QDebug>

namespace qrn::client {

namespace {

class DebugMessenger : public Messenger {
  public:
    void showmsg(const QString& text, int seconds, const QString& kind) override {
        qInfo().noquote() << "message" << kind << seconds << text;
    }
    bool askyesno(const QString& text, const QString& caption) override {
        qInfo().noquote() << "question" << caption << text << "-> no";
        return false;
    }
    void errorbox(const QString& text) override { qWarning().noquote() << "error" << text; }
    // The value is left untouched, as callers must expect after a cancel.
    bool inputquery(const QString& caption, const QString& prompt, QString*) override {
        qInfo().noquote() << "input" << caption << prompt << "-> cancelled";
        return false;
    }
};

DebugMessenger g_debug;
// Not owned: whoever installs a messenger keeps it alive until another or nullptr replaces it.
Messenger* g_messenger = nullptr;
bool g_endRequested = false;
std::function<void()> g_endHandler;

}  // namespace

Messenger& messenger() { return g_messenger ? *g_messenger : g_debug; }
void setMessenger(Messenger* m) { g_messenger = m; }

void showmsg(const QString& text, int seconds, const QString& kind) {
    messenger().showmsg(text, seconds, kind);
}
bool askyesno(const QString& text, const QString& caption) { return messenger().askyesno(text, caption); }

void requestProgramEnd() {
    // Set before the handler runs, so the handler already sees the request.
    g_endRequested = true;
    if (g_endHandler) g_endHandler();
}
bool programEndRequested() { return g_endRequested; }
// A request made earlier is not passed on to a handler installed later; programEndRequested still
// tells of it.
void setProgramEndHandler(std::function<void()> h) { g_endHandler = std::move(h); }
void resetProgramEnd() { g_endRequested = false; }

}  // namespace qrn::client
