#pragma once
// Report generators behind genreport: each rebuilds the rows of one report table for a unit
// and period in a transaction of its own and answers "Y" or a message.
#include <QString>

#include "session.h"

namespace qrn::server {

// The seven texts of genreport in the order received.
struct ReportArgs {
    QString dh, from, to, nian, yue, bbdm, bz;
};

using Generator = QString (*)(Session&, const ReportArgs&);

// clang-format off
#define QRN_GENERATORS(X)                                                                                  \
    X(genyhxshz) X(genspxshz) X(genspxshzkh) X(genxjxslrb) X(genkccxhzlr) X(gensstc) X(gensstclx)          \
    X(genyysrrbb) X(genyjkhmxb) X(genfytjb) X(genxjrbb) X(genyhssk) X(gendkhtjb) X(genskfkmx) X(genskfkmxkh) \
    X(genskmx) X(genxzkhtjb) X(genyjhztjb) X(genlhtjbmx) X(genlhtjbhz) X(genlhtjbnb) X(genspxsmx)          \
    X(genjxcqkb) X(genkhktjcrbb) X(genkhspccrbb) X(genyhxsmx) X(genyhxshbb) X(gencjrbb) X(genjxsjxcmx)     \
    X(genktfbqkb) X(genkhxsrmxhz) X(genkhsjqpb)
// clang-format on

#define QRN_DECLARE_GENERATOR(name) QString name(Session& s, const ReportArgs& a);
QRN_GENERATORS(QRN_DECLARE_GENERATOR)
#undef QRN_DECLARE_GENERATOR

}  // namespace qrn::server
