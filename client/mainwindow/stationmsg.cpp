/*
 * Carries short messages between the stations through the YGZLMSG table, whose NEWBZ code says
 * what a row is waiting for. A poll copies the pending rows of one kind into plain structs and
 * then acts on them: chat lines, order notices, confirmations for the sender, and calls passed on
 * by number. Chats, confirmations and forwarded numbers are set to 0 before they are acted on,
 * while orders go out with their XH and keep their code. Sending, listing and deleting work on the
 * same table, and the poll and the day list share one data set. A dispatch state is written to the
 * order, its message rows and the call list together.
 */
#include "stationmsg.h"

#include <QDateTime>
#include <QTimer>

#include "callhandler.h"
#include "dataaccess.h"
#include "definevar.h"
#include "sqltext.h"
#include "deskview.h"
#include "formopeners.h"
#include "gbktext.h"
#include "helpers.h"
#include "ldzlstatus.h"
#include "messenger.h"
#include "orderdesk.h"
#include "qrndm.h"
#include "settings.h"
#include "soundplayer.h"

namespace qrn::client {

namespace {

// Settings are text and only "1" counts as on; an empty value, "0" or "yes" all read as off.
bool on(const char* key) { return setting(QString::fromUtf8(key)) == QLatin1String("1"); }

QString now() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }

// The fields of one YGZLMSG row, read before the row is acted on (a notice shown for it runs its
// own event loop, in which the scratch set may be reused).
struct MsgRow {
    QVariant xh;
    int newbz = 0;
    QString fromsm, fromdate, fromtime, sendmsg, glhh, djhm, dhhm;
    QVariant hh;
};

// The condition is fixed text with named parameters, and the values travel in params. A failed
// open gives an empty list, so the callers' loops simply do nothing. Ordering by XH shows messages
// in the order of their numbers.
QList<MsgRow> readRows(ClientDataSet& t, const QString& where, const QVariantMap& params) {
    QList<MsgRow> rows;
    if (!Openwithsql(t,
                     QStringLiteral("SELECT * FROM YGZLMSG WHERE ") + where + QStringLiteral(" ORDER BY XH"),
                     params))
        return rows;
    // Every pending row, whatever packet size the set was left with.
    t.fetchAll();
    for (int r = 0; r < t.recordCount(); ++r) {
        const auto text = [&](const char* f) {
            return t.value(r, QString::fromLatin1(f)).toString().trimmed();
        };
        // MsgRow is filled by position, so this order must follow the order of its fields. Two
        // text fields swapped here would still compile.
        rows.append({t.value(r, QStringLiteral("XH")), t.value(r, QStringLiteral("NEWBZ")).toInt(),
                     text("FROMSM"), text("FROMDATE"), text("FROMTIME"), text("SENDMSG"), text("GLHH"),
                     text("DJHM"), text("DHHM"), t.value(r, QStringLiteral("HH"))});
    }
    return rows;
}

void playmsg() { playwav(findmsg(QStringLiteral("msg.wav"))); }

}  // namespace

// The byte limit and the character limit bite on different texts: 300 ASCII letters pass the first
// cut and are reduced to 200, while 160 Chinese characters (320 bytes in GBK) are already cut to
// 150 by the first. The last trim removes a blank left at the cut.
QString chatText(const QString& box) { return gbkLeft(box, 300).trimmed().left(200).trimmed(); }

StationMessages::StationMessages(Tfrmqrndm& dm, OrderDesk& desk, CallHandler& calls, DeskView& view,
                                 QTimer& timemsg)
    : dm_(dm), desk_(desk), calls_(calls), view_(view), timer_(timemsg) {}

// The code is trimmed before the comparison, so "01" and "01 " count as one recipient and get the
// message once.
void StationMessages::addRecipient(QStringList& listed, const QString& code) {
    const QString c = code.trimmed();
    if (!listed.contains(c)) listed.append(c);
}

