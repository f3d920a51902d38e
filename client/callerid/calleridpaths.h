#pragma once
// The caller-ID paths of one desk client, opened and closed by the main window as "来电选择" asks:
// "0" the serial caller-ID box, "1" the voice modem, "2" the four USB box libraries, "4" seat mode.
// The main window connects to events() and lends the key counter, its call-busy flag and, for
// seat mode, its SQL routines (CallerIdHost).
#include <QObject>
#include <memory>

#include "callerevents.h"
#include "callerhost.h"
#include "callersettings.h"
#include "pathcontext.h"

namespace qrn::callerid {

class SerialPath;
class ModemPath;
class SeatPath;
class UboxPath;
class SwindPath;
class Tma4Path;
class GxusbPath;
class UsbPath;

class CallerIdPaths : public QObject {
    Q_OBJECT
  public:
    explicit CallerIdPaths(CallerIdHost host, QObject* parent = nullptr);
    ~CallerIdPaths() override;

    CallerEvents* events() { return &events_; }

    // Start-up: opens the path of settings.choice ("2": phonic_ubox, swind, TmA4DrvM, GxUsb in
    // this order, each on its own; a missing library leaves its path closed without a word; "4"
    // starts the seat poll).
    void open(const CallerIdSettings& settings);
    // Shutdown: closes what open() opened ("2": swind, TmA4DrvM, GxUsb, phonic_ubox in this order).
    void close();
    // Menu "来电调试" with "来电选择" read with an empty default: "0" opens the serial path unless
    // it was opened before, "1" (re)opens the modem.
    void debugOpen(const QString& choice);
    // newcall's first steps clear the modem's receive text.
    void clearModemText();
    // Call-list menu "拨号" with the row's DHHM (phonic_ubox only).
    void dialback(const QString& dhhm);
    // Seat button btntelonline: its caption at start-up and after a click.
    QString seatButtonCaption();
    QString toggleSeatOnline(const QString& caption);

    const QString& openedChoice() const { return opened_; }
    SerialPath& serial() { return *serial_; }
    ModemPath& modem() { return *modem_; }
    SeatPath& seat() { return *seat_; }
    UboxPath& ubox() { return *ubox_; }
    SwindPath& swind() { return *swind_; }
    Tma4Path& tma4() { return *tma4_; }
    GxusbPath& gxusb() { return *gxusb_; }

  private:
    CallerEvents events_;
    PathContext ctx_;
    QString opened_;
    std::unique_ptr<SerialPath> serial_;
    std::unique_ptr<ModemPath> modem_;
    std::unique_ptr<SeatPath> seat_;
    std::unique_ptr<UboxPath> ubox_;
    std::unique_ptr<SwindPath> swind_;
    std::unique_ptr<Tma4Path> tma4_;
    std::unique_ptr<GxusbPath> gxusb_;
};

}  // namespace qrn::callerid
