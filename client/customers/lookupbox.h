#pragma once
// A combo box over the visible rows of a session list, and the row value it stands on.
#include <QComboBox>
#include <QString>
#include <QVariant>

#include "clientdataset.h"

namespace qrn::client {

// Lists the shown field of ds's rows; each item's data is its row.
inline QComboBox* lookupcombo(QWidget* parent, const QString& name, ClientDataSet& ds, const QString& shown) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    if (ds.active())
        for (int r = 0; r < ds.recordCount(); ++r) c->addItem(ds.value(r, shown).toString(), r);
    return c;
}

// The field of the row of ds that the combo shows; null when it shows none.
inline QVariant pickedvalue(const QComboBox* c, ClientDataSet& ds, const QString& field) {
    const int r = c->currentData().toInt();
    return c->currentIndex() >= 0 && r < ds.recordCount() ? ds.value(r, field) : QVariant();
}

}  // namespace qrn::client
