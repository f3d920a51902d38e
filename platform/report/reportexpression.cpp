/*
 * Parses template texts into literal and expression parts, evaluates expressions and formats their
 * values for print. parseText cuts out each bracket with closingBracket and hands its inside to
 * Parser, which builds an Expr tree by recursive descent. evaluate then resolves a tree through
 * the caller's ExprContext, and displayText turns a value into text, using the format stored
 * beside the expression. Parsing needs no data, so a parsed text can be evaluated repeatedly.
 */
#include "reportexpression.h"

#include <QDate>
#include <QDateTime>

#include "numtext.h"

namespace qrn::report {

namespace {

// Names are defined by what ends them, so Chinese letters, digits and hyphens are all allowed
// inside one.
bool isNameChar(QChar c) {
    static const QString kStops = QStringLiteral(" \t\r\n.(),'\"[]|");
    return !kStops.contains(c);
}

// Recursive descent over one expression text.
class Parser {
  public:
    explicit Parser(const QString& s) : s_(s) {}

    bool parseAll(Expr* out, QString* error) {
        if (!parse(out)) {
            *error = error_;
            return false;
        }
        // Anything but white space after a complete expression is an error: "a b" fails with "b"
        // as the surplus text.
        skip();
        if (i_ < s_.size()) {
            *error = QStringLiteral("多余的字符: %1").arg(s_.mid(i_));
            return false;
        }
        return true;
    }

  private:
    void skip() {
        while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    }
    bool fail(const QString& msg) {
        // The first message is kept, so the innermost cause is reported while the callers unwind
        // with false.
        if (error_.isEmpty()) error_ = msg;
        return false;
    }
    // Expects i_ on the opening quote and leaves it after the closing one. A doubled quote stands
    // for one: 'a''b' gives a'b.
    bool quoted(QChar q, QString* out) {
        ++i_;
        out->clear();
        while (i_ < s_.size()) {
            if (s_[i_] == q) {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == q) {
                    *out += q;
                    i_ += 2;
                    continue;
                }
                ++i_;
                return true;
            }
            *out += s_[i_++];
        }
        return fail(QStringLiteral("引号未闭合"));
    }
    QString name() {
        const int start = i_;
        while (i_ < s_.size() && isNameChar(s_[i_])) ++i_;
        return s_.mid(start, i_ - start);
    }
    bool parse(Expr* e) {
        skip();
        if (i_ >= s_.size()) return fail(QStringLiteral("缺少表达式"));
        const QChar c = s_[i_];
        if (c == QLatin1Char('\'')) {
            QString t;
            if (!quoted(c, &t)) return false;
            e->kind = Expr::Kind::Literal;
            e->literal = t;
            return true;
        }
        // A leading digit or sign means a number, so a name cannot start with one. The sign is
        // accepted only here, and there is no exponent: "1e5" reads 1 and leaves "e5" as surplus.
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+')) {
            const int start = i_++;
            while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == QLatin1Char('.'))) ++i_;
            bool ok = false;
            const double v = s_.mid(start, i_ - start).toDouble(&ok);
            if (!ok) return fail(QStringLiteral("数字格式错误: %1").arg(s_.mid(start, i_ - start)));
            e->kind = Expr::Kind::Literal;
            e->literal = v;
            return true;
        }
        const QString n = name();
        if (n.isEmpty()) return fail(QStringLiteral("无法识别: %1").arg(s_.mid(i_)));
        // White space is allowed around the point and before an opening parenthesis.
        skip();
        if (i_ < s_.size() && s_[i_] == QLatin1Char('.')) {
            ++i_;
            skip();
            QString f;
            if (i_ < s_.size() && s_[i_] == QLatin1Char('"')) {
                if (!quoted(QLatin1Char('"'), &f)) return false;
            } else {
                f = name();
            }
            if (f.isEmpty()) return fail(QStringLiteral("缺少字段名: %1").arg(n));
            e->kind = Expr::Kind::Field;
            e->dataset = n;
            e->field = f;
            return true;
        }
        e->name = n;
        if (i_ < s_.size() && s_[i_] == QLatin1Char('(')) {
            ++i_;
            e->kind = Expr::Kind::Call;
            skip();
            // An empty argument list needs its own test, because parse() would fail on the ")".
            if (i_ < s_.size() && s_[i_] == QLatin1Char(')')) {
                ++i_;
                return true;
            }
            for (;;) {
                Expr a;
                // Arguments are full expressions, so calls can nest. After a comma another
                // argument is required: "f(a,)" fails.
                if (!parse(&a)) return false;
                e->args.append(a);
                skip();
                if (i_ < s_.size() && s_[i_] == QLatin1Char(',')) {
                    ++i_;
                    continue;
                }
                if (i_ < s_.size() && s_[i_] == QLatin1Char(')')) {
                    ++i_;
                    return true;
                }
                return fail(QStringLiteral("函数 %1 缺少 )").arg(n));
            }
        }
        e->kind = Expr::Kind::Name;
        return true;
    }

    // A reference, not a copy: the text must outlive the parser.
    const QString& s_;
    int i_ = 0;
    QString error_;
};

