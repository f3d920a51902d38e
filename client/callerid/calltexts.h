#pragma once
// Texts of a call as the call handler and the call list spell them: the number newcall works with,
// the DHHM text of the call-log row, and the number behind a call-list row.
#include <QString>

namespace qrn::callerid {

// True for a number made of seven or more zeros and nothing else (a device's "no number"), which
// newcall ignores entirely.
bool ignoredNumber(const QString& number);
// The number newcall works with: without one leading "9" or "0", trimmed; "未收到号码" when
// fewer than 5 characters remain.
QString workingNumber(const QString& number);
// DHHM of the call-log row: direction ("来" or "去"), ":" and the working number, trimmed,
// padded with blanks and cut to 15 GBK bytes.
QString callLogNumber(const QString& direction, const QString& workingNumber);
// The number of a call-list row's DHHM: after a "来:" or "去:" prefix, the next 20 bytes, trimmed.
QString rowNumber(const QString& dhhm);

}  // namespace qrn::callerid
