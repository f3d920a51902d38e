// The actions of the document form on the open document.
#include "documentactions.h"

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "messenger.h"
#include "postingactions.h"
#include "pricerule.h"
#include "qrndm.h"
#include "reportperiod.h"
#include "scratchquery.h"
#include "settings.h"

namespace qrn::client {

namespace {

ClientDataSet& doc() { return frmqrndm->CdsQrnldzl; }
// The actions below test this before they read the current row, which a closed or empty dataset
// does not have.
bool hasRows() { return doc().active() && !doc().isEmpty(); }
QString col(const char* f) { return doc().text(QLatin1String(f)).trimmed(); }

// Expands the package line described by the row values when its type is 套餐.
void expandPackage(const QString& jylx, const QString& glhh, const QString& hh, const QString& mc,
                   const QString& fkfs, const QString& spcode, double sl) {
    if (jylx != QStringLiteral("套餐")) return;
    if (const auto& f = customerhooks().expandtc) f(glhh, hh, mc, fkfs, spcode, sl);
}

}  // namespace

// One set of flags for the whole program, created on first use. closedocument() decides by it
// whether an untouched new line is thrown away.
DeskFlags& deskflags() {
    static DeskFlags f;
    return f;
}

// Counts lines, not documents: another document of three lines on that day gives 3. The half-open
// range from day to day + 1 takes in every time of day. Classes other than "X" give 0, and so does
// a failed query, which lets the order through.
int countsameday(const QString& hh, const QString& djhm, const QString& djlx, const QDate& day) {
    if (djlx.trimmed() != QLatin1String("X")) return 0;
    ClientDataSet c;
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) AS N FROM QRNLDZL WHERE HH = :hh AND JYDATA >= :d0 AND JYDATA < :d1 AND DJHM <> "
        ":djhm");
    if (!scratchquery(
            c, sql, {{"hh", keyvalue(hh)}, {"d0", day}, {"d1", day.addDays(1)}, {"djhm", djhm.trimmed()}}) ||
        c.isEmpty())
        return 0;
    return c.value(QStringLiteral("N")).toInt();
}

// The check is off while the setting is "1" or empty; any other value turns it on. Customer,
// document number and class come from the current row, so the dataset must hold one.
bool duplicateorderallowed(const QDate& pickedDay) {
    if (setting(QStringLiteral("允许重复下单提示")) == QLatin1String("1") ||
        setting(QStringLiteral("允许重复下单提示")).isEmpty())
        return true;
    if (countsameday(col("HH"), col("DJHM"), col("DJLX"), pickedDay) <= 0) return true;
    showmsg(pickedDay.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral("已下单,不允许重复下单"), 2,
            kMsgCaution);
    return false;
}

// Reads the rows by index, so the current row does not move. A 销售 or 月结 line with no amount counts
// as zero too, since a null JE converts to 0.
DocumentScan scandocument() {
    DocumentScan s;
    ClientDataSet& d = doc();
    for (int r = 0; r < d.recordCount(); ++r) {
        const QString t = d.value(r, QStringLiteral("JYLX")).toString().trimmed();
        if (t == QStringLiteral("收票") || t == QStringLiteral("送货")) s.ticketRows = true;
        if ((t == QStringLiteral("销售") || t == QStringLiteral("月结")) &&
            d.value(r, QStringLiteral("JE")).toDouble() == 0)
            s.zeroSale = true;
    }
    return s;
}

// Saves first and warns afterwards: missing tickets or a zero sale do not stop the save, though
// postdocument() refuses to post in both cases. The result is that of the save alone.
bool savedocument(const QDate& pickedDay) {
    if (!hasRows() || !duplicateorderallowed(pickedDay)) return false;
    DeskFlags& f = deskflags();
    // Marked as saved so that closedocument() does not delete a document that has just one line.
    f.xszlnew = f.xszlsaved = 1;
    ClientDataSet& d = doc();
    d.post();
    // The address of the row the user is on is copied to all lines. It is read before the loop
    // because setRecNo() moves the current row.
    const QString dz = col("DZ");
    for (int r = 0; r < d.recordCount(); ++r) {
        d.setRecNo(r);
        if (d.text(QStringLiteral("DZ")) != dz) d.setValue(QStringLiteral("DZ"), dz);
        d.post();
    }
    const DocumentScan s = scandocument();
    d.first();
    // Taken from the first line before the save, so the later steps do not depend on where the
    // dataset stands after it. Only this line is looked at for a package.
    const QString glhh = col("GLHH"), hh = col("HH"), dh = col("DH"), djhm = col("DJHM"), mc = col("MC"),
                  fkfs = col("FKFS"), spcode = col("SPCODE"), jylx = col("JYLX");
    const double sl = d.value(QStringLiteral("SL")).toDouble();
    const bool saved = savecds(d);
    expandPackage(jylx, glhh, hh, mc, fkfs, spcode, sl);
    // With no getydsl hook installed the balance is 0, and this warning does not appear.
    if (s.ticketRows && getydsl(hh, dh, djhm) < 0)
        showmsg(QStringLiteral("现存余水(水票)总数小于本次送水注意和客户沟通,否则不能入账。"), 5,
                kMsgCaution);
    if (s.zeroSale) showmsg(QStringLiteral("销售或月结业务金额为零,不能入账!"), 5, kMsgCaution);
    return saved;
}

