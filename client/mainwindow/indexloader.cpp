#include "indexloader.h"

#include <QThread>
#include <algorithm>

#include "midas.h"

namespace qrn::client {

struct IndexLoader::Load {
    std::unique_ptr<Midas> connection;
    // Used by the load's thread only until it has finished.
    ClientDataSet rows{QStringLiteral("CdsQrnyhzlindexload")};
    std::atomic<qint64> read{0};
    bool ok = false;
    QString error;
    QThread* thread = nullptr;
    qint64 id = 0;
};

IndexLoader::IndexLoader(QObject* parent) : QObject(parent) {}

IndexLoader::~IndexLoader() {
    for (const auto& l : running_) {
        l->thread->wait();
        delete l->thread;
    }
}

void IndexLoader::start(std::unique_ptr<Midas> connection, const QString& provider, const QString& sql,
                        const QVariantMap& params, int packet) {
    drop();
    auto load = std::make_shared<Load>();
    load->connection = std::move(connection);
    ClientDataSet& ds = load->rows;
    ds.setRemote(load->connection.get());
    ds.setProviderName(provider);
    ds.setCommandText(sql);
    ds.params() = params;
    ds.setPacketRecords(packet);
    Load* l = load.get();
    l->id = ++lastId_;
    l->thread = QThread::create([l, packet] {
        ClientDataSet& rows = l->rows;
        l->ok = rows.open();
        if (l->ok) {
            l->read = rows.recordCount();
            l->ok = rows.fetchAll([l, packet] { l->read += packet; });
            l->read = rows.recordCount();
        }
        l->error = rows.lastError();
        l->connection->disconnect();
    });
    // Emitted on the load's thread, taken on the loader's.
    connect(l->thread, &QThread::finished, this, [this, id = l->id] { landed(id); });
    current_ = load;
    running_.push_back(load);
    l->thread->start();
}

void IndexLoader::drop() {
    current_.reset();
    done_.reset();
}

qint64 IndexLoader::rowsRead() const { return current_ ? current_->read.load() : 0; }

ClientDataSet& IndexLoader::rows() {
    static ClientDataSet none;
    return done_ ? done_->rows : none;
}

void IndexLoader::finishNow() {
    if (current_) landed(current_->id);
}

void IndexLoader::landed(qint64 id) {
    const auto it =
        std::find_if(running_.begin(), running_.end(), [id](const auto& p) { return p->id == id; });
    if (it == running_.end()) return;  // landed already
    const std::shared_ptr<Load> l = *it;
    running_.erase(it);
    l->thread->wait();
    delete l->thread;
    l->thread = nullptr;
    if (current_ != l) return;  // dropped meanwhile
    done_ = std::move(current_);
    emit finished(l->ok, l->error);
}

}  // namespace qrn::client
