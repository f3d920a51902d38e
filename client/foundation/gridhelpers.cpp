/*
 * Ties grids to client datasets and works on the two together. bindGrid puts a DataSetModel
 * between them and wires row changes both ways; gridDataSet finds the dataset back through that
 * model, so dbgridsort needs only the grid and a field. The sort's on/off state is kept in the
 * title colours, its index definition in the dataset. selectrows and drawldzlrow take the dataset
 * as an argument and use grid rows as dataset rows. showresultset stands apart: it fills a plain
 * item model, for which gridDataSet gives nullptr.
 */
#include "gridhelpers.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QStandardItemModel>

#include "datasetmodel.h"
#include "helpers.h"
#include "messenger.h"
#include "numtext.h"

namespace qrn::client {

static_assert(kFieldNameRole == grid::kFieldNameRole,
              "the grid reads field names where the model gives them");

ClientDataSet* gridDataSet(const grid::QrnGrid& grid) {
    const auto* m = qobject_cast<const DataSetModel*>(grid.model());
    return m ? m->dataset() : nullptr;
}

// ds is captured by reference in the links, so it has to outlive the binding.
void bindGrid(grid::QrnGrid& grid, ClientDataSet& ds) {
    // The links between grid and dataset hang on one object: binding again drops the old ones.
    const QString linkName = QStringLiteral("qrn_gridbinding");
    // Deleting the link object disconnects everything that has it as context; without this a
    // second binding would leave the old dataset moving the grid.
    delete grid.findChild<QObject*>(linkName, Qt::FindDirectChildrenOnly);
    auto* link = new QObject(&grid);
    link->setObjectName(linkName);

    QAbstractItemModel* old = grid.model();
    QItemSelectionModel* oldSelection = grid.selectionModel();
    grid.setModel(new DataSetModel(&ds, &grid));
    // setModel makes a new selection model and leaves the old one alive. The old data model goes
    // only if the grid owns it, since another owner may still use it.
    if (oldSelection) oldSelection->deleteLater();
    if (old && old->parent() == &grid) old->deleteLater();

    QObject::connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, link,
                     [&ds](const QModelIndex& now) {
                         // The comparison with recNo ends the round trip: a move that came from
                         // the dataset is not sent back to it. follow has the matching check on
                         // the grid's side.
                         if (now.isValid() && now.row() != ds.recNo()) ds.setRecNo(now.row());
                     });
    const auto follow = [&grid, &ds](int row) {
        if (row < 0 || !grid.model() || row >= grid.model()->rowCount()) return;
        const QModelIndex cur = grid.currentIndex();
        if (cur.isValid() && cur.row() == row) return;
        // Keeps the operator's column. With no current cell yet it takes the first field's
        // section, or column 0 when that lookup gives a negative number.
        const int col = cur.isValid() ? cur.column() : std::max(0, grid.sectionOf(grid.fieldAt(0)));
        // NoUpdate moves the current cell without touching the selected rows.
        grid.selectionModel()->setCurrentIndex(grid.model()->index(row, col), QItemSelectionModel::NoUpdate);
    };
    QObject::connect(&ds, &ClientDataSet::currentChanged, link, follow);
    QObject::connect(&ds, &ClientDataSet::dataReset, link, [follow, &ds] { follow(ds.recNo()); });
    // A title click with Shift held does nothing (Ctrl: the rights editor, rights.h).
    QObject::connect(&grid, &grid::QrnGrid::titleClicked, link, [&grid](const QString& f) {
        if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) dbgridsort(grid, f);
    });
    follow(ds.recNo());
}

void dbgridsort(grid::QrnGrid& grid, const QString& field) {
    ClientDataSet* ds = gridDataSet(grid);
    if (!ds || !ds->active()) return;
    const int fi = ds->fieldIndex(field);
    if (fi < 0) return;
    const FieldDef& f = ds->field(fi);
    // A lookup field is sorted by its key fields, not by the text it shows.
    const QString key = (f.kind == FieldKind::Lookup ? f.keyFields : f.name).trimmed();
    if (key.isEmpty()) return;

    // One definition is reused for grid sorts: the first whose name has the prefix, else the last
    // in the list, else a new one. With definitions A and B and no prefixed name, B (index 1) is
    // taken over.
    QVector<IndexDef>& defs = ds->indexDefs();
    int which = -1;
    for (int i = 0; i < defs.size() && which < 0; ++i)
        if (defs[i].name.startsWith(kGridSortIndexPrefix)) which = i;
    if (which < 0 && !defs.isEmpty()) which = int(defs.size()) - 1;
    if (which < 0) {
        defs.append(IndexDef{kGridSortIndexPrefix, {}});
        which = 0;
    }
    for (const QString& other : grid.fieldOrder())
        if (other.compare(field, Qt::CaseInsensitive) != 0) grid.setTitleColor(other, grid.fixedColor());

    IndexDef& d = defs[which];
    // The title colour is the toggle: a fixed colour means not sorted by this field yet, so this
    // click sorts; a red title takes the other branch.
    if (grid.hasFixedTitleColor(field)) {
        grid.setTitleColor(field, Qt::red);
        d.fields = key;
        d.primary = true;
        d.descending = false;
        // The prefix lets the next click find this definition again. Key BH with the random number
        // 4711 gives DBGridSortIndexBH4711.
        d.name = kGridSortIndexPrefix + key + QString::number(QRandomGenerator::global()->bounded(10000000));
        ds->setIndexName(d.name);
    } else {
        grid.setTitleColor(field, grid.fixedColor());
        d.fields.clear();
        ds->setIndexName({});
    }
}

