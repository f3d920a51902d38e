/*
 * Turns the text of a filter condition into a tree and tests records against it in memory.
 * FilterExpr::parse() runs a recursive descent Parser that reads one Token ahead and builds Node
 * objects. FilterExpr::matches() walks that tree with an Evaluator, which fetches field values
 * through the caller's callback, so one parsed condition can serve many records. The two stages
 * share the tree alone, so what the Parser puts in a node's kids, op, name and like must agree
 * with what the Evaluator reads. Syntax errors surface in parse(), while unknown fields show up
 * during matches().
 */
#include "filterexpr.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <vector>

#include "valuetypes.h"

namespace qrn::client {

// One element of the condition tree, owning its children. Or, And, Compare and Like have two kids,
// Not and IsNull one. In has the tested value first and then one kid for each list item. Field,
// Text, Number and Null are leaves. The Evaluator indexes kids without checking, so the Parser
// must keep these counts.
struct FilterExpr::Node {
    enum Kind { Or, And, Not, Compare, In, Like, IsNull, Field, Text, Number, Null };
    Kind kind;
    QString op;    // Compare: = <> < > <= >=; IsNull: "NOT" for IS NOT NULL
    QString name;  // Field: its name; Text: the text
    double number = 0;
    std::vector<std::unique_ptr<Node>> kids;
    // Compiled once while parsing, so matching many records does not rebuild it. For a pattern
    // that is not a text literal it stays empty.
    QRegularExpression like;  // Like with a literal pattern

    explicit Node(Kind k) : kind(k) {}
};

namespace {

using Node = FilterExpr::Node;
using NodePtr = std::unique_ptr<Node>;

// A lexical unit. A default one has kind End, which is also what the Parser holds after a scan
// error that ends the reading early.
struct Token {
    enum Kind { End, Word, Text, Number, Symbol } kind = End;
    QString text;
    double number = 0;
};

// Recursive descent, loosest binding first: orExpr, andExpr, notExpr, comparison, operand. Each
// method starts with tok_ on its first token and on success leaves tok_ on the first token it did
// not use. A null result means fail() has recorded the reason. The text is held by reference, so
// it must outlive the Parser.
class Parser {
  public:
    explicit Parser(const QString& s) : s_(s) { advance(); }

    NodePtr parse(QString* error) {
        // The constructor has already read the first token, so the descent can start directly.
        NodePtr n = orExpr();
        // A complete expression must use up the text: in "a = 1 b" the tree for a = 1 is ready,
        // but the leftover b is an error.
        if (n && tok_.kind != Token::End) fail(QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        // Checked even when a tree came back, because advance() can hit a bad character right
        // after a valid operand. The tree is then dropped, and *error is written only in this
        // case.
        if (!error_.isEmpty()) {
            *error = error_;
            return nullptr;
        }
        return n;
    }

  private:
    void fail(const QString& e) {
        // The first error wins, since later ones are mostly its consequences. The position counts
        // from 0 and is where the scanner stands, which is usually behind the current token.
        if (error_.isEmpty()) error_ = e + QStringLiteral(" at position %1").arg(pos_);
    }

    bool isKeyword(const char* k) const {
        return tok_.kind == Token::Word && tok_.text.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* k) const { return tok_.kind == Token::Symbol && tok_.text == QLatin1String(k); }

    void advance() {
        while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
        // Reset to End first, so each early return below leaves a token that stops the grammar
        // methods.
        tok_ = Token();
        if (pos_ >= s_.size()) return;
        const QChar c = s_[pos_];
        if (c == QLatin1Char('\'')) {
            QString t;
            ++pos_;
            for (;;) {
                if (pos_ >= s_.size()) {
                    fail(QStringLiteral("unterminated text"));
                    return;
                }
                if (s_[pos_] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
                    // This is the form filterQuoted() writes.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == QLatin1Char('\'')) {
                        t += QLatin1Char('\'');
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                t += s_[pos_++];
            }
            tok_ = {Token::Text, t, 0};
        } else if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            // Takes digits and points without a sign. The conversion decides whether they form a
            // number, so .5 passes and 1.2.3 is refused.
            const int start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.'))) ++pos_;
            const QString t = s_.mid(start, pos_ - start);
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (!ok) fail(QStringLiteral("bad number \"%1\"").arg(t));
            // The token is stored even after a failed conversion; the recorded error makes parse()
            // reject the result.
            tok_ = {Token::Number, t, v};
        } else if (c == QLatin1Char('[')) {
            // Square brackets let a field name hold spaces or other characters that a bare word
            // cannot. The brackets themselves are not kept.
            const int end = s_.indexOf(QLatin1Char(']'), pos_);
            if (end < 0) {
                fail(QStringLiteral("unterminated field name"));
                // Moving to the end keeps later calls from scanning the rest of a text that is
                // already refused.
                pos_ = s_.size();
                return;
            }
            tok_ = {Token::Word, s_.mid(pos_ + 1, end - pos_ - 1), 0};
            pos_ = end + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == QLatin1Char('_'))) ++pos_;
            tok_ = {Token::Word, s_.mid(start, pos_ - start), 0};
        } else {
            // Two-character operators are tried before single ones, otherwise <= would be read as
            // < followed by =.
            static const QStringList two{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                         QStringLiteral("!=")};
            const QString pair = s_.mid(pos_, 2);
            if (two.contains(pair)) {
                // Both spellings of "not equal" become <>, so comparison() and the Evaluator need
                // to know just one.
                tok_ = {Token::Symbol, pair == QLatin1String("!=") ? QStringLiteral("<>") : pair, 0};
                pos_ += 2;
            } else if (QStringLiteral("=<>(),").contains(c)) {
                tok_ = {Token::Symbol, QString(c), 0};
                ++pos_;
            } else {
                fail(QStringLiteral("unexpected \"%1\"").arg(c));
                pos_ = s_.size();
            }
        }
    }

