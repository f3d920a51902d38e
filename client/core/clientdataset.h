#pragma once
// The client dataset: the rows of one query with their column metadata, held on the client.
// Rows are read from a provider of the application server (all at once or in packets), browsed
// with a current row, narrowed by a filter, ordered by an index, and edited; edits collect in a
// change log (inserted, changed and deleted rows) that applyUpdates sends to the provider, keyed
// by the XH each row was read with. Lookup fields show a column of another dataset; a copy of
// another dataset's data keeps this dataset's own filter, index and lookup fields.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "appserver.h"
#include "filterexpr.h"
#include "packedvalues.h"

namespace qrn::client {

enum class FieldKind { Data, Lookup };

struct FieldDef {
    QString name;
    QString type;  // "text", "integer", "float", "date", "timestamp", "bytes", "bool"; lookup: "text"
    int size = 0;  // 0 when unknown; a lookup text is cut to size GBK bytes
    FieldKind kind = FieldKind::Data;
    // Lookup: the value of resultField in the row of lookupDataSet whose lookupKeyFields equal
    // this row's keyFields (field lists separated by ";").
    QString keyFields;
    class ClientDataSet* lookupDataSet = nullptr;
    QString lookupKeyFields;
    QString resultField;
};

struct IndexDef {
    QString name;
    QString fields;  // separated by ";"
    bool primary = false;
    bool descending = false;
    bool caseInsensitive = false;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

// The outcome of applyUpdates.
struct ApplyOutcome {
    int applied = 0;
    int errorCount = 0;    // rows the server (or the client's own check) refused
    QStringList messages;  // one per refused row
    QVariantList refusedXh;  // the XH of each refused row, beside its message
    QString error;         // the request failed as a whole (nothing applied)
    RemoteFailure failure = RemoteFailure::None;
    bool ok() const { return error.isEmpty() && errorCount == 0; }
};

// The refusal of a new row whose key XH is 0 or empty: such a row is never sent.
inline const QString kNoKeyRefusal = QStringLiteral("新记录没有有效的XH,不能保存");

class ClientDataSet : public QObject {
    Q_OBJECT
  public:
    explicit ClientDataSet(const QString& name = {}, QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- connection to the provider
    void setRemote(AppServer* server) { remote_ = server; }
    AppServer* remote() const { return remote_; }
    void setProviderName(const QString& p) { provider_ = p; }
    const QString& providerName() const { return provider_; }
    // The SELECT sent to the provider; empty for providers that run their own statement.
    void setCommandText(const QString& sql) { commandText_ = sql; }
    const QString& commandText() const { return commandText_; }
    // Parameters of the statement (":name" in the text, or those of the provider's own one).
    void setParam(const QString& name, const QVariant& value) { params_.insert(name, value); }
    QVariantMap& params() { return params_; }
    void clearParams() { params_.clear(); }
    // Rows per packet; -1 reads every row at once.
    void setPacketRecords(int n) { packet_ = n; }
    int packetRecords() const { return packet_; }

    // --- lifecycle
    // Reads the first packet. False with lastError() and lastFailure(); the dataset is closed then.
    bool open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }
    const QString& lastError() const { return lastError_; }
    RemoteFailure lastFailure() const { return lastFailure_; }

    // --- fields
    // Defines a lookup field; it stays across opens and copies.
    void addLookupField(const QString& name, const QString& keyFields, ClientDataSet* lookupDataSet,
                        const QString& lookupKeyFields, const QString& resultField, int size);
    // Points the lookup field of that name at another dataset; false when there is no such field.
    bool setLookupDataSet(const QString& name, ClientDataSet* lookupDataSet);
    int fieldCount() const { return int(fields_.size()); }
    const FieldDef& field(int i) const { return fields_[size_t(i)]; }
    // Index of a field by name without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const;

    // --- the visible rows (filter and index applied) and the current row
    int recordCount() const { return int(view_.size()); }
    // Every row held, whether the filter shows it or not.
    int heldRecordCount() const { return int(rows_.size()); }
    bool isEmpty() const { return view_.empty(); }
    int recNo() const { return cur_; }  // 0-based; -1 when there is no row
    bool setRecNo(int row);
    void first();
    void last();  // reads the remaining packets first
    void next();  // past the last row: reads the next packet, or sets eof
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // A row's identity that survives sorting, filtering and edits; 0 when there is no row.
    qint64 bookmark() const;
    bool gotoBookmark(qint64 bookmark);
    // Visible row of a bookmark, -1 when it is not visible.
    int rowOfBookmark(qint64 bookmark) const;
    qint64 bookmarkAt(int row) const;

