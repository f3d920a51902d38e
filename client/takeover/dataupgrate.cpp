/*
 * Copies goods, customers, transactions and calls from an older database into the current one, and
 * uploads single customers on demand. runDataUpgrade runs the ticked passes in a fixed order and
 * starts a later one only while the result's error is empty. A pass reads older rows through
 * qrndbold(), collects new rows in a Pass over one client set of frmqrndm, and saves them in a
 * single apply at its end. Customers of the second edition must be saved before their
 * transactions, which need the new customer keys. uploadyhzl works without Pass and saves its one
 * row directly.
 */
#include "dataupgrate.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include "dataaccess.h"
#include "definevar.h"
#include "qrndbold.h"
#include "qrndm.h"

namespace qrn::client {

using schema::OldEdition;

namespace {

// The condition is never true, so the set opens without rows but with the table's columns, ready
// for append().
const QString kEmptyYhzl = QStringLiteral("SELECT * FROM QRNYHZL WHERE 1 = 0");

// A pass over older rows, written into one client set and saved in one apply that refuses each
// row on its own.
class Pass {
  public:
    // The set and the counts belong to the caller and are held by reference. A pass must check
    // ok() before it appends.
    Pass(ClientDataSet& ds, const QString& emptySql, PassCounts& counts) : ds_(ds), counts_(counts) {
        ok_ = Openwithsql(ds_, emptySql);
    }
    bool ok() const { return ok_; }
    ClientDataSet& ds() { return ds_; }
    // A new row with XH (and for customers HH) drawn from the key counter; 0 when none came.
    qint64 append() {
        // The key is drawn before the row is appended, because refusals come back by XH and save()
        // finds the older row's label through it.
        const qint64 k = getnextval(QStringLiteral("genxh"));
        // A failed append also gives 0; the key drawn for it is then simply not used, which leaves
        // a gap in the numbers.
        if (k == 0 || !ds_.append()) return 0;
        ds_.setValue(QStringLiteral("XH"), k);
        current_ = k;
        return k;
    }
    // Posts the new row; label names its older row in a refusal ("物资编码 2001").
    void post(const QString& label) {
        // Must follow the append() of the same row, since the label is stored under current_, the
        // key drawn last.
        ds_.post();
        labels_.insert(current_, label);
    }
    // Saves the pass: the rows the server takes stay, each refused one is counted and listed
    // with the server's reason and leaves the set.
    void save() {
        // When every row was skipped there is nothing to apply, and the counts stay as they are.
        if (labels_.isEmpty()) return;
        // o.error speaks for the apply as a whole, while o.errorCount and o.messages speak for
        // single rows.
        const ApplyOutcome o = ds_.applyUpdates(-1);
        if (!o.error.isEmpty()) {
            // Nothing of the pass was saved.
            ds_.cancelUpdates();
            // With 40 rows posted, refused grows by 40, but refusals gets a single line, "全部 40 行"
            // with the reason.
            counts_.refused += int(labels_.size());
            counts_.refusals << QStringLiteral("%1: %2").arg(QStringLiteral("全部 %1 行").arg(labels_.size()), o.error);
            // Marks every key of the pass as refused, so that ver2Customers copies no transactions
            // for these customers.
            for (auto it = labels_.cbegin(); it != labels_.cend(); ++it) refused_.insert(it.key());
            labels_.clear();
            return;
        }
        counts_.copied += o.applied;
        counts_.refused += o.errorCount;
        for (int i = 0; i < o.messages.size(); ++i) {
            // The key passes through a double, which holds whole numbers exactly up to 2^53. A key
            // that labels_ does not know is listed as "?".
            const qint64 xh = qint64(o.refusedXh.value(i).toDouble());
            refused_.insert(xh);
            counts_.refusals << QStringLiteral("%1: %2").arg(labels_.value(xh, QStringLiteral("?")), o.messages[i]);
        }
        if (o.errorCount > 0) ds_.cancelUpdates();  // the refused rows leave the change log
        // Only the labels go. refused_ stays, because ver2Customers asks refused() after the save.
        labels_.clear();
    }
    // Whether the row of key xh was refused.
    bool refused(qint64 xh) const { return refused_.contains(xh); }

