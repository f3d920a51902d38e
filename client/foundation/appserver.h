#pragma once
// What the client datasets and the data routines need of the application server: the provider
// operations, the remote methods and the key counter. `Midas` is the real connection; tests put
// fakes in its place.
#include <QString>
#include <QStringList>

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
