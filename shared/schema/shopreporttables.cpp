// Report tables of shops and the head office (BB_). Counts are INTEGER, amounts NUMERIC(9,2),
// periods DATABB text of 16; copied texts keep the width of their source.
#include "tables.h"

namespace qrn::schema {

namespace {

// The customer copy most rows carry.
const char* const kCustomer = "GLHH V20, MC DZ V60, DHHM V75, KHLX V13, DY V20,";
// Unit-level rows: period, unit, unit name and address.
const char* const kUnitHead = "XH D, DATABB V16, DH V2, MC DZ V60,";

// Joins the two texts with nothing in between, so head has to end in a comma, as kUnitHead does.
// Without it the last type of the head would run into the first name of rest: "MC DZ V60" and
// "SL{1-20} I" would become one entry, and makeTable would accept it as INTEGER columns MC, DZ and
// V60SL1 to V60SL20. The same holds for the string literals in the table list, which the compiler
// glues together: a piece has to end in a comma or the next one start with a space.
QString withHead(const char* head, const char* rest) {
    // The first operand must become a QString before the "+", since two plain character pointers
    // cannot be added.
    return QString::fromLatin1(head) + QLatin1String(rest);
}

}  // namespace

// Parses the notation anew on each call; allTables keeps the result. The entry order is the column
// order of a created table. A name may stand once per table, head included: BB_FYTJB has 5 head
// columns, FY1 to FY50, FYHJ and BZ, 57 in all, and a second DH would abort in makeTable. On an
// existing database runUpgrade adds a new column and, on PostgreSQL, widens a text column, but it
// does not change a column's type, and it creates the indexes listed here just together with a
// missing table.
QVector<TableDef> shopReportTables() {
    // As a QString it can stand between literals with "+". It adds six columns (GLHH, MC, DZ,
    // DHHM, KHLX, DY) and brings its own closing comma, so the literal before it must end in a
    // comma and the one after it starts a new entry. HH is not among them; the tables that use it
    // name HH themselves.
    const QString customer = QString::fromLatin1(kCustomer);
    return {
        makeTable(
            "BB_SKMX",
            withHead(kUnitHead,
                     "SL{1-20} I, JE{1-20} N9.2, YTSL I, YTJE N9.2, TTSL I, TTJE N9.2, XJSL I, XJJE N9.2,"
                     "YJSL I, YJJE N9.2, ZPSL I, ZPJE N9.2, FYSL I, FYJE N9.2, SPSL I,"
                     "XSJE ZSR ZZC YJXJ N9.2"),
            "DH+DATABB"),
        makeTable("BB_FYTJB", withHead(kUnitHead, "FY{1-50} FYHJ N9.2, BZ V100"), "DH+DATABB"),
        makeTable("BB_LHTJB", withHead(kUnitHead, "BBDM V20, SL{1-20} TLSL HTSL QTTHSL I"), "DH+DATABB"),
        makeTable("BB_XZKHTJB", withHead(kUnitHead, "SYCSL BYZSL{1-10} BYZSL BYZSLQT BYTSL YMCSL I, BZ V100"),
                  "DH+DATABB"),
        makeTable("BB_SSTC",
                  "XH D, DATABB V16, JYDATA V8, DH V2, SSY V20, SSYDM V8, ZW V20, SHGJ MXHZ V4,"
                  "SSSL{1-20} I, SSTC{1-20} N9.2, HPSL{1-20} I, HPTC{1-20} N9.2, DHSL{1-20} SHSL{1-20} I,"
                  "XJSL I, XJTC N9.2, HJSSSL I, HJSSTC N9.2, HJHPSL I, HJHPTC HJTC N9.2, SPCODE{1-20} V13",
                  "DH+DATABB, SSYDM+DH+DATABB"),
        makeTable(
            "BB_SPXSHZ",
            "XH D, DATABB V16, DH V2, SPCODE V13, SPNAME V20, UNIT V2, BBDM V20, HH D, GLHH V20, MC V60,"
            "CBSL I, CBDJ CBJE FY SHFY N9.2, SRSL I, SRJJ SRJE MLJE MLLL N9.2",
            "SPCODE+DH+DATABB, DH+DATABB"),
        makeTable(
            "BB_YJHZTJB",
            withHead(kUnitHead,
                     "SYCSL I, SYCJE N9.2, BYSSL I, BYSJE N9.2, BYTSL I, BYTJE N9.2, YMCSL I, YMCJE N9.2,"
                     "BZ V100"),
            "DH+DATABB"),
        makeTable("BB_YJKHMXB",
                  "XH D, DATABB V16, DH V2, HH D," + customer +
                      "FKFS V4, CPSL I, BBDM V20, LOCKED XSSL I, XSJE N9.2, SYWSSL I, SYWSJE N9.2,"
                      "BYXSSL I, BYXSJE N9.2, BYYSSL I, BYYSJE N9.2, LJWSSL I, LJWSJE N9.2",
                  "HH+DH+DATABB, DH+DATABB"),
        makeTable("BB_YHSSK",
                  "XH D, DH V2, DATABB V16, HH D, GLHH V20, MC DZ V60, SPCODE V13, SPNAME V20,"
                  "J_GRS J_DRS J_ZSS J_BSS J_TTS J_YTS J_GTS X_TLS X_TSS X_ZSS X_BSS I",
                  "HH+DH"),
        makeTable("BB_YHXSHZ",
                  "XH D, DH V2, HH D," + customer + "X_MKS X_ZKS X_SKS X_XSS X_JTS X_HTS X_YTS X_TTS I",
                  "HH+DH"),
        makeTable("BB_YYSRRBB",
                  "XH D, DATABB V16, DH V2, JYDATA V8, ZSR SR{1-10} SR{1-10}_YJ ZZC ZC{1-10}"
                  " CBJE TTJE YHJE TXJE WCJE CZYE N9.2",
                  "JYDATA+DH+DATABB, DH+DATABB"),
        makeTable("BB_DKHTJB",
                  "XH D, DATABB V16, DH V2, HH D," + customer + "X_SKS{1-12} X_MKS{1-12} I, X_SKS X_MKS N9.2",
                  "DH+DATABB"),
        makeTable("BB_SPXSMX",
                  "XH D, DATABB V16, DH V2, JYDATA V8, BBDM V20, SL{1-20} I, JE{1-20} N9.2, ZS{1-20} SLHJ I,"
                  "JEHJ N9.2, ZSHJ I",
                  "JYDATA+DH+DATABB+BBDM, DH+DATABB+BBDM"),
        // DH and FKDH end up holding unit names (QRNXTCS.MC), so they are as wide as a name.
        makeTable("BB_SKFKMX",
                  "XH D, DATABB V16, DH V60, GLHH V20, JYDATA DT, SL I, DJHM V20, FKSL I, FKGLHH V20,"
                  "FKJYDATA DT, FKDH V60, BBDM V20",
                  "DH+DATABB"),
        makeTable("BB_XJRBB",
                  "XH D, DH V2, BH XHXH I, DATABB V8, SPCODE V13, SPNAME V60, JYLX FKFS V4, SRSL_SP I,"
                  "SR_SP N9.2, SRSL I, SR N9.2, ZCSL I, ZC JY N9.2, BZ V20, LOCKED I",
                  "DH+DATABB"),
        makeTable("BB_XJXSLRB",
                  "XH D, DH V2, BH D, DATABB V16, SPCODE V13, SPNAME V60, SL JE CBDJ CBJE LR N9.2, BZ V100,"
                  "SKJE YSJE YJJE N9.2",
                  "DH+DATABB"),
        makeTable(
            "BB_KHXSRMXHZ",
            "XH HH D!, DH V2!, DATABB V16!, GLHH V20, DZ MC V60, DHHM V75, KHLX V13, DY V20, HJ DAY{1-31} I",
            "HH+DH+DATABB, DH+DATABB"),
    };
}

}  // namespace qrn::schema
