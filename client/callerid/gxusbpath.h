/*
 * Adapts one card driver to the UsbPath interface: open, close and poll forward to methods named
 * after the card, and the driver's functions are reached through the pointers in api_. Those
 * pointers are null in a new object, so nothing may be called through them before the library is
 * loaded and bound.
 */
#pragma once
// The multi-channel telephone card of libGxUsb.so, polled for one message per tick by
// timguanxinusb. At most 32 channels are served; every call is recorded.
#include "gxusb_api.h"
#include "usbpath.h"

namespace qrn::callerid {

class GxusbPath : public UsbPath {
    Q_OBJECT
  public:
    static constexpr int maxChannels = 32;
    static constexpr int maxDigits = 100;

    GxusbPath(PathContext& ctx, QObject* parent);
    // Closes here because virtual calls made from the base destructor no longer reach this class.
    // An explicit close() may already have run, so closegxusb must accept a second call.
    ~GxusbPath() override { closegxusb(); }

    void open() override { opengxusb(); }
    void close() override { closegxusb(); }
    void opengxusb();
    void closegxusb();
    // Type of a channel as the card reported it at opening.
    int channelType(int ch) const { return types_.at(static_cast<size_t>(ch)); }

  protected:
    bool bindAll() override;
    void poll() override { timguanxinusbTimer(); }

  private:
    void timguanxinusbTimer();
    void arm(int ch);
    void callerNumber(int ch, const char* buffer);

    // Taking each type from the header's declaration keeps pointer and function signatures the
    // same. The leading :: is needed because the member hides the global function of that name.
    struct Api {
        decltype(&::GX_InitializeSystem) GX_InitializeSystem = nullptr;
        decltype(&::GX_GetTotalVoiceChannel) GX_GetTotalVoiceChannel = nullptr;
        decltype(&::GX_GetChannelType) GX_GetChannelType = nullptr;
        decltype(&::GX_OpenChannel) GX_OpenChannel = nullptr;
        decltype(&::GX_CloseChannel) GX_CloseChannel = nullptr;
        decltype(&::GX_StopAllOperate) GX_StopAllOperate = nullptr;
        decltype(&::GX_StartDetectCallerID) GX_StartDetectCallerID = nullptr;
        decltype(&::GX_TrunkHookOn) GX_TrunkHookOn = nullptr;
        decltype(&::GX_StopRecordVoice) GX_StopRecordVoice = nullptr;
        decltype(&::GX_StartDetectDTMF) GX_StartDetectDTMF = nullptr;
        decltype(&::GX_CloseSystem) GX_CloseSystem = nullptr;
        decltype(&::GX_GetMessageForWindows) GX_GetMessageForWindows = nullptr;
        decltype(&::GX_GetFskCallerID) GX_GetFskCallerID = nullptr;
        decltype(&::GX_GetDTMFCallerID) GX_GetDTMFCallerID = nullptr;
        decltype(&::GX_GetDTMFKey) GX_GetDTMFKey = nullptr;
        decltype(&::GX_StartRecordWaveFile) GX_StartRecordWaveFile = nullptr;
    } api_;
    bool initialised_ = false;
    // Indexed by channel. channelType reads it with at(), so an index past the end throws
    // std::out_of_range, and so does a negative one, which the cast turns into a huge value.
    std::vector<int> types_;
};

}  // namespace qrn::callerid
