#pragma once
// Text as zero-terminated GBK bytes, the form in which the device libraries take file paths and
// digits.
#include <QByteArray>
#include <QString>

namespace qrn::callerid {

// Characters GBK lacks become "?".
QByteArray toGbk(const QString& text);

}  // namespace qrn::callerid
