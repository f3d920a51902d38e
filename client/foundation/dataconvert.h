#pragma once
// The value rules of the customer import (数据转换): how a source row's phone numbers and notes
// are joined into one text.
#include <QStringList>

namespace qrn::client {

// dhhm1, then "/" and each further number that is longer than its threshold: 2 characters for
// the second, 3 for the third, 4 for the fourth, 5 for the fifth. Every number is trimmed.
QString joinphones(const QStringList& dhhm);

// bz1, then "/" and each further note that is longer than 1 character; trimmed only with trim.
QString joinnotes(const QStringList& bz, bool trim);

}  // namespace qrn::client
