#include "guard.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstring>

namespace qrn::db {

namespace {

bool is(const char* a, const char* b) { return a && sqlite3_stricmp(a, b) == 0; }

bool isStaffTable(const char* t) { return is(t, "YGZL"); }

// Pragmas a client statement may run: reading the schema, the change counter that the full-text
// index of the phone lists reads for itself, and the two durability levels the key counter
// switches between.
bool pragmaAllowed(const char* name, const char* arg) {
    static const char* const kReads[] = {"table_info",     "table_xinfo",   "index_list",
                                         "index_info",     "index_xinfo",   "foreign_key_list",
                                         "collation_list", "function_list", "pragma_list",
                                         "data_version"};
    for (const char* r : kReads)
        if (is(name, r)) return true;
    return is(name, "synchronous") &&
           (!arg || is(arg, "FULL") || is(arg, "NORMAL") || is(arg, "2") || is(arg, "1"));
}

int authorize(void* user, int action, const char* a1, const char* a2, const char*, const char*) {
    const Trust trust = static_cast<GuardState*>(user)->trust;
    if (trust == Trust::Server) return SQLITE_OK;
    const bool client = trust == Trust::Client;
    switch (action) {
        case SQLITE_READ:
            return isStaffTable(a1) && is(a2, "MM") ? SQLITE_IGNORE : SQLITE_OK;
        case SQLITE_UPDATE:
            return isStaffTable(a1) && is(a2, "MM") ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_INSERT:
            return client && isStaffTable(a1) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return SQLITE_DENY;
        case SQLITE_FUNCTION:
            return is(a2, "load_extension") || is(a2, "fts3_tokenizer") ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_PRAGMA:
            return pragmaAllowed(a1, a2) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_TEMP_VIEW:
            // The staff table is never replaced or shadowed by a client's own.
            return isStaffTable(a1) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_ALTER_TABLE:
            // A trigger on the staff table would run inside the server's password routines.
            return isStaffTable(a2) ? SQLITE_DENY : SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

bool alnum(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Qt's placeholder rewriting: quotes ' " ` are skipped; named ":name" (not after ':') becomes "?",
// then every "?" becomes $n.
QString rewrite(const QString& sql, bool named) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 1;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            out += ch;
            continue;
        }
        if (named && ch == QLatin1Char(':') && (i == 0 || sql.at(i - 1) != QLatin1Char(':')) &&
            i + 1 < sql.size() && alnum(sql.at(i + 1))) {
            int end = i + 2;
            while (end < sql.size() && alnum(sql.at(end))) ++end;
            out += QLatin1Char('$') + QString::number(n++);
            i = end - 1;
            continue;
        }
        if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(n++);
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) quote = ch;
        out += ch;
    }
    return out;
}

}  // namespace

void installSqliteGuard(sqlite3* h, GuardState* st) {
    if (!h) return;
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_set_authorizer(h, authorize, st);
}

QString pgSentText(const QString& sql, bool named) { return rewrite(sql, named); }

QString pgOneStatement(pg_conn* conn, const QString& sql, bool bound, bool named) {
    if (!conn) return {};
    const QByteArray text = (bound ? rewrite(sql, named) : sql).toUtf8();
    // The unnamed prepared statement takes exactly one statement and runs nothing.
    PGresult* r = PQprepare(conn, "", text.constData(), 0, nullptr);
    QString err;
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        err = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        if (err.isEmpty()) err = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    }
    PQclear(r);
    return err;
}

}  // namespace qrn::db