    // --- values
    QVariant value(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    QVariant valueAt(int row, int fieldIndex) const;
    // Value as text (null as empty; dates as "yyyy-MM-dd", timestamps with the time).
    QString text(const QString& field) const;
    // Sets a data field of the current row; enters the edit state when browsing.
    bool setValue(const QString& field, const QVariant& value);

    // --- editing
    bool edit();
    bool append();  // a new row at the end
    bool insert();  // a new row before the current one
    // Stores the pending edit into the row (and the change log). True when nothing was pending.
    bool post();
    void cancel();
    bool deleteRecord();

    // --- the change log
    int changeCount() const;
    bool hasChanges() const { return changeCount() > 0; }
    // Sends the changes to the provider; maxErrors -1 counts no errors (every row that can be
    // applied is). Applied changes leave the log; refused ones stay.
    ApplyOutcome applyUpdates(int maxErrors);
    void cancelUpdates();
    void mergeChangeLog();

    // --- copies
    // Takes a snapshot of master's fields and rows (as unchanged rows), keeping this dataset's
    // filter, index and lookup fields. False when master is closed.
    bool copyDataFrom(const ClientDataSet& master);
    // The same with only the master's rows that pass condition (a filter text); the others are
    // not copied at all. False with lastError() on a bad condition. sourceRows, when given,
    // receives the master's keys of the rows copied, in the master's natural order.
    bool copyDataFrom(const ClientDataSet& master, const QString& condition,
                      std::vector<qint64>* sourceRows = nullptr);
    // Takes over master's fields, rows and statement as they were read (master is closed after),
    // keeping this dataset's filter, index and lookup fields: a copy without copying. False when
    // master is closed, has changes or is being edited.
    bool takeDataFrom(ClientDataSet& master);
    // Moves the rows of other, read with the same columns, behind this dataset's rows as
    // unchanged rows (other is closed after). False, with nothing moved, when the columns differ
    // or either dataset has changes or is being edited.
    bool takeRowsFrom(ClientDataSet& other);
    // Adds the visible rows of other (fields matched by name; others stay null) behind this
    // dataset's rows as unchanged rows, keeping the change log and the current row. A pending
    // edit is posted first. False when either dataset is closed.
    bool appendRowsFrom(const ClientDataSet& other);

    // --- filter
    // False (filter unchanged) on a syntax error, see filterError().
    bool setFilter(const QString& text);
    const QString& filter() const { return filterText_; }
    const QString& filterError() const { return filterError_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    // Sets the filter and turns it on, testing only the rows of keys among (in the natural order,
    // as copyDataFrom gives them) when the caller knows that no other row passes it: one pass
    // over a few rows instead of all. Should one of them be gone, every row is tested.
    bool setFilterAmong(const QString& text, const std::vector<qint64>& among);

    // --- indexes
    QVector<IndexDef>& indexDefs() { return indexDefs_; }
    const QVector<IndexDef>& indexDefs() const { return indexDefs_; }
    // Activates the index definition of that name (empty: the natural order). False when absent.
    bool setIndexName(const QString& name);
    const QString& indexName() const { return indexName_; }
    // Orders by the fields (";"-separated) ascending without a definition; empty: natural order.
    void setIndexFieldNames(const QString& fields);
    const QString& indexFieldNames() const { return indexFields_; }
    // Re-sorts after the definition of the active index changed.
    void refreshIndex();

    // --- search (over the visible rows)
    bool locate(const QString& fields, const QVariantList& values, bool caseInsensitive = false);
    QVariant lookup(const QString& keyFields, const QVariantList& values, const QString& resultField) const;

    // --- reading the rest
    bool hasMore() const { return more_; }
    bool fetchMore();
    // eachPage, when given, is called as each page has come (before its rows are decoded), on
    // the thread that reads.
    bool fetchAll(const std::function<void()>& eachPage = {});

    // --- controls: while disabled no signals go out; enabling sends what was held back (one
    // reset when rows changed, else the move of the current row).
    void disableControls() { ++controlsOff_; }
    void enableControls();
    bool controlsDisabled() const { return controlsOff_ > 0; }

  signals:
    // Fields or the set of visible rows changed (open, close, filter, index, insert, delete...).
    void dataReset();
    // The values of one visible row changed.
    void rowChanged(int row);
    void currentChanged(int row);

  private:
    enum class RowStatus { Unmodified, Inserted, Modified };
    struct Row {
        qint64 id = 0;
        PackedValues values;
        PackedValues original;
        RowStatus status = RowStatus::Unmodified;
        qint64 seq = 0;  // order of the last change
    };
    struct Deleted {
        QVariantList original;
        qint64 seq = 0;
    };
    struct PendingChange;
    class RowValues;
    // One text field's values of every row in one block, in the order of rows_: a pass that
    // matches only that field (a caller's number over the customer index) reads a few bytes a
    // row instead of each row's own block. Dropped whenever the rows or the field's values change.
    struct TextColumn {
        enum Kind : quint8 { Text, Null, Other };  // Other: the row's value is read from the row
        int field = -1;
        std::vector<char16_t> chars;
        std::vector<quint32> ends;  // per row: where its characters end in chars
        std::vector<Kind> kinds;
        QStringView text(size_t row) const {
            static const char16_t none = 0;
            const quint32 from = row ? ends[row - 1] : 0;
            if (ends[row] == from) return QStringView(&none, 0);  // an empty text is not a null one
            return QStringView(chars.data() + from, qsizetype(ends[row] - from));
        }
    };
    // The column of data field f, made from the rows when it is not at hand.
    const TextColumn& textColumn(int f) const;
    void dropTextColumn() { textColumn_.reset(); }
    // The indices in rows_ of the rows that pass condition (bound to this dataset's fields),
    // found by the column of its field when it is a LIKE of one data field and no row is being
    // edited; false, with nothing found, when it is not.
    bool passingByColumn(const FilterExpr& condition, std::vector<int>* rows) const;

    bool copyRows(const ClientDataSet& master, FilterExpr* condition,
                  std::vector<qint64>* sourceRows = nullptr);

    bool newRow(bool atEnd);
    void setColumns(const QVector<wire::Column>& cols);
    // The columns of the data fields (lookup fields left out), as setColumns takes them.
    QVector<wire::Column> dataColumns() const;
    void appendRows(const QVector<QVariantList>& rows);
    // The rows of values as unchanged rows with keys from firstId on, each of fields values.
    static std::vector<Row> packRows(const QVector<QVariantList>& rows, qint64 firstId, int fields);
    // Reads the next packet; false when it brought no rows or failed.
    bool readPacket(QVector<QVariantList>* rows);
    void closeCursor();
    // among: the keys of the only rows that can pass the filter, in the natural order.
    void rebuildView(qint64 keepBookmark, const std::vector<qint64>* among = nullptr);
    void bindFilter();
    // Parses text as the filter; false (filter unchanged, filterError() set) on a syntax error.
    bool takeFilter(const QString& text);
    bool passes(const Row& r) const;
    // After an edit of row id from old values: false when the visible rows and their order
    // cannot have changed, so that no new pass over all rows is needed.
    bool viewMayChange(const Row& r, const QVariantList& old);
    // Whether field fi of row r differs from its old value (in type or value).
    static bool fieldDiffers(const Row& r, const QVariantList& old, int fi);
    int rowIndexOf(qint64 id) const;
    // The data value of field i (< dataFields_) of a row whose values come from dataValue.
    QVariant lookupValue(const FieldDef& f, const std::function<QVariant(int)>& dataValue) const;
    QVariant fieldOfValues(const QVariantList& values, int fieldIndex) const;
    QVariant fieldOfValues(const PackedValues& values, int fieldIndex) const;
    QStringList activeSortFields(bool* descending, bool* caseInsensitive) const;
    void emitReset();
    void emitRow(int row);
    void setCurrent(int row);
    int dataFieldIndex(const QString& name) const;
    std::vector<PendingChange> collectChanges() const;

    AppServer* remote_ = nullptr;
    QString provider_;
    QString commandText_;
    QVariantMap params_;
    int packet_ = -1;

    std::vector<FieldDef> fields_;  // data fields first (in column order), then lookup fields
    int dataFields_ = 0;
    std::vector<Row> rows_;  // in the order read (new rows where they were inserted)
    mutable std::unique_ptr<TextColumn> textColumn_;
    std::vector<Deleted> deleted_;
    std::vector<int> view_;  // indices into rows_ of the visible rows, in index order
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    qint64 nextId_ = 1;
    qint64 nextSeq_ = 1;

    DataSetState state_ = DataSetState::Inactive;
    QVariantList editBuffer_;
    qint64 editRow_ = 0;  // id of the row being edited or inserted
    bool editChanged_ = false;

    QString filterText_;
    QString filterError_;
    FilterExpr filterExpr_;
    bool filtered_ = false;
    QVector<IndexDef> indexDefs_;
    QString indexName_;
    QString indexFields_;

    bool more_ = false;
    qint64 cursor_ = 0;
    int controlsOff_ = 0;
    bool resetPending_ = false;    // rows changed while controls were off
    bool currentPending_ = false;  // the current row moved while controls were off
    QString lastError_;
    RemoteFailure lastFailure_ = RemoteFailure::None;
};

}  // namespace qrn::client
