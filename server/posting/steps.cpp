/*
 * Turns tables of posting steps into UPDATE statements. A table parses its short notation once,
 * when it is built, into column changes; run then picks the steps that fit a booking, and exec
 * writes each statement's SQL with the booking's amounts as bound values. Amounts are added to or
 * taken from the stored column inside the UPDATE, so no row is read beforehand. A notation fault
 * found while building is kept in the table and makes every run answer with it before anything is
 * changed.
 */
#include "steps.h"

#include <QRegularExpression>

#include "daybook.h"
#include "definevarfunser.h"
#include "numtext.h"
#include "postingrun.h"
#include "postsql.h"

namespace qrn::server {

bool prod1(const StepCtx& c) { return codeIs(c.b.spcode, u'1'); }
bool prod2(const StepCtx& c) { return codeIs(c.b.spcode, u'2'); }
bool prod3(const StepCtx& c) { return codeIs(c.b.spcode, u'3'); }
// Each returned product goes with its own quantity: spcodeh with hts here, spcode1 with sl1 below.
bool returnedH(const StepCtx& c) { return codeIs(c.b.spcodeh, u'1') && c.b.hts != 0; }
bool returnedK(const StepCtx& c) { return codeIs(c.b.spcode1, u'1') && c.b.sl1 != 0; }
// False for the pair B and 进仓 alone; class B with another type passes.
bool notBIn(const StepCtx& c) { return !(c.b.djlx == u"B" && c.b.jylx == u"进仓"); }
bool returnedHNotBIn(const StepCtx& c) { return returnedH(c) && notBIn(c); }
bool returnedKNotBIn(const StepCtx& c) { return returnedK(c) && notBIn(c); }
bool paidAlready(const StepCtx& c) { return c.b.fkfs == u"已收"; }
bool htsSet(const StepCtx& c) { return c.b.hts != 0; }
bool sl1Set(const StepCtx& c) { return c.b.sl1 != 0; }

namespace {

using Change = StepTable::Change;

// Items are split at every comma before matching, so quoted fixed text cannot contain one. An
// empty item matches neither pattern and is a fault, hence a parsed notation has at least one
// change.
bool parseChanges(const char* notation, std::vector<Change>* out, QString* fault) {
    static const QRegularExpression relative(
        QStringLiteral(R"(^([A-Z][A-Z0-9_]*)(?:/([nhk]))?\s*([+-])\s*(SL1|SL|JE|SS|HTS)(\[2\]|\[c\])?$)"));
    static const QRegularExpression outright(
        QStringLiteral(R"(^([A-Z][A-Z0-9_]*)\s*=\s*(day|NULL|'[^']*')$)"));
    for (const QString& item : QString::fromUtf8(notation).split(u',')) {
        const QString t = item.trimmed();
        Change ch;
        if (const auto m = relative.match(t); m.hasMatch()) {
            ch.column = m.captured(1);
            ch.slot = m.captured(2).isEmpty() ? 0 : m.captured(2).at(0).toLatin1();
            ch.kind = m.captured(3) == u"+" ? Change::Add : Change::Sub;
            const QString v = m.captured(4);
            ch.value = v == u"SL1" ? '1' : v == u"SL" ? 'L' : v == u"JE" ? 'E' : v == u"SS" ? 'S' : 'H';
            // Either suffix, [2] or [c], asks for rounding to two places; they are not told apart
            // after this.
            ch.round2 = !m.captured(5).isEmpty();
        } else if (const auto o = outright.match(t); o.hasMatch()) {
            ch.column = o.captured(1);
            ch.kind = o.captured(2) == u"day" ? Change::SetDay : Change::SetFixed;
            // NULL or quoted text goes into the SQL exactly as written in the table, quotes
            // included, while day is replaced by a bound date.
            ch.fixed = o.captured(2);
        } else {
            *fault = QStringLiteral("记账表格式错误: ") + t;
            return false;
        }
        out->push_back(ch);
    }
    return true;
}

double valueOf(const Booking& b, const Change& ch) {
    double v = 0;
    switch (ch.value) {
        case 'L':
            v = b.sl;
            break;
        case 'E':
            v = b.je;
            break;
        case 'S':
            v = b.ss;
            break;
        case 'H':
            v = b.hts;
            break;
        case '1':
            v = b.sl1;
            break;
    }
    return ch.round2 ? roundHalfEven(v, 2) : v;
}

// Anything but n and h means k, which holds because the pattern admits no other letter.
int slotOf(const StepCtx& c, char slot) { return slot == 'n' ? c.n : slot == 'h' ? c.h : c.k; }

// One assignment of a SET: the column and its new value's expression, holding at most one "?"
// (whose value is the assignment's value).
struct Assignment {
    QString column, expression;
    QVariant value;
    bool bound = false;
};

// The assignments of changes; suffix goes after every column.
QVector<Assignment> assignments(const StepCtx& c, const std::vector<Change>& changes, const QString& suffix = {}) {
    QVector<Assignment> out;
    for (const Change& ch : changes) {
        QStringList cols{ch.column + suffix};
        // The numbered column is changed in addition to the plain one: an item "C/n + SL" with c.n
        // at 3 changes both C and C3 by the same value.
        if (ch.slot) cols << ch.column + QString::number(slotOf(c, ch.slot));
        for (const QString& col : cols) {
            switch (ch.kind) {
                case Change::Add:
                case Change::Sub:
                    out.append({col, QStringLiteral("%1 %2 ?").arg(col, ch.kind == Change::Add ? u"+" : u"-"),
                                valueOf(c.b, ch), true});
                    break;
                case Change::SetDay:
                    out.append({col, QStringLiteral("?"), dateParam(c.b.day), true});
                    break;
                case Change::SetFixed:
                    out.append({col, ch.fixed, {}, false});
                    break;
            }
        }
    }
    return out;
}

// "C = C + ?, ..." with the bound values appended to params; suffix goes after every column.
QString setClause(const StepCtx& c, const std::vector<Change>& changes, QVariantList* params,
                  const QString& suffix = {}) {
    // Values are appended in the order of their question marks. "DQKC + SL, J_GRS + SL" with SL 5
    // gives "DQKC = DQKC + ?, J_GRS = J_GRS + ?" and the values 5, 5; the caller must append its
    // WHERE values afterwards.
    QStringList parts;
    for (const Assignment& a : assignments(c, changes, suffix)) {
        parts << a.column + QStringLiteral(" = ") + a.expression;
        if (a.bound) params->append(a.value);
    }
    return parts.join(QStringLiteral(", "));
}

const QString& productOf(const Booking& b, Of of) {
    return of == Of::Spcodeh ? b.spcodeh : of == Of::Spcode1 ? b.spcode1 : b.spcode;
}

}  // namespace

// The table stores pointers to the steps and their statements, not copies, so the array passed in
// must outlive it.
StepTable::StepTable(std::span<const Step> steps) {
    for (const Step& st : steps) {
        Compiled c{&st, {}, {}, {}};
        // Each letter is a class of its own, so "XY" fits X and Y; types are whole words parted by
        // spaces.
        for (QChar ch : QString::fromUtf8(st.classes)) c.classes << QString(ch);
        c.types = QString::fromUtf8(st.types).split(u' ', Qt::SkipEmptyParts);
        for (const Stmt& stmt : st.stmts) {
            if (!stmt.changes) continue;
            CompiledStmt cs{&stmt, {}};
            if (!parseChanges(stmt.changes, &cs.changes, &fault_)) {
                fault_ += QStringLiteral(" (%1)").arg(st.no);
                // Building stops at the first fault, leaving later steps out, which is why run
                // must test fault_ first.
                return;
            }
            c.stmts.push_back(std::move(cs));
        }
        steps_.push_back(std::move(c));
    }
}

// An empty class or type list fits any booking. ran reports that a step matched, even if all its
// statements were then skipped, and lets a caller tell that apart from a kYes where nothing
// matched.
QString StepTable::run(StepCtx& c, bool* ran) const {
    if (ran) *ran = false;
    if (!fault_.isEmpty()) return fault_;
    for (const Compiled& st : steps_) {
        if (!st.classes.isEmpty() && !st.classes.contains(c.b.djlx)) continue;
        if (!st.types.isEmpty() && !st.types.contains(c.b.jylx)) continue;
        if (st.step->guard && !st.step->guard(c)) continue;
        if (ran) *ran = true;
        // The receiving unit's day is prepared once per step, and not until a statement really
        // needs it.
        bool receivingReady = false;
        for (const CompiledStmt& cs : st.stmts) {
            if (cs.stmt->only && !cs.stmt->only(c)) continue;
            if (cs.stmt->target == Target::Receiving) {
                // A receiving unit code under two characters skips the statement without failing
                // the booking.
                if (c.b.drdh.size() < 2) continue;
                if (!receivingReady) {
                    const QString r = initwzzdday(c.s, c.b.drdh, c.b.day);
                    if (r != kYes) return r;
                    receivingReady = true;
                }
            }
            const QString r = exec(c, cs);
            if (r != kYes) return r;
        }
        // The action comes last and is not reached when one of the step's statements was refused.
        if (st.step->action) {
            const QString r = st.step->action(c);
            if (r != kYes) return r;
        }
    }
    return kYes;
}

QString StepTable::execSlots(StepCtx& c, const CompiledStmt& cs) const {
    // One statement for the five slots: slot n changes where PPn holds the product, as five
    // statements "... WHERE HH = ? AND PPn = ?" would, in one round trip.
    const QString code = productOf(c.b, cs.stmt->of).trimmed();
    QStringList parts, holds;
    QVariantList p;
    for (int n = 1; n <= 5; ++n) {
        const QString pp = QStringLiteral("PP%1").arg(n);
        for (const Assignment& a : assignments(c, cs.changes, QString::number(n))) {
            // For slot 2, "YDSL + SL" becomes "YDSL2 = CASE WHEN PP2 = ? THEN YDSL2 + ? ELSE YDSL2
            // END", binding the product and then the quantity. Slots holding another product keep
            // their value.
            parts << QStringLiteral("%1 = CASE WHEN %2 = ? THEN %3 ELSE %1 END").arg(a.column, pp, a.expression);
            p << code;
            if (a.bound) p << a.value;
        }
        holds << pp + QStringLiteral(" = ?");
    }
    c.s.sqlstr = QStringLiteral("UPDATE QRNYHZL SET %1 WHERE HH = ? AND (%2)")
                     .arg(parts.join(QStringLiteral(", ")), holds.join(QStringLiteral(" OR ")));
    // The customer and the five slot tests stand after the SET in the SQL, so their values must be
    // added last and in this order.
    p << hhParam(c.b.hh);
    for (int n = 1; n <= 5; ++n) p << code;
    return execute(c.s, c.s.sqlstr, p);
}

QString StepTable::exec(StepCtx& c, const CompiledStmt& cs) const {
    const Booking& b = c.b;
    if (cs.stmt->target == Target::BrandSlots) return execSlots(c, cs);
    QVariantList p;
    const QString set = setClause(c, cs.changes, &p);
    QString sql;
    const Target t = cs.stmt->target;
    switch (t) {
        case Target::DayBook:
        case Target::Receiving:
            sql = QStringLiteral("UPDATE QRNWZZDDATA SET %1 WHERE SPCODE = ? AND DH = ? AND PCDATA = ?")
                      .arg(set);
            // The day is compared as the booking's text here, whereas a "= day" change binds a
            // date.
            p << productOf(b, cs.stmt->of).trimmed() << (t == Target::Receiving ? b.drdh : b.dh) << b.day;
            break;
        case Target::Customer:
            sql = QStringLiteral("UPDATE QRNYHZL SET %1 WHERE HH = ?").arg(set);
            p << hhParam(b.hh);
            break;
        case Target::PrepaidCustomer:
            sql = QStringLiteral("UPDATE QRNYHZL SET %1 WHERE HH = ? AND FKFS = '预收'").arg(set);
            p << hhParam(b.hh);
            break;
        case Target::CustomerGoods:
            sql = QStringLiteral("UPDATE QRNYHZLJJ SET %1 WHERE HH = ? AND SPCODE = ?").arg(set);
            p << hhParam(b.hh) << b.spcode.trimmed();
            break;
        case Target::BrandSlots:
            break;
        case Target::BucketRow:
            sql =
                QStringLiteral("UPDATE BBGC_KHKTJCB SET %1 WHERE HH = ? AND DH = ? AND PCDATA = ?").arg(set);
            p << hhParam(b.hh) << b.dh << b.day;
            break;
        case Target::Balancing:
            sql = QStringLiteral("UPDATE BBGC_KHKTJCB SET %1 WHERE GLHH = '000002' AND DH = ? AND PCDATA = ?")
                      .arg(set);
            p << b.dh << b.day;
            break;
    }
    c.s.sqlstr = sql;
    QString r;
    if (t == Target::DayBook || t == Target::Receiving) {
        Session& s = c.s;
        // The check may run after this function has returned, so it holds copies of the booking's
        // values; the session is held by reference and must still exist then. A missing row is
        // logged and accepted, so the posting goes on.
        r = executeChecked(s, sql, p,
                           [&s, dh = t == Target::Receiving ? b.drdh : b.dh, day = b.day,
                            code = productOf(b, cs.stmt->of).trimmed(), jylx = b.jylx](int rows) {
                               if (rows == 0) logMissingDayRow(s, dh, day, code, jylx);
                               return QString();
                           });
    } else {
        r = execute(c.s, sql, p);
    }
    if (r != kYes) return r;
    if (t == Target::Balancing) {
        // Stored buckets of the customer move with the balancing row, same sign and value.
        const Change& first = cs.changes.front();
        sql = QStringLiteral("UPDATE QRNYHZL SET CPSL = CPSL %1 ? WHERE HH = ?")
                  .arg(first.kind == Change::Add ? u"+" : u"-");
        c.s.sqlstr = sql;
        r = execute(c.s, sql, {valueOf(b, first), hhParam(b.hh)});
    }
    return r;
}

}  // namespace qrn::server
