/*
 * Finds a column's declared width in the schema and compares it with the text's length in GBK
 * bytes.
 */
#include "widthcheck.h"

#include "gbktext.h"
#include "tables.h"

namespace qrn::server {

QString checkWidth(const QString& table, const QString& column, const QVariant& value) {
    if (value.isNull() || value.metaType().id() != QMetaType::QString) return {};
    const schema::TableDef* t = schema::findTable(table);
    const schema::ColumnDef* c = t ? t->column(column) : nullptr;
    // Unknown columns, other types and widths of zero or less pass, so only a declared character
    // width can refuse.
    if (!c || (c->type != schema::ColType::Varchar && c->type != schema::ColType::Char) || c->width <= 0) return {};
    const QString s = value.toString();
    if (gbkFits(s, c->width)) return {};
    return QStringLiteral("%1.%2 太长: 最多 %3 字节(汉字 2 字节), 实际 %4 字节")
        .arg(table, column)
        .arg(c->width)
        .arg(gbkLength(s));
}

}  // namespace qrn::server