  private:
    ClientDataSet& ds_;
    PassCounts& counts_;
    QHash<qint64, QString> labels_;  // new XH -> older row, of the rows not saved yet
    QSet<qint64> refused_;
    qint64 current_ = 0;
    bool ok_ = false;
};

QString text(const db::ResultSet& rs, int r, const char* name) {
    return rs.value(r, QLatin1String(name)).toString();
}

// False with the table and its missing columns when the older table lacks one the pass needs.
bool hasColumns(const QString& table, const QStringList& needs, QString* error) {
    const QStringList missing = qrndbold().missingColumns(table, needs);
    if (!missing.isEmpty())
        *error = QStringLiteral("%1 缺少字段 %2").arg(table, missing.join(QStringLiteral(", ")));
    return missing.isEmpty();
}

// Reads the older rows; a table without a column the pass needs stops it with that column.
bool readOld(const QString& table, const QStringList& needs, const QString& sql, const QVariantList& params,
             db::ResultSet* rs, QString* error) {
    // The callers' statements select *, which would succeed without the column, so a gap has to be
    // found before reading.
    if (!hasColumns(table, needs, error)) return false;
    const QString e = qrndbold().select(sql, params, rs);
    if (!e.isEmpty()) *error = QStringLiteral("wpqrn_old: ") + e;
    return e.isEmpty();
}

// Names must be separated by exactly one blank, because split() keeps empty parts and a doubled
// blank would yield a nameless column. A literal continued on the next line therefore ends in a
// blank before its closing quote.
QStringList cols(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); }

// Unit and class of a first-edition goods code, by its first character.
std::pair<QString, QString> ver1UnitLb(const QString& code) {
    // An empty code gives a null character, which matches no case and falls through to the last
    // return.
    const QChar c = code.isEmpty() ? QChar() : code.at(0);
    const QString cp = QStringLiteral("产成品"), tai = QStringLiteral("台");
    // For example, "1001" gives 桶 and 产成品, while "9001" gives 台 and 费用类.
    if (c == u'1') return {QStringLiteral("桶"), cp};
    if (c == u'2') return {QStringLiteral("箱"), cp};
    if (c == u'3') return {tai, cp};
    if (c == u'4' || c == u'5') return {tai, QStringLiteral("其它类")};
    if (c == u'9') return {tai, QStringLiteral("费用类")};
    // Any other first character, as in "6010", has no unit, and ver1Goods then leaves UNIT unset.
    return {QString(), cp};
}

// Takes the goods code from BY1 and the name from SM, and derives unit and class from the code, as
// the first edition's rows are not read for them.
void ver1Goods(PassCounts& n, QString* error) {
    db::ResultSet rs;
    if (!readOld(QStringLiteral("QRNBZDM"), cols("XM DM SM BY1"), dataupgrateQuery(OldEdition::First, false),
                 {}, &rs, error))
        return;
    Pass p(frmqrndm->CdsQrnwzzdmodel, QStringLiteral("SELECT * FROM QRNWZZDMODEL WHERE 1 = 0"), n);
    if (!p.ok()) return;
    for (int r = 0; r < rs.rows.size(); ++r) {
        const QString code = text(rs, r, "BY1");
        // Codes of up to 3 characters are left out by rule: "200" is skipped, "2001" is copied.
        // The length is tested first, so no key is drawn for a short code.
        if (code.size() <= 3 || p.append() == 0) {
            ++n.skipped;
            continue;
        }
        const auto [unit, lb] = ver1UnitLb(code);
        ClientDataSet& ds = p.ds();
        ds.setValue(QStringLiteral("SPCODE"), code);
        ds.setValue(QStringLiteral("SPNAME"), text(rs, r, "SM"));
        if (!unit.isEmpty()) ds.setValue(QStringLiteral("UNIT"), unit);
        ds.setValue(QStringLiteral("LB"), lb);
        // "0" is also what the second edition's pass writes for goods without a model.
        ds.setValue(QStringLiteral("MODEL"), QStringLiteral("0"));
        p.post(QStringLiteral("物资编码 %1").arg(code));
    }
    p.save();
}

// The customers a pass walks: the grid's rows when given, else the older table read afresh.
bool customerRows(const db::ResultSet* grid, OldEdition e, const QStringList& needs, db::ResultSet* rs,
                  QString* error) {
    if (!grid) return readOld(QStringLiteral("QRNYHZL"), needs, dataupgrateQuery(e, true), {}, rs, error);
    // The columns are checked in the older database's table, not in the grid's rows, even though
    // the rows come from the grid.
    if (!hasColumns(QStringLiteral("QRNYHZL"), needs, error)) return false;
    *rs = *grid;
    return true;
}

// The columns ver1Customers reads, including those stored under another name, such as XB, which
// goes to FKFS. A column newly read there belongs in this list too, or its absence goes
// unreported.
const QStringList kVer1Yhzl = cols(
    "HH DHHM LX MC DY DZ BZ KHDATE XJDATE XB BY1 BY2 BY3 BY6 PAR ENDDATA XJPD SSPD JJSL SSDATE JJDATE PP DJ "
    "PP1 "
    "DJ1 KPSL1 KPSL2 ZPSL1 ZPSL2 JPSL1 JPSL2 XCSL YJ YE");

// Writes one customer per older row from start on. The new key serves as both XH and HH, and the
// older number is kept in GLHH.
void ver1Customers(const db::ResultSet* grid, int start, PassCounts& n, QString* error) {
    db::ResultSet rs;
    if (!customerRows(grid, OldEdition::First, kVer1Yhzl, &rs, error)) return;
    // This second table is read once per customer inside the loop, so its columns are checked
    // before the first row is appended.
    if (!hasColumns(QStringLiteral("QRNYHZLJJ"), cols("HH XM DJ BZ"), error)) return;
    Pass p(frmqrndm->CdsQrnyhzl, kEmptyYhzl, n);
    if (!p.ok()) return;
    auto sum = [&](int r, const char* a, const char* b) {
        // A null cell counts as 0: 3 and null give 3.
        return rs.value(r, QLatin1String(a)).toLongLong() + rs.value(r, QLatin1String(b)).toLongLong();
    };
    // A negative start begins at the first row; a start beyond the last row copies nothing.
    for (int r = qMax(0, start); r < rs.rows.size(); ++r) {
        const QString h = text(rs, r, "HH").trimmed();
        db::ResultSet jj;
        // Fetches the customer's further goods, the rows whose BZ begins with 喜. A blank number is
        // looked up as 000000.
        const QString e =
            qrndbold().select(QStringLiteral("SELECT XM, DJ FROM QRNYHZLJJ WHERE HH = ? AND BZ LIKE ?"),
                              {h.isEmpty() ? QStringLiteral("000000") : h, QStringLiteral("喜%")}, &jj);
        // When the further goods cannot be read, the customer is skipped before a key is drawn, so
        // none is written without them.
        const qint64 k = e.isEmpty() ? p.append() : 0;
        if (k == 0) {
            ++n.skipped;
            continue;
        }
        ClientDataSet& ds = p.ds();
        auto set = [&](const char* col, const QVariant& v) { ds.setValue(QLatin1String(col), v); };
        set("HH", k);
        set("GLHH", h);
        set("DH", pstr_user.DH);
        // These columns keep their name in the new row; the ones set singly below change name or
        // are computed.
        copyNamed(ds, rs, r, cols("DHHM LX MC DY DZ BZ KHDATE XJDATE XJPD SSPD JJSL SSDATE JJDATE YJ YE"));
        const QString lx = text(rs, r, "LX").trimmed();
        // LX becomes words in KHLX; with a value other than 1 or 0, KHLX is left unset.
        if (lx == u"1") set("KHLX", QStringLiteral("供应商"));
        if (lx == u"0") set("KHLX", QStringLiteral("家庭客户"));
        set("FKFS", rs.value(r, QStringLiteral("XB")));
        set("LXR", rs.value(r, QStringLiteral("BY3")));
        set("SSTC", rs.value(r, QStringLiteral("PAR")).toDouble());
        set("YWTC", rs.value(r, QStringLiteral("BY6")).toDouble());
        set("YWJL", rs.value(r, QStringLiteral("BY2")));
        set("SSR", QStringLiteral("0"));
        set("YPFS", rs.value(r, QStringLiteral("BY1")));
        set("XHDATA", rs.value(r, QStringLiteral("ENDDATA")));
        set("PP1", oldspcode(text(rs, r, "PP")));
        set("DJ1", rs.value(r, QStringLiteral("DJ")));
        set("PP2", oldspcode(text(rs, r, "PP1")));
        set("DJ2", rs.value(r, QStringLiteral("DJ1")));
        // PP1 and PP2 are taken by the customer's own row, so further goods start at PP3. Two rows
        // fill PP3 and PP4 and leave PP5 unset; rows after the third are ignored.
        for (int i = 0; i < 3 && i < jj.rows.size(); ++i) {
            ds.setValue(QStringLiteral("PP%1").arg(i + 3),
                        oldspcode(jj.value(i, QStringLiteral("XM")).toString()));
            ds.setValue(QStringLiteral("DJ%1").arg(i + 3), jj.value(i, QStringLiteral("DJ")));
        }
        set("KPSL", sum(r, "KPSL1", "KPSL2"));
        set("ZPSL", sum(r, "ZPSL1", "ZPSL2"));
        set("JPSL", sum(r, "JPSL1", "JPSL2"));
        set("YDSL", rs.value(r, QStringLiteral("XCSL")));
        set("ZSSL", 0);
        set("QPSL", 0);
        p.post(QStringLiteral("客户 %1").arg(h));
    }
    p.save();
}

// Columns copied unchanged. MODEL is kept out because it may need a default, and ver2Goods adds it
// only for the column check.
const QStringList kVer2Goods = cols(
    "SPCODE SPNAME UNIT LB DJ AQKC BBCOL1 BBCOL2 BBCOL9 BBCOL11 BBCOL12 BBCOL13 BBTITLE1 BBTITLE2 BBTITLE9 "
    "BBTITLE11 BBTITLE12 BBTITLE13");

void ver2Goods(PassCounts& n, QString* error) {
    db::ResultSet rs;
    if (!readOld(QStringLiteral("QRNWZZDMODEL"), QStringList(kVer2Goods) << QStringLiteral("MODEL"),
                 dataupgrateQuery(OldEdition::Second, false), {}, &rs, error))
        return;
    Pass p(frmqrndm->CdsQrnwzzdmodel, QStringLiteral("SELECT * FROM QRNWZZDMODEL WHERE 1 = 0"), n);
    if (!p.ok()) return;
    for (int r = 0; r < rs.rows.size(); ++r) {
        // Unlike the first edition there is no rule on the code's length, so a row is skipped only
        // when no key or no new row came.
        if (p.append() == 0) {
            ++n.skipped;
            continue;
        }
        const QString model = text(rs, r, "MODEL").trimmed();
        // A null or blank model becomes "0". copyNamed below does not overwrite it, as its list
        // has no MODEL.
        p.ds().setValue(QStringLiteral("MODEL"), model.isEmpty() ? QStringLiteral("0") : model);
        copyNamed(p.ds(), rs, r, kVer2Goods);
        p.post(QStringLiteral("物资编码 %1").arg(text(rs, r, "SPCODE")));
    }
    p.save();
}

// Columns copied under the same name. HH, GLHH and the PP and DJ pairs are missing here because
// ver2Customers sets them itself.
const QStringList kVer2Yhzl = cols(
    "DHHM MC DY DZ LX FKFS KHLX LXR SSTC YWTC YWJL SSR YPFS KHDATE XHDATA XJPD XJDATE SSPD SSDATE JJSL "
    "JJDATE "
    "HTBH KPSL CPSL ZPSL JPSL YDSL ZSSL QPSL YJ YE BZ");
// HH is left out on purpose: the older number would point at the wrong customer, so
// ver2Transactions writes the new key instead.
const QStringList kVer2Ldzl = cols(
    "DJHM XDHM DHHM GLHH MC JYDATA TIM SPCODE SPNAME SL DJ JE ZJE SS RZBZ JSBZ TC JSR SSY JYLX FKFS DJLX "
    "DJLXSM BZ "
    "SPCODEH SPNAMEH SL1 SPCODE1 VIPBZ UNIT PRINTBZ PCH JKE SPHMFROM SPHMTO");

// The older edition's words for kinds and payments, brought up to date on the whole database.
const char* const kVer2Renames[] = {
    "UPDATE QRNLDZL SET JYLX = '销售' WHERE JYLX = '现收'",
    "UPDATE QRNLDZL SET DJLX = 'X' WHERE DJLX = 'H'",
    "UPDATE QRNLDZL SET DJLX = 'Y' WHERE DJLX = 'K'",
    "UPDATE QRNLDZL SET DJLX = 'X' WHERE DJLX = 'W'",
    "UPDATE QRNLDZL SET JYLX = '收款', FKFS = '现金', DJLX = 'X' WHERE DJLX = 'S'",
    "UPDATE QRNLDZL SET FKFS = '现金' WHERE FKFS = '收款'",
    "UPDATE QRNLDZL SET DJLX = 'J', JYLX = '付款' WHERE DJLX = 'J' AND JYLX = '登记'",
    "UPDATE QRNLDZL SET JYLX = '回桶' WHERE JYLX = '退桶' AND DJLX = 'J'",
    "UPDATE QRNWZZDMODEL SET MODEL = '0' WHERE MODEL IS NULL",
};

void ver2Transactions(const QVector<std::pair<QVariant, qint64>>& keys, PassCounts& t, QString* error);

// Copies the customers, then with ldzl the transactions of those that were saved. n counts
// customers and t counts transactions.
void ver2Customers(const db::ResultSet* grid, int start, bool ldzl, PassCounts& n, PassCounts& t,
                   QString* error) {
    db::ResultSet rs;
    if (!customerRows(grid, OldEdition::Second,
                      QStringList(kVer2Yhzl) << cols("HH GLHH PP DJ PP1 DJ1 PP2 DJ2 PP3 DJ3"), &rs, error))
        return;
    // Checked before any customer is written, so a missing transaction column stops both copies
    // instead of leaving customers without their transactions.
    if (ldzl && !hasColumns(QStringLiteral("QRNLDZL"), QStringList(kVer2Ldzl) << QStringLiteral("HH"), error))
        return;
    Pass p(frmqrndm->CdsQrnyhzl, kEmptyYhzl, n);
    if (!p.ok()) return;
    QVector<std::pair<QVariant, qint64>> keys;  // older HH, new HH
    for (int r = qMax(0, start); r < rs.rows.size(); ++r) {
        const qint64 k = p.append();
        if (k == 0) {
            ++n.skipped;
            continue;
        }
        ClientDataSet& ds = p.ds();
        ds.setValue(QStringLiteral("HH"), k);
        // The older GLHH is kept as it is, whereas the first edition's pass fills GLHH with the
        // older HH.
        ds.setValue(QStringLiteral("GLHH"), rs.value(r, QStringLiteral("GLHH")));
        ds.setValue(QStringLiteral("DH"), pstr_user.DH);
        copyNamed(ds, rs, r, kVer2Yhzl);
        const char* const from[] = {"PP", "PP1", "PP2", "PP3"};
        const char* const fromDj[] = {"DJ", "DJ1", "DJ2", "DJ3"};
        for (int i = 0; i < 4; ++i) {
            // The numbering shifts by one: PP goes to PP1, PP1 to PP2, and so on up to PP3, which
            // goes to PP4. The DJ columns shift in the same way.
            ds.setValue(QStringLiteral("PP%1").arg(i + 1), rs.value(r, QLatin1String(from[i])));
            ds.setValue(QStringLiteral("DJ%1").arg(i + 1), rs.value(r, QLatin1String(fromDj[i])));
        }
        p.post(QStringLiteral("客户 %1").arg(text(rs, r, "HH")));
        keys.append({rs.value(r, QStringLiteral("HH")), k});
    }
    // Has to come before the loop below, since refused() knows the refused keys only after the
    // save.
    p.save();
    // A refused customer's transactions are not copied: no row points at a customer who is not there.
    QVector<std::pair<QVariant, qint64>> saved;
    for (const auto& key : keys) {
        if (!p.refused(key.second)) {
            saved.append(key);
            continue;
        }
        if (!ldzl) continue;
        db::ResultSet lr;
        // The transactions left behind are counted as skipped: a refused customer with 12 of them
        // adds 12.
        if (qrndbold().select(QStringLiteral("SELECT COUNT(*) AS N FROM QRNLDZL WHERE HH = ?"), {key.first}, &lr)
                .isEmpty())
            t.skipped += lr.value(0, QStringLiteral("N")).toInt();
    }
    if (ldzl) ver2Transactions(saved, t, error);
    // Runs even when ldzl is off or the transaction pass stopped with an error. Once the
    // statements have succeeded, running them again changes nothing, because the rewritten rows no
    // longer match.
    for (const char* sql : kVer2Renames) callexesql(QString::fromUtf8(sql));
}

// Collects the transactions of all the given customers in one Pass, so they are saved in a single
// apply after the last customer.
void ver2Transactions(const QVector<std::pair<QVariant, qint64>>& keys, PassCounts& t, QString* error) {
    Pass tp(frmqrndm->CdsQrnldzl, QStringLiteral("SELECT * FROM QRNLDZL WHERE 1 = 0"), t);
    if (!tp.ok()) return;
    for (const auto& [oldhh, k] : keys) {
        db::ResultSet lr;
        const QString e =
            qrndbold().select(QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = ?"), {oldhh}, &lr);
        // Returning here bypasses tp.save(), so one unreadable customer means that no transaction
        // at all is written. The customers were saved earlier and stay.
        if (!e.isEmpty()) {
            *error = QStringLiteral("wpqrn_old: ") + e;
            return;
        }
        for (int r = 0; r < lr.rows.size(); ++r) {
            if (tp.append() == 0) {
                ++t.skipped;
                continue;
            }
            ClientDataSet& ds = tp.ds();
            ds.setValue(QStringLiteral("HH"), k);
            ds.setValue(QStringLiteral("DH"), pstr_user.DH);
            // DDBZ is not in the copied list, so each copied transaction gets 0 here.
            ds.setValue(QStringLiteral("DDBZ"), 0);
            copyNamed(ds, lr, r, kVer2Ldzl);
            tp.post(QStringLiteral("交易 %1 %2").arg(oldhh.toString(), text(lr, r, "DJHM")));
        }
    }
    tp.save();
}

// Copies calls dated 1 May 2011 or later. DH comes from the older row, while the customer passes
// write the unit in pstr_user.
void ver2Calls(PassCounts& n, QString* error) {
    db::ResultSet rs;
    if (!readOld(QStringLiteral("QRNLDLS"), cols("DH HH GLHH DHHM LDDATA TIM SM DM"),
                 QStringLiteral("SELECT * FROM QRNLDLS WHERE LDDATA >= ?"), {QDate(2011, 5, 1)}, &rs, error))
        return;
    Pass p(frmqrndm->CdsQrnldls, QStringLiteral("SELECT * FROM QRNLDLS WHERE 1 = 0"), n);
    if (!p.ok()) return;
    for (int r = 0; r < rs.rows.size(); ++r) {
        if (p.append() == 0) {
            ++n.skipped;
            continue;
        }
        copyNamed(p.ds(), rs, r, cols("DH HH GLHH DHHM LDDATA TIM SM DM"));
        // SM is stored twice, under its own name by copyNamed and again as DZ.
        p.ds().setValue(QStringLiteral("DZ"), rs.value(r, QStringLiteral("SM")));
        p.post(QStringLiteral("来电 %1 %2").arg(text(rs, r, "DHHM"), text(rs, r, "LDDATA")));
    }
    p.save();
}

}  // namespace

// indexOf separates an absent column, whose field stays untouched, from a null value, which is
// still handed to the field.
void copyNamed(ClientDataSet& ds, const db::ResultSet& rs, int r, const QStringList& names) {
    for (const QString& n : names)
        if (rs.indexOf(n) >= 0) ds.setValue(n, rs.value(r, n));
}

QString oldspcode(const QString& code) {
    // The cut to 5 characters comes before the filter, so dropped characters are not made up from
    // the rest: "12-ab3" is cut to "12-ab" and leaves "12".
    QString kept;
    for (const QChar c : code.left(5))
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) kept += c;
    db::ResultSet rs;
    // A failed query and an unknown code both give "0".
    if (!qrndbold()
             .select(QStringLiteral("SELECT BY1 FROM QRNBZDM WHERE XM = 'XM' AND DM = ?"), {kept}, &rs)
             .isEmpty() ||
        rs.rows.isEmpty())
        return QStringLiteral("0");
    // BY1 is the column from which ver1Goods takes SPCODE, so customers and goods use the same
    // codes.
    return rs.value(0, QStringLiteral("BY1")).toString();
}

