#pragma once
// What the client datasets and the data routines need of the application server: the provider
// operations, the remote methods and the key counter. `Midas` is the real connection; tests put
// fakes in its place.
#include <QString>
#include <QStringList>
#include <functional>

#include "requests.h"
#include "results.h"

namespace qrn::client {

enum class RemoteFailure {
    None,
    Connection,  // no connection, or it was lost: a network failure
    Refused,     // the server answered with an error (bad SQL, a refusal)
};

class AppServer {
  public:
    virtual ~AppServer() = default;
    // Each false with failure() and error() set.
    virtual bool open(const wire::OpenRequest& r, wire::OpenResult* out) = 0;
    virtual bool fetch(qint64 cursor, int packet, wire::FetchResult* out) = 0;
    // A page of rows as fetched: decoding it (on any thread) gives its rows, or false with the
    // reason when they break the protocol.
    using FetchedPage = std::function<bool(wire::FetchResult* out, QString* error)>;
    // Every remaining page of cursor, handed to page() in order; false when a fetch failed (the
    // pages before it stay handed over). The connection asks for the next page before the current
    // one is decoded.
    virtual bool fetchRest(qint64 cursor, int packet, const std::function<void(FetchedPage&&)>& page) {
        for (;;) {
            wire::FetchResult res;
            if (!fetch(cursor, packet, &res)) return false;
            const bool more = res.more;
            page([res = std::move(res)](wire::FetchResult* out, QString*) mutable {
                *out = std::move(res);
                return true;
            });
            if (!more) return true;
        }
    }
    virtual bool close(qint64 cursor) = 0;
    virtual bool apply(const wire::ApplyRequest& r, wire::ApplyResult* out) = 0;
    // A remote method of Iclass_qrn by name, with text arguments.
    virtual bool call(const QString& method, const QStringList& args, QString* result) = 0;
    virtual bool nextval(const QString& name, qint64* value) = 0;
    // A staff password routine of the server (the "password" op); *result "Y", "N" or a message.
    virtual bool password(const wire::PasswordRequest& r, QString* result) {
        (void)r;
        (void)result;
        return false;
    }
    // The operator's password was changed: a later automatic login uses the new one.
    virtual void loginPasswordChanged(const QString& password) { (void)password; }
    // Of the last operation.
    virtual RemoteFailure failure() const = 0;
    virtual QString error() const = 0;
};

}  // namespace qrn::client
