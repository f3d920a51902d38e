// The visible rows of a client dataset: filter, index order, search and copies of data.
#include <QDateTime>
#include <algorithm>

#include "clientdataset.h"
#include "valuetypes.h"

namespace qrn::client {

namespace {

// How many rows ahead a pass over the rows asks for their values.
constexpr size_t kPrefetchRows = 8;

// Order of two values of one field: nulls first, numbers by value, dates by time, texts by their
// characters.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive) {
    // Two nulls count as equal here. Callers that must not match null with null, such as locate
    // and lookup, test for it themselves.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (isNumberValue(a, true) && isNumberValue(b, true)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Both sides must have the same type for this and the next test; a mixed pair goes on to the
    // comparison as text.
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(a.toString(), b.toString(),
                                   caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Blank parts are dropped and the rest trimmed: " A ; ;B" gives "A" and "B".
QStringList splitFields(const QString& fields) {
    QStringList out;
    for (const QString& f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty()) out << f.trimmed();
    return out;
}

}  // namespace

// The bound filter holds field indices, which are valid only for the present fields. It is
// therefore bound again before each use in rebuildView and viewMayChange.
void ClientDataSet::bindFilter() {
    filterExpr_.bind([this](const QString& name) { return fieldIndex(name); });
}

// The values of a row by field index, for the filter: data fields as stored, lookup fields
// computed.
class ClientDataSet::RowValues final : public FilterExpr::Row {
  public:
    // Exactly one of list_ and packed_ is set. Only the address is kept, so the values must
    // outlive this object.
    RowValues(const ClientDataSet& ds, const QVariantList& values) : ds_(ds), list_(&values) {}
    RowValues(const ClientDataSet& ds, const PackedValues& values) : ds_(ds), packed_(&values) {}
    // The result refers either to the stored list or to scratch, so it is good only as long as
    // both are and until scratch is used again. A list shorter than the data fields goes through
    // fieldOfValues instead of being read past its end.
    const QVariant& value(int fi, QVariant& scratch) const override {
        if (list_) {
            if (fi < ds_.dataFields_ && fi < list_->size()) return (*list_)[fi];
            scratch = ds_.fieldOfValues(*list_, fi);
            return scratch;
        }
        if (fi < ds_.dataFields_) return packed_->at(fi, scratch);
        scratch = ds_.fieldOfValues(*packed_, fi);
        return scratch;
    }
    // A false result sends the reader to value() instead: for lookup fields, for values from a
    // list, and where the packed values have no text to give.
    bool text(int fi, QStringView* text, bool* null) const override {
        return packed_ && fi < ds_.dataFields_ && packed_->textAt(fi, text, null);
    }

  private:
    const ClientDataSet& ds_;
    const QVariantList* list_ = nullptr;
    const PackedValues* packed_ = nullptr;
};

const ClientDataSet::TextColumn& ClientDataSet::textColumn(int f) const {
    // Only one column is kept, so asking for another field replaces it and ends the reference
    // handed out before.
    if (textColumn_ && textColumn_->field == f) return *textColumn_;
    auto c = std::make_unique<TextColumn>();
    c->field = f;
    c->ends.reserve(rows_.size());
    c->kinds.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Each row's values lie in a block of their own; asking for one some rows ahead gives it
        // time to arrive.
        if (i + kPrefetchRows < rows_.size()) rows_[i + kPrefetchRows].values.prefetch();
        QStringView text;
        bool null = false;
        if (!rows_[i].values.textAt(f, &text, &null))
            c->kinds.push_back(TextColumn::Other);
        else
            c->kinds.push_back(null ? TextColumn::Null : TextColumn::Text);
        c->chars.insert(c->chars.end(), text.utf16(), text.utf16() + text.size());
        // Each row adds an end, even without characters, so that positions match rows_. The texts
        // "ab", "" and "cde" give the characters "abcde" and the ends 2, 2, 5; row 2 then runs
        // from 2 to 5.
        c->ends.push_back(quint32(c->chars.size()));
    }
    textColumn_ = std::move(c);
    return *textColumn_;
}

// The indices come out ascending, that is in the natural order, just as a pass over all rows would
// give them.
bool ClientDataSet::passingByColumn(const FilterExpr& condition, std::vector<int>* rows) const {
    const int f = condition.soleLikeField();
    // Outside Browse the caller has to treat the row being edited specially: passes() keeps it in
    // sight and copyRows reads it from the edit buffer. The column knows only stored values.
    if (f < 0 || f >= dataFields_ || state_ != DataSetState::Browse) return false;
    const TextColumn& c = textColumn(f);
    rows->clear();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const bool pass = c.kinds[i] == TextColumn::Other
                              ? condition.matches(RowValues(*this, rows_[i].values))
                              : condition.matchesText(c.text(i), c.kinds[i] == TextColumn::Null);
        if (pass) rows->push_back(int(i));
    }
    return true;
}

