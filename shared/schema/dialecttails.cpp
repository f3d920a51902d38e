/*
 * Supplies fixed statements for InterBase and Oracle databases, as texts that the caller runs. The
 * functions share no state. The InterBase tail first declares the external functions and then
 * edits column domains in the system table RDB$FIELDS; the Oracle parts widen two columns and
 * gather optimizer statistics.
 */
#include "dialecttails.h"

#include <utility>

namespace qrn::schema {

namespace {

// One SQL function bound to a library routine. Two SQL names may share an entry: f_FindSubStr and
// f_FindSubStrLong both call FindSubStr and differ only in the declared length of the first text,
// 254 against 4096.
struct ExternalFunction {
    const char* name;
    // Pasted unchanged after the name. FREE_IT has the server release the memory that the routine
    // allocated for its result, so dropping it would leak on each call.
    const char* signature;  // parameters and result
    const char* entry;
};

// String functions of FreeUDFLib that the InterBase forms of the programs' SQL call.
const ExternalFunction kFreeUdf[] = {
    {"f_Character", "INTEGER RETURNS CSTRING(2) FREE_IT", "Character"},
    {"f_CRLF", "RETURNS CSTRING(3) FREE_IT", "CRLF"},
    {"f_FindSubStr", "CSTRING(254), CSTRING(254) RETURNS INTEGER BY VALUE", "FindSubStr"},
    {"f_FindSubStrLong", "CSTRING(4096), CSTRING(254) RETURNS INTEGER BY VALUE", "FindSubStr"},
    {"f_StringLength", "CSTRING(254) RETURNS INTEGER BY VALUE", "StringLength"},
    {"f_StringLengthLong", "CSTRING(4096) RETURNS INTEGER BY VALUE", "StringLength"},
    {"f_LTrim", "CSTRING(254) RETURNS CSTRING(254) FREE_IT", "LTrim"},
    {"f_RTrim", "CSTRING(254) RETURNS CSTRING(254) FREE_IT", "RTrim"},
    {"f_Trim", "CSTRING(254) RETURNS CSTRING(254) FREE_IT", "Trim"},
    {"f_FindWord", "CSTRING(254), INTEGER RETURNS CSTRING(254) FREE_IT", "FindWord"},
    {"f_FindNthWord", "CSTRING(254), INTEGER RETURNS CSTRING(254) FREE_IT", "FindNthWord"},
    {"f_WordCount", "CSTRING(254) RETURNS INTEGER BY VALUE", "WordCount"},
    {"f_Left", "CSTRING(254), INTEGER RETURNS CSTRING(254) FREE_IT", "Left"},
    {"f_Mid", "CSTRING(254), INTEGER, INTEGER RETURNS CSTRING(254) FREE_IT", "Mid"},
    {"f_Right", "CSTRING(254), INTEGER RETURNS CSTRING(254) FREE_IT", "Right"},
    {"f_LineWrap", "CSTRING(254), INTEGER, INTEGER RETURNS CSTRING(254) FREE_IT", "LineWrap"},
    {"f_PadLeft", "CSTRING(254), CSTRING(254), INTEGER RETURNS CSTRING(254) FREE_IT", "PadLeft"},
    {"f_PadRight", "CSTRING(254), CSTRING(254), INTEGER RETURNS CSTRING(254) FREE_IT", "PadRight"},
    {"f_ProperCase", "CSTRING(254) RETURNS CSTRING(254) FREE_IT", "ProperCase"},
    {"f_StripString", "CSTRING(254), CSTRING(254) RETURNS CSTRING(254) FREE_IT", "StripString"},
    {"f_StripStringHold", "CSTRING(254), CSTRING(254) RETURNS CSTRING(254) FREE_IT", "StripStringHold"},
    {"f_GenerateHash", "CSTRING(254) RETURNS CSTRING(64) FREE_IT", "GenerateHash"},
};

// For f_Left the text reads: DECLARE EXTERNAL FUNCTION f_Left CSTRING(254), INTEGER RETURNS
// CSTRING(254) FREE_IT ENTRY_POINT 'Left' MODULE_NAME 'FreeUDFLib.dll'. Nothing is escaped, so
// entry and module must not contain an apostrophe.
QString declare(const ExternalFunction& f, const char* module) {
    return QStringLiteral("DECLARE EXTERNAL FUNCTION %1 %2 ENTRY_POINT '%3' MODULE_NAME '%4'")
        .arg(QLatin1String(f.name), QLatin1String(f.signature), QLatin1String(f.entry),
             QLatin1String(module));
}

// InterBase itself hands out RDB$ numbers as columns are created without a named domain, so these
// numbers fit only a database whose columns were created in the matching order.
QStringList domainNames() {
    QStringList out;
    // Both bounds are included: 7 + 5 + 3 + 3 = 18 names, from RDB$3355 to RDB$2772.
    for (auto [lo, hi] : {std::pair{3355, 3361}, {3371, 3375}, {647, 649}, {2770, 2772}})
        for (int n = lo; n <= hi; ++n) out << QStringLiteral("RDB$%1").arg(n);
    return out;
}

}  // namespace

// GEN_ID draws a new number for each row, so the filled keys differ. Rows that already have a key
// are left alone, which makes a second run harmless. The generator genxh must exist beforehand.
QStringList interbaseKeyFills() {
    return {QStringLiteral("UPDATE YGZL SET XH = GEN_ID(genxh, 1) WHERE XH IS NULL"),
            QStringLiteral("UPDATE USERMENU SET XH = GEN_ID(genxh, 1) WHERE XH IS NULL")};
}

QStringList interbaseTail() {
    QStringList out;
    for (const auto& f : kFreeUdf) out << declare(f, "FreeUDFLib.dll");
    // nvl and decode carry the names of Oracle built-ins but come from a module of their own, with
    // fixed arguments: nvl takes two integers, decode exactly four doubles.
    out << declare({"nvl", "INTEGER, INTEGER RETURNS INTEGER BY VALUE", "nvl"}, "wpqrnudflib.dll");
    out << declare({"decode",
                    "DOUBLE PRECISION, DOUBLE PRECISION, DOUBLE PRECISION, DOUBLE PRECISION "
                    "RETURNS DOUBLE PRECISION BY VALUE",
                    "decode"},
                   "wpqrnudflib.dll");
    // The field length counts bytes and the character length characters; equal values suit a
    // character set of one byte per character.
    out << QStringLiteral(
        "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH = 50, RDB$CHARACTER_LENGTH = 50 WHERE RDB$FIELD_NAME = "
        "'RDB$3954'");
    for (const auto& d : domainNames()) {
        // Type 27 is InterBase's code for DOUBLE PRECISION, which takes 8 bytes; a number has no
        // character length, hence the NULL.
        out << QStringLiteral(
                   "UPDATE RDB$FIELDS SET RDB$FIELD_TYPE = 27, RDB$FIELD_LENGTH = 8, "
                   "RDB$CHARACTER_LENGTH = NULL WHERE RDB$FIELD_NAME = '%1'")
                   .arg(d);
        // A NUMERIC domain stores its decimals as a negative scale, such as -2 for two places,
        // which must not remain on a double.
        out << QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = 0 WHERE RDB$FIELD_NAME = '%1'").arg(d);
    }
    return out;
}

QStringList oracleTail() {
    // Both widths match the V50 of these columns in the core table definitions.
    return {QStringLiteral("ALTER TABLE QRNBZDM MODIFY SM VARCHAR2(50)"),
            QStringLiteral("ALTER TABLE QRNXTCS MODIFY HTTPIP VARCHAR2(50)")};
}

QStringList oracleStatistics() {
    // Each table with the suffixes of its indexes, kept by hand: an index added to a definition is
    // not analyzed until it is listed here. A suffix joins the column names without a separator,
    // so SPCODE+DH+PCDATA becomes QRNWZZDDATA_SPCODEDHPCDATA.
    const std::pair<const char*, const char*> tables[] = {
        {"QRNYHZL", "XH HH DH GLHH DHHM MC DZ SHFS KHLX DY LX"},
        {"QRNSP", "XH HH GLHH SPHM PCH STAT DPDJHM MPDATE LPDATE SPDATE"},
        {"QRNLDZL", "XH HH DH PCH DJHM DJLX JYDATA JYLX JSBZ RZBZ DDBZ XDHM SSY"},
        {"QRNWZZDDATA", "XH SPCODEDHPCDATA DHPCDATA DH"},
    };
    QStringList out;
    for (const auto& [table, indexes] : tables) {
        // COMPUTE reads the whole table for exact figures, while the index statements only take a
        // sample.
        out << QStringLiteral("ANALYZE TABLE %1 COMPUTE STATISTICS").arg(QLatin1String(table));
        for (const auto& ix : QString::fromLatin1(indexes).split(QLatin1Char(' ')))
            out << QStringLiteral("ANALYZE INDEX %1_%2 ESTIMATE STATISTICS").arg(QLatin1String(table), ix);
    }
    return out;
}

}  // namespace qrn::schema
