/*
 * Converts requests between their structs and CBOR maps, in both directions. A parser reads its
 * fields through Fields in one && chain, so the first bad field stops the reading, and done()
 * turns the outcome into the return value and *error. A builder starts from withOp() and inserts
 * the fields under the same key constants the parsers use. Parsers fill the struct as they go, so
 * after a failure it may be partly written and should be dropped.
 */
#include "requests.h"

#include <QCborArray>

#include "fields.h"
#include "messages.h"
#include "values.h"

namespace qrn::wire {
namespace {

// Shared by parsers and builders: changing a text here changes the protocol for both sides at
// once.
const QLatin1String kClient("client"), kProvider("provider"), kSql("sql"), kParams("params"),
    kPacket("packet"), kCursor("cursor"), kMaxerrors("maxerrors"), kChanges("changes"), kKind("kind"),
    kXh("xh"), kValues("values"), kMethod("method"), kArgs("args"), kName("name"), kAction("action"),
    kPasswordField("password"), kNew("new");

QCborMap withOp(const QString& op) {
    QCborMap m;
    m.insert(QLatin1String("op"), op);
    return m;
}

// Reads one element of "changes". The context from mapElement() goes into the error texts, so that
// they tell which change is wrong.
bool parseChange(const QCborArray& changes, qsizetype index, Change* c, QString* error) {
    QCborMap m;
    QString context;
    if (!mapElement(changes, index, "change", &m, &context, error)) return false;
    Fields f(m, context);
    QString kind;
    // The kind has to be known before "values" can be read, hence a first done() here and another
    // at the end.
    if (!f.done(f.text(kKind, &kind) && f.value(kXh, &c->xh), error)) return false;
    if (kind == QLatin1String("insert")) {
        c->kind = ChangeKind::Insert;
    } else if (kind == QLatin1String("update")) {
        c->kind = ChangeKind::Update;
    } else if (kind == QLatin1String("delete")) {
        c->kind = ChangeKind::Delete;
    } else {
        *error = context + QStringLiteral(": field \"kind\" must be \"insert\", \"update\" or \"delete\"");
        return false;
    }
    // A delete may leave out "values", as buildApply() does; an insert or update must carry it.
    if (c->kind == ChangeKind::Delete) return f.done(f.optionalValues(kValues, &c->values), error);
    return f.done(f.values(kValues, &c->values), error);
}

}  // namespace

QString changeKindName(ChangeKind k) {
    switch (k) {
        case ChangeKind::Insert:
            return QStringLiteral("insert");
        case ChangeKind::Update:
            return QStringLiteral("update");
        case ChangeKind::Delete:
            return QStringLiteral("delete");
    }
    // Reached only by a number outside the enum. Without a default case, compilers can warn when a
    // new kind is not handled above.
    return {};
}

bool parseHello(const QCborMap& m, HelloRequest* r, QString* error) {
    Fields f(m);
    return f.done(f.text(kClient, &r->client), error);
}

bool parseOpen(const QCborMap& m, OpenRequest* r, QString* error) {
    Fields f(m);
    // hasSql keeps an absent "sql" apart from an empty one. An absent "packet" means -1, all rows.
    return f.done(f.text(kProvider, &r->provider) && f.optionalText(kSql, &r->sql, &r->hasSql) &&
                      f.optionalValues(kParams, &r->params) && f.optionalInteger(kPacket, &r->packet, -1),
                  error);
}

bool parseFetch(const QCborMap& m, FetchRequest* r, QString* error) {
    Fields f(m);
    return f.done(f.integer(kCursor, &r->cursor) && f.optionalInteger(kPacket, &r->packet, -1), error);
}

bool parseClose(const QCborMap& m, CloseRequest* r, QString* error) {
    Fields f(m);
    return f.done(f.integer(kCursor, &r->cursor), error);
}

bool parseApply(const QCborMap& m, ApplyRequest* r, QString* error) {
    Fields f(m);
    QCborArray changes;
    if (!f.done(f.text(kProvider, &r->provider) && f.text(kSql, &r->sql) &&
                    f.optionalInteger(kMaxerrors, &r->maxerrors, 0) && f.list(kChanges, &changes),
                error))
        return false;
    // The struct may have been used before; old changes must not be applied again.
    r->changes.clear();
    r->changes.reserve(changes.size());
    for (qsizetype i = 0; i < changes.size(); ++i) {
        Change c;
        // One bad change fails the whole request, though the changes before it are already in
        // r->changes.
        if (!parseChange(changes, i, &c, error)) return false;
        r->changes.append(c);
    }
    return true;
}

bool parseCall(const QCborMap& m, CallRequest* r, QString* error) {
    Fields f(m);
    return f.done(f.text(kMethod, &r->method) && f.textList(kArgs, &r->args), error);
}

bool parseNextval(const QCborMap& m, NextvalRequest* r, QString* error) {
    Fields f(m);
    return f.done(f.text(kName, &r->name), error);
}

bool parsePassword(const QCborMap& m, PasswordRequest* r, QString* error) {
    // Only "action" is required, and its text is not compared with the known actions here. Which
    // other fields it needs is not checked either; an absent "xh" reads as 0.
    Fields f(m);
    return f.done(f.text(kAction, &r->action) && f.optionalText(kPasswordField, &r->password) &&
                      f.optionalText(kNew, &r->newPassword) && f.optionalInteger(kXh, &r->xh, 0),
                  error);
}

QCborMap buildHello(const HelloRequest& r) {
    QCborMap m = withOp(op::kHello);
    m.insert(kClient, r.client);
    return m;
}

QCborMap buildOpen(const OpenRequest& r) {
    QCborMap m = withOp(op::kOpen);
    m.insert(kProvider, r.provider);
    // Decided by the flag, not by the text: an empty statement with hasSql set is still sent.
    if (r.hasSql) m.insert(kSql, r.sql);
    if (!r.params.isEmpty()) m.insert(kParams, encodeMap(r.params));
    m.insert(kPacket, r.packet);
    return m;
}

QCborMap buildFetch(const FetchRequest& r) {
    QCborMap m = withOp(op::kFetch);
    m.insert(kCursor, r.cursor);
    m.insert(kPacket, r.packet);
    return m;
}

QCborMap buildClose(const CloseRequest& r) {
    QCborMap m = withOp(op::kClose);
    m.insert(kCursor, r.cursor);
    return m;
}

QCborMap buildApply(const ApplyRequest& r) {
    QCborMap m = withOp(op::kApply);
    m.insert(kProvider, r.provider);
    m.insert(kSql, r.sql);
    m.insert(kMaxerrors, r.maxerrors);
    QCborArray changes;
    for (const Change& c : r.changes) {
        QCborMap cm;
        cm.insert(kKind, changeKindName(c.kind));
        cm.insert(kXh, encodeValue(c.xh));
        // Values filled in for a delete are dropped without notice.
        if (c.kind != ChangeKind::Delete) cm.insert(kValues, encodeMap(c.values));
        changes.append(cm);
    }
    // Inserted after the loop because the map takes the array as it is now; later appends to
    // changes would not reach it.
    m.insert(kChanges, changes);
    return m;
}

QCborMap buildCall(const CallRequest& r) {
    QCborMap m = withOp(op::kCall);
    m.insert(kMethod, r.method);
    m.insert(kArgs, QCborArray::fromStringList(r.args));
    return m;
}

QCborMap buildNextval(const NextvalRequest& r) {
    QCborMap m = withOp(op::kNextval);
    m.insert(kName, r.name);
    return m;
}

QCborMap buildPassword(const PasswordRequest& r) {
    QCborMap m = withOp(op::kPassword);
    m.insert(kAction, r.action);
    // An empty text is not sent, so the server sees no difference between an empty password and
    // none.
    if (!r.password.isEmpty()) m.insert(kPasswordField, r.password);
    if (!r.newPassword.isEmpty()) m.insert(kNew, r.newPassword);
    // 0 stands for no row and is left out; parsePassword() puts the 0 back.
    if (r.xh) m.insert(kXh, r.xh);
    return m;
}

}  // namespace qrn::wire
