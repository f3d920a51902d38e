/*
 * Carries a grid's column order and widths to and from an INI file under keys built by the
 * caller's functions. Loading moves the fields position by position, then applies the widths;
 * saving writes the order, then the widths as shown. Both stop at the first failure and leave in
 * place what was done before it.
 */
#include "gridlayout.h"

#include "inifile.h"
#include "qrngrid.h"

namespace qrn::grid {

GridLayoutKeys standardLayoutKeys(const QString& prefix, const QString& grid, const QString& widthSeparator) {
    const QString base = prefix + QLatin1Char('_') + grid;
    // base is captured by value, so the functions can outlive this call. Prefix "F", grid "G" and
    // field "QTY" give F_G_COL0 and, with an empty separator, F_GQTY.
    return {[base](int n) { return base + QStringLiteral("_COL") + QString::number(n); },
            [base, widthSeparator](const QString& field) { return base + widthSeparator + field; }};
}

bool loadGridLayout(QrnGrid& grid, const QString& folder, const GridLayoutKeys& keys, const QString& file) {
    const QStringList design = grid.fieldOrder();
    for (int n = 0; n < design.size(); ++n) {
        const QString key = keys.orderKey ? keys.orderKey(n) : QString();
        if (key.isEmpty()) continue;
        const QString field = readinistr(folder, key, grid.fieldAt(n), file).trimmed();
        // Each move settles position n and shifts the others: A,B,C with the entries C,A,B becomes
        // C,A,B at n = 0 and then stays so.
        if (!grid.moveFieldTo(field, n)) return false;
    }
    for (const QString& field : grid.fieldOrder()) {
        if (!keys.widthKey) break;
        bool ok = false;
        const int w = readinistr(folder, keys.widthKey(field), QString::number(grid.fieldWidth(field)), file)
                          .trimmed()
                          .toInt(&ok);
        if (!ok || w < 0) return false;
        // A value that is the grid's own (written as the default, or the form's width) is no
        // choice of the operator's: the column still fits its title and cells.
        const GridColumn* c = grid.column(field);
        if (w != grid.fieldWidth(field) && (!c || w != c->width)) grid.chooseFieldWidth(field, w);
    }
    return true;
}

bool saveGridLayout(const QrnGrid& grid, const QString& folder, const GridLayoutKeys& keys,
                    const QString& file) {
    const QStringList order = grid.fieldOrder();
    for (int n = 0; n < order.size(); ++n) {
        const QString key = keys.orderKey ? keys.orderKey(n) : QString();
        if (!key.isEmpty() && !writeinistr(folder, key, order[n].trimmed(), file)) return false;
    }
    if (!keys.widthKey) return true;
    for (const QString& field : order)
        if (!writeinistr(folder, keys.widthKey(field), QString::number(grid.fieldWidth(field)), file))
            return false;
    return true;
}

}  // namespace qrn::grid