// A negative first counts as 0, and one past the end changes nothing. A sum without a column stops
// the loop, with the columns before it already set.
QString hidezerosum(grid::QrnGrid& grid, int first) {
    const QStringList sums = grid.footerFields();
    for (int i = std::max(0, first); i < sums.size(); ++i) {
        const QString& field = sums[i];
        if (!grid.column(field)) return QStringLiteral("no column shows the footer sum of %1").arg(field);
        const QVariant v = grid.footerValue(field);
        const QString text = v.isNull() ? QString() : numtostr(v.toDouble());
        // Shown first, so that a column hidden by an earlier call comes back once its sum is no
        // longer zero.
        grid.setColumnVisible(field, true);
        if (text == QLatin1String("0") || text.isEmpty()) grid.setColumnVisible(field, false);
    }
    return {};
}

QString selectrows(ClientDataSet& ds, grid::QrnGrid& grid, int count) {
    auto* sel = grid.selectionModel();
    const auto selected = [sel] {
        return sel ? QString::number(sel->selectedRows().size()) : QStringLiteral("0");
    };
    if (!sel || !ds.active()) return selected();
    if (count == 0) {
        QString answer = QStringLiteral("10");
        if (!messenger().inputquery(QStringLiteral("向下连选"), QStringLiteral("请输入连选户数:"), &answer))
            return selected();
        bool ok = false;
        const int n = answer.trimmed().toInt(&ok);
        if (!ok || n <= 0) return selected();
        // n is above 0 here, so the inner call cannot ask again. A cancelled box, a non-number or
        // n below 1 leaves the selection as it was.
        return selectrows(ds, grid, n);
    }
    // Rows are kept by bookmark: reading a further packet resets the grid's model.
    QList<qint64> marked;
    // Starts from the rows already selected, so the new run adds to them.
    for (const QModelIndex& i : sel->selectedRows()) marked << ds.bookmarkAt(i.row());
    const auto mark = [&] {
        if (ds.recNo() >= 0) marked << ds.bookmark();
    };
    // The walk moves the dataset's current record, so controls are off until the bookmark has
    // restored it.
    ds.disableControls();
    const qint64 back = ds.bookmark();
    if (count < 0) {
        ds.first();
        count = std::numeric_limits<int>::max();
    }
    mark();
    // The current row is already marked, so the loop starts at 1: count 3 marks it and at most two
    // more, fewer when the data ends.
    for (int i = 1; i < count && !ds.eof(); ++i) {
        ds.next();
        mark();
    }
    ds.gotoBookmark(back);
    ds.enableControls();
    QItemSelection rows;
    // Row numbers are looked up only now, after the reading is over; a bookmark that no longer has
    // a row is skipped.
    for (const qint64 b : marked)
        if (const int r = ds.rowOfBookmark(b); r >= 0)
            rows.select(grid.model()->index(r, 0), grid.model()->index(r, 0));
    sel->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return selected();
}

void drawldzlrow(ClientDataSet& ds, grid::QrnGrid& grid) {
    // The styler reads ds each time it is called, so changed values show without setting it again;
    // ds must live as long as the styler is in use.
    grid.setRowStyler([&ds](int row) -> grid::RowStyle {
        if (!ds.active() || ds.isEmpty()) return {};
        const RowColors c =
            ldzlRowColors(ds.value(row, QStringLiteral("LOCKED")), ds.value(row, QStringLiteral("RZBZ")),
                          ds.value(row, QStringLiteral("PRINTBZ")), ds.value(row, QStringLiteral("FKFS")));
        return {c.font, c.background};
    });
}

QStringList showresultset(QStandardItemModel& model, const db::ResultSet& rs) {
    model.clear();
    QStringList names;
    for (const db::Column& c : rs.columns) names << c.name.toUpper();
    model.setHorizontalHeaderLabels(names);
    // The labels set above have created the columns, which setHeaderData needs. The name is stored
    // under the field-name role too, where the grid looks for it.
    for (int c = 0; c < names.size(); ++c) model.setHeaderData(c, Qt::Horizontal, names[c], kFieldNameRole);
    for (const QVariantList& r : rs.rows) {
        QList<QStandardItem*> items;
        for (const QVariant& x : r) {
            auto* it = new QStandardItem;
            // Stored as the QVariant itself, so a number stays a number instead of becoming text.
            it->setData(x, Qt::EditRole);
            items << it;
        }
        model.appendRow(items);
    }
    return names;
}

}  // namespace qrn::client