    // operand (keyword operand)*, joined left to right into nodes of kind k.
    NodePtr chain(Node::Kind k, const char* keyword, NodePtr (Parser::*operand)()) {
        // Builds a left-leaning tree: a OR b OR c becomes Or(Or(a, b), c). With a single operand
        // no node is added and the operand itself is returned.
        NodePtr a = (this->*operand)();
        while (a && isKeyword(keyword)) {
            advance();
            NodePtr b = (this->*operand)();
            if (!b) return nullptr;
            auto n = std::make_unique<Node>(k);
            n->kids.push_back(std::move(a));
            n->kids.push_back(std::move(b));
            a = std::move(n);
        }
        return a;
    }

    // AND binds tighter than OR because the operands of OR are whole AND chains: a OR b AND c
    // becomes Or(a, And(b, c)).
    NodePtr orExpr() { return chain(Node::Or, "OR", &Parser::andExpr); }
    NodePtr andExpr() { return chain(Node::And, "AND", &Parser::notExpr); }

    // NOT takes in a whole comparison, so NOT a = 1 means NOT (a = 1). The recursion allows NOT
    // NOT a.
    NodePtr notExpr() {
        if (isKeyword("NOT")) {
            advance();
            NodePtr inner = notExpr();
            if (!inner) return nullptr;
            auto n = std::make_unique<Node>(Node::Not);
            n->kids.push_back(std::move(inner));
            return n;
        }
        return comparison();
    }

    // Reads one operand and at most one operator after it. A chain such as a = b = c ends after
    // the first comparison, and parse() reports the second sign as unexpected.
    NodePtr comparison() {
        NodePtr left = operand();
        if (!left) return nullptr;
        if (tok_.kind == Token::Symbol &&
            QStringLiteral("= <> < > <= >=").split(QLatin1Char(' ')).contains(tok_.text)) {
            auto n = std::make_unique<Node>(Node::Compare);
            n->op = tok_.text;
            advance();
            NodePtr right = operand();
            if (!right) return nullptr;
            n->kids.push_back(std::move(left));
            n->kids.push_back(std::move(right));
            return n;
        }
        // Remembers the NOT of NOT IN and NOT LIKE. The plain node is built first and wrapped in a
        // Not at the end, so the Evaluator needs no negated kinds.
        bool negate = false;
        if (isKeyword("NOT")) {
            negate = true;
            advance();
            if (!isKeyword("IN") && !isKeyword("LIKE")) {
                fail(QStringLiteral("IN or LIKE expected after NOT"));
                return nullptr;
            }
        }
        NodePtr n;
        if (isKeyword("IN")) {
            advance();
            if (!isSymbol("(")) {
                fail(QStringLiteral("\"(\" expected after IN"));
                return nullptr;
            }
            advance();
            n = std::make_unique<Node>(Node::In);
            n->kids.push_back(std::move(left));
            for (;;) {
                // At least one item is required, as operand() refuses a closing bracket: IN () is
                // an error.
                NodePtr item = operand();
                if (!item) return nullptr;
                n->kids.push_back(std::move(item));
                if (isSymbol(",")) {
                    advance();
                    continue;
                }
                if (!isSymbol(")")) {
                    fail(QStringLiteral("\")\" expected"));
                    return nullptr;
                }
                advance();
                break;
            }
        } else if (isKeyword("LIKE")) {
            advance();
            NodePtr pattern = operand();
            if (!pattern) return nullptr;
            n = std::make_unique<Node>(Node::Like);
            // The pattern is translated character by character: 'A_%' becomes A..* and is
            // anchored, so the whole value must fit. Other characters are escaped, so a point in
            // the pattern matches only a point. The dot option lets % run across line breaks.
            if (pattern->kind == Node::Text) {
                QString rx;
                for (const QChar ch : pattern->name) {
                    if (ch == QLatin1Char('%'))
                        rx += QLatin1String(".*");
                    else if (ch == QLatin1Char('_'))
                        rx += QLatin1Char('.');
                    else
                        rx += QRegularExpression::escape(QString(ch));
                }
                n->like = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                             QRegularExpression::DotMatchesEverythingOption);
            }
            n->kids.push_back(std::move(left));
            n->kids.push_back(std::move(pattern));
        } else if (isKeyword("IS")) {
            advance();
            n = std::make_unique<Node>(Node::IsNull);
            if (isKeyword("NOT")) {
                n->op = QStringLiteral("NOT");
                advance();
            }
            if (!isKeyword("NULL")) {
                fail(QStringLiteral("NULL expected after IS"));
                return nullptr;
            }
            advance();
            n->kids.push_back(std::move(left));
            return n;
        } else {
            return left;  // a bare operand: true when not null and not 0
        }
        if (negate) {
            auto nn = std::make_unique<Node>(Node::Not);
            nn->kids.push_back(std::move(n));
            return nn;
        }
        return n;
    }

