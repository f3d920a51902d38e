#pragma once
// Column order and widths of a grid in PCGRIDCOL.INI (the format of PC.INI: one section per
// entry, the value under "substr"). Order entries name the field of column n; width entries
// give a field's width in pixels. Each form names its keys; a missing entry is written with the
// grid's current value.
#include <QString>
#include <functional>

namespace qrn::grid {

class QrnGrid;

struct GridLayoutKeys {
    // Key of the order entry of column n; empty: column n has no order entry.
    std::function<QString(int n)> orderKey;
    // Key of the width entry of a field.
    std::function<QString(const QString& field)> widthKey;
};

// prefix + "_" + grid + "_COL" + n, and prefix + "_" + grid + widthSeparator + field.
GridLayoutKeys standardLayoutKeys(const QString& prefix, const QString& grid,
                                  const QString& widthSeparator = {});

// Applies the order entries of the grid's columns, then the width entries. The first failure (a
// field the grid does not show, a width that is not a number) stops it: false, and the rest keeps
// its designed layout.
bool loadGridLayout(QrnGrid& grid, const QString& folder, const GridLayoutKeys& keys,
                    const QString& file = QStringLiteral("PCGRIDCOL.INI"));
// Writes exactly the entries loadGridLayout reads. False when a write fails (the rest is skipped).
bool saveGridLayout(const QrnGrid& grid, const QString& folder, const GridLayoutKeys& keys,
                    const QString& file = QStringLiteral("PCGRIDCOL.INI"));

}  // namespace qrn::grid
