#include "gbktext.h"

#include <iconv.h>

#include <QStringDecoder>
#include <cstring>

namespace qrn {

namespace {

// Bytes of the character starting at text[i] and the number of QChars it spans.
int charBytes(const QString& text, qsizetype i, qsizetype* span) {
    const QChar c = text.at(i);
    *span = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return c.unicode() < 0x80 ? 1 : 2;
}

// Windows code page 936 (GBK plus the euro sign at 0x80) through glibc's converter, which is
// always present, so that reading does not depend on how Qt was built.
iconv_t openCp936() {
    iconv_t cd = iconv_open("UTF-8", "CP936");
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", "GBK");
    return cd;
}

}  // namespace

int gbkLength(const QString& text) {
    int n = 0;
    qsizetype span = 1;
    for (qsizetype i = 0; i < text.size(); i += span) n += charBytes(text, i, &span);
    return n;
}

QString gbkLeft(const QString& text, int bytes) {
    int n = 0;
    qsizetype span = 1;
    for (qsizetype i = 0; i < text.size(); i += span) {
        n += charBytes(text, i, &span);
        if (n > bytes) return text.left(i);
    }
    return text;
}

bool gbkFits(const QString& text, int bytes) { return gbkLength(text) <= bytes; }

QString fromGbk(const QByteArray& bytes) {
    iconv_t cd = openCp936();
    if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes);
    // Every input byte gives at most 3 output bytes (a replacement character).
    QByteArray out(bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = bytes.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
        // An invalid or cut sequence: put U+FFFD and step over one byte.
        if (outLeft < 3) break;
        memcpy(dst, "\xEF\xBF\xBD", 3);
        dst += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return QString::fromUtf8(out);
}

QString decodeUtf8OrGbk(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return fromGbk(bytes);
}

}  // namespace qrn
