// Report tables of works units (BBGC_); the two customer day books are with the day books.
#include "tables.h"

namespace qrn::schema {

namespace {

// Customer rows of a works report: period, kind, unit, customer, card, address, name.
const char* const kCustomerHead = "XH D, DATABB V16, KHLX V10, DH V2, HH D, GLHH V20, DZ MC V60,";

// Puts the eight customer columns in front of rest; the head ends in a comma, so rest begins a new
// entry. BBGC_CJRBB thus gets 8 + 4 x 20 + 4 = 92 columns. Being local to this file, it does not
// clash with the two-argument function of the same name in the shop tables.
QString withHead(const char* rest) { return QString::fromLatin1(kCustomerHead) + QLatin1String(rest); }

}  // namespace

// A plain name beside its range, as in "SL SL{1-20}", gives 21 separate columns. Literals that
// continue a name list start with a space; without it "GC_KTTSS{1-10}" and "GC_KTLTS" would fuse
// into one pattern and yield names like GC_KTTSS1GC_KTLTS. BBGC_KHXSNIAN and BBGC_KHSJQPB pass no
// index text and so get no listed index. The order of names in an index counts as well, since it
// forms the index name: HH+DH+DATABB on BBGC_CJRBB is BBGC_CJRBB_HHDHDATABB, and another order
// would be a different index to createIndexes.
QVector<TableDef> worksReportTables() {
    return {
        makeTable(
            "BBGC_YHXSMX",
            "XH HH D!, DH C2!, GLHH V20, DATABB V16!, DZ MC V60, DHHM V75, KHLX V10, DY LD V20, SHFS V13,"
            "BZ V20, SL SL{1-20} I, JE JE{1-20} N9.2, HP HP{1-20} TH TH{1-20} BS BS{1-20} QP I",
            "HH+DH+DATABB, DH+DATABB"),
        makeTable("BBGC_KHXSNIAN",
                  "XH HH D!, DH C2!, PCDATA C4!, GLHH V20, DZ MC V60, DHHM V75, KHLX V10,"
                  "CCSYUE{01-12}{1-5} CCSHJ I, BZ V20"),
        makeTable("BBGC_JXCQKB",
                  "XH D, DATABB V16, DH V2, JYDATA V8, BBDM V20, JC{1-20} CC{1-20} QM{1-20} JC CC QM"
                  " BFJC BFCC BFQM JE SS TC I",
                  "JYDATA+DH+DATABB+BBDM, DH+DATABB+BBDM"),
        makeTable("BBGC_JXSJXCMX",
                  "XH D, DH V2, JYDATA JYDATA1 V8, HH D, GLHH V20,"
                  "CCXS{1-15} CCZS{1-15} CCBS{1-15} JCJC{1-15} JCTS{1-15} JCGT{1-15} JT{1-15} LJS{1-15} HJ I",
                  "HH+DH+JYDATA, DH+JYDATA"),
        makeTable("BBGC_CJRBB",
                  withHead("QC_SL{1-20} JC_SL{1-20} CC_SL{1-20} KC_SL{1-20} QC_HJ JC_HJ CC_HJ KC_HJ I"),
                  "HH+DH+DATABB, DH+DATABB"),
        makeTable("BBGC_KHKTJCRBB",
                  withHead("DHHM V75, GC_KTHTS GC_KTHTS{1-10} GC_KTTLS GC_KTTLS{1-10} GC_KTTSS GC_KTTSS{1-10}"
                           " GC_KTLTS GC_KTLTS{1-10} GC_KTFTS GC_KTFTS{1-10} GC_KTDRS GC_KTDRS{1-10}"
                           " GC_KTGTS GC_KTGTS{1-10} GC_KTJHS GC_KTJHS{1-10} GC_KTTT_SL GC_KTTT_SL{1-10} I,"
                           "BZ V20"),
                  "HH+DH+DATABB, DH+DATABB"),
        makeTable("BBGC_KHSPCCRBB",
                  withHead("DHHM V75, GC_CPCCS GC_CPCCS{1-10} GC_CPTCS GC_CPTCS{1-10} GC_CPDCS GC_CPDCS{1-10}"
                           " GC_CPBFS GC_CPBFS{1-10} GC_CPZSS GC_CPZSS{1-10} GC_CPBSS GC_CPBSS{1-10}"
                           " GC_CPZYS GC_CPZYS{1-10} I, BZ V20"),
                  "HH+DH+DATABB, DH+DATABB"),
        makeTable("BBGC_KHSJQPB", withHead("DHHM V75, DY V20, ZPSL AQCS CCSL HPSL QPSL I, BZ V20, SSY V10")),
        makeTable("BBGC_KTFBQKB", "XH D, DATABB V16, DH V2, JYDATA V8, CJ KTC CPC KHJ QT BRJC I",
                  "JYDATA+DH+DATABB, DH+DATABB"),
    };
}

}  // namespace qrn::schema
