/*
 * Backs the SQL window and the about box. The typed lines become one statement in joinSqlText(),
 * isQueryText() tells whether it opens as a query, and runStatement() executes the other kind. The
 * recount works apart from these, on the shared scratch datasets CdsQrntemp1 and CdsQrntemp2, so
 * whatever a caller had open there is lost.
 */
#include "sqlwindow.h"

#include <QRegularExpression>

#include "dataaccess.h"
#include "definevar.h"
#include "qrndm.h"
#include "rightsmodel.h"
#include "settings.h"

namespace qrn::client {

bool canOpenSqlWindow() { return isControlAdmin(pstr_user.DM) || holdsGrant(kSqlWindowGrant); }

QString joinSqlText(const QStringList& lines) {
    QString sql;
    for (const QString& l : lines) {
        if (l.trimmed().startsWith(QLatin1String("//"))) continue;
        sql += QLatin1Char(' ') + l;
    }
    return sql;
}

// Leading blanks and opening brackets are skipped, so "(select 1" is a query. The whole run of
// letters is compared, so "SELECTED" is not, and neither is a statement that begins with WITH.
bool isQueryText(const QString& sql) {
    static const QRegularExpression first(QStringLiteral("^[\\s(]*([A-Za-z]+)"));
    const auto m = first.match(sql);
    return m.hasMatch() && m.captured(1).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
}

QStringList commentLines(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines) out << QStringLiteral("//") + l;
    return out;
}

// Takes one mark off, and only at the very start of a line: "////x" becomes "//x", so lines
// commented twice need two calls, while " //x" stays as it is.
QStringList uncommentLines(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines) out << (l.startsWith(QLatin1String("//")) ? l.mid(2) : l);
    return out;
}

QString runStatement(const QString& sql) {
    const QString r = callexesql(sql);
    return r == kResultYes ? QStringLiteral("OK") : r;
}

QStringList aboutLines() {
    QStringList out;
    const auto& defs = displayTextDefs();
    for (int i = 0; i < 10 && i < defs.size(); ++i)
        out << readconfig(defs[i].key, QStringLiteral("0"), kConfigCategory, defs[i].description,
                          QStringLiteral("bz"));
    return out;
}

// Starts from zero, then adds the lendings and subtracts the returns per customer. With lendings
// of 4 for HH 5 and 8 for HH 7, both without a customer row, the text is "end:12  ,5,7": each HH
// brings its own leading comma.
QString recountLentBuckets() {
    callexesql(QStringLiteral("UPDATE QRNYHZL SET JPSL = 0 WHERE LX = 0"));
    double missingTotal = 0;
    QString missing;
    ClientDataSet& g = frmqrndm->CdsQrntemp1;
    ClientDataSet& c = frmqrndm->CdsQrntemp2;
    // HH is a number here: only a number reaches the statements.
    const auto groups = [&](const QString& jylx, const QString& sign) {
        if (!Openwithsql(g,
                         QStringLiteral("SELECT HH, SUM(SL) AS SL FROM QRNLDZL WHERE JYLX = :j AND RZBZ = 3 "
                                        "GROUP BY HH"),
                         {{QStringLiteral("j"), jylx}}))
            return;
        for (g.first(); !g.eof(); g.next()) {
            const QString hhText = g.text(QStringLiteral("HH")).trimmed();
            const double hh = hhText.isEmpty() ? 0 : hhText.toDouble();
            const double sl = g.value(QStringLiteral("SL")).toDouble();
            const QString hhNum = QString::number(hh, 'f', 0);
            // Missing customers are gathered in the lending pass only, so a customer with returns
            // alone does not appear in the closing text.
            if (sign == QLatin1String("+")) {
                if (Openwithsql(c, QStringLiteral("SELECT HH FROM QRNYHZL WHERE HH = :hh"),
                                {{QStringLiteral("hh"), hh}}) &&
                    c.isEmpty()) {
                    missing += QLatin1Char(',') + hhNum;
                    missingTotal += sl;
                }
            }
            // The blank between sign and number is needed: a negative sum in the return pass gives
            // "- -5", whereas "--" would begin an SQL comment. COALESCE lets a null JPSL count as
            // 0 instead of making the result null.
            callexesql(QStringLiteral("UPDATE QRNYHZL SET JPSL = COALESCE(JPSL, 0) %1 %2 WHERE HH = %3")
                           .arg(sign, QString::number(sl, 'g', 15), hhNum));
        }
        g.close();
    };
    groups(QStringLiteral("借桶"), QStringLiteral("+"));
    groups(QStringLiteral("还桶"), QStringLiteral("-"));
    c.close();
    return QStringLiteral("end:") + QString::number(missingTotal, 'g', 15) + QStringLiteral("  ") + missing;
}

}  // namespace qrn::client
