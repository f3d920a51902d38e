/*
 * Carries out the requests of one client on the session's database and returns an error text,
 * empty on success. A login must come first: it stores the user in the session, and the other
 * requests ask loggedIn before they act. open hands out the first packet of a query and, when rows
 * are left, a cursor number with which fetch reads on and close gives up. apply writes edited rows
 * in one transaction through applyOne. call checks name, argument count and unit before it runs a
 * method body. Cursors and column lists live in the object and so last as long as it does.
 */
#include "qrnrdm.h"

#include <QRegularExpression>
#include <optional>

#include "definevarfunser.h"
#include "iclass_qrn.h"
#include "methods.h"
#include "passwords.h"
#include "qrndmser.h"
#include "providers.h"
#include "rightsrows.h"
#include "widthcheck.h"

namespace qrn::server {

namespace {

const QString kPostedRowKept = QStringLiteral("该记录已入帐,不能删除!");
const QString kRowNotFound = QStringLiteral("记录不存在或已被其他用户修改");
const QString kPasswordColumnRefused = QStringLiteral("员工密码只能通过服务器的密码功能修改");

QString providerMissing(const QString& name) { return QStringLiteral("未知的数据提供者: %1").arg(name); }

QVector<wire::Column> wireColumns(const QVector<db::Column>& cols) {
    QVector<wire::Column> out;
    out.reserve(cols.size());
    for (const auto& c : cols) out.append({c.name, c.type, c.size});
    return out;
}

// Setting of the server: megabytes that the rows read ahead for the open packet reads of one
// client may take.
const QString kCursorMemorySetting = QStringLiteral("游标缓存上限");
constexpr int kCursorMemoryDefault = 64;

// Falls back to 64 when the setting is no number, zero or negative. The product is formed in
// qint64, because 4096 megabytes are 4294967296 bytes, too many for an int.
qint64 cursorMemoryCap(const Session& s) {
    bool ok = false;
    const int mb = s.setting(kCursorMemorySetting, QString::number(kCursorMemoryDefault)).trimmed().toInt(&ok);
    return qint64(ok && mb > 0 ? mb : kCursorMemoryDefault) * 1024 * 1024;
}

}  // namespace

// Gives the first plain name that follows a FROM: SELECT * FROM (SELECT XH FROM QRNSP) yields
// QRNSP, since a bracket cannot start a name. The pattern admits letters, digits and underscore,
// and so the result can be set into statement text in applyOne.
QString firstTableAfterFrom(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("\\bFROM\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

db::Database* Tfrmqrnrdm::database(QString* error) { return connection(s_, error); }

// Takes over the cursor. When the first packet holds all rows, the cursor dies with this call and
// out->cursor is left as it was; otherwise it moves into cursors_.
QString Tfrmqrnrdm::readAll(std::unique_ptr<db::Cursor> c, int packet, db::RowSink& rows, OpenResult* out) {
    QString err = c->read(packet, rows, &out->more);
    if (!err.isEmpty()) return err;
    out->columns = wireColumns(c->columns());
    if (out->more && s_.db() && s_.db()->engine() == db::Engine::SQLite) {
        // The rest is read ahead now: an open read would hold its snapshot while the client looks
        // at the first packet, and no checkpoint could shorten the log meanwhile.
        qint64 held = 0;
        // What the client's other open cursors hold counts against the cap: with 64 MB allowed and
        // 50 held, 14 are left for this one, and with 70 held the limit is 0, not negative.
        for (const auto& k : std::as_const(cursors_)) held += k->heldBytes();
        c = db::readAhead(std::move(c), std::max<qint64>(0, cursorMemoryCap(s_) - held), &err);
        if (!c) {
            s_.log().write(err);
            return err;
        }
    }
    if (out->more) {
        // Numbers go up and are not used again, so a late fetch with an old number finds nothing
        // instead of another query's rows.
        out->cursor = nextCursor_++;
        cursors_.insert(out->cursor, std::shared_ptr<db::Cursor>(std::move(c)));
    }
    return {};
}

// No match is not an error: the client gets the columns without a row, and setUser is not reached.
QString Tfrmqrnrdm::login(const QVariantMap& params, db::RowSink& rows, OpenResult* out) {
    const QString dm = params.value(QStringLiteral("as_dm")).toString();
    const QString mm = params.value(QStringLiteral("as_mm")).toString().trimmed();
    // A database that could not be opened (one the server may not write, say) is tried again,
    // and the client is told why it cannot log in.
    if (!s_.db()) {
        if (QString e = connectdb(s_); !e.isEmpty()) {
            s_.log().write(e);
            return e;
        }
    }
    db::ResultSet rs;
    int matched = -1;
    QString err = loginStaff(s_, dm, mm, &rs, &matched);
    if (!err.isEmpty()) return err;
    out->columns = wireColumns(rs.columns);
    if (matched < 0) return {};
    QVariantList row = rs.rows[matched];
    row[rs.indexOf(QStringLiteral("MM"))] = QString();  // the stored form never leaves the server
    rows.beginRow(int(row.size()));
    for (const QVariant& v : row) rows.value(v);
    // Rank and units are those of the row the server read by its code, never the client's text.
    const auto column = [&](const char* name) {
        const int i = rs.indexOf(QLatin1String(name));
        return i >= 0 ? row[i].toString().trimmed() : QString();
    };
    s_.setUser(column("DM"), column("DH"), column("GLFW"));
    return {};
}

QString Tfrmqrnrdm::open(const QString& provider, const QString& sql, bool hasSql, const QVariantMap& params,
                         int packet, db::RowSink& rows, OpenResult* out) {
    const Provider* p = findProvider(provider);
    if (!p) return providerMissing(provider);
    // Must come before the loggedIn test, as this is the request that brings the login about.
    if (provider == kLoginProvider) return login(params, rows, out);
    if (!s_.loggedIn()) return kNotLoggedIn;
    QString err;
    db::Database* d = database(&err);
    if (!d) return err;
    std::unique_ptr<db::Cursor> c;
    if (provider == kTableColumnProvider) {
        c = d->openCursor(QStringLiteral("SELECT * FROM TABLECOLUMN WHERE TNAME = ?"),
                          {params.value(QStringLiteral("p_tname"))}, &err);
    } else {
        if (!hasSql || sql.trimmed().isEmpty())
            return QStringLiteral("数据提供者 %1 需要查询语句").arg(provider);
        c = d->openQuery(sql, params, &err);
    }
    if (!c) {
        s_.log().write(hasSql ? sql : provider);
        return err;
    }
    return readAll(std::move(c), packet, rows, out);
}

QString Tfrmqrnrdm::fetch(qint64 cursor, int packet, db::RowSink& rows, bool* more) {
    if (!s_.loggedIn()) return kNotLoggedIn;
    auto it = cursors_.find(cursor);
    if (it == cursors_.end()) return QStringLiteral("游标不存在: %1").arg(cursor);
    QString err = it.value()->read(packet, rows, more);
    // A cursor is dropped on failure and with its last packet, so a client that reads to the end
    // need not call close; fetching once more then gets the unknown cursor text.
    if (!err.isEmpty() || !*more) cursors_.erase(it);
    return err;
}

QString Tfrmqrnrdm::close(qint64 cursor) {
    if (!s_.loggedIn()) return kNotLoggedIn;
    // Removing a number that is not there does nothing, so closing twice succeeds.
    cursors_.remove(cursor);
    return {};
}

QString Tfrmqrnrdm::applyOne(const QString& table, const QStringList& cols, bool ldzlGuard,
                             const RowChange& ch) {
    db::Database* d = s_.db();
    // Column names come from the client: only names of the table's own columns reach the text.
    QStringList names;
    QVariantList values;
    for (auto it = ch.values.begin(); it != ch.values.end(); ++it) {
        const QString c = it.key().toUpper();
        if (!cols.contains(c)) return QStringLiteral("表 %1 中没有字段 %2").arg(table, it.key());
        if (table == QLatin1String("YGZL") && c == QLatin1String("MM")) {
            // Read as NULL, so a NULL sent back is no change; anything else is a password.
            if (it.value().isNull()) continue;
            return kPasswordColumnRefused;
        }
        if (ch.kind == wire::ChangeKind::Update && c == QLatin1String("XH")) continue;  // XH is the key, never changed
        if (QString w = checkWidth(table, c, it.value()); !w.isEmpty()) return w;
        names.append(c);
        values.append(it.value());
    }
    int affected = 0;
    QString err;
    switch (ch.kind) {
        case wire::ChangeKind::Insert: {
            if (!names.contains(QStringLiteral("XH"))) {
                names.append(QStringLiteral("XH"));
                values.append(ch.xh);
            }
            const QVariant xh = values[names.indexOf(QStringLiteral("XH"))];
            if (xh.isNull() || xh.toDouble() == 0) return QStringLiteral("新记录没有有效的XH,不能保存");
            QStringList marks(names.size(), QStringLiteral("?"));
            // With RZBZ given and XH added, this makes INSERT INTO QRNLDZL (RZBZ,XH) VALUES (?,?);
            // names and values must keep the same order.
            err = d->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          values, &affected);
            return err;
        }
        case wire::ChangeKind::Update: {
            // Nothing is left when the client sent just XH or a null MM. The row then counts as
            // saved, and no UPDATE with an empty SET is sent.
            if (names.isEmpty()) return {};
            QStringList sets;
            for (const auto& n : names) sets.append(n + QStringLiteral(" = ?"));
            values.append(ch.xh);
            err = d->exec(
                QStringLiteral("UPDATE %1 SET %2 WHERE XH = ?").arg(table, sets.join(QStringLiteral(", "))),
                values, &affected);
            break;
        }
        case wire::ChangeKind::Delete: {
            if (ldzlGuard) {
                db::ResultSet rs;
                if (d->select(QStringLiteral("SELECT RZBZ FROM %1 WHERE XH = ?").arg(table), {ch.xh}, &rs)
                        .isEmpty() &&
                    !rs.rows.isEmpty() && rs.rows[0][0].toInt() == 3)
                    return kPostedRowKept;
            }
            err = d->exec(QStringLiteral("DELETE FROM %1 WHERE XH = ?").arg(table), {ch.xh}, &affected);
            break;
        }
    }
    // An UPDATE or DELETE that meets no XH raises no database error, so the count is what shows
    // that the row is gone.
    if (err.isEmpty() && affected == 0) err = kRowNotFound;
    return err;
}

// maxerrors is the number of failed rows tolerated: with 0 the first failure undoes everything,
// with 2 the third does, and a negative number sets no limit. Row failures are listed in
// out->errors; the returned text is for failures of the whole request.
QString Tfrmqrnrdm::apply(const QString& provider, const QString& sql, int maxerrors,
                          const QVector<RowChange>& changes, ApplyResult* out) {
    const Provider* p = findProvider(provider);
    if (!p) return providerMissing(provider);
    if (!s_.loggedIn()) return kNotLoggedIn;
    QString err;
    db::Database* d = database(&err);
    if (!d) return err;
    const QString table = firstTableAfterFrom(sql);
    if (table.isEmpty()) return QStringLiteral("保存失败: 查询语句中没有 FROM 之后的表名");
    auto cached = columnCache_.find(table);
    if (cached == columnCache_.end()) cached = columnCache_.insert(table, d->columns(table));
    const QStringList& cols = cached.value();
    if (cols.isEmpty()) return QStringLiteral("保存失败: 表 %1 不存在").arg(table);

    // Declared before the transaction and so destroyed after it: the transaction begins and ends
    // at Apply trust.
    db::TrustScope applying(*d, db::Trust::Apply);
    db::Transaction tx(*d);
    if (!tx.ok()) return tx.error();
    // With tolerated failures every row runs under a savepoint, so one failed row leaves the
    // transaction usable (PostgreSQL aborts the whole transaction otherwise).
    const bool savepoints = maxerrors != 0;
    for (int i = 0; i < changes.size(); ++i) {
        if (savepoints) d->exec(QStringLiteral("SAVEPOINT qrnrow"));
        QString e = checkRightsRow(s_, *d, table, changes[i]);
        if (!e.isEmpty())
            s_.log().write(QStringLiteral("%1: 用户 %2, 表 %3, XH %4").arg(e, s_.userDm(), table, changes[i].xh.toString()));
        else
            e = applyOne(table, cols, p->ldzlGuard, changes[i]);
        if (e.isEmpty()) {
            if (savepoints) d->exec(QStringLiteral("RELEASE SAVEPOINT qrnrow"));
            ++out->applied;
            continue;
        }
        // Undoes this row's work but keeps the savepoint; the next row sets a new one of the same
        // name above it, and the commit ends them all.
        if (savepoints) d->exec(QStringLiteral("ROLLBACK TO SAVEPOINT qrnrow"));
        out->errors.append({i, e});
        if (p->events) s_.log().write(e);
        if (maxerrors >= 0 && out->errors.size() > maxerrors) break;
    }
    if (maxerrors >= 0 && out->errors.size() > maxerrors) {
        // The rows that went through are undone as well, hence the count goes back to 0. The empty
        // text returned means that the reasons are in out->errors.
        tx.rollback();
        out->applied = 0;
        return {};
    }
    err = tx.commit();
    if (!err.isEmpty()) out->applied = 0;
    return err;
}

QString Tfrmqrnrdm::call(const QString& method, const QStringList& args, QString* result) {
    if (!s_.loggedIn()) return kNotLoggedIn;
    const QByteArray name = method.toLatin1();
    const RemoteMethod* m = findRemoteMethod(std::string_view(name.constData(), size_t(name.size())));
    MethodBody body = m ? methodBody(m->name) : nullptr;
    if (!body) return QStringLiteral("未知的远程方法: %1").arg(method);
    if (args.size() != m->argc)
        return QStringLiteral("远程方法 %1 需要 %2 个参数,收到 %3 个")
            .arg(method)
            .arg(m->argc)
            .arg(args.size());
    // A method acts for the unit it is given only when the session's user may.
    if (const int u = unitArgument(m->name); u >= 0 && !s_.mayActFor(args[u])) {
        *result = unitRefusal(args[u]);
        // A refused unit is the method's answer in *result, not a failed call, hence the empty
        // return.
        s_.log().write(QStringLiteral("%1: 用户 %2, 方法 %3").arg(*result, s_.userDm(), method));
        return {};
    }
    // The posting and report routines build their own statements; exesql runs the client's text.
    std::optional<db::TrustScope> routine;
    // The scope lasts until the return and so covers the body. For exesql none is made, and the
    // trust stays as connectdb set it, at Client.
    if (db::Database* d = s_.db(); d && m->name != std::string_view("exesql")) routine.emplace(*d, db::Trust::Apply);
    *result = body(s_, args);
    return {};
}

QString Tfrmqrnrdm::password(const wire::PasswordRequest& r, QString* result) {
    if (!s_.loggedIn()) return kNotLoggedIn;
    QString err;
    *result = passwordRoutine(s_, r, &err);
    return err;
}

QString Tfrmqrnrdm::nextval(const QString& name, qint64* value) {
    if (!s_.loggedIn()) return kNotLoggedIn;
    if (name.trimmed().isEmpty()) return QStringLiteral("计数器名称不能为空");
    QString err;
    db::Database* d = database(&err);
    if (!d) return err;
    *value = drawCounter(*d, name, &err);
    if (!err.isEmpty()) {
        s_.log().write(err);
        return err;
    }
    // drawCounter gave no error, but 0 is not a number to hand out: it is taken as a sign that
    // DUAL has no row.
    if (*value == 0) return QStringLiteral("计数器表 DUAL 中没有记录");
    return {};
}

}  // namespace qrn::server
