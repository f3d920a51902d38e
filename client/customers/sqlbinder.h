#pragma once
// Bound values of a statement being built: each value gets a parameter name of its own (":p0",
// ":p1", ...), so the same value may be bound twice and no typed text enters the SQL.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qrn::client {

class SqlBinder {
  public:
    QString bind(const QVariant& v) {
        const QString name = QStringLiteral("p%1").arg(params.size());
        params.insert(name, v);
        return QLatin1Char(':') + name;
    }
    QString in(const QString& column, const QStringList& words) {
        QStringList names;
        for (const auto& w : words) names << bind(w);
        return column + QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QVariantMap params;
};

}  // namespace qrn::client
