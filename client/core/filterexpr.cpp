/*
 * Parses a condition text into a tree of nodes and tests rows against that tree. parse() runs a
 * recursive-descent Parser over the text; matches() then walks the tree with an Evaluator, which
 * gets its fields in one of two ways. NamedFields asks a function by name for each row, while
 * IndexedFields uses the index that bind() stored in the field nodes, so bind() has to run between
 * parse() and matches(Row). Without a tree every row matches; that holds for an empty text and
 * also after a failed parse(), so its result has to be checked first.
 */
#include "filterexpr.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <vector>

#include "valuetypes.h"

namespace qrn::client {

// LIKE over a literal pattern: % any run, _ one character. The usual shapes (exact, prefix,
// suffix, contained text) are tested without the general matcher.
struct LikePattern {
    enum Shape { None, Exact, Prefix, Suffix, Contains, General };
    Shape shape = None;  // None: the pattern is no literal text and matches nothing
    QString text;        // General: the whole pattern; else the text between the wildcards

    void set(const QString& pattern);
    bool matches(QStringView s) const;
};

struct FilterExpr::Node {
    enum Kind { Or, And, Not, Compare, In, Like, IsNull, Field, Text, Number, Null };
    // The order must equal that of the ops list in Parser::comparison(), where a list index is
    // cast to Op.
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };
    Kind kind;
    Op op = Eq;            // Compare
    bool notNull = false;  // IsNull: IS NOT NULL
    QString name;          // Field: its name; Text: the text
    int index = -1;        // Field: the index bind() resolved
    QVariant literal;      // Text, Number: the value
    // Or, And and Compare have two kids, Not and IsNull one. In keeps the tested value at 0 and
    // its items from 1 on; Like keeps the tested value at 0 and the pattern at 1.
    std::vector<std::unique_ptr<Node>> kids;
    LikePattern like;
    std::vector<double> numbers;  // In: its items sorted, when every item is a number

    explicit Node(Kind k) : kind(k) {}
};

// "ab%" becomes Prefix "ab", "%ab" Suffix "ab" and "%ab%" Contains "ab"; "a%b" stays General and
// keeps the whole pattern.
void LikePattern::set(const QString& p) {
    text = p;
    shape = General;
    // A plain text comparison cannot stand for "one character of any kind", so an underscore
    // anywhere needs the general matcher.
    if (p.contains(QLatin1Char('_'))) return;
    const qsizetype percents = p.count(QLatin1Char('%'));
    // trail asks for a second character, so that a lone "%" is not counted at both ends: it counts
    // as lead and becomes Suffix with an empty text.
    const bool lead = p.startsWith(QLatin1Char('%')), trail = p.size() > 1 && p.endsWith(QLatin1Char('%'));
    if (percents == 0) {
        shape = Exact;
    } else if (percents == 1 && trail) {
        shape = Prefix;
        text.chop(1);
    } else if (percents == 1 && lead) {
        shape = Suffix;
        text.remove(0, 1);
    } else if (percents == 2 && lead && trail) {
        shape = Contains;
        text = p.mid(1, p.size() - 2);
    }
}

namespace {

// One character of s at i: a surrogate pair counts as one.
qsizetype charLength(QStringView s, qsizetype i) {
    // Without this, "_" would match half of a character outside the 16-bit range. A surrogate
    // without its partner counts as one.
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
}

// Works without recursion by remembering the last % only. On a mismatch that % takes one more
// character and the pattern resumes behind it. For "a%bc" over "abbc", the first b fits but c
// fails at the second b; % then takes the first b, and "bc" fits the rest.
bool wildcardMatch(QStringView s, QStringView p) {
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        // This test has to come before the equality test, or a % in the tested text would pass as
        // an ordinary character. Patterns have no escape for % and _.
        if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && p[pi] == QLatin1Char('_')) {
            si += charLength(s, si);
            ++pi;
        } else if (pi < p.size() && p[pi] == s[si]) {
            ++si;
            ++pi;
        } else if (starP >= 0) {
            pi = starP + 1;
            starS += charLength(s, starS);
            si = starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%')) ++pi;
    // The % signs skipped above may stand for no characters; any other pattern left over means the
    // text was too short.
    return pi == p.size();
}

}  // namespace

