/*
 * Builds the detail lists behind a customer's balance counters and the queries of the today tabs,
 * and opens the forms that show them. A click on a panel caption runs down through
 * balanceLabelClick, popbalance, showBalanceList and openBalanceList, while balanceList supplies
 * the selection as plain data. The balance lists and today's rows share the client set
 * CdsQrnldzlcx, so opening a balance list replaces what loadTodayGroup put there. Reversed signs
 * and line numbers are written to the client sets and merged at once, so they do not stay behind
 * as pending edits.
 */
#include "balances.h"

#include <QFileInfo>

#include "callhandler.h"
#include "dataaccess.h"
#include "definevar.h"
#include "deskflags.h"
#include "formopeners.h"
#include "messenger.h"
#include "orderdesk.h"
#include "qrndm.h"
#include "settings.h"
#include "sqltext.h"

namespace qrn::client {

namespace {

QStringList words(const char* s) { return QString::fromUtf8(s).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Builds a list selected by transaction type and product code prefix; types and reversed are words
// separated by single spaces. With spcode "1" and types "借桶 还桶" the clause asks for SPCODE LIKE
// '1%' and a JYLX among those two words. The prefix goes into the SQL text unescaped, so pass
// literals here, not input.
BalanceList typed(const char* spcode, const char* types, const char* reversed, const char* caption,
                  bool amounts = false) {
    QString where = QStringLiteral("JYLX IN ") + sqlInList(words(types));
    // An empty prefix, as the cleaning list passes, puts no condition on the product.
    if (*spcode)
        where =
            QStringLiteral("SPCODE LIKE '") + QString::fromUtf8(spcode) + QStringLiteral("%' AND ") + where;
    return {where, {}, words(reversed), amounts, QString::fromUtf8(caption)};
}

}  // namespace

// The clause is appended after an AND by openBalanceList, so a new one with OR at its top level
// needs its own parentheses. A routine that matches nothing falls through to an empty value, whose
// empty caption tells openBalanceList that there is no list.
BalanceList balanceList(const QString& r, const QString& dh, const QString& lx) {
    // A unit beginning with @ gets its own bucket lists, with type words and signs that differ
    // from those of the other units.
    const bool works = dh.startsWith(QLatin1Char('@'));
    if (r == QLatin1String("popjt")) return typed("1", "借桶 还桶", "还桶", "借桶/还桶交易");
    if (r == QLatin1String("popyt"))
        return typed("1", "押桶 退桶 退户", "退桶 退户", "押桶/退桶/退户交易", true);
    if (r == QLatin1String("popys"))
        return typed("1", "预收 预赠 转入 售票 送票 收票 送货 转出", "收票 送货 转出",
                     "预收.预赠.转入.售票.送票/收票.送货.转出交易");
    if (r == QLatin1String("popjj")) return typed("3", "借出 还回", "还回", "借机/还机交易");
    if (r == QLatin1String("popqp")) return typed("1", "欠票 回票", "回票", "欠票/回票交易");
    if (r == QLatin1String("popmj")) return typed("3", "销售", "", "买机交易");
    if (r == QLatin1String("popsj")) return typed("3", "赠送", "", "送机交易");
    if (r == QLatin1String("popyj")) return typed("3", "押机 退机", "退机", "押机/退机交易");
    if (r == QLatin1String("popzb")) return typed("1", "自备 买桶", "", "自备交易");
    if (r == QLatin1String("xj")) {
        BalanceList l = typed("", "洗机 修机", "", "洗机/修机交易");
        // The caller's dh is ignored for this list: openBalanceList binds pstr_user.DH in its
        // place.
        l.userUnit = true;
        return l;
    }
    // A row qualifies while JE exceeds SS: JE 100 with SS 60 is listed, JE 100 with SS 100 is not.
    // Nothing is reversed, and the last member makes the list use the user's unit.
    if (r == QLatin1String("popqk"))
        return {QStringLiteral("JE - SS > 0 AND FKFS IN ('欠款', '月结', '未结')"),
                {},
                {},
                false,
                QStringLiteral("欠款/月结交易"),
                true};
    if (r == QLatin1String("popqt")) {
        if (works) {
            // The setting picks the side that is negated. With 出仓 10 and 回桶 4, a value other than
            // "0" shows 10 and -4, total 6; the value "0" shows -10 and 4, total -6.
            BalanceList l =
                typed("1", "欠桶 回桶 押桶 卖桶 出仓 送货 赠送 补水 调出 换桶",
                      setting(QStringLiteral("客户存桶")) != QLatin1String("0") ? "回桶 押桶 卖桶" : "出仓",
                      "欠桶=(欠桶+出仓+送货+赠送+补水+调出+换桶)-(回桶+押桶+卖桶)");
            l.order = QStringLiteral(" ORDER BY JYDATA, DJHM, SPCODE");
            return l;
        }
        // For party types other than 1 the two difference types suffice: 少回 5 and 多回 2 show as 5
        // and -2, total 3. Party type 1 is worked out from the movements themselves.
        if (lx != QLatin1String("1")) return typed("1", "多回 少回", "多回", "欠桶=少回-多回");
        return typed("1", "购入 补水 赠送 回桶 退回 买桶", "购入 补水 赠送",
                     "欠桶=回桶+退回+买桶-(购入+补水+赠送)");
    }
    if (r == QLatin1String("popct")) {
        // Stored buckets are kept for suppliers and works customers only.
        if (lx != QLatin1String("1") && lx != QLatin1String("2")) return {};
        if (works) {
            BalanceList l =
                typed("1", "出仓 赠送 补水 卖桶 押桶 借桶 送桶 回桶 退桶 还桶 换桶 修桶 送货 存桶",
                      "出仓 赠送 补水 退桶 还桶 送货", "水厂：出仓/回桶交易");
            l.where = QStringLiteral("DJLX IN ('B', 'D') AND ") + l.where;
            return l;
        }
        if (lx == QLatin1String("1")) {
            BalanceList l = typed("1", "购入 调入 回桶 押桶 退回 补水 赠送 买桶", "购入 调入 补水 赠送",
                                  "供应商：购入.调入.补水.赠送/回桶.退回.押桶.买桶交易");
            l.where = QStringLiteral("DJLX = 'J' AND ") + l.where;
            return l;
        }
        return {};
    }
    return {};
}

// The result says whether the list exists, not whether rows were found: a list without rows still
// returns true, and the caller then opens its form. Only an empty caption gives false, and the
// client set is then left alone.
bool openBalanceList(Tfrmqrndm& dm, const BalanceList& list, const QString& hh, const QString& dh) {
    if (list.caption.isEmpty()) return false;
    ClientDataSet& ds = dm.CdsQrnldzlcx;
    ds.setPacketRecords(-1);
    Openwithsql(
        ds,
        QStringLiteral("SELECT * FROM QRNLDZL WHERE RZBZ = 3 AND HH = :hh AND DH = :dh AND ") + list.where +
            list.order,
        {{QStringLiteral("hh"), hh.toDouble()}, {QStringLiteral("dh"), list.userUnit ? pstr_user.DH : dh}});
    // Without reversed types the rows are already right, so no row is edited.
    if (!ds.active() || list.reversed.isEmpty()) return true;
    ds.disableControls();
    // Record numbers start at 0. Rows 借桶 5 and 还桶 3 become 5 and -3, which add up to the 2 still
    // out. The type is trimmed before the comparison because padding would keep it from matching,
    // and each changed row is posted before the loop moves on.
    for (int i = 0; i < ds.recordCount(); ++i) {
        ds.setRecNo(i);
        if (!list.reversed.contains(ds.text(QStringLiteral("JYLX")).trimmed())) continue;
        ds.setValue(QStringLiteral("SL"), -ds.value(QStringLiteral("SL")).toDouble());
        if (list.reverseAmounts) {
            ds.setValue(QStringLiteral("JE"), -ds.value(QStringLiteral("JE")).toDouble());
            ds.setValue(QStringLiteral("SS"), -ds.value(QStringLiteral("SS")).toDouble());
        }
        ds.post();
    }
    ds.mergeChangeLog();  // shown only, never stored
    ds.first();
    ds.enableControls();
    return true;
}

bool showBalanceList(Tfrmqrndm& dm, const QString& routine, const QString& hh, const QString& dh,
                     const QString& lx) {
    pstr_bbdm.BBDM = QStringLiteral("yhzlpop");
    const BalanceList list = balanceList(routine, dh, lx);
    if (!openBalanceList(dm, list, hh, dh)) return false;
    if (formOpeners().openTransactionList) formOpeners().openTransactionList(list.caption);
    // The rows are closed as soon as the opener returns, so the form must have finished with them
    // by then.
    dm.CdsQrnldzlcx.close();
    return true;
}

namespace {

struct PanelLabel {
    const char* label;
    const char* routine;
    const char* title;  // nullptr: the title stays
};

// The captions of the balance panel that open a list.
constexpr PanelLabel kPanelLabels[] = {
    {"Label24", "popys", "欠水"},  {"Label3", "popqk", nullptr}, {"Label1", "popjj", "借机"},
    {"Label9", "popjt", "借桶"},   {"Label7", "popyt", "押桶"},  {"Label11", "popqt", "欠桶"},
    {"Label13", "popct", nullptr}, {"Label19", "xj", nullptr},
};

// Finds the table entry of a label by exact name. The pointer leads into a constant table and
// stays valid for the whole run; nullptr means that the label opens no list.
const PanelLabel* panelLabel(const QString& label) {
    for (const PanelLabel& l : kPanelLabels)
        if (label == QLatin1String(l.label)) return &l;
    return nullptr;
}

}  // namespace

QString balanceLabelRoutine(const QString& label) {
    const PanelLabel* l = panelLabel(label);
    return l ? QString::fromLatin1(l->routine) : QString();
}

void balanceLabelClick(Tfrmqrndm& dm, OrderDesk& desk, const QString& label) {
    const PanelLabel* l = panelLabel(label);
    if (!l) return;
    // Mode and title are set before the index is checked, so they change even if no customer is
    // selected. An entry without a title keeps the previous BBMC.
    pstr_bbdm.BBDM = QStringLiteral("yhzlpop");
    if (l->title) pstr_bbdm.BBMC = QString::fromUtf8(l->title);
    ClientDataSet& idx = dm.CdsQrnyhzlindex;
    if (!idx.active() || idx.isEmpty()) return;
    popbalance(dm, desk, QString::fromLatin1(l->routine), hhText(idx.value(QStringLiteral("HH"))),
               idx.text(QStringLiteral("DH")), idx.text(QStringLiteral("LX")));
}

bool popbalance(Tfrmqrndm& dm, OrderDesk& desk, const QString& routine, const QString& hh, const QString& dh,
                const QString& lx) {
    // A routine without a list ends here, before the customer's tabs are loaded again.
    if (!showBalanceList(dm, routine, hh, dh, lx)) return false;
    if (routine != QLatin1String("popys")) desk.DBG_YhzlCellClick();
    return true;
}

// Reads by row number and leaves the current row of the product set where it is. Both codes are
// trimmed before they are compared, and the first match wins if a code occurs twice.
QString productName(const ClientDataSet& products, const QString& code) {
    if (!products.active() || code.trimmed().isEmpty()) return {};
    for (int i = 0; i < products.recordCount(); ++i)
        if (products.value(i, QStringLiteral("SPCODE")).toString().trimmed() == code.trimmed())
            return products.value(i, QStringLiteral("SPNAME")).toString();
    return {};
}

QString locationPictureFile(const QString& glhh) {
    // The card number names a file of gis/ only: no folder part, no way out of the folder.
    if (glhh.isEmpty() || glhh.contains(QLatin1Char('/')) || glhh.contains(QLatin1Char('\\')) ||
        glhh.contains(QStringLiteral("..")) || glhh.contains(QChar(0)))
        return {};
    // Card A12 gives gis/A12.jpg under the program folder. Whether the file exists is left to the
    // caller, as pop_minmaxmapClick does.
    return appdir + QStringLiteral("gis/") + glhh + QStringLiteral(".jpg");
}

void pop_minmaxmapClick(Tfrmqrndm& dm) {
    ClientDataSet& idx = dm.CdsQrnyhzlindex;
    const QString file =
        idx.active() && !idx.isEmpty() ? locationPictureFile(idx.text(QStringLiteral("GLHH"))) : QString();
    // An unselected customer, an unusable card number and a missing file all end in the same
    // message.
    if (file.isEmpty() || !QFileInfo(file).isFile()) return showmsg(kNoLocationPicture, 2, kMsgCaution);
    if (formOpeners().openLocationPicture) formOpeners().openLocationPicture(file);
}

// The checks run in a fixed order: a locked row needs the password, a posted row is refused
// outright, and a receipt shows its message and then needs the password. A locked receipt
// therefore asks twice. Nothing global but the mode code has changed when a check fails.
void DBG_ldzlhzlistDblClick(Tfrmqrndm& dm) {
    pstr_bbdm.BBDM = QStringLiteral("ldzlrz");
    ClientDataSet& rows = dm.CdsQrnldzlcx;
    if (!rows.active() || rows.isEmpty()) return;
    const auto& o = formOpeners();
    // With no password opener registered this yields false, so rows that need the password stay
    // closed.
    const auto password = [&o] { return o.checkmodipass && o.checkmodipass() == 1; };
    if (rows.value(QStringLiteral("LOCKED")).toInt() == 1 && !password()) return;
    if (rows.value(QStringLiteral("RZBZ")).toInt() != 0) return showmsg(kPostedNoModify, 2, kMsgNo);
    if (rows.text(QStringLiteral("JYLX")).trimmed() == QStringLiteral("收款")) {
        showmsg(kReceiptNoChange, 2, kMsgNo);
        if (!password()) return;
    }
    DeskFlags& f = deskflags();
    f.xszlnew = 0;
    f.xszlsaved = 0;
    f.xszlopen = 1;
    // The row's document type replaces the desk's current one while the form is open. Both values
    // must be saved before this and put back on the way out, or the desk would go on with the type
    // of this row.
    const QString savedDjlx = curdjlx, savedDjlxsm = curdjlxsm;
    curdjlx = rows.text(QStringLiteral("DJLX")).trimmed();
    curdjlxsm = rows.text(QStringLiteral("DJLXSM")).trimmed();
    // Both conditions count: a Q document whose row is not of type 调度 still goes to the document
    // form.
    const bool dispatch = curdjlx == QLatin1String("Q") &&
                          rows.text(QStringLiteral("JYLX")).trimmed() == QStringLiteral("调度");
    const int row = rows.recNo();
    rows.disableControls();
    ClientDataSet& doc = dm.CdsQrnldzl;
    // One document can span several product rows, so it is read whole by customer, number, type
    // and unit, and not just as the clicked row.
    Openwithsql(doc,
                QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm AND DJLX = :djlx AND "
                               "DH = :dh ORDER BY SPCODE"),
                {{QStringLiteral("hh"), rows.value(QStringLiteral("HH")).toDouble()},
                 {QStringLiteral("djhm"), rows.text(QStringLiteral("DJHM"))},
                 {QStringLiteral("djlx"), rows.text(QStringLiteral("DJLX"))},
                 {QStringLiteral("dh"), rows.text(QStringLiteral("DH"))}});
    if (doc.active() && !doc.isEmpty()) doc.edit();
    if (dispatch) {
        if (o.openDispatchForm) o.openDispatchForm();
    } else if (o.openDocumentForm) {
        o.openDocumentForm({});
    }
    curdjlx = savedDjlx;
    curdjlxsm = savedDjlxsm;
    // The list may have shrunk while the form was open. From row 4 of a list that now holds 3
    // rows, the position becomes min(4, 2) = 2, the last row.
    if (rows.active() && rows.recordCount() > 0) rows.setRecNo(std::min(row, rows.recordCount() - 1));
    rows.enableControls();
    pstr_bbdm.BBDM = QStringLiteral("ldzlrz");
}

// Puts the optional filters together as bound parameters, sums SL and counts the rows per unit and
// document kind, then loads the rows of the group that is current after the query. A staff filter
// accepts a row whose JSR equals either of the two staff values.
void loadTodayOrders(Tfrmqrndm& dm, const QDate& day, const QString& unit, const QString& staffDm,
                     const QString& staffSm) {
    QString where = QStringLiteral("JYDATA = :d");
    QVariantMap p{{QStringLiteral("d"), day}};
    if (!unit.isEmpty()) {
        where += QStringLiteral(" AND DH = :dh");
        p.insert(QStringLiteral("dh"), unit.trimmed());
    }
    if (!staffDm.isEmpty() || !staffSm.isEmpty()) {
        where += QStringLiteral(" AND (JSR = :jdm OR JSR = :jsm)");
        p.insert(QStringLiteral("jdm"), staffDm);
        p.insert(QStringLiteral("jsm"), staffSm);
    }
    ClientDataSet& groups = dm.CdsQrnldzlcx1;
    groups.setPacketRecords(-1);
    Openwithsql(groups,
                QStringLiteral("SELECT DH, DJLXSM, SUM(SL) AS SLSL, COUNT(*) AS BS FROM QRNLDZL WHERE ") +
                    where + QStringLiteral(" GROUP BY DH, DJLXSM"),
                p);
    loadTodayGroup(dm, day, staffDm, staffSm);
}

// Takes unit and kind from the current row of CdsQrnldzlcx1, so the groups must be loaded first.
// With no group it returns and leaves the row set as it was.
void loadTodayGroup(Tfrmqrndm& dm, const QDate& day, const QString& staffDm, const QString& staffSm) {
    ClientDataSet& groups = dm.CdsQrnldzlcx1;
    if (!groups.active() || groups.isEmpty()) return;
    QString where = QStringLiteral("JYDATA = :d AND DH = :dh AND DJLXSM = :kind");
    QVariantMap p{{QStringLiteral("d"), day},
                  {QStringLiteral("dh"), groups.text(QStringLiteral("DH"))},
                  {QStringLiteral("kind"), groups.text(QStringLiteral("DJLXSM"))}};
    if (!staffDm.isEmpty() || !staffSm.isEmpty()) {
        where += QStringLiteral(" AND (JSR = :jdm OR JSR = :jsm)");
        p.insert(QStringLiteral("jdm"), staffDm);
        p.insert(QStringLiteral("jsm"), staffSm);
    }
    ClientDataSet& rows = dm.CdsQrnldzlcx;
    // A filter still switched on in this shared set would hide rows of the new query.
    rows.setFiltered(false);
    rows.setPacketRecords(-1);
    Openwithsql(rows,
                QStringLiteral("SELECT * FROM QRNLDZL WHERE ") + where + QStringLiteral(" ORDER BY XH DESC"),
                p);
}

// Leaves out products that did nothing: a row is listed when one or more of these columns differ
// from zero. A null column does not count, since in SQL a comparison with null is not true.
void loadTodayStock(Tfrmqrndm& dm, const QDate& day, const QString& codePrefix) {
    static const char* const kColumns[] = {
        "DQKC",      "DQKC_SPS",   "DQKC_KTS",   "DQKC_JTS",   "DQKC_YTS",   "DQKC_QSS", "DQKC_QTS",
        "DQKC_CPS",  "DQKC_SCQTS", "DQKC_GSQTS", "DQKC_SCYTS", "DQKC_SCJTS", "QCS",      "QCS_SPS",
        "QCS_KTS",   "QCS_JTS",    "QCS_YTS",    "QCS_QSS",    "QCS_QTS",    "QCS_CPS",  "QCS_SCQTS",
        "QCS_GSQTS", "QCS_SCYTS",  "QCS_SCJTS",  "J_JHJE",     "J_SFJE",     "X_XSJE",   "X_TJSL",
        "X_YJSL",    "X_SSJE",     "S_SSS",      "FY"};
    QStringList nonZero;
    for (const char* c : kColumns) nonZero << QString::fromLatin1(c) + QStringLiteral(" <> 0");
    // The parentheses matter: AND binds tighter than OR, so without them the unit and day would
    // restrict the first column only.
    QString where =
        QStringLiteral("DH = :dh AND PCDATA = :pc AND (") + nonZero.join(QStringLiteral(" OR ")) + ")";
    QVariantMap p{{QStringLiteral("dh"), pstr_user.DH},
                  {QStringLiteral("pc"), day.toString(QStringLiteral("yyyyMMdd"))}};
    if (!codePrefix.trimmed().isEmpty()) {
        where += QStringLiteral(" AND SPCODE LIKE :code");
        p.insert(QStringLiteral("code"), codePrefix.trimmed() + QStringLiteral("%"));
    }
    dm.CdsQrnwzzd.setPacketRecords(-1);
    Openwithsql(
        dm.CdsQrnwzzd,
        QStringLiteral("SELECT * FROM QRNWZZDDATA WHERE ") + where + QStringLiteral(" ORDER BY SPCODE"), p);
}

// The report has to be generated before the table is read, since the query below only fetches the
// result. The answer is handed back whatever it says, and the rows are read in either case.
QString loadTodayCash(Tfrmqrndm& dm, const QDate& day) {
    pstr_bbdm.BBDM = QStringLiteral("bb_xjrbb");
    const QString d = day.toString(QStringLiteral("yyyyMMdd"));
    const QString answer = callgenreport(pstr_user.DH, d, d, {}, {}, QStringLiteral("bb_xjrbb"), {});
    ClientDataSet& cash = dm.Cdsbb_xjrbb;
    cash.setPacketRecords(-1);
    Openwithsql(cash,
                QStringLiteral("SELECT * FROM BB_XJRBB WHERE DATABB = :d AND DH = :dh ORDER BY DATABB, BH"),
                {{QStringLiteral("d"), d}, {QStringLiteral("dh"), pstr_user.DH}});
    // Numbering writes to XHXH, so it is skipped if the result lacks that field. Record 0 gets 1,
    // record 1 gets 2, in the order of the query; the merge keeps these numbers from counting as
    // edits.
    if (cash.active() && cash.hasField(QStringLiteral("XHXH"))) {
        cash.disableControls();
        for (int i = 0; i < cash.recordCount(); ++i) {
            cash.setRecNo(i);
            cash.setValue(QStringLiteral("XHXH"), i + 1);
            cash.post();
        }
        cash.mergeChangeLog();
        cash.first();
        cash.enableControls();
    }
    return answer;
}

}  // namespace qrn::client
