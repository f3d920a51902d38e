/*
 * Drives the terminal in two stages: openswind loads the library and initialises the device, and
 * finishopen reads the channel count a second later and starts polling. On each tick a channel is
 * handled by its stored hook state, waiting for a number while on hook and collecting keys while
 * off hook. The hook changes themselves start and stop the recording, and hanging up hands over
 * the dialled digits.
 */
#include "swindpath.h"

#include "calltexts.h"
#include "gbkencode.h"
#include "gbktext.h"

namespace qrn::callerid {

namespace {

QString bufferText(const char* buffer) {
    // The length is bounded, so a buffer without a terminator is not read past its end.
    return fromGbk(QByteArray(buffer, static_cast<qsizetype>(strnlen(buffer, SW_TEXT_BUFFER - 1))));
}

}  // namespace

SwindPath::SwindPath(PathContext& ctx, QObject* parent)
    : UsbPath(QStringLiteral("swind"), QStringLiteral("libswind.so"), ctx, 1000, parent) {
    timer().setObjectName(QStringLiteral("timusb"));
    settle_.setSingleShot(true);
    settle_.setInterval(1000);
    connect(&settle_, &QTimer::timeout, this, &SwindPath::finishopen);
}

bool SwindPath::bindAll() {
    // The chain stops at the first function that cannot be bound, and the result is then false.
    return QRN_BIND(lib_, api_, SW_Init) && QRN_BIND(lib_, api_, SW_Free) &&
           QRN_BIND(lib_, api_, SW_SetType) && QRN_BIND(lib_, api_, SW_GetCount) &&
           QRN_BIND(lib_, api_, SW_GetSN) && QRN_BIND(lib_, api_, SW_ReceiveCID) &&
           QRN_BIND(lib_, api_, SW_CheckOffHook) && QRN_BIND(lib_, api_, SW_ReceiveDTMF) &&
           QRN_BIND(lib_, api_, SW_StartFileRecord) && QRN_BIND(lib_, api_, SW_CheckFileRecordEnd) &&
           QRN_BIND(lib_, api_, SW_StopFileRecord);
}

void SwindPath::openswind() {
    // state() is 0 while the library is in use. settle_ is checked as well, so that a second click
    // cannot start the device again while it settles.
    if (state() == 0 || settle_.isActive() || !loadLibrary()) return;
    timer().stop();
    if (api_.SW_Init() == 0)
        emit ctx_.events->messageBox(QStringLiteral("发生错误，检查USB电话答录终端是否安装!"),
                                     QStringLiteral("信息"));
    api_.SW_SetType(ctx_.settings.deviceType.toInt());
    settle_.start();
}

void SwindPath::finishopen() {
    if (state() != 0) return;
    const int count = api_.SW_GetCount();
    resizeLines(count);
    for (int ch = 0; ch < count; ++ch) {
        api_.SW_GetSN(ch);
        devlog(QStringLiteral("%1swind初始化设备成功").arg(ch));
    }
    // Without channels there is nothing to poll, so the library is released again.
    if (count > 0)
        timer().start();
    else
        closeswind();
}

void SwindPath::closeswind() {
    // Stopped before the state test, so that finishopen cannot run after a close.
    settle_.stop();
    if (state() != 0) return;
    // Must come before unloading, as the pointer leads into the library.
    api_.SW_Free();
    unloadLibrary();
}

void SwindPath::timusbTimer() {
    const int count = api_.SW_GetCount();
    if (count < 0) return;
    // The count is read again on each tick, so the line states follow a device that gains or loses
    // channels.
    resizeLines(count);
    for (int ch = 0; ch < count; ++ch) {
        if (!(line(ch).offHook ? pollOffHook(ch) : pollOnHook(ch))) return;
    }
}

bool SwindPath::pollOnHook(int ch) {
    const bool recording = ctx_.settings.record == QLatin1String("1");
    char buffer[SW_TEXT_BUFFER] = {};
    int r = api_.SW_ReceiveCID(ch, buffer);
    if (r == -1) return false;
    if (r != 0) {
        const QString number = bufferText(buffer);
        devlog(QStringLiteral("%1:收到号码").arg(r) + number);
        // Shown before the filter: an ignored or very short number still appears but starts no
        // call.
        showNumber(number);
        if (!ignoredNumber(number) && number.size() > 2) incoming(ch, number);
    }
    r = api_.SW_CheckOffHook(ch);
    if (r == -1) return false;
    // Going off hook needs a 1 here and going on hook needs a 0 in pollOffHook; other answers
    // leave the state as it is.
    if (r != 1) return true;
    // Set before recording starts, so a failed recording still leaves the channel in the off-hook
    // poll.
    setHook(ch, true);
    if (recording) {
        emit ctx_.events->playbackEnabled(false);
        devlog(QStringLiteral("%1:摘机处理,开始录音").arg(r));
        const QString file = recordingFile(ch);
        if (api_.SW_StartFileRecord(ch, toGbk(file).constData(), 6553600) == -1) return false;
    }
    return true;
}

bool SwindPath::pollOffHook(int ch) {
    const bool recording = ctx_.settings.record == QLatin1String("1");
    char buffer[SW_TEXT_BUFFER] = {};
    int r = api_.SW_ReceiveDTMF(ch, buffer);
    if (r == -1) return false;
    if (r != 0) {
        // keys gets the whole number so far: "138" followed by "00" is passed as "13800".
        keys(ch, line(ch).outnumber + bufferText(buffer));
        devlog(QStringLiteral("%1:得到按键").arg(r) + line(ch).outnumber);
    }
    if (recording) {
        r = api_.SW_CheckFileRecordEnd(ch);
        if (r == -1) return false;
        if (r == 0 && api_.SW_StopFileRecord(ch) == -1) return false;
    }
    r = api_.SW_CheckOffHook(ch);
    if (r == -1) return false;
    if (r != 0) return true;
    devlog(QStringLiteral("%1:挂机处理").arg(r));
    setHook(ch, false);
    // A recorder failure is remembered and returned at the end, after the call has been closed.
    bool ok = true;
    if (recording) {
        emit ctx_.events->playbackEnabled(true);
        r = api_.SW_StopFileRecord(ch);
        devlog(QStringLiteral("%1:挂机处理,停止录音").arg(r));
        ok = r != -1;
    }
    // The handset is down whatever the recorder answered: the call is handed over and its key
    // released, so that nothing of it leaks into the next call.
    const QString digits = line(ch).outnumber;
    showNumber(digits);
    hangUp(ch, digits);
    return ok;
}

}  // namespace qrn::callerid
