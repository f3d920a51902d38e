// The web SMS console's queue and queries.
#include "smsweb.h"

#include <QRegularExpression>
#include <QTime>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "errorlog.h"
#include "gbktext.h"
#include "ldzlstatus.h"
#include "login.h"
#include "qrndm.h"
#include "smsobject.h"
#include "tables.h"

namespace qrn::client {

namespace {

// Builds the console's queries and carries a recipient from the customer list to a reported
// delivery. smsfindcustomers fills the list, addsmsrow turns its current customer into a pending
// queue row, smsbatch sends the rows that are due, and smsreceipts later writes the delivery
// result into them. The steps share nothing but the queue dataset: DJLXSM holds the send state,
// SHFS the receive state and SMSNUM the number by which a receipt is asked. Each change is applied
// at once through savesmsqueue, which undoes it when refused, so the next step starts from a queue
// without leftover changes.
void like(SmsQuery& q, const QString& column, const QString& name, const QString& value, bool contains) {
    q.sql += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE :") + name;
    q.params.insert(name, (contains ? QStringLiteral("%") : QString()) + value + QLatin1Char('%'));
}

// Asks the database for the day, so that PCs with differing clocks filter alike; the PC's own date
// serves only when the query fails or gives no valid date. It reopens and closes the shared
// CdsQrntemp1, so a caller must not be reading from that dataset.
QDate databaseToday() {
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    QDate today;
    if (Openwithsql(t, QStringLiteral("SELECT CURRENT_TIMESTAMP AS PCDATA FROM DUAL")) && !t.isEmpty())
        today = serverDate(t.value(QStringLiteral("PCDATA")));
    t.close();
    return today.isValid() ? today : QDate::currentDate();
}

}  // namespace

SmsQuery smscustomerquery(const SmsCriteria& c) {
    SmsQuery q;
    q.sql = QStringLiteral("SELECT HH, GLHH, SMSHM, MC, DZ, DH, VIPBZ, BZ, LX, FKFS, SSY");
    if (c.churnOn) q.sql += QStringLiteral(", SSDATE, SSPD");
    q.sql += QStringLiteral(" FROM QRNYHZL WHERE SMSHM > '0'");
    if (c.unitOn && !c.unit.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" AND DH = :dh");
        q.params.insert(QStringLiteral("dh"), c.unit.trimmed());
    }
    // "All" lifts only the criteria below; the unit condition above stays. With contains, "12" is
    // bound as "%12%", otherwise as "12%". A ticked but blank criterion still adds its LIKE, which
    // drops the rows where the column is NULL.
    if (!c.all) {
        if (c.glhhOn) like(q, QStringLiteral("GLHH"), QStringLiteral("glhh"), c.glhh.trimmed(), true);
        if (c.sjhmOn) like(q, QStringLiteral("SMSHM"), QStringLiteral("sjhm"), c.sjhm.trimmed(), true);
        if (c.dzOn) like(q, QStringLiteral("DZ"), QStringLiteral("dz"), c.dz.trimmed(), true);
        if (c.dyOn) like(q, QStringLiteral("DY"), QStringLiteral("dy"), c.dy.trimmed(), false);
        if (c.srrqOn) like(q, QStringLiteral("SRRQ"), QStringLiteral("srrq"), c.srrq.trimmed(), false);
        if (c.vipOn) like(q, QStringLiteral("VIPBZ"), QStringLiteral("vip"), c.vip.trimmed(), false);
    }
    q.sql += QStringLiteral(" ORDER BY GLHH");
    return q;
}

// Works on the rows already loaded and needs the SSDATE and SSPD columns, which smscustomerquery
// selects only with churnOn. Both early exits come before disableControls, so its call stays
// paired with enableControls.
void smschurnfilter(ClientDataSet& ds, const SmsCriteria& c, const QDate& today) {
    if (!c.churnOn || !ds.active()) return;
    // Blank text and text that is no whole number both count as 0 days.
    const int n = c.churnDays.trimmed().isEmpty() ? 0 : c.churnDays.trimmed().toInt();
    ds.disableControls();
    // Runs from the last row to the first, because a deletion moves up the rows behind it; going
    // forward would skip the row after each deleted one.
    for (int r = ds.recordCount() - 1; r >= 0; --r) {
        ds.setRecNo(r);
        const QDate last = serverDate(ds.value(QStringLiteral("SSDATE")));
        // A customer without a valid SSDATE is dropped whichever comparison is chosen.
        bool keep = last.isValid();
        if (keep) {
            const qint64 since = last.daysTo(today);
            // Days since SSDATE beyond the customer's own SSPD. With SSDATE 40 days ago and SSPD
            // 7, over is 33; for n = 30 OverdueAtLeast keeps the customer and OverdueAtMost drops
            // it.
            const qint64 over = since - ds.value(QStringLiteral("SSPD")).toLongLong();
            keep = c.churn == SmsChurn::OverdueAtMost    ? over <= n
                   : c.churn == SmsChurn::OverdueAtLeast ? over >= n
                                                         : since >= n;
        }
        if (!keep) ds.deleteRecord();
    }
    // Folds the deletions into the base data. Left in the change log, they would be sent as real
    // deletions of customers by a later applyUpdates.
    ds.mergeChangeLog();
    ds.first();
    ds.enableControls();
}

