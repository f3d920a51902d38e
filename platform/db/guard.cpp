#include "guard.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

namespace qrn::db {

const QString kSchemaRefused = QStringLiteral("只有管理员可以修改数据库结构");
const QString kRightsRefused = QStringLiteral("只有管理员可以用SQL语句修改员工资料和权限");
const QString kStaffTableRefused = QStringLiteral("员工表和权限表不能被替换、遮盖、挂接或建立索引");

namespace {

const QString kInnerRefused = QStringLiteral("触发器和视图不能读写员工表和权限表");
const QString kPasswordRefused = QStringLiteral("员工密码只能通过服务器的密码功能修改");
const QString kOutsideRefused = QStringLiteral("不允许访问数据库以外的文件或扩展");

bool is(const char* a, const char* b) { return a && sqlite3_stricmp(a, b) == 0; }

bool isStaffTable(const char* t) { return is(t, "YGZL"); }
// The tables whose rows make a user an administrator or grant him rights.
bool isRightsTable(const char* t) { return isStaffTable(t) || is(t, "USERMENU"); }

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

int deny(GuardState* st, const QString& why) {
    if (st->refusal.isEmpty()) st->refusal = why;
    return SQLITE_DENY;
}

// a1 and a2 as SQLite gives them for the action (the schema name after them is not needed);
// inner: the trigger or view the access comes from, null for the statement's own text.
int authorize(void* user, int action, const char* a1, const char* a2, const char*, const char* inner) {
    auto* st = static_cast<GuardState*>(user);
    // No trigger or view reaches the rights tables, whoever runs the statement that fires it.
    if (inner) {
        if (action == SQLITE_READ && isStaffTable(a1)) return deny(st, kInnerRefused);
        if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && isRightsTable(a1))
            return deny(st, kInnerRefused);
    }
    const Trust trust = st->trust;
    if (trust == Trust::Server) return SQLITE_OK;
    // While an index of the staff table is being made, its columns are read as SQLite resolves
    // them; nothing but those reads (and functions of an expression) comes before the index is
    // written to the schema.
    const bool indexingStaff = st->indexingStaff;
    if (action != SQLITE_READ && action != SQLITE_FUNCTION) st->indexingStaff = false;
    const bool client = trust == Trust::Client;
    // Client text writes the rights tables only for an administrator; the server's own statements
    // (Apply) have been checked row by row.
    const bool writesRights = !client || st->administrator;
    // Schema changes are an administrator's; the server's routines make temporary work tables.
    const bool schema = client && st->administrator;
    const bool workTables = schema || trust == Trust::Apply;
    switch (action) {
        case SQLITE_READ:
            if (!isStaffTable(a1) || !is(a2, "MM")) return SQLITE_OK;
            // An index built with the column hidden would not match the table.
            return indexingStaff ? deny(st, kStaffTableRefused) : SQLITE_IGNORE;
        case SQLITE_UPDATE:
            if (isStaffTable(a1) && is(a2, "MM")) return deny(st, kPasswordRefused);
            return isRightsTable(a1) && !writesRights ? deny(st, kRightsRefused) : SQLITE_OK;
        case SQLITE_INSERT:
            // A staff row inserted by text could carry a password of the client's choosing.
            if (client && isStaffTable(a1)) return deny(st, kRightsRefused);
            return isRightsTable(a1) && !writesRights ? deny(st, kRightsRefused) : SQLITE_OK;
        case SQLITE_DELETE:
            return isRightsTable(a1) && !writesRights ? deny(st, kRightsRefused) : SQLITE_OK;
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return deny(st, kOutsideRefused);
        case SQLITE_FUNCTION:
            return is(a2, "load_extension") || is(a2, "fts3_tokenizer") ? deny(st, kOutsideRefused) : SQLITE_OK;
        case SQLITE_PRAGMA:
            return pragmaAllowed(a1, a2) ? SQLITE_OK : deny(st, kOutsideRefused);
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_DROP_TEMP_TABLE:
            if (!workTables) return deny(st, kSchemaRefused);
            // No temporary table stands in for a rights table.
            return isRightsTable(a1) ? deny(st, kStaffTableRefused) : SQLITE_OK;
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_DROP_TEMP_INDEX:
            return workTables ? SQLITE_OK : deny(st, kSchemaRefused);
        case SQLITE_CREATE_TABLE:
        case SQLITE_DROP_TABLE:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            if (!schema) return deny(st, kSchemaRefused);
            // The rights tables are never replaced, dropped or shadowed.
            return isRightsTable(a1) ? deny(st, kStaffTableRefused) : SQLITE_OK;
        case SQLITE_CREATE_INDEX:
            if (!schema) return deny(st, kSchemaRefused);
            st->indexingStaff = isStaffTable(a2);
            return SQLITE_OK;
        case SQLITE_DROP_INDEX:
            return schema ? SQLITE_OK : deny(st, kSchemaRefused);
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_TEMP_TRIGGER:
            if (!schema) return deny(st, kSchemaRefused);
            // A trigger on a rights table would run inside the server's own routines.
            return isRightsTable(a2) ? deny(st, kStaffTableRefused) : SQLITE_OK;
        case SQLITE_ALTER_TABLE:
            if (!schema) return deny(st, kSchemaRefused);
            // a1 is the schema, a2 the table. A temporary table renamed would shadow the staff table.
            return isStaffTable(a2) || is(a1, "temp") ? deny(st, kStaffTableRefused) : SQLITE_OK;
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

PgWrites pgWrites(pg_conn* conn) {
    PgWrites w;
    if (!conn) return w;
    // Every name qualified, operators included: the session's search path may have been changed
    // by a client statement.
    static const char* const kSql =
        "SELECT pg_catalog.current_setting('track_counts'),"
        " (SELECT pg_catalog.sum(n_tup_ins OPERATOR(pg_catalog.+) n_tup_upd OPERATOR(pg_catalog.+) n_tup_del)"
        "  FROM pg_catalog.pg_stat_xact_sys_tables),"
        " (SELECT pg_catalog.sum(n_tup_ins OPERATOR(pg_catalog.+) n_tup_upd OPERATOR(pg_catalog.+) n_tup_del)"
        "  FROM pg_catalog.pg_stat_xact_all_tables WHERE pg_catalog.lower(relname::pg_catalog.text)"
        "  OPERATOR(pg_catalog.=) ANY (ARRAY['ygzl', 'usermenu']))";
    PGresult* r = PQexec(conn, kSql);
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
        std::strcmp(PQgetvalue(r, 0, 0), "on") == 0) {
        // A sum over no rows is NULL: nothing written.
        w.catalog = PQgetisnull(r, 0, 1) ? 0 : std::atoll(PQgetvalue(r, 0, 1));
        w.rights = PQgetisnull(r, 0, 2) ? 0 : std::atoll(PQgetvalue(r, 0, 2));
    }
    PQclear(r);
    return w;
}

}  // namespace qrn::db
