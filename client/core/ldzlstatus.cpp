/*
 * Writes the state fields of order lines and queued messages. Some routines edit the caller's
 * dataset, some load the lines into a scratch dataset and apply them, and others send one UPDATE
 * through callexesql(). DDBZ ties the transport steps together: 0 is free, 1 on a run, 9 in a
 * batch, and putonrun() takes only lines at 0, so a batched line must be released first.
 * putinbatch(), setsmsstate() and setdefaultreturn() only post, leaving the saving to their
 * caller.
 */
#include "ldzlstatus.h"

#include <QTime>

#include "clientdataset.h"
#include "dataaccess.h"
#include "gbktext.h"
#include "numtext.h"
#include "scratchquery.h"
#include "sqltext.h"

namespace qrn::client {

// Walks the set with its own cursor and ends on the first row, so the caller's position is lost.
bool markprinted(ClientDataSet& l) {
    l.first();
    const int n = l.recordCount();
    for (int i = 0; i < n; ++i) {
        l.setValue(QStringLiteral("PRINTBZ"), 1);
        l.post();
        l.next();
    }
    const bool ok = savecds(l);
    l.first();
    return ok;
}

// error is written only on failure and must not be null; restore may be null.
bool marksent(const QVariant& hh, const QString& djhm, const QString& dh, QString* error,
              QList<QVariantList>* restore) {
    ClientDataSet t;
    if (!scratchquery(t, QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm"),
                      {{QStringLiteral("hh"), hh}, {QStringLiteral("djhm"), djhm}})) {
        *error = t.lastError();
        return false;
    }
    t.fetchAll();
    for (int r = 0; r < t.recordCount(); ++r) {
        t.setRecNo(r);
        // The old values are taken before the edit overwrites them. restoresent() reads them by
        // position, r[0] to r[3], so their order must stay the same in both places.
        if (restore)
            restore->append({t.value(QStringLiteral("XH")), t.value(QStringLiteral("JSBZ")),
                             t.value(QStringLiteral("DH")), t.value(QStringLiteral("DJLXSM"))});
        t.edit();
        t.setValue(QStringLiteral("JSBZ"), 2);
        t.setValue(QStringLiteral("DH"), dh);
        t.setValue(QStringLiteral("DJLXSM"), QStringLiteral("已发单"));
        t.post();
    }
    const ApplyOutcome o = t.applyUpdates(0);
    if (o.ok()) return true;
    *error = !o.error.isEmpty() ? o.error : o.messages.join(QLatin1Char('\n'));
    return false;
}

// Undoes marksent() line by line. XH finds each line again; one that cannot be read or is gone is
// skipped and the rest go on.
void restoresent(const QList<QVariantList>& rows) {
    for (const QVariantList& r : rows) {
        ClientDataSet t;
        if (!scratchquery(t, QStringLiteral("SELECT * FROM QRNLDZL WHERE XH = :xh"),
                          {{QStringLiteral("xh"), r[0]}}) ||
            t.isEmpty())
            continue;
        t.edit();
        t.setValue(QStringLiteral("JSBZ"), r[1]);
        t.setValue(QStringLiteral("DH"), r[2]);
        t.setValue(QStringLiteral("DJLXSM"), r[3]);
        t.post();
        t.applyUpdates(0);
    }
}

// where is joined on directly after JSBZ = 3, so it must bring its leading space and the WHERE; an
// empty one would mark every line of the table. The result is the raw answer of callexesql(), not
// an empty string on success.
QString markreceived(const QString& where) {
    return callexesql(QStringLiteral("UPDATE QRNLDZL SET SPHMFROM = ") +
                      sqlLiteral(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))) +
                      QStringLiteral(", DJLXSM = '已接收', JSBZ = 3") + where);
}

void setworkstate(ClientDataSet& d, int jsbz) {
    d.setValue(QStringLiteral("JSBZ"), jsbz);
    d.post();
    savecds(d);
}

void putinbatch(ClientDataSet& b, qint64 pch, const QString& ssy) {
    b.edit();
    b.setValue(QStringLiteral("DDBZ"), 9);
    b.setValue(QStringLiteral("PCH"), double(pch));
    b.setValue(QStringLiteral("SSY"), ssy);
    b.post();
}

// The DDBZ and PCH conditions leave a line alone that has meanwhile been released or put in
// another batch. Format 'f' matters: by default 1234567 would be written as 1.23457e+06.
QString releasefrombatch(const QVariant& xh, const QVariant& pch) {
    return callexesql(
        QStringLiteral("UPDATE QRNLDZL SET DDBZ = 0, PCH = 0 WHERE XH = %1 AND DDBZ = 9 AND PCH = %2")
            .arg(QString::number(xh.toDouble(), 'f', 0), QString::number(pch.toDouble(), 'f', 0)));
}

void setlinedispatchstate(ClientDataSet& set, const QString& djlxsm, int code) {
    set.edit();
    set.setValue(QStringLiteral("JSBZ"), code);
    set.setValue(QStringLiteral("DJLXSM"), djlxsm);
    set.post();
    savecds(set);
}