// The document is saved before the posting checks, so one refused for a zero sale or missing
// tickets remains stored but unposted. A duplicate order is refused earlier, before anything is
// saved.
PostOutcome postdocument(const QDate& pickedDay) {
    if (!hasRows() || !duplicateorderallowed(pickedDay)) return PostOutcome::NotPosted;
    deskflags().xszlsaved = 1;
    ClientDataSet& d = doc();
    d.post();
    savecds(d);
    if (d.isEmpty()) return PostOutcome::Empty;
    const DocumentScan s = scandocument();
    d.first();
    const QString hh = col("HH"), djhm = col("DJHM"), dh = col("DH");
    // The day books roll forward from the earliest day among the document's lines.
    QDate day = d.value(QStringLiteral("JYDATA")).toDate();
    // Lines dated the 5th, the 3rd and the 7th give the 3rd. Invalid dates are passed over,
    // including one on the first line.
    for (int r = 0; r < d.recordCount(); ++r) {
        const QDate j = d.value(r, QStringLiteral("JYDATA")).toDate();
        if (j.isValid() && (!day.isValid() || j < day)) day = j;
    }
    if (s.zeroSale) {
        showmsg(QStringLiteral("销售或月结业务金额为零,不能入账。"), 5, kMsgCaution);
        return PostOutcome::NotPosted;
    }
    if (s.ticketRows && getydsl(hh, dh, djhm) < 0) {
        showmsg(QStringLiteral("现存余水(水票)总数小于本次送水,不能入账!"), 5, kMsgCaution);
        return PostOutcome::NotPosted;
    }
    callchangekc(hh, djhm, dh, QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("yes"),
                 QString(), daytext(day));
    return PostOutcome::Posted;
}

// Works on the current line. The refusals are tried in turn and each returns before the dataset is
// changed; the deletion is saved at once.
bool deletedocumentline() {
    if (!hasRows()) return false;
    ClientDataSet& d = doc();
    if (d.value(QStringLiteral("RZBZ")).toInt() == 3) {
        showmsg(QStringLiteral("单据已入帐不能删除! "), 2, kMsgCaution);
        return false;
    }
    const QString jylx = col("JYLX");
    // Payment lines are not ruled out altogether: after the message, a positive modipassok() lets
    // the deletion go on to the remaining checks.
    if (jylx == QStringLiteral("收款")) {
        showmsg(QStringLiteral("收款纪录不能删除! "), 2, kMsgCaution);
        if (!modipassok()) return false;
    }
    // Lines that issue or make tickets must stay while QRNSP has tickets that name this document.
    // The lookup uses a dataset of its own, which leaves the open document and its current row
    // alone.
    if (jylx == QStringLiteral("领票") || jylx == QStringLiteral("制票")) {
        ClientDataSet t;
        if (scratchquery(t, QStringLiteral("SELECT XH FROM QRNSP WHERE DPDJHM = :djhm"),
                         {{"djhm", col("DJHM")}}) &&
            !t.isEmpty()) {
            showmsg(QStringLiteral("有相关的水票信息,不能删除! "), 2, kMsgCaution);
            return false;
        }
    }
    if (!mayhandlerow(col("JSR"), RowAction::Delete)) {
        showmsg(QStringLiteral("不是你下的单,你不能删除,请联系管理员! "), 2, kMsgCaution);
        return false;
    }
    d.deleteRecord();
    return savecds(d);
}

// Pending changes are posted and saved before the hook adds the new line. The document must still
// have a row afterwards, because the new line takes its customer and unit from it.
bool adddocumentline() {
    deskflags().xszlsaved = 1;
    ClientDataSet& d = doc();
    if (d.active()) {
        d.post();
        savecds(d);
    }
    if (!hasRows()) {
        showmsg(QStringLiteral("请选重新择客户,增加新单。"), 5, kMsgCaution);
        return false;
    }
    if (const auto& f = customerhooks().newldzl) f(col("HH"), col("DH"), curdjlx, QString(), curdjlxsm);
    return true;
}

// If the highest number in use is 120, a qty of 10 gives 121 to 130. With no tickets yet, or when
// the query fails, the range starts at 1. Nothing is reserved: the result is a proposal from what
// is stored now.
TicketRange proposetickets(const QString& spcode, int qty) {
    ClientDataSet t;
    qint64 top = 0;
    if (scratchquery(t, QStringLiteral("SELECT SPHM FROM QRNSP WHERE SPCODE = :sp"),
                     {{"sp", spcode.trimmed()}})) {
        for (int r = 0; r < t.recordCount(); ++r) {
            bool ok = false;
            // Compared as numbers, since as text "99" would rank above "100". Numbers that do not
            // parse are skipped.
            const qint64 n = t.value(r, QStringLiteral("SPHM")).toString().trimmed().toLongLong(&ok);
            if (ok && n > top) top = n;
        }
    }
    return {top + 1, top + qty};
}

