#pragma once
// The cached customer index read behind the desk: on threads of their own, over further
// connections to the application server that log in as the desk has, the index's statement is
// read page after page (each page decoded and packed by workers) into a dataset of the loader's.
// Ordered by card number, a large index is read in slices of card numbers, one connection each,
// side by side, and the slices are put end to end. The desk meanwhile answers its searches and
// calls by server queries; when the rows are all in, finished() says so on the desk's thread and
// the desk takes them over in one step.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <vector>

#include "clientdataset.h"

class QThread;

namespace qrn::client {

class Midas;

// The index's statement: SELECT columns FROM QRNYHZL WHERE where order.
struct IndexQuery {
    QString provider;
    QString columns;
    QString where;
    QVariantMap params;
    QString order;  // " ORDER BY GLHH" is read in slices
    int packet = 5000;
    bool nullsFirst = true;  // the engine orders a NULL card number first (SQLite) or last
    // An index of fewer card numbers is read in one piece.
    qint64 sliceFrom = 100000;
};

class IndexLoader : public QObject {
    Q_OBJECT
  public:
    // Slices of a large index, each over a connection of its own.
    static constexpr int kSlices = 6;
    explicit IndexLoader(QObject* parent = nullptr);
    // Waits for loads still running (their rows are dropped).
    ~IndexLoader() override;

    // Starts reading q over connections like from (Midas::sibling). A load still running is
    // dropped: its rows never reach the desk.
    void start(const Midas& from, const IndexQuery& q);
    // Waits for the load in progress and lands it at once (finished() is emitted before this
    // returns), without running the event loop.
    void finishNow();
    // Drops the load in progress, or the rows of the finished one.
    void drop();
    bool loading() const { return current_ != nullptr; }
    // Rows read so far by the load in progress (whole pages).
    qint64 rowsRead() const;
    // After finished(true) until drop() or the next start: the rows read, to be taken over
    // (takeDataFrom).
    ClientDataSet& rows();

  signals:
    // On the thread of the loader: the load is complete (ok), or failed with error.
    void finished(bool ok, const QString& error);

  private:
    struct Load;
    void landed(qint64 id);

    std::shared_ptr<Load> current_;
    std::shared_ptr<Load> done_;
    std::vector<std::shared_ptr<Load>> running_;  // every thread not yet joined
    qint64 lastId_ = 0;
};

}  // namespace qrn::client