QString uploadyhzl(const QString& oldhh, const QString& olddh, const QString& dh) {
    // A copy is known by the older customer's number and the older database it came from.
    QString why;
    const QString source = qrndbold().identity(&why);
    // Without an identity, a copy could not be recognised at the next upload, so none is made.
    if (source.isEmpty()) return {};
    ClientDataSet& cx = frmqrndm->CdsQrnyhzlcx;
    if (!Openwithsql(cx, QStringLiteral("SELECT * FROM QRNYHZL WHERE SDHH = :h AND DH = :d AND SDDB = :s"),
                     {{QStringLiteral("h"), oldhh}, {QStringLiteral("d"), dh}, {QStringLiteral("s"), source}}))
        return {};
    db::ResultSet old;
    qrndbold().select(QStringLiteral("SELECT * FROM QRNYHZL WHERE HH = ? AND DH = ?"), {oldhh, olddh}, &old);
    const bool hasOld = !old.rows.isEmpty();
    if (!cx.isEmpty()) {
        const QString hh = cx.text(QStringLiteral("HH"));
        if (hasOld) {
            // A refresh touches only these seven columns; everything else in the copy stays as it
            // is in the current database.
            copyNamed(cx, old, 0, cols("DHHM GLHH KHLX FKFS MC DY DZ"));
            // A failed refresh is undone, yet HH is still returned, because the copy made before
            // exists.
            if (!savecds(cx)) cx.cancelUpdates();
        }
        return hh;
    }
    if (!hasOld) return {};
    const qint64 k = getnextval(QStringLiteral("genxh"));
    if (k == 0 || !cx.append()) return {};
    cx.setValue(QStringLiteral("XH"), k);
    cx.setValue(QStringLiteral("HH"), k);
    // SDHH, SDDB and DH are what the query above searches by. Without them the next upload would
    // add a second copy.
    cx.setValue(QStringLiteral("SDHH"), old.value(0, QStringLiteral("HH")));
    cx.setValue(QStringLiteral("SDDB"), source);
    cx.setValue(QStringLiteral("DH"), dh);
    copyNamed(
        cx, old, 0,
        cols("DHHM GLHH KHLX FKFS SMSHM MC DY DZ LXR SSTC YWTC YWJL SSR YPFS KHDATE XHDATA XJPD XJDATE SSPD "
             "SSDATE JJSL JJDATE PP1 DJ1 PP2 DJ2 PP3 DJ3 PP4 DJ4 PP5 DJ5 KPSL ZPSL CPSL JPSL QPSL YDSL YD1 "
             "YD2 YD3 YD4 ZSSL YJ LX YJRQ YE BZ SSY CURRDATE XHBZ LD VIPBZ"));
    cx.post();
    if (!savecds(cx)) {
        cx.cancelUpdates();
        return {};
    }
    return QString::number(k);
}