// Expects the filter to be bound already; rebuildView and viewMayChange do that before they call
// it.
bool ClientDataSet::passes(const Row& r) const {
    if (!filtered_ || filterExpr_.isEmpty()) return true;
    if (state_ != DataSetState::Browse && r.id == editRow_)
        return true;  // the row being edited stays in sight
    return filterExpr_.matches(RowValues(*this, r.values));
}

bool ClientDataSet::fieldDiffers(const Row& r, const QVariantList& old, int fi) {
    const QVariant a = old.value(fi), b = r.values.value(fi);
    // The types are compared too because QVariant finds an integer 1 and a floating-point 1.0
    // equal.
    return a.typeId() != b.typeId() || a != b;
}

bool ClientDataSet::viewMayChange(const Row& r, const QVariantList& old) {
    const auto differs = [&](int fi) { return fieldDiffers(r, old, fi); };
    bool desc = false, ci = false;
    for (const QString& f : activeSortFields(&desc, &ci)) {
        const int fi = fieldIndex(f);
        // A lookup sort field always asks for a new pass, because its value depends on key fields
        // and on another dataset. An unknown name (-1) is passed over, as rebuildView does when it
        // sorts.
        if (fi >= dataFields_ || (fi >= 0 && differs(fi))) return true;
    }
    // Without a filter only the sort fields could have moved the row, and they are unchanged.
    if (!filtered_ || filterExpr_.isEmpty()) return false;
    bindFilter();
    bool lookups = false;
    // The result of a lookup field in the filter can't be judged from this row's data alone, so
    // one such field is enough to ask for a new pass.
    filterExpr_.forEachField([&](int fi) { lookups = lookups || fi >= dataFields_; });
    // The row was in sight and still passes: every other row keeps its place.
    return lookups || rowOfBookmark(r.id) < 0 || !passes(r);
}

// A named index goes before the field list. Only a definition can order descending or without
// regard to case; a plain field list gives ascending and case-sensitive order.
QStringList ClientDataSet::activeSortFields(bool* descending, bool* caseInsensitive) const {
    *descending = false;
    *caseInsensitive = false;
    if (!indexName_.isEmpty()) {
        for (const auto& d : indexDefs_) {
            if (d.name.compare(indexName_, Qt::CaseInsensitive) != 0) continue;
            *descending = d.descending;
            *caseInsensitive = d.caseInsensitive;
            return splitFields(d.fields);
        }
        // The named definition has been removed from indexDefs since it was activated; the rows
        // then stand in the natural order.
        return {};
    }
    return splitFields(indexFields_);
}

