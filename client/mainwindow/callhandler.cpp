/*
 * Handles a telephone call from its arrival to the desk: finds the caller's customers, announces
 * and logs the call, counts the day's calls, and may copy an order, forward the number, send a
 * message or show a notice. The call list's clicks reuse the same customer search and call count
 * for an older call. Work passes through shared client sets: CdsQrnyhzlindextemp holds the matches
 * during newcall, while CdsQrntemp1 and CdsQrntemp2 are scratch sets that the helpers reopen, so
 * no caller may keep rows in those across a helper call.
 */
#include "callhandler.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "callersettings.h"
#include "calltexts.h"
#include "dataaccess.h"
#include "definevar.h"
#include "deskflags.h"
#include "deskview.h"
#include "formopeners.h"
#include "gbktext.h"
#include "helpers.h"
#include "messenger.h"
#include "numtext.h"
#include "orderdesk.h"
#include "qrndm.h"
#include "settings.h"
#include "smsobject.h"
#include "soundplayer.h"
#include "sqltext.h"

namespace qrn::client {

namespace {

// Most keys the phone index may name before the customers are read by the number alone: a
// number that so many customers share is answered by a scan as quickly.
constexpr int kMaxIndexKeys = 500;

// The customers of a caller's number: those whose phone list contains it. On the server the phone
// index (QRNYHZLHM, a trigram index on both engines) names the candidates' keys first, so that
// the customers' query selects them by key whatever else it asks; the phone list itself stays the
// test. The cached index in memory is filtered by the list alone.
DeskCondition numberCondition(const QString& number, ClientDataSet* keys) {
    // The number may stand anywhere in the phone list, hence the wildcard on both sides.
    DeskCondition like{QStringLiteral("DHHM LIKE :num"),
                       {{QStringLiteral("num"), QStringLiteral("%") + number + QStringLiteral("%")}}};
    if (!keys) return like;
    keys->setPacketRecords(-1);
    // One key more than the limit is asked for: 501 rows prove that there are too many, while
    // exactly 500 can still be used in full.
    const bool read = Openwithsql(*keys,
                                  QStringLiteral("SELECT XH FROM QRNYHZLHM WHERE DHHM LIKE :num LIMIT %1")
                                      .arg(kMaxIndexKeys + 1),
                                  like.params);
    const int n = read ? keys->recordCount() : 0;
    // This condition matches nothing and stays in force when the phone index was read and named no
    // key.
    DeskCondition byKey{QStringLiteral("1 = 0"), {}};
    if (!read || n > kMaxIndexKeys) {
        byKey = {};  // the index could not say: every customer is tested
    } else if (n > 0) {
        QStringList names;
        for (int i = 0; i < n; ++i) {
            // Two keys give XH IN (:k0,:k1). The parameter names are stored without the colon,
            // which mid(1) removes.
            names << QStringLiteral(":k%1").arg(i);
            byKey.params.insert(names.last().mid(1), keys->value(i, QStringLiteral("XH")));
        }
        byKey.text = QStringLiteral("XH IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The keys are already copied into the parameters, so the scratch set is free for the next
    // helper.
    keys->close();
    return byKey && like;
}

// Only the exact value "1" switches an option on; an empty or other value counts as off.
bool on(const char* key) { return setting(QString::fromUtf8(key)) == QLatin1String("1"); }

}  // namespace

// Repeated clicks go round a cycle: empty, 送出, 无人, empty again. 下单 enters it at 送出, and a status
// outside the cycle is returned unchanged.
QString nextCallStatus(const QString& status) {
    if (status.isEmpty() || status == QStringLiteral("下单")) return QStringLiteral("送出");
    if (status == QStringLiteral("送出")) return QStringLiteral("无人");
    if (status == QStringLiteral("无人")) return {};
    return status;
}

// Adds as many spaces as the full width and then cuts, so no length has to be computed first. With
// width 6, a text of two Chinese characters takes 4 bytes in GBK and ends up with two spaces; a
// longer text is simply cut.
QString gbkPadded(const QString& text, int bytes) {
    return gbkLeft(text + QString(bytes, QLatin1Char(' ')), bytes);
}

QString forwardText(const QString& from, const QString& card, const QString& address, const QString& number) {
    const QString memo = QStringLiteral("信息来自:") + from + QStringLiteral("\n客户卡号:") + card +
                         QStringLiteral("\n客户地址:") + address + QStringLiteral("\n本次来电:") + number;
    // The limit is 200 GBK bytes and the cut is made at the end, so a very long address costs the
    // number line first. The stored message also carries the number in a field of its own.
    return gbkLeft(memo, 200).trimmed();
}

CallHandler::CallHandler(Tfrmqrndm& dm, OrderDesk& desk, DeskView& view)
    : dm_(dm), desk_(desk), view_(view) {}

// Any kind other than 新 selects the sound of a known caller.
void CallHandler::playcallsound(const QString& kind) {
    if (!on("鹦鹉八哥")) return;
    const QString file =
        findmsg(kind == QStringLiteral("新") ? QStringLiteral("新来电.wav") : QStringLiteral("老来电.wav"));
    if (!QFile::exists(file))
        showmsg(QStringLiteral("请检查录音文件:") + file + QStringLiteral("是否存在"), 2, kMsgCaution);
    view_.playSound(file);
    playwav(file);
}

// The steps depend on their order: the matches are found first, the log row is written before the
// calls are counted, the count decides on the automatic order, and the matches stay open until the
// caller's number has been stored with them. An ignored number returns before anything is touched.
void CallHandler::newcall(const QString& number, const QString& direction, const QString& logflag,
                          const QString& /*note*/, qint64 xh) {
    if (callerid::ignoredNumber(number)) return;
    const QString wn = callerid::workingNumber(number);
    view_.raiseWindow();
    if (clearModemText) clearModemText();
    callbusy = 1;

    // The caller's customers.
    ClientDataSet& matches = dm_.CdsQrnyhzlindextemp;
    // Both ways find the customers of the station's units whose list holds the number, in the
    // order of the index.
    const bool cached = desk_.inMemory();
    const DeskCondition byNumber = numberCondition(wn, cached ? nullptr : &dm_.CdsQrntemp2);
    // The number condition is kept apart from the station's units because the desk search further
    // down takes the number alone.
    const DeskCondition caller = byNumber && desk_.stationUnits(cached);
    // Filled only on the cached path, and handed to the desk search later so that it need not look
    // for the rows again.
    std::vector<qint64> indexRows;  // the index's rows of the number
    if (cached) {
        matches.close();
        // Only the rows of the number are copied (one pass over the list's column); the filter on
        // the copy keeps those of the station's units.
        matches.copyDataFrom(dm_.CdsQrnyhzlindex, byNumber.asFilter(), &indexRows);
        matches.setFilter(caller.asFilter());
        matches.setFiltered(true);
    } else {
        matches.setPacketRecords(-1);
        Openwithsql(matches, QStringLiteral("SELECT * FROM QRNYHZL WHERE ") + caller.text + desk_.indexOrder(),
                    caller.params);
    }
    const bool known = matches.active() && !matches.isEmpty();
    // The text "0" stands for a missing value and is what an unknown caller keeps; later steps
    // test the key against it. An unknown caller is booked on the user's own unit.
    QString key = QStringLiteral("0"), card = QStringLiteral("0"), name = kUnknownCaller;
    QString address = QStringLiteral("0"), region = QStringLiteral("0"), payment = QStringLiteral("0");
    QString unit = pstr_user.DH, remark, info;
    int prepaid = 0, safety = 0;
    if (!known) {
        callerfound = 0;
        playcallsound(QStringLiteral("新"));
    } else {
        playcallsound(QStringLiteral("老"));
        // If several customers share the number, the details come from the current row of the
        // matches; the others only have the number stored at the end.
        key = hhText(matches.value(QStringLiteral("HH")));
        unit = matches.text(QStringLiteral("DH"));
        if (unit.isEmpty()) unit = QStringLiteral("0");
        card = matches.text(QStringLiteral("GLHH"));
        name = matches.text(QStringLiteral("MC"));
        address = matches.text(QStringLiteral("DZ"));
        payment = matches.text(QStringLiteral("FKFS"));
        region = matches.text(QStringLiteral("DY"));
        remark = matches.text(QStringLiteral("BZ"));
        prepaid = matches.value(QStringLiteral("YDSL")).toInt();
        safety = matches.value(QStringLiteral("AQCS")).toInt();
        if (!remark.isEmpty()) remark = QStringLiteral(" 备注 ") + remark;
        // Lengths are GBK bytes: a single "0" is too short to be shown as a name, while one
        // Chinese character, at 2 bytes, is enough. Region and payment below need more than 2
        // bytes.
        const bool hasName = gbkLength(name) > 1, hasAddress = gbkLength(address) > 1;
        QString description;
        if (hasName) description += QStringLiteral("/名称:") + name;
        if (hasAddress) description += QStringLiteral("/地址:") + address;
        callerfound = 1;
        pstr_yhzl.CALLGLHH = card;
        info = QStringLiteral("卡号:") + card + description;
        if (gbkLength(region) > 2) info += QStringLiteral("/地域:") + region;
        if (gbkLength(payment) > 2) info += QStringLiteral("/结算:") + payment;
    }
    view_.showCaller(wn, known);
    const QString logText = callerid::callLogNumber(direction, wn);
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    // The padded form goes on to the customer notice. For an unknown caller it is 120 spaces,
    // which trim to nothing, so the balloon then shows the number alone.
    info = gbkPadded(info, 120);
    // The balloon shows the info without its padding: padded, the number fell off its end.
    QStringList balloon;
    for (const QString& part : {info.trimmed(), remark.trimmed(), wn})
        if (!part.isEmpty()) balloon << part;
    view_.trayBalloon(QStringLiteral("来电提示,现存余水数量:") + QString::number(prepaid),
                      balloon.join(QLatin1Char(' ')), 30);

    if (logflag == QLatin1String("0")) {
        ClientDataSet& log = dm_.CdsQrnldls;
        // The condition is never true, so this opens a set with the table's fields and no rows,
        // ready for the new call.
        if (!log.active()) Openwithsql(log, QStringLiteral("SELECT * FROM QRNLDLS WHERE 1=2"));
        // The call list shows the newest call first (its refresh orders by time, descending): a
        // new call goes to the top, where the next refresh puts it too.
        bool added = false;
        if (log.active()) {
            if (log.isEmpty()) {
                added = log.append();
            } else {
                log.first();
                added = log.insert();
            }
        }
        if (added) {
            log.setValue(QStringLiteral("XH"), double(xh));
            log.setValue(QStringLiteral("LDDATA"), QDate::currentDate());
            log.setValue(QStringLiteral("TIM"), time);
            log.setValue(QStringLiteral("DHHM"), logText);
            // Texts are cut to a number of GBK bytes, so 60 leaves room for 30 Chinese characters.
            log.setValue(QStringLiteral("SM"), gbkLeft(name.trimmed(), 60));
            log.setValue(QStringLiteral("DZ"), gbkLeft(address, 60));
            log.setValue(QStringLiteral("DY"), gbkLeft(region, 20));
            log.setValue(QStringLiteral("FKFS"), gbkLeft(payment, 4));
            log.setValue(QStringLiteral("DH"), unit);
            log.setValue(QStringLiteral("GLHH"), card);
            log.setValue(QStringLiteral("HH"), key.toDouble());
            log.setValue(QStringLiteral("DM"), pstr_user.DM);
            log.post();
            log.applyUpdates(-1);
        }
    }
    // Both quantities must be above zero. A safety level of 5 with 3 in stock warns; 5 with 5 does
    // not, and neither does a stock of 0.
    if (on("安全存量") && safety > 0 && prepaid > 0 && safety > prepaid)
        showmsg(kSafetyStockWarning, 2, kMsgCaution);

    // Counted after the log row has been applied, so a call logged above is included and the first
    // one of the day gives 1. The automatic order relies on that.
    const int count = callcount(logText, key);
    // While a desk form is open the desk keeps its current customer, and only the caller display
    // and the call list show the new call.
    if (!deskFormOpen()) {
        // On demand the desk takes its rows from the matches rather than asking again.
        desk_.cxyhzl(QStringLiteral(" "), byNumber, wn, QStringLiteral("来电"), &matches,
                     desk_.inMemory() ? &indexRows : nullptr);
        desk_.DBG_YhzlCellClick();
    }

    // Automatic order: the first call of the day copies the customer's last order.
    const auto& o = formOpeners();
    // Needs a known customer and both openers. The count of exactly 1 keeps a second call on the
    // same day from copying the order again.
    if (on("来电增加") && count == 1 && key != QLatin1String("0") && o.newdjhm && o.copydj) {
        ClientDataSet& t = dm_.CdsQrntemp1;
        Openwithsql(
            t,
            QStringLiteral("SELECT MAX(DJHM) AS DJHM FROM QRNLDZL WHERE HH = :hh AND DH = :dh AND JYLX IN "
                           "('送货', '收票', '销售', '月结')"),
            {{QStringLiteral("hh"), key.toDouble()}, {QStringLiteral("dh"), unit}});
        // MAX over no rows yields one row with a null, which reads as empty text: a customer
        // without an earlier order gets none.
        const QString last = t.active() ? t.text(QStringLiteral("DJHM")) : QString();
        t.close();
        // The new document number is drawn only after an earlier order was found, because the &&
        // stops before it otherwise. The desk is reloaded only if the copy succeeded and no form
        // is open.
        if (!last.isEmpty() &&
            o.copydj(key, last, o.newdjhm(QStringLiteral("new")), kAutoOrderNote) == kResultYes &&
            !deskFormOpen())
            desk_.DBG_YhzlCellClick();
    }
    if (setting(QStringLiteral("向客户端发送电话号码")) == QLatin1String("1") && desk_.serverStation())
        forward(wn, key, card, address, unit);
    // Cleared already here, so the SMS and notice steps run with the call no longer marked as
    // busy.
    callbusy = 0;

    // Greeting SMS to a mobile number.
    if (on("向手机客户自动发送短信") && wn.startsWith(QLatin1Char('1'))) {
        if (smsAccountSet()) {
            if (o.sendSms)
                reportSmsReply(o.sendSms(wn.trimmed(), setting(QStringLiteral("向手机客户自动发送短信内容")) +
                                                           QStringLiteral("(完)")));
        } else {
            showmsg(kSmsNotSet, 5, kMsgNo);
        }
    }

    // The customer notice.
    if (on("特别提示") && view_.orderPageShown() && direction == QStringLiteral("来")) {
        ClientDataSet& pop = dm_.CdsQrnpop;
        Openwithsql(pop, QStringLiteral("SELECT * FROM QRNYHZL WHERE HH = :hh"),
                    {{QStringLiteral("hh"), key.toDouble()}});
        if (pop.active() && !pop.isEmpty() && !noticeshowing) {
            // Lets one notice show at a time: a call handled while the opener is still running
            // finds the flag set and skips its own notice.
            noticeshowing = true;
            if (o.openCustomerNotice) o.openCustomerNotice(info);
            noticeshowing = false;
            pop.close();
            view_.focusSearch();
        }
    }

    // Every matched customer keeps the number; the delivery period follows.
    if (matches.active()) {
        // The two helpers work in CdsQrntemp2 and CdsQrntemp1, so the matches and their row
        // position survive each round.
        for (int i = 0; i < matches.recordCount(); ++i) {
            matches.setRecNo(i);
            const QString hh = hhText(matches.value(QStringLiteral("HH")));
            const QString dh = matches.text(QStringLiteral("DH"));
            storeCallerNumber(hh, wn.trimmed());
            if (setting(QStringLiteral("送水频度")) == QLatin1String("1")) calcsspd(hh, dh);
        }
    }
    // The filter belongs to this caller; left on, it would also hide rows the next time the set is
    // filled by a query.
    matches.setFiltered(false);
    matches.close();
    callbusy = 0;
}

// Writes the latest number to HTBH in the rows with this HH, whatever their unit. SMSHM changes
// only for a mobile number, meaning 11 characters beginning with 1, so a landline call keeps the
// stored SMS number.
void CallHandler::storeCallerNumber(const QString& hh, const QString& number) {
    ClientDataSet& t = dm_.CdsQrntemp2;
    if (!Openwithsql(t, QStringLiteral("SELECT XH, HTBH, SMSHM FROM QRNYHZL WHERE HH = :hh"),
                     {{QStringLiteral("hh"), hh.toDouble()}}))
        return;
    const bool mobile = number.length() == 11 && number.startsWith(QLatin1Char('1'));
    for (int i = 0; i < t.recordCount(); ++i) {
        t.setRecNo(i);
        t.setValue(QStringLiteral("HTBH"), number);
        if (mobile) t.setValue(QStringLiteral("SMSHM"), number);
        t.post();
    }
    t.applyUpdates(-1);
    t.close();
}

// Writes one message row for the other stations and shows the same text in the view. The outcome
// is gathered in result: kResultYes on success, otherwise the text of what failed, which is shown
// to the user.
void CallHandler::forward(const QString& number, const QString& hh, const QString& card,
                          const QString& address, const QString& unit) {
    const QString text = forwardText(pstr_user.SM, card, address, number);
    view_.setForwardText(text);
    ClientDataSet& t = dm_.CdsQrntemp2;
    QString result;
    if (Openwithsql(t, QStringLiteral("SELECT * FROM YGZLMSG WHERE 1=2")) && t.append()) {
        t.setValue(QStringLiteral("NEWBZ"), 6);
        t.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
        t.setValue(QStringLiteral("DH"), unit);
        t.setValue(QStringLiteral("DM"), QString());
        t.setValue(QStringLiteral("FROMDM"), pstr_user.DM);
        t.setValue(QStringLiteral("FROMSM"), pstr_user.SM);
        t.setValue(QStringLiteral("FROMDATE"), pstr_xtcs.SYSDATA.toString(QStringLiteral("yyyy-MM-dd")));
        t.setValue(QStringLiteral("FROMTIME"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
        t.setValue(QStringLiteral("SENDMSG"), text);
        t.setValue(QStringLiteral("DHHM"), number.trimmed());
        // The receiving station takes a forwarded number by its customer.
        t.setValue(QStringLiteral("HH"), hh.toDouble());
        t.setValue(QStringLiteral("GLHH"), card);
        t.post();
        const ApplyOutcome out = t.applyUpdates(0);
        // On failure the error text comes first, then the first message; value(0) gives an empty
        // string if there is none.
        result = out.ok() ? kResultYes : (out.error.isEmpty() ? out.messages.value(0) : out.error);
    } else {
        result = t.lastError();
    }
    t.close();
    if (result != kResultYes) showmsg(result, 2, kMsgNo);
}

// Counts the calls of the day that the call list shows, which need not be today. Stations other
// than the server station count only their own unit. The rows stay open in CdsQrnldlscs until
// pop_refreshClick closes them or the next count replaces them.
int CallHandler::callcount(const QString& logText, const QString& key) {
    DeskCondition c{QStringLiteral("LDDATA = :d"), {{QStringLiteral("d"), view_.callListDay()}}};
    if (!desk_.serverStation())
        c = c && DeskCondition{QStringLiteral("DH = :udh"), {{QStringLiteral("udh"), pstr_user.DH}}};
    const QVariantMap number{{QStringLiteral("dhhm"), logText.trimmed()}};
    // A key longer than one character also counts the customer's calls from other numbers, besides
    // rows with this number. The "0" of an unknown caller has length 1 and falls to the number
    // alone, as otherwise all unknown callers would be counted together.
    if (key.length() > 1) {
        DeskCondition byKey{QStringLiteral("HH = :hh OR DHHM = :dhhm"), number};
        byKey.params.insert(QStringLiteral("hh"), key.toDouble());
        c = c && byKey;
    } else {
        c = c && DeskCondition{QStringLiteral("DHHM = :dhhm"), number};
    }
    ClientDataSet& same = dm_.CdsQrnldlscs;
    same.setPacketRecords(-1);
    Openwithsql(same,
                QStringLiteral("SELECT * FROM QRNLDLS WHERE ") + c.text + QStringLiteral(" ORDER BY XH DESC"),
                c.params);
    const int n = same.active() ? same.recordCount() : 0;
    view_.showCallCount(n);
    return n;
}

// Estimates the days between deliveries as the span from first to last date divided by the number
// of different dates, and stores it with today's date. Four dates over 29 days give 29 / 4 = 7.25,
// stored as 7.
void CallHandler::calcsspd(const QString& key, const QString& unit) {
    ClientDataSet& t = dm_.CdsQrntemp1;
    const QVariantMap byKey{{QStringLiteral("hh"), key.toDouble()}, {QStringLiteral("dh"), unit}};
    int days = 0;
    qint64 span = 0;
    // Replaces both figures together. If a query fails, the figures measured before it remain.
    const auto measure = [&](const QString& sql, const QVariantMap& params) {
        if (!Openwithsql(t, sql, params)) return;
        days = t.value(QStringLiteral("N")).toInt();
        const QDate a = t.value(QStringLiteral("A")).toDate(), b = t.value(QStringLiteral("B")).toDate();
        span = a.isValid() && b.isValid() ? a.daysTo(b) : 0;
    };
    measure(
        QStringLiteral("SELECT COUNT(DISTINCT JYDATA) AS N, MIN(JYDATA) AS A, MAX(JYDATA) AS B FROM QRNLDZL "
                       "WHERE HH = :hh AND DH = :dh"),
        byKey);
    // Three delivery dates or fewer are too few to measure, so the dates of the customer's calls
    // take their place. The call log is searched by customer alone, without the unit.
    if (days <= 3)
        measure(QStringLiteral(
                    "SELECT COUNT(DISTINCT LDDATA) AS N, MIN(LDDATA) AS A, MAX(LDDATA) AS B FROM QRNLDLS "
                    "WHERE HH = :hh"),
                {{QStringLiteral("hh"), key.toDouble()}});
    t.close();
    // No dates at all give 0 and avoid a division by zero.
    const int sspd = days > 0 ? int(roundHalfEven(double(span) / days, 0)) : 0;
    // The last three values are filled in by one arg call, so a percent sign inside the unit is
    // not mistaken for a placeholder. Format 'f' writes a key such as 1234567 in full, where the
    // default format would give 1.23457e+06.
    callexesql(QStringLiteral("UPDATE QRNYHZL SET SSPD = %1, SSDATE = %2 WHERE DH = %3 AND HH = %4")
                   .arg(sspd)
                   .arg(sqlLiteral(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
                        sqlLiteral(unit), QString::number(key.toDouble(), 'f', 0)));
}

// Clears the old count, reads the day's calls with the newest first, and selects the top one as a
// click would.
void CallHandler::pop_refreshClick() {
    dm_.CdsQrnldlscs.close();
    view_.showCallCount(0);
    DeskCondition c{QStringLiteral("LDDATA = :d"), {{QStringLiteral("d"), view_.callListDay()}}};
    if (!desk_.serverStation())
        c = c && DeskCondition{QStringLiteral("DH = :udh"), {{QStringLiteral("udh"), pstr_user.DH}}};
    ClientDataSet& log = dm_.CdsQrnldls;
    log.setPacketRecords(-1);
    Openwithsql(
        log, QStringLiteral("SELECT * FROM QRNLDLS WHERE ") + c.text + QStringLiteral(" ORDER BY TIM DESC"),
        c.params);
    log.first();
    // The empty column name selects the customer without moving the status on.
    DBG_ldlsCellClick({});
}

// A click on the status column moves the status on and saves it, and then selects the caller as a
// click on another column does.
void CallHandler::DBG_ldlsCellClick(const QString& column) {
    ClientDataSet& log = dm_.CdsQrnldls;
    if (!log.active() || log.isEmpty()) return;
    if (column.compare(QLatin1String("STATUS"), Qt::CaseInsensitive) == 0) {  // field names without case
        log.setValue(QStringLiteral("STATUS"), nextCallStatus(log.text(QStringLiteral("STATUS"))));
        savecds(log);
    }
    DeskFlags& f = deskflags();
    // The desk flags go back to zero before the search below brings in another customer.
    f.yhzlsaved = f.yhzlnew = f.yhzlopen = f.xszlnew = f.xszlopen = f.xszlfocusss = 0;
    const QString dhhm = log.text(QStringLiteral("DHHM"));
    // Two forms of the number are needed: the stripped one finds customers, while callcount
    // compares with DHHM as it is logged.
    const QString number = callerid::rowNumber(dhhm);
    desk_.cxyhzl(QStringLiteral(" "), numberCondition(number, desk_.inMemory() ? nullptr : &dm_.CdsQrntemp2),
                 number, QStringLiteral("选择"));
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    if (!idx.active()) return;
    const bool known = !idx.isEmpty();
    view_.showCaller(number, known);
    const QString key = known ? hhText(idx.value(QStringLiteral("HH"))) : QStringLiteral("0");
    callcount(dhhm, key);
    // For a number without a customer the index is empty, so there are no tabs to load.
    if (known) desk_.DBG_YhzlCellClick();
}

// Sets the given status directly, outside the click cycle of nextCallStatus.
void CallHandler::setStatus(const QString& status) {
    ClientDataSet& log = dm_.CdsQrnldls;
    if (!log.active() || log.isEmpty()) return;
    log.setValue(QStringLiteral("STATUS"), status);
    savecds(log);
}

// Plays the recording of the selected call, which is found by the call's XH in the recording
// folder. The menu flags change before the file is checked, so the missing-file branch has to
// enable the play item again.
bool CallHandler::pop_playClick() {
    ClientDataSet& log = dm_.CdsQrnldls;
    if (!log.active() || log.isEmpty()) return false;
    playItemEnabled = false;
    stopItemEnabled = true;
    callerid::CallerIdSettings s;
    s.recordFolder = setting(QStringLiteral("录音路径"));
    const QString file = s.recordingFile(qint64(log.value(QStringLiteral("XH")).toDouble()));
    if (!QFileInfo(file).isFile()) {
        showmsg(QStringLiteral("请检查录音文件:") + file + QStringLiteral("是否存在"), 2, kMsgCaution);
        playItemEnabled = true;
        return false;
    }
    playwav(file);
    return true;
}

void CallHandler::pop_stopClick() {
    playItemEnabled = stopItemEnabled = true;
    soundPlayer().stop();
}

// Sends the typed number through newcall with a fresh XH and logging on. It has the full effects
// of a real call: a log row, a count, and an automatic order, forwarding or SMS if those options
// are on. Cancelling the question does nothing.
void CallHandler::simulateCall() {
    QString number = QStringLiteral("0");
    if (!messenger().inputquery(QStringLiteral("来电效果模拟"), QStringLiteral("请输入模拟电话号号:"),
                                &number))
        return;
    newcall(number, QStringLiteral("来"), QStringLiteral("0"), {}, getnextval(QStringLiteral("genxh")));
}

// Needs a current row in the index, which both callers check. The same values go to the stored
// customer and to the index row, so the desk shows the new number without another search.
void CallHandler::attachNumber(const QString& number) {
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    const QString old = idx.text(QStringLiteral("DHHM"));
    // A list of more than 5 characters is taken as real and extended with a slash; a shorter one,
    // such as "0", is replaced.
    const QString list = old.length() > 5 ? old + QStringLiteral("/") + number : number;
    const QString oldSms = idx.text(QStringLiteral("SMSHM"));
    // A number beginning with 1 fills the SMS field only if that holds fewer than 3 characters; an
    // SMS number already there is kept. The writes below also require a length of 11.
    const QString sms = number.startsWith(QLatin1Char('1')) && oldSms.length() < 3 ? number : oldSms;
    ClientDataSet& t = dm_.CdsQrntemp2;
    if (Openwithsql(t,
                    QStringLiteral("SELECT XH, DHHM, HTBH, SMSHM FROM QRNYHZL WHERE HH = :hh AND DH = :dh"),
                    {{QStringLiteral("hh"), idx.value(QStringLiteral("HH")).toDouble()},
                     {QStringLiteral("dh"), idx.text(QStringLiteral("DH"))}})) {
        for (int i = 0; i < t.recordCount(); ++i) {
            t.setRecNo(i);
            t.setValue(QStringLiteral("DHHM"), list);
            t.setValue(QStringLiteral("HTBH"), number.trimmed());
            if (sms.length() == 11) t.setValue(QStringLiteral("SMSHM"), sms);
            t.post();
        }
        t.applyUpdates(-1);
        t.close();
    }
    idx.setValue(QStringLiteral("DHHM"), list);
    idx.setValue(QStringLiteral("HTBH"), number.trimmed());
    if (sms.length() == 11) idx.setValue(QStringLiteral("SMSHM"), sms);
    idx.post();
    // The customer was already updated through the scratch set, so the index row must not keep the
    // change as an edit to be sent again.
    idx.mergeChangeLog();
}

// Acts only on a number of at least 5 characters that is shown as unknown, and asks before it is
// added to the selected customer. With no customer selected it starts a search by card number and
// attaches nothing in that round.
void CallHandler::F8pastedhhmClick(const QString& shownNumber, bool unknownShown) {
    const QString number = shownNumber.trimmed();
    if (number.length() < 5 || !unknownShown) return;
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    if (!idx.active() || idx.isEmpty()) {
        desk_.btnsearchokClick(QStringLiteral("卡号"), {});
        return;
    }
    QString q = QStringLiteral("是否保存电话:") + number + QStringLiteral("到卡号为:") +
                idx.text(QStringLiteral("GLHH"));
    // The name appears in the question only from 4 GBK bytes on, which is two Chinese characters;
    // the address follows the same rule.
    if (gbkLength(idx.text(QStringLiteral("MC"))) > 3)
        q += QStringLiteral("/名称为:") + idx.text(QStringLiteral("MC"));
    if (gbkLength(idx.text(QStringLiteral("DZ"))) > 3)
        q += QStringLiteral("/地址为:") + idx.text(QStringLiteral("DZ"));
    if (askyesno(q + QStringLiteral("的客户"), QStringLiteral("新来电保存提示"))) attachNumber(number);
}

void CallHandler::pop_pastedhhmClick(const QString& shownNumber, bool unknownShown) {
    const QString number = shownNumber.trimmed();
    if (number.length() < 5) return;
    if (!unknownShown) return showmsg(QStringLiteral("电话已关联"), 4, kMsgCaution);
    QString card = QStringLiteral("0");
    if (!messenger().inputquery(QStringLiteral("电话号码:") + number, QStringLiteral("请输入关联客户卡号:"),
                                &card))
        return;
    // This search replaces the desk's index with the customers of the card, and they stay there
    // even when nothing is attached.
    desk_.cxyhzl(QStringLiteral(" "), {QStringLiteral("GLHH = :card"), {{QStringLiteral("card"), card}}}, {},
                 {});
    ClientDataSet& idx = dm_.CdsQrnyhzlindex;
    const int n = idx.active() ? idx.recordCount() : 0;
    // attachNumber writes to the current row, so the card must lead to exactly one customer. None
    // or several end in a message.
    if (n == 1)
        attachNumber(number);
    else
        showmsg(n == 0 ? QStringLiteral("没有该客户资料") : QStringLiteral("客户卡号不唯一"), 4, kMsgCaution);
}

}  // namespace qrn::client
