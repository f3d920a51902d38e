#pragma once
// A client dataset as a table model for the grid: one row per visible row, one column per field.
// Display texts show dates as the desk does everywhere ("yyyy.MM.dd", times "HH:mm:ss"); the edit
// role gives the value.
// Column headers give the field name under kFieldNameRole and its type under kFieldTypeRole.
#include <QAbstractTableModel>
#include <QPointer>

#include "clientdataset.h"

namespace qrn::client {

inline constexpr int kFieldNameRole = Qt::UserRole + 1;
inline constexpr int kFieldTypeRole = Qt::UserRole + 2;

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DataSetModel(ClientDataSet* ds, QObject* parent = nullptr);
    ClientDataSet* dataset() const { return ds_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the value into the row (moving there) and posts it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  private:
    QPointer<ClientDataSet> ds_;
};

// The display text of a value: dates as the desk shows them, numbers without trailing zeros.
QString displayText(const QVariant& v);

}  // namespace qrn::client
