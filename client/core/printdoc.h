#pragma once
// What the print of the current document needs, decided without a report: its title by the kind
// of its lines, the template of that title, and the sums of the document that the template reads.
#include <QString>

namespace qrn::client {

// The document title for the line's JYLX, DJLX and SPCODE; "回桶单" whenever the tool bar's class
// (curdjlx) is "D".
QString documentTitle(const QString& jylx, const QString& djlx, const QString& spcode,
                      const QString& toolbarClass);
// The template of a title; "ldzldj.fr3" for a title without one of its own.
QString documentTemplate(const QString& title);
inline const QString kDocumentTemplate = QStringLiteral("ldzldj.fr3");

struct DocumentSums {
    QString je = QStringLiteral("0");
    QString ss = QStringLiteral("0");
};
// The sums of JE and SS over the lines of the document (on CdsQrntemp3), as shortest decimal texts.
DocumentSums documentSums(const QString& hh, const QString& dh, const QString& djhm);
// The shortest decimal text of a number: 120, 12.5, 0.
QString shortestDecimal(double v);

// Sets PRINTBZ 1 on every line of CdsQrnldzl and saves; true when saved.
bool setprintbz();

}  // namespace qrn::client
