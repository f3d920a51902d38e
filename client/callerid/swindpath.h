#pragma once
// The USB answering terminal of libswind.so, polled every second by timusb. Its channel states
// are sized from the count the device reports.
#include "swind_api.h"
#include "usbpath.h"

namespace qrn::callerid {

class SwindPath : public UsbPath {
    Q_OBJECT
  public:
    SwindPath(PathContext& ctx, QObject* parent);
    ~SwindPath() override { closeswind(); }

    void open() override { openswind(); }
    void close() override { closeswind(); }
    void openswind();
    void closeswind();

  protected:
    bool bindAll() override;
    void poll() override { timusbTimer(); }

  private:
    void finishopen();
    void timusbTimer();
    // One channel's poll; false when the device failed (-1), which ends the tick.
    bool pollOnHook(int ch);
    bool pollOffHook(int ch);

    struct Api {
        decltype(&::SW_Init) SW_Init = nullptr;
        decltype(&::SW_Free) SW_Free = nullptr;
        decltype(&::SW_SetType) SW_SetType = nullptr;
        decltype(&::SW_GetCount) SW_GetCount = nullptr;
        decltype(&::SW_GetSN) SW_GetSN = nullptr;
        decltype(&::SW_ReceiveCID) SW_ReceiveCID = nullptr;
        decltype(&::SW_CheckOffHook) SW_CheckOffHook = nullptr;
        decltype(&::SW_ReceiveDTMF) SW_ReceiveDTMF = nullptr;
        decltype(&::SW_StartFileRecord) SW_StartFileRecord = nullptr;
        decltype(&::SW_CheckFileRecordEnd) SW_CheckFileRecordEnd = nullptr;
        decltype(&::SW_StopFileRecord) SW_StopFileRecord = nullptr;
    } api_;
    QTimer settle_;  // the device's second between SW_SetType and the first count
};

}  // namespace qrn::callerid
