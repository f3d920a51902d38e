/*
 * Turns a grid into a plain table of values, writes that as a workbook in the xls folder under
 * appdir and hands the file to an opener function. The opener is one replaceable function shared
 * by the whole process.
 */
#include "exportxls.h"

#include <QDesktopServices>
#include <QDir>
#include <QRandomGenerator>
#include <QUrl>

#include "definevar.h"
#include "gridheader.h"
#include "messenger.h"

namespace qrn::client {

namespace {
bool openWithDesktop(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

// A static inside the function is built at first use, and the returned reference lets
// setFileOpener replace it in place.
std::function<bool(const QString&)>& opener() {
    static std::function<bool(const QString&)> f = openWithDesktop;
    return f;
}
}  // namespace

void setFileOpener(std::function<bool(const QString& path)> open) {
    // An empty function is swapped for the desktop opener, so exportxls can call opener() without
    // testing it.
    opener() = open ? std::move(open) : std::function<bool(const QString&)>(openWithDesktop);
}

ExportTable gridTable(const grid::QrnGrid& grid) {
    ExportTable t;
    QList<int> sections;
    QStringList fields;
    for (const QString& f : grid.fieldOrder()) {
        const int s = grid.sectionOf(f);
        // sections and fields grow together with t.columns, so cell n of each row and of the
        // footer belongs to column n.
        if (s < 0 || !grid.columnVisible(f)) continue;
        const grid::GridColumn* c = grid.column(f);
        ExportColumn col;
        col.title = grid.gridHeader()->titleParts(s).join(QLatin1Char('|'));
        col.width = grid.fieldWidth(f);
        col.numberFormat = c ? c->displayFormat : QString();
        t.columns << col;
        sections << s;
        fields << f;
    }
    const QAbstractItemModel* m = grid.model();
    for (int r = 0; m && r < m->rowCount(); ++r) {
        QVariantList row;
        // EditRole asks for the value behind the cell, not its display text; the column's
        // numberFormat carries the look.
        for (int s : sections) row << m->index(r, s).data(Qt::EditRole);
        t.rows << row;
    }
    if (grid.footerVisible())
        for (const QString& f : fields) {
            // A sum or count as its number; a fixed footer text ("合计") as that text.
            QVariant v = grid.footerValue(f);
            if (v.isNull() && !grid.footerText(f).isEmpty()) v = grid.footerText(f);
            t.footer << v;
        }
    return t;
}

QString exportxls(const grid::QrnGrid& grid) {
    const QString folder = appdir + QStringLiteral("xls");
    QDir().mkpath(folder);
    // The random part, 0 to 9999999, makes it unlikely that a new export meets an earlier file of
    // the same grid, which may still be open.
    const QString file = folder + QLatin1Char('/') + grid.objectName() +
                         QString::number(QRandomGenerator::global()->bounded(10000000)) +
                         QStringLiteral(".xlsx");
    // writeXlsx answers with a text, and one that is not empty counts as failure; the path is
    // returned even then.
    if (!writeXlsx(file, grid.objectName(), gridTable(grid)).isEmpty()) {
        showmsg(QStringLiteral("导出文件错误!"), 2, kMsgNo);
        return file;
    }
    // Opened with whatever program the desktop has for .xlsx; only without one is the operator
    // told where the file lies.
    if (!opener()(file))
        showmsg(QStringLiteral("没有打开电子表格(.xlsx)的程序,文件已保存在: ") + file, 5, kMsgCaution);
    return file;
}

}  // namespace qrn::client