void StationMessages::sendOne(const StaffRow& to, const QString& text) {
    // Opened on a condition that matches nothing: the set has the table's columns but no rows, and
    // the appended row is the only change it sends. setshzt uses this same scratch set, so nothing
    // may be kept in it between calls.
    ClientDataSet& t = dm_.CdsQrntemp2;
    // Bound values through the dataset; the sender is the session's user.
    if (Openwithsql(t, QStringLiteral("SELECT * FROM YGZLMSG WHERE 1=2")) && t.append()) {
        t.setValue(QStringLiteral("NEWBZ"), int(kMsgChat));
        t.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
        t.setValue(QStringLiteral("DH"), to.dh);
        t.setValue(QStringLiteral("DM"), to.dm);
        t.setValue(QStringLiteral("FROMDM"), pstr_user.DM);
        t.setValue(QStringLiteral("FROMSM"), pstr_user.SM);
        t.setValue(QStringLiteral("FROMDATE"), pstr_xtcs.SYSDATA.toString(QStringLiteral("yyyy-MM-dd")));
        t.setValue(QStringLiteral("FROMTIME"), now());
        t.setValue(QStringLiteral("SENDMSG"), text);
        t.post();
        t.applyUpdates(0);
    }
    t.close();
}

void StationMessages::btnsendmsgClick(QString& box, QStringList& listed, const StaffRow& current) {
    const QString text = chatText(box);
    if (box.trimmed().isEmpty()) return;
    const QString day = pstr_xtcs.SYSDATA.toString(QStringLiteral("yyyy-MM-dd"));
    // One message gives three history lines: sender, recipient and time, then the indented text,
    // then the rule. Without a history box the message is still sent.
    const auto history = [&](const QString& to) {
        if (!appendHistory) return;
        appendHistory(pstr_user.SM + QStringLiteral("->") + to + QStringLiteral("  ") + day +
                      QStringLiteral("  ") + now());
        appendHistory(QStringLiteral("   ") + text);
        appendHistory(kHistoryRule);
    };
    if (listed.isEmpty()) {
        if (current.dm.trimmed() == pstr_user.DM) {
            showmsg(kNoSelfMessage, 1, kMsgCaution);
            return;
        }
        sendOne({current.dh, current.dm.trimmed(), current.sm}, text);
        history(current.sm);
        box.clear();
        return;
    }
    for (const QString& code : listed) {
        if (code == pstr_user.DM) {
            showmsg(kNoSelfMessage, 1, kMsgCaution);
            return;
        }
        // The list holds codes only, so DH and the name stay empty. The message still arrives,
        // because chats() looks for its rows by DM and not by DH.
        sendOne({QString(), code, QString()}, text);
        history(code);
    }
    listed.clear();
    box.clear();
}

// Code 0 lies outside the filters of all four poll handlers (1; 2 and 7; 3 to 5; 6), so a row
// marked here is not picked up again.
void StationMessages::markRead(const QVariant& xh) {
    callexesql(QStringLiteral("UPDATE YGZLMSG SET NEWBZ = 0 WHERE XH = ") + hhText(xh));
}

// A chat row may carry either the code or the name of its recipient in DM, so both are compared
// with the session's user.
void StationMessages::chats() {
    for (const MsgRow& m :
         readRows(dm_.CdsQrnygzlmsgtemp, QStringLiteral("NEWBZ = 1 AND (DM = :dm OR DM = :sm)"),
                  {{QStringLiteral("dm"), pstr_user.DM}, {QStringLiteral("sm"), pstr_user.SM}})) {
        markRead(m.xh);
        playmsg();
        if (appendHistory) {
            appendHistory(m.fromsm + QStringLiteral("  ") + m.fromdate + QStringLiteral("  ") + m.fromtime);
            appendHistory(QStringLiteral("   ") + m.sendmsg);
            appendHistory(kHistoryRule);
        }
        view_.trayBalloon(QStringLiteral("信息提示"), m.sendmsg, 20);
    }
}

