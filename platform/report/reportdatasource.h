#pragma once
// What a report reads: named datasets of rows with named fields. The desk client plugs its
// client datasets in behind this interface; tests and small callers use MemoryDataSource.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace qrn::report {

class ReportDataSource {
  public:
    virtual ~ReportDataSource() = default;
    // Rows of the dataset, or -1 when the source has no dataset of that name.
    virtual int rowCount(const QString& dataset) const = 0;
    // The field's value in row (0-based); nothing when the dataset or the field is unknown.
    // Field names are compared without regard to case.
    virtual std::optional<QVariant> value(const QString& dataset, int row, const QString& field) const = 0;
};

// Datasets held in memory, each a list of field names and rows of values in that order.
class MemoryDataSource : public ReportDataSource {
  public:
    void setDataset(const QString& name, const QStringList& fields, const QVector<QVariantList>& rows = {});
    void appendRow(const QString& name, const QVariantList& row);
    void clear() { sets_.clear(); }

    int rowCount(const QString& dataset) const override;
    std::optional<QVariant> value(const QString& dataset, int row, const QString& field) const override;

  private:
    struct Set {
        QHash<QString, int> columns;  // upper-case name → position
        QVector<QVariantList> rows;
    };
    QHash<QString, Set> sets_;
};

}  // namespace qrn::report