void smsfindcustomers(ClientDataSet& customers, const SmsCriteria& c) {
    const SmsQuery q = smscustomerquery(c);
    // -1 fetches all rows at once; the churn filter sees only loaded rows, so a partial packet
    // would leave later customers unfiltered.
    customers.setPacketRecords(-1);
    Openwithsql(customers, q.sql, q.params);
    if (c.churnOn) smschurnfilter(customers, c, databaseToday());
}

QString smsnumberwidth(const QString& smshm, int width) {
    return QStringLiteral("号码%1超过%2位,不能加入! ").arg(smshm).arg(width);
}

// The form is tested before the width, so a number that fails both gets kSmsBadNumber. A number of
// 14 characters beginning with "106" passes the form, but is refused by the width test when the
// column holds 12.
QString smsnumbercheck(const QString& smshm, int width) {
    if (smshm.size() != 11 && !smshm.startsWith(QLatin1String("106"))) return kSmsBadNumber;
    if (width > 0 && !gbkFits(smshm, width)) return smsnumberwidth(smshm, width);
    return {};
}

// Applies everything pending in the queue, not just the current row, and on refusal undoes all of
// it. Callers therefore save after each single change, so that a refusal costs only that one.
QString savesmsqueue(ClientDataSet& queue) {
    const ApplyOutcome o = queue.applyUpdates(0);
    if (o.ok()) return {};
    const QString why = o.error.isEmpty() ? o.messages.value(0) : o.error;
    ErrorLog(appdir, kOriginClient).write(kSaveError + why);
    // Taken back: a refused change left in the log would fail every later save of the queue.
    const int row = queue.recNo();
    queue.cancelUpdates();
    // Undoing an append removes its row, so the old position may lie past the end. With 5 rows and
    // a refused sixth at position 5, the cursor goes to position 4.
    if (row >= 0) queue.setRecNo(qMin(row, queue.recordCount() - 1));
    return why;
}

// The checks run first and the numbers are drawn after them, so a refused or already chosen
// customer uses up none. The duplicate test covers only the rows loaded in the queue.
QString addsmsrow(ClientDataSet& queue, const ClientDataSet& customer, const QDate& day) {
    const QString number = customer.text(QStringLiteral("SMSHM"));
    // The width the server gave for the column, else the schema's (SQLite reports none).
    int width = queue.hasField(QStringLiteral("DHHM")) ? queue.field(queue.fieldIndex(QStringLiteral("DHHM"))).size : 0;
    if (width <= 0)
        if (const schema::TableDef* t = schema::findTable(QStringLiteral("QRNLDZL")))
            if (const schema::ColumnDef* c = t->column(QStringLiteral("DHHM"))) width = c->width;
    if (QString e = smsnumbercheck(number, width); !e.isEmpty()) return e;
    const QString dh = customer.text(QStringLiteral("DH")).trimmed();
    const double hh = customer.value(QStringLiteral("HH")).toDouble();
    // Unit, customer and phone number must all match for a duplicate; the same customer with
    // another number gets a second row.
    for (int r = 0; r < queue.recordCount(); ++r)
        if (queue.value(r, QStringLiteral("DH")).toString().trimmed() == dh &&
            queue.value(r, QStringLiteral("HH")).toDouble() == hh &&
            queue.value(r, QStringLiteral("DHHM")).toString() == number)
            return kSmsChosen;
    // All rows added to one queue share a DJHM: the first draws it, the later ones copy it from
    // the current row. This has to be read before append, which makes a new blank row the current
    // one.
    const QVariant djhm = queue.isEmpty() ? QVariant(QString::number(getnextval(QStringLiteral("gendjhm"))))
                                          : queue.value(QStringLiteral("DJHM"));
    const double xh = double(getnextval(QStringLiteral("genxh")));
    queue.append();
    // DJLX and JYLX are the values smsqueuequery and smshistoryquery select by; a row without them
    // would vanish on the next load. kSmsPending makes the row due in smsbatch, and SMSNUM "0" is
    // too short for smsreceipts to ask about.
    const QVariantMap values{
        {QStringLiteral("XH"), xh},
        {QStringLiteral("DJHM"), djhm},
        {QStringLiteral("DH"), customer.value(QStringLiteral("DH"))},
        {QStringLiteral("HH"), customer.value(QStringLiteral("HH"))},
        {QStringLiteral("GLHH"), customer.value(QStringLiteral("GLHH"))},
        {QStringLiteral("MC"), customer.value(QStringLiteral("MC"))},
        {QStringLiteral("VIPBZ"), customer.value(QStringLiteral("VIPBZ"))},
        {QStringLiteral("SSY"), customer.value(QStringLiteral("SSY"))},
        {QStringLiteral("DHHM"), number},
        {QStringLiteral("JYDATA"), day},
        {QStringLiteral("TIM"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))},
        {QStringLiteral("DJLX"), QStringLiteral("Y")},
        {QStringLiteral("JYLX"), QStringLiteral("短信")},
        {QStringLiteral("DJLXSM"), kSmsPending},
        {QStringLiteral("FKFS"), QStringLiteral("文字")},
        {QStringLiteral("SMSNUM"), QStringLiteral("0")},
        {QStringLiteral("RZBZ"), 0},
        {QStringLiteral("JSR"), pstr_user.SM},
        {QStringLiteral("SPCODE"), QStringLiteral("0")},
        {QStringLiteral("XDHM"), QStringLiteral("0")},
        {QStringLiteral("LOCKED"), 0},
    };
    for (auto it = values.begin(); it != values.end(); ++it) queue.setValue(it.key(), it.value());
    for (const char* f : {"SL", "JE", "SS", "JSBZ", "DDBZ", "TC"}) queue.setValue(QLatin1String(f), 0);
    queue.post();
    if (const QString why = savesmsqueue(queue); !why.isEmpty()) return kSaveError + why;
    return {};
}

