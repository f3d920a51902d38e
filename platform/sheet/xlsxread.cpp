// .xlsx workbooks: the zip archive's workbook.xml names the sheets, its relations give each
// sheet's part, sharedStrings.xml holds the texts that cells refer to by number.
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include "workbook.h"
#include "ziparchive.h"

namespace qrn::sheet {

namespace {

// The value of the attribute with this local name, whatever its prefix ("r:id").
QString attr(const QXmlStreamReader& x, QLatin1String local) {
    for (const QXmlStreamAttribute& a : x.attributes())
        if (a.name() == local) return a.value().toString();
    return QString();
}

// The column of a cell reference ("AB12" gives 27), -1 when it has no letters.
int columnOf(const QString& ref) {
    int c = 0;
    int letters = 0;
    for (const QChar ch : ref) {
        if (ch < u'A' || ch > u'Z') break;
        c = c * 26 + (ch.unicode() - u'A' + 1);
        ++letters;
    }
    return letters ? c - 1 : -1;
}

// The texts of sharedStrings.xml: each <si> joins its <t> runs, phonetic runs (<rPh>) left out.
bool sharedStrings(const QByteArray& xml, QStringList* out) {
    QXmlStreamReader x(xml);
    QString cur;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("si"))
                cur.clear();
            else if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && !phonetic)
                cur += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("si"))
                *out << cur;
            else if (x.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    return !x.hasError();
}

bool sheetCells(const QByteArray& xml, const QStringList& strings, QVector<QStringList>* cells) {
    QXmlStreamReader x(xml);
    int row = -1;
    int col = -1;
    QString type;
    QString value;
    bool inCell = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = attr(x, QLatin1String("r")).toInt(&ok);
                row = ok && r > 0 ? r - 1 : row + 1;
                col = -1;
            } else if (x.name() == QLatin1String("c")) {
                const int c = columnOf(attr(x, QLatin1String("r")));
                col = c >= 0 ? c : col + 1;
                type = attr(x, QLatin1String("t"));
                value.clear();
                inCell = true;
            } else if (inCell && x.name() == QLatin1String("v")) {
                value = x.readElementText();
            } else if (inCell && x.name() == QLatin1String("t")) {
                value += x.readElementText();  // inline string, <is><t>...</t></is>
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("c") && inCell) {
            inCell = false;
            if (row < 0 || col < 0 || row > 1048575 || col > 16383) return false;
            QString text = value;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= strings.size()) return false;
                text = strings[i];
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok) text = numberText(d);
            }
            if (text.isEmpty()) continue;
            if (cells->size() <= row) cells->resize(row + 1);
            QStringList& r = (*cells)[row];
            while (r.size() <= col) r << QString();
            r[col] = text;
        }
    }
    return !x.hasError();
}

}  // namespace

bool readXlsx(const QString& path, const QString& sheet, RowTable* out, QString* error) {
    *out = {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件不存在: %1").arg(path);
        return false;
    }
    ZipArchive zip;
    QString why;
    const auto damaged = [&](const QString& detail) {
        *error = QStringLiteral("工作簿已损坏: %1 (%2)").arg(path, detail);
        return false;
    };
    if (!zip.open(f.readAll(), &why)) return damaged(why);
    QByteArray workbook, rels;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), &workbook, &why) ||
        !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels, &why))
        return damaged(why);

    QStringList names;
    QString relId;
    for (QXmlStreamReader x(workbook); !x.atEnd();) {
        x.readNext();
        if (x.hasError()) return damaged(QStringLiteral("xl/workbook.xml"));
        if (!x.isStartElement() || x.name() != QLatin1String("sheet")) continue;
        names << attr(x, QLatin1String("name"));
        if (relId.isEmpty() && names.last().compare(sheet.trimmed(), Qt::CaseInsensitive) == 0)
            relId = attr(x, QLatin1String("id"));
    }
    if (relId.isEmpty()) {
        *error =
            QStringLiteral("工作簿中没有工作表 %1 (有: %2)").arg(sheet, names.join(QStringLiteral(", ")));
        return false;
    }
    QString part;
    for (QXmlStreamReader x(rels); !x.atEnd() && part.isEmpty();) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
            attr(x, QLatin1String("Id")) == relId) {
            const QString target = attr(x, QLatin1String("Target"));
            part = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    QStringList strings;
    QByteArray xml;
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        if (!zip.read(QStringLiteral("xl/sharedStrings.xml"), &xml, &why)) return damaged(why);
        if (!sharedStrings(xml, &strings)) return damaged(QStringLiteral("xl/sharedStrings.xml"));
    }
    if (part.isEmpty()) return damaged(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!zip.read(part, &xml, &why)) return damaged(why);
    QVector<QStringList> cells;
    if (!sheetCells(xml, strings, &cells)) return damaged(part);
    *out = tableFromCells(cells);
    return true;
}

}  // namespace qrn::sheet