// Position of the bracket that closes the one before start, skipping quoted texts; -1 when none.
int closingBracket(const QString& s, int start, int* formatAt) {
    // Brackets and bars inside quotes are ignored. The first "|" outside parentheses starts the
    // format; from then on a "]" closes whatever the depth, so a "(" in the format cannot hide it.
    QChar quote;
    int depth = 0;
    *formatAt = -1;
    for (int i = start; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            // A doubled quote closes and reopens at once, so it needs no case of its own.
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char('|') && depth == 0 && *formatAt < 0) {
            *formatAt = i;
        } else if (c == QLatin1Char(']') && (depth == 0 || *formatAt >= 0)) {
            return i;
        }
    }
    return -1;
}

bool isNumberPattern(const QString& f) {
    for (const QChar c : f)
        if (!QStringLiteral("0#,.").contains(c)) return false;
    return !f.isEmpty();
}

// Only the number of places after the point and the presence of a comma count; 0 and # are treated
// alike. With "#,##0.00", 1234567.891 gives 1,234,567.89.
QString numberText(double v, const QString& pattern) {
    const int point = pattern.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : static_cast<int>(pattern.size()) - point - 1;
    double r = roundHalfEven(v, decimals);
    // Turns a negative zero into a plain one, so -0.001 at two decimals prints 0.00 and not -0.00.
    if (r == 0) r = 0;
    QString t = QString::number(r, 'f', decimals);
    if (pattern.contains(QLatin1Char(','))) {
        const int sign = t.startsWith(QLatin1Char('-')) ? 1 : 0;
        int end = t.indexOf(QLatin1Char('.'));
        if (end < 0) end = t.size();
        // Works leftwards from the point and stops at the sign: -123456 becomes -123,456, not
        // -,123,456.
        for (int i = end - 3; i > sign; i -= 3) t.insert(i, QLatin1Char(','));
    }
    return t;
}

TextPart literalPart(const QString& text) {
    TextPart p;
    p.literal = text;
    return p;
}

}  // namespace

// Pass a fresh Expr: call arguments are appended to it, and it may be partly filled on failure.
bool parseExpression(const QString& text, Expr* out, QString* error) {
    return Parser(text).parseAll(out, error);
}

bool parseText(const QString& text, QVector<TextPart>* parts, QString* error) {
    parts->clear();
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // "a[[b" gives a[b. A "]" outside a bracket is ordinary text and needs no doubling.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            literal += c;
            i += 2;
            continue;
        }
        int formatAt = -1;
        const int end = closingBracket(text, i + 1, &formatAt);
        if (end < 0) {
            *error = QStringLiteral("方括号未闭合: %1").arg(text.mid(i));
            return false;
        }
        // Written out before the expression is added, so the parts keep the order of the text.
        if (!literal.isEmpty()) parts->append(literalPart(literal));
        literal.clear();
        TextPart p;
        p.isExpr = true;
        // For [ds."JE"|0.00] the bar is at 8 and the bracket at 13, giving the expression ds."JE"
        // and the format 0.00.
        const int exprEnd = formatAt >= 0 ? formatAt : end;
        if (formatAt >= 0) p.format = text.mid(formatAt + 1, end - formatAt - 1);
        QString e;
        if (!parseExpression(text.mid(i + 1, exprEnd - i - 1), &p.expr, &e)) {
            *error = QStringLiteral("[%1]: %2").arg(text.mid(i + 1, end - i - 1), e);
            return false;
        }
        parts->append(p);
        i = end + 1;
    }
    if (!literal.isEmpty()) parts->append(literalPart(literal));
    return true;
}

QVariant evaluate(const Expr& e, ExprContext& ctx) {
    switch (e.kind) {
        case Expr::Kind::Literal:
            return e.literal;
        case Expr::Kind::Field:
            return ctx.field(e.dataset, e.field);
        case Expr::Kind::Name:
            return ctx.name(e.name);
        case Expr::Kind::Call:
            return ctx.call(e.name, e.args);
    }
    return {};
}

QString displayText(const QVariant& v, const QString& format) {
    const int type = v.typeId();
    if (!format.isEmpty()) {
        // A number pattern on a date, or on text that is no number, falls through to the plain
        // display below.
        if (isNumberPattern(format)) {
            bool ok = false;
            const double d =
                type == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
            if (ok && type != QMetaType::QDate && type != QMetaType::QDateTime) return numberText(d, format);
        } else if (type == QMetaType::QDate) {
            return v.toDate().toString(format);
        } else if (type == QMetaType::QDateTime) {
            return v.toDateTime().toString(format);
        }
    }
    switch (type) {
        case QMetaType::Double:
        case QMetaType::Float:
            return numtostr(v.toDouble());
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                        : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        }
        // QVariant's own text would be true or false.
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        default:
            return v.toString();
    }
}

}  // namespace qrn::report
