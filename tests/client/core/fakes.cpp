/*
 * Answers client requests from in-memory tables, so tests run without a server. Requests other
 * than fetch are recorded before a planned failure is considered, so a failed one still shows in
 * the lists. A result larger than its packet leaves a cursor behind, which later fetches advance
 * until its rows run out.
 */
#include "fakes.h"

#include "inifile.h"

namespace qrn::client::test {

QStringList errorLogValues(const QString& folder) {
    // The name is appended as is, so folder must end with a separator.
    IniFile f(folder + QStringLiteral("PCERRORLOG.INI"));
    QStringList out;
    for (const QString& s : f.sections()) out << f.value(s, QStringLiteral("substr"));
    return out;
}

Table table(const QStringList& columns, const QVector<QVariantList>& rows) {
    Table t;
    for (const QString& c : columns) {
        const QStringList p = c.split(QLatin1Char(':'));
        t.columns.append({p[0], p.size() > 1 ? p[1] : QStringLiteral("text"), 0});
    }
    t.rows = rows;
    return t;
}

// A planned failure strikes once: it is disarmed here, and the next operation starts with a
// cleared error state.
bool FakeServer::takeFailure() {
    failure_ = RemoteFailure::None;
    error_.clear();
    if (nextFailure_ == RemoteFailure::None) return false;
    failure_ = nextFailure_;
    error_ = nextError_;
    nextFailure_ = RemoteFailure::None;
    return true;
}

bool FakeServer::open(const wire::OpenRequest& r, wire::OpenResult* out) {
    opens.append(r);
    if (takeFailure()) return false;
    if (onOpen) return onOpen(r, out);
    const QString key = r.hasSql ? r.sql : r.provider;
    const Table* t = nullptr;
    // QMap iterates in key order, so with keys "QRNYH" and "QRNYHZL" the shorter one answers for
    // both.
    for (auto it = tables.begin(); it != tables.end() && !t; ++it)
        if (key.contains(it.key(), Qt::CaseInsensitive)) t = &it.value();
    if (!t) return fail(RemoteFailure::Refused, QStringLiteral("no such table: ") + key);
    out->columns = t->columns;
    // With 5 rows and a packet of 2, open returns 2, then fetches of 2 return 2 and 1, the last
    // with more false.
    if (r.packet > 0 && t->rows.size() > r.packet) {
        out->rows = t->rows.mid(0, r.packet);
        out->more = true;
        out->cursor = nextCursor_++;
        cursors_.insert(out->cursor, {t->rows, r.packet});
    } else {
        out->rows = t->rows;
    }
    return true;
}

bool FakeServer::fetch(qint64 cursor, int packet, wire::FetchResult* out) {
    if (takeFailure()) return false;
    auto it = cursors_.find(cursor);
    if (it == cursors_.end()) return fail(RemoteFailure::Refused, QStringLiteral("no cursor"));
    const int from = it->second;
    const int n = packet > 0 ? packet : int(it->first.size()) - from;
    out->rows = it->first.mid(from, n);
    it->second = from + int(out->rows.size());
    out->more = it->second < it->first.size();
    // The iterator is invalid after erase, so more is computed first; another fetch on this cursor
    // is refused.
    if (!out->more) cursors_.erase(it);
    return true;
}

// Neither consumes a planned failure nor resets the last error.
bool FakeServer::close(qint64 cursor) {
    closedCursors << cursor;
    cursors_.remove(cursor);
    return true;
}

bool FakeServer::apply(const wire::ApplyRequest& r, wire::ApplyResult* out) {
    applies.append(r);
    if (takeFailure()) return false;
    if (onApply) return onApply(r, out);
    out->applied = int(r.changes.size());
    return true;
}

bool FakeServer::call(const QString& method, const QStringList& args, QString* result) {
    calls.append({method, args});
    if (takeFailure()) return false;
    *result = onCall ? onCall(method, args) : QStringLiteral("Y");
    return true;
}

bool FakeServer::nextval(const QString& name, qint64* value) {
    nextvals << name;
    // A failed draw leaves counter unchanged; the first successful default draw gives 1001.
    if (takeFailure()) return false;
    *value = onNextval ? onNextval(name) : ++counter;
    return true;
}

}  // namespace qrn::client::test