void StationMessages::orders() {
    // Read once before the loop, so the orders found by one poll are all treated alike. Mode 1
    // prints without a window, 2 prints and shows the notice for receipt, 3 shows it and leaves
    // printing to the operator, and 4 offers both choices. With any other value it is neither
    // shown nor told to print.
    const QString mode = setting(QStringLiteral("接单后自动打印"));
    const QString title = QStringLiteral("接单信息提示");
    for (const MsgRow& m :
         readRows(dm_.CdsQrnygzlmsgtemp, QStringLiteral("NEWBZ IN (2, 7) AND HH > 0 AND DH = :dh"),
                  {{QStringLiteral("dh"), pstr_user.DH}})) {
        playmsg();
        OrderNotice n;
        n.caption = title;
        n.text = QStringLiteral("信息来自:") + m.fromsm + QLatin1Char('\n') + m.sendmsg;
        n.xh = hhText(m.xh);
        n.hh = hhText(m.hh);
        n.glhh = m.glhh;
        n.djhm = m.djhm;
        n.show = true;
        if (mode == QLatin1String("1")) {
            view_.trayBalloon(title, QStringLiteral("请核实打印机是否自动打印,注意该单应该自动打印。"), 30);
            n.print = true;
            n.show = false;
        } else if (mode == QLatin1String("2")) {
            n.printShown = false;
            n.receivedShown = true;
            n.print = true;
            view_.trayBalloon(title, QStringLiteral("请核实打印机是否自动打印,如果打印请点'收到'"), 30);
        } else if (mode == QLatin1String("3")) {
            view_.trayBalloon(title, QStringLiteral("请检查打印机是否正常,正常请点'打印'"), 30);
        } else if (mode == QLatin1String("4")) {
            n.receivedShown = true;
            view_.trayBalloon(title, QStringLiteral("请确定是否打印还是收到"), 30);
        } else {
            n.show = false;  // created and freed unseen
        }
        // The opener is called in each mode, also with show off: in mode 1 this call is what
        // carries the print order.
        if (const auto& open = formOpeners().openOrderNotice) open(n);
    }
}

void StationMessages::confirmations() {
    // The filter is on FROMDM, not DM: the row is one this user sent, and its NEWBZ was changed in
    // place (setshzt does that) to 3, 4 or 5. The sender thus sees the answer on his own dispatch
    // row.
    for (const MsgRow& m :
         readRows(dm_.CdsQrnygzlmsgtemp, QStringLiteral("FROMDM = :dm AND HH > 0 AND NEWBZ IN (3, 4, 5)"),
                  {{QStringLiteral("dm"), pstr_user.DM}})) {
        markRead(m.xh);
        playmsg();
        OrderNotice n;
        n.printShown = false;  // text only
        n.xh = hhText(m.xh);
        n.hh = hhText(m.hh);
        n.glhh = m.glhh;
        n.djhm = m.djhm;
        if (m.newbz == kMsgAccepted) {
            n.caption = QStringLiteral("接单信息确认");
            n.text = QStringLiteral("信息来自:") + m.fromsm + QLatin1Char('\n') + m.sendmsg;
        } else {
            // With 3 handled above, the query leaves only 4 and 5 for this branch.
            n.caption =
                m.newbz == kMsgDelivered ? QStringLiteral("送货确认信息") : QStringLiteral("送货无人信息");
            n.text = m.sendmsg;
        }
        if (const auto& open = formOpeners().openOrderNotice) open(n);
    }
}

void StationMessages::forwardedNumbers() {
    for (const MsgRow& m :
         readRows(dm_.CdsQrnygzlmsgtemp, QStringLiteral("NEWBZ = 6 AND HH > 0 AND DH = :dh"),
                  {{QStringLiteral("dh"), pstr_user.DH}})) {
        markRead(m.xh);
        // A number of four bytes or fewer is marked read but starts no call: "8001" ends here,
        // while "80012" goes on to newcall with a fresh number from genxh.
        if (gbkLength(m.dhhm) > 4)
            calls_.newcall(m.dhhm, QStringLiteral("来"), QStringLiteral("yes"), {},
                           getnextval(QStringLiteral("genxh")));
    }
}

void StationMessages::timemsgTimer() {
    // The timer rests for the whole poll. A notice runs its own event loop, and a tick in it would
    // start a second poll on the same data set while this one is still working through its rows.
    timer_.stop();
    ClientDataSet& t = dm_.CdsQrnygzlmsgtemp;
    t.close();
    const QString role = desk_.role();
    if (on("内部信息")) {
        chats();
        if (role == QStringLiteral("客户端")) orders();
        if (role == QStringLiteral("服务器")) confirmations();
        if (role == QStringLiteral("客户端") && on("接收服务器端发送号码")) forwardedNumbers();
    }
    t.close();
    timer_.start();
}

