/*
 * Loads the lists that the forms work with from the server into memory. For codes, staff and
 * products one query fills a master dataset, and copyInto hands its rows to lists that can each be
 * filtered on their own; packages, rights and units are opened directly. pstr_user must be filled
 * before the staff, rights and unit loads, which select by it. Two function slots let other code
 * install the code-table form and the receiver of a picked phrase.
 */
#include "sessionlists.h"

#include "dataaccess.h"
#include "definevar.h"
#include "dialect.h"
#include "gbktext.h"
#include "qrndm.h"
#include "settings.h"

namespace qrn::client {

namespace {

// Texts joined in SQL. Both engines behind the server join with "||" (the "MDB" form "+" adds
// numbers there), and NULL in any part gives NULL as it does with "+".
QString joined(const QStringList& parts) { return sqlConcat(SqlEngine::SQLite, parts); }

// The text goes between the quotes unescaped, so it must not contain a quote itself.
QString sep(const char* s) { return QStringLiteral("'") + QString::fromUtf8(s) + QStringLiteral("'"); }

// Stops at the first list that fails: those before it already hold the new rows, those after it
// keep their old ones.
bool copyInto(const ClientDataSet& master, std::initializer_list<ClientDataSet*> lists) {
    for (ClientDataSet* l : lists)
        if (!l->copyDataFrom(master)) return false;
    return true;
}

// A static inside the function is created on first use, so the opener can be installed at any
// time, even during static initialisation.
std::function<void(const QString&)>& codeTableOpener() {
    static std::function<void(const QString&)> f;
    return f;
}

}  // namespace

void loadbzdm() {
    Tfrmqrndm& dm = *frmqrndm;
    // SMSM is the label built from code, name and remark: DM 01, SM Cash and BZ daily give "01 :
    // Cash : daily".
    const QString sql =
        QStringLiteral("SELECT BH, ") +
        joined({QStringLiteral("DM"), sep(" : "), QStringLiteral("SM"), sep(" : "), QStringLiteral("BZ")}) +
        QStringLiteral(" AS SMSM, BM, SM, DM, QYBZ, DJ, SSTC FROM QRNBZDM ORDER BY XH");
    if (!Openwithsql(dm.CdsQrnbzdm, sql)) return;
    const ClientDataSet& m = dm.CdsQrnbzdm;
    if (!copyInto(m, {&dm.cds_fy, &dm.cds_dy, &dm.cds_ld, &dm.cds_khlx})) return;
    // cds_pc gets its own query instead of a copy because it holds only the PC.INI rows, with all
    // their columns. readconfig searches it, so a setting is found only after this step. If it
    // fails, the lists below keep their former rows.
    if (!Openwithsql(dm.cds_pc, QStringLiteral("SELECT * FROM QRNBZDM WHERE BM = 'PC.INI'"))) return;
    if (!copyInto(m, {&dm.cdsdy, &dm.cdsld, &dm.cdskhlx, &dm.cds_khfs, &dm.cds_clzl, &dm.cds_sstc,
                      &dm.cds_lsdj, &dm.cds_bm, &dm.cds_zw, &dm.cds_jylxjh, &dm.cds_jylx}))
        return;
    // The filter is set before the copy, so it is already in place when the rows arrive.
    dm.cds_jylxqt.setFilter(jylxqtFilter());
    dm.cds_jylxqt.setFiltered(true);
    copyInto(m, {&dm.cds_jylxqt, &dm.cds_jylxxj, &dm.cds_jylxfy, &dm.cds_jylxyh, &dm.cds_jylxcl_gc,
                 &dm.cds_jylxcp_gc, &dm.cds_jylxkt_gc, &dm.cds_jylxqt_gc, &dm.cds_jylxjh_gc, &dm.cds_fkfs});
}

QString loadygzl() {
    Tfrmqrndm& dm = *frmqrndm;
    ClientDataSet& t = dm.CdsQrntemp1;
    // The whole staff table is wanted in one packet, because the lists are copied from what this
    // dataset holds.
    t.setPacketRecords(-1);
    Openwithsql(t, QStringLiteral("SELECT ") +
                       joined({QStringLiteral("DM"), sep(" : "), QStringLiteral("SM")}) +
                       QStringLiteral(" AS SMSM, DM, SM, LX, ZW, DH FROM YGZL ORDER BY DH, DM"));
    t.last();
    QString err;
    if (!copyInto(t, {&dm.cds_ywy, &dm.cdsywy, &dm.cdsjsr, &dm.cds_jsr, &dm.cdszrr, &dm.cds_zrr, &dm.cdsjsy,
                      &dm.cds_jsy}))
        err = dm.cds_ywy.lastError();
    // Skipped after an earlier failure, so that the first error is the one returned.
    if (err.isEmpty()) {
        // With this setting on, both lists get a filter made from the operator's unit before they
        // are filled. Otherwise their filters are left as they are.
        if (setting(QStringLiteral("统一送水员")) == QLatin1String("1")) {
            for (ClientDataSet* l : {&dm.cdsssy, &dm.cds_ssy}) {
                l->setFilter(ssyFilter(true, pstr_user.DH));
                l->setFiltered(true);
            }
        }
        if (!copyInto(t, {&dm.cdsssy, &dm.cds_ssy})) err = dm.cdsssy.lastError();
    }
    // Reached after a failure too: the dataset is shared, so it must not stay open or keep the
    // unlimited packet size.
    t.setPacketRecords(20);
    t.close();
    return err;
}

void loadwzzd() {
    Tfrmqrndm& dm = *frmqrndm;
    ClientDataSet& w = dm.cds_wzzd;
    const QString sm = joined({QStringLiteral("SPCODE"), sep(" : "), QStringLiteral("SPNAME"), sep(" :  "),
                               QStringLiteral("UNIT"), sep(" : "), QStringLiteral("MODEL")});
    w.setPacketRecords(-1);
    // When the query fails the function ends before copying, so the product lists keep their
    // earlier rows.
    if (!Openwithsql(w,
                     QStringLiteral("SELECT BH, SPCODE, SPNAME, ") + sm +
                         QStringLiteral(" AS SM, UNIT, LB, TM, MODEL, DJ, JJ, PFJJ, NQTCDC FROM QRNWZZDMODEL "
                                        "ORDER BY BH, SPCODE")))
        return;
    copyInto(w, {&dm.cds_wzzdss, &dm.cds_wzzdfy, &dm.cds_wzzdxj, &dm.cds_wzzdcl_gc, &dm.cds_wzzdcp_gc,
                 &dm.cds_wzzdkt_gc, &dm.cds_wzzdqt_gc});
}

void loadtc() {
    Openwithsql(
        frmqrndm->cds_qrntc,
        QStringLiteral("SELECT TCBH, ") + joined({QStringLiteral("TCBH"), sep(" : "), QStringLiteral("BZ")}) +
            QStringLiteral(
                " AS SM, BZ AS SMSM, JYLX, BZ, SL, DJ, JE FROM QRNTC WHERE BH = 1 ORDER BY TCBH, BH"));
}

QString loadusermenu() {
    ClientDataSet& u = frmqrndm->CdsUsermenu;
    // One row per packet keeps the opening quick; holdsGrant fetches the rest when it first needs
    // them.
    u.setPacketRecords(1);
    if (Openwithsql(u, QStringLiteral("SELECT * FROM USERMENU WHERE CODE = :code AND DH = :dh"),
                    {{QStringLiteral("code"), pstr_user.DM}, {QStringLiteral("dh"), pstr_user.DH}}))
        return {};
    return u.lastError();
}

QStringList glfwUnits(const QString& glfw) {
    QStringList out;
    // Blanks are trimmed before the quotes are removed, since a leading blank would hide the
    // quote, and again afterwards for blanks inside them. "'01', ' 02 ',''" gives 01 and 02; the
    // empty pair of quotes is dropped.
    for (QString c : glfw.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        c = c.trimmed();
        if (c.startsWith(QLatin1Char('\''))) c.remove(0, 1);
        if (c.endsWith(QLatin1Char('\''))) c.chop(1);
        if (!c.trimmed().isEmpty()) out << c.trimmed();
    }
    return out;
}

void loadxtcs() {
    Tfrmqrndm& dm = *frmqrndm;
    QString where;
    QVariantMap params;
    // For an administrator, or a GLFW with a length of at most two, where stays empty and every
    // unit is loaded.
    if (!isAdminCode(pstr_user.DM) && gbkLength(pstr_user.GLFW) > 2) {
        QStringList marks;
        const QStringList units = glfwUnits(pstr_user.GLFW);
        // Each unit becomes a bound parameter, so its text never enters the SQL: '01','02' gives
        // DH IN (:dh0,:dh1). If no unit is left, the list holds one empty text instead, because an
        // empty pair of brackets is not valid in standard SQL.
        for (int i = 0; i < units.size(); ++i) {
            const QString name = QStringLiteral("dh%1").arg(i);
            marks << QLatin1Char(':') + name;
            params.insert(name, units[i]);
        }
        where = QStringLiteral(" WHERE DH IN (") +
                (marks.isEmpty() ? QStringLiteral("''") : marks.join(QLatin1Char(','))) + QLatin1Char(')');
    }
    // Both sets share one condition and one parameter map, so they list the same units.
    const struct {
        ClientDataSet* ds;
        QString select;
    } sets[] = {
        {&dm.cds_xtcs, QStringLiteral("SELECT DH, ") +
                           joined({QStringLiteral("DH"), sep(":"), QStringLiteral("MC")}) +
                           QStringLiteral(" AS MCMC, NEWBZ FROM QRNXTCS")},
        {&dm.CdsQrnxtcs, QStringLiteral("SELECT * FROM QRNXTCS")},
    };
    for (const auto& s : sets)
        if (!Openwithsql(*s.ds, s.select + where + QStringLiteral(" ORDER BY DH"), params)) return;
    // The cursors move to the operator's own unit only once both sets are open.
    for (const auto& s : sets) s.ds->locate(QStringLiteral("DH"), {pstr_user.DH});
}

void showbzdm(const QString& category, const QString& caption) {
    // The category travels through this global, since the opener receives only the caption; it
    // must therefore be set before the call.
    pstr_bbdm.BBDM = category;
    // The opener has to return after the form is closed, or the reload below would miss what was
    // edited there.
    if (codeTableOpener()) codeTableOpener()(caption);
    loadbzdm();
}

void setCodeTableFormOpener(std::function<void(const QString& caption)> open) {
    codeTableOpener() = std::move(open);
}

namespace {
std::function<void(const QString&)>& phraseTarget() {
    static std::function<void(const QString&)> t;
    return t;
}
}  // namespace

// The target stays installed until it is replaced, so whatever it captures must live that long;
// passing an empty function removes it.
void setSmsPhraseTarget(std::function<void(const QString& phrase)> target) {
    phraseTarget() = std::move(target);
}
// Returns a reference to the slot itself, so a target installed later is seen through it. Test it
// before calling, since calling an empty std::function throws.
const std::function<void(const QString& phrase)>& smsPhraseTarget() { return phraseTarget(); }

}  // namespace qrn::client
