#pragma once
// A zip archive held in memory, as an .xlsx file is one: its entries by name, stored or
// deflated, each checked against its CRC when read.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace qrn::sheet {

class ZipArchive {
  public:
    // False with *error when data is not a zip archive or its directory is damaged.
    bool open(const QByteArray& data, QString* error);
    bool contains(const QString& name) const { return entries_.contains(name); }
    // The entry's bytes; false with *error when it is absent, damaged or of an unknown method.
    bool read(const QString& name, QByteArray* out, QString* error) const;

  private:
    struct Entry {
        quint16 method = 0;
        quint32 crc = 0;
        quint32 compressed = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };
    QByteArray data_;
    QHash<QString, Entry> entries_;
};

}  // namespace qrn::sheet
