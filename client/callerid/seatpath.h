#pragma once
// Path "4", seat mode: an outside telephone system writes the waiting caller into this station's
// seat rows of QRNBZDM (selected by the condition in "座席号码"), which timcallid polls every second.
#include <QTimer>

#include "pathcontext.h"

namespace qrn::callerid {

// SQL of the seat rows. The condition is the station's own setting, a piece of SQL by design; the
// seat code read from a row goes in as a quoted literal.
QString seatSelectSql(const QString& condition);
QString seatClearSql(const QString& seat);
QString seatStateSql(const QString& condition);
QString seatOnlineSql(const QString& condition, bool online);
// "0" (the default) selects no seat row; such a condition is never sent to the database.
bool selectsNoSeat(const QString& condition);

class SeatPath : public QObject {
    Q_OBJECT
  public:
    SeatPath(PathContext& ctx, QObject* parent);

    void startseat() { timcallid_.start(); }
    void stopseat() { timcallid_.stop(); }
    bool isRunning() const { return timcallid_.isActive(); }
    void timcallidTimer();

    // Caption of the seat button btntelonline at start-up: "上线" when the first seat row's QYBZ is
    // "启用", "离线" otherwise.
    QString buttonCaption();
    // btntelonlineClick: "上线" sets the seats offline, anything else online; returns the new
    // caption, or the old one when the server did not answer "Y".
    QString toggleOnline(const QString& caption);

  private:
    PathContext& ctx_;
    QTimer timcallid_;
    bool inTick_ = false;
};

}  // namespace qrn::callerid