SmsQuery smsqueuequery(const QDate& from, const QDate& to, const QStringList& sendStates,
                       const QStringList& receiveStates) {
    SmsQuery q;
    q.sql = QStringLiteral(
        "SELECT * FROM QRNLDZL WHERE DH = :dh AND JYDATA >= :d0 AND JYDATA < :d1 AND DJLX = 'Y' AND "
        "JYLX = '短信'");
    // The upper bound is the day after "to", and exclusive, so rows with a time of day on the last
    // day count too: for 1 to 5 March, d1 is 6 March.
    q.params = {{QStringLiteral("dh"), pstr_user.DH},
                {QStringLiteral("d0"), from},
                {QStringLiteral("d1"), to.addDays(1)}};
    QStringList terms;
    // Writes one placeholder per state: two send states give "DJLXSM IN (:fs0, :fs1)". The
    // prefixes must differ between the two lists, or the second would overwrite the first one's
    // values in params.
    const auto in = [&](const QString& column, const QStringList& states, const QString& prefix) {
        if (states.isEmpty()) return;
        QStringList names;
        for (int i = 0; i < states.size(); ++i) {
            names << QLatin1Char(':') + prefix + QString::number(i);
            q.params.insert(prefix + QString::number(i), states[i]);
        }
        terms << column + QStringLiteral(" IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    in(QStringLiteral("DJLXSM"), sendStates, QStringLiteral("fs"));
    in(QStringLiteral("SHFS"), receiveStates, QStringLiteral("js"));
    // A row needs to match only one of the two lists. The brackets keep the OR from lifting the
    // unit and date conditions. Without a list, "1 = 0" still gives a valid query, so the dataset
    // opens with its columns and no rows.
    q.sql += terms.isEmpty()
                 ? QStringLiteral(" AND 1 = 0")
                 : QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    q.sql += QStringLiteral(" ORDER BY JYDATA DESC");
    return q;
}

SmsQuery smshistoryquery(const QString& hh, const QString& dh) {
    bool ok = false;
    const double key = hh.trimmed().toDouble(&ok);
    return {
        QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND DH = :dh AND DJLX = 'Y' AND JYLX = '短信' "
                       "ORDER BY JYDATA DESC"),
        {{QStringLiteral("hh"), ok ? key : 0.0}, {QStringLiteral("dh"), dh.trimmed()}}};
}

// The unknown code is tested first, whatever its first character, so that such a reply is never
// taken for a failure and sent again. Otherwise "-3" and an empty reply are failures, and
// "123456789" is sent.
QString smsreplystate(const QString& reply) {
    if (reply.startsWith(kSmsUnknownCode)) return kSmsUnknown;
    return reply.startsWith(QLatin1Char('-')) || reply.isEmpty() ? kSmsFailed : kSmsSent;
}

SmsBatch smsbatch(ClientDataSet& queue, bool voice, const QString& text,
                  const std::function<QString(const QString&, const QString&)>& send,
                  const std::function<void(int)>& row, const std::function<bool()>& stop) {
    SmsBatch b;
    if (!queue.active()) return b;
    for (int r = 0; r < queue.recordCount(); ++r) {
        if (stop && stop()) {
            b.stopped = true;
            break;
        }
        queue.setRecNo(r);
        if (row) row(r);
        const QString state = queue.text(QStringLiteral("DJLXSM")).trimmed();
        // Two spellings of failure count as due. A text row marked 成功 or 未知 is passed over, while
        // a voice row marked 成功 comes up again when its SHFS says 失败.
        bool due = state == QStringLiteral("失败") || state == kSmsFailed || state == kSmsPending;
        if (voice) due = due || queue.text(QStringLiteral("SHFS")).trimmed() == QStringLiteral("失败");
        if (!due) continue;
        const QString number = queue.text(QStringLiteral("DHHM")).trimmed();
        // On its way first: a message goes out only when its row says so in the database, so
        // that a send is never without its record, and never repeated after a lost result.
        queue.edit();
        queue.setValue(QStringLiteral("DJLXSM"), kSmsUnknown);
        queue.post();
        // Nothing has been sent yet here. The undo gives the row its former state back, so it
        // stays due for a later batch.
        if (const QString why = savesmsqueue(queue); !why.isEmpty()) {
            ++b.unsaved;
            b.problems << number + QStringLiteral(": ") + why;
            continue;
        }
        // The cursor is set again here and after send, since the save or the callback may have
        // moved it, and the reads and setsmsstate work on the current row.
        queue.setRecNo(r);
        const QString body = voice ? queue.text(QStringLiteral("BZ")) : text;
        const QString reply = send(number, body);
        const QString s = smsreplystate(reply);
        queue.setRecNo(r);
        setsmsstate(queue, s, s == kSmsSent, reply, voice);
        (s == kSmsSent ? b.sent : s == kSmsUnknown ? b.unknown : b.failed)++;
        // When this save is refused, the undo returns the row to the 未知 saved before the send. The
        // row has already been counted by its reply, so it appears in unsaved as well and the
        // counters can add up to more than the rows visited.
        if (const QString why = savesmsqueue(queue); !why.isEmpty()) {
            ++b.unsaved;
            b.problems << number + QStringLiteral(": ") + why;
        }
    }
    return b;
}

// Empty fields are kept, because smsreceipts reads the fields by position: "A, B;;D" gives "A",
// "B", "" and "D".
QStringList smsrecordfields(const QString& record) {
    static const QRegularExpression sep(QStringLiteral("[,;|\\t]"));
    QStringList f = record.split(sep);
    for (QString& s : f) s = s.trimmed();
    return f;
}

QString smsreceipts(ClientDataSet& queue, const std::function<QString(bool, const QString&)>& record,
                    QStringList* fields) {
    QString last;
    if (!queue.active()) return last;
    for (int r = 0; r < queue.recordCount(); ++r) {
        queue.setRecNo(r);
        const QString num = queue.text(QStringLiteral("SMSNUM")).trimmed();
        // A failure reply is no message number (the provider's codes were 3 characters long).
        if (num.size() <= 8 || num.startsWith(QLatin1Char('-'))) continue;
        const bool voice = queue.text(QStringLiteral("FKFS")).trimmed() == QStringLiteral("语音");
        last = record(voice, num);
        // No report yet: the row stays as it is and is asked again at the next check.
        if (last.trimmed().toUpper() == QLatin1String("NULL")) continue;
        const QStringList f = smsrecordfields(last);
        if (fields) *fields << f;
        queue.edit();
        // The two kinds of record differ in layout: voice has its result in field 5 and the text
        // for VIPBZ in field 3, a text message has OK or FAIL in field 4. A record too short for
        // its field reads as empty, which makes a text message 失败.
        if (voice) {
            queue.setValue(QStringLiteral("SHFS"), gbkLeft(f.value(5).toUpper(), 4));
            queue.setValue(QStringLiteral("VIPBZ"), gbkLeft(f.value(3), 8));
        } else {
            queue.setValue(QStringLiteral("SHFS"), f.value(4).toUpper() == QLatin1String("OK")
                                                       ? QStringLiteral("成功")
                                                       : QStringLiteral("失败"));
        }
        queue.setValue(QStringLiteral("BZ1"), gbkLeft(last.right(21), 100));
        queue.post();
        // Saved row by row, so a refused one is logged and undone without losing the receipts
        // before it, and the check goes on.
        savesmsqueue(queue);
    }
    return last;
}

int smsbytes(const QString& text) { return gbkLength(text.trimmed()); }

}  // namespace qrn::client
