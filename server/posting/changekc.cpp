#include "changekc.h"

#include <QHash>
#include <QSet>
#include <QTime>
#include <algorithm>

#include "balances.h"
#include "booking.h"
#include "bucketdaybook.h"
#include "daybook.h"
#include "gbktext.h"
#include "numtext.h"
#include "postingrun.h"
#include "postsql.h"
#include "qrndates.h"
#include "shopposting.h"
#include "worksposting.h"

namespace qrn::server {

namespace {

// Columns of a selected row, in this order.
enum Col {
    XH,
    HH,
    GLHH,
    DJHM,
    JYLX,
    FKFS,
    SPCODE,
    DJLX,
    SSY,
    SL,
    JE,
    SS,
    SPCODEH,
    HTS,
    SPCODE1,
    SL1,
    JYDATA,
    DRDH
};
const QString kRowColumns = QStringLiteral(
    "A.XH, A.HH, A.GLHH, A.DJHM, A.JYLX, A.FKFS, A.SPCODE, A.DJLX, A.SSY, A.SL, A.JE, A.SS, A.SPCODEH, "
    "A.HTS, "
    "A.SPCODE1, A.SL1, A.JYDATA, A.DRDH");

const QStringList kStockOutTypes =
    QStringLiteral(
        "其它 代送 自用 补水 补漏 销售 收票 月结 送货 赠送 借出 调出 换出 分销 批发 促销 "
        "报废 出仓")
        .split(u' ');

bool isWorks(const QString& dh) { return dh.indexOf(u'@') == 0 || dh.indexOf(u'@') == 1; }

// One selected row as the booking routines take it.
struct Row {
    QVariant xh;
    QString glhh, djhm;
    Booking b;
};

Row rowOf(const QVariantList& r, const QString& dh, const QString& qxrzbz) {
    Row row;
    row.xh = r[XH];
    row.glhh = text(r[GLHH]);
    row.djhm = text(r[DJHM]);
    Booking& b = row.b;
    b.hh = text(r[HH]);
    b.dh = dh;
    b.drdh = text(r[DRDH]);
    b.spcode = text(r[SPCODE]);
    b.djlx = text(r[DJLX]);
    b.jylx = text(r[JYLX]);
    b.day = dayOf(r[JYDATA]);
    b.sl = num(r[SL]);
    b.je = num(r[JE]);
    b.ss = num(r[SS]);
    b.qxrzbz = qxrzbz;
    b.fkfs = text(r[FKFS]);
    b.spcodeh = text(r[SPCODEH]);
    b.spcode1 = text(r[SPCODE1]);
    b.hts = num(r[HTS]);
    b.sl1 = num(r[SL1]);
    b.ssy = text(r[SSY]);
    return row;
}

// True when the select finds a row; error receives a failed lookup's message.
bool exists(Session& s, const QString& sql, const QVariantList& params, QString* error) {
    QVector<QVariantList> rows;
    *error = select(s, sql, params, &rows);
    return error->isEmpty() && !rows.isEmpty();
}

// Initial days and locks of one day of the unit (M6 to M9): the read, then its answer, empty
// when the day is open.
db::Database::KeptRun dayCheckRead(const QString& dh, const QString& day, bool works) {
    const QString book = works ? QStringLiteral("BBGC_KHKTJCB") : QStringLiteral("QRNWZZDDATA");
    // The three questions in one statement: an initial day, a locked day, a locked line of the
    // day (by the index on LOCKED, DH and JYDATA: the locked lines of the day, not all of them).
    QString sql = QStringLiteral(
                      "SELECT (SELECT 1 FROM %1 WHERE PCDATA = ? AND DH = ? AND INITBZ = 1 LIMIT 1), "
                      "(SELECT 1 FROM %1 WHERE PCDATA = ? AND DH = ? AND LOCKED = 1 LIMIT 1)")
                      .arg(book);
    QVariantList params{day, dh, day, dh};
    if (!works) {
        sql += QStringLiteral(", (SELECT 1 FROM QRNLDZL WHERE DH = ? AND JYDATA = ? AND LOCKED = 1 LIMIT 1)");
        params << dh << dateParam(day);
    }
    return {sql, params, {}};
}

QString dayRefusal(const QVector<QVariantList>& rows, const QString& day, bool works) {
    const auto found = [&](int i) { return !rows.isEmpty() && !rows[0][i].isNull(); };
    if (found(0)) return day + QStringLiteral("为初始日,不能入账和取消入账...");
    if (found(1))
        return day + (works ? QStringLiteral("客户日报表已经加锁,不能入帐或取消入帐...")
                            : QStringLiteral("日报表已经加锁,不能入帐或取消入帐..."));
    if (!works && found(2)) return daytomdy(day) + QStringLiteral("交易记录已经加锁,不能入帐或取消入帐...");
    return {};
}

// A single number of a one-row select; found is false when the select yields NULL or no row.
QString sumOf(Session& s, const QString& sql, const QVariantList& params, double* value,
              bool* found = nullptr) {
    QVector<QVariantList> rows;
    const QString err = select(s, sql, params, &rows);
    const bool has = err.isEmpty() && !rows.isEmpty() && !rows[0][0].isNull();
    if (found) *found = has;
    *value = has ? num(rows[0][0]) : 0;
    return err;
}

// Safety stock (step 9) and empty buckets (step 10); a refusal only with setting "2". With "1"
// the warning goes to the server's error log, so that it is not lost.
QString stockRefusal(Session& s, const Row& row, const QString& safety, bool works) {
    const Booking& b = row.b;
    QString warning;
    QString err;
    if ((b.djlx == u"X" || b.djlx == u"B") && kStockOutTypes.contains(b.jylx)) {
        double aqkc = 0, stock = 0;
        bool found = false;
        err = sumOf(s, QStringLiteral("SELECT SUM(AQKC) FROM QRNWZZDMODEL WHERE SPCODE = ?"), {b.spcode},
                    &aqkc);
        if (err.isEmpty())
            err =
                sumOf(s,
                      QStringLiteral("SELECT %1 FROM QRNWZZDDATA WHERE SPCODE = ? AND DH = ? AND PCDATA = ?")
                          .arg(works ? QStringLiteral("GC_CPDQKC") : QStringLiteral("DQKC")),
                      {b.spcode, b.dh, b.day}, &stock, &found);
        if (!err.isEmpty()) return err;
        if (found && stock - b.sl < aqkc)
            warning = b.spcode + QStringLiteral("安全库存是:") + numtostr(aqkc) +
                      QStringLiteral("，当前库存是:") + numtostr(stock) + QStringLiteral("，本次出仓数:") +
                      numtostr(b.sl) + QStringLiteral("，最多出仓数:") + numtostr(stock - aqkc);
    } else if (b.djlx == u"J" && (b.jylx == u"回桶" || b.hts + b.sl1 > 0)) {
        double empty = 0;
        bool found = false;
        err = sumOf(s,
                    QStringLiteral(
                        "SELECT SUM(DQKC_KTS) FROM QRNWZZDDATA WHERE SPCODE = ? AND DH = ? AND PCDATA = ?"),
                    {b.spcode, b.dh, b.day}, &empty, &found);
        if (!err.isEmpty()) return err;
        const double out = b.jylx == u"回桶" ? b.sl + b.hts + b.sl1 : b.hts + b.sl1;
        if (found && empty < out)
            warning = b.spcode + QStringLiteral("当前库存空桶数是:") + numtostr(empty) +
                      QStringLiteral(",空桶不能出:") + numtostr(out);
    }
    if (warning.isEmpty()) return {};
    if (safety == u"2") return warning + QStringLiteral(",不能入账");
    s.log().write(warning + QStringLiteral(",注意库存数量"));
    return {};
}

// The checks of one row before it is booked (steps 1 to 7 but the day checks); empty when it passes.
QString rowRefusal(Session& s, const Row& row, bool posting) {
    const Booking& b = row.b;
    if (gbkLength(b.jylx) < 4) return QStringLiteral("业务类型不能为空:") + row.djhm + u':' + row.glhh;
    if (b.hh.isEmpty()) return QStringLiteral("电脑编号不能为空:") + row.djhm + u':' + row.glhh;
    QString err;
    if (posting && (b.jylx == u"收票" || b.jylx == u"送货")) {
        qint64 left = 1;
        err = checkyszs(s, b.hh, row.djhm, &left);
        if (!err.isEmpty()) return err;
        if (left < 0)
            return row.glhh + QStringLiteral(":现存余水(水票)总数小于本次送水注意和客户沟通,否则不能入账。");
    }
    if (posting && b.djlx == u"X" && (b.jylx == u"销售" || b.jylx == u"月结") && b.je == 0)
        return QStringLiteral("卡号:") + row.glhh + QStringLiteral("单号:") + row.djhm + b.jylx +
               QStringLiteral("业务金额为零,不能入账!...");
    if (b.jylx == u"调出" && b.drdh.size() >= 2) {
        if (exists(s, QStringLiteral("SELECT 1 FROM QRNWZZDDATA WHERE PCDATA = ? AND DH = ? AND LOCKED = 1"),
                   {b.day, b.drdh}, &err))
            return b.day + b.drdh + QStringLiteral("调入单位日报表已经加锁,不能做调出业务...");
        if (!err.isEmpty()) return err;
    }
    return {};
}

// The rows of document djhm of customer hh. The select names the document number alone, so that
// every engine finds them by its index, whatever the customer's history holds.
QString documentRows(Session& s, const QString& columns, const QString& djhm, const QString& hh,
                     QVector<QVariantList>* rows) {
    QVector<QVariantList> all;
    const QString err = select(
        s, QStringLiteral("SELECT A.HH, %1 FROM QRNLDZL A WHERE A.DJHM = ?").arg(columns), {djhm}, &all);
    rows->clear();
    const QVariant key = hhParam(hh);
    if (key.metaType().id() != QMetaType::Double) return err;
    for (QVariantList& r : all)
        if (!r[0].isNull() && num(r[0]) == key.toDouble()) {
            r.removeFirst();
            rows->append(std::move(r));
        }
    return err;
}

// Whether rows of a document, their day and unit at columns day and unit, lie on one day and in
// one unit.
bool onOneDay(const QVector<QVariantList>& rows, int day, int unit) {
    QSet<QString> groups;
    for (const QVariantList& r : rows) groups.insert(dayOf(r[day]) + u'|' + r[unit].toString());
    return groups.size() <= 1;
}

QString notOneDay(const Row& row) {
    return QStringLiteral("同一单据不能有不同日期交易:") + row.djhm + u':' + row.glhh;
}

// Receipts and payments may span days and units.
bool anyDay(const Row& row) { return row.b.jylx == u"收款" || row.b.jylx == u"付款"; }

// Step 7: a document lies on one day and in one unit (receipts and payments aside).
QString oneDayRefusal(Session& s, const Row& row) {
    if (anyDay(row)) return {};
    QVector<QVariantList> rows;
    const QString err = documentRows(s, QStringLiteral("A.JYDATA, A.DH"), row.djhm, row.b.hh, &rows);
    if (!err.isEmpty()) return err;
    return onOneDay(rows, 0, 1) ? QString() : notOneDay(row);
}

// The booking of a row as it is booked: a payment other than cash, a receipt or a debt moves no
// money paid, and a cancel books every figure negated.
Booking booked(const Row& row, bool posting) {
    Booking b = row.b;
    if (b.fkfs != u"现金" && b.fkfs != u"收款" && b.fkfs != u"欠款") b.ss = 0;
    if (!posting) {
        b.sl = -b.sl;
        b.je = -b.je;
        b.ss = -b.ss;
        b.hts = -b.hts;
        b.sl1 = -b.sl1;
    }
    return b;
}

QString book(Session& s, const Booking& b, bool works) {
    if (!works) return changewzzd(s, b);
    QString r = changewzzdgc(s, b);
    if (r == kYes && codeIs(b.spcode, u'1')) r = changekhktjcb(s, b);
    return r;
}

QString mark(Session& s, const Row& row, bool posting) {
    // Another client posted or cancelled the row since it was selected: booking it again would
    // count it twice.
    auto unchanged = [djhm = row.djhm](int rows) {
        return rows == 0 ? QStringLiteral("该单据已被其他用户入账或取消入账,请刷新后重试:") + djhm : QString();
    };
    // An empty SS becomes 0 in the same statement.
    return posting
               ? executeChecked(s,
                                QStringLiteral(
                                    "UPDATE QRNLDZL SET RZBZ = 3, DJLXSM = '已入账', SPHMTO = ?, SS = COALESCE(SS, 0) "
                                    "WHERE XH = ? AND RZBZ = 0 AND DH = ?"),
                                {QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), row.xh, row.b.dh},
                                unchanged)
               : executeChecked(s,
                                QStringLiteral(
                                    "UPDATE QRNLDZL SET RZBZ = 0, SPHMTO = '0', DJLXSM = '入账取消', SS = COALESCE(SS, 0) "
                                    "WHERE XH = ? AND RZBZ = 3 AND DH = ?"),
                                {row.xh, row.b.dh}, unchanged);
}

// Documents ("DJHM|HH") whose rows were all read with the selection, and whether they lie on one
// day and in one unit.
using OneDay = QHash<QString, bool>;

// Books every selected row; "Y" or the first refusal or error text.
QString postRows(Session& s, const QVector<QVariantList>& selected, const QString& as_dh,
                 const QString& as_qxrzbz, const OneDay& known) {
    const bool posting = as_qxrzbz != kCancel;
    const bool works = isWorks(as_dh);
    const QString safety = s.setting(QStringLiteral("安全库存"), QStringLiteral("0")).trimmed();
    // The codes and customer links the rows' bookings read go with the first day's reads.
    std::vector<db::Database::KeptRun> ahead;
    for (const QVariantList& r : selected) {
        std::vector<db::Database::KeptRun> reads;
        stableReadsOf(booked(rowOf(r, as_dh, as_qxrzbz), posting), &reads);
        for (auto& read : reads)
            if (std::none_of(ahead.begin(), ahead.end(), [&](const auto& a) {
                    return a.sql == read.sql && a.params == read.params;
                }))
                ahead.push_back(std::move(read));
    }
    QSet<QString> checkedDays, preparedDays, oneDayDocuments;
    for (const QVariantList& r : selected) {
        Row row = rowOf(r, as_dh, as_qxrzbz);
        QString a = rowRefusal(s, row, posting);
        if (!a.isEmpty()) return a;
        // Every day of the selection is checked and prepared, not only the first row's. The
        // check, the preparation's reads and the reads ahead go in one round trip.
        std::vector<db::Database::KeptRun> dayReads;
        bool preparationRead = false;  // dayReads holds the preparation's reads after the check
        if (!checkedDays.contains(row.b.day)) {
            dayReads.push_back(dayCheckRead(as_dh, row.b.day, works));
            if (posting && !preparedDays.contains(row.b.day)) {
                for (auto& read : initwzzddayReads(as_dh, row.b.day)) dayReads.push_back(std::move(read));
                preparationRead = true;
            }
            const size_t own = dayReads.size();
            for (auto& read : ahead) dayReads.push_back(std::move(read));
            ahead.clear();
            if (QString err = selectAll(s, dayReads); !err.isEmpty()) return err;
            for (size_t i = own; i < dayReads.size(); ++i) rememberStable(s, dayReads[i]);
            dayReads.resize(own);
            a = dayRefusal(dayReads.front().rows, row.b.day, works);
            if (!a.isEmpty()) return a;
            checkedDays.insert(row.b.day);
        }
        // A document found on one day stays so for its other rows.
        const QString document = row.djhm + u'|' + row.b.hh;
        if (!anyDay(row) && !oneDayDocuments.contains(document)) {
            const auto k = known.constFind(document);
            a = k == known.constEnd() ? oneDayRefusal(s, row) : k.value() ? QString() : notOneDay(row);
            if (!a.isEmpty()) return a;
            oneDayDocuments.insert(document);
        }
        if (posting && !preparedDays.contains(row.b.day)) {
            a = preparationRead ? initwzzddayWith(s, as_dh, row.b.day, std::span(dayReads).subspan(1))
                                : initwzzdday(s, as_dh, row.b.day);
            if (a == kYes && works) a = initkhktjcb(s, row.b.hh, as_dh, row.b.day);
            if (a != kYes) return a;
            preparedDays.insert(row.b.day);
        }
        if (posting && (safety == u"1" || safety == u"2")) {
            a = stockRefusal(s, row, safety, works);
            if (!a.isEmpty()) return a;
        }
        a = book(s, booked(row, posting), works);
        if (a == kYes) a = mark(s, row, posting);
        if (a != kYes) return a;
    }
    return kYes;
}

// The rows of the call: the client's condition, or the document key; in the requested state
// and unit.
QString selectRows(Session& s, const QString& as_hh, const QString& as_djhm, const QString& as_dh,
                   const QString& as_qxrzbz, const QString& as_where, QVector<QVariantList>* selected,
                   OneDay* known) {
    const double state = as_qxrzbz == kCancel ? 3 : 0;
    QString err;
    if (as_where.trimmed().size() >= 6) {
        // A client's condition is enclosed, so that an OR in it stays inside the unit and state guards,
        // and the statement must stay one statement.
        const QString sql = QStringLiteral("SELECT %1 FROM QRNLDZL A WHERE (%2) AND A.RZBZ = ? AND A.DH = ?")
                                .arg(kRowColumns, as_where);
        err = s.db()->checkOneStatement(sql, true, false);
        if (err.isEmpty()) err = select(s, sql, {state, as_dh}, selected);
        return err;
    }
    // The document key: its rows of the unit in the requested state.
    QVector<QVariantList> rows;
    err = documentRows(s, kRowColumns + QStringLiteral(", A.RZBZ, A.DH"), as_djhm, as_hh, &rows);
    // Every row of the document is here: its one-day check needs no read of its own.
    const bool oneDay = onOneDay(rows, JYDATA, DRDH + 2);
    for (const QVariantList& r : rows) known->insert(text(r[DJHM]) + u'|' + text(r[HH]), oneDay);
    for (QVariantList& r : rows)
        if (!r[DRDH + 1].isNull() && num(r[DRDH + 1]) == state && r[DRDH + 2].toString() == as_dh) {
            r.resize(DRDH + 1);
            selected->append(std::move(r));
        }
    return err;
}

}  // namespace