// Works in three steps: choose the visible rows in the natural order, sort them, then find the
// current row again. It sends no signal and sets eof_ and bof_ only for an empty view, so callers
// follow it with first() where the position starts anew, and with emitReset().
void ClientDataSet::rebuildView(qint64 keep, const std::vector<qint64>* among) {
    const qint64 current = keep ? keep : 0;
    view_.clear();
    bindFilter();
    // The candidates are found by their keys in the natural order; one not found (deleted
    // since) means they no longer tell, and every row is tested.
    bool tested = false;
    if (among && filtered_ && state_ == DataSetState::Browse) {
        size_t found = 0;
        // Both sequences are in the natural order, so one walk matches them. For rows 1, 2, 3, 4
        // and keys 2, 4 both are found. With keys 2, 9 or 4, 2 the walk ends with one key
        // unmatched, and every row is tested after all.
        for (size_t i = 0; i < rows_.size() && found < among->size(); ++i)
            if (rows_[i].id == (*among)[found]) {
                ++found;
                if (passes(rows_[i])) view_.push_back(int(i));
            }
        // An empty list counts as complete and gives an empty view: no row was said to pass.
        tested = found == among->size();
    }
    if (!tested && filtered_ && !filterExpr_.isEmpty()) tested = passingByColumn(filterExpr_, &view_);
    if (!tested) {
        // An incomplete walk over the keys may have left rows here, which would otherwise appear
        // twice.
        view_.clear();
        view_.reserve(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (i + kPrefetchRows < rows_.size()) rows_[i + kPrefetchRows].values.prefetch();
            if (passes(rows_[i])) view_.push_back(int(i));
        }
    }
    bool desc = false, ci = false;
    const QStringList sort = activeSortFields(&desc, &ci);
    std::vector<int> keys;
    for (const QString& f : sort)
        if (const int fi = fieldIndex(f); fi >= 0) keys.push_back(fi);
    if (!keys.empty()) {
        // Each row's sort values are read once, not once per comparison.
        const size_t k = keys.size();
        // One flat block with k values per visible row: with two sort fields, the second value of
        // view position 3 is at 3 * 2 + 1 = 7.
        std::vector<QVariant> sortValues(view_.size() * k);
        for (size_t i = 0; i < view_.size(); ++i)
            for (size_t j = 0; j < k; ++j)
                sortValues[i * k + j] = fieldOfValues(rows_[size_t(view_[i])].values, keys[j]);
        // Positions in view_ are sorted rather than row indices, because sortValues is addressed
        // by position.
        std::vector<int> order(view_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        // Rows with equal sort values keep the natural order, under a descending index too, since
        // a tie returns false either way. Descending turns the whole comparison round, so nulls
        // come last there.
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            for (size_t j = 0; j < k; ++j) {
                const int c = compareValues(sortValues[size_t(x) * k + j], sortValues[size_t(y) * k + j], ci);
                if (c != 0) return desc ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<int> sorted(view_.size());
        // Turns positions back into row indices: view_ {4, 7, 9} with order {2, 0, 1} becomes {9,
        // 4, 7}.
        for (size_t i = 0; i < order.size(); ++i) sorted[i] = view_[size_t(order[i])];
        view_ = std::move(sorted);
    }
    // Looked up only now because it needs the finished view. When the row has gone from sight, or
    // keep was 0, the first visible row becomes current.
    int row = current ? rowOfBookmark(current) : -1;
    if (row < 0) row = view_.empty() ? -1 : 0;
    cur_ = row;
    if (view_.empty()) eof_ = bof_ = true;
}

// --- filter

bool ClientDataSet::takeFilter(const QString& text) {
    // Parsed into a temporary, so that a syntax error leaves the text and the expression in use as
    // a matching pair.
    FilterExpr e;
    if (!e.parse(text)) {
        filterError_ = e.error();
        return false;
    }
    filterError_.clear();
    filterText_ = text;
    filterExpr_ = std::move(e);
    return true;
}

bool ClientDataSet::setFilter(const QString& text) {
    if (!takeFilter(text)) return false;
    // While filtering is off or the dataset is closed the filter is only stored; it takes effect
    // once it is turned on or rows are there.
    if (active() && filtered_) {
        post();
        rebuildView(0);
        first();
        emitReset();
    }
    return true;
}

bool ClientDataSet::setFilterAmong(const QString& text, const std::vector<qint64>& among) {
    if (!takeFilter(text)) return false;
    filtered_ = true;
    if (active()) {
        // A row being edited or inserted is posted here, after the keys were taken: every row
        // is tested then.
        const bool browsing = state_ == DataSetState::Browse;
        post();
        rebuildView(0, browsing ? &among : nullptr);
        first();
        emitReset();
    }
    return true;
}

void ClientDataSet::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (active()) {
        // Posted before the new pass so that the row is judged by its stored values; passes()
        // would keep a row still being edited in sight regardless.
        post();
        rebuildView(0);
        first();
        emitReset();
    }
}

// --- indexes

bool ClientDataSet::setIndexName(const QString& name) {
    if (!name.isEmpty()) {
        const bool known = std::any_of(indexDefs_.begin(), indexDefs_.end(), [&](const IndexDef& d) {
            return d.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // An unknown name returns before anything is changed, so the present order stays.
        if (!known) return false;
    }
    indexName_ = name;
    // A named index and a field list exclude each other: setting one clears the other, here and in
    // setIndexFieldNames.
    if (!name.isEmpty()) indexFields_.clear();
    refreshIndex();
    return true;
}

void ClientDataSet::setIndexFieldNames(const QString& fields) {
    indexFields_ = fields;
    if (!fields.isEmpty()) indexName_.clear();
    refreshIndex();
}

void ClientDataSet::refreshIndex() {
    if (!active()) return;
    post();
    // bookmark() is read after post(), so the current row is the one that stands after the edit
    // was stored; it stays current at its new place in the order.
    rebuildView(bookmark());
    emitReset();
}

// --- search

bool ClientDataSet::locate(const QString& fields, const QVariantList& values, bool caseInsensitive) {
    post();
    const QStringList names = splitFields(fields);
    std::vector<int> fis;
    for (const QString& n : names) {
        const int fi = fieldIndex(n);
        if (fi < 0) return false;
        fis.push_back(fi);
    }
    if (fis.empty() || int(fis.size()) != values.size()) return false;
    for (int row = 0; row < recordCount(); ++row) {
        bool all = true;
        // A null value never matches, not even a null searched for; compareValues alone would call
        // the two equal.
        for (size_t k = 0; k < fis.size() && all; ++k)
            all = compareValues(valueAt(row, fis[k]), values[int(k)], caseInsensitive) == 0 &&
                  !valueAt(row, fis[k]).isNull();
        if (all) {
            // The search stands on a real row, so neither end flag holds, even on the first or
            // last one.
            eof_ = bof_ = false;
            setCurrent(row);
            return true;
        }
    }
    return false;
}

// Unlike locate it neither posts nor moves the current row, and texts must match in case. An empty
// result can mean an unknown field, a wrong number of values, no matching row, or a null in the
// row found.
QVariant ClientDataSet::lookup(const QString& keyFields, const QVariantList& values,
                               const QString& resultField) const {
    const QStringList names = splitFields(keyFields);
    std::vector<int> fis;
    for (const QString& n : names) {
        const int fi = fieldIndex(n);
        if (fi < 0) return {};
        fis.push_back(fi);
    }
    const int ri = fieldIndex(resultField);
    if (fis.empty() || ri < 0 || int(fis.size()) != values.size()) return {};
    for (int row = 0; row < recordCount(); ++row) {
        bool all = true;
        for (size_t k = 0; k < fis.size() && all; ++k) {
            const QVariant v = valueAt(row, fis[k]);
            all = !v.isNull() && compareValues(v, values[int(k)], false) == 0;
        }
        if (all) return valueAt(row, ri);
    }
    return {};
}

// --- copies

bool ClientDataSet::copyDataFrom(const ClientDataSet& master) { return copyRows(master, nullptr); }

bool ClientDataSet::copyDataFrom(const ClientDataSet& master, const QString& condition,
                                 std::vector<qint64>* sourceRows) {
    FilterExpr e;
    // Parsed before copyRows closes this dataset, so a bad condition leaves the present rows as
    // they are.
    if (!e.parse(condition)) {
        lastError_ = e.error();
        return false;
    }
    return copyRows(master, &e, sourceRows);
}

bool ClientDataSet::copyRows(const ClientDataSet& master, FilterExpr* condition,
                             std::vector<qint64>* sourceRows) {
    // Cleared first, so that a copy refused because the master is closed leaves no keys of an
    // earlier one.
    if (sourceRows) sourceRows->clear();
    if (&master == this) return true;
    if (!master.active()) {
        lastError_ = QStringLiteral("%1: the dataset %2 is closed").arg(objectName(), master.objectName());
        return false;
    }
    close();
    setColumns(master.dataColumns());
    // Bound only after setColumns, when the copied columns have their positions. Lookup names in
    // the condition mean this dataset's lookup fields, not the master's.
    if (condition) condition->bind([this](const QString& name) { return fieldIndex(name); });
    if (!condition) rows_.reserve(master.rows_.size());
    // The master's rows as they stand (its pending edit included), in its natural order: those
    // that the column of a LIKE's field finds, or else every row tested here.
    std::vector<int> passing;
    // The condition is bound to this dataset, yet the master can use it: the data columns were
    // taken over in the same order and so have the same indices, and passingByColumn turns down
    // lookup fields.
    const bool byColumn = condition && master.passingByColumn(*condition, &passing);
    const size_t count = byColumn ? passing.size() : master.rows_.size();
    const bool test = condition && !byColumn;
    for (size_t k = 0; k < count; ++k) {
        const size_t i = byColumn ? size_t(passing[k]) : k;
        const Row& r = master.rows_[i];
        if (test && i + kPrefetchRows < master.rows_.size()) master.rows_[i + kPrefetchRows].values.prefetch();
        // A new row not yet posted has no finished values and is left out.
        if (master.state_ == DataSetState::Insert && r.id == master.editRow_) continue;
        Row copy;
        if (master.state_ == DataSetState::Edit && r.id == master.editRow_) {
            // The test reads the same edit buffer that is copied below, so a row is chosen by the
            // values the copy will hold. While the master is being edited the column is not used,
            // so this test always runs when there is a condition.
            if (test && !condition->matches(RowValues(*this, master.editBuffer_))) continue;
            copy.values = PackedValues(master.editBuffer_);
        } else {
            if (test && !condition->matches(RowValues(*this, r.values))) continue;
            copy.values = r.values;
        }
        // Entry n belongs to row n of the copy, which itself gets a key of this dataset's own
        // numbering.
        if (sourceRows) sourceRows->push_back(r.id);
        copy.id = nextId_++;
        rows_.push_back(std::move(copy));
    }
    // Set before rebuildView, which uses the text column only in the Browse state.
    state_ = DataSetState::Browse;
    rebuildView(0);
    first();
    emitReset();
    return true;
}

bool ClientDataSet::takeDataFrom(ClientDataSet& master) {
    if (&master == this) return true;
    if (!master.active() || master.hasChanges() || master.state_ != DataSetState::Browse) {
        lastError_ = QStringLiteral("%1: the dataset %2 cannot be taken over").arg(objectName(), master.objectName());
        return false;
    }
    close();
    setColumns(master.dataColumns());
    master.closeCursor();
    rows_ = std::move(master.rows_);
    // The rows keep their ids, so numbering must go on from the master's counter; otherwise a new
    // row could get the id of a row taken over.
    nextId_ = master.nextId_;
    // The statement goes with the rows because applyUpdates sends it along with their changes. The
    // provider name and the connection stay this dataset's own.
    commandText_ = master.commandText_;
    params_ = master.params_;
    master.close();
    state_ = DataSetState::Browse;
    rebuildView(0);
    first();
    emitReset();
    return true;
}

bool ClientDataSet::takeRowsFrom(ClientDataSet& other) {
    if (&other == this) return false;
    bool same = active() && other.active() && dataFields_ == other.dataFields_ && !hasChanges() &&
                !other.hasChanges() && state_ == DataSetState::Browse && other.state_ == DataSetState::Browse;
    // Columns are matched by position, since the packed values move as they are. Names must agree
    // without regard to case; types are not compared.
    for (int i = 0; same && i < dataFields_; ++i)
        same = fields_[size_t(i)].name.compare(other.fields_[size_t(i)].name, Qt::CaseInsensitive) == 0;
    if (!same) {
        lastError_ = QStringLiteral("%1: the rows of %2 do not fit").arg(objectName(), other.objectName());
        return false;
    }
    other.closeCursor();
    const qint64 keep = bookmark();
    rows_.reserve(rows_.size() + other.rows_.size());
    for (Row& r : other.rows_) {
        // Both datasets number their own rows, so the ids could clash. Bookmarks taken in other do
        // not carry over.
        r.id = nextId_++;
        rows_.push_back(std::move(r));
    }
    other.close();
    // The column has entries for the former rows only, and passingByColumn reads one for each row
    // now held.
    dropTextColumn();
    rebuildView(keep);
    emitReset();
    return true;
}

bool ClientDataSet::appendRowsFrom(const ClientDataSet& other) {
    if (&other == this || !active() || !other.active()) return false;
    post();
    QVector<int> from;
    for (int i = 0; i < dataFields_; ++i) {
        const int f = other.fieldIndex(fields_[size_t(i)].name);
        // from gives, for each data field here, its position in other. With fields A, B here and
        // B, C there it is {-1, 0}: A stays null and B comes from position 0. A lookup field of
        // that name counts as absent.
        from.append(f >= 0 && f < other.dataFields_ ? f : -1);
    }
    QVector<QVariantList> rows;
    rows.reserve(other.recordCount());
    // Goes by other's view, so its filter decides which rows come and its index in which order
    // they are added.
    for (int r = 0; r < other.recordCount(); ++r) {
        QVariantList values;
        for (const int f : from) values.append(f >= 0 ? other.valueAt(r, f) : QVariant());
        rows.append(values);
    }
    // Taken after post() and before the rows are added, so the row current now is found again in
    // the new view.
    const qint64 keep = bookmark();
    appendRows(rows);
    rebuildView(keep);
    emitReset();
    return true;
}

}  // namespace qrn::client
