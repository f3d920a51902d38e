// .xlsx workbooks: the zip archive's workbook.xml names the sheets (and says whether dates count
// from 1904), its relations give each sheet's part, sharedStrings.xml holds the texts that cells
// refer to by number, styles.xml the number format of each cell style, which tells a date from a
// number.
#include <QDateTime>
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
    // Letters are digits from 1 to 26 in base 26: for "AB12", A gives 1, B gives 1 * 26 + 2 = 28,
    // and the final minus 1 makes it zero-based. Only capitals count, and the first other
    // character ends the loop.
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
    // Counts open <rPh> elements; their <t> holds a reading aid for the text and would otherwise
    // be joined into it.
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
            // An empty <si> is appended too, because cells refer to these texts by position and a
            // skipped one would shift those after it.
            if (x.name() == QLatin1String("si"))
                *out << cur;
            else if (x.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    return !x.hasError();
}

// The number kind of each cell style (cellXfs of styles.xml, by position): built-in format ids
// by their number, custom ones (numFmts) by their code.
bool styleKinds(const QByteArray& xml, QVector<NumberKind>* out) {
    QXmlStreamReader x(xml);
    // Filled before it is needed, as numFmts stands ahead of cellXfs in a style sheet. A custom
    // code takes precedence over the built-in meaning of the same id.
    QHash<int, NumberKind> custom;
    // Nonzero only inside <cellXfs>. cellStyleXfs holds <xf> elements as well, and counting those
    // would shift the positions that cells refer to.
    int depthInXfs = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt")) {
                custom.insert(attr(x, QLatin1String("numFmtId")).toInt(),
                              numberFormatKind(attr(x, QLatin1String("formatCode"))));
            } else if (x.name() == QLatin1String("cellXfs")) {
                depthInXfs = 1;
            } else if (depthInXfs && x.name() == QLatin1String("xf")) {
                // A missing numFmtId converts to 0, which is a plain number.
                const int id = attr(x, QLatin1String("numFmtId")).toInt();
                *out << custom.value(id, builtinNumberKind(id));
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            depthInXfs = 0;
        }
    }
    return !x.hasError();
}

// What a numeric cell needs to be shown as text. readXlsx fills it from two parts, date1904 from
// workbook.xml and kinds from styles.xml, before it calls sheetCells.
struct SheetStyles {
    QVector<NumberKind> kinds;  // by cell style index
    bool date1904 = false;
};

const QString kNoFormulaValue = QStringLiteral("公式没有计算结果(请在表格程序中重新计算并保存)");

// Reads the sheet as a stream: start tags gather the type, style, formula flag and value of one
// cell, and </c> decides what they amount to. Cells without a result go to faults, the others into
// the ragged cells. False means broken XML, a position outside the sheet limits or a bad shared
// string number.
bool sheetCells(const QByteArray& xml, const QStringList& strings, const SheetStyles& styles,
                QVector<QStringList>* cells, QVector<CellFault>* faults) {
    QXmlStreamReader x(xml);
    int row = -1;
    int col = -1;
    QString type;
    QString value;
    int style = 0;
    bool formula = false;
    bool hasValue = false;
    bool inCell = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("row")) {
                bool ok = false;
                const int r = attr(x, QLatin1String("r")).toInt(&ok);
                // The row number is optional in the format; without it the row follows the one
                // before. Numbers in the file start at 1, indexes here at 0.
                row = ok && r > 0 ? r - 1 : row + 1;
                col = -1;
            } else if (x.name() == QLatin1String("c")) {
                const int c = columnOf(attr(x, QLatin1String("r")));
                // A cell without a reference stands right after the previous one, which is why col
                // goes back to -1 at each new row.
                col = c >= 0 ? c : col + 1;
                type = attr(x, QLatin1String("t"));
                style = attr(x, QLatin1String("s")).toInt();
                value.clear();
                // Reset for each cell, or a formula or value of the previous cell would carry over
                // into one that has none.
                formula = hasValue = false;
                inCell = true;
            } else if (inCell && x.name() == QLatin1String("f")) {
                formula = true;
                // Only the presence of a formula matters; skipping moves the reader past its text
                // to </f>.
                x.skipCurrentElement();
            } else if (inCell && x.name() == QLatin1String("v")) {
                value = x.readElementText();
                // An empty <v> counts as no result, so a formula with one is reported as a fault.
                hasValue = !value.isEmpty();
            } else if (inCell && x.name() == QLatin1String("t")) {
                value += x.readElementText();  // inline string, <is><t>...</t></is>
                hasValue = true;
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("c") && inCell) {
            inCell = false;
            // Checked before the table grows: a row number such as 2000000000 would otherwise make
            // the resize below ask for that many rows. The limits are the 1048576 rows and 16384
            // columns of an .xlsx sheet.
            if (row < 0 || col < 0 || row > 1048575 || col > 16383) return false;
            // Type "str" marks a formula that yields text, where an empty result is a valid one.
            if (formula && !hasValue && type != QLatin1String("str")) {
                // A formula whose result was never computed (written by a program that does not
                // calculate): its value is unknown, not empty.
                faults->append({row, col, kNoFormulaValue});
                continue;
            }
            // Types without a branch below keep the raw value, so a boolean reads "1" or "0" and
            // an error cell its error code.
            QString text = value;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                // A number outside the shared texts means that the parts do not fit together, so
                // the whole sheet is refused.
                if (!ok || i < 0 || i >= strings.size()) return false;
                text = strings[i];
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                // A cell with only formatting has no value; the conversion fails, text stays empty
                // and the cell is skipped below.
                const double d = value.toDouble(&ok);
                // The style decides the reading: 45000 is "2023-03-15" under a date format and
                // "45000" under a plain one. A style index outside the list counts as a plain
                // number.
                if (ok) text = serialText(d, styles.kinds.value(style, NumberKind::Number), styles.date1904);
            } else if (type == QLatin1String("d")) {
                // An ISO date cell: the same texts as a date serial.
                const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
                // Midnight is taken as a date alone: "2024-03-05T00:00:00" gives "2024-03-05",
                // while 10:20:30 keeps its time. A value that does not parse stays as it was
                // written.
                if (dt.isValid())
                    text = dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                    : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            }
            // Empty cells are not stored, so long runs of merely formatted cells do not enlarge
            // the table.
            if (text.isEmpty()) continue;
            // Rows and columns that the file leaves out are filled with empty entries up to this
            // position; a repeated position overwrites the earlier text.
            if (cells->size() <= row) cells->resize(row + 1);
            QStringList& r = (*cells)[row];
            while (r.size() <= col) r << QString();
            r[col] = text;
        }
    }
    return !x.hasError();
}

}  // namespace

