#pragma once
// A condition on customer rows that serves both ways of the customer index: as SQL text with
// bound parameters (":name") for the server, and as a filter text over the cached rows, where the
// parameters become quoted literals of the client's filter evaluator.
#include <QString>
#include <QVariantMap>

namespace qrn::client {

struct DeskCondition {
    QString text;
    QVariantMap params;

    // Joins two conditions by AND (an empty one is left out).
    DeskCondition operator&&(const DeskCondition& o) const;
    // The text with every parameter replaced by its filter literal.
    QString asFilter() const;
};

}  // namespace qrn::client
