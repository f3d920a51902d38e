/*
 * Answers which grants and denied columns apply to the current user, and edits the USERMENU rows
 * behind them. The checks read the shared data module and pstr_user, while DefRight has two
 * datasets of its own. There whichone must load the right's rows, and loadStaff or loadStaffOfUnit
 * the staff, before grant can combine them. A grant is saved at once, but removals wait for save.
 */
#include "rightsmodel.h"

#include <QDeadlineTimer>
#include <QThread>

#include "dataaccess.h"
#include "definevar.h"
#include "logintexts.h"
#include "messenger.h"
#include "qrndm.h"
#include "settings.h"

namespace qrn::client {

namespace {

const QString kUsermenuProvider = QStringLiteral("PUsermenu");
const QString kStaffProvider = QStringLiteral("PQrnygzl");
}  // namespace

bool isControlAdmin(const QString& dm) { return isAdminCode(dm); }

bool isColumnAdmin(const QString& dm) {
    return dm.contains(QLatin1String("EDITOR")) || dm == QLatin1String("ADMIN");
}

// Also answers false while the data module does not exist, so it can be asked before holdsGrant,
// which uses the module without that test.
bool rightsSetOpen() { return frmqrndm && frmqrndm->CdsUsermenu.active(); }

bool holdsGrant(const QString& menuid) {
    // Administrators pass before the rights set is touched, so they need neither an open set nor a
    // row in it.
    if (isControlAdmin(pstr_user.DM)) return true;
    ClientDataSet& u = frmqrndm->CdsUsermenu;
    if (!u.active()) return false;
    // loadusermenu opens this set with a packet size of one, so the remaining rows must be fetched
    // before the loop relies on recordCount.
    u.fetchAll();
    for (int r = 0; r < u.recordCount(); ++r)
        if (u.value(r, QStringLiteral("MENUID")).toString() == menuid) return true;
    return false;
}

QStringList deniedFields(const QString& gridName, const QString& code) {
    QString sql =
        QStringLiteral("SELECT DBGCOL, DBGCOLNAME FROM USERMENU WHERE MENUID = :code AND DBGNAME = :grid");
    QVariantMap p{{QStringLiteral("code"), code}, {QStringLiteral("grid"), gridName}};
    // For a column administrator the code condition is left out, so rows of several staff members
    // can name the same field and it then appears more than once in the result.
    if (!isColumnAdmin(pstr_user.DM)) {
        sql += QStringLiteral(" AND CODE = :dm");
        p.insert(QStringLiteral("dm"), pstr_user.DM);
    }
    QStringList fields;
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    if (Openwithsql(t, sql, p)) {
        t.fetchAll();
        for (t.first(); !t.eof(); t.next()) {
            const QString f = t.text(QStringLiteral("DBGCOLNAME")).trimmed();
            if (f.size() >= 2) fields << f;
        }
    }
    // This dataset is shared, for example with loadygzl, so no filter may stay behind on it.
    t.setFiltered(false);
    t.setFilter(QString());
    return fields;
}

QString rightsEditorTitle(const QString& caption) {
    return QStringLiteral("定义:'") + caption + QStringLiteral("'权限");
}

// The data module must exist before a DefRight is built, since both datasets are tied to its
// server object.
DefRight::DefRight() {
    rows.setRemote(&frmqrndm->server());
    rows.setProviderName(kUsermenuProvider);
    staff.setRemote(&frmqrndm->server());
    staff.setProviderName(kStaffProvider);
}

void DefRight::whichone(const QString& id, const QString& grid, const QString& pos, const QString& fld,
                        const QString& mode) {
    menuid = id;
    gridName = grid;
    position = pos.trimmed().isEmpty() ? QStringLiteral("0") : pos;
    field = fld;
    columnMode_ = mode == QLatin1String("yes");
    // A column denial is narrowed to one grid and field, whereas a control grant is looked up by
    // MENUID alone. grant relies on this when it searches the loaded rows for a duplicate.
    if (columnMode_)
        Openwithsql(rows,
                    QStringLiteral(
                        "SELECT * FROM USERMENU WHERE MENUID = :id AND DBGNAME = :grid AND DBGCOLNAME = :f"),
                    {{QStringLiteral("id"), menuid},
                     {QStringLiteral("grid"), gridName},
                     {QStringLiteral("f"), field}});
    else
        Openwithsql(rows, QStringLiteral("SELECT * FROM USERMENU WHERE MENUID = :id"),
                    {{QStringLiteral("id"), menuid}});
}

void DefRight::loadStaff() {
    QString sql =
        QStringLiteral("SELECT * FROM YGZL WHERE LB = 0 AND DM <> 'ADMIN' AND DM NOT LIKE 'EDITOR%'");
    QVariantMap p;
    if (setting(QStringLiteral("呼叫中心")) != QStringLiteral("服务器")) {
        sql += QStringLiteral(" AND DH = :dh");
        p.insert(QStringLiteral("dh"), pstr_user.DH);
    }
    Openwithsql(staff, sql + QStringLiteral(" ORDER BY DM"), p);
}

// Unlike loadStaff, this query does not leave out the ADMIN and EDITOR codes. It sorts by unit
// first because a blank unit lists the staff of all units together.
void DefRight::loadStaffOfUnit(const QString& unit) {
    QString sql = QStringLiteral("SELECT * FROM YGZL WHERE LB = 0");
    QVariantMap p;
    if (!unit.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND DH = :dh");
        p.insert(QStringLiteral("dh"), unit.trimmed());
    }
    Openwithsql(staff, sql + QStringLiteral(" ORDER BY DH, DM"), p);
}

bool DefRight::grant() {
    if (!staff.active() || staff.isEmpty() || !rows.active()) return false;
    const QString dh = staff.text(QStringLiteral("DH"));
    const QString dm = staff.text(QStringLiteral("DM"));
    // Unit, staff code and MENUID together identify a holder, so the same code in another unit is
    // no duplicate. Grid and field need no test in column mode, since whichone loaded only rows of
    // that column.
    for (int r = 0; r < rows.recordCount(); ++r) {
        if (rows.value(r, QStringLiteral("DH")).toString() == dh &&
            rows.value(r, QStringLiteral("CODE")).toString() == dm &&
            rows.value(r, QStringLiteral("MENUID")).toString() == menuid) {
            // Serves as a notice only; the answer makes no difference.
            askyesno(kAlreadyDefined, kWarningCaption);
            return false;
        }
    }
    // The new row joins the staff member's unit, code and name with the right set by whichone.
    // loadusermenu later selects by the same CODE and DH, so both must be filled for the grant to
    // reach its user.
    rows.append();
    rows.setValue(QStringLiteral("XH"), getnextval(QStringLiteral("genxh")));
    rows.setValue(QStringLiteral("DH"), dh);
    rows.setValue(QStringLiteral("CODE"), dm);
    rows.setValue(QStringLiteral("NAME"), staff.text(QStringLiteral("SM")));
    rows.setValue(QStringLiteral("MENUID"), menuid);
    rows.setValue(QStringLiteral("DBGCOL"), position);
    rows.setValue(QStringLiteral("DBGNAME"), gridName);
    rows.setValue(QStringLiteral("DBGCOLNAME"), field);
    rows.post();
    savecds(rows);
    return true;
}

void DefRight::grantAll() {
    // grant works on the current staff row, so moving the cursor is what selects the next person.
    // Grants made before a stop stay stored, since each call saves its own row.
    for (staff.first(); !staff.eof(); staff.next())
        if (!grant()) return;
}

void DefRight::removeCurrent() {
    if (rows.active() && !rows.isEmpty()) rows.deleteRecord();
}

void DefRight::removeAll() {
    // Each row is deleted through the change log, so that "保存" removes them from the table.
    if (!rows.active()) return;
    rows.first();
    while (!rows.isEmpty()) rows.deleteRecord();
}

// Without an open row set there is nothing to store, and that counts as success.
bool DefRight::save() { return rows.active() ? savecds(rows) : true; }

bool verifyAdminPassword(const QString& typed) {
    // The server compares the typed text with the stored hashes of the "EDITOR" and "ADMIN" rows.
    wire::PasswordRequest r;
    r.action = QStringLiteral("verifyadmin");
    r.password = typed.trimmed();
    // A refusal of a moment (another check of this address runs, the short delay after a failure)
    // is waited out; a longer one counts as a wrong password.
    const QDeadlineTimer until(3000);
    // Each round asks the server anew. A negative wait marks a final answer; otherwise the wait
    // must fit into what is left of the three seconds. A wait of 1 with 2500 ms left sleeps a
    // second and asks again, while with 900 ms left it ends the loop. The sleep blocks the calling
    // thread.
    for (;;) {
        QString result;
        // A call that fails gives false just as a wrong password does, so the caller cannot tell
        // the two apart.
        if (!frmqrndm->server().password(r, &result)) return false;
        const int wait = loginRetrySeconds(result);
        if (wait < 0 || until.remainingTime() < wait * 1000) return result == kResultYes;
        // A wait of 0 still pauses 50 ms, so that the loop does not flood the server with
        // requests.
        QThread::msleep(wait > 0 ? wait * 1000 : 50);
    }
}

}  // namespace qrn::client
