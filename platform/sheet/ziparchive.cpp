/*
 * Reads single entries out of a zip archive held in memory. open finds the end record, walks the
 * central directory and stores the method, sizes, checksum and offset of each entry by name; read
 * then locates the data through the local header, unpacks it and verifies it. read relies on data_
 * and entries_, so open has to succeed first.
 */
#include "ziparchive.h"

#include <zlib.h>

namespace qrn::sheet {

namespace {

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
// An entry larger than this is refused rather than inflated (a sheet of a customer list is far
// smaller; the cap keeps a crafted archive from exhausting memory).
constexpr quint32 kMaxEntrySize = 256u * 1024 * 1024;

// Builds the value from little-endian bytes whatever the host's order; quint8 keeps bytes from
// 0x80 up from turning negative. Bounds are the caller's duty.
quint16 u16(const QByteArray& d, qsizetype at) {
    return quint16(quint8(d[at])) | quint16(quint8(d[at + 1])) << 8;
}

quint32 u32(const QByteArray& d, qsizetype at) { return quint32(u16(d, at)) | quint32(u16(d, at + 2)) << 16; }

}  // namespace

bool ZipArchive::open(const QByteArray& data, QString* error) {
    data_ = data;
    entries_.clear();
    // The end record is the last 22 bytes plus a comment of at most 65535 bytes.
    qsizetype end = -1;
    // Searches backwards from the last possible position. With fewer than 22 bytes the start is
    // negative and the loop does not run.
    for (qsizetype at = data.size() - 22; at >= 0 && at >= data.size() - 22 - 65535; --at)
        if (u32(data, at) == kEndOfDirectory) {
            end = at;
            break;
        }
    if (end < 0) {
        *error = QStringLiteral("不是zip格式");
        return false;
    }
    const quint16 count = u16(data, end + 10);
    qsizetype at = u32(data, end + 16);
    for (int i = 0; i < count; ++i) {
        if (at < 0 || at + 46 > data.size() || u32(data, at) != kDirectoryEntry) {
            *error = QStringLiteral("zip目录已损坏");
            return false;
        }
        Entry e;
        e.method = u16(data, at + 10);
        e.crc = u32(data, at + 16);
        e.compressed = u32(data, at + 20);
        e.size = u32(data, at + 24);
        const quint16 nameLen = u16(data, at + 28);
        // An entry is 46 fixed bytes followed by name, extra field and comment, each of variable
        // length.
        const qsizetype next = at + 46 + nameLen + u16(data, at + 30) + u16(data, at + 32);
        e.localOffset = u32(data, at + 42);
        if (next > data.size()) {
            *error = QStringLiteral("zip目录已损坏");
            return false;
        }
        entries_.insert(QString::fromUtf8(data.mid(at + 46, nameLen)), e);
        at = next;
    }
    return true;
}

bool ZipArchive::read(const QString& name, QByteArray* out, QString* error) const {
    const auto it = entries_.constFind(name);
    if (it == entries_.cend()) {
        *error = QStringLiteral("缺少 %1").arg(name);
        return false;
    }
    const Entry& e = *it;
    const qsizetype h = e.localOffset;
    const auto damaged = [&] {
        *error = QStringLiteral("%1 已损坏").arg(name);
        return false;
    };
    // The size limit has to hold before the resize below allocates that much.
    if (h + 30 > data_.size() || u32(data_, h) != kLocalHeader || e.size > kMaxEntrySize) return damaged();
    // Uses the local header's own name and extra lengths, as its extra field may differ from the
    // directory's.
    const qsizetype start = h + 30 + u16(data_, h + 26) + u16(data_, h + 28);
    if (start + qsizetype(e.compressed) > data_.size()) return damaged();
    const QByteArray packed = data_.mid(start, e.compressed);
    if (e.method == 0) {
        *out = packed;
    } else if (e.method == 8) {
        out->resize(e.size);
        z_stream z{};
        // Negative window bits select raw deflate, since zip entries carry no zlib header.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return damaged();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        z.avail_in = uInt(packed.size());
        z.next_out = reinterpret_cast<Bytef*>(out->data());
        z.avail_out = uInt(out->size());
        const int rc = inflate(&z, Z_FINISH);
        // The stream must end and fill exactly the announced size; a shorter or longer one is
        // damaged.
        const bool whole = rc == Z_STREAM_END && z.total_out == e.size;
        inflateEnd(&z);
        if (!whole) return damaged();
    } else {
        *error = QStringLiteral("%1: 不支持的压缩方式 %2").arg(name).arg(e.method);
        return false;
    }
    // Covers stored and inflated entries alike, catching changed bytes that still have the right
    // length.
    if (crc32(0L, reinterpret_cast<const Bytef*>(out->constData()), uInt(out->size())) != e.crc)
        return damaged();
    return true;
}

}  // namespace qrn::sheet
