#pragma once
// Lengths and cuts counted in GBK bytes, as the database columns and printed forms of the
// system count them: an ASCII character is 1 byte, every other character 2 bytes (a character
// outside the basic plane, a surrogate pair, is one character of 2 bytes). Cuts never split a
// character. Also the decoding of files that come from a Windows installation in GBK.
#include <QByteArray>
#include <QString>

namespace qrn {

// GBK byte length of text.
int gbkLength(const QString& text);
// The longest start of text that takes at most bytes GBK bytes (empty for bytes <= 0).
QString gbkLeft(const QString& text, int bytes);
// True when text takes at most bytes GBK bytes.
bool gbkFits(const QString& text, int bytes);

// GBK bytes as text (bytes that are not GBK become U+FFFD).
QString fromGbk(const QByteArray& bytes);
// Text of a file: UTF-8 when the bytes are valid UTF-8 (a leading byte order mark is dropped),
// else GBK.
QString decodeUtf8OrGbk(const QByteArray& bytes);

}  // namespace qrn
