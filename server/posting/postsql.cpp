/*
 * Turns booking text into bound SQL values, reads database dates back as day text, and logs
 * bookings that changed no day-book row.
 */
#include "postsql.h"

#include "qrndates.h"

namespace qrn::server {

QVariant hhParam(const QString& hh) {
    bool ok = false;
    const double v = hh.trimmed().toDouble(&ok);
    // Trimming serves the number test alone; other text is bound with its spaces.
    return ok ? QVariant(v) : QVariant(hh);
}

QVariant dateParam(const QString& day) {
    const QDate d = dayToDate(day.trimmed());
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

QString dayOf(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDate) return dateToDay(v.toDate());
    if (v.metaType().id() == QMetaType::QDateTime) return dateToDay(v.toDateTime().date());
    // Keeps the date part when ISO text also carries a time.
    return dateToDay(QDate::fromString(v.toString().left(10), Qt::ISODate));
}

void logMissingDayRow(Session& s, const QString& dh, const QString& day, const QString& spcode,
                      const QString& jylx) {
    s.log().write(QStringLiteral("日报表没有此产品的记录,未记入日报表: 单位=%1 日期=%2 产品=%3 业务类型=%4")
                      .arg(dh, day, spcode, jylx));
}

}  // namespace qrn::server
