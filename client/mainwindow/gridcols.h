#pragma once
// The five grids of the main window and their entries in PCGRIDCOL.INI: the designed fields,
// widths and titles, the keys of their order and width entries, and the guarded load and save
// of all five in one run.
#include <QList>
#include <QString>
#include <QStringList>

#include "gridlayout.h"

namespace qrn::client {

struct MainGridDef {
    QString name;        // objectName of the grid
    QStringList fields;  // designed order, column 0 first
    QList<int> widths;   // designed width of each field
    QStringList titles;  // fixed titles; empty: the field names
    grid::GridLayoutKeys keys;
};

// DBG_Yhzl, DBG_ldls, DBG_Ldzl, DBG_qrnjylxhzlist, DBG_ldzlhzlist, in the order of the file.
const QList<MainGridDef>& mainGridDefs();
const MainGridDef* mainGridDef(const QString& name);

// Gives the grid its designed columns, widths and titles.
void designMainGrid(grid::QrnGrid& grid, const MainGridDef& def);

// Applies the file's entries to the grids (by the order of mainGridDefs; a grid not given is
// skipped), writing missing entries with the designed values; the fixed titles follow. The first
// failure ends the run, leaving the later grids as designed. After DBG_ldls, copy (if given)
// takes its order, widths and titles. False when a failure ended the run.
bool loadgridcol(const QList<grid::QrnGrid*>& grids, grid::QrnGrid* ldlscsCopy = nullptr);
// Writes exactly the entries loadgridcol reads; the first failure ends the run.
bool savegridcol(const QList<grid::QrnGrid*>& grids);

}  // namespace qrn::client
