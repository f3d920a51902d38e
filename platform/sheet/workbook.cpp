/*
 * Picks the reader for a workbook file and holds the steps that turn raw cells into a table.
 * readWorkbook checks extension and content against each other, then hands over to readXls or
 * readXlsx. Both readers collect ragged rows of text and finish with tableFromCells. Number
 * formats are classified by builtinNumberKind or numberFormatKind, and serialText uses that kind
 * to write a serial as date, time or plain number.
 */
#include "workbook.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace qrn::sheet {

namespace {

enum class Kind { Unknown, Xls, Xlsx };

// Recognises only the container, a compound file or a zip archive; whether a workbook is inside is
// left to the reader. A file shorter than the signature gives Unknown.
Kind kindOfContent(const QByteArray& head) {
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return Kind::Xls;
    if (head.startsWith(QByteArray("PK\x03\x04", 4))) return Kind::Xlsx;
    return Kind::Unknown;
}

}  // namespace

QString numberText(double v) {
    // Below 1e15 a whole double converts to qint64 exactly. The 15 digits for the rest hide binary
    // rounding noise, so 0.1 + 0.2 reads "0.3".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

RowTable tableFromCells(const QVector<QStringList>& cells, const QVector<CellFault>& faults) {
    RowTable t;
    if (cells.isEmpty()) return t;
    for (const QString& f : cells.first()) t.fields << f.trimmed();
    qsizetype last = cells.size() - 1;
    const auto empty = [](const QStringList& r) {
        for (const QString& v : r)
            if (!v.isEmpty()) return false;
        return true;
    };
    // Trimming stops at the last row with a fault under a named column. Faults beyond the header's
    // columns do not count, as they are dropped below.
    qsizetype lastFault = 0;
    for (const CellFault& f : faults)
        if (f.column < t.fields.size()) lastFault = std::max<qsizetype>(lastFault, f.row);
    while (last > lastFault && empty(cells[last])) --last;
    t.rows.reserve(last);
    for (qsizetype r = 1; r <= last; ++r) {
        // Each row is cut or padded to the header's width, so an index into fields is also valid
        // in the row. Blank rows in the middle stay, which keeps the row numbers in step with the
        // sheet.
        QStringList row = cells[r].mid(0, t.fields.size());
        while (row.size() < t.fields.size()) row << QString();
        t.rows << row;
    }
    // Rows shift by one because the header is taken out: sheet row 5 has index 4 here and becomes
    // rows[3], which rowFault reports as 3 + 2 = 5.
    for (const CellFault& f : faults)
        if (f.row >= 1 && f.row <= last && f.column < t.fields.size()) t.faults.append({f.row - 1, f.column, f.why});
    // rowFault searches this list by bisection. The stable sort keeps the reader's order within a
    // row.
    std::stable_sort(t.faults.begin(), t.faults.end(),
                     [](const CellFault& a, const CellFault& b) { return a.row < b.row; });
    return t;
}

NumberKind builtinNumberKind(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 ||
        id == 58)
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return NumberKind::Time;
    if (id == 22) return NumberKind::DateTime;
    return NumberKind::Number;
}

NumberKind numberFormatKind(const QString& code) {
    // The first section only (positive numbers); quoted texts, escaped and padding characters and
    // bracketed colours, conditions and locales say nothing about dates. Elapsed times ([h], [mm],
    // [ss]) are times.
    QString bare;
    bool time = false;
    // Collects only the characters that can be date or time letters: [$-804]yyyy"年"m"月" leaves
    // "yyyym", a date, while the quoted word in 0" days" cannot pass for one.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';') break;
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0) break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0) break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (!inner.isEmpty() && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size() ||
                                     inner.count(u's') == inner.size()))
                time = true;
            i = end;
        } else {
            bare += c.toLower();
        }
    }
    if (bare.contains(QLatin1String("general"))) return NumberKind::Number;
    time = time || bare.contains(u'h') || bare.contains(u's') || bare.contains(QLatin1String("am/pm")) ||
           bare.contains(QLatin1String("a/p")) || bare.contains(QStringLiteral("上午/下午"));
    // "m" is a month unless it stands beside hours or seconds (then minutes).
    const bool date = bare.contains(u'y') || bare.contains(u'd') || (bare.contains(u'm') && !time);
    if (date && time) return NumberKind::DateTime;
    if (date) return NumberKind::Date;
    return time ? NumberKind::Time : NumberKind::Number;
}

QString serialText(double serial, NumberKind kind, bool date1904) {
    if (!std::isfinite(serial) || kind == NumberKind::Number) return numberText(serial);
    // Rounding to whole seconds comes before the split, so it can carry into the next day:
    // 1.999999 gives 172800 seconds, which is day 2 at 00:00:00.
    qint64 seconds = std::llround(serial * 86400.0);
    // Division rounds down for negative serials too, leaving a time from 0 to 86399: -1 second
    // becomes day -1 and 86399, or 23:59:59.
    qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    seconds -= days * 86400;
    const QTime t = QTime(0, 0).addSecs(int(seconds));
    QString day;
    if (date1904) {
        day = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    } else if (days == 60) {
        day = QStringLiteral("1900-02-29");  // the day that system counts and the calendar has not
    } else {
        // The base moves by one day after the extra 29 February: serial 1 is 1899-12-31 plus 1,
        // 1900-01-01, and serial 61 is 1899-12-30 plus 61, 1900-03-01.
        day = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString time = t.toString(QStringLiteral("hh:mm:ss"));
    if (kind == NumberKind::Date) return day;
    if (kind == NumberKind::Time) return time;
    return day + QLatin1Char(' ') + time;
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
    // A renamed file is refused here, before a reader for the wrong format gets it.
    if (content != named) {
        *error = QStringLiteral("文件内容不是.%1工作簿: %2").arg(ext, path);
        return false;
    }
    return named == Kind::Xls ? readXls(path, sheet, out, error) : readXlsx(path, sheet, out, error);
}

}  // namespace qrn::sheet
