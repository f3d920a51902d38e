// Core tables: transaction lines, customers and their holdings, units, codes, staff and rights,
// station messages, the call log, tickets, packages, goods, column metadata, the key counter.
#include "tables.h"

namespace qrn::schema {

namespace {

// The 53 columns of a transaction line, in the order of the client's transaction-list dataset.
// SDXH is the key of the older database's row that an upload copied and SDDB that database's
// identity (both empty for rows entered here).
const char* const kLdzlColumns =
    "XH HH PCH D, DH V2, DJHM XDHM V20, DHHM V15, GLHH V20, MC V60, VIPBZ V8, JYDATA DT, TIM V8,"
    "SPCODE V13, SPNAME V20, UNIT V2, MODEL V20, TM V13, SL DJ JE ZJE SS TC JKE D, JSR SSY V10,"
    "JYLX FKFS V4, DJLX V1, DJLXSM V8, SPCODEH V13, SPNAMEH V20, SPCODE1 V13, SL1 RZBZ JSBZ LOCKED PRINTBZ D,"
    "SPHMFROM SPHMTO V15, BZ V100, SHFS V4, XDDATA DT, BZ1 V100, SMSNUM V16, DDBZ HTS D, DZ V60,"
    "DRDH V2, SPNAME1 V20, SSTC SDXH D, SDDB V20";

TableDef qrnldzl() {
    // The locked lines of a unit's day, found directly (the posting's day check). LOCKED leads, so
    // that the planner never takes this index for the reports' ranges of days.
    // A deliverer's lines of a unit's days (the commission reports), with their kind, so that the
    // kinds are told from the index before a line is read. SSY leads for the same reason.
    return withLookupIndexes(
        makeTable("QRNLDZL", kLdzlColumns,
                  "U:XH, DH, HH, PCH, DJHM, DJLX, JYDATA, JYLX, JSBZ, RZBZ, DDBZ, XDHM, SSY"),
        "LOCKED+DH+JYDATA, SSY+DH+JYDATA+JYLX");
}

TableDef qrnyhzl() {
    // A customer by number within a unit (the debt box of every call): without statistics SQLite
    // takes the DH index for "HH = ? AND DH = ?" and walks every customer of the unit.
    return withLookupIndexes(
        makeTable("QRNYHZL",
                  "XH HH D, GLHH BBGLHH V20, SDHH D, JDSHH V30, DH V2, LX I, KHLX V10, KHFS V20, MC DZ V60,"
                  "DY LD V20, DHHM V75, SMSHM V20, HTBH V15, LXR V20, SRRQ V5, VIPBZ V8, XHBZ V10, LOCKED I,"
                  "BZ BZ1 V100, FKFS SHFS V4, YPFS V10, YJRQ I, SSY V10, YWJL V20, YWTC SSTC D, SSPD XJPD I,"
                  "KHDATE QYDATE YXDATA XHDATA SSDATE XJDATE JJDATE DT, YE YJ D,"
                  "YDSL YDSLLS CPSL AQCS KPSL ZPSL JPSL QPSL QPS JJSL SJSL MJSL YJSL XFJE XFJF ZSSL I,"
                  "SSR V20, CURRDATE DT,"
                  "PP{1-5} V13, DJ{1-5} ZTDJ{1-5} SSTC{1-5} N9.3, YD{1-5} QPSL{1-5} YDSLLS{1-5} I,"
                  "HXDATE{1-5} DT, HXPD{1-5} I, SDDB V20",
                  "U:XH, HH, GLHH, DH, DHHM, MC, DZ, SHFS, KHLX, DY, LX"),
        "HH+DH");
}

TableDef qrnyhzljj() {
    return makeTable("QRNYHZLJJ",
                     "XH HH D, DH V2, SPCODE V13, SPNAME V20, SL I, DJ D, ZTDJ SSTC N9.3, QPSL YDSL I,"
                     "JJBZ V10, JJDATA HXDATE DT, HXPD I, BZ V100",
                     "HH, DH");
}

TableDef qrnxtcs() {
    return makeTable("QRNXTCS",
                     "XH D, DH V2, MC DZ V60, DHHM V75, SMSHM HTTPBZ V20, HTTPIP V50, NEWBZ I, NEXTVALGLHH D,"
                     "FETIONSENDID FETIONHOSTID FETIONPASS V11, BZ{1-3} V200, BZ{4-10} V100, PAPERNAME V20,"
                     "PAPERWIDTH PAPERHEIGHT N9.2, SENDMSG V300");
}

TableDef qrnbzdm() {
    // The codes of a name in one category, for the reports that join lines or customers to their
    // code's column and rates: without it SQLite reads every code for every line. SM leads, so that
    // a list of one category keeps the order it is read in.
    return withLookupIndexes(
        makeTable("QRNBZDM",
                  "XH D, BM V20, BH I, DM V200, SM V50, BZ V200, QYBZ V4, FIELDNAME V10, DJ SSTC SSTC1 D,"
                  "ONLINEDATE V14, DJHM V20",
                  "U:XH"),
        "SM+BM");
}

TableDef ygzl() {
    return makeTable("YGZL",
                     "XH D, DM V8, SM V20, MM V128, DH V2, LB D, LX ZW V20, GLFW V200, QQ V4, GX V8,"
                     "DMONLINE ONLINE I, TEL SJ EM V20, DZ V60, HKDZ V30, SFZ V20, XB V4, CSRQ DT, FF V4,"
                     "JG V40, XL V4, ZY ZC V10, ZT SHGJ V4, RZRQ ZZRQ HTRQ LZRQ DT, LZYY V40, JJLXR V10,"
                     "LXRTEL V15, BZ V100",
                     "DH, DM, U:XH");
}

TableDef usermenu() {
    return makeTable("USERMENU",
                     "XH I, DH V2, CODE V8, NAME V20, MENUID DBGNAME V60, DBGCOL V30, DBGCOLNAME V20",
                     "DH, CODE");
}

TableDef ygzlmsg() {
    return makeTable(
        "YGZLMSG",
        "XH D, DH V2, DM FROMDM V8, FROMSM V20, FROMDATE V10, FROMTIME V8, NEWBZ I, SENDMSG V2000,"
        "HH D, GLHH DJHM V20, DHHM V15",
        "U:XH, DH, NEWBZ, DM, FROMDM");
}

TableDef qrnldls() {
    return makeTable("QRNLDLS",
                     "XH D, LDDATA DT, TIM V8, DHHM V15, DH V2, HH D, GLHH V20, SM V60, DM V8, STATUS V4,"
                     "SCTIM V8, SSY V10, DZ V60, FKFS V4, DY V20, SDXH D, SDDB V20",
                     "XH, DH, HH, DHHM");
}

TableDef qrnsp() {
    return makeTable(
        "QRNSP",
        "XH D, SPHM V20, STAT V4, PCH XYM V10, MMW V32, SPCODE V13, SPNAME V20, SL I, JE D, DH V2,"
        "HH D, GLHH V20, MC V60, DJHM DPDJHM V20, ZPDATE DT, ZPR V20, LPDATE DT, LPR V20,"
        "MPDATE DT, MPR V20, MPDH V2, SPDATE DT, SPR V20, SPDH V2, SPHH D, SPGLHH V20, SPMC V60,"
        "FPDATE DT, BZ V100",
        "U:XH, HH, GLHH, SPHM, PCH, STAT, DPDJHM, LPDATE, MPDATE, SPDATE");
}

TableDef qrntc() {
    return makeTable("QRNTC", "XH BH D, TCBH SPCODE V13, SPNAME V20, JYLX V10, SL DJ JE D, BZ V100");
}

TableDef qrnwzzdmodel() {
    return makeTable("QRNWZZDMODEL",
                     "XH D, SPCODE V13, SPNAME V20, UNIT V2, MODEL V20, LB V6, TM TYSPCODE V13, DJ JJ PFJJ D,"
                     "AQKC BH I, BZ V100, BBCOL1 BBCOL2 BBCOL9 BBCOL11 BBCOL12 BBCOL13 BBCOL14 I,"
                     "BBTITLE1 BBTITLE2 BBTITLE9 BBTITLE11 BBTITLE12 BBTITLE13 BBTITLE14 V20,"
                     "NQTCDC NQTCMT WQTCDC WQTCMT NQTCDCKT NQTCMTKT WQTCDCKT WQTCMTKT D",
                     "U:SPCODE, U:XH");
}

TableDef qrnwzzdmodelbom() {
    return makeTable("QRNWZZDMODELBOM",
                     "XH D!, BH I, SPCODE V13, SPNAME V20, UNIT V2, MODEL V20, SPCODEBOM V13, SPNAMEBOM V20,"
                     "SL N9.2");
}

}  // namespace

QVector<TableDef> coreTables() {
    return {
        qrnldzl(),
        qrnyhzl(),
        qrnyhzljj(),
        qrnxtcs(),
        qrnbzdm(),
        ygzl(),
        usermenu(),
        ygzlmsg(),
        qrnldls(),
        qrnsp(),
        qrntc(),
        qrnwzzdmodel(),
        qrnwzzdmodelbom(),
        makeTable("TABLECOLUMN", "XH D, TNAME CNAME V30, CLABEL V40, COLTYPE V10"),
        makeTable("DUAL", "GID D"),
        // Lines deleted from QRNLDZL keep their shape here.
        makeTable("QRNLDZLDELLOG", kLdzlColumns),
    };
}

}  // namespace qrn::schema
