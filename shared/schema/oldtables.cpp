/*
 * Holds the two earlier editions as constant table definitions and hands them out whole or one
 * table at a time. Both lists are built together at the first request and then shared by every
 * caller. A lookup by name walks the list of the chosen edition and returns a pointer into it, so
 * callers read the shared definitions and own nothing.
 */
#include "oldtables.h"

namespace qrn::schema {

namespace {

// First edition: goods are code rows of QRNBZDM (XM = 'XM'); customers carry their brands in
// PP/PP1, their lent items in QRNYHZLJJ and their counts split in two columns.
QVector<TableDef> firstEdition() {
    return {
        makeTable("QRNBZDM", "XH D, XM V20, DM V20, SM V50, BY1 V20"),
        makeTable("QRNYHZL",
                  "HH V20, DHHM V75, LX V4, MC DZ V60, DY V20, BZ V100, KHDATE XJDATE SSDATE JJDATE DT,"
                  "XB V10, BY1 BY2 BY3 V20, BY6 PAR D, ENDDATA DT, XJPD SSPD JJSL I, PP PP1 V13, DJ DJ1 D,"
                  "KPSL1 KPSL2 ZPSL1 ZPSL2 JPSL1 JPSL2 XCSL I, YJ YE D"),
        makeTable("QRNYHZLJJ", "HH V20, XM V20, DJ D, BZ V100"),
    };
}

// Second edition: the current names, four price slots PP..PP3, no call status.
QVector<TableDef> secondEdition() {
    // The string pieces of a definition are joined by the compiler without a separator, so a piece
    // that another follows must end in a comma; without it the last type and the next column name,
    // as in "DT" and "LXR", would fuse into one word.
    return {
        makeTable("QRNWZZDMODEL",
                  "XH D, MODEL V10, SPCODE V13, SPNAME V20, UNIT V10, LB V20, DJ AQKC D,"
                  "BBCOL1 BBCOL2 BBCOL9 BBCOL11 BBCOL12 BBCOL13 V20,"
                  "BBTITLE1 BBTITLE2 BBTITLE9 BBTITLE11 BBTITLE12 BBTITLE13 V20"),
        makeTable("QRNYHZL",
                  "HH D, GLHH V20, DH V2, DHHM V75, SMSHM V20, MC DZ V60, DY V20, LX I, FKFS V4, KHLX V10,"
                  "LXR V20, SSTC YWTC D, YWJL SSR V20, YPFS V10, KHDATE XHDATA XJDATE SSDATE JJDATE DT,"
                  "XJPD SSPD JJSL I, HTBH V15, KPSL CPSL ZPSL JPSL YDSL ZSSL QPSL I, YJ YE D, BZ V100,"
                  "PP PP1 PP2 PP3 V13, DJ DJ1 DJ2 DJ3 D"),
        makeTable("QRNLDZL",
                  "XH HH D, DH V2, DJHM XDHM V20, DHHM V15, GLHH V20, MC V60, JYDATA DT, TIM V8,"
                  "SPCODE SPCODEH SPCODE1 V13, SPNAME SPNAMEH V20, SL SL1 I, DJ JE ZJE SS TC JKE D,"
                  "RZBZ JSBZ PRINTBZ LOCKED I, JSR SSY V10, JYLX V10, FKFS V4, DJLX V2, DJLXSM V20,"
                  "BZ V100, VIPBZ V8, UNIT V10, PCH V10, SPHMFROM SPHMTO V20"),
        makeTable("QRNLDLS",
                  "XH D, DH V2, HH D, GLHH V20, DHHM V15, LDDATA DT, TIM V8, SM V60, DM V8, DZ V60,"
                  "STATUS V4"),
    };
}

}  // namespace

const QVector<TableDef>& oldEditionTables(OldEdition e) {
    static const QVector<TableDef> first = firstEdition();
    static const QVector<TableDef> second = secondEdition();
    return e == OldEdition::First ? first : second;
}

// The pointer stays valid for the rest of the run because the list behind it is static. Case is
// ignored, so "qrnldzl" finds QRNLDZL.
const TableDef* oldEditionTable(OldEdition e, const QString& name) {
    for (const TableDef& t : oldEditionTables(e))
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

}  // namespace qrn::schema
