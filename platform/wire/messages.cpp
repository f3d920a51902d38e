/*
 * Builds response envelopes, as a map or straight into CBOR, and checks the envelope of requests.
 */
#include "messages.h"

#include "cborwriter.h"
#include "fields.h"

namespace qrn::wire {

QCborMap makeResponse(qint64 id, const QCborMap& fields) {
    QCborMap r;
    r.insert(QLatin1String("id"), id);
    r.insert(QLatin1String("ok"), true);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString key = it.key().toString();
        // The id and ok set above win; insert() would otherwise replace them with the result's
        // own.
        if (key != QLatin1String("id") && key != QLatin1String("ok")) r.insert(it.key(), it.value());
    }
    return r;
}

void writeResponseHead(CborWriter& w, qint64 id, int fieldCount) {
    // The head counts id and ok too: 3 result fields make a map of 5.
    w.startMap(quint64(fieldCount) + 2);
    w.text(u"id");
    w.integer(id);
    w.text(u"ok");
    w.boolean(true);
}

QCborMap makeError(qint64 id, const QString& text) {
    QCborMap r;
    r.insert(QLatin1String("id"), id);
    r.insert(QLatin1String("ok"), false);
    r.insert(QLatin1String("error"), text);
    return r;
}

bool parseEnvelope(const QCborMap& request, qint64* id, QString* op, QString* error) {
    Fields f(request);
    *id = 0;
    qint64 v = 0;
    if (!f.integer(QLatin1String("id"), &v)) {
        *error = f.error();
        return false;
    }
    // *id is still 0 here, so a negative id is not echoed in the error response.
    if (v < 0) {
        *error = QStringLiteral("field \"id\" must be an unsigned integer");
        return false;
    }
    *id = v;
    if (!f.text(QLatin1String("op"), op)) {
        *error = f.error();
        return false;
    }
    return true;
}

}  // namespace qrn::wire
