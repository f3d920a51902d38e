#pragma once
// Stand-ins for the application server and the operator: a server that answers from tables
// given by the test and records what it was sent, and a messenger that records every message
// and answers questions from a queue.
#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>

#include "appserver.h"
#include "messenger.h"

namespace qrn::client::test {

struct Table {
    QVector<wire::Column> columns;
    QVector<QVariantList> rows;
};

// A table from "NAME:type" column texts ("XH:float", "BM" is text).
Table table(const QStringList& columns, const QVector<QVariantList>& rows);

class FakeServer : public AppServer {
  public:
    // Answer for an open: the table of the first key that the SQL text (or the provider, for
    // providers without SQL) contains; an unknown one is refused.
    QMap<QString, Table> tables;
    // Overrides of the answers; return false after setting fail().
    std::function<bool(const wire::OpenRequest&, wire::OpenResult*)> onOpen;
    std::function<bool(const wire::ApplyRequest&, wire::ApplyResult*)> onApply;
    std::function<QString(const QString& method, const QStringList& args)> onCall;
    std::function<qint64(const QString& name)> onNextval;

    QList<wire::OpenRequest> opens;
    QList<wire::ApplyRequest> applies;
    QList<QPair<QString, QStringList>> calls;
    QStringList nextvals;
    QList<qint64> closedCursors;
    qint64 counter = 1000;

    // The next operation fails this way.
    void failNext(RemoteFailure f, const QString& text) {
        nextFailure_ = f;
        nextError_ = text;
    }
    bool fail(RemoteFailure f, const QString& text) {
        failure_ = f;
        error_ = text;
        return false;
    }

    bool open(const wire::OpenRequest& r, wire::OpenResult* out) override;
    bool fetch(qint64 cursor, int packet, wire::FetchResult* out) override;
    bool close(qint64 cursor) override;
    bool apply(const wire::ApplyRequest& r, wire::ApplyResult* out) override;
    bool call(const QString& method, const QStringList& args, QString* result) override;
    bool nextval(const QString& name, qint64* value) override;
    RemoteFailure failure() const override { return failure_; }
    QString error() const override { return error_; }

  private:
    bool takeFailure();
    RemoteFailure failure_ = RemoteFailure::None;
    QString error_;
    RemoteFailure nextFailure_ = RemoteFailure::None;
    QString nextError_;
    QMap<qint64, QPair<QVector<QVariantList>, int>> cursors_;  // rows and position
    qint64 nextCursor_ = 1;
};

struct Shown {
    QString text;
    int seconds;
    QString kind;
};

class FakeMessenger : public Messenger {
  public:
    QList<Shown> shown;
    QStringList questions;  // caption + ": " + text
    QStringList errors;
    QStringList infos;      // infobox texts
    QList<bool> answers;    // askyesno answers, "no" when empty
    QList<QString> inputs;  // inputquery answers; cancelled when empty

    void showmsg(const QString& text, int seconds, const QString& kind) override {
        shown.append({text, seconds, kind});
    }
    bool askyesno(const QString& text, const QString& caption) override {
        questions << caption + QStringLiteral(": ") + text;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void errorbox(const QString& text) override { errors << text; }
    void infobox(const QString& text) override { infos << text; }
    bool inputquery(const QString&, const QString&, QString* value) override {
        if (inputs.isEmpty()) return false;
        *value = inputs.takeFirst();
        return true;
    }
    QStringList texts() const {
        QStringList t;
        for (const auto& s : shown) t << s.text;
        return t;
    }
};

// The values of PCERRORLOG.INI in folder, in the order of the file.
QStringList errorLogValues(const QString& folder);

// Installs a FakeMessenger for the lifetime of the object and forgets earlier end requests.
class MessengerScope {
  public:
    MessengerScope() {
        setMessenger(&m);
        resetProgramEnd();
    }
    ~MessengerScope() {
        setMessenger(nullptr);
        resetProgramEnd();
    }
    FakeMessenger m;
};

}  // namespace qrn::client::test
