// Day books: the stock day book of every unit, the stock-and-profit summary of a period, and the
// bucket and prepaid-water day books per customer of a works unit.
#include "tables.h"

namespace qrn::schema {

namespace {

TableDef qrnwzzddata() {
    return makeTable(
        "QRNWZZDDATA",
        // identity and state
        "XH D, PCDATA V8, DH V2, SPCODE V13, SPNAME V20, UNIT V2, LB V6, AQKC INITBZ LOCKED I, FY S_SSS D,"
        // opening and closing pairs
        "QCS DQKC QCS_SPS DQKC_SPS QCS_KTS DQKC_KTS QCS_JTS DQKC_JTS QCS_YTS DQKC_YTS QCS_QSS DQKC_QSS"
        " QCS_QTS DQKC_QTS QCS_CPS DQKC_CPS QCS_SCQTS DQKC_SCQTS QCS_GSQTS DQKC_GSQTS"
        " QCS_SCYTS DQKC_SCYTS QCS_SCJTS DQKC_SCJTS GC_CPQCS GC_CPDQKC GC_KTQCS GC_KTDQKC I,"
        // shop movements
        "J_GRS J_DRS J_DTS J_ZSS J_BSS J_GTS J_YTS J_QTS J_TFS J_TTS J_LPS J_DPS J_JPS I, J_JHJE J_SFJE D,"
        "X_LSS X_YJS X_SKS X_MKS X_ZKS X_KDS X_KXS X_ZSS X_ZYS X_BSS X_HSS X_DSS X_CXS X_QTS X_BFS X_JCS"
        " X_FXS X_MTS X_HTS X_YTS X_KTS X_DTS X_DCS X_PYS X_PKS X_HRS X_HCS X_DYS X_RTS X_CTS"
        " X_YJSL X_YJJE X_TJSL X_TJJE X_MPS X_SPS X_HPS X_ZPS X_DPS X_CPS X_RPS X_JPS X_QPS X_SHS I,"
        "X_XSJE X_SSJE D, H_HHS H_THS H_HTS H_DHS H_SHS H_JTS H_GST I, Y_YTSL I, Y_YTJE D, Y_TTSL I,"
        "Y_TTJE D, W_HKS W_HXS W_XJS W_XLS Z_ZKR_SL Z_ZKR_JT Z_ZKR_YT Z_ZKC_SL Z_ZKC_JT Z_ZKC_YT I,"
        // works movements: finished goods and empty buckets
        "GC_CPJCS GC_CPTHS GC_CPDRS GC_CPPYS GC_CPJHJ GC_CPCCS GC_CPTCS GC_CPDCS GC_CPBFS GC_CPZSS"
        " GC_CPBSS GC_CPZYS GC_CPPKS GC_CPCHJ I, GC_CPXSJE GC_CPSSJE D,"
        "GC_KTHTS GC_KTTLS GC_KTTSS GC_KTLTS GC_KTFTS GC_KTXTS GC_KTDRS GC_KTGTS GC_KTJHS GC_KTTT_SL I,"
        "GC_KTTT_JE D, GC_KTPYS GC_KTJHJ GC_KTCCS GC_KTDCS GC_KTBFS GC_KTMTS GC_KTJTS GC_KTZSS"
        " GC_KTYT_SL I, GC_KTYT_JE D, GC_KTPKS GC_KTCHJ I, GC_KTXSJE GC_KTSSJE D",
        // One row per unit, day and product: the unique key keeps two servers from creating a
        // day twice.
        "U:XH, U:SPCODE+DH+PCDATA, DH+PCDATA, DH");
}

TableDef qrnwzzddatalr() {
    return makeTable(
        "QRNWZZDDATALR",
        "XH F!, DH C2, PCDATA C16, SPCODE V13, SPNAME V20, UNIT V2, LB V6, QCS I, QCS_DJ QCS_JE F,"
        "J_GRS J_DRS J_ZSS J_BSS J_HJS I, J_DJ J_JE F, X_LSS X_YJS X_ZSS X_BSS X_SKS X_DCS I,"
        "X_XSJE F, X_SPS I, X_SPJJ X_SPJE F, X_HJS I, X_DJ X_JE X_XSZJE ML LR DQKC DQKC_DJ DQKC_JE F,"
        "X_PYS X_PKS X_MPS I, X_MPDJ X_MPCB X_MPJE F, X_HPS I, X_HPDJ X_HPJE F, INITBZ I");
}

// The head columns of both customer day books of works units.
const char* const kCustomerDayHead = "XH HH D!, DH C2!, PCDATA C8!, GLHH V20, DZ MC V60, DHHM V75, KHLX V10,";

TableDef bbgcKhktjcb() {
    return makeTable("BBGC_KHKTJCB",
                     QString::fromLatin1(kCustomerDayHead) +
                         "SSY V10, DY V20,"
                         "QCS QCS{1-20} JCS JCS{1-20} CCS CCS{1-20} DQKC DQKC{1-20} QCS_YTS QCS_YTS{1-20}"
                         " YTS YTS{1-20} DQKC_YTS DQKC_YTS{1-20}"
                         " QCS_QSS Z_QSS J_QSS DQKC_QSS HPS MTS BFS ZTLTS AQCS I,"
                         "JE SS N9.2, BZ V20, LOCKED INITBZ I",
                     // One row per customer, unit and day (see QRNWZZDDATA).
                     "U:HH+DH+PCDATA, DH+PCDATA, SSY");
}

TableDef bbgcKhktjcbSp() {
    return makeTable("BBGC_KHKTJCB_SP",
                     QString::fromLatin1(kCustomerDayHead) +
                         "DY V20,"
                         "QCS_QSS QCS_QSS{1-20} Z_QSS Z_QSS{1-20} J_QSS J_QSS{1-20} DQKC_QSS DQKC_QSS{1-20}"
                         " HPS HPS{1-20} AQCS I, JE SS N9.2, BZ V20, INITBZ I",
                     "HH+DH+PCDATA, DH+PCDATA");
}

}  // namespace

QVector<TableDef> dayBookTables() { return {qrnwzzddata(), qrnwzzddatalr(), bbgcKhktjcb(), bbgcKhktjcbSp()}; }

}  // namespace qrn::schema