void StationMessages::listDay(const QDate& day) {
    if (clearHistory) clearHistory();
    ClientDataSet& t = dm_.CdsQrnygzlmsgtemp;
    t.setPacketRecords(-1);
    const bool open = Openwithsql(t,
                                  QStringLiteral("SELECT * FROM YGZLMSG WHERE (DM = :dm OR FROMDM = :dm) AND "
                                                 "FROMDATE = :day ORDER BY XH"),
                                  {{QStringLiteral("dm"), pstr_user.DM},
                                   {QStringLiteral("day"), day.toString(QStringLiteral("yyyy-MM-dd"))}});
    // Set back before the early return, so a failed open does not leave the shared set loading
    // without a limit.
    t.setPacketRecords(20);
    if (!open || !appendHistory) return;
    for (int r = 0; r < t.recordCount(); ++r) {
        const auto text = [&](const char* f) {
            return t.value(r, QString::fromLatin1(f)).toString().trimmed();
        };
        appendHistory(text("FROMSM") + QStringLiteral("  ") + text("FROMDATE") + QStringLiteral("  ") +
                      text("FROMTIME"));
        appendHistory(QStringLiteral("   ") + text("SENDMSG"));
        // The rule under a message carries its position in the day, counted from 1, so the third
        // message ends with "3:" and the line.
        appendHistory(QString::number(r + 1) + QLatin1Char(':') + kHistoryRule);
    }
}

void StationMessages::deleteDay(const QDate& day) {
    // Only rows addressed to the user go. Messages he sent that day stay in the table for their
    // recipients, and listDay, which also looks at FROMDM, will still show them.
    callexesql(QStringLiteral("DELETE FROM YGZLMSG WHERE DM = ") + sqlLiteral(pstr_user.DM) +
               QStringLiteral(" AND FROMDATE = '") + day.toString(QStringLiteral("yyyy-MM-dd")) +
               QLatin1Char('\''));
    if (clearHistory) clearHistory();
}

void StationMessages::setshzt(ClientDataSet& set, const QString& djlxsm, const QString& status, int code) {
    if (!set.active() || set.isEmpty()) return;
    // The order's keys are taken from the line before it is written, and serve the updates of all
    // the tables below.
    const QVariant hh = set.value(QStringLiteral("HH"));
    const QString djhm = set.text(QStringLiteral("DJHM")), ssy = set.text(QStringLiteral("SSY"));
    const QString dhhm = set.text(QStringLiteral("DHHM"));
    const QVariant jydata = set.value(QStringLiteral("JYDATA"));
    setlinedispatchstate(set, djlxsm, code);
    // A cancelled order has no delivery time, so SCTIM is emptied; any other status stamps the
    // present time.
    const QString sctim = status == QStringLiteral("取消") ? QString() : now();
    const QVariantMap order{{QStringLiteral("hh"), hh.toDouble()}, {QStringLiteral("djhm"), djhm}};
    // The order's three tables are written one after the other without a guard.
    ClientDataSet& t = dm_.CdsQrntemp2;
    setorderdispatchstate(t, hh, djhm, djlxsm, code);
    setonrows(t, QStringLiteral("SELECT * FROM YGZLMSG WHERE HH = :hh AND DJHM = :djhm"), order,
              {{QStringLiteral("NEWBZ"), code}});
    // A call belongs to the order when either its customer number or its phone number matches on
    // the order's day. Several calls from one number on that day therefore all take the same
    // status.
    setonrows(
        t, QStringLiteral("SELECT * FROM QRNLDLS WHERE (HH = :hh OR DHHM = :dhhm) AND LDDATA = :day"),
        {{QStringLiteral("hh"), hh.toDouble()},
         {QStringLiteral("dhhm"), dhhm},
         {QStringLiteral("day"), jydata}},
        {{QStringLiteral("STATUS"), status}, {QStringLiteral("SCTIM"), sctim}, {QStringLiteral("SSY"), ssy}});
}

}  // namespace qrn::client