bool LikePattern::matches(QStringView s) const {
    switch (shape) {
        case None:
            return false;
        case Exact:
            return s == text;
        case Prefix:
            return s.startsWith(text);
        case Suffix:
            return s.endsWith(text);
        case Contains:
            return s.contains(text);
        case General:
            break;
    }
    return wildcardMatch(s, text);
}

namespace {

using Node = FilterExpr::Node;
using NodePtr = std::unique_ptr<Node>;

struct Token {
    enum Kind { End, Word, Text, Number, Symbol } kind = End;
    QString text;
    double number = 0;
};

// Each precedence level is a method calling the next tighter one: OR, AND, NOT, comparison,
// operand; operand() goes back to orExpr() inside brackets. tok_ is the single token of
// look-ahead: a method starts with it on its own first token and leaves it on the first token it
// does not use. A null node always comes with error_ set.
class Parser {
  public:
    explicit Parser(const QString& s) : s_(s) { advance(); }

    NodePtr parse(QString* error) {
        NodePtr n = orExpr();
        // A complete expression followed by more text is an error, as in "A = 1 B".
        if (n && tok_.kind != Token::End) fail(QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        // error_ decides here, not n: in "A = 1 'x" the tree is complete before advance() meets
        // the unterminated text.
        if (!error_.isEmpty()) {
            *error = error_;
            return nullptr;
        }
        return n;
    }

  private:
    void fail(const QString& e) {
        // Only the first error is kept, as later ones tend to follow from it. pos_ is the reading
        // position, which for a parser error already lies behind the current token.
        if (error_.isEmpty()) error_ = e + QStringLiteral(" at position %1").arg(pos_);
    }

    bool isKeyword(const char* k) const {
        return tok_.kind == Token::Word && tok_.text.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* k) const { return tok_.kind == Token::Symbol && tok_.text == QLatin1String(k); }

    // ".5" starts a number, a lone "." does not. An index past the end is allowed, so callers may
    // ask about the character after a minus.
    bool startsNumber(int at) const {
        if (at >= s_.size()) return false;
        return s_[at].isDigit() || (s_[at] == QLatin1Char('.') && at + 1 < s_.size() && s_[at + 1].isDigit());
    }

    void advance() {
        while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
        // The empty token has kind End, which is what remains at the end of the text and after an
        // early return below.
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
                    // A doubled quote stands for one quote inside the text: 'it''s' reads as it's.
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
        } else if (startsNumber(pos_) || (c == QLatin1Char('-') && startsNumber(pos_ + 1))) {
            // A leading minus belongs to the number: the conditions have no subtraction.
            const int start = pos_;
            if (c == QLatin1Char('-')) ++pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.'))) ++pos_;
            const QString t = s_.mid(start, pos_ - start);
            bool ok = false;
            const double v = t.toDouble(&ok);
            // The loop above takes digits and dots in any mix, so "1.2.3" is gathered whole and
            // refused here instead of being split into two numbers.
            if (!ok) fail(QStringLiteral("bad number \"%1\"").arg(t));
            tok_ = {Token::Number, t, v};
        } else if (c == QLatin1Char('[')) {
            // Brackets admit field names with spaces or signs in them. The name ends at the first
            // "]".
            const int end = s_.indexOf(QLatin1Char(']'), pos_);
            if (end < 0) {
                fail(QStringLiteral("unterminated field name"));
                // Moving to the end makes further calls of advance() yield End, so the parser
                // cannot go round on the same character.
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
            // Pairs are tried before single characters, or "<=" would be read as "<" and "=". "!="
            // is turned into "<>" so that the parser knows one spelling only.
            static const QStringList two{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                         QStringLiteral("!=")};
            const QString pair = s_.mid(pos_, 2);
            if (two.contains(pair)) {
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
        NodePtr a = (this->*operand)();
        while (a && isKeyword(keyword)) {
            advance();
            NodePtr b = (this->*operand)();
            if (!b) return nullptr;
            auto n = std::make_unique<Node>(k);
            n->kids.push_back(std::move(a));
            n->kids.push_back(std::move(b));
            // The tree grows to the left: A OR B OR C becomes Or(Or(A, B), C), so the evaluator
            // tests the parts in written order.
            a = std::move(n);
        }
        return a;
    }

    NodePtr orExpr() { return chain(Node::Or, "OR", &Parser::andExpr); }
    NodePtr andExpr() { return chain(Node::And, "AND", &Parser::notExpr); }

    NodePtr notExpr() {
        // NOT takes in the whole comparison after it: NOT A = 1 means NOT (A = 1). The call to
        // itself permits a repeated NOT.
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

    NodePtr comparison() {
        NodePtr left = operand();
        if (!left) return nullptr;
        if (tok_.kind == Token::Symbol &&
            QStringLiteral("= <> < > <= >=").split(QLatin1Char(' ')).contains(tok_.text)) {
            static const QStringList ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                         QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
            auto n = std::make_unique<Node>(Node::Compare);
            n->op = Node::Op(ops.indexOf(tok_.text));
            advance();
            NodePtr right = operand();
            if (!right) return nullptr;
            n->kids.push_back(std::move(left));
            n->kids.push_back(std::move(right));
            // Comparisons do not chain: in "A = B = C" the second "=" is left over and parse()
            // reports it.
            return n;
        }
        bool negate = false;
        // Here NOT stands after the tested value, as in A NOT IN (1). The node is built without it
        // and wrapped at the end.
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
            // A long list of numbers (keys) is searched by halving instead of item by item.
            const bool allNumbers = std::all_of(n->kids.begin() + 1, n->kids.end(),
                                                [](const NodePtr& k) { return k->kind == Node::Number; });
            // kids also counts the tested value, so the sorted list comes into use from 16 items
            // on, when kids.size() is 17.
            if (allNumbers && n->kids.size() > 16) {
                for (size_t i = 1; i < n->kids.size(); ++i)
                    n->numbers.push_back(n->kids[i]->literal.toDouble());
                std::sort(n->numbers.begin(), n->numbers.end());
            }
        } else if (isKeyword("LIKE")) {
            advance();
            NodePtr pattern = operand();
            if (!pattern) return nullptr;
            n = std::make_unique<Node>(Node::Like);
            // The pattern is analysed once while parsing, so testing a row costs only the match
            // itself.
            if (pattern->kind == Node::Text) n->like.set(pattern->name);
            n->kids.push_back(std::move(left));
            n->kids.push_back(std::move(pattern));
        } else if (isKeyword("IS")) {
            advance();
            n = std::make_unique<Node>(Node::IsNull);
            if (isKeyword("NOT")) {
                n->notNull = true;
                advance();
            }
            if (!isKeyword("NULL")) {
                fail(QStringLiteral("NULL expected after IS"));
                return nullptr;
            }
            advance();
            n->kids.push_back(std::move(left));
            // negate cannot be set at this point, since a NOT before anything but IN or LIKE was
            // refused above.
            return n;
        } else {
            return left;  // a bare operand: true when not null and not 0
        }
        if (negate) {
            // There is no third truth value: a null field makes IN and LIKE false, so the Not node
            // makes A NOT IN (1) true for a null A.
            auto nn = std::make_unique<Node>(Node::Not);
            nn->kids.push_back(std::move(n));
            return nn;
        }
        return n;
    }

    NodePtr operand() {
        // advance() can fail after a node was finished. Stopping here keeps the parser from
        // building on a token that was not fully read.
        if (!error_.isEmpty()) return nullptr;
        if (isSymbol("(")) {
            advance();
            // Brackets may hold a full condition as well as a value, so the result can be the left
            // side of a comparison: (A = 1) = 0.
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
                // The text is kept twice: name serves LIKE as the pattern, literal serves
                // comparisons through a pointer.
                n->name = tok_.text;
                n->literal = tok_.text;
                break;
            case Token::Number:
                n = std::make_unique<Node>(Node::Number);
                n->literal = tok_.number;
                break;
            case Token::Word:
                if (isKeyword("NULL")) {
                    // The node carries no value, and a comparison with null is false, so A = NULL
                    // matches nothing; IS NULL is the way to ask.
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

    // A reference, not a copy: the text has to outlive the parser, as it does in
    // FilterExpr::parse().
    const QString& s_;
    int pos_ = 0;
    Token tok_;
    QString error_;
};

// An Operand points here until it gets a value, so v() has something to refer to even for an
// unknown field.
const QVariant kNullValue;

// A value under test: one of the row, of a literal, or computed (own).
struct Operand {
    Operand() = default;
    // value may point at own in the same object; a copied Operand would still point into the
    // source.
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;
    const QVariant& v() const { return *value; }

    const QVariant* value = &kNullValue;
    QVariant own;
    // Set for number literals and for nested conditions; it makes compare() treat both sides as
    // numbers.
    bool numberLiteral = false;
};

// Returns v's own string without a copy, or scratch filled with the converted text, so both must
// outlive the returned reference.
const QString& textOf(const QVariant& v, QString& scratch) {
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData());
    scratch = v.toString();
    return scratch;
}

// The value as a number, as its text would read (a boolean reads as no number).
double numberOf(const QVariant& v, bool* ok) {
    *ok = true;
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return double(v.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return double(v.toULongLong());
        case QMetaType::Double:
            // Infinite and NaN values leave the switch and are read through their text below.
            if (const double d = v.toDouble(); std::isfinite(d)) return d;
            break;
        case QMetaType::QString:
            // Blanks around the number are ignored, so " 12 " reads as 12; empty text is no number
            // and sets *ok to false.
            return QStringView(*static_cast<const QString*>(v.constData())).trimmed().toDouble(ok);
        default:
            break;
    }
    return v.toString().trimmed().toDouble(ok);
}

QDateTime asDateTime(const QVariant& v, bool* ok) {
    *ok = true;
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    // A plain date counts as the start of its day, so it equals a text that gives the same date
    // without a time.
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    // A format has to fit the whole text, so a text with a time is not cut down to its date.
    // "05/01/2024" fits the second one and gives 1 May, 00:00.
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
    // A number literal on either side forces a numeric comparison: a text field holding "05"
    // equals 5. If the other side is no number, as with "abc", there is no order at all and the
    // caller has to look at *ok.
    if (a.numberLiteral || b.numberLiteral || (isNumberValue(a.v(), true) && isNumberValue(b.v(), true))) {
        bool oa = false, ob = false;
        const double x = numberOf(a.v(), &oa);
        const double y = numberOf(b.v(), &ob);
        if (!oa || !ob) {
            *ok = false;
            return 0;
        }
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDateValue(a.v()) || isDateValue(b.v())) {
        bool oa = false, ob = false;
        const QDateTime x = asDateTime(a.v(), &oa), y = asDateTime(b.v(), &ob);
        // When one side cannot be read as a date, the two are compared as text below.
        if (oa && ob) return x < y ? -1 : (x > y ? 1 : 0);
    }
    QString sa, sb;
    // Upper and lower case differ, and the order follows the character codes, not the rules of a
    // language.
    const int c = QString::compare(textOf(a.v(), sa), textOf(b.v(), sb), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Evaluates the tree over one row; fields come from Fields::get(node, operand).
template <class Fields>
class Evaluator {
  public:
    explicit Evaluator(const Fields& f) : fields_(f) {}

    bool test(const Node& n) const {
        switch (n.kind) {
            case Node::Or:
                // The right side is skipped once the left one decides, here and in And. With
                // NamedFields, an unknown field on the skipped side is therefore not reported for
                // that row.
                return test(*n.kids[0]) || test(*n.kids[1]);
            case Node::And:
                return test(*n.kids[0]) && test(*n.kids[1]);
            case Node::Not:
                return !test(*n.kids[0]);
            case Node::Compare: {
                Operand a, b;
                value(*n.kids[0], a);
                value(*n.kids[1], b);
                // A null on either side makes every operator false, "<>" included.
                if (a.v().isNull() || b.v().isNull()) return false;
                bool ok = false;
                const int c = compare(a, b, &ok);
                if (!ok) return false;
                switch (n.op) {
                    case Node::Eq:
                        return c == 0;
                    case Node::Ne:
                        return c != 0;
                    case Node::Lt:
                        return c < 0;
                    case Node::Gt:
                        return c > 0;
                    case Node::Le:
                        return c <= 0;
                    case Node::Ge:
                        return c >= 0;
                }
                return false;
            }
            case Node::In: {
                Operand a;
                value(*n.kids[0], a);
                if (a.v().isNull()) return false;
                if (!n.numbers.empty()) {
                    bool ok = false;
                    const double x = numberOf(a.v(), &ok);
                    // A value that is no number cannot equal an item of the sorted list, so it
                    // counts as not contained.
                    return ok && std::binary_search(n.numbers.begin(), n.numbers.end(), x);
                }
                for (size_t i = 1; i < n.kids.size(); ++i) {
                    Operand b;
                    value(*n.kids[i], b);
                    bool ok = false;
                    // compare() also returns 0 when the two cannot be compared, so ok has to be
                    // read after the call, and a 0 alone is no match.
                    if (!b.v().isNull() && compare(a, b, &ok) == 0 && ok) return true;
                }
                return false;
            }
            case Node::Like: {
                // A text field is matched in place: a pass over many rows makes no value of each.
                QStringView text;
                bool null = false;
                // text() returning false means that the text cannot be had directly; the value is
                // then fetched and converted below.
                if (n.kids[0]->kind == Node::Field && fields_.text(*n.kids[0], &text, &null))
                    return !null && n.like.matches(text);
                Operand a;
                value(*n.kids[0], a);
                if (a.v().isNull()) return false;
                QString scratch;
                return n.like.matches(textOf(a.v(), scratch));
            }
            case Node::IsNull: {
                Operand a;
                value(*n.kids[0], a);
                // For a null value, IS NULL gives true != false, which is true, and IS NOT NULL
                // gives true != true, which is false.
                return a.v().isNull() != n.notNull;
            }
            // A bare value used as a condition: "0" and "0.0" are false as numbers, "abc" is true
            // as text that is not empty, and "" is false.
            default: {
                Operand a;
                value(n, a);
                if (a.v().isNull()) return false;
                QString scratch;
                const QString& t = textOf(a.v(), scratch);
                bool ok = false;
                const double d = t.toDouble(&ok);
                return ok ? d != 0 : !t.isEmpty();
            }
        }
    }

  private:
    void value(const Node& n, Operand& out) const {
        switch (n.kind) {
            case Node::Field:
                fields_.get(n, out);
                return;
            case Node::Text:
                out.value = &n.literal;
                return;
            case Node::Number:
                out.value = &n.literal;
                out.numberLiteral = true;
                return;
            case Node::Null:
                return;
            default:
                // A condition used as a value counts as 1 or 0, kept in own because no row or
                // literal holds it.
                out.own = test(n) ? 1 : 0;
                out.value = &out.own;
                out.numberLiteral = true;
                return;
        }
    }

    // Only a reference is kept, so the field source must live as long as the evaluator; both
    // matches() functions hold it in a local variable.
    const Fields& fields_;
};

// Fields by name through the caller's function.
struct NamedFields {
    const FilterExpr::FieldFn& field;
    QString* unknown;
    void get(const Node& n, Operand& out) const {
        bool found = false;
        QVariant v = field(n.name, &found);
        if (!found) {
            // Only the first unknown name is kept. The operand stays null, so comparisons with the
            // field are false.
            if (unknown && unknown->isEmpty()) *unknown = n.name;
            return;
        }
        // The function returns its value by copy, so the operand has to own it for the pointer to
        // stay valid.
        out.own = std::move(v);
        out.value = &out.own;
    }
    // There is no text to view in place here, so LIKE takes the way through get().
    bool text(const Node&, QStringView*, bool*) const { return false; }
};

// Fields by the indexes of bind().
struct IndexedFields {
    const FilterExpr::Row& row;
    void get(const Node& n, Operand& out) const {
        // An index below 0, from a field not bound or not found, leaves the operand null.
        if (n.index >= 0) out.value = &row.value(n.index, out.own);
    }
    bool text(const Node& n, QStringView* text, bool* null) const {
        return n.index >= 0 && row.text(n.index, text, null);
    }
};

template <class F>
void visitFields(Node& n, const F& f) {
    // Visits a field once for each mention, in written order, including fields among the items of
    // IN.
    if (n.kind == Node::Field) f(n);
    for (auto& k : n.kids) visitFields(*k, f);
}

}  // namespace

// These members are defaulted here and not in the class because destroying the tree needs the
// complete Node type.
FilterExpr::FilterExpr() = default;
FilterExpr::~FilterExpr() = default;
FilterExpr::FilterExpr(FilterExpr&&) noexcept = default;
FilterExpr& FilterExpr::operator=(FilterExpr&&) noexcept = default;

bool FilterExpr::parse(const QString& text) {
    // The old tree goes first, so a failed parse does not leave the former condition in force. The
    // bound indexes go with it, so bind() is needed again after each parse().
    root_.reset();
    error_.clear();
    if (text.trimmed().isEmpty()) return true;
    Parser p(text);
    root_ = p.parse(&error_);
    return error_.isEmpty();
}

bool FilterExpr::matches(const FieldFn& field, QString* unknownField) const {
    if (!root_) return true;
    const NamedFields fields{field, unknownField};
    return Evaluator<NamedFields>(fields).test(*root_);
}

// Goes through all fields even after an unknown one, so the known ones are bound in any case. The
// first unknown name is returned, or an empty text.
QString FilterExpr::bind(const std::function<int(const QString&)>& indexOf) {
    QString unknown;
    if (root_)
        visitFields(*root_, [&](Node& n) {
            n.index = indexOf(n.name);
            if (n.index < 0 && unknown.isEmpty()) unknown = n.name;
        });
    return unknown;
}

bool FilterExpr::matches(const Row& row) const {
    if (!root_) return true;
    const IndexedFields fields{row};
    return Evaluator<IndexedFields>(fields).test(*root_);
}

void FilterExpr::forEachField(const std::function<void(int)>& f) const {
    // Hands on the indexes as bind() left them: -1 for an unresolved field, and the same index
    // again for a repeated one.
    if (root_) visitFields(*root_, [&](Node& n) { f(n.index); });
}

// Tells whether the whole condition is one LIKE on one field, which matchesText() can then test
// from the text alone. NOT LIKE does not qualify, as its root is a Not node.
int FilterExpr::soleLikeField() const {
    return root_ && root_->kind == Node::Like && root_->kids[0]->kind == Node::Field ? root_->kids[0]->index : -1;
}

bool FilterExpr::matchesText(QStringView text, bool null) const {
    // Meaningful only after soleLikeField() gave an index: a root of another kind has the pattern
    // shape None and matches nothing. A null text fails, as it does in the evaluator.
    return !null && root_ && root_->like.matches(text);
}

}  // namespace qrn::client