    // Reads a value or a bracketed condition. Brackets lead back to orExpr(), so a condition may
    // stand wherever a value may, and the Evaluator then treats it as 1 or 0.
    NodePtr operand() {
        // Stops the descent after a scan error, whose End token would otherwise look like a
        // missing value.
        if (!error_.isEmpty()) return nullptr;
        if (isSymbol("(")) {
            advance();
            NodePtr n = orExpr();
            if (!n) return nullptr;
            if (!isSymbol(")")) {
                fail(QStringLiteral("\")\" expected"));
                return nullptr;
            }
            advance();
            return n;
        }
        NodePtr n;
        switch (tok_.kind) {
            case Token::Text:
                n = std::make_unique<Node>(Node::Text);
                n->name = tok_.text;
                break;
            case Token::Number:
                n = std::make_unique<Node>(Node::Number);
                n->number = tok_.number;
                break;
            case Token::Word:
                if (isKeyword("NULL")) {
                    // Keywords are recognised in either case, and NULL is the one among them that
                    // is itself a value.
                    n = std::make_unique<Node>(Node::Null);
                } else if (isKeyword("AND") || isKeyword("OR") || isKeyword("NOT") || isKeyword("IN") ||
                           isKeyword("LIKE") || isKeyword("IS")) {
                    fail(QStringLiteral("value expected before \"%1\"").arg(tok_.text));
                    return nullptr;
                } else {
                    n = std::make_unique<Node>(Node::Field);
                    n->name = tok_.text;
                }
                break;
            default:
                fail(tok_.kind == Token::End ? QStringLiteral("value expected at the end")
                                             : QStringLiteral("value expected before \"%1\"").arg(tok_.text));
                return nullptr;
        }
        advance();
        return n;
    }

    const QString& s_;
    int pos_ = 0;
    Token tok_;
    QString error_;
};

// A value ready for comparing. numberLiteral marks a number written in the condition or the 1 or 0
// of a nested condition, and makes compare() work with numbers whatever the other side is.
struct Operand {
    QVariant value;
    bool numberLiteral = false;
};

