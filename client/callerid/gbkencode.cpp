/*
 * Converts text to GBK through UTF-8 and iconv, replacing what cannot be converted and going on
 * behind it.
 */
#include "gbkencode.h"

#include <iconv.h>

namespace qrn::callerid {

QByteArray toGbk(const QString& text) {
    QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("CP936//TRANSLIT", "UTF-8");
    // Without a converter the caller gets the UTF-8 bytes unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    // Roomy for GBK: "来" is three bytes in UTF-8 and two in GBK, and gets ten here.
    QByteArray out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = static_cast<size_t>(in.size());
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (srcLeft > 0 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
        if (dstLeft < 1) break;
        // A character without a GBK form: put "?" and step over its UTF-8 bytes.
        *dst++ = '?';
        --dstLeft;
        // Continuation bytes have the form 10xxxxxx, so src stops at the next character's first
        // byte.
        do {
            ++src;
            --srcLeft;
        } while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
    }
    iconv_close(cd);
    out.truncate(out.size() - static_cast<qsizetype>(dstLeft));
    return out;
}

}  // namespace qrn::callerid
