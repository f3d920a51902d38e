#include "numbering.h"

#include <QDate>
#include <QThread>
#include <QTime>
#include <optional>

#include "dataaccess.h"
#include "definevar.h"
#include "messenger.h"
#include "qrndm.h"
#include "settings.h"
#include "sqltext.h"

namespace qrn::client {

bool setUnitCounter(const QString& dh, qint64 value, std::optional<qint64> from) {
    SqlText sql(from ? QStringLiteral("UPDATE QRNXTCS SET NEXTVALGLHH = %1 WHERE DH = %2 AND NEXTVALGLHH = %3")
                     : QStringLiteral("UPDATE QRNXTCS SET NEXTVALGLHH = %1 WHERE DH = %2"));
    sql.number(value).text(dh);
    if (from) sql.number(*from);
    return callexesql(sql) == kResultYes;
}

namespace {

GlhhUnitChooser& unitChooser() {
    static GlhhUnitChooser c;
    return c;
}

bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The decimal digit text plus one, exactly, at least as long as before.
QString plusOne(QString digits) {
    int i = int(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// Trailing digits of a text, for comparing numbers by value; empty when it ends in no digit.
QString trailingDigits(const QString& s) {
    int i = int(s.size());
    while (i > 0 && s[i - 1].isDigit() && s[i - 1].unicode() < 128) --i;
    return s.mid(i);
}

// Compares two digit texts by value.
int compareNumbers(const QString& a, const QString& b) {
    auto strip = [](const QString& s) {
        int i = 0;
        while (i < s.size() - 1 && s[i] == QLatin1Char('0')) ++i;
        return s.mid(i);
    };
    const QString x = strip(a), y = strip(b);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return QString::compare(x, y);
}

// True when card number a is a greater number than b: by the value of its trailing digits, then
// by text.
bool greaterCard(const QString& a, const QString& b) {
    const int c = compareNumbers(trailingDigits(a).isEmpty() ? QStringLiteral("0") : trailingDigits(a),
                                 trailingDigits(b).isEmpty() ? QStringLiteral("0") : trailingDigits(b));
    return c != 0 ? c > 0 : QString::compare(a, b) > 0;
}

bool isPurchaseKind() {
    return curdjlx == QLatin1String("J") || curdjlxsm == QStringLiteral("费用") ||
           curdjlxsm == QStringLiteral("存单");
}
bool isWorksUnit() { return pstr_user.DH.startsWith(QLatin1Char('@')); }

int partyType() {
    int lx = 0;
    if (isPurchaseKind()) lx = 1;
    if (isWorksUnit()) lx = 2;
    return lx;
}

// Reads NEXTVALGLHH of the unit: true with *value (null when empty) when the row exists.
bool readUnitCounter(const QString& dh, QVariant* value) {
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    if (!Openwithsql(t, QStringLiteral("SELECT NEXTVALGLHH FROM QRNXTCS WHERE DH = :dh"),
                     {{QStringLiteral("dh"), dh}}) ||
        t.isEmpty())
        return false;
    *value = t.value(QStringLiteral("NEXTVALGLHH"));
    t.close();
    return true;
}

// Draws the unit's next card counter value. Reading and raising are two statements, so the raise
// only succeeds from the value read: the value is first swapped for this client's own ticket (a
// negative key counter value), which no other client's swap can match, and then raised.
// Empty when the unit has no counter value; nothing when no value could be drawn.
std::optional<QString> drawUnitCounter(const QString& dh) {
    constexpr int kAttempts = 20;
    for (int i = 0; i < kAttempts; ++i) {
        QVariant v;
        if (!readUnitCounter(dh, &v) || v.isNull() || v.toString().trimmed().isEmpty()) return QString();
        const qint64 current = qint64(v.toDouble());
        if (current < 0) {  // another station holds the counter for a moment
            QThread::msleep(50);
            continue;
        }
        const qint64 ticket = getnextval(QStringLiteral("genxh"));
        if (ticket == 0) return std::nullopt;
        if (!setUnitCounter(dh, -ticket, current)) return std::nullopt;
        QVariant after;
        if (!readUnitCounter(dh, &after)) return std::nullopt;
        if (qint64(after.toDouble()) != -ticket) continue;  // another station drew first
        setUnitCounter(dh, current + 1, -ticket);
        return QString::number(current);
    }
    return std::nullopt;
}

}  // namespace

void setGlhhUnitChooser(GlhhUnitChooser chooser) { unitChooser() = std::move(chooser); }

QString newdjhm(const QString& mode) {
    if (mode == QLatin1String("new")) {
        if (setting(QStringLiteral("单据编号")) == QLatin1String("0") ||
            setting(QStringLiteral("单据编号")).isEmpty())
            return QString::number(getnextval(QStringLiteral("gendjhm")));
        return nextdjhm(pstr_xtcs.JYDATA.toString(QStringLiteral("yyyyMMdd")));
    }
    ClientDataSet& l = frmqrndm->CdsQrnldzl;
    if (l.active() && !l.isEmpty()) return l.text(QStringLiteral("DJHM"));
    return QString::number(getnextval(QStringLiteral("gendjhm")));
}

QString nextdjhm(const QString& prefix) {
    // Every number of the prefix, whatever day its lines carry; the highest sequence by value.
    ClientDataSet& h = frmqrndm->Cdsqrnhjser;
    QString best;
    if (Openwithsql(h, QStringLiteral("SELECT DISTINCT DJHM FROM QRNLDZL WHERE DJHM LIKE :p"),
                    {{QStringLiteral("p"), prefix + QLatin1Char('%')}})) {
        h.fetchAll();
        for (h.first(); !h.eof(); h.next()) {
            QString seq = h.text(QStringLiteral("DJHM")).trimmed().mid(prefix.size());
            int n = 0;
            while (n < seq.size() && seq[n].isDigit() && seq[n].unicode() < 128) ++n;
            seq.truncate(n);
            if (!seq.isEmpty() && (best.isEmpty() || compareNumbers(seq, best) > 0)) best = seq;
        }
        h.close();
    }
    if (best.isEmpty()) best = QStringLiteral("000");
    QString next = plusOne(best);
    int lead = 0;
    while (next.size() - lead > 3 && next[lead] == QLatin1Char('0')) ++lead;
    return prefix + next.mid(lead);
}

bool incnum3(const QString& text, int amount, QString* result) {
    if (text.isEmpty()) return true;
    const QString head = text.left(std::max<qsizetype>(0, text.size() - 3));
    const QString tail = text.mid(head.size());
    bool ok = false;
    const qint64 n = tail.toLongLong(&ok);
    if (!ok) return false;
    *result = head + QString::number(n + amount).rightJustified(tail.size(), QLatin1Char('0'));
    return true;
}

QString incnum(const QString& text) {
    if (text.isEmpty()) return {};
    const QString last = text.right(20);
    int n = 0;
    for (QChar c : last)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ++n;
    const QString tail = text.right(n);
    if (!allDigits(tail)) {
        showmsg(kIncnumMessage, 2, kMsgNo);
        return text;
    }
    return text.left(text.size() - n) + plusOne(tail);
}

QString genglhh() {
    const int lx = partyType();
    const bool counterScheme =
        setting(QStringLiteral("卡号编号")) == QLatin1String("1") &&
        (curdjlx == QLatin1String("X") || curdjlx == QLatin1String("Y") || isWorksUnit());
    if (counterScheme) {
        if (setting(QStringLiteral("呼叫中心")) == QStringLiteral("服务器")) {
            if (unitChooser()) unitChooser()();
            ClientDataSet& x = frmqrndm->CdsQrnxtcs;
            if (x.active() && !x.isEmpty()) pstr_user.DH = x.text(QStringLiteral("DH"));
        }
        const std::optional<QString> n = drawUnitCounter(pstr_user.DH);
        if (!n) {
            showmsg(kCardCounterBusy, 2, kMsgNo);
            return {};
        }
        return pstr_user.DH + *n;
    }
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    QString best;
    if (!Openwithsql(t, QStringLiteral("SELECT GLHH FROM QRNYHZL WHERE DH = :dh AND LX = :lx"),
                     {{QStringLiteral("dh"), pstr_user.DH}, {QStringLiteral("lx"), lx}})) {
        best = QStringLiteral("0");
    } else {
        for (t.first(); !t.eof(); t.next()) {
            const QString g = t.text(QStringLiteral("GLHH")).trimmed();
            if (!g.isEmpty() && (best.isEmpty() || greaterCard(g, best))) best = g;
        }
        t.close();
    }
    return incnum(best);
}

}  // namespace qrn::client
