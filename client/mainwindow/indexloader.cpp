#include "indexloader.h"

#include <QThread>
#include <algorithm>
#include <future>
#include <thread>

#include "midas.h"

namespace qrn::client {

namespace {

// The card numbers that cut the index into slices of about equal size, in order; none when the
// index is small or the server cannot say.
QStringList sliceBounds(Midas& conn, const IndexQuery& q) {
    ClientDataSet t;
    t.setRemote(&conn);
    t.setProviderName(q.provider);
    t.setCommandText(QStringLiteral("SELECT COUNT(GLHH) AS N FROM QRNYHZL"));
    if (!t.open() || t.isEmpty()) return {};
    const qint64 n = t.value(QStringLiteral("N")).toLongLong();
    if (n < q.sliceFrom) return {};
    QStringList bounds;
    for (int k = 1; k < IndexLoader::kSlices; ++k) {
        t.setCommandText(
            QStringLiteral("SELECT GLHH FROM QRNYHZL WHERE GLHH IS NOT NULL ORDER BY GLHH LIMIT 1 OFFSET %1")
                .arg(n * k / IndexLoader::kSlices));
        if (!t.open() || t.isEmpty()) return {};
        const QString b = t.text(QStringLiteral("GLHH"));
        if (bounds.isEmpty() || b > bounds.last()) bounds << b;
    }
    return bounds;
}

// The statement of slice k of the slices that bounds make (all of it without bounds).
QString sliceSql(const IndexQuery& q, const QStringList& bounds, int k, QVariantMap* params) {
    *params = q.params;
    const QString head = QStringLiteral("SELECT ") + q.columns + QStringLiteral(" FROM QRNYHZL WHERE ");
    if (bounds.isEmpty()) return head + q.where + q.order;
    QStringList range;
    if (k > 0) {
        range << QStringLiteral("GLHH >= :slo");
        params->insert(QStringLiteral("slo"), bounds[k - 1]);
    }
    if (k < bounds.size()) {
        range << QStringLiteral("GLHH < :shi");
        params->insert(QStringLiteral("shi"), bounds[k]);
    }
    QString cut = range.join(QStringLiteral(" AND "));
    // A card number that is NULL sorts at one end: it belongs to that end's slice.
    if (k == (q.nullsFirst ? 0 : int(bounds.size()))) cut = QStringLiteral("(%1 OR GLHH IS NULL)").arg(cut);
    return head + QStringLiteral("(") + q.where + QStringLiteral(") AND ") + cut + q.order;
}

// Reads slice k of the slices that bounds make into ds over conn; read counts the rows of each
// page as it comes.
bool readSlice(ClientDataSet& ds, Midas& conn, const IndexQuery& q, const QStringList& bounds, int k,
               std::atomic<qint64>& read) {
    ds.setRemote(&conn);
    ds.setProviderName(q.provider);
    ds.setPacketRecords(q.packet);
    QVariantMap params;
    ds.setCommandText(sliceSql(q, bounds, k, &params));
    ds.params() = params;
    return ds.open() && ds.fetchAll([&read, &q] { read += q.packet; });
}

}  // namespace

struct IndexLoader::Load {
    std::vector<std::unique_ptr<Midas>> connections;
    // Used by the load's threads only until they have finished.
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

void IndexLoader::start(const Midas& from, const IndexQuery& query) {
    drop();
    auto load = std::make_shared<Load>();
    const bool sliced = query.order == QLatin1String(" ORDER BY GLHH");
    for (int k = 0; k < (sliced ? kSlices : 1); ++k) load->connections.push_back(from.sibling());
    Load* l = load.get();
    l->id = ++lastId_;
    l->thread = QThread::create([l, query] {
        const int n = int(l->connections.size());
        std::vector<std::unique_ptr<ClientDataSet>> parts;
        for (int k = 0; k < n; ++k) parts.push_back(std::make_unique<ClientDataSet>());
        // One byte each, not std::vector<bool>'s shared bits: the slices' threads write them at once.
        std::vector<char> ok(size_t(n), false);
        std::promise<QStringList> cut;
        const std::shared_future<QStringList> bounds = cut.get_future().share();
        // Slice k over connection k; the others log in while the bounds are asked for.
        const auto readOther = [&, l](int k) {
            Midas& conn = *l->connections[size_t(k)];
            const bool up = conn.connect();
            const QStringList b = bounds.get();
            if (k > int(b.size())) {
                ok[size_t(k)] = true;  // not needed: the index is read in fewer slices
                return;
            }
            ok[size_t(k)] = up && readSlice(*parts[size_t(k)], conn, query, b, k, l->read);
        };
        std::vector<std::thread> others;
        for (int k = 1; k < n; ++k) others.emplace_back(readOther, k);
        Midas& first = *l->connections[0];
        QStringList b;
        if (n > 1 && first.connect()) b = sliceBounds(first, query);
        cut.set_value(b);
        // Slice 0 waits for nothing: its bounds are those just found.
        ok[0] = readSlice(*parts[0], first, query, b, 0, l->read);
        for (auto& t : others) t.join();
        l->ok = ok[0];
        l->error = parts[0]->lastError();
        if (l->ok) l->ok = l->rows.takeDataFrom(*parts[0]);
        for (int k = 1; l->ok && k <= int(b.size()) && k < n; ++k) {
            l->ok = ok[size_t(k)] && l->rows.takeRowsFrom(*parts[size_t(k)]);
            if (!l->ok) l->error = parts[size_t(k)]->lastError();
        }
        if (!l->ok) l->rows.close();
        l->read = l->rows.active() ? l->rows.heldRecordCount() : 0;
        for (auto& c : l->connections) c->disconnect();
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
