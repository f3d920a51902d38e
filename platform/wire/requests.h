#pragma once
// The requests of the operations: one struct each, a parser for the server (false with a text for
// the operator on a missing or mistyped field) and a builder for the client. Builders set "op";
// the client adds "id".
#include <QCborMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

namespace qrn::wire {

struct HelloRequest {
    QString client;
};

struct OpenRequest {
    QString provider;
    QString sql;
    bool hasSql = false;  // "sql" is absent for the providers that run their own statement
    QVariantMap params;
    int packet = -1;  // rows per packet; -1 = all
};

struct FetchRequest {
    qint64 cursor = 0;
    int packet = -1;
};

struct CloseRequest {
    qint64 cursor = 0;
};

enum class ChangeKind { Insert, Update, Delete };

struct Change {
    ChangeKind kind = ChangeKind::Update;
    QVariant xh;         // the XH the row was read with; for an insert its new XH
    QVariantMap values;  // insert: every column; update: the changed ones; delete: empty
};

struct ApplyRequest {
    QString provider;
    QString sql;  // the SELECT the rows were read with
    int maxerrors = 0;
    QVector<Change> changes;
};

struct CallRequest {
    QString method;
    QStringList args;
};

struct NextvalRequest {
    QString name;
};

// The staff password routines of the server (docs/protocol.md): "verifyadmin" (password),
// "change" (password = the old one, newPassword), "set" (xh of the staff row, newPassword),
// "upgrade" (no fields).
struct PasswordRequest {
    QString action;
    QString password;
    QString newPassword;
    qint64 xh = 0;
};

QString changeKindName(ChangeKind k);

bool parseHello(const QCborMap& m, HelloRequest* r, QString* error);
bool parseOpen(const QCborMap& m, OpenRequest* r, QString* error);
bool parseFetch(const QCborMap& m, FetchRequest* r, QString* error);
bool parseClose(const QCborMap& m, CloseRequest* r, QString* error);
bool parseApply(const QCborMap& m, ApplyRequest* r, QString* error);
bool parseCall(const QCborMap& m, CallRequest* r, QString* error);
bool parseNextval(const QCborMap& m, NextvalRequest* r, QString* error);
bool parsePassword(const QCborMap& m, PasswordRequest* r, QString* error);

QCborMap buildHello(const HelloRequest& r);
QCborMap buildOpen(const OpenRequest& r);
QCborMap buildFetch(const FetchRequest& r);
QCborMap buildClose(const CloseRequest& r);
QCborMap buildApply(const ApplyRequest& r);
QCborMap buildCall(const CallRequest& r);
QCborMap buildNextval(const NextvalRequest& r);
QCborMap buildPassword(const PasswordRequest& r);

}  // namespace qrn::wire
