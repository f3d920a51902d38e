#pragma once
// The tables of the two earlier editions, as far as the take-over reads them, described as data
// like the current schema: the take-over checks an older database against them and the tests
// build both editions' databases from them.
#include <QVector>

#include "tabledef.h"

namespace qrn::schema {

enum class OldEdition { First = 1, Second = 2 };

// The older tables of an edition (names as the current schema spells them).
const QVector<TableDef>& oldEditionTables(OldEdition e);
// One older table of an edition, nullptr when the edition has none of that name.
const TableDef* oldEditionTable(OldEdition e, const QString& name);

}  // namespace qrn::schema
