#pragma once
// The two-channel telephone box of libTmA4DrvM.so, polled for events by timquanovausb. Every call
// is recorded; each channel keeps its own recording handle, so that a call on one channel never
// stops the recording of the other.
#include "tma4drvm_api.h"
#include "usbpath.h"

namespace qrn::callerid {

class Tma4Path : public UsbPath {
    Q_OBJECT
  public:
    Tma4Path(PathContext& ctx, QObject* parent);
    ~Tma4Path() override { closetma4(); }

    void open() override { opentma4(); }
    void close() override { closetma4(); }
    void opentma4();
    void closetma4();

  protected:
    bool bindAll() override;
    void poll() override { timquanovausbTimer(); }

  private:
    void timquanovausbTimer();
    void handle(int ch, int code, const QString& text);
    void stopRecording(int ch);

    struct Api {
        decltype(&::TV_InitializeEX) TV_InitializeEX = nullptr;
        decltype(&::TV_GetChannels) TV_GetChannels = nullptr;
        decltype(&::TV_SetDTMFParam) TV_SetDTMFParam = nullptr;
        decltype(&::TV_SetCheckDTMFLevel) TV_SetCheckDTMFLevel = nullptr;
        decltype(&::TV_EnableEchoCanceller) TV_EnableEchoCanceller = nullptr;
        decltype(&::TV_GetEvent) TV_GetEvent = nullptr;
        decltype(&::TV_StartRecordFile) TV_StartRecordFile = nullptr;
        decltype(&::TV_StopRecordFile) TV_StopRecordFile = nullptr;
        decltype(&::TV_Disable) TV_Disable = nullptr;
    } api_;
    bool initialised_ = false;
    std::vector<int> handles_;  // recording handle per channel, -1 = none
};

}  // namespace qrn::callerid
