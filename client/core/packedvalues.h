#pragma once
// The values of one row of a client dataset in one block of memory: a table of offsets, then
// each value as a type tag and its bytes (texts as UTF-16, numbers and dates as 8 bytes). A row of
// QVariants costs 32 bytes a value and an allocation a text; a large dataset (the customer index)
// holds hundreds of thousands of rows. Values come back with the type and null state they were
// stored with; a row holding a value of any other type (or a date and time not in local time) is
// kept as its list of QVariants instead.
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace qrn::client {

class PackedValues {
  public:
    PackedValues() = default;
    explicit PackedValues(const QVariantList& values);
    PackedValues(const PackedValues& o);
    PackedValues& operator=(const PackedValues& o);
    PackedValues(PackedValues&&) noexcept = default;
    PackedValues& operator=(PackedValues&&) noexcept = default;
    PackedValues& operator=(const QVariantList& values) { return *this = PackedValues(values); }

    int size() const;
    bool isEmpty() const { return size() == 0; }
    void clear();
    // Value i; null when i is out of range.
    QVariant value(int i) const;
    // Value i as a reference: into the row when it is kept as a list, else decoded into scratch,
    // where a text borrows the row's memory: valid while the row stays as it is.
    const QVariant& at(int i, QVariant& scratch) const;
    // Value i when it is stored as a text: *text borrows its characters (valid while the row
    // stays as it is); *null is set for a value that is null as a QVariant. False when value i is
    // of another kind, or the row is kept as a list: read it with at().
    bool textAt(int i, QStringView* text, bool* null) const;
    QVariantList toList() const;
    // Asks the processor for the first bytes of the values ahead of reading them: a pass over
    // many rows then waits for memory less often (each row's values are a block of their own).
    void prefetch() const {
        if (const char* p = packed_.get())
            for (int line = 0; line < 4; ++line) __builtin_prefetch(p + 64 * line);
    }
    bool operator==(const PackedValues& o) const { return toList() == o.toList(); }
    bool operator!=(const PackedValues& o) const { return !(*this == o); }

  private:
    std::unique_ptr<char[]> packed_;
    std::unique_ptr<QVariantList> list_;
    int packedSize() const;
    QVariant read(int i, bool borrow) const;
};

}  // namespace qrn::client