// Covers the whole order, where setlinedispatchstate() changes the current line only.
void setorderdispatchstate(ClientDataSet& t, const QVariant& hh, const QString& djhm, const QString& djlxsm,
                           int code) {
    setonrows(t, QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm"),
              {{QStringLiteral("hh"), hh.toDouble()}, {QStringLiteral("djhm"), djhm}},
              {{QStringLiteral("DJLXSM"), djlxsm}, {QStringLiteral("JSBZ"), code}});
}

namespace {
// Sets values on every line of the order and applies them at once: "" or the refusal.
QString setorder(const QVariant& hh, const QString& djhm, const QString& dh, const QVariantMap& values) {
    ClientDataSet t;
    // An empty result means success, so a failed query without a message needs a text of its own.
    if (!scratchquery(
            t, QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm AND DH = :dh"),
            {{QStringLiteral("hh"), hh}, {QStringLiteral("djhm"), djhm}, {QStringLiteral("dh"), dh}}))
        return t.lastError().isEmpty() ? QStringLiteral("查询失败") : t.lastError();
    t.fetchAll();
    if (t.isEmpty()) return QStringLiteral("没有找到单据 ") + djhm;
    for (int r = 0; r < t.recordCount(); ++r) {
        t.setRecNo(r);
        t.edit();
        for (auto it = values.begin(); it != values.end(); ++it) t.setValue(it.key(), it.value());
        t.post();
    }
    const ApplyOutcome o = t.applyUpdates(0);
    if (o.ok()) return {};
    return !o.error.isEmpty() ? o.error : o.messages.join(QLatin1Char('\n'));
}
}  // namespace

QString putonrun(const QVariant& hh, const QString& djhm, const QString& dh, const QString& xdhm,
                 const QString& car, const QString& driver) {
    // One statement that takes only lines not yet on a run: a list read before another station
    // loaded the order cannot move it to this run.
    const QString key = QStringLiteral(" WHERE HH = %1 AND DJHM = %2 AND DH = %3")
                            .arg(QString::number(hh.toDouble(), 'f', 0), sqlLiteral(djhm), sqlLiteral(dh));
    const QString answer = callexesql(
        QStringLiteral("UPDATE QRNLDZL SET DDBZ = 1, XDHM = %1, SPHMFROM = %2, SPHMTO = %3, SMSNUM = '已调度'")
            .arg(sqlLiteral(xdhm), sqlLiteral(car), sqlLiteral(driver)) +
        key + QStringLiteral(" AND DDBZ = 0"));
    if (answer != kResultYes) return answer;
    // An UPDATE that matches no line is no error, so the count tells whether the order is on this
    // run. Lines loaded by an earlier identical call count too, so a repeat succeeds.
    ClientDataSet t;
    if (!scratchquery(t,
                      QStringLiteral("SELECT COUNT(*) AS N FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm AND "
                                     "DH = :dh AND DDBZ = 1 AND XDHM = :xdhm"),
                      {{QStringLiteral("hh"), hh.toDouble()},
                       {QStringLiteral("djhm"), djhm},
                       {QStringLiteral("dh"), dh},
                       {QStringLiteral("xdhm"), xdhm}}))
        return t.lastError().isEmpty() ? QStringLiteral("查询失败") : t.lastError();
    if (t.isEmpty() || t.value(QStringLiteral("N")).toInt() == 0)
        return QStringLiteral("单据 ") + djhm + QStringLiteral(" 已由其他工作站调度,未加入本车次");
    return {};
}

// DDBZ back at 0 is what lets putonrun() take the lines again.
QString takeoffrun(const QVariant& hh, const QString& djhm, const QString& dh) {
    return setorder(hh, djhm, dh,
                    {{QStringLiteral("XDHM"), QStringLiteral("0")},
                     {QStringLiteral("SPHMFROM"), QStringLiteral("0")},
                     {QStringLiteral("SPHMTO"), QStringLiteral("0")},
                     {QStringLiteral("DDBZ"), 0}});
}

// Merging covers the whole change log, so other unsaved edits in list would no longer be sent
// either.
void markunposted(ClientDataSet& list) {
    list.setValue(QStringLiteral("RZBZ"), 0);
    list.post();
    list.mergeChangeLog();  // the server holds RZBZ 0 already
}

// gbkLeft() cuts by GBK bytes, not characters: 16 bytes hold 8 Chinese characters.
void setsmsstate(ClientDataSet& queue, const QString& state, bool sent, const QString& reply, bool voice) {
    queue.edit();
    queue.setValue(QStringLiteral("DJLXSM"), state);
    queue.setValue(QStringLiteral("RZBZ"), sent ? 3 : 0);
    // SMSNUM holds 16 bytes: the message number, or the code and its reason.
    queue.setValue(QStringLiteral("SMSNUM"), gbkLeft(reply, 16));
    queue.setValue(QStringLiteral("FKFS"), voice ? QStringLiteral("语音") : QStringLiteral("文字"));
    queue.post();
}

// SPCODEH takes over SPCODE, and HTS the rounded SL: 2.5 gives 2, 3.5 gives 4.
void setdefaultreturn(ClientDataSet& l) {
    l.setValue(QStringLiteral("SPCODEH"), l.value(QStringLiteral("SPCODE")));
    // Whole buckets, halves to the even neighbour.
    l.setValue(QStringLiteral("HTS"), qint64(roundHalfEven(l.value(QStringLiteral("SL")).toDouble(), 0)));
    l.post();
}

}  // namespace qrn::client
