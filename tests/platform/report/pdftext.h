#pragma once
// Text of a PDF as pdftotext extracts it, for checking what a report printed.
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace qrn::test {

inline bool havePdftotext() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// The text of the PDF (pages first to last, 0 for all) line by line as laid out, every blank removed, so that
// checks do not depend on how the columns were spaced; lines end in "\n", the empty lines between pages are
// dropped.
inline QString pdfText(const QString& file, int first = 0, int last = 0) {
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (first > 0) args << QStringLiteral("-f") << QString::number(first);
    if (last > 0) args << QStringLiteral("-l") << QString::number(last);
    args << file << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QChar(' ')).remove(QChar('\t')).remove(QChar('\f'));
    while (text.contains(QStringLiteral("\n\n"))) text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    return text;
}

#define QRN_NEED_PDFTOTEXT()                      \
    if (!::qrn::test::havePdftotext())            \
    GTEST_SKIP() << "pdftotext is not installed " \
                    "(poppler-utils): PDF text not checked"

}  // namespace qrn::test