// A setting that is empty counts as on, as does "1". Classes other than X, J and B have no setting
// and are always on.
bool autoreturn(const QString& djlx) {
    QString key;
    if (djlx == QLatin1String("X"))
        key = QStringLiteral("出仓自动回桶");
    else if (djlx == QLatin1String("J"))
        key = QStringLiteral("进仓自动回桶");
    else if (djlx == QLatin1String("B"))
        key = QStringLiteral("水厂自动回桶");
    else
        return true;
    const QString v = setting(key);
    return v.isEmpty() || v == QLatin1String("1");
}

// Proposes that as many buckets come back as go out: in an "X" document a 销售 line with SPCODE
// "1001" and SL 5 gets SPCODEH "1001" and HTS 5. The fields are set but not posted here.
void returnbucketdefault() {
    if (!hasRows()) return;
    static const QStringList kTypes = {"销售", "送货", "收票", "调出", "自用", "月结", "促销", "补水",
                                       "补漏", "代送", "赠送", "批发", "分销", "出仓", "购入"};
    ClientDataSet& d = doc();
    // Cleared before the conditions are tested, so a line that no longer qualifies does not keep
    // the return of its former product.
    for (const char* f : {"SPCODEH", "SPNAMEH", "SPCODE1", "SPNAME1"})
        d.setValue(QLatin1String(f), QString());
    d.setValue(QStringLiteral("HTS"), 0);
    d.setValue(QStringLiteral("SL1"), 0);
    const QString djlx = col("DJLX");
    if (!(djlx == QLatin1String("X") || djlx == QLatin1String("B") || djlx == QLatin1String("J"))) return;
    // Only product codes that begin with "1" and the listed transaction types bring a bucket back.
    if (!col("SPCODE").startsWith(QLatin1Char('1')) || !kTypes.contains(col("JYLX"))) return;
    if (!autoreturn(djlx)) return;
    d.setValue(QStringLiteral("SPCODEH"), col("SPCODE"));
    d.setValue(QStringLiteral("SPNAMEH"), col("SPNAME"));
    d.setValue(QStringLiteral("HTS"), d.value(QStringLiteral("SL")));
}

void closedocument() {
    DeskFlags& f = deskflags();
    ClientDataSet& d = doc();
    // A new document that was never saved and has exactly one line is taken as abandoned and
    // removed. loadlinedocument() sets xszlnew to 0, so a reopened document is never dropped here.
    if (f.xszlsaved == 0 && f.xszlnew == 1 && d.active() && d.recordCount() == 1) {
        d.post();
        d.deleteRecord();
        savecds(d);
    }
    // The flags and the function code are shared, so they are reset for whatever opens next.
    f.xszlopen = f.xszlfocusss = 0;
    d.close();
    frmqrndm->CdsQrntc.close();
    pstr_bbdm.BBDM.clear();
}

// A locked payment line has to pass modipassok() twice, once for the lock and once for being a
// payment. Any RZBZ other than 0 refuses outright, with no way round it.
bool mayreopenline(const ClientDataSet& l) {
    if (l.value(QStringLiteral("LOCKED")).toInt() == 1 && !modipassok()) return false;
    if (l.value(QStringLiteral("RZBZ")).toInt() != 0) {
        showmsg(QStringLiteral("已入帐的单据不能修改! "), 2, kMsgNo);
        return false;
    }
    if (l.text(QStringLiteral("JYLX")).trimmed() == QStringLiteral("收款")) {
        showmsg(QStringLiteral("收款纪录不能修改! "), 2, kMsgNo);
        if (!modipassok()) return false;
    }
    return true;
}

// Loads the whole document that line l belongs to, not just the line. There is no return value:
// after a failed or empty query the dataset is not put into edit mode, and a caller can tell only
// from its state.
void loadlinedocument(const ClientDataSet& l) {
    DeskFlags& f = deskflags();
    // Set before the load, so the document is known as an existing one from the start and closing
    // it does not delete a single line.
    f.xszlnew = 0;
    f.xszlsaved = 0;
    f.xszlopen = 1;
    curdjlx = l.text(QStringLiteral("DJLX")).trimmed();
    curdjlxsm = l.text(QStringLiteral("DJLXSM")).trimmed();
    ClientDataSet& doc = frmqrndm->CdsQrnldzl;
    // Customer, number, class and unit are all matched; the number alone is not relied on to
    // identify a document.
    Openwithsql(
        doc,
        QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm AND DJLX = :djlx AND DH = :dh "
                       "ORDER BY SPCODE"),
        {{QStringLiteral("hh"), l.value(QStringLiteral("HH"))},
         {QStringLiteral("djhm"), l.text(QStringLiteral("DJHM")).trimmed()},
         {QStringLiteral("djlx"), curdjlx},
         {QStringLiteral("dh"), l.text(QStringLiteral("DH")).trimmed()}});
    if (doc.active() && !doc.isEmpty()) doc.edit();
}

}  // namespace qrn::client
