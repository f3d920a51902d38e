// Schedule items and the order notice's steps.
#include "workitems.h"

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "filterterms.h"
#include "ldzlstatus.h"
#include "qrndm.h"

namespace qrn::client {

QString addworkrow(ClientDataSet& list, const ClientDataSet& customer, const QDate& arranged,
                   const QDate& due, const QTime& time) {
    const QVariant dh = customer.value(QStringLiteral("DH"));
    const QVariant hh = customer.value(QStringLiteral("HH"));
    // The customer is recognised by DH and HH together: DH as trimmed text, HH as a number. The
    // scan comes before the sequence calls, so a refused duplicate uses up no numbers.
    for (int r = 0; r < list.recordCount(); ++r)
        if (list.value(r, QStringLiteral("DH")).toString().trimmed() == dh.toString().trimmed() &&
            list.value(r, QStringLiteral("HH")).toDouble() == hh.toDouble())
            return kAlreadyChosen;
    // DJHM has to be read before append(), while the list still stands on an existing item.
    const QVariant djhm = list.isEmpty() ? QVariant(QString::number(getnextval(QStringLiteral("gendjhm"))))
                                         : list.value(QStringLiteral("DJHM"));
    const double xh = double(getnextval(QStringLiteral("genxh")));
    list.append();
    // DJLX Y, JYLX 日程 and JSBZ 0 are the values that workitemsquery filters on; a changed value
    // here would hide new items from that query. TIM is stored as eight characters, such as
    // 08:30:00.
    const QVariantMap values{
        {QStringLiteral("XH"), xh},
        {QStringLiteral("DJHM"), djhm},
        {QStringLiteral("DH"), dh},
        {QStringLiteral("HH"), hh},
        {QStringLiteral("GLHH"), customer.value(QStringLiteral("GLHH"))},
        {QStringLiteral("MC"), customer.value(QStringLiteral("MC"))},
        {QStringLiteral("VIPBZ"), customer.value(QStringLiteral("VIPBZ"))},
        {QStringLiteral("SSY"), customer.value(QStringLiteral("SSY"))},
        {QStringLiteral("DHHM"), customer.value(QStringLiteral("SMSHM"))},
        {QStringLiteral("JYDATA"), arranged},
        {QStringLiteral("XDDATA"), due},
        {QStringLiteral("TIM"), time.toString(QStringLiteral("hh:mm:ss")).right(8)},
        {QStringLiteral("DJLX"), QStringLiteral("Y")},
        {QStringLiteral("JYLX"), QStringLiteral("日程")},
        {QStringLiteral("DJLXSM"), QStringLiteral("未处理")},
        {QStringLiteral("FKFS"), QStringLiteral("收款")},
        {QStringLiteral("JSR"), pstr_user.SM},
        {QStringLiteral("SPCODE"), QStringLiteral("0")},
        {QStringLiteral("LOCKED"), 0},
        {QStringLiteral("RZBZ"), 3},
        {QStringLiteral("JSBZ"), 0},
    };
    // The map iterates in key order, not in the order written above, so no assignment may depend
    // on an earlier one.
    for (auto it = values.begin(); it != values.end(); ++it) list.setValue(it.key(), it.value());
    for (const char* f : {"SL", "JE", "SS", "TC", "DDBZ", "XDHM"}) list.setValue(QLatin1String(f), 0);
    list.post();
    savecds(list);
    return {};
}

// Day and unit are bound as parameters; only fixed text is joined into the statement.
WorkQuery workitemsquery(bool dated, const QDate& day, bool done, bool open) {
    WorkQuery q;
    q.sql = QStringLiteral("SELECT * FROM QRNLDZL WHERE DH = :dh AND DJLX = 'Y' AND JYLX = '日程'");
    q.params.insert(QStringLiteral("dh"), pstr_user.DH);
    QStringList states;
    if (done) states << QStringLiteral("1");
    if (open) states << QStringLiteral("0");
    // An impossible condition returns no rows but keeps a valid statement with the table's
    // columns. With both states ticked the other branch gives JSBZ IN (1, 0).
    if (!dated || states.isEmpty())
        q.sql += QStringLiteral(" AND 1 = 0");
    else
        q.sql += QStringLiteral(" AND JSBZ IN (") + states.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (dated) {
        // The upper bound is exclusive, so items carrying a time of day still count. For 31
        // January the range runs up to, but not including, 1 February.
        q.sql += QStringLiteral(" AND JYDATA >= :d0 AND JYDATA < :d1");
        q.params.insert(QStringLiteral("d0"), day);
        q.params.insert(QStringLiteral("d1"), day.addDays(1));
    }
    q.sql += QStringLiteral(" ORDER BY JYDATA DESC");
    return q;
}

// Surrounding blanks are dropped and fractions are rounded: 12.6 becomes 13 and 1e3 becomes 1000.
QString keytext(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QString::number(v, 'f', 0) : QStringLiteral("0");
}

namespace {
// HH goes in as an unquoted number and DJHM as a quoted literal. A blank DJHM becomes 0, the same
// fallback that printordernotice uses in its query, so both address the same order.
QString orderwhere(const QString& hh, const QString& djhm) {
    return QStringLiteral(" WHERE HH = ") + keytext(hh) + QStringLiteral(" AND DJHM = ") +
           sqlLiteral(djhm.trimmed().isEmpty() ? QStringLiteral("0") : djhm.trimmed());
}
}  // namespace

// Only lines with RZBZ 0 count as the order still being there. If none are found the message is
// cleared and the notice stays open; otherwise the order is printed and, depending on mode, marked
// received.
bool printordernotice(const QString& xh, const QString& hh, const QString& djhm, const QString& mode) {
    ClientDataSet& doc = frmqrndm->CdsQrnldzl;
    Openwithsql(
        doc,
        QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm AND RZBZ = 0 ORDER BY SPCODE"),
        {{QStringLiteral("hh"), keytext(hh).toDouble()},
         {QStringLiteral("djhm"), djhm.trimmed().isEmpty() ? QStringLiteral("0") : djhm.trimmed()}});
    if (!doc.active() || doc.isEmpty()) {
        // The order was deleted or posted meanwhile: the message is read.
        doc.close();
        callexesql(QStringLiteral("UPDATE YGZLMSG SET NEWBZ = 0 WHERE XH = ") + keytext(xh));
        return false;
    }
    // Either hook may be unset. The printed mark is set only after a print hook exists and has
    // returned true, and both run while doc is still open.
    const auto& print = customerhooks().printdj;
    if (print && print())
        if (const auto& s = customerhooks().setprintbz) s();
    doc.close();
    // Modes 1, 3 and 4 go on to mark the order received; any other value ends after printing.
    if (mode != QLatin1String("1") && mode != QLatin1String("3") && mode != QLatin1String("4")) return true;
    markorderreceived(hh, djhm);
    return true;
}

void markorderreceived(const QString& hh, const QString& djhm) {
    // One condition serves the order lines and the messages, so both updates match on the same HH
    // and DJHM.
    const QString where = orderwhere(hh, djhm);
    const QString r = markreceived(where);
    // Without a yes result the messages stay as they are, so they don't report a receipt that the
    // order lines lack.
    if (r == kResultYes)
        callexesql(QStringLiteral("UPDATE YGZLMSG SET NEWBZ = 3, FROMSM = ") + sqlLiteral(pstr_user.SM) +
                   where);
    // Rows loaded before the update may be out of date, so the dataset is closed whatever the
    // result.
    frmqrndm->CdsQrnldzl.close();
}

}  // namespace qrn::client
