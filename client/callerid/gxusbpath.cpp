#include "gxusbpath.h"

#include <algorithm>

#include "gbkencode.h"
#include "gbktext.h"

namespace qrn::callerid {

GxusbPath::GxusbPath(PathContext& ctx, QObject* parent)
    : UsbPath(QStringLiteral("GxUsb"), QStringLiteral("libGxUsb.so"), ctx, 200, parent) {
    timer().setObjectName(QStringLiteral("timguanxinusb"));
}

bool GxusbPath::bindAll() {
    return lib_.bind(api_.GX_InitializeSystem, "GX_InitializeSystem") &&
           lib_.bind(api_.GX_GetTotalVoiceChannel, "GX_GetTotalVoiceChannel") &&
           lib_.bind(api_.GX_GetChannelType, "GX_GetChannelType") &&
           lib_.bind(api_.GX_OpenChannel, "GX_OpenChannel") &&
           lib_.bind(api_.GX_CloseChannel, "GX_CloseChannel") &&
           lib_.bind(api_.GX_StopAllOperate, "GX_StopAllOperate") &&
           lib_.bind(api_.GX_StartDetectCallerID, "GX_StartDetectCallerID") &&
           lib_.bind(api_.GX_TrunkHookOn, "GX_TrunkHookOn") &&
           lib_.bind(api_.GX_StopRecordVoice, "GX_StopRecordVoice") &&
           lib_.bind(api_.GX_StartDetectDTMF, "GX_StartDetectDTMF") &&
           lib_.bind(api_.GX_CloseSystem, "GX_CloseSystem") &&
           lib_.bind(api_.GX_GetMessageForWindows, "GX_GetMessageForWindows") &&
           lib_.bind(api_.GX_GetFskCallerID, "GX_GetFskCallerID") &&
           lib_.bind(api_.GX_GetDTMFCallerID, "GX_GetDTMFCallerID") &&
           lib_.bind(api_.GX_GetDTMFKey, "GX_GetDTMFKey") &&
           lib_.bind(api_.GX_StartRecordWaveFile, "GX_StartRecordWaveFile");
}

void GxusbPath::opengxusb() {
    if (state() == 0 || !loadLibrary()) return;
    timer().stop();
    initialised_ = false;
    if (api_.GX_InitializeSystem() != 0) {
        closegxusb();
        return;
    }
    initialised_ = true;
    const int count = std::min<int>(api_.GX_GetTotalVoiceChannel(), maxChannels);
    types_.assign(static_cast<size_t>(std::max(count, 0)), GX_CHANNEL_UNSET);
    resizeLines(count);
    for (int ch = 0; ch < count; ++ch) {
        types_[static_cast<size_t>(ch)] = api_.GX_GetChannelType(ch);
        if (types_[static_cast<size_t>(ch)] == GX_CHANNEL_UNSET) continue;
        api_.GX_OpenChannel(ch);
        api_.GX_StartDetectDTMF(ch, 0);
        api_.GX_StartDetectCallerID(ch);
    }
    if (count > 0)
        timer().start();
    else
        closegxusb();
}

void GxusbPath::closegxusb() {
    if (state() != 0) return;
    if (initialised_) {
        for (int ch = 0; ch < channelCount(); ++ch) {
            api_.GX_StopAllOperate(ch);
            api_.GX_CloseChannel(ch);
        }
        api_.GX_CloseSystem();
        initialised_ = false;
    }
    types_.clear();
    unloadLibrary();
}

void GxusbPath::arm(int ch) {
    const int type = channelType(ch);
    if (type == GX_CHANNEL_TRUNK || type == GX_CHANNEL_MIXED) api_.GX_TrunkHookOn(ch);
    api_.GX_StopAllOperate(ch);
    api_.GX_StartDetectDTMF(ch, 0);
    api_.GX_StartDetectCallerID(ch);
}

void GxusbPath::callerNumber(int ch, const char* buffer) {
    const QString number =
        fromGbk(QByteArray(buffer, static_cast<qsizetype>(strnlen(buffer, GX_TEXT_BUFFER - 1)))).trimmed();
    showNumber(number);
    incoming(ch, number);
}

void GxusbPath::timguanxinusbTimer() {
    GX_MESSAGE msg{};
    if (api_.GX_GetMessageForWindows(10, &msg) != 0) return;
    const int ch = msg.channel;
    if (!hasLine(ch)) return;  // a channel beyond the ones served
    switch (msg.code) {
        case GX_MSG_LINE_RESET:
        case GX_MSG_LINE_RESET2:
            arm(ch);
            return;
        case GX_MSG_FSK_CALLERID: {
            char dateTime[GX_TEXT_BUFFER] = {}, number[GX_TEXT_BUFFER] = {}, name[GX_TEXT_BUFFER] = {};
            api_.GX_GetFskCallerID(ch, dateTime, number, name);
            api_.GX_StartDetectCallerID(ch);
            callerNumber(ch, number);
            return;
        }
        case GX_MSG_DTMF_CALLERID: {
            char number[GX_TEXT_BUFFER] = {};
            if (api_.GX_GetDTMFCallerID(ch, number) == 0) callerNumber(ch, number);
            return;
        }
        case GX_MSG_DTMF_KEY: {
            QString digits = line(ch).outnumber;
            char key[2] = {};
            while (digits.size() < maxDigits && api_.GX_GetDTMFKey(ch, 1, key) == 0)
                digits += QLatin1Char(key[0]);
            keys(ch, digits);
            return;
        }
        case GX_MSG_OFFHOOK: {
            lineAt(ch).outnumber.clear();
            setHook(ch, true);
            const QString file = recordingFile(ch);
            api_.GX_StartRecordWaveFile(ch, toGbk(file).constData(), 0, -1, 35);
            return;
        }
        case GX_MSG_ONHOOK: {
            QString digits = line(ch).outnumber;
            api_.GX_StopRecordVoice(ch);
            if (digits.startsWith(QLatin1Char('D'))) digits.clear();
            setHook(ch, false);
            hangUp(ch, digits);
            return;
        }
        default:
            return;
    }
}

}  // namespace qrn::callerid
