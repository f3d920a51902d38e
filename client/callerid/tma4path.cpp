/*
 * Turns the driver's events into calls, recordings and log lines. opentma4 initialises the driver
 * and starts the timer; each tick fetches events channel by channel and passes them to handle,
 * which acts on the code. handles_ keeps one recording handle per channel, with -1 for none, and
 * links the off-hook event that starts a recording to the hang-up that ends it. initialised_
 * records whether the driver has to be disabled before the library is unloaded.
 */
#include "tma4path.h"

#include "calltexts.h"
#include "gbkencode.h"
#include "gbktext.h"

namespace qrn::callerid {

namespace {

// Events that only write a line into the device log.
QString logOnly(int code) {
    switch (code) {
        case TV_EVENT_REMOVED:
            return QStringLiteral("设备移除");
        case TV_EVENT_ATTACHED:
            return QStringLiteral("设备接入");
        case TV_EVENT_NO_ANSWER:
            return QStringLiteral("无人接听");
        case TV_EVENT_INCOMING_STOP:
            return QStringLiteral("呼入停止");
        case TV_EVENT_RINGBACK:
            return QStringLiteral("本地话机拨号后听到回铃");
        case TV_EVENT_FLASH_DONE:
            return QStringLiteral("拍插完成");
        case TV_EVENT_DIAL_END:
            return QStringLiteral("拨号结束");
        case TV_EVENT_BUSY:
            return QStringLiteral("忙音");
        case TV_EVENT_PLAY_END:
            return QStringLiteral("播放完毕");
        default:
            // Empty text marks a code without a log line; handle then writes nothing.
            return {};
    }
}

}  // namespace

Tma4Path::Tma4Path(PathContext& ctx, QObject* parent)
    : UsbPath(QStringLiteral("TmA4DrvM"), QStringLiteral("libTmA4DrvM.so"), ctx, 200, parent) {
    timer().setObjectName(QStringLiteral("timquanovausb"));
}

bool Tma4Path::bindAll() {
    return QRN_BIND(lib_, api_, TV_InitializeEX) && QRN_BIND(lib_, api_, TV_GetChannels) &&
           QRN_BIND(lib_, api_, TV_SetDTMFParam) && QRN_BIND(lib_, api_, TV_SetCheckDTMFLevel) &&
           QRN_BIND(lib_, api_, TV_EnableEchoCanceller) && QRN_BIND(lib_, api_, TV_GetEvent) &&
           QRN_BIND(lib_, api_, TV_StartRecordFile) && QRN_BIND(lib_, api_, TV_StopRecordFile) &&
           QRN_BIND(lib_, api_, TV_Disable);
}

void Tma4Path::opentma4() {
    if (state() == 0 || !loadLibrary()) return;
    timer().stop();
    // Reset before the driver is tried, so that the failure branch below reaches closetma4 with
    // false and unloads without calling TV_Disable.
    initialised_ = false;
    handles_.clear();
    // The channels are asked for when initialising returned more than 0; otherwise the count is 0
    // and the path closes.
    const int count = api_.TV_InitializeEX(0, 0) > 0 ? api_.TV_GetChannels() : 0;
    if (count <= 0) {
        closetma4();
        return;
    }
    resizeLines(count);
    // handle indexes this list by channel, so it must cover the whole count before the timer
    // starts.
    handles_.assign(static_cast<size_t>(count), -1);
    for (int ch = 0; ch < count; ++ch) {
        api_.TV_SetDTMFParam(ch, 2, 2, 0, 3);
        api_.TV_SetCheckDTMFLevel(ch, 2);
        api_.TV_EnableEchoCanceller(ch, 1);
    }
    initialised_ = true;
    timer().start();
    devlog(QStringLiteral("quanova初始化设备成功"));
}

void Tma4Path::closetma4() {
    if (state() != 0) return;
    if (initialised_) {
        // Called while the library is still loaded, since the pointer is useless afterwards.
        api_.TV_Disable();
        devlog(QStringLiteral("设备已关闭"));
        initialised_ = false;
    }
    unloadLibrary();
}

void Tma4Path::timquanovausbTimer() {
    const int count = api_.TV_GetChannels();
    if (count <= 0) return;
    resizeLines(count);
    // Grows with the channel count but does not shrink, so the handle of a running recording is
    // kept when the driver briefly reports fewer channels.
    if (handles_.size() < static_cast<size_t>(count)) handles_.resize(static_cast<size_t>(count), -1);
    // The state is tested again for each channel because a handler of the previous event may have
    // closed the path, and the driver must not be called after that.
    for (int ch = 0; ch < count && state() == 0; ++ch) {
        TV_EVENT ev{};
        // At most one event per channel is taken in a tick; further ones wait for the next, 200 ms
        // later.
        if (api_.TV_GetEvent(ch, &ev) <= 0) continue;
        devlog(ch == 0   ? QStringLiteral("通道一有事件")
               : ch == 1 ? QStringLiteral("通道二有事件")
                         : QStringLiteral("通道%1有事件").arg(ch + 1));
        handle(ch, ev.code,
               fromGbk(QByteArray(ev.text, static_cast<qsizetype>(strnlen(ev.text, TV_EVENT_TEXT)))));
    }
}

void Tma4Path::stopRecording(int ch) {
    int& h = handles_[static_cast<size_t>(ch)];
    // Makes a second stop harmless: after a remote hang-up has ended the recording, the local
    // on-hook event finds -1 and does nothing here.
    if (h == -1) return;
    api_.TV_StopRecordFile(ch, h, 0);
    h = -1;
}

void Tma4Path::handle(int ch, int code, const QString& text) {
    const QString c = QString::number(ch);
    switch (code) {
        case TV_EVENT_CALLERID:
        case TV_EVENT_CALLERID2: {
            devlog(text);
            const QString number = text.trimmed();
            showNumber(number);
            // A number of 2 characters or fewer, or an ignored one, has been shown by now but
            // starts no call.
            if (!ignoredNumber(number) && number.size() > 2) incoming(ch, number);
            return;
        }
        case TV_EVENT_LOCAL_OFFHOOK: {
            devlog(c + QStringLiteral(":本地话机摘机"));
            devlog(c + QStringLiteral(":开始录音"));
            // Ends a recording left over from an off-hook event without a hang-up; its handle
            // would otherwise be overwritten below and could not be stopped.
            stopRecording(ch);
            setHook(ch, true);
            const QString file = recordingFile(ch);
            const int h = api_.TV_StartRecordFile(ch, toGbk(file).constData(), 0, 0);
            // A failed start stores -1, the same value as no recording, so later stops skip it.
            handles_[static_cast<size_t>(ch)] = h;
            devlog(h == -1 ? c + QStringLiteral("录音失败:") + file : c + QStringLiteral("开始录音"));
            return;
        }
        case TV_EVENT_LOCAL_ONHOOK: {
            devlog(c + QStringLiteral(":本地话机挂机"));
            devlog(c + QStringLiteral(":停止录音"));
            stopRecording(ch);
            setHook(ch, false);
            QString digits = line(ch).outnumber;
            // Ignored digits are blanked, but the line is still hung up.
            if (ignoredNumber(digits)) digits.clear();
            hangUp(ch, digits);
            return;
        }
        case TV_EVENT_REMOTE_HANGUP:
            // Ends the recording and nothing else. The hook state and the dialled digits stay
            // until the local handset goes down.
            devlog(c + QStringLiteral(":对方挂机"));
            if (handles_[static_cast<size_t>(ch)] != -1) {
                stopRecording(ch);
                devlog(c + QStringLiteral(":停止录音"));
            }
            return;
        case TV_EVENT_LOCAL_KEY:
            // Takes the last character of the text: with "13" collected and the text "138", the
            // number becomes "138" and not "13138".
            if (!text.isEmpty()) keys(ch, line(ch).outnumber + text.right(1));
            devlog(QStringLiteral("取得电话机按键 : ") + line(ch).outnumber);
            return;
        case TV_EVENT_LINE_DTMF:
            // Tones heard on the line are logged and do not join the dialled number.
            devlog(QStringLiteral("取得DTMF码 : ") + text);
            if (text.startsWith(QLatin1Char('*'))) devlog(QStringLiteral("提示：接收到*"));
            return;
        case TV_EVENT_NO_ANSWER:
        case TV_EVENT_INCOMING_STOP:
            devlog(logOnly(code));
            // Besides the log line, these two codes end the waiting call, which is why they do not
            // fall to the default branch.
            incomingEnded(ch);
            return;
        default:
            if (const QString t = logOnly(code); !t.isEmpty()) devlog(t);
    }
}

}  // namespace qrn::callerid
