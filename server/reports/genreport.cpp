/*
 * Picks a report generator from a fixed table and runs it with the caller's session and arguments.
 * The lookup walks the table from the top, comparing the report code and then testing the length
 * of bz, and the first row that passes both decides. The chosen generator receives the arguments
 * unchanged, so one that serves several codes can still tell them apart by bbdm. Table and rules
 * are constant, so lookups share no changing state.
 */
#include "genreport.h"

#include <array>

namespace qrn::server {

namespace {

// Decides on the length of bz alone. For bb_skfkmx a bz of 0 or 1 characters leads to genskfkmx
// and one of 3 or more to genskfkmxkh; exactly 2 characters fit neither row, so no generator is
// found.
enum class BzRule { Any, Shorter2, Longer2 };

struct Dispatch {
    // Compared as Latin-1 text, so codes here must stay within that character set.
    const char* code;
    BzRule rule;
    Generator gen;
};

// In the order the codes are tested; each row is an independent, case-sensitive test.
const std::array<Dispatch, 44> kDispatch{{
    {"bb_yhxshz", BzRule::Any, genyhxshz},         {"bb_spxshz", BzRule::Any, genspxshz},
    {"bb_spxshzkh", BzRule::Any, genspxshzkh},     {"bb_xjxslrb", BzRule::Any, genxjxslrb},
    {"kccxhzlr", BzRule::Any, genkccxhzlr},        {"bb_sstc", BzRule::Any, gensstc},
    {"bb_sstclx", BzRule::Any, gensstclx},         {"bb_yysrrbb", BzRule::Any, genyysrrbb},
    {"bb_yjkhmxb", BzRule::Any, genyjkhmxb},       {"bb_yjkhmxbyf", BzRule::Any, genyjkhmxb},
    {"bb_fytjb", BzRule::Any, genfytjb},           {"bb_xjrbb", BzRule::Any, genxjrbb},
    {"bb_yhssk", BzRule::Any, genyhssk},           {"bb_dkhtjb", BzRule::Any, gendkhtjb},
    {"bb_skfkmx", BzRule::Shorter2, genskfkmx},    {"bb_zczrmx", BzRule::Shorter2, genskfkmx},
    {"bb_dcdrmx", BzRule::Shorter2, genskfkmx},    {"bb_ctrtmx", BzRule::Shorter2, genskfkmx},
    {"bb_skfkmx", BzRule::Longer2, genskfkmxkh},   {"bb_skmx", BzRule::Any, genskmx},
    {"bb_xzkhtjb", BzRule::Any, genxzkhtjb},       {"bb_yjhztjb", BzRule::Any, genyjhztjb},
    {"bb_lhtjbmx", BzRule::Any, genlhtjbmx},       {"bb_lhtjbhz", BzRule::Any, genlhtjbhz},
    {"bb_lhtjbnb", BzRule::Any, genlhtjbnb},       {"bb_spxsmx", BzRule::Any, genspxsmx},
    {"bbgc_spxsmx", BzRule::Any, genspxsmx},       {"bb_khflxsb", BzRule::Any, genspxsmx},
    {"bb_khdyxsb", BzRule::Any, genspxsmx},        {"bb_khdyxsbhz", BzRule::Any, genspxsmx},
    {"bb_spjcmx", BzRule::Any, genspxsmx},         {"bbgc_xtjxcqkb", BzRule::Any, genjxcqkb},
    {"bbgc_ktjxcqkb", BzRule::Any, genjxcqkb},     {"bbgc_tzsjxcqkb", BzRule::Any, genjxcqkb},
    {"bbgc_zzsjxcqkb", BzRule::Any, genjxcqkb},    {"bbgc_khktjcrbb", BzRule::Any, genkhktjcrbb},
    {"bbgc_khspccrbb", BzRule::Any, genkhspccrbb}, {"bbgc_yhxsmx", BzRule::Any, genyhxsmx},
    {"bbgc_yhxshbb", BzRule::Any, genyhxshbb},     {"bbgc_cjrbb", BzRule::Any, gencjrbb},
    {"bbgc_jxsjxcmx", BzRule::Any, genjxsjxcmx},   {"bbgc_ktfbqkb", BzRule::Any, genktfbqkb},
    {"bb_khxsrmxhz", BzRule::Any, genkhxsrmxhz},   {"bbgc_khsjqpb", BzRule::Any, genkhsjqpb},
}};

bool matches(BzRule r, const QString& bz) {
    switch (r) {
        case BzRule::Any:
            return true;
        case BzRule::Shorter2:
            return bz.size() < 2;
        case BzRule::Longer2:
            return bz.size() > 2;
    }
    // Reached only by a value outside the enumerators; such a row then never matches.
    return false;
}

}  // namespace

Generator findGenerator(const QString& bbdm, const QString& bz) {
    for (const auto& d : kDispatch)
        if (bbdm == QLatin1String(d.code) && matches(d.rule, bz)) return d.gen;
    return nullptr;
}

QString genreport(Session& s, const ReportArgs& a) {
    Generator g = findGenerator(a.bbdm, a.bz);
    return g ? g(s, a) : QString();
}

}  // namespace qrn::server
