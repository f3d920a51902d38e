/*
 * Polls the seat rows through the SQL functions lent by the host, reports waiting callers and
 * resets their rows, and switches the seats between online and offline. The builders at the top
 * make the statements; the class runs them with the condition read afresh from the settings on
 * each use. The row itself is the shared state: BZ holds the number until the reset puts '0'
 * there.
 */
#include "seatpath.h"

#include "iclass_qrn.h"
#include "sqltext.h"

namespace qrn::callerid {

namespace {


// A row's field without regard to the case of its name.
QVariant field(const QVariantMap& row, const char* name) {
    // A missing column gives an invalid QVariant, which reads as empty text or 0 further on.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

}  // namespace

QString seatSelectSql(const QString& condition) {
    // The brackets keep an OR inside the condition from bypassing the BZ test, as in DM = '1' OR
    // DM = '2'.
    return QStringLiteral("SELECT BZ, DM, DJ, DJHM FROM QRNBZDM WHERE BZ > '0' AND (%1)").arg(condition);
}

QString seatClearSql(const QString& seat) {
    return QStringLiteral("UPDATE QRNBZDM SET BZ = '0', DJ = 0 WHERE DM = %1").arg(sqlLiteral(seat));
}

QString seatStateSql(const QString& condition) {
    return QStringLiteral("SELECT QYBZ FROM QRNBZDM WHERE (%1)").arg(condition);
}

QString seatOnlineSql(const QString& condition, bool online) {
    // Both values go in through one arg call, so a %1 inside the condition, as in LIKE '%1', is
    // not taken for a placeholder.
    return QStringLiteral("UPDATE QRNBZDM SET QYBZ = %1 WHERE (%2)")
        .arg(sqlLiteral(online ? QStringLiteral("启用") : QStringLiteral("停用")), condition);
}

bool selectsNoSeat(const QString& condition) { return condition.trimmed() == QLatin1String("0"); }

SeatPath::SeatPath(PathContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    timcallid_.setObjectName(QStringLiteral("timcallid"));
    timcallid_.setInterval(1000);
    connect(&timcallid_, &QTimer::timeout, this, &SeatPath::timcallidTimer);
}

void SeatPath::timcallidTimer() {
    // The row is reset after its signal returns. If a handler runs an event loop, a nested tick
    // would still find the row waiting and report the same caller again.
    ReentryGuard guard(inTick_);
    if (!guard || !ctx_.host.openSql) return;
    const QString condition = ctx_.settings.seatCondition();
    QList<QVariantMap> rows;
    if (selectsNoSeat(condition) || !ctx_.host.openSql(seatSelectSql(condition), &rows)) return;
    for (const QVariantMap& row : rows) {
        const QString number = field(row, "BZ").toString().trimmed();
        const QString seat = field(row, "DM").toString().trimmed();
        const qint64 key = field(row, "DJ").toLongLong();
        const QString note =
            field(row, "DJHM").toString().trimmed().size() > 4 ? QStringLiteral("客户已自助下单") : QString();
        // Numbers of up to 5 characters start no call, and their rows are left as they are.
        if (number.size() <= 5) continue;
        emit ctx_.events->incomingNumber(number, key, note);
        if (ctx_.host.exeSql) ctx_.host.exeSql(seatClearSql(seat));
    }
}

QString SeatPath::buttonCaption() {
    const QString condition = ctx_.settings.seatCondition();
    QList<QVariantMap> rows;
    if (!selectsNoSeat(condition) && ctx_.host.openSql && ctx_.host.openSql(seatStateSql(condition), &rows) &&
        !rows.isEmpty()) {
        const QString state = field(rows.first(), "QYBZ").toString().trimmed();
        if (state == QStringLiteral("启用")) return QStringLiteral("上线");
    }
    return QStringLiteral("离线");
}

QString SeatPath::toggleOnline(const QString& caption) {
    // The caption shows the present state, so "上线" asks for the switch to offline.
    const bool goOffline = caption == QStringLiteral("上线");
    if (!ctx_.host.exeSql) return caption;
    const QString r = ctx_.host.exeSql(seatOnlineSql(ctx_.settings.seatCondition(), !goOffline));
    if (r != kResultYes) return caption;
    return goOffline ? QStringLiteral("离线") : QStringLiteral("上线");
}

}  // namespace qrn::callerid
