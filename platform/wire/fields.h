#pragma once
// Reading the fields of a request or response map with checks of presence and type. Every reader
// returns false on the first fault and keeps a text for the operator, e.g. `missing field "provider"`
// or `field "packet" must be an integer`. A null counts as absent for the optional readers.
#include <QCborArray>
#include <QCborMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qrn::wire {

class Fields {
  public:
    // context, when given, prefixes every error ("change 2: missing field \"kind\"").
    explicit Fields(const QCborMap& map, QString context = {});

    bool text(QLatin1String key, QString* out);
    bool optionalText(QLatin1String key, QString* out, bool* present = nullptr);
    bool integer(QLatin1String key, qint64* out);
    bool optionalInteger(QLatin1String key, qint64* out, qint64 fallback);
    // An integer that must fit into int.
    bool integer(QLatin1String key, int* out);
    bool optionalInteger(QLatin1String key, int* out, int fallback);
    bool boolean(QLatin1String key, bool* out);
    bool list(QLatin1String key, QCborArray* out);
    bool textList(QLatin1String key, QStringList* out);
    // Any wire value, null included (see decodeValue).
    bool value(QLatin1String key, QVariant* out);
    // A map of text keys to wire values.
    bool optionalValues(QLatin1String key, QVariantMap* out, bool* present = nullptr);
    bool values(QLatin1String key, QVariantMap* out);

    const QString& error() const { return error_; }
    // ok, with error() handed to *error when ok is false: `return f.done(f.text(...) && ..., error);`
    bool done(bool ok, QString* error) const;

  private:
    bool has(QLatin1String key) const;
    // The value of a present field that passes is; else false with the error.
    bool get(QLatin1String key, bool (QCborValue::*is)() const, const char* what, QCborValue* out);
    bool missing(QLatin1String key);
    bool wrongType(QLatin1String key, const char* what);
    bool fail(const QString& text);
    bool narrow(QLatin1String key, qint64 v, int* out);

    QCborMap map_;
    QString context_;
    QString error_;
};

// Element i of a list that must hold maps; *context becomes "<what> <i>" for the errors about it.
bool mapElement(const QCborArray& list, qsizetype i, const char* what, QCborMap* out, QString* context,
                QString* error);

}  // namespace qrn::wire
