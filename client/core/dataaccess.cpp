/*
 * Runs the client's SQL and remote calls over the connection held by frmqrndm and turns failures
 * into return values, messages and log entries. Remote methods that answer with text go through
 * callText, which gives either the server's result or the connection's error text, so success is
 * known only by comparing with kResultYes. Openwithsql loads datasets, for setonrows too, and
 * savecds sends edits back.
 */
#include "dataaccess.h"

#include <QDate>

#include "definevar.h"
#include "errorlog.h"
#include "messenger.h"
#include "qrndm.h"

namespace qrn::client {

namespace {

ErrorLog clientLog() { return ErrorLog(appdir, kOriginClient); }

AppServer& server() { return frmqrndm->server(); }

QString callText(const QString& method, const QStringList& args) {
    QString result;
    if (!server().call(method, args, &result)) return server().error();
    return result;
}

}  // namespace

bool Openwithsql(ClientDataSet& ds, const QString& sql, const QVariantMap& params) {
    ds.close();
    // A filter left from the previous statement would hide rows of the new one.
    ds.setFiltered(false);
    ds.setCommandText(sql);
    ds.params() = params;
    if (ds.open()) {
        ds.first();
        return true;
    }
    const bool network = ds.lastFailure() == RemoteFailure::Connection;
    ErrorLog log = clientLog();
    log.write3(QStringLiteral("Openwithsql-ls_sql:") + sql,
               QStringLiteral("Openwithsql-E.ClassType.ClassName:") +
                   (network ? kSocketErrorClass : kDatabaseErrorClass),
               QStringLiteral("Openwithsql-E.Message:") + ds.lastError());
    // Only a connection failure ends the program; a database error is just logged. Once
    // requestProgramEnd returns, the caller still gets false and must not use the dataset.
    if (network) {
        log.write(QStringLiteral("网络错误"));
        showmsg(kNetworkLost, 5, kMsgNo);
        requestProgramEnd();
    }
    return false;
}

bool savecds(ClientDataSet& ds) {
    ds.edit();
    const ApplyOutcome o = ds.applyUpdates(0);
    bool ok = true;
    // An error of the whole call is shown as it came and not logged; refused rows get the general
    // text and a log entry.
    if (!o.error.isEmpty()) {
        showmsg(o.error, 2, kMsgNo);
        ok = false;
    } else if (o.errorCount > 0) {
        // A refusal for want of a key is named in the message, since the general text alone would
        // not tell the user the cause.
        const bool noKey = o.messages.contains(kNoKeyRefusal);
        showmsg(noKey ? kSaveError + kNoKeyRefusal : kSaveError, 2, kMsgNo);
        clientLog().write(ds.commandText());
        ok = false;
    }
    ds.edit();
    return ok;
}

QString callexesql(const QString& sql) { return callText(QStringLiteral("exesql"), {sql}); }

QString callchangekc(const QString& hh, const QString& djhm, const QString& dh, const QString& qxrzbz,
                     const QString& ssy, const QString& xdhm, const QString& flag, const QString& where,
                     const QString& day) {
    Q_UNUSED(flag);
    const QString r = callText(QStringLiteral("changekc"), {hh, djhm, dh, qxrzbz, ssy, xdhm, where});
    if (r != kResultYes) showmsg(r, 5, kMsgNo);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Six characters or fewer, such as "202401" or an empty day, skip the roll forward, and so
    // does today's date. The answer to ifchange is shown but does not alter the returned r.
    if (qxrzbz != QLatin1String("cancel") && day.size() > 6 && day != today) {
        // The day books to roll forward are those of the document's unit.
        const QString unit = dh.trimmed().isEmpty() ? pstr_user.DH : dh;
        const QString c = callText(QStringLiteral("ifchange"), {unit, day});
        if (c != kResultYes) showmsg(c, 5, kMsgNo);
    }
    return r;
}

QString callgenreport(const QString& dh, const QString& from, const QString& to, const QString& nian,
                      const QString& yue, const QString& bbdm, const QString& bz) {
    return callText(QStringLiteral("genreport"), {dh, from, to, nian, yue, bbdm, bz});
}

qint64 getnextval(const QString& name) {
    for (int i = 0; i < kNextvalAttempts; ++i) {
        qint64 v = 0;
        // A failed call gives up at once, while an answer of 0 is asked for again, up to
        // kNextvalAttempts times. Both end in 0, so callers must not use 0 as a key.
        if (!server().nextval(name, &v)) return 0;
        if (v != 0) return v;
    }
    return 0;
}

QString checktabcol(const QString& table) {
    ClientDataSet& t = frmqrndm->CdsNewtabcol;
    t.close();
    t.setParam(QStringLiteral("p_tname"), table);
    // A failed open and an empty result both lead to "N". The question only informs: its answer is
    // not used.
    if (t.open() && !t.isEmpty()) return kResultYes;
    askyesno(QStringLiteral("表") + table + QStringLiteral("无列属性,退出过滤器"), QStringLiteral("提示"));
    return QStringLiteral("N");
}

QString zeroifempty(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }

void setonrows(ClientDataSet& t, const QString& sql, const QVariantMap& params, const QVariantMap& values) {
    // Openwithsql has already logged the failure; the caller is not told that no row was set.
    if (!Openwithsql(t, sql, params)) return;
    for (int r = 0; r < t.recordCount(); ++r) {
        t.setRecNo(r);
        for (auto it = values.begin(); it != values.end(); ++it) t.setValue(it.key(), it.value());
        t.post();
    }
    t.applyUpdates(-1);
    t.close();
}

}  // namespace qrn::client
