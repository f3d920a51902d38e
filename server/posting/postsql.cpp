#include "postsql.h"

#include "qrndates.h"

namespace qrn::server {

db::Database* connection(Session& s, QString* error) {
    db::Database* d = s.db();
    if (!d) {
        *error = QStringLiteral("数据库未连接");
        return nullptr;
    }
    if (!d->isOpen()) *error = d->reopen();
    return error->isEmpty() ? d : nullptr;
}

QVariant hhParam(const QString& hh) {
    bool ok = false;
    const double v = hh.trimmed().toDouble(&ok);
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
    return dateToDay(QDate::fromString(v.toString().left(10), Qt::ISODate));
}

double num(const QVariant& v) {
    if (v.isNull()) return 0;
    return v.toDouble();
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

void logMissingDayRow(Session& s, const QString& dh, const QString& day, const QString& spcode,
                      const QString& jylx) {
    s.log().write(QStringLiteral("日报表没有此产品的记录,未记入日报表: 单位=%1 日期=%2 产品=%3 业务类型=%4")
                      .arg(dh, day, spcode, jylx));
}

}  // namespace qrn::server
