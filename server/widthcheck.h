#pragma once
// Text widths of the schema count GBK bytes (ASCII 1, a Chinese character 2), which neither
// engine enforces that way: saves are checked here before they reach the database.
#include <QString>
#include <QVariant>

namespace qrn::server {

// Empty when value fits column of table (or the column has no width), else the refusal text.
QString checkWidth(const QString& table, const QString& column, const QVariant& value);

}  // namespace qrn::server