// Accepts a date, a date with time, or text that fits one of the listed formats exactly;
// 03/05/2024 is March 5. A date without time counts as the start of its day, so a value at 10:00
// on 2024-03-05 is later than '2024-03-05'.
QDateTime asDateTime(const QVariant& v, bool* ok) {
    *ok = true;
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    for (const char* f :
         {"MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    *ok = false;
    return {};
}

// -1, 0, 1; *ok false when the two cannot be compared.
int compare(const Operand& a, const Operand& b, bool* ok) {
    *ok = true;
    // A number literal forces numbers: the text " 7 " equals 7, while "abc" against 7 cannot be
    // compared at all, and no text comparison is tried.
    if (a.numberLiteral || b.numberLiteral ||
        (isNumberValue(a.value, true) && isNumberValue(b.value, true))) {
        bool oa = false, ob = false;
        const double x = a.value.toString().trimmed().toDouble(&oa);
        const double y = b.value.toString().trimmed().toDouble(&ob);
        if (!oa || !ob) {
            *ok = false;
            return 0;
        }
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDateValue(a.value) || isDateValue(b.value)) {
        bool oa = false, ob = false;
        const QDateTime x = asDateTime(a.value, &oa), y = asDateTime(b.value, &ob);
        // If one side does not read as a date, the two are compared as text below.
        if (oa && ob) return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(a.value.toString(), b.value.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Walks the tree with two methods that call each other: test() gives the truth of a node, value()
// its value. Each one's default branch hands over to the other, so a new node kind must get its
// own case in at least one of them, or the two would recurse without end. The callback is held by
// reference and must outlive the Evaluator.
class Evaluator {
  public:
    Evaluator(const FilterExpr::FieldFn& f, QString* unknown) : field_(f), unknown_(unknown) {}

    bool test(const Node& n) {
        switch (n.kind) {
            case Node::Or:
                // Or and And stop as soon as the result is known, so fields in the skipped part
                // are neither fetched nor reported as unknown.
                return test(*n.kids[0]) || test(*n.kids[1]);
            case Node::And:
                return test(*n.kids[0]) && test(*n.kids[1]);
            case Node::Not:
                return !test(*n.kids[0]);
            case Node::Compare: {
                const Operand a = value(*n.kids[0]), b = value(*n.kids[1]);
                // There is no third truth value: a null side makes each comparison false, <>
                // included, and a Not around it then gives true. IS NULL is the way to ask for
                // null.
                if (a.value.isNull() || b.value.isNull()) return false;
                bool ok = false;
                const int c = compare(a, b, &ok);
                if (!ok) return false;
                if (n.op == QLatin1String("=")) return c == 0;
                if (n.op == QLatin1String("<>")) return c != 0;
                if (n.op == QLatin1String("<")) return c < 0;
                if (n.op == QLatin1String(">")) return c > 0;
                if (n.op == QLatin1String("<=")) return c <= 0;
                return c >= 0;
            }
            case Node::In: {
                const Operand a = value(*n.kids[0]);
                if (a.value.isNull()) return false;
                // Kid 0 is the tested value, so the list starts at 1. Null items and items that
                // cannot be compared are passed over.
                for (size_t i = 1; i < n.kids.size(); ++i) {
                    const Operand b = value(*n.kids[i]);
                    bool ok = false;
                    if (!b.value.isNull() && compare(a, b, &ok) == 0 && ok) return true;
                }
                return false;
            }
            case Node::Like: {
                const Operand a = value(*n.kids[0]);
                if (a.value.isNull()) return false;
                // An empty expression means the pattern was not a literal. A literal '' does not
                // end up here, because anchoring adds characters around it.
                if (n.like.pattern().isEmpty()) return false;
                return n.like.match(a.value.toString()).hasMatch();
            }
            case Node::IsNull: {
                const bool isNull = value(*n.kids[0]).value.isNull();
                return n.op.isEmpty() ? isNull : !isNull;
            }
            // A bare operand as a condition: null is false, a number is true unless 0, and other
            // text is true unless empty. So '0' is false and 'x' is true.
            default: {
                const Operand a = value(n);
                if (a.value.isNull()) return false;
                bool ok = false;
                const double d = a.value.toString().toDouble(&ok);
                return ok ? d != 0 : !a.value.toString().isEmpty();
            }
        }
    }

  private:
    Operand value(const Node& n) {
        switch (n.kind) {
            case Node::Field: {
                bool found = false;
                QVariant v = field_(n.name, &found);
                // Keeps the first unknown name only. The caller should pass an empty string, since
                // a filled one is left as it is. The field itself then counts as null.
                if (!found && unknown_ && unknown_->isEmpty()) *unknown_ = n.name;
                return {found ? v : QVariant(), false};
            }
            case Node::Text:
                return {n.name, false};
            case Node::Number:
                return {n.number, true};
            case Node::Null:
                return {};
            default:
                // A nested condition used as a value, as in (a = 1) = 0, becomes the number 1 or
                // 0.
                return {test(n) ? 1 : 0, true};
        }
    }

    const FilterExpr::FieldFn& field_;
    QString* unknown_;
};

}  // namespace

// These are defined here because Node is complete only in this file, and destroying or moving the
// owner of the tree needs its full type.
FilterExpr::FilterExpr() = default;
FilterExpr::~FilterExpr() = default;
FilterExpr::FilterExpr(FilterExpr&&) noexcept = default;
FilterExpr& FilterExpr::operator=(FilterExpr&&) noexcept = default;

// Blank text is a valid condition without a tree, which matches everything. A failed parse leaves
// no tree either, so the caller must look at the result before using matches().
bool FilterExpr::parse(const QString& text) {
    root_.reset();
    error_.clear();
    if (text.trimmed().isEmpty()) return true;
    Parser p(text);
    root_ = p.parse(&error_);
    return error_.isEmpty();
}

bool FilterExpr::matches(const FieldFn& field, QString* unknownField) const {
    if (!root_) return true;
    Evaluator e(field, unknownField);
    return e.test(*root_);
}

// Makes a text literal for a condition: O'Brien becomes 'O''Brien', which the Parser reads back as
// O'Brien.
QString filterQuoted(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

}  // namespace qrn::client
