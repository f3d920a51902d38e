/*
 * Holds a fixed table that says, for a dataset provider's name, which save rules go with it, and a
 * lookup over it. Tfrmqrnrdm calls findProvider at the start of open and apply, and a name that is
 * not in the table ends the request there. apply then reads the two flags of the found row; the
 * table it writes to comes from the client's query text.
 */
#include "providers.h"

#include <array>

namespace qrn::server {

namespace {
constexpr bool E = true;   // update events
constexpr bool N = false;  // none
// Set on the rows whose table is QRNLDZL; a further provider over that table needs it too, since
// applyOne tests RZBZ just when this flag is set.
constexpr bool L = true;   // the posted-row guard of the transaction providers

// The size is written out: a 61st row without raising it does not compile, while a size larger
// than the list leaves rows with a null name.
constexpr std::array<Provider, 60> kProviders{{
    {"PQrnbzdm", "QRNBZDM", E, N},
    {"PQrntemp2", "DUAL", N, N},
    {"PQrnldls", "QRNLDLS", E, N},
    {"PQrnldzl", "QRNLDZL", E, L},
    {"PQrnxtcs", "QRNXTCS", E, N},
    {"PQrnyhzl", "QRNYHZL", E, N},
    {"PQrntemp1", "DUAL", N, N},
    {"PUsermenu", "USERMENU", E, N},
    {"PQrnsp", "QRNSP", E, N},
    {"PQrnHjser", "DUAL", N, N},
    {"Pbb_yhxshz", "BB_YHXSHZ", E, N},
    {"Pbb_spxshz", "BB_SPXSHZ", E, N},
    {"Pbb_sstc", "BB_SSTC", E, N},
    {"PQrnyhzljj", "QRNYHZLJJ", E, N},
    {"PTablecolumn", "TABLECOLUMN", N, N},
    {"Pbb_skmx", "BB_SKMX", E, N},
    {"Pbb_lhtjb", "BB_LHTJB", E, N},
    {"PQrnwzzd", "QRNWZZDDATA", E, N},
    {"PQrnygzl", "YGZL", E, N},
    {"Pbb_yjkhmxb", "BB_YJKHMXB", E, N},
    {"Pbb_yjhztjb", "BB_YJHZTJB", E, N},
    {"Pbb_xzkhtjb", "BB_XZKHTJB", E, N},
    {"PQrnresult", "DUAL", E, N},
    {"PQrnLogin", "YGZL", N, N},
    {"Pbbgc_jxcqkb", "BBGC_JXCQKB", E, N},
    {"Pbbgc_jxsjxcmx", "BBGC_JXSJXCMX", E, N},
    {"PQrnyhzlindex", "QRNYHZL", E, N},
    {"Pbbgc_ktfbqkb", "BBGC_KTFBQKB", E, N},
    {"Pbb_yysrrbb", "BB_YYSRRBB", E, N},
    {"Pbb_fytjb", "BB_FYTJB", E, N},
    {"Pbbgc_cjrbb", "BBGC_CJRBB", E, N},
    {"Pbb_xjrbb", "BB_XJRBB", E, N},
    {"PQrnldzllist", "QRNLDZL", E, L},
    {"PQrntc", "QRNSP", E, N},
    {"Pbb_yhssk", "BB_YHSSK", E, N},
    {"Pbb_skfkmx", "BB_SKFKMX", E, N},
    {"Pbb_dkhtjb", "BB_DKHTJB", E, N},
    {"Pbb_spxsmx", "BB_SPXSMX", E, N},
    {"Pbbgc_khktjcrbb", "BBGC_KHKTJCRBB", E, N},
    {"Pbbgc_khspccrbb", "BBGC_KHSPCCRBB", E, N},
    {"Pbbgc_khktjcb", "BBGC_KHKTJCB", E, N},
    {"Pbbgc_yhxsmx", "BBGC_YHXSMX", E, N},
    {"Pbb_khxsrmxhz", "BB_KHXSRMXHZ", E, N},
    {"Pbb_xjxslrb", "BB_XJXSLRB", E, N},
    {"Pbbgc_khsjqpb", "BBGC_KHSJQPB", E, N},
    {"Pbbgc_khktjcb_sp", "BBGC_KHKTJCB_SP", E, N},
    {"PQrnwzzdbom", "QRNWZZDMODELBOM", E, N},
    {"Pbbgc_khxsnian", "BBGC_KHXSNIAN", E, N},
    {"PQrnygzlmsg", "YGZL", E, N},
    {"PQrnygzlmsgtemp", "YGZL", E, N},
    {"PQrntemp3", "DUAL", N, N},
    {"PQrnldzlcx", "QRNLDZL", E, L},
    {"PQrnldzlcx1", "QRNLDZL", E, L},
    {"PQrnyhzlindextemp", "QRNYHZL", E, N},
    {"PQrnyhzlcx", "QRNYHZL", E, N},
    {"PQrnwzzdmodel", "QRNWZZDMODEL", E, N},
    {"PQrnygzldb", "YGZL", E, N},
    {"PQrnpop", "QRNWZZDMODELBOM", E, N},
    {"PQrnwzzdlr", "QRNWZZDDATALR", E, N},
    {"PQrnldlscs", "QRNLDLS", E, N},
}};
}  // namespace

// Linear search, first match wins, so names must stay unique. The pointer refers to the constant
// table: it stays valid for the whole run and must not be freed.
const Provider* findProvider(const QString& name) {
    for (const auto& p : kProviders)
        if (name == QLatin1String(p.name)) return &p;
    return nullptr;
}

int providerCount() { return static_cast<int>(kProviders.size()); }

}  // namespace qrn::server
