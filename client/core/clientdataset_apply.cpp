// The change log of a client dataset and its application through the provider.
#include <algorithm>

#include "clientdataset.h"

namespace qrn::client {

// One entry of the change log on its way to the provider, with the way back to its source: a
// changed row is found again by rowId, a deleted one by its position in deleted_. That position
// holds only while deleted_ is left alone between collecting and merging.
struct ClientDataSet::PendingChange {
    wire::Change change;
    qint64 rowId = 0;       // the changed row, 0 for a delete
    int deletedIndex = -1;  // position in deleted_ for a delete
    qint64 seq = 0;
    QString localError;  // refused by the client before sending
};

namespace {
bool noKey(const QVariant& xh) {
    return xh.isNull() || xh.toString().trimmed().isEmpty() || xh.toDouble() == 0;
}
}  // namespace

int ClientDataSet::changeCount() const {
    int n = int(deleted_.size());
    for (const Row& r : rows_)
        if (r.status != RowStatus::Unmodified) ++n;
    return n;
}

// Builds the entries afresh from the row states and deleted_ and changes neither, so a failed
// request can be repeated from the same log.
std::vector<ClientDataSet::PendingChange> ClientDataSet::collectChanges() const {
    std::vector<PendingChange> out;
    const int xh = dataFieldIndex(QStringLiteral("XH"));
    for (const Row& r : rows_) {
        if (r.status == RowStatus::Unmodified) continue;
        PendingChange p;
        p.rowId = r.id;
        p.seq = r.seq;
        if (r.status == RowStatus::Inserted) {
            p.change.kind = wire::ChangeKind::Insert;
            for (int i = 0; i < dataFields_; ++i)
                p.change.values.insert(fields_[size_t(i)].name, r.values.value(i));
            p.change.xh = xh >= 0 ? r.values.value(xh) : QVariant();
            if (noKey(p.change.xh)) p.localError = kNoKeyRefusal;
        } else {
            p.change.kind = wire::ChangeKind::Update;
            // An update carries only the columns that differ from the values read. A modified row
            // whose values all match them again still yields an entry, with no values in it.
            for (int i = 0; i < dataFields_; ++i)
                if (r.values.value(i) != r.original.value(i))
                    p.change.values.insert(fields_[size_t(i)].name, r.values.value(i));
            // The old key is sent because the edit may have changed XH itself, and the provider
            // knows the row by the one it was read with.
            p.change.xh = xh >= 0 ? r.original.value(xh) : QVariant();
        }
        out.push_back(std::move(p));
    }
    for (size_t i = 0; i < deleted_.size(); ++i) {
        PendingChange p;
        p.change.kind = wire::ChangeKind::Delete;
        p.change.xh = xh >= 0 ? deleted_[i].original.value(xh) : QVariant();
        p.deletedIndex = int(i);
        p.seq = deleted_[i].seq;
        out.push_back(std::move(p));
    }
    // Changed rows and deletes were gathered in two passes; sorting by seq restores the order of
    // the edits. A delete with seq 4 thus goes out before an insert with seq 7, though it was
    // gathered after it.
    std::stable_sort(out.begin(), out.end(),
                     [](const PendingChange& a, const PendingChange& b) { return a.seq < b.seq; });
    return out;
}

ApplyOutcome ClientDataSet::applyUpdates(int maxErrors) {
    ApplyOutcome o;
    if (!active()) return o;
    // A pending edit has to reach the row first, since collectChanges reads only the stored rows.
    post();
    std::vector<PendingChange> changes = collectChanges();
    if (changes.empty()) return o;

    wire::ApplyRequest req;
    req.provider = provider_;
    req.sql = commandText_;
    // The provider numbers its errors by the request, which leaves out the local refusals. With
    // three changes and the second refused here, sent is {0, 2}, and an error with index 1 means
    // changes[2].
    std::vector<size_t> sent;  // positions in changes of the request's changes
    for (size_t i = 0; i < changes.size(); ++i) {
        if (!changes[i].localError.isEmpty()) {
            ++o.errorCount;
            o.messages << changes[i].localError;
            o.refusedXh << changes[i].change.xh;
            continue;
        }
        sent.push_back(i);
        req.changes.append(changes[i].change);
    }
    if (maxErrors >= 0 && o.errorCount > maxErrors) return o;  // nothing is sent: the batch would fail
    // Local refusals use up part of the allowance: with maxErrors 3 and one refusal here, the
    // provider may refuse two more.
    req.maxerrors = maxErrors < 0 ? -1 : maxErrors - o.errorCount;

    std::vector<bool> refused(changes.size(), false);
    for (size_t i = 0; i < changes.size(); ++i) refused[i] = !changes[i].localError.isEmpty();
    if (!req.changes.isEmpty()) {
        if (!remote_) {
            o.error = QStringLiteral("%1: no connection to the application server").arg(objectName());
            o.failure = RemoteFailure::Connection;
            return o;
        }
        wire::ApplyResult res;
        // A failed request returns before the merge below, so the whole log stays.
        if (!remote_->apply(req, &res)) {
            o.error = remote_->error();
            o.failure = remote_->failure();
            return o;
        }
        for (const auto& e : res.errors) {
            ++o.errorCount;
            o.messages << e.message;
            const bool known = e.index >= 0 && size_t(e.index) < sent.size();
            // An index outside the request still adds an empty XH, which keeps refusedXh and
            // messages the same length.
            o.refusedXh << (known ? changes[sent[size_t(e.index)]].change.xh : QVariant());
            if (known) refused[sent[size_t(e.index)]] = true;
        }
        if (req.maxerrors >= 0 && res.errors.size() > req.maxerrors)
            return o;  // rolled back: nothing applied
        o.applied = res.applied;
    } else {
        // Everything was refused here, so there is nothing to merge.
        return o;
    }

    // Merge what was applied; refused changes stay in the log.
    std::vector<int> goneDeleted;
    for (size_t i = 0; i < changes.size(); ++i) {
        if (refused[i]) continue;
        const PendingChange& p = changes[i];
        if (p.deletedIndex >= 0) {
            goneDeleted.push_back(p.deletedIndex);
            continue;
        }
        // Looked up by id, not by a position remembered from collecting.
        const int ri = rowIndexOf(p.rowId);
        if (ri < 0) continue;
        Row& r = rows_[size_t(ri)];
        r.status = RowStatus::Unmodified;
        r.original.clear();
    }
    // Erasing from the highest position down keeps the lower ones valid. For 1 and 3, erasing 1
    // first would move the second entry to 2.
    std::sort(goneDeleted.begin(), goneDeleted.end(), std::greater<int>());
    for (int d : goneDeleted) deleted_.erase(deleted_.begin() + d);
    return o;
}

void ClientDataSet::cancelUpdates() {
    if (!active()) return;
    cancel();
    std::vector<Row> kept;
    kept.reserve(rows_.size() + deleted_.size());
    for (Row& r : rows_) {
        if (r.status == RowStatus::Inserted) continue;
        if (r.status == RowStatus::Modified) r.values = r.original;
        r.original.clear();
        r.status = RowStatus::Unmodified;
        kept.push_back(std::move(r));
    }
    // Deleted rows come back behind all the others and under new ids: their old place is not
    // recorded, and bookmarks taken before the delete do not find them.
    for (Deleted& d : deleted_) {
        Row r;
        r.id = nextId_++;
        r.values = std::move(d.original);
        kept.push_back(std::move(r));
    }
    rows_ = std::move(kept);
    // The column describes the former rows by position, so it must go before rebuildView can use
    // it.
    dropTextColumn();
    deleted_.clear();
    rebuildView(0);
    first();
    emitReset();
}

// Takes the current values as the unchanged state without sending anything; afterwards neither
// applyUpdates nor cancelUpdates knows of these changes. The values themselves stay, so the view
// and the text column remain valid.
void ClientDataSet::mergeChangeLog() {
    post();
    for (Row& r : rows_) {
        r.status = RowStatus::Unmodified;
        r.original.clear();
    }
    deleted_.clear();
}

}  // namespace qrn::client
