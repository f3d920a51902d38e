#include "walcheckpoint.h"

#include <sqlite3.h>

namespace qrn::db {

WalCheckpointer::WalCheckpointer(const QByteArray& file) : file_(file), thread_([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
}

void WalCheckpointer::attach(sqlite3* h) {
    if (h) sqlite3_wal_hook(h, &WalCheckpointer::onCommit, this);
}

void WalCheckpointer::detach(sqlite3* h) {
    if (h) sqlite3_wal_hook(h, nullptr, nullptr);
}

int WalCheckpointer::completed() const {
    std::lock_guard<std::mutex> l(m_);
    return completed_;
}

int WalCheckpointer::onCommit(void* self, sqlite3*, const char*, int pages) {
    auto* c = static_cast<WalCheckpointer*>(self);
    if (pages >= kThresholdPages) {
        {
            std::lock_guard<std::mutex> l(c->m_);
            c->pending_ = true;
        }
        c->cv_.notify_one();
    }
    return SQLITE_OK;
}

void WalCheckpointer::run() {
    sqlite3* h = nullptr;
    for (;;) {
        {
            std::unique_lock<std::mutex> l(m_);
            cv_.wait(l, [this] { return pending_ || stop_; });
            if (stop_) break;
            pending_ = false;
        }
        // A connection of its own, opened on first need; the default synchronous=FULL syncs the
        // log before the copy and the file after it.
        // The connection takes the log up only with its first read, so it reads the schema's
        // version before its first checkpoint (without a log the checkpoint does nothing).
        if (!h && (sqlite3_open_v2(file_.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                   sqlite3_exec(h, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)) {
            sqlite3_close(h);
            h = nullptr;
            continue;
        }
        // PASSIVE: copies what no reader still needs and never blocks the other connections; a
        // later commit over the threshold starts it again.
        int logged = 0, copied = 0;
        if (sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK &&
            logged >= 0 && copied == logged) {
            std::lock_guard<std::mutex> l(m_);
            ++completed_;
        }
    }
    sqlite3_close(h);
}

}  // namespace qrn::db
