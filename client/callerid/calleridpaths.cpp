/*
 * Builds one object per caller-ID path around a shared context and hands the main window's calls
 * on to them. The constructor fills in the events and the host; open() adds the settings before it
 * starts what the choice names. It closes everything first, so it may be called again with new
 * settings.
 */
#include "calleridpaths.h"

#include "gxusbpath.h"
#include "modempath.h"
#include "seatpath.h"
#include "serialpath.h"
#include "swindpath.h"
#include "tma4path.h"
#include "uboxpath.h"

namespace qrn::callerid {

// The paths get no QObject parent because the unique_ptr members own them.
CallerIdPaths::CallerIdPaths(CallerIdHost host, QObject* parent) : QObject(parent) {
    ctx_.events = &events_;
    ctx_.host = std::move(host);
    serial_ = std::make_unique<SerialPath>(ctx_, nullptr);
    modem_ = std::make_unique<ModemPath>(ctx_, nullptr);
    seat_ = std::make_unique<SeatPath>(ctx_, nullptr);
    ubox_ = std::make_unique<UboxPath>(ctx_, nullptr);
    swind_ = std::make_unique<SwindPath>(ctx_, nullptr);
    tma4_ = std::make_unique<Tma4Path>(ctx_, nullptr);
    gxusb_ = std::make_unique<GxusbPath>(ctx_, nullptr);
}

CallerIdPaths::~CallerIdPaths() { close(); }

void CallerIdPaths::open(const CallerIdSettings& settings) {
    close();
    ctx_.settings = settings;
    // A choice with no branch below, such as "3", is kept here too but opens nothing.
    opened_ = settings.choice;
    serial_->resetCommopen();
    if (opened_ == QLatin1String("0")) {
        serial_->opencomm();
    } else if (opened_ == QLatin1String("1")) {
        modem_->openmscomm();
    } else if (opened_ == QLatin1String("2")) {
        ubox_->openubox();
        swind_->openswind();
        tma4_->opentma4();
        gxusb_->opengxusb();
    } else if (opened_ == QLatin1String("4")) {
        seat_->startseat();
    }
}

// Runs at the start of open() and on destruction as well, so the close calls also reach paths that
// were not opened.
void CallerIdPaths::close() {
    // Whatever the debug command opened goes too.
    if (serial_->isOpen()) serial_->closecomm();
    modem_->closemscomm();
    swind_->closeswind();
    tma4_->closetma4();
    gxusb_->closegxusb();
    ubox_->closeubox();
    seat_->stopseat();
    opened_.clear();
}

// Uses the settings of the last open() and leaves opened_ alone; close() does not consult opened_,
// so it reaches these paths too.
void CallerIdPaths::debugOpen(const QString& choice) {
    if (choice == QLatin1String("0") && serial_->commopen() == 0)
        serial_->opencomm();
    else if (choice == QLatin1String("1") && serial_->commopen() == 0)
        modem_->openmscomm();
}

void CallerIdPaths::clearModemText() { modem_->clearModemText(); }

void CallerIdPaths::dialback(const QString& dhhm) { ubox_->dialback(dhhm); }

QString CallerIdPaths::seatButtonCaption() { return seat_->buttonCaption(); }

QString CallerIdPaths::toggleSeatOnline(const QString& caption) { return seat_->toggleOnline(caption); }

}  // namespace qrn::callerid
