/*
 * Keeps a local, editable copy of the rows behind a server cursor. open() loads the first packet,
 * and fetchMore() or fetchAll() bring further ones while more_ is set. rows_ holds the records,
 * each with an id that survives moves; view_ holds indexes into rows_, and cur_ is a position in
 * view_. Edits collect in editBuffer_ and reach the record in post(), which also keeps its status,
 * original values and sequence number, while deletions go to deleted_. Inserting into or erasing
 * from rows_ shifts indexes, so rebuildView() must follow before view_ is used again.
 */
#include "clientdataset.h"

#include <algorithm>
#include <future>
#include <iterator>

#include "gbktext.h"
#include "numtext.h"

namespace qrn::client {

ClientDataSet::ClientDataSet(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

ClientDataSet::~ClientDataSet() = default;

// --- lifecycle

bool ClientDataSet::open() {
    // Old data goes first, so a failed open leaves the dataset closed and empty.
    close();
    lastError_.clear();
    lastFailure_ = RemoteFailure::None;
    if (!remote_) {
        lastError_ = QStringLiteral("%1: no connection to the application server").arg(objectName());
        lastFailure_ = RemoteFailure::Connection;
        return false;
    }
    wire::OpenRequest r;
    r.provider = provider_;
    r.sql = commandText_;
    r.hasSql = !commandText_.isEmpty();
    r.params = params_;
    // A packet size of 0 or less is sent as -1, here and in the later fetches.
    r.packet = packet_ > 0 ? packet_ : -1;
    wire::OpenResult res;
    if (!remote_->open(r, &res)) {
        lastError_ = remote_->error();
        lastFailure_ = remote_->failure();
        return false;
    }
    // The columns must be set before the rows, because appendRows pads each row to dataFields_
    // values.
    setColumns(res.columns);
    appendRows(res.rows);
    more_ = res.more;
    cursor_ = res.cursor;
    state_ = DataSetState::Browse;
    rebuildView(0);
    // first() calls post(), which returns at once because the state is already Browse.
    first();
    emitReset();
    return true;
}

void ClientDataSet::closeCursor() {
    // The server is told to close the cursor just while pages are left; after the last page or a
    // failed fetch nothing is sent.
    if (more_ && remote_) remote_->close(cursor_);
    more_ = false;
    cursor_ = 0;
}

void ClientDataSet::close() {
    // Remembered so that closing an inactive dataset, as open() often does, sends no reset.
    const bool was = active();
    closeCursor();
    rows_.clear();
    dropTextColumn();
    deleted_.clear();
    view_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    editBuffer_.clear();
    editRow_ = 0;
    state_ = DataSetState::Inactive;
    // Lookup fields are part of the dataset's design and stay; data fields come with the data.
    fields_.erase(fields_.begin(), fields_.begin() + dataFields_);
    dataFields_ = 0;
    if (was) emitReset();
}

// fields_ holds the data columns first and the lookup fields behind them, with dataFields_ as the
// border. The index of a data field is therefore also its position in a row's values. Lookup
// fields are carried over to the new columns, except one whose name a data column now uses.
void ClientDataSet::setColumns(const QVector<wire::Column>& cols) {
    dropTextColumn();
    std::vector<FieldDef> lookups(fields_.begin() + dataFields_, fields_.end());
    fields_.clear();
    for (const auto& c : cols) {
        FieldDef f;
        f.name = c.name;
        f.type = c.type;
        f.size = c.size;
        fields_.push_back(f);
    }
    dataFields_ = int(fields_.size());
    for (auto& l : lookups)
        if (dataFieldIndex(l.name) < 0) fields_.push_back(l);
}

QVector<wire::Column> ClientDataSet::dataColumns() const {
    QVector<wire::Column> cols;
    cols.reserve(dataFields_);
    for (int i = 0; i < dataFields_; ++i) {
        const FieldDef& f = fields_[size_t(i)];
        cols.append({f.name, f.type, f.size});
    }
    return cols;
}

// Uses no state of the dataset, so fetchAll can run it on worker threads. A short row is filled
// with nulls: 3 values for 5 fields get 2 nulls. Ids count up from firstId.
std::vector<ClientDataSet::Row> ClientDataSet::packRows(const QVector<QVariantList>& rows, qint64 firstId,
                                                        int fields) {
    std::vector<Row> out;
    out.reserve(size_t(rows.size()));
    QVariantList padded;
    for (const auto& values : rows) {
        Row r;
        r.id = firstId++;
        if (values.size() < fields) {
            padded = values;
            while (padded.size() < fields) padded.append(QVariant());
            r.values = PackedValues(padded);
        } else {
            r.values = PackedValues(values);
        }
        out.push_back(std::move(r));
    }
    return out;
}

void ClientDataSet::appendRows(const QVector<QVariantList>& rows) {
    std::vector<Row> packed = packRows(rows, nextId_, dataFields_);
    // With nextId_ at 10, three rows get 10, 11 and 12, and the next row gets 13.
    nextId_ += rows.size();
    rows_.reserve(rows_.size() + packed.size());
    std::move(packed.begin(), packed.end(), std::back_inserter(rows_));
    dropTextColumn();
}

// False means that no rows came: nothing was left, the fetch failed or the page was empty. Just
// the failure sets lastError_.
bool ClientDataSet::readPacket(QVector<QVariantList>* rows) {
    if (!more_ || !remote_) return false;
    wire::FetchResult res;
    if (!remote_->fetch(cursor_, packet_ > 0 ? packet_ : -1, &res)) {
        lastError_ = remote_->error();
        lastFailure_ = remote_->failure();
        // After a failure the cursor counts as exhausted, so next() does not ask again at every
        // step.
        more_ = false;
        return false;
    }
    more_ = res.more;
    if (res.rows.isEmpty()) return false;
    *rows = std::move(res.rows);
    return true;
}

bool ClientDataSet::fetchMore() {
    // The id is kept rather than the position, because a rebuilt view may place the same record
    // elsewhere.
    const qint64 keep = bookmark();
    QVector<QVariantList> rows;
    if (!readPacket(&rows)) return false;
    appendRows(rows);
    rebuildView(keep);
    emitReset();
    return true;
}

// True when nothing was left to read. After a failed fetch the pages already received are still
// added, but the result is false.
bool ClientDataSet::fetchAll(const std::function<void()>& eachPage) {
    // Workers decode each page into rows (and free what they read) while the next page is read;
    // the view is built once after the last page, not once per page.
    if (!more_ || !remote_) return true;
    const qint64 keep = bookmark();
    struct Packed {
        std::vector<Row> rows;
        QString error;  // the page broke the protocol
    };
    // Workers may finish in any order; collecting the futures in the order of the pages keeps the
    // rows in the server's order.
    std::vector<std::future<Packed>> packing;
    const auto page = [&](AppServer::FetchedPage&& decode) {
        if (eachPage) eachPage();
        // The worker gets the decoder and the field count by value and does not touch the dataset,
        // so no lock is needed.
        packing.push_back(std::async(std::launch::async, [decode = std::move(decode), n = dataFields_] {
            Packed out;
            wire::FetchResult res;
            if (!decode(&res, &out.error)) return out;
            // Ids from 0 are placeholders; the calling thread gives the real ones below, so
            // nextId_ is not shared between threads.
            out.rows = packRows(res.rows, 0, n);
            return out;
        }));
    };
    bool ok = remote_->fetchRest(cursor_, packet_ > 0 ? packet_ : -1, page);
    if (!ok) {
        lastError_ = remote_->error();
        lastFailure_ = remote_->failure();
    }
    // Cleared after a failure too: the cursor is not read further.
    more_ = false;
    bool added = false, broken = false;
    for (auto& packed : packing) {
        Packed p = packed.get();
        if (broken) continue;  // the pages after a broken one are dropped with it
        if (!p.error.isEmpty()) {
            ok = false;
            broken = true;
            lastError_ = QStringLiteral("broken answer from the server: ") + p.error;
            // An undecodable page is reported as a connection failure and replaces the error of a
            // failed fetch noted above.
            lastFailure_ = RemoteFailure::Connection;
            continue;
        }
        for (Row& r : p.rows) r.id = nextId_++;
        rows_.reserve(rows_.size() + p.rows.size());
        std::move(p.rows.begin(), p.rows.end(), std::back_inserter(rows_));
        dropTextColumn();
        added = added || !p.rows.empty();
    }
    if (added) {
        rebuildView(keep);
        emitReset();
    }
    return ok;
}

// --- fields

void ClientDataSet::addLookupField(const QString& name, const QString& keyFields,
                                   ClientDataSet* lookupDataSet, const QString& lookupKeyFields,
                                   const QString& resultField, int size) {
    FieldDef f;
    f.name = name;
    f.type = QStringLiteral("text");
    f.size = size;
    f.kind = FieldKind::Lookup;
    f.keyFields = keyFields;
    f.lookupDataSet = lookupDataSet;
    f.lookupKeyFields = lookupKeyFields;
    f.resultField = resultField;
    // Added behind the data fields, so their indexes do not change.
    fields_.push_back(f);
}

// A null dataset is accepted; the field then reads as null. The reset is needed because the field
// may change in every row.
bool ClientDataSet::setLookupDataSet(const QString& name, ClientDataSet* lookupDataSet) {
    const int i = fieldIndex(name);
    if (i < 0 || fields_[size_t(i)].kind != FieldKind::Lookup) return false;
    fields_[size_t(i)].lookupDataSet = lookupDataSet;
    emitReset();
    return true;
}

// Names match without regard to case and the first match wins.
int ClientDataSet::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Gives -1 for lookup fields too, which is why setValue cannot write to them.
int ClientDataSet::dataFieldIndex(const QString& name) const {
    const int i = fieldIndex(name);
    return i < dataFields_ ? i : -1;
}

QStringList ClientDataSet::fieldNames() const {
    QStringList out;
    for (const auto& f : fields_) out << f.name;
    return out;
}

// --- navigation

void ClientDataSet::setCurrent(int row) {
    const int old = cur_;
    cur_ = row;
    if (old != cur_) {
        // While controls are off just the fact of a move is noted; enableControls then reports the
        // final position once.
        if (controlsOff_)
            currentPending_ = true;
        else
            emit currentChanged(cur_);
    }
}

bool ClientDataSet::setRecNo(int row) {
    if (row < 0 || row >= recordCount()) return false;
    if (!post()) return false;
    // Tested again because post() may rebuild the view, and a filter may then hide the edited row.
    // With 5 rows shown, row 4 is valid before the post but not if 4 remain.
    if (row >= recordCount()) return false;
    eof_ = bof_ = false;
    setCurrent(row);
    return true;
}

void ClientDataSet::first() {
    post();
    bof_ = true;
    eof_ = view_.empty();
    setCurrent(view_.empty() ? -1 : 0);
}

void ClientDataSet::last() {
    post();
    // The last row is known just when all pages are here.
    fetchAll();
    bof_ = view_.empty();
    eof_ = true;
    setCurrent(view_.empty() ? -1 : recordCount() - 1);
}

// eof_ is set by the attempt to step past the last row, not on reaching it, so a loop that runs
// until eof_ still visits that row.
void ClientDataSet::next() {
    post();
    if (view_.empty()) {
        eof_ = true;
        return;
    }
    bof_ = false;
    // Standing on row 99 of 100 with pages left, it fetches one, and if the view grows it moves to
    // row 100. The position is compared again after the fetch because a filter may hide all the
    // new rows.
    if (cur_ < recordCount() - 1 || (more_ && fetchMore() && cur_ < recordCount() - 1)) {
        eof_ = false;
        setCurrent(cur_ + 1);
        return;
    }
    eof_ = true;
}

void ClientDataSet::prior() {
    post();
    if (cur_ > 0) {
        eof_ = bof_ = false;
        setCurrent(cur_ - 1);
        return;
    }
    bof_ = true;
}

qint64 ClientDataSet::bookmark() const { return bookmarkAt(cur_); }

// Takes a position in the view and gives the row's id, or 0 when there is no such row.
qint64 ClientDataSet::bookmarkAt(int row) const {
    if (row < 0 || row >= recordCount()) return 0;
    return rows_[size_t(view_[size_t(row)])].id;
}

// Searches the view, so a record hidden by the filter gives -1, while rowIndexOf would still find
// it in rows_.
int ClientDataSet::rowOfBookmark(qint64 bm) const {
    for (size_t i = 0; i < view_.size(); ++i)
        if (rows_[size_t(view_[i])].id == bm) return int(i);
    return -1;
}

bool ClientDataSet::gotoBookmark(qint64 bm) {
    const int row = rowOfBookmark(bm);
    return row >= 0 && setRecNo(row);
}

int ClientDataSet::rowIndexOf(qint64 id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return int(i);
    return -1;
}

// --- values

QVariant ClientDataSet::fieldOfValues(const QVariantList& values, int fi) const {
    if (fi < 0 || fi >= fieldCount()) return {};
    if (fi < dataFields_) return fi < values.size() ? values[fi] : QVariant();
    return lookupValue(fields_[size_t(fi)], [&values](int i) { return values.value(i); });
}

QVariant ClientDataSet::fieldOfValues(const PackedValues& values, int fi) const {
    if (fi < 0 || fi >= fieldCount()) return {};
    if (fi < dataFields_) return values.value(fi);
    return lookupValue(fields_[size_t(fi)], [&values](int i) { return values.value(i); });
}

QVariant ClientDataSet::lookupValue(const FieldDef& f, const std::function<QVariant(int)>& dataValue) const {
    if (!f.lookupDataSet || !f.lookupDataSet->active()) return {};
    QVariantList keys;
    // Key fields are separated by semicolons and must be data fields. One unknown name makes the
    // whole value null, and a lookup field cannot serve as the key of another.
    for (const QString& k : f.keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = dataFieldIndex(k.trimmed());
        if (i < 0) return {};
        keys << dataValue(i);
    }
    QVariant v = f.lookupDataSet->lookup(f.lookupKeyFields, keys, f.resultField);
    // Just text is cut to the field's size; a size of 0 means no limit.
    if (f.size > 0 && v.typeId() == QMetaType::QString) v = gbkLeft(v.toString(), f.size);
    return v;
}

QVariant ClientDataSet::valueAt(int row, int fi) const {
    if (row < 0 || row >= recordCount()) return {};
    const Row& r = rows_[size_t(view_[size_t(row)])];
    // The row being edited is read from the buffer, so values not yet posted are already visible.
    if (state_ != DataSetState::Browse && r.id == editRow_) return fieldOfValues(editBuffer_, fi);
    return fieldOfValues(r.values, fi);
}

QVariant ClientDataSet::value(int row, const QString& field) const { return valueAt(row, fieldIndex(field)); }

QVariant ClientDataSet::value(const QString& field) const { return value(cur_, field); }

QString ClientDataSet::text(const QString& field) const {
    const QVariant v = value(field);
    // Null gives an empty text. Dates and floating-point numbers get fixed formats below, and
    // other types use Qt's own conversion.
    if (v.isNull()) return {};
    switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Double:
        case QMetaType::Float:
            return numtostr(v.toDouble());
        default:
            return v.toString();
    }
}

bool ClientDataSet::setValue(const QString& field, const QVariant& value) {
    const int fi = dataFieldIndex(field);
    if (fi < 0) return false;
    // Writing in Browse state starts an edit by itself, which fails when there is no current row.
    if (state_ == DataSetState::Browse && !edit()) return false;
    if (state_ == DataSetState::Inactive) return false;
    // The index is in range because packRows and newRow give each row at least dataFields_ values.
    editBuffer_[fi] = value;
    emitRow(cur_);
    return true;
}

// --- editing

bool ClientDataSet::edit() {
    // An edit already under way goes on with its buffer untouched.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return true;
    if (state_ != DataSetState::Browse || cur_ < 0) return false;
    const Row& r = rows_[size_t(view_[size_t(cur_)])];
    editBuffer_ = r.values.toList();
    // The edit is tied to the record's id, so post() finds it again even when positions have
    // changed.
    editRow_ = r.id;
    state_ = DataSetState::Edit;
    return true;
}

bool ClientDataSet::append() { return newRow(true); }

bool ClientDataSet::insert() { return newRow(false); }

bool ClientDataSet::newRow(bool atEnd) {
    // A pending edit is posted first, since there is just one edit buffer.
    if (!active() || !post()) return false;
    Row r;
    r.id = nextId_++;
    QVariantList empty;
    for (int i = 0; i < dataFields_; ++i) empty.append(QVariant());
    r.values = PackedValues(empty);
    r.status = RowStatus::Inserted;
    const qint64 id = r.id;
    int at = int(rows_.size());
    // An insert goes before the current record. cur_ counts in the view, so it is translated to an
    // index in rows_; without a current record the row goes to the end.
    if (!atEnd && cur_ >= 0) at = view_[size_t(cur_)];
    rows_.insert(rows_.begin() + at, std::move(r));
    dropTextColumn();
    editBuffer_ = empty;
    editRow_ = id;
    state_ = DataSetState::Insert;
    // Passing the new id makes the new row the current one.
    rebuildView(id);
    eof_ = bof_ = false;
    emitReset();
    return true;
}

bool ClientDataSet::post() {
    if (state_ == DataSetState::Browse || state_ == DataSetState::Inactive) return true;
    const int ri = rowIndexOf(editRow_);
    const DataSetState was = state_;
    // The edit ends before any signal goes out, so a slot that calls post() again returns at once.
    state_ = DataSetState::Browse;
    const qint64 id = editRow_;
    editRow_ = 0;
    // The edited record is no longer in rows_, so there is nothing to store.
    if (ri < 0) return false;
    Row& r = rows_[size_t(ri)];
    bool changed = false;
    QVariantList before;
    if (was == DataSetState::Insert) {
        r.values = PackedValues(editBuffer_);
        // deleteRecord draws from the same counter, so posts and deletions have one common order.
        r.seq = nextSeq_++;
        changed = true;
    } else if (QVariantList stored = r.values.toList(); editBuffer_ != stored) {
        before = std::move(stored);
        // The original is saved at the first change only; later edits keep it, and an inserted row
        // stays Inserted.
        if (r.status == RowStatus::Unmodified) {
            r.original = r.values;
            r.status = RowStatus::Modified;
        }
        r.values = PackedValues(editBuffer_);
        r.seq = nextSeq_++;
        // Changing "A" to "B" and later back to "A" leaves the row Unmodified, as if never
        // touched.
        if (r.status == RowStatus::Modified && editBuffer_ == r.original.toList()) {
            r.status = RowStatus::Unmodified;
            r.original.clear();
        }
        changed = true;
    }
    editBuffer_.clear();
    // An inserted row dropped the column already (and none is made outside Browse).
    if (changed && textColumn_ && fieldDiffers(r, before, textColumn_->field)) dropTextColumn();
    // The view is rebuilt just when a filter or sort order is set and the change may affect it.
    // Otherwise a single row signal is enough, or a reset for an inserted row.
    if (changed &&
        ((filtered_ && !filterExpr_.isEmpty()) || !indexName_.isEmpty() || !indexFields_.isEmpty()) &&
        (was == DataSetState::Insert || viewMayChange(r, before))) {
        rebuildView(id);
        emitReset();
    } else if (was == DataSetState::Insert) {
        emitReset();
    } else {
        emitRow(cur_);
    }
    return true;
}

void ClientDataSet::cancel() {
    if (state_ == DataSetState::Edit) {
        state_ = DataSetState::Browse;
        editRow_ = 0;
        editBuffer_.clear();
        // The row still holds its stored values, as the edit lived in the buffer alone; the signal
        // makes views read them again.
        emitRow(cur_);
    } else if (state_ == DataSetState::Insert) {
        const int ri = rowIndexOf(editRow_);
        state_ = DataSetState::Browse;
        editRow_ = 0;
        editBuffer_.clear();
        const int keepRow = cur_;
        if (ri >= 0) rows_.erase(rows_.begin() + ri);
        dropTextColumn();
        rebuildView(0);
        // Keeps the position where possible: cancelling new row 4 of 5 leaves 4 rows, and min(4,
        // 3) selects row 3.
        setCurrent(view_.empty() ? -1 : std::min(keepRow, recordCount() - 1));
        eof_ = bof_ = view_.empty();
        emitReset();
    }
}

bool ClientDataSet::deleteRecord() {
    // A row still being inserted has nothing to delete at the server, so cancelling it is enough.
    if (state_ == DataSetState::Insert) {
        cancel();
        return true;
    }
    if (state_ == DataSetState::Edit) cancel();
    if (!active() || cur_ < 0) return false;
    const int ri = view_[size_t(cur_)];
    Row& r = rows_[size_t(ri)];
    // Rows added here and never sent leave no trace in deleted_. For a modified row the original
    // values are kept, because those identify what was loaded from the server.
    if (r.status != RowStatus::Inserted)
        deleted_.push_back({(r.status == RowStatus::Modified ? r.original : r.values).toList(), nextSeq_++});
    const int keepRow = cur_;
    rows_.erase(rows_.begin() + ri);
    dropTextColumn();
    rebuildView(0);
    eof_ = view_.empty();
    bof_ = view_.empty();
    setCurrent(view_.empty() ? -1 : std::min(keepRow, recordCount() - 1));
    emitReset();
    return true;
}

// --- signals

void ClientDataSet::emitReset() {
    if (controlsOff_) {
        resetPending_ = true;
        return;
    }
    emit dataReset();
}

// While controls are off a row change is noted as a full reset, so the row's number need not be
// remembered.
void ClientDataSet::emitRow(int row) {
    if (controlsOff_) {
        resetPending_ = true;
        return;
    }
    if (row >= 0) emit rowChanged(row);
}

void ClientDataSet::enableControls() {
    // Calls nest: signals go out when the last disabling is undone.
    if (controlsOff_ > 0) --controlsOff_;
    if (controlsOff_ > 0) return;
    const bool reset = resetPending_, current = currentPending_;
    // Cleared before the signals, so that changes made by a slot are noted afresh.
    resetPending_ = currentPending_ = false;
    if (reset) emit dataReset();
    // A reset is followed by the current row too, since the old position may mean another record.
    if (reset || current) emit currentChanged(cur_);
}

}  // namespace qrn::client