QString checkyszs(Session& s, const QString& hh, const QString& djhm, qint64* result) {
    *result = 1;
    if (s.setting(QStringLiteral("余水总数"), QStringLiteral("0")).trimmed() != u"1") return {};
    QVector<QVariantList> c;
    QString err =
        select(s, QStringLiteral("SELECT BBGLHH, YDSL FROM QRNYHZL WHERE HH = ?"), {hhParam(hh)}, &c);
    if (!err.isEmpty() || c.isEmpty()) return err;
    double balance = num(c[0][1]);
    const QString bbglhh = text(c[0][0]);
    if (bbglhh.size() >= 2)
        err = sumOf(s, QStringLiteral("SELECT SUM(YDSL) FROM QRNYHZL WHERE BBGLHH = ?"), {bbglhh}, &balance);
    double sold = 0, used = 0;
    QVector<QVariantList> rows;
    if (err.isEmpty()) err = documentRows(s, QStringLiteral("A.JYLX, A.SL"), djhm, hh, &rows);
    if (!err.isEmpty()) return err;
    for (const QVariantList& r : rows) {
        const QString jylx = text(r[0]);
        if (jylx == u"售票" || jylx == u"预收") sold += num(r[1]);
        if (jylx == u"收票" || jylx == u"送货") used += num(r[1]);
    }
    *result =
        qint64(roundHalfEven(balance, 0)) + qint64(roundHalfEven(sold, 0)) - qint64(roundHalfEven(used, 0));
    return {};
}

