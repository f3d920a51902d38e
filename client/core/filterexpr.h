#pragma once
// The filter texts of the client datasets, evaluated on the client over each row:
//   comparisons  FIELD = 'text', FIELD <> 3, <, >, <=, >=   (text in single quotes, '' for a quote)
//   FIELD IN ('a', 'b')   FIELD LIKE '3%' (% any run, _ one character)   FIELD IS [NOT] NULL
//   AND, OR, NOT and parentheses; key words in any case; field names without regard to case.
// A comparison with a number compares numbers; otherwise texts, exactly (with regard to case).
// A comparison with a null value is false.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace qrn::client {

class FilterExpr {
  public:
    // Value of a field of the row being tested; *found false for an unknown field.
    using FieldFn = std::function<QVariant(const QString& field, bool* found)>;

    FilterExpr();
    ~FilterExpr();
    FilterExpr(FilterExpr&&) noexcept;
    FilterExpr& operator=(FilterExpr&&) noexcept;

    // Parses text; false with error() on a syntax error. An empty text accepts every row.
    bool parse(const QString& text);
    const QString& error() const { return error_; }
    bool isEmpty() const { return !root_; }

    // True when the row passes. An unknown field makes the row fail and sets *unknownField.
    bool matches(const FieldFn& field, QString* unknownField = nullptr) const;

    // The values of one row by the field indexes that bind() resolved.
    class Row {
      public:
        virtual ~Row() = default;
        // The value of field index (>= 0); a value that is computed goes into scratch.
        virtual const QVariant& value(int index, QVariant& scratch) const = 0;
        // The value of field index when it is kept as a text, without making a QVariant: as
        // PackedValues::textAt. False makes the filter read value().
        virtual bool text(int /*index*/, QStringView* /*text*/, bool* /*null*/) const { return false; }
    };
    // Resolves every field name once (indexOf: -1 for an unknown field), so that matches(Row)
    // tests many rows without looking names up. Returns the first unknown name, empty if none.
    QString bind(const std::function<int(const QString&)>& indexOf);
    // As matches(FieldFn) over the fields of the last bind(); an unknown field reads as absent.
    bool matches(const Row& row) const;
    // Calls f with every field index of the last bind() (-1 for an unknown field).
    void forEachField(const std::function<void(int)>& f) const;
    // When the whole filter is FIELD LIKE 'pattern': that field's index of the last bind(), so
    // that rows can be tested on its text alone with matchesText(); else -1.
    int soleLikeField() const;
    // As matches(Row) for such a filter, from the field's value as PackedValues::textAt gives it.
    bool matchesText(QStringView text, bool null) const;

    struct Node;

  private:
    std::unique_ptr<Node> root_;
    QString error_;
};

}  // namespace qrn::client
