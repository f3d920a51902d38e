#pragma once
// Kinds of the values that rows hold (the wire protocol's types as QVariant).
#include <QVariant>

namespace qrn {

// An integer or floating value (a boolean counts when withBool).
inline bool isNumberValue(const QVariant& v, bool withBool = false) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        case QMetaType::Bool:
            return withBool;
        default:
            return false;
    }
}

inline bool isDateValue(const QVariant& v) {
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

}  // namespace qrn
