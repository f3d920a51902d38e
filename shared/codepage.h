#pragma once
// Text in the code page of an outside file (a dBase table, a text export): bytes decoded strictly
// through glibc's converters, so that a field in the wrong code page is told apart from text
// instead of becoming replacement characters. Code pages are named as iconv names them ("CP936",
// "UTF-8", "CP1252").
#include <QByteArray>
#include <QString>

namespace qrn {

// True when glibc can decode the code page.
bool codePageKnown(const QByteArray& codePage);
// Decodes bytes of the code page; false (out unchanged) when they are not text of it or the code
// page is unknown.
bool decodeCodePage(const QByteArray& bytes, const QByteArray& codePage, QString* out);
// The iconv name of a code page as people and programs write it: "936", "cp936", "GBK",
// "ANSI 1252", "UTF8", "65001"; empty when the text names none.
QByteArray codePageName(const QString& text);

}  // namespace qrn
