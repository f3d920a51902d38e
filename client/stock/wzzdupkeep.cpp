// The upkeep of the station day book in its form: the initial stock entry, the initial day,
// deleting a day, locking and unlocking days, re-chaining the days after a day, saving and
// deleting rows.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include "clientdataset.h"
#include "dataaccess.h"
#include "daylocks.h"
#include "definevar.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportpanel.h"
#include "reportperiod.h"
#include "sqltext.h"
#include "wzzd.h"
#include "wzzdcolumns.h"
#include "wzzdsql.h"

namespace qrn::client {

namespace {

ClientDataSet& daybook() { return frmqrndm->CdsQrnwzzd; }

// These captions double as state: btnwzzdmodelinitClick compares the button's text with
// kSetInitDay to choose between setting and cancelling.
const QString kSetInitDay = QStringLiteral("设置本日为初始日");
const QString kCancelInitDay = QStringLiteral("取消本日初始日");
const QString kPostedRefusal = QStringLiteral("不能删除,本日有入账记录,请取消本日所有入账记录! ");
const QString kDeleted = QStringLiteral("删除成功! ");

// A failed call returns the server object's error text in place of an answer. Callers compare with
// kResultYes, so a failure and a refusal take the same path.
QString remotecall(const QString& method, const QStringList& args) {
    QString r;
    if (!frmqrndm->server().call(method, args, &r)) return frmqrndm->server().error();
    return r;
}

// The unit condition of the statements exesql runs (it takes no parameters); no unit: no row.
QString unitwhere(const QString& unit, bool none) {
    return none ? QStringLiteral("1 = 0") : QStringLiteral("DH = ") + sqlLiteral(unit);
}

// The posted transaction rows of the unit on the day; -1 when they could not be counted.
int postedrows(const QString& unit, bool none, const QDate& day) {
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    // The day is a half-open span, so rows with a time of day count too: for the 5th, from the
    // start of the 5th up to but not including the start of the 6th.
    QString sql = QStringLiteral("SELECT COUNT(*) AS HS FROM QRNLDZL WHERE ") +
                  (none ? QStringLiteral("1 = 0") : QStringLiteral("DH = :dh")) +
                  QStringLiteral(" AND JYDATA >= :d0 AND JYDATA < :d1 AND RZBZ = 3");
    QVariantMap p{{QStringLiteral("d0"), day}, {QStringLiteral("d1"), day.addDays(1)}};
    // The value is bound only when the text holds :dh; the "1 = 0" form has no such placeholder.
    if (!none) p.insert(QStringLiteral("dh"), unit);
    // COUNT(*) gives one row even when nothing matches, so an empty set means failure and not a
    // count of 0.
    if (!Openwithsql(t, sql, p) || t.isEmpty()) return -1;
    return t.value(QStringLiteral("HS")).toInt();
}

QString deleteday(const QString& unit, bool none, const QDate& day) {
    return callexesql(QStringLiteral("DELETE FROM QRNWZZDDATA WHERE PCDATA = ") + sqlLiteral(daytext(day)) +
                      QStringLiteral(" AND ") + unitwhere(unit, none));
}

}  // namespace

// Prepares the grid for the initial entry of one day and loads it. Caption, editability and column
// visibility are set first, then the server is asked to initialise the day, and only then are the
// rows selected, so the load sees what that call changed. If the call fails, a message appears and
// the load still runs.
void Tfrmwzzd::pclrquery() {
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    const QString unit = chosenunit();
    const WzzdStatement init = wzzdinitdays(unit);
    const bool found = Openwithsql(t, init.sql, init.params) && !t.isEmpty();
    lab_initpcdata->setText(
        QStringLiteral("初始日是:") +
        (found ? t.value(QStringLiteral("PCDATA")).toString().trimmed() : QStringLiteral("未设初始日")));
    // Resets the caption left by the day shown before; the end of the method switches it back if
    // the loaded day is flagged.
    btnwzzdmodelinit->setText(kSetInitDay);
    // Whether cells can be edited follows the enabled state of the save button.
    editable(*DBG_wzzd, btnwzzdmodelsave->isEnabled());
    if (btnwzzdmodelsave->isEnabled()) DBG_wzzd->setReadOnly(false);
    DBG_wzzd->setFooterVisible(true);

    // A station shows its twelve closing columns, a works unit its goods and bucket closings.
    const ClientDataSet& u = frmqrndm->cds_xtcs;
    // The current row of cds_xtcs decides: a DH beginning with '@' is a works unit. With the set
    // closed or empty the station layout is used.
    const bool works = u.active() && !u.isEmpty() &&
                       u.value(QStringLiteral("DH")).toString().trimmed().startsWith(QLatin1Char('@'));
    for (const QString& f : wzzdclosings()) DBG_wzzd->setColumnVisible(f, !works);
    for (const char* f : {"GC_CPDQKC", "GC_KTDQKC"}) DBG_wzzd->setColumnVisible(QLatin1String(f), works);
    // Must follow the loop over wzzdclosings(), which would otherwise show the hidden pairs'
    // closing columns again.
    for (const WzzdPair& p : wzzdpairs())
        if (pairhidden(p)) DBG_wzzd->setColumnVisible(QLatin1String(p.closing), false);

    const QString day = daytext(DTP_kccx_from->date());
    if (remotecall(QStringLiteral("initwzzd"), {pstr_user.DH, day}) != kResultYes)
        showmsg(QStringLiteral("初始本日数据错误! "), 2, kMsgNo);
    ClientDataSet& ds = daybook();
    const WzzdStatement s = wzzdstatement(filter());
    ds.setPacketRecords(-1);
    Openwithsql(ds, s.sql, s.params);
    // The first row is enough, because btnwzzdmodelinitClick flags a unit's rows of a day
    // together.
    if (ds.active() && !ds.isEmpty() && ds.value(0, QStringLiteral("INITBZ")).toInt() == 1)
        btnwzzdmodelinit->setText(kCancelInitDay);
}

void Tfrmwzzd::btnwzzdmodelinitClick() {
    if (rightshook(btnwzzdmodelinit) || mode != QLatin1String("pclr")) return;
    // Without a ticked box and a listed unit the condition becomes "1 = 0", so the updates below
    // change no row.
    const bool none = !cb_rzdwselectcd->isChecked() || !unitlisted();
    const QString unit = unitwhere(chosenunit(), none);
    const QString day = QStringLiteral(" AND PCDATA = ") + sqlLiteral(daytext(DTP_kccx_from->date()));
    const QString wzzd = QStringLiteral("UPDATE QRNWZZDDATA SET INITBZ = %1 WHERE ") + unit;
    const QString khktjcb = QStringLiteral("UPDATE BBGC_KHKTJCB SET INITBZ = %1 WHERE ") + unit;
    // A unit has one initial day at most, the same in both day books.
    if (btnwzzdmodelinit->text() == kSetInitDay) {
        // Clearing covers all days of the unit and must come before the flag is set; the other way
        // round it would wipe the new initial day.
        callexesql(wzzd.arg(0));
        callexesql(khktjcb.arg(0));
        callexesql(wzzd.arg(1) + day);
        callexesql(khktjcb.arg(1) + day);
    } else {
        callexesql(wzzd.arg(0) + day);
        callexesql(khktjcb.arg(0) + day);
    }
    btnwzzdrefreshClick();
}

// Deletes the day's rows for the chosen unit, or for all listed units after a question. Posted
// transactions of the day block the deletion, so they are counted before each delete.
void Tfrmwzzd::btnwzzdmodeldeleClick() {
    if (rightshook(btnwzzdmodeldele)) return;
    const QDate day = DTP_kccx_from->date();
    if (cb_rzdwselectcd->isChecked()) {
        const bool none = !unitlisted();
        const QString unit = chosenunit();
        const int hs = postedrows(unit, none, day);
        // An unknown count stops the deletion, just as posted rows do.
        if (hs < 0) return;
        if (hs > 0) {
            showmsg(kPostedRefusal, 2, kMsgNo);
            return;
        }
        if (deleteday(unit, none, day) == kResultYes) showmsg(kDeleted, 2, kMsgYes);
        btnwzzdrefreshClick();
        return;
    }
    if (!askyesno(QStringLiteral("删除单位日报吗?"), QStringLiteral("提示"))) return;
    ClientDataSet& units = frmqrndm->cds_xtcs;
    QString last;
    // Check and delete alternate unit by unit. With units A, B and C and posted rows at B, A is
    // deleted while B and C keep the day.
    for (int r = 0; units.active() && r < units.recordCount(); ++r) {
        const QString dh = units.value(r, QStringLiteral("DH")).toString().trimmed();
        const int hs = postedrows(dh, false, day);
        if (hs < 0) return;
        if (hs > 0) {
            // Units handled before keep their deletion.
            showmsg(kPostedRefusal, 2, kMsgNo);
            return;
        }
        last = deleteday(dh, false, day);
    }
    if (last == kResultYes) showmsg(kDeleted, 2, kMsgYes);
    btnwzzdrefreshClick();
}

void Tfrmwzzd::lockdays(bool lock) {
    if (rightshook(lock ? btnwzzdlocked : btnwzzdunlocked)) return;
    const QDate from = DTP_kccx_from->date();
    // With the second date editor hidden, the range shrinks to the one day. isHidden() asks about
    // the editor itself, whereas isVisible() would also be false when only a parent is not shown.
    const QDate to = DTP_kccx_to->isHidden() ? from : DTP_kccx_to->date();
    const QString word = lock ? QStringLiteral("加锁") : QStringLiteral("解锁");
    // Handles one unit, reports the outcome and returns whether it worked. An empty unit code is
    // passed on when the box is ticked but no unit is listed.
    auto one = [&](const QString& dh) {
        const QString r = lockedandunlocked(dh, from, to, lock);
        if (r != kResultYes) {
            showmsg(dh + word + QStringLiteral("错误! ") + r, 5, kMsgNo);
            return false;
        }
        showmsg(dh + word + QStringLiteral("成功! "), 2, kMsgYes);
        img_locked->show();
        return true;
    };
    if (cb_rzdwselectcd->isChecked()) {
        const QString dh =
            unitlisted() ? frmqrndm->cds_xtcs.value(QStringLiteral("DH")).toString().trimmed() : QString();
        if (one(dh)) btnwzzdrefreshClick();
        return;
    }
    // Every unit in turn; a failing unit does not stop the others.
    ClientDataSet& units = frmqrndm->cds_xtcs;
    for (int r = 0; units.active() && r < units.recordCount(); ++r)
        one(units.value(r, QStringLiteral("DH")).toString().trimmed());
    // Runs whatever the single results were, since some units may have changed although others
    // failed.
    btnwzzdrefreshClick();
}

void Tfrmwzzd::btnwzzddatachangeClick() {
    if (rightshook(btnwzzddatachange)) return;
    // With no unit chosen, the user's own unit is sent.
    const QString unit = chosenunit().isEmpty() ? pstr_user.DH : chosenunit();
    if (remotecall(QStringLiteral("ifchange"), {unit, daytext(DTP_kccx_from->date())}) != kResultYes)
        showmsg(kSaveError, 2, kMsgNo);
}

void Tfrmwzzd::btnwzzdsaveClick() {
    if (rightshook(btnwzzdmodelsave)) return;
    ClientDataSet& ds = daybook();
    // With no rows left a deletion is still pending: it is saved as well.
    if (!ds.active() || (ds.isEmpty() && !ds.hasChanges())) return;
    savecds(ds);
}

void Tfrmwzzd::btnwzzddeleteinitClick() {
    if (rightshook(btnwzzddeleteinit)) return;
    ClientDataSet& ds = daybook();
    if (!ds.active() || ds.isEmpty()) return;
    // The deletion stays pending in the set until a save handler passes it to savecds.
    ds.deleteRecord();
    if (!ds.isEmpty()) ds.edit();
}

// In entry mode a key press moves to the next row and saves the set; other modes ignore it.
void Tfrmwzzd::DBG_wzzdKeyPress() {
    if (mode != QLatin1String("pclr")) return;
    ClientDataSet& ds = daybook();
    if (!ds.active()) return;
    // recNo() is taken as counted from 0: with 3 rows, positions 0 and 1 move on and position 2
    // stays.
    if (ds.recNo() < ds.recordCount() - 1) ds.next();
    if (!ds.isEmpty() || ds.hasChanges()) savecds(ds);
}

}  // namespace qrn::client