// Follows the chain from sheet name to relation id to part name, then loads the shared texts and
// styles, since sheetCells needs both to interpret a cell. *out is cleared first and filled last,
// so it is empty after a failure.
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
    SheetStyles styles;
    for (QXmlStreamReader x(workbook); !x.atEnd();) {
        x.readNext();
        // Tested inside the loop because an error also makes atEnd true, and a broken sheet list
        // would otherwise pass for a complete one.
        if (x.hasError()) return damaged(QStringLiteral("xl/workbook.xml"));
        if (x.isStartElement() && x.name() == QLatin1String("workbookPr")) {
            const QString v = attr(x, QLatin1String("date1904")).toLower();
            styles.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        }
        if (!x.isStartElement() || x.name() != QLatin1String("sheet")) continue;
        names << attr(x, QLatin1String("name"));
        // The first match wins. attr compares whole local names, so "id" finds r:id but not
        // sheetId.
        if (relId.isEmpty() && names.last().compare(sheet.trimmed(), Qt::CaseInsensitive) == 0)
            relId = attr(x, QLatin1String("id"));
    }
    if (relId.isEmpty()) {
        *error =
            QStringLiteral("工作簿中没有工作表 %1 (有: %2)").arg(sheet, names.join(QStringLiteral(", ")));
        return false;
    }
    QString part;
    // Errors in the relations need no test of their own: without a match part stays empty and is
    // reported below.
    for (QXmlStreamReader x(rels); !x.atEnd() && part.isEmpty();) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
            attr(x, QLatin1String("Id")) == relId) {
            const QString target = attr(x, QLatin1String("Target"));
            // Archive names have no leading slash: "/xl/worksheets/sheet1.xml" loses it, and the
            // relative "worksheets/sheet1.xml" gets "xl/" in front.
            part = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    QStringList strings;
    QByteArray xml;
    // This part and the styles are optional. Without shared texts, a cell that refers to one fails
    // in sheetCells; without styles, serials read as plain numbers.
    if (zip.contains(QStringLiteral("xl/sharedStrings.xml"))) {
        if (!zip.read(QStringLiteral("xl/sharedStrings.xml"), &xml, &why)) return damaged(why);
        if (!sharedStrings(xml, &strings)) return damaged(QStringLiteral("xl/sharedStrings.xml"));
    }
    if (zip.contains(QStringLiteral("xl/styles.xml"))) {
        if (!zip.read(QStringLiteral("xl/styles.xml"), &xml, &why)) return damaged(why);
        if (!styleKinds(xml, &styles.kinds)) return damaged(QStringLiteral("xl/styles.xml"));
    }
    if (part.isEmpty()) return damaged(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!zip.read(part, &xml, &why)) return damaged(why);
    QVector<QStringList> cells;
    QVector<CellFault> faults;
    if (!sheetCells(xml, strings, styles, &cells, &faults)) return damaged(part);
    *out = tableFromCells(cells, faults);
    return true;
}

}  // namespace qrn::sheet
