/*
 * Decodes bytes to QString through iconv, with UTF-8 as the middle step, and turns loosely written
 * code page names into iconv's. Each call opens its own descriptor and closes it before returning,
 * so no conversion state carries over. Names typed by people go through codePageName first,
 * because the decoder hands its argument to iconv_open unchanged.
 */
#include "codepage.h"

#include <iconv.h>

#include <QRegularExpression>
#include <cerrno>

namespace qrn {

namespace {

iconv_t openDecoder(const QByteArray& codePage) {
    return iconv_open("UTF-8", codePage.constData());
}

// iconv_open reports failure as -1 cast to the handle type, so a null test would miss it.
bool opened(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

}  // namespace

bool codePageKnown(const QByteArray& codePage) {
    // glibc takes an empty name as the locale's own character set, which would make the answer
    // depend on the machine.
    if (codePage.isEmpty()) return false;
    iconv_t cd = openDecoder(codePage);
    if (!opened(cd)) return false;
    iconv_close(cd);
    return true;
}

bool decodeCodePage(const QByteArray& bytes, const QByteArray& codePage, QString* out) {
    if (codePage.isEmpty()) return false;
    iconv_t cd = openDecoder(codePage);
    if (!opened(cd)) return false;
    // A character of any of these code pages takes at most 4 bytes of UTF-8 per input byte.
    QByteArray buf(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* dst = buf.data();
    size_t outLeft = size_t(buf.size());
    bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1) && inLeft == 0;
    // A cut multi-byte character at the end is no text either.
    if (ok) ok = iconv(cd, nullptr, nullptr, &dst, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok) return false;
    // outLeft is the unused tail: two CP936 bytes of one Chinese character give a 12-byte buffer,
    // 3 bytes written, 9 cut.
    buf.truncate(buf.size() - qsizetype(outLeft));
    *out = QString::fromUtf8(buf);
    return true;
}

QByteArray codePageName(const QString& text) {
    QString t = text.trimmed().toUpper();
    t.remove(QRegularExpression(QStringLiteral("^ANSI\\s*")));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) return {};
    if (t == QLatin1String("UTF8") || t == QLatin1String("UTF-8") || t == QLatin1String("65001"))
        return "UTF-8";
    if (t == QLatin1String("GBK") || t == QLatin1String("GB2312") || t == QLatin1String("936")) return "CP936";
    if (t == QLatin1String("GB18030") || t == QLatin1String("54936")) return "GB18030";
    if (t == QLatin1String("BIG5") || t == QLatin1String("950")) return "CP950";
    if (t == QLatin1String("88591") || t == QLatin1String("ISO88591") || t == QLatin1String("ISO-8859-1"))
        return "ISO-8859-1";
    // "ANSI 1252" arrives here as "1252" and "Windows-1252" as "WINDOWS-1252"; both become
    // "CP1252".
    static const QRegularExpression number(QStringLiteral("^(?:CP|WINDOWS-?|IBM)?(\\d{3,5})$"));
    if (const auto m = number.match(t); m.hasMatch()) {
        const QString n = m.captured(1);
        if (n == QLatin1String("936")) return "CP936";
        return "CP" + n.toLatin1();
    }
    // Any other name passes on unverified; codePageKnown tells whether iconv has it.
    return t.toLatin1();
}

}  // namespace qrn
