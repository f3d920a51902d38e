#pragma once
// Tfrmqrnrdm: the one object a server process offers its client — the dataset providers
// (open with the client's SELECT, apply edited rows by XH) and the nine remote methods.
// Transport-free: the wire adapter turns requests into these calls.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <memory>

#include "database.h"
#include "requests.h"
#include "results.h"
#include "session.h"

namespace qrn::server {

using OpenResult = wire::OpenResult;
using RowChange = wire::Change;
using ApplyResult = wire::ApplyResult;

// Refusal text of every request but the login before a login has succeeded.
inline const QString kNotLoggedIn = QStringLiteral("尚未登录,请先登录系统。");

class Tfrmqrnrdm {
  public:
    explicit Tfrmqrnrdm(Session& s) : s_(s) {}

    // Each returns an empty text on success, else the error for the operator.
    // open and fetch hand their rows to rows; open fills the columns, more and cursor of out (its rows
    // stay empty).
    QString open(const QString& provider, const QString& sql, bool hasSql, const QVariantMap& params,
                 int packet, db::RowSink& rows, OpenResult* out);
    QString fetch(qint64 cursor, int packet, db::RowSink& rows, bool* more);
    QString close(qint64 cursor);
    QString apply(const QString& provider, const QString& sql, int maxerrors,
                  const QVector<RowChange>& changes, ApplyResult* out);
    // A failed call (unknown method, wrong argument count, no login) gives an error text;
    // otherwise *result holds the method's own result text.
    QString call(const QString& method, const QStringList& args, QString* result);
    QString nextval(const QString& name, qint64* value);
    // The staff password routines (passwords.h); needs a login.
    QString password(const wire::PasswordRequest& r, QString* result);

    Session& session() { return s_; }

  private:
    QString login(const QVariantMap& params, db::RowSink& rows, OpenResult* out);
    QString readAll(std::unique_ptr<db::Cursor> c, int packet, db::RowSink& rows, OpenResult* out);
    QString applyOne(const QString& table, const QStringList& cols, bool ldzlGuard, const RowChange& ch);
    db::Database* database(QString* error);

    Session& s_;
    QHash<qint64, std::shared_ptr<db::Cursor>> cursors_;
    qint64 nextCursor_ = 1;
    QHash<QString, QStringList> columnCache_;
};

// The table named first after FROM in a SELECT text (upper case), or empty.
QString firstTableAfterFrom(const QString& sql);

}  // namespace qrn::server
