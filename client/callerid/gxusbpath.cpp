/*
 * Serves the channels of a GxUsb box by polling. opengxusb() loads the library, starts detection
 * on the channels in use and starts the timer; a tick takes at most one message and turns it into
 * a caller number, dialled digits or a hook change through the base class. closegxusb() undoes
 * this and also cleans up after a failed start.
 */
#include "gxusbpath.h"

#include <algorithm>

#include "gbkencode.h"
#include "gbktext.h"

namespace qrn::callerid {

GxusbPath::GxusbPath(PathContext& ctx, QObject* parent)
    : UsbPath(QStringLiteral("GxUsb"), QStringLiteral("libGxUsb.so"), ctx, 200, parent) {
    timer().setObjectName(QStringLiteral("timguanxinusb"));
}

// The chain stops at the first function the library lacks, so true means that every pointer in the
// list is set.
bool GxusbPath::bindAll() {
    return QRN_BIND(lib_, api_, GX_InitializeSystem) && QRN_BIND(lib_, api_, GX_GetTotalVoiceChannel) &&
           QRN_BIND(lib_, api_, GX_GetChannelType) && QRN_BIND(lib_, api_, GX_OpenChannel) &&
           QRN_BIND(lib_, api_, GX_CloseChannel) && QRN_BIND(lib_, api_, GX_StopAllOperate) &&
           QRN_BIND(lib_, api_, GX_StartDetectCallerID) && QRN_BIND(lib_, api_, GX_TrunkHookOn) &&
           QRN_BIND(lib_, api_, GX_StopRecordVoice) && QRN_BIND(lib_, api_, GX_StartDetectDTMF) &&
           QRN_BIND(lib_, api_, GX_CloseSystem) && QRN_BIND(lib_, api_, GX_GetMessageForWindows) &&
           QRN_BIND(lib_, api_, GX_GetFskCallerID) && QRN_BIND(lib_, api_, GX_GetDTMFCallerID) &&
           QRN_BIND(lib_, api_, GX_GetDTMFKey) && QRN_BIND(lib_, api_, GX_StartRecordWaveFile);
}

void GxusbPath::opengxusb() {
    // State 0 stands for an open path: opening is skipped on 0, closing on anything else.
    if (state() == 0 || !loadLibrary()) return;
    timer().stop();
    // Cleared before the attempt, so that closegxusb() after a failed start unloads the library
    // without calling into it.
    initialised_ = false;
    if (api_.GX_InitializeSystem() != 0) {
        closegxusb();
        return;
    }
    initialised_ = true;
    const int count = std::min<int>(api_.GX_GetTotalVoiceChannel(), maxChannels);
    // A negative count from the library would become a huge size_t; -1 gives an empty list
    // instead.
    types_.assign(static_cast<size_t>(std::max(count, 0)), GX_CHANNEL_UNSET);
    resizeLines(count);
    for (int ch = 0; ch < count; ++ch) {
        types_[static_cast<size_t>(ch)] = api_.GX_GetChannelType(ch);
        // An unset channel is not opened but keeps its place, so indexes still match the library's
        // channel numbers.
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
    // Channels are closed before the system, and the library is unloaded last because the api_
    // pointers lead into it.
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

// Makes a line ready for the next call after a reset message. Both detections are started after
// GX_StopAllOperate, with the same arguments as in opengxusb().
void GxusbPath::arm(int ch) {
    const int type = channelType(ch);
    if (type == GX_CHANNEL_TRUNK || type == GX_CHANNEL_MIXED) api_.GX_TrunkHookOn(ch);
    api_.GX_StopAllOperate(ch);
    api_.GX_StartDetectDTMF(ch, 0);
    api_.GX_StartDetectCallerID(ch);
}

void GxusbPath::callerNumber(int ch, const char* buffer) {
    // The length is capped at GX_TEXT_BUFFER - 1, so a text without a closing zero is not read
    // past its buffer.
    const QString number =
        fromGbk(QByteArray(buffer, static_cast<qsizetype>(strnlen(buffer, GX_TEXT_BUFFER - 1)))).trimmed();
    showNumber(number);
    incoming(ch, number);
}

void GxusbPath::timguanxinusbTimer() {
    GX_MESSAGE msg{};
    if (api_.GX_GetMessageForWindows(10, &msg) != 0) return;
    const int ch = msg.channel;
    // Must come before the cases below, which use ch to reach the line's data.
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
            // Starts from the digits already held, so keys() gets the whole number so far: "13"
            // held and 8, 0 waiting gives "1380". The loop ends at maxDigits or when the library
            // has no further key.
            QString digits = line(ch).outnumber;
            char key[2] = {};
            while (digits.size() < maxDigits && api_.GX_GetDTMFKey(ch, 1, key) == 0)
                digits += QLatin1Char(key[0]);
            keys(ch, digits);
            return;
        }
        case GX_MSG_OFFHOOK: {
            // Digits of the previous call would otherwise stand in front of the new number.
            lineAt(ch).outnumber.clear();
            setHook(ch, true);
            const QString file = recordingFile(ch);
            // The GBK path is a temporary that lives until this call returns.
            api_.GX_StartRecordWaveFile(ch, toGbk(file).constData(), 0, -1, 35);
            return;
        }
        case GX_MSG_ONHOOK: {
            // A copy, so emptying it for a text that begins with "D" changes what hangUp()
            // receives and not the line's own digits.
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
