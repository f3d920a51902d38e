// The customer card's work on its dataset.
#include "yhzlactions.h"

#include <QDateTime>
#include <QRegularExpression>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "messenger.h"
#include "numbering.h"
#include "postingactions.h"
#include "pricerule.h"
#include "qrndm.h"
#include "scratchquery.h"
#include "settings.h"
#include "sqltext.h"

namespace qrn::client {

namespace {

// Counts customers whose column equals value. The column name is pasted into the SQL, so callers
// pass a fixed name from the code, while the value goes in as a parameter. A failed query returns
// 0 and therefore reads as "no duplicate".
int countrows(const QString& column, const QString& value) {
    ClientDataSet c;
    if (!scratchquery(c, QStringLiteral("SELECT COUNT(*) AS N FROM QRNYHZL WHERE ") + column + " = :v",
                      {{QStringLiteral("v"), value}}) ||
        c.isEmpty())
        return 0;
    return c.value(QStringLiteral("N")).toInt();
}

}  // namespace

// Replaces curly and straight single quotes with a slash, so 3'B becomes 3/B. Text without them
// comes back unchanged, which saveyhzl() uses to find the fields that need rewriting.
QString noquotes(const QString& text) {
    QString t = text;
    for (const QString& q : {QStringLiteral("’"), QStringLiteral("‘"), QStringLiteral("'")})
        t.replace(q, QStringLiteral("/"));
    return t;
}

// Cleans the text fields, stores the card and then warns about duplicates. The warnings come after
// the save and do not undo it. The result names the column to correct, or is empty; when both
// checks hit, the address wins because it is tested last.
QString saveyhzl(const QString& glhhText, const QString& dzText) {
    ClientDataSet& c = frmqrndm->CdsQrnyhzl;
    if (!c.active()) return {};
    const QString glhh = glhhText.trimmed();
    const QString dz = dzText.trimmed();
    deskflags().yhzlsaved = 1;
    if (glhh.isEmpty()) showmsg(QStringLiteral("卡号为空,请注意修改!"), 4, kMsgNo);
    if (!c.isEmpty()) {
        c.edit();
        for (const char* f : {"DHHM", "DZ", "MC", "LXR", "BZ", "BZ1"}) {
            const QString v = c.text(QLatin1String(f));
            // Written only when something changed, so clean fields are not marked as modified.
            if (noquotes(v) != v) c.setValue(QLatin1String(f), noquotes(v));
        }
        c.post();
    }
    savecds(c);
    QString focus;
    // The card itself is already stored and counts as one, so a duplicate begins at two.
    if (countrows(QStringLiteral("GLHH"), glhh) > 1) {
        showmsg(QStringLiteral("卡号:") + glhh + QStringLiteral("重复,请注意修改!"), 4, kMsgNo);
        focus = QStringLiteral("GLHH");
    }
    if (setting(QStringLiteral("地址重复")) == QLatin1String("1") &&
        countrows(QStringLiteral("DZ"), noquotes(dz)) > 1) {
        showmsg(QStringLiteral("地址:") + dz + QStringLiteral("重复,请注意修改!"), 4, kMsgNo);
        focus = QStringLiteral("DZ");
    }
    return focus;
}

// Takes the number out of a card number made of the unit code and digits, and asks for the unit's
// counter to be set back. Unit "A" with card "A0012" gives 12 and passes 12 and 13. An empty unit,
// another prefix, or a rest that is empty, not numeric or too large returns false and leaves the
// counter alone.
bool givebackglhh(const QString& dh, const QString& glhh) {
    const QString unit = dh.trimmed();
    const QString card = glhh.trimmed();
    if (unit.isEmpty() || !card.startsWith(unit)) return false;
    bool ok = false;
    const qint64 n = card.mid(unit.size()).toLongLong(&ok);
    if (!ok) return false;
    // The counter stood at n when the number was drawn and at n + 1 afterwards.
    return setUnitCounter(unit, n, n + 1);
}

// Maps a balance title to the transaction type and remark of its opening row. An unknown title
// returns false and resets kind to its defaults, so no old values remain in it.
bool initialkind(const QString& title, InitialKind* kind) {
    static const QList<QPair<QString, InitialKind>> kinds = {
        {"借桶", {"借桶", "初始借桶"}}, {"押桶", {"押桶", "初始借桶"}},       {"欠桶", {"少回", "初始借桶"}},
        {"押机", {"押机", "初始押机"}}, {"借机", {"借出", "初始借机", true}}, {"送机", {"少回", "初始送机"}},
        {"买机", {"少回", "初始买机"}}, {"欠票", {"欠票", "初始欠票"}},       {"欠水", {"预收", "初始余水"}}};
    for (const auto& [t, k] : kinds)
        if (t == title) {
            *kind = k;
            return true;
        }
    *kind = InitialKind{};
    return false;
}

// Appends an opening row for the current customer and leaves it unposted: saveinitialbalances()
// posts it and deleteinitialbalance() can still cancel it.
bool addinitialbalance(const QString& title) {
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    ClientDataSet& l = frmqrndm->CdsQrnldzlcx;
    if (!y.active() || y.isEmpty() || !l.active()) return false;
    InitialKind k;
    initialkind(title, &k);
    QString spcode = y.text(QStringLiteral("PP1")).trimmed();
    // A brand code shorter than two characters counts as missing and is replaced by 1001. The
    // machine kind overrides either value with 3001.
    if (spcode.size() < 2) spcode = QStringLiteral("1001");
    if (k.machine) spcode = QStringLiteral("3001");
    ClientDataSet n;
    QString spname;
    if (scratchquery(n, QStringLiteral("SELECT SPNAME FROM QRNWZZDMODEL WHERE SPCODE = :s"),
                     {{QStringLiteral("s"), spcode}}) &&
        !n.isEmpty())
        spname = n.text(QStringLiteral("SPNAME"));
    const QDateTime now = QDateTime::currentDateTime();
    l.append();
    l.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    l.setValue(QStringLiteral("DJHM"), QString::number(getnextval(QStringLiteral("gendjhm"))));
    for (const char* f : {"DH", "HH", "GLHH", "MC"}) l.setValue(QLatin1String(f), y.value(QLatin1String(f)));
    l.setValue(QStringLiteral("SPCODE"), spcode);
    l.setValue(QStringLiteral("SPNAME"), spname);
    l.setValue(QStringLiteral("JYDATA"), now.date());
    l.setValue(QStringLiteral("TIM"), now.time().toString(QStringLiteral("hh:mm:ss")));
    l.setValue(QStringLiteral("JYLX"), k.jylx);
    l.setValue(QStringLiteral("BZ"), k.bz);
    l.setValue(QStringLiteral("FKFS"), QString());
    l.setValue(QStringLiteral("DJLX"), QStringLiteral("X"));
    l.setValue(QStringLiteral("DJLXSM"), QStringLiteral("X"));
    l.setValue(QStringLiteral("XDHM"), QStringLiteral("0"));
    // Quantity and amount start at zero; saveinitialbalances() sums whatever they hold when it
    // runs.
    for (const char* f : {"SL", "JE", "SS", "TC", "LOCKED", "JSBZ", "DDBZ"}) l.setValue(QLatin1String(f), 0);
    l.setValue(QStringLiteral("RZBZ"), 3);
    l.setValue(QStringLiteral("JSR"), pstr_user.SM);
    return true;
}

// Stores the opening rows and then writes their total to the matching balance of the customer. If
// the rows cannot be saved it stops before touching the card, so the balance never runs ahead of
// its rows.
bool saveinitialbalances(const QString& title) {
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    ClientDataSet& l = frmqrndm->CdsQrnldzlcx;
    if (!y.active() || y.isEmpty() || !l.active()) return false;
    l.post();
    if (!savecds(l)) return false;
    double sl = 0, je = 0;
    // Sums the whole list, and the total replaces the old balance instead of being added to it:
    // rows of 3 and 2 under 借桶 set JPSL to 5, however often this is saved.
    for (int r = 0; r < l.recordCount(); ++r) {
        sl += l.value(r, QStringLiteral("SL")).toDouble();
        je += l.value(r, QStringLiteral("JE")).toDouble();
    }
    y.edit();
    if (title == QStringLiteral("借桶"))
        y.setValue(QStringLiteral("JPSL"), sl);
    else if (title == QStringLiteral("押桶")) {
        y.setValue(QStringLiteral("ZPSL"), sl);
        y.setValue(QStringLiteral("YJ"), je);
    } else if (title == QStringLiteral("欠水"))
        y.setValue(QStringLiteral("YDSL"), sl);
    else if (title == QStringLiteral("欠桶"))
        y.setValue(QStringLiteral("QPSL"), sl);
    else if (title == QStringLiteral("借机"))
        y.setValue(QStringLiteral("JJSL"), sl);
    y.post();
    return savecds(y);
}

// Removes the current opening row if the user may handle rows entered by its JSR. The insert state
// is tested before RZBZ because addinitialbalance() already writes 3 there, and a row not yet
// posted would otherwise be refused as well.
bool deleteinitialbalance() {
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    ClientDataSet& l = frmqrndm->CdsQrnldzlcx;
    if (!y.active() || y.isEmpty() || !l.active() || l.isEmpty()) return false;
    if (!mayhandlerow(l.text(QStringLiteral("JSR")), RowAction::Delete)) {
        showmsg(QStringLiteral("不是你下的单,你不能删除,请联系管理员! "), 2, kMsgCaution);
        return false;
    }
    // A row still being appended just goes; the server keeps stored posted rows, so deleting one
    // is refused here rather than shown as done.
    if (l.state() == DataSetState::Insert) {
        l.cancel();
        return true;
    }
    if (l.value(QStringLiteral("RZBZ")).toInt() == 3) {
        showmsg(QStringLiteral("已入帐的单据不能删除! "), 2, kMsgNo);
        return false;
    }
    l.deleteRecord();
    return savecds(l);
}

}  // namespace qrn::client
