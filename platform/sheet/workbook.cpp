#include "workbook.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace qrn::sheet {

namespace {

enum class Kind { Unknown, Xls, Xlsx };

Kind kindOfContent(const QByteArray& head) {
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return Kind::Xls;
    if (head.startsWith(QByteArray("PK\x03\x04", 4))) return Kind::Xlsx;
    return Kind::Unknown;
}

}  // namespace

QString numberText(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

RowTable tableFromCells(const QVector<QStringList>& cells) {
    RowTable t;
    if (cells.isEmpty()) return t;
    for (const QString& f : cells.first()) t.fields << f.trimmed();
    qsizetype last = cells.size() - 1;
    const auto empty = [](const QStringList& r) {
        for (const QString& v : r)
            if (!v.isEmpty()) return false;
        return true;
    };
    while (last > 0 && empty(cells[last])) --last;
    for (qsizetype r = 1; r <= last; ++r) {
        QStringList row = cells[r].mid(0, t.fields.size());
        while (row.size() < t.fields.size()) row << QString();
        t.rows << row;
    }
    return t;
}

bool readWorkbook(const QString& path, const QString& sheet, RowTable* out, QString* error) {
    *out = {};
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件不存在: %1").arg(path);
        return false;
    }
    const Kind content = kindOfContent(f.read(8));
    f.close();
    const QString ext = QFileInfo(path).suffix().toLower();
    const Kind named = ext == QLatin1String("xls")    ? Kind::Xls
                       : ext == QLatin1String("xlsx") ? Kind::Xlsx
                                                      : Kind::Unknown;
    if (named == Kind::Unknown) {
        *error = QStringLiteral("不支持的文件类型(只读.xls和.xlsx): %1").arg(path);
        return false;
    }
    if (content != named) {
        *error = QStringLiteral("文件内容不是.%1工作簿: %2").arg(ext, path);
        return false;
    }
    return named == Kind::Xls ? readXls(path, sheet, out, error) : readXlsx(path, sheet, out, error);
}

}  // namespace qrn::sheet
