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

std::function<bool(const QString&)>& opener() {
    static std::function<bool(const QString&)> f = openWithDesktop;
    return f;
}
}  // namespace

void setFileOpener(std::function<bool(const QString& path)> open) {
    opener() = open ? std::move(open) : std::function<bool(const QString&)>(openWithDesktop);
}

ExportTable gridTable(const grid::QrnGrid& grid) {
    ExportTable t;
    QList<int> sections;
    QStringList fields;
    for (const QString& f : grid.fieldOrder()) {
        const int s = grid.sectionOf(f);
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
        for (int s : sections) row << m->index(r, s).data(Qt::EditRole);
        t.rows << row;
    }
    if (grid.footerVisible())
        for (const QString& f : fields) t.footer << grid.footerValue(f);
    return t;
}

QString exportxls(const grid::QrnGrid& grid) {
    const QString folder = appdir + QStringLiteral("xls");
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + grid.objectName() +
                         QString::number(QRandomGenerator::global()->bounded(10000000)) +
                         QStringLiteral(".xlsx");
    if (!writeXlsx(file, grid.objectName(), gridTable(grid)).isEmpty())
        showmsg(QStringLiteral("导出文件错误!"), 2, kMsgNo);
    if (!opener()(file))
        showmsg(QStringLiteral("打开文件错误,请检查是否安装了Microsoft Excel") + file, 5, kMsgNo);
    return file;
}

}  // namespace qrn::client
