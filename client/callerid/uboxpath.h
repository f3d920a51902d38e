#pragma once
// The one-line caller-ID box of libphonic_ubox.so. The library calls uboxevent on a thread of its
// own; uboxevent only queues the event, and the main thread handles the queue in order (at once
// through a queued call, and at every tick of timfihousb). The queue replaces the single hand-over
// value of older builds, which lost a number when the hang-up came before the timer took it.
#include <QMutex>
#include <QQueue>

#include "phonic_ubox_api.h"
#include "usbpath.h"

namespace qrn::callerid {

class UboxPath : public UsbPath {
    Q_OBJECT
  public:
    UboxPath(PathContext& ctx, QObject* parent);
    ~UboxPath() override;

    void open() override { openubox(); }
    void close() override { closeubox(); }
    void openubox();
    void closeubox();
    // Menu "拨号" of the call list with the row's DHHM: dials the number on the lifted handset.
    void dialback(const QString& dhhm);
    // "1" while the handset is lifted.
    const QString& offhook() const { return offhook_; }

    // The callback handed to ubox_open.
    static void uboxevent(intptr_t handle, int event, intptr_t param, intptr_t, intptr_t, intptr_t);

  protected:
    bool bindAll() override;
    void poll() override { timfihousbTimer(); }

  private:
    struct Event {
        intptr_t handle;
        int id;
        QString text;  // the number of event 21, the key of event 22
    };
    void timfihousbTimer();
    void handle(const Event& ev);
    void senddtmf(const QString& number);

    struct Api {
        decltype(&::ubox_open) ubox_open = nullptr;
        decltype(&::ubox_open_logfile) ubox_open_logfile = nullptr;
        decltype(&::ubox_close) ubox_close = nullptr;
        decltype(&::ubox_record_file) ubox_record_file = nullptr;
        decltype(&::ubox_stop_record) ubox_stop_record = nullptr;
        decltype(&::ubox_get_product_ID) ubox_get_product_ID = nullptr;
        decltype(&::ubox_soft_hook_off) ubox_soft_hook_off = nullptr;
        decltype(&::ubox_send_dtmf) ubox_send_dtmf = nullptr;
    } api_;

    intptr_t device_handle_ = 0;
    QString offhook_ = QStringLiteral("0");
    QMutex mutex_;  // guards queue_ between the library's thread and the main thread
    QQueue<Event> queue_;
};

}  // namespace qrn::callerid
