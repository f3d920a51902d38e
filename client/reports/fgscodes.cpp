/*
 * Finds the panel that serves a report code in two steps: the code gives a panel key, and the key
 * finds the definition in a list built once. Several codes may share one panel, so a key must be
 * spelled alike in both tables.
 */
#include "fgscodes.h"

namespace qrn::client {

namespace {
const QString kHintAll = QStringLiteral("(不选表示生成所有店)");
const QString kHintSum = QStringLiteral("(不选表示所有店汇总)");

struct CodeRow {
    const char* code;
    const char* panel;
};
// Report code -> panel key.
const CodeRow kCodes[] = {
    {"bb_spxshz", "spxshz"},       {"bb_spxshzkh", "spxshz"},   {"bb_sstc", "sstc"},
    {"bb_sstclx", "sstc"},         {"bb_yysrrbb", "yysrrbb"},   {"bb_yysrrbbhz", "yysrrbb"},
    {"bb_xjrbb", "xjrbb"},         {"bb_skfkmx", "skfkmx"},     {"bb_zczrmx", "skfkmx"},
    {"bb_dcdrmx", "skfkmx"},       {"bb_ctrtmx", "skfkmx"},     {"bb_yhxshz", "yhxshz"},
    {"bb_yjkhmxb", "yjkhmxb"},     {"bb_yjkhmxbyf", "yjkhmxb"}, {"bb_dkhtjb", "dkhtjb"},
    {"bb_spxsmx", "spxsmx"},       {"bbgc_spxsmx", "spxsmx"},   {"bb_spjcmx", "spxsmx"},
    {"bb_khflxsb", "spxsmx"},      {"bb_khdyxsb", "spxsmx"},    {"bb_khdyxsbhz", "spxsmx"},
    {"bb_khxsrmxhz", "khxsrmxhz"},
};
}  // namespace

const QVector<FgsPanelDef>& fgspanels() {
    // Built on the first call and kept until the program ends. The list is const and never grows,
    // so the pointers that fgspanelofcode returns into it stay valid.
    static const QVector<FgsPanelDef> panels = {
        {"spxshz", "BB_SPXSHZ", "Cdsbb_spxshz", 13, false, QStringLiteral("(不选表示生成所汇总有店)")},
        {"sstc", "BB_SSTC", "Cdsbb_sstc", 37, true, kHintAll},
        {"yysrrbb", "BB_YYSRRBB", "Cdsbb_yysrrbb", 37, true, kHintSum},
        {"xjrbb", "BB_XJRBB", "Cdsbb_xjrbb", 0, false, kHintAll},
        {"skfkmx", "BB_SKFKMX", "Cdsbb_skfkmx", 13, false, kHintAll},
        {"yhxshz", "BB_YHXSHZ", "Cdsbb_yhxshz", 37, true, kHintSum},
        {"yjkhmxb", "BB_YJKHMXB", "Cdsbb_yjkhmxb", 37, true, kHintAll},
        {"dkhtjb", "BB_DKHTJB", "Cdsbb_dkhtjb", 58, true, kHintSum},
        {"spxsmx", "BB_SPXSMX", "Cdsbb_spxsmx", 13, false, kHintSum},
        {"khxsrmxhz", "BB_KHXSRMXHZ", "Cdsbb_khxsrmxhz", 37, true, kHintAll},
    };
    return panels;
}

const FgsPanelDef* fgspanelofcode(const QString& code) {
    for (const CodeRow& r : kCodes) {
        // The whole code must match, case included. For example bb_zczrmx gives the key skfkmx,
        // which returns the fifth panel; a code that is not in kCodes falls through to nullptr.
        if (code != QLatin1String(r.code)) continue;
        for (const FgsPanelDef& p : fgspanels())
            if (p.key == QLatin1String(r.panel)) return &p;
    }
    return nullptr;
}

}  // namespace qrn::client