QString changekc(Session& s, const QString& as_hh, const QString& as_djhm, const QString& as_dh,
                 const QString& as_qxrzbz, const QString& as_ssy, const QString& as_xdhm,
                 const QString& as_where) {
    Q_UNUSED(as_ssy);
    Q_UNUSED(as_xdhm);
    // The unit is held before its rows are read; the receiving units of transfers are added once
    // the rows name them, or, when one sorts below a unit held, named up front in a new start.
    QStringList units{as_dh};
    for (int start = 1;; ++start) {
        PostingTransaction tx(s, units);
        if (!tx.error().isEmpty()) return tx.error();
        QVector<QVariantList> selected;
        OneDay known;
        QString err = selectRows(s, as_hh, as_djhm, as_dh, as_qxrzbz, as_where, &selected, &known);
        if (!err.isEmpty()) return tx.finish(err, false);
        if (selected.isEmpty()) return tx.finish(QString(), true);
        QStringList receiving;
        for (const QVariantList& r : selected)
            if (const QString drdh = text(r[DRDH]); drdh.size() >= 2) receiving << drdh;
        bool outOfOrder = false;
        err = tx.lockUnits(receiving, &outOfOrder);
        if (!err.isEmpty()) return tx.finish(err, false);
        if (outOfOrder && start < 3) {
            tx.finish(QString(), false);
            units << receiving;
            continue;
        }
        const QString r = postRows(s, selected, as_dh, as_qxrzbz, known);
        return tx.finish(r, r == kYes);
    }
}

}  // namespace qrn::server
