/*
 * Packs a list of QVariants into one heap block, and falls back to a plain QVariantList when a
 * value has no packed form. The constructor sizes each value with entryOf, then writes a header,
 * an offset table and the entries; reading finds an entry through the table and rebuilds the value
 * from its tag. At most one of packed_ and list_ is set, and neither for an empty list. Some reads
 * hand out memory of this object, so their results end when it is assigned, cleared or destroyed.
 * A new type needs a case in entryOf, writeEntry and readEntry alike.
 */
#include "packedvalues.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QVarLengthArray>
#include <cstring>

namespace qrn::client {

namespace {

// The tag is the first byte of an entry and decides how the rest is read. Entries without a
// payload consist of the tag and padding only.
enum Tag : char {
    Invalid,    // QVariant()
    NullTyped,  // a null QVariant of a type: the type's id
    Text,       // UTF-16 code units
    NullText,   // a null QString
    Double,     // 8 bytes
    LongLong,   // 8 bytes
    Int,        // 4 bytes
    False,
    True,
    Date,        // Julian day, 8 bytes
    LocalStamp,  // milliseconds since the epoch of a local date and time, 8 bytes
    Bytes,       // a byte of padding (0 or 1), then the bytes
};

// Block layout: count (4 bytes), wide offsets (1 byte), 3 bytes unused, then count + 1 offsets
// from the block's start (2 bytes each, or 4 when wide; the last is the block's size), then
// the entries, each at an even offset.
constexpr int kHeader = 8;

struct Entry {
    Tag tag;
    int size;  // bytes of the entry before rounding up to even; -1: v cannot be packed
};

// Chooses the tag and the size together, so that the constructor can allocate once before writing.
// The invalid variant is tested before isNull because it counts as null too but has no type to
// keep. A null of any type can be packed, since only its type id is stored.
Entry entryOf(const QVariant& v) {
    const int type = v.typeId();
    if (type == QMetaType::UnknownType) return {Invalid, 1};
    if (v.isNull()) return {NullTyped, 1 + 4};
    switch (type) {
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            // The second byte is unused, so the code units start at an even address: "ab" takes 2
            // + 4 = 6 bytes. An empty text that is not null keeps the tag Text and so stays
            // distinct from a null one.
            return {s.isNull() ? NullText : Text, 2 + 2 * int(s.size())};
        }
        case QMetaType::Double:
            return {Double, 1 + 8};
        case QMetaType::LongLong:
            return {LongLong, 1 + 8};
        case QMetaType::Int:
            return {Int, 1 + 4};
        case QMetaType::Bool:
            return {*static_cast<const bool*>(v.constData()) ? True : False, 1};
        case QMetaType::QDate:
            return {Date, 1 + 8};
        case QMetaType::QDateTime: {
            const QDateTime& t = *static_cast<const QDateTime*>(v.constData());
            // Only the milliseconds are stored and they are read back as local time, so a stamp in
            // UTC or another zone would lose its zone. Such a stamp, or an invalid one, sends the
            // whole list to the fallback.
            if (t.isValid() && t.timeSpec() == Qt::LocalTime) return {LocalStamp, 1 + 8};
            return {Invalid, -1};
        }
        case QMetaType::QByteArray:
            return {Bytes, 2 + int(static_cast<const QByteArray*>(v.constData())->size())};
        default:
            return {Invalid, -1};
    }
}

int even(int n) { return (n + 1) & ~1; }

// Numbers follow the one-byte tag and so lie at odd addresses; copying bytes avoids an unaligned
// access, here and in get.
template <class T>
void put(char* at, T v) {
    std::memcpy(at, &v, sizeof v);
}

template <class T>
T get(const char* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The casts are unchecked, so tag must be the one entryOf gave for this same v, and at must have
// room for the size it gave.
void writeEntry(char* at, const QVariant& v, Tag tag) {
    at[0] = tag;
    switch (tag) {
        case NullTyped:
            put<qint32>(at + 1, v.typeId());
            return;
        case Text: {
            const QString& s = *static_cast<const QString*>(v.constData());
            if (!s.isEmpty()) std::memcpy(at + 2, s.constData(), size_t(s.size()) * 2);
            return;
        }
        case Double:
            put<double>(at + 1, *static_cast<const double*>(v.constData()));
            return;
        case LongLong:
            put<qint64>(at + 1, *static_cast<const qlonglong*>(v.constData()));
            return;
        case Int:
            put<qint32>(at + 1, *static_cast<const int*>(v.constData()));
            return;
        case Date:
            put<qint64>(at + 1, static_cast<const QDate*>(v.constData())->toJulianDay());
            return;
        case LocalStamp:
            put<qint64>(at + 1, static_cast<const QDateTime*>(v.constData())->toMSecsSinceEpoch());
            return;
        case Bytes: {
            const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
            at[1] = char(b.size() % 2);  // the byte of padding behind an odd number of bytes
            if (!b.isEmpty()) std::memcpy(at + 2, b.constData(), size_t(b.size()));
            return;
        }
        default:
            return;
    }
}

// The value of an entry; a text borrows the entry's memory when borrow is set.
QVariant readEntry(const char* at, int bytes, bool borrow = false) {
    // bytes is the distance between two offsets and so includes the rounding up to even.
    switch (at[0]) {
        case NullTyped:
            return QVariant(QMetaType(get<qint32>(at + 1)));
        case Text:
            // fromRawData copies nothing: the borrowed text points into the block and must not
            // outlive it. An entry of 8 bytes holds (8 - 2) / 2 = 3 code units.
            return borrow ? QString::fromRawData(reinterpret_cast<const QChar*>(at + 2), (bytes - 2) / 2)
                          : QString(reinterpret_cast<const QChar*>(at + 2), (bytes - 2) / 2);
        case NullText:
            return QString();
        case Double:
            return get<double>(at + 1);
        case LongLong:
            return get<qint64>(at + 1);
        case Int:
            return get<qint32>(at + 1);
        case False:
            return false;
        case True:
            return true;
        case Date:
            return QDate::fromJulianDay(get<qint64>(at + 1));
        case LocalStamp:
            return QDateTime::fromMSecsSinceEpoch(get<qint64>(at + 1), Qt::LocalTime);
        case Bytes:
            // The padding byte recovers the exact length: 5 bytes give an entry of 7, rounded to
            // 8, with padding 1, and 8 - 2 - 1 = 5.
            return QByteArray(at + 2, bytes - 2 - at[1]);
        default:
            return {};
    }
}

// Where entry i of a block starts and ends.
void entryBounds(const char* p, int i, int* from, int* to) {
    if (p[4]) {
        *from = int(get<quint32>(p + kHeader + 4 * i));
        *to = int(get<quint32>(p + kHeader + 4 * (i + 1)));
    } else {
        *from = get<quint16>(p + kHeader + 2 * i);
        *to = get<quint16>(p + kHeader + 2 * (i + 1));
    }
}

}  // namespace

// Three Int values take 5 bytes each, rounded to 6. With the header of 8 and four narrow offsets
// of 2, the entries start at 16, 22 and 28, and the block ends at 34.
PackedValues::PackedValues(const QVariantList& values) {
    const int n = int(values.size());
    if (n == 0) return;
    QVarLengthArray<Entry, 128> entries(n);
    int bytes = 0;
    for (int i = 0; i < n; ++i) {
        entries[i] = entryOf(values[i]);
        if (entries[i].size < 0) {
            // One value that cannot be packed moves the whole list to the fallback; no block has
            // been allocated yet.
            list_ = std::make_unique<QVariantList>(values);
            return;
        }
        bytes += even(entries[i].size);
    }
    // Tested with the narrow table: the largest offset is the block's size, so narrow offsets
    // suffice while that size fits in 16 bits.
    const bool wide = kHeader + 2 * (n + 1) + bytes > 0xffff;
    const int table = (wide ? 4 : 2) * (n + 1);
    const int total = kHeader + table + bytes;
    // Zeroed, so that the bytes of padding are zeroes too.
    packed_ = std::make_unique<char[]>(size_t(total));
    char* p = packed_.get();
    put<quint32>(p, quint32(n));
    p[4] = wide ? 1 : 0;
    int at = kHeader + table;
    // Runs once more than there are values; the last turn writes only the end offset, which closes
    // the last entry and gives the block's size.
    for (int i = 0; i <= n; ++i) {
        wide ? put<quint32>(p + kHeader + 4 * i, quint32(at))
             : put<quint16>(p + kHeader + 2 * i, quint16(at));
        if (i == n) break;
        writeEntry(p + at, values[i], entries[i].tag);
        at += even(entries[i].size);
    }
}

// The size is read from the last offset, so it needs no member of its own; 0 means there is no
// block.
int PackedValues::packedSize() const {
    if (!packed_) return 0;
    const char* p = packed_.get();
    const int n = int(get<quint32>(p));
    return p[4] ? int(get<quint32>(p + kHeader + 4 * n)) : int(get<quint16>(p + kHeader + 2 * n));
}

PackedValues::PackedValues(const PackedValues& o) { *this = o; }

// The block holds offsets and no pointers, so copying its bytes copies everything. The
// self-assignment test is needed because the reset would otherwise free the source.
PackedValues& PackedValues::operator=(const PackedValues& o) {
    if (this == &o) return *this;
    list_ = o.list_ ? std::make_unique<QVariantList>(*o.list_) : nullptr;
    packed_.reset();
    if (const int s = o.packedSize(); s > 0) {
        packed_ = std::make_unique<char[]>(size_t(s));
        std::memcpy(packed_.get(), o.packed_.get(), size_t(s));
    }
    return *this;
}

int PackedValues::size() const {
    if (list_) return int(list_->size());
    return packed_ ? int(get<quint32>(packed_.get())) : 0;
}

void PackedValues::clear() {
    packed_.reset();
    list_.reset();
}

// Texts are copied here, so the result may outlive this object.
QVariant PackedValues::value(int i) const { return read(i, false); }

// An index out of range gives an invalid QVariant in both forms, as QList::value does for the
// fallback.
QVariant PackedValues::read(int i, bool borrow) const {
    if (list_) return list_->value(i);
    if (i < 0 || i >= size()) return {};
    const char* p = packed_.get();
    int from, to;
    entryBounds(p, i, &from, &to);
    return readEntry(p + from, to - from, borrow);
}

// Refers either to the element of the fallback list or to scratch, which the next call with the
// same scratch overwrites. A text in scratch is borrowed, and a plain copy of it still points into
// the block; use value for one that has to last.
const QVariant& PackedValues::at(int i, QVariant& scratch) const {
    if (list_ && i >= 0 && i < list_->size()) return (*list_)[i];
    scratch = read(i, true);
    return scratch;
}

// Reads a text without building a QVariant; the view points into the block. False leaves the
// outputs untouched and means the caller must read the value another way: the list is not packed,
// the index is out of range, or the entry is neither text nor null.
bool PackedValues::textAt(int i, QStringView* text, bool* null) const {
    if (!packed_) return false;
    const char* p = packed_.get();
    if (i < 0 || i >= int(get<quint32>(p))) return false;
    int from, to;
    entryBounds(p, i, &from, &to);
    switch (p[from]) {
        case Text:
            *text = QStringView(reinterpret_cast<const char16_t*>(p + from + 2), (to - from - 2) / 2);
            *null = false;
            return true;
        case NullText: {
            // As a QVariant of a null QString reads: no text, and null as QVariant says.
            static const bool nullTextIsNull = QVariant(QString()).isNull();
            *text = QStringView();
            *null = nullTextIsNull;
            return true;
        }
        // A null of any type, even of a number, reads as a null text.
        case Invalid:
        case NullTyped:
            *text = QStringView();
            *null = true;
            return true;
        default:
            return false;
    }
}

QVariantList PackedValues::toList() const {
    if (list_) return *list_;
    QVariantList out;
    const int n = size();
    out.reserve(n);
    // Goes through value and not at, so the list owns its texts.
    for (int i = 0; i < n; ++i) out.append(value(i));
    return out;
}

}  // namespace qrn::client
