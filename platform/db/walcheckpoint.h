#pragma once
// Copies a SQLite database's write-ahead log back into the database file on a thread of its own.
// SQLite otherwise runs that copy (and the file's sync) inside the commit that takes the log past
// its threshold, so one request in a thousand pages waits for all of them; here the commit only
// signals, and the copy runs beside the next requests.
#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace qrn::db {

class WalCheckpointer {
  public:
    // Pages in the log after a commit from which a copy is started (SQLite's own default).
    static constexpr int kThresholdPages = 1000;

    // file: the database file's path as SQLite names it (sqlite3_db_filename).
    explicit WalCheckpointer(const QByteArray& file);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Takes over the log of connection h: its own automatic checkpoint is replaced by a signal
    // to this thread. detach() before h closes or this object goes.
    void attach(sqlite3* h);
    static void detach(sqlite3* h);
    // Checkpoints that have run to the end (every page of the log copied), for tests.
    int completed() const;

  private:
    static int onCommit(void* self, sqlite3* h, const char* schema, int pages);
    void run();

    QByteArray file_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool pending_ = false;
    bool stop_ = false;
    int completed_ = 0;
    std::thread thread_;
};

}  // namespace qrn::db
