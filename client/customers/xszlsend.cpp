// Forwarding an order to another unit.
#include "xszlsend.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTime>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "gbktext.h"
#include "ldzlstatus.h"
#include "messenger.h"
#include "numtext.h"
#include "qrndm.h"
#include "smsobject.h"

namespace qrn::client {

namespace {

QString cut(const QString& text, int bytes) { return gbkLeft(text, bytes); }

// Column widths of the order text, in GBK bytes; a Chinese character takes two, so a product name
// has room for ten of them.
struct Cells {
    int no = 4, name = 20, kind = 6, qty = 5, amount = 6;
};

// The message row, or its status, through the message dataset: "" or the refusal.
QString applymessage(ClientDataSet& m) {
    // An empty result means the apply succeeded. The dataset's own error text wins over the status
    // messages, which are joined one to a line only when there is no error text.
    const ApplyOutcome o = m.applyUpdates(0);
    if (o.ok()) return {};
    return !o.error.isEmpty() ? o.error : o.messages.join(QLatin1Char('\n'));
}

}  // namespace

QString ordercell(const QString& text, int width, bool number) {
    if (gbkLength(text) > width) {
        if (number) return text + QLatin1Char(' ');
        // The cut can come out a byte short when a two-byte character straddles the limit, so the
        // blanks are counted from the cut text. One letter followed by three Chinese characters is
        // 7 bytes; at width 6 it is cut to 5 bytes and gets one blank.
        const QString c = cut(text, width);
        return c + QString(width - gbkLength(c), QLatin1Char(' '));
    }
    return text + QString(width - gbkLength(text), QLatin1Char(' '));
}

// The customer lines come from the current row, which is why forwardorder moves to the first row
// before calling this. The order lines are read by row index.
QString ordertext(ClientDataSet& d) {
    const Cells w;
    QStringList lines;
    lines << QStringLiteral("客户卡号:") + d.text(QStringLiteral("GLHH")).trimmed()
          << QStringLiteral("客户地址:") + d.text(QStringLiteral("DZ")).trimmed()
          << QStringLiteral("本次来电:") + d.text(QStringLiteral("DHHM")).trimmed()
          << QStringLiteral("业务信息:");
    // The captions are cut to column widths like the cells below them: the first literal is 6
    // bytes long and loses its two blanks at width 4.
    lines << cut(QStringLiteral("序号  "), w.no) +
                 cut(QStringLiteral("品名                        "), w.name) +
                 cut(QStringLiteral("业务               "), w.kind) + cut(QStringLiteral("数量  "), 6) +
                 cut(QStringLiteral("金额           "), 6) + QStringLiteral("备注");
    // The totals add up the field values themselves, not the formatted cells, and are formatted
    // once at the end.
    double sl = 0, je = 0;
    for (int r = 0; r < d.recordCount(); ++r) {
        const double q = d.value(r, QStringLiteral("SL")).toDouble();
        const double a = d.value(r, QStringLiteral("JE")).toDouble();
        sl += q;
        je += a;
        lines << ordercell(QString::number(r + 1), w.no, true) +
                     ordercell(d.value(r, QStringLiteral("SPNAME")).toString().trimmed(), w.name, false) +
                     ordercell(d.value(r, QStringLiteral("JYLX")).toString().trimmed(), w.kind, false) +
                     ordercell(numtostr(q), w.qty, true) + ordercell(numtostr(a), w.amount, true) +
                     d.value(r, QStringLiteral("BZ")).toString();
    }
    lines << QStringLiteral(" 总数量:") + numtostr(sl) + QStringLiteral(" 总金额:") + numtostr(je);
    return lines.join(QLatin1Char('\n'));
}

// Unlike ordertext this neither pads nor cuts. After the customer number and address, each row
// adds a segment of the form /1:name/kind/quantity/amount; with the row number counted from 1.
QString ordersmsbody(ClientDataSet& d) {
    QString s =
        d.text(QStringLiteral("GLHH")).trimmed() + QLatin1Char('/') + d.text(QStringLiteral("DZ")).trimmed();
    for (int r = 0; r < d.recordCount(); ++r)
        s += QLatin1Char('/') + QString::number(r + 1) + QLatin1Char(':') +
             d.value(r, QStringLiteral("SPNAME")).toString().trimmed() + QLatin1Char('/') +
             d.value(r, QStringLiteral("JYLX")).toString().trimmed() + QLatin1Char('/') +
             numtostr(d.value(r, QStringLiteral("SL")).toDouble()) + QLatin1Char('/') +
             numtostr(d.value(r, QStringLiteral("JE")).toDouble()) + QLatin1Char(';');
    return s;
}

// Works in three stages: save the document and run the checks, build both texts, then write the
// station message and the SMS as chosen. A Stopped return after the save below means that nothing
// was forwarded, not that nothing was stored.
ForwardOutcome forwardorder(const ForwardChoice& choice, const QDate& pickedDay,
                            const std::function<void()>& sending) {
    ClientDataSet& d = frmqrndm->CdsQrnldzl;
    if (!d.active() || d.isEmpty()) return ForwardOutcome::Stopped;
    if (!duplicateorderallowed(pickedDay)) return ForwardOutcome::Stopped;
    deskflags().xszlsaved = 1;
    d.post();
    savecds(d);
    // These fields are read from the row that is current on entry; the move to the first row comes
    // only after the unit check.
    const QString glhh = d.text(QStringLiteral("GLHH")).trimmed();
    const QVariant hh = d.value(QStringLiteral("HH"));
    QString dh = d.text(QStringLiteral("DH")).trimmed();
    const int jsbz = d.value(QStringLiteral("JSBZ")).toInt();
    ClientDataSet& units = frmqrndm->cds_xtcs;
    // Without a selected unit newbz stays 0 and the check below refuses, so the document's own DH
    // is never used as the receiver.
    int newbz = 0;
    if (units.active() && !units.isEmpty()) {
        dh = units.text(QStringLiteral("DH")).trimmed();
        newbz = units.value(QStringLiteral("NEWBZ")).toInt();
    }
    if (newbz != 2) {
        showmsg(kNotToThisUnit, 2, kMsgCaution);
        return ForwardOutcome::Stopped;
    }
    d.first();
    const QString djhm = d.text(QStringLiteral("DJHM")).trimmed();
    // Only 2 and 3 ask for confirmation, and since JSBZ holds one value at most one question
    // appears. Other values go straight on.
    if ((jsbz == 2 && !askyesno(kAlreadySent, QStringLiteral("提示"))) ||
        (jsbz == 3 && !askyesno(kAlreadyReceived, QStringLiteral("提示")))) {
        if (qGuiApp) QGuiApplication::restoreOverrideCursor();
        return ForwardOutcome::Stopped;
    }
    if (sending) sending();
    const QString fromdate = pstr_xtcs.SYSDATA.toString(QStringLiteral("yyyy-MM-dd"));
    const QString fromtime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    // Both texts must be built before marksent runs, because marking moves the rows to the
    // receiving unit; they describe the order as it stood before that.
    const QString text = ordertext(d).trimmed();
    const QString body = ordersmsbody(d).trimmed();
    // Drawn whether or not a station message was chosen, so a forward by SMS alone also takes a
    // number.
    const double xh = double(getnextval(QStringLiteral("genxh")));

    if (choice.message) {
        // The message is written inert (NEWBZ 0, which no station polls), the rows are marked in
        // one apply, and only then is the message raised to 2: a failure at any step undoes the
        // steps before it, so no station sees a message without its rows or rows without it.
        ClientDataSet& m = frmqrndm->CdsQrnygzlmsgtemp;
        QString err;
        // The condition matches no row: the query only supplies the table's columns, giving an
        // empty dataset to append to.
        if (!Openwithsql(m, QStringLiteral("SELECT * FROM YGZLMSG WHERE 1 = 0")) || !m.append()) {
            err = m.lastError();
        } else {
            m.setValue(QStringLiteral("NEWBZ"), 0);
            m.setValue(QStringLiteral("XH"), xh);
            m.setValue(QStringLiteral("DM"), pstr_user.DM);
            m.setValue(QStringLiteral("FROMDM"), pstr_user.DM);
            m.setValue(QStringLiteral("FROMSM"), pstr_user.SM);
            m.setValue(QStringLiteral("FROMDATE"), fromdate);
            m.setValue(QStringLiteral("FROMTIME"), fromtime);
            m.setValue(QStringLiteral("DH"), dh);
            m.setValue(QStringLiteral("HH"), hh);
            m.setValue(QStringLiteral("GLHH"), glhh);
            m.setValue(QStringLiteral("DJHM"), djhm);
            m.setValue(QStringLiteral("SENDMSG"), text);
            m.post();
            err = applymessage(m);
        }
        // At this point no order row has been touched, so a failed insert needs only the notice
        // and nothing to undo.
        if (!err.isEmpty()) {
            showmsg(kMessageFailed + err, 5, kMsgNo);
        } else {
            QList<QVariantList> before;
            QString markErr;
            // Fills before with what restoresent needs, should raising the message fail further
            // down.
            if (!marksent(hh, djhm, dh, &markErr, &before)) {
                showmsg(markErr, 2, kMsgNo);
                // Takes back the message inserted above. Until this is applied the row still has
                // NEWBZ 0, so stations do not pick it up.
                m.deleteRecord();
                applymessage(m);
            } else {
                m.edit();
                m.setValue(QStringLiteral("NEWBZ"), 2);
                m.post();
                const QString raise = applymessage(m);
                if (!raise.isEmpty()) {
                    restoresent(before);
                    showmsg(kMessageFailed + raise, 5, kMsgNo);
                }
            }
        }
        m.close();
    }

    // Independent of the station message: the SMS is still offered when that part failed or was
    // not chosen.
    if (choice.sms) {
        // Each of the three settings needs at least 3 GBK bytes, so an empty or two-digit entry
        // counts as not set.
        if (gbkLength(pstr_xtcs.fetionhostid) < 3 || gbkLength(pstr_xtcs.fetionpass) < 3 ||
            gbkLength(pstr_xtcs.fetionsendid) < 3) {
            showmsg(kNoSmsCentre, 5, kMsgNo);
        } else {
            QString serial = QStringLiteral("0");
            // Nothing is sent unless the prompt is confirmed. With the serial left at 0 the SMS
            // starts with "0:" and closes with the end mark.
            if (messenger().inputquery(QStringLiteral("短信序号"), QStringLiteral("请输入本次短信序号:"),
                                       &serial))
                reportSmsReply(callSendMessages(pstr_xtcs.fetionsendid.trimmed(),
                                                serial + QLatin1Char(':') + body + QStringLiteral("(完)")));
        }
    }
    return ForwardOutcome::Done;
}

}  // namespace qrn::client
