#pragma once
// The report codes of the branch report form and the panels that serve them: the panel's key,
// its report table and dataset, and how its grid prints.
#include <QString>
#include <QVector>

namespace qrn::client {

struct FgsPanelDef {
    QString key;      // spxshz, sstc, ... (names the panel's components)
    QString table;    // its report table
    QString dataset;  // the data module's dataset of that table
    int spaces;       // the run of spaces of the grid print's period line
    bool landscape;
    QString hint;  // the hint beside the unit choice
};

// Every panel of the branch form, in the form's order.
const QVector<FgsPanelDef>& fgspanels();
// The panel serving code (nullptr for a code no panel serves).
const FgsPanelDef* fgspanelofcode(const QString& code);

}  // namespace qrn::client
