/*
 * Merges the text and parameters of two conditions, and expands the ":name" markers in one
 * left-to-right pass over the text.
 */
#include "deskcondition.h"

#include <QRegularExpression>

#include "sqltext.h"

namespace qrn::client {

DeskCondition DeskCondition::operator&&(const DeskCondition& o) const {
    if (text.isEmpty()) return o;
    if (o.text.isEmpty()) return *this;
    // The brackets keep an OR inside either side from mixing with the new AND.
    DeskCondition c{QStringLiteral("(") + text + QStringLiteral(") AND (") + o.text + QStringLiteral(")"),
                    params};
    // On a duplicate name the right side's value replaces the left one, so joined conditions need
    // distinct parameter names.
    for (auto it = o.params.cbegin(); it != o.params.cend(); ++it) c.params.insert(it.key(), it.value());
    return c;
}

QString DeskCondition::asFilter() const {
    static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    qsizetype from = 0;
    for (auto it = param.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const QVariant v = params.value(m.captured(1));
        // Numbers stay unquoted: with n = 5, "XH > :n" becomes "XH > 5".
        const bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                            v.typeId() == QMetaType::Double;
        out += number ? v.toString() : sqlLiteral(v.toString());
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

}  // namespace qrn::client
