/*
 * Feeds a grid straight from a ClientDataSet, keeping no copy of the rows. Reads go by row and
 * column, while an edit makes the row current, converts typed text to the field's type and posts
 * it. The dataset's signals tell the views what to read again. Once the dataset is destroyed, ds_
 * turns null and the model is empty.
 */
#include "datasetmodel.h"

#include <QDateTime>

#include "clientformats.h"
#include "numtext.h"
#include "qrndates.h"

namespace qrn::client {

QString displayText(const QVariant& v) {
    // Without this test a null of type double would be converted to 0 and look like a real value.
    if (v.isNull()) return {};
    switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(kShownDateFormat);
        case QMetaType::QDateTime:
            return v.toDateTime().toString(kShownDateFormat + QLatin1Char(' ') + kShownTimeFormat);
        case QMetaType::Double:
        case QMetaType::Float:
            return numtostr(v.toDouble());
        default:
            return v.toString();
    }
}

DataSetModel::DataSetModel(ClientDataSet* ds, QObject* parent) : QAbstractTableModel(parent), ds_(ds) {
    connect(ds, &ClientDataSet::dataReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(ds, &ClientDataSet::rowChanged, this, [this](int row) {
        // A row outside the current range would give invalid indexes, so such a signal is dropped.
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent counts 0 rows.
    return parent.isValid() || !ds_ ? 0 : ds_->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !ds_ ? 0 : ds_->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!ds_ || !index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return displayText(ds_->valueAt(index.row(), index.column()));
        case Qt::EditRole:
            return ds_->valueAt(index.row(), index.column());
        default:
            return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (!ds_ || o != Qt::Horizontal || section < 0 || section >= ds_->fieldCount())
        return QAbstractTableModel::headerData(section, o, role);
    switch (role) {
        case Qt::DisplayRole:
        case kFieldNameRole:
            return ds_->field(section).name;
        case kFieldTypeRole:
            return ds_->field(section).type;
        default:
            return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Fields of other kinds stay read-only in the grid.
    if (ds_ && index.isValid() && ds_->field(index.column()).kind == FieldKind::Data) f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!ds_ || role != Qt::EditRole || !index.isValid()) return false;
    // The move comes before the conversion, so text refused below still leaves the dataset on this
    // row.
    if (!ds_->setRecNo(index.row())) return false;
    const FieldDef& f = ds_->field(index.column());
    QVariant v = value;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        bool ok = true;
        // Blank input clears a field to null, except in a text field, which keeps the text as
        // typed, spaces included; t is trimmed only for the other types.
        if (t.isEmpty() && f.type != QLatin1String("text"))
            v = QVariant();
        else if (f.type == QLatin1String("integer"))
            v = t.toLongLong(&ok);
        else if (f.type == QLatin1String("float"))
            v = t.toDouble(&ok);
        else if (f.type == QLatin1String("date")) {
            // As the desk shows it, or in the short date format of the session.
            QDate d = QDate::fromString(t, kShownDateFormat);
            // "2024.03.05" is read by the first format; "3/5/24" fails there and strtodate makes
            // it 5 March 2024 under the default formats.
            if (!d.isValid()) d = strtodate(t);
            ok = (v = d).toDate().isValid();
        }
        if (!ok) return false;
    }
    if (!ds_->setValue(f.name, v)) return false;
    return ds_->post();
}

}  // namespace qrn::client