// The order matters to the customer passes: startRow counts rows in it, so a fresh read must be
// sorted like the grid.
QString dataupgrateQuery(OldEdition e, bool customers) {
    if (customers)
        return e == OldEdition::First ? QStringLiteral("SELECT * FROM QRNYHZL ORDER BY HH")
                                      : QStringLiteral("SELECT * FROM QRNYHZL ORDER BY GLHH");
    return e == OldEdition::First ? QStringLiteral("SELECT * FROM QRNBZDM WHERE XM = 'XM' ORDER BY DM")
                                  : QStringLiteral("SELECT * FROM QRNWZZDMODEL ORDER BY SPCODE");
}

UpgradeResult runDataUpgrade(const UpgradeOptions& o) {
    UpgradeResult r;
    QString* err = &r.error;
    // Looks at r.error, which the passes fill through err.
    auto stopped = [&] { return !r.error.isEmpty(); };
    if (!qrndbold().isOpen() && !qrndbold().open()) {
        r.error = qrndbold().lastError();
        return r;
    }
    // The first edition has only goods and customers, so ldzl and ldls are ignored for it.
    if (o.edition == OldEdition::First) {
        if (o.bzdm) ver1Goods(r.bzdm, err);
        if (o.yhzl && !stopped()) ver1Customers(o.customers, o.startRow, r.yhzl, err);
        return r;
    }
    if (o.bzdm) ver2Goods(r.bzdm, err);
    // Transactions are copied only together with customers, since they need the keys drawn there;
    // ldzl without yhzl does nothing.
    if (o.yhzl && !stopped()) ver2Customers(o.customers, o.startRow, o.ldzl, r.yhzl, r.ldzl, err);
    if (o.ldls && !stopped()) ver2Calls(r.ldls, err);
    return r;
}

QString upgradeSummary(const UpgradeOptions& o, const UpgradeResult& r) {
    QStringList lines;
    // Goes by the ticks: a ticked pass that an earlier error kept from running shows zeros, and
    // the error follows as the last line.
    auto line = [&](bool on, const char* name, const PassCounts& c) {
        if (!on) return;
        lines << QStringLiteral("%1: 复制 %2, 跳过 %3, 拒绝 %4")
                     .arg(QString::fromUtf8(name))
                     .arg(c.copied)
                     .arg(c.skipped)
                     .arg(c.refused);
        for (const QString& why : c.refusals) lines << QStringLiteral("  拒绝 ") + why;
    };
    const bool v2 = o.edition == OldEdition::Second;
    line(o.bzdm, "物资编码", r.bzdm);
    line(o.yhzl, "客户资料", r.yhzl);
    line(o.yhzl && o.ldzl && v2, "交易资料", r.ldzl);
    line(o.ldls && v2, "来电资料", r.ldls);
    if (!r.error.isEmpty()) lines << r.error;
    return lines.join(u'\n');
}

}  // namespace qrn::client
