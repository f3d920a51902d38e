/*
 * Applies one set of call rules to the lines of a USB box and reports the results as signals. A
 * derived path loads its library, sizes its lines and starts the timer; its poll then calls
 * incoming, setHook, recordingFile, keys and hangUp as events arrive. Incoming and outgoing
 * numbers share the list pending_, which flush() empties in order.
 */
#include "usbpath.h"

#include <QCoreApplication>
#include <QFile>

namespace qrn::callerid {

UsbPath::UsbPath(QString device, QString fileName, PathContext& ctx, int intervalMs, QObject* parent)
    : QObject(parent), ctx_(ctx), device_(std::move(device)), fileName_(std::move(fileName)) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &UsbPath::tick);
}

UsbPath::~UsbPath() = default;

bool UsbPath::loadLibrary() {
    state_ = -1;
    QStringList folders = ctx_.settings.libraryFolders;
    if (folders.isEmpty()) folders << QCoreApplication::applicationDirPath();
    if (!lib_.load(fileName_, folders)) return false;
    if (!bindAll()) {
        lib_.unload();
        return false;
    }
    state_ = 0;
    return true;
}

void UsbPath::unloadLibrary() {
    // Stopped before the unload, so no later timeout polls through functions that are gone.
    timer_.stop();
    lib_.unload();
    state_ = -1;
    lines_.clear();
    pending_.clear();
}

void UsbPath::resizeLines(int count) {
    if (count > channelCount()) lines_.resize(static_cast<size_t>(count));
}

void UsbPath::tick() {
    if (ReentryGuard g(inTick_); g) {
        flush();
        if (state_ == 0) poll();
    }
}

void UsbPath::flush() {
    while (!pending_.isEmpty() && !ctx_.callBusy()) {
        // Removed before the signal goes out, so a slot that leads back into flush() cannot send
        // it twice.
        const Handover h = pending_.takeFirst();
        if (h.incoming)
            emit ctx_.events->incomingNumber(h.number, h.key, QString());
        else
            emit ctx_.events->outgoingNumber(h.number, h.key);
    }
}

qint64 UsbPath::incoming(int channel, const QString& number) {
    CallLine& l = lineAt(channel);
    // With callrecxh 7 and lastcallxh 7 a second number takes a new key; with 7 and 0, a key taken
    // for recording, it keeps 7.
    if (l.callrecxh == 0 || l.callrecxh == l.lastcallxh) l.callrecxh = ctx_.nextKey();
    l.lastcallxh = l.callrecxh;
    if (l.offHook) l.answered = true;
    pending_.append({true, number, l.callrecxh});
    flush();
    return l.callrecxh;
}

void UsbPath::setHook(int channel, bool offHook) {
    CallLine& l = lineAt(channel);
    l.offHook = offHook;
    if (offHook && l.callrecxh != 0 && l.callrecxh == l.lastcallxh) l.answered = true;
    emit ctx_.events->hookChanged(device_, channel, offHook);
}

QString UsbPath::recordingFile(int channel) {
    CallLine& l = lineAt(channel);
    if (l.callrecxh == 0) l.callrecxh = ctx_.nextKey();
    l.recording = ctx_.settings.recordingFile(l.callrecxh);
    return l.recording;
}

void UsbPath::keys(int channel, const QString& digits) {
    lineAt(channel).outnumber = digits;
    emit ctx_.events->keysPressed(device_, channel, digits);
}

qint64 UsbPath::hangUp(int channel, const QString& digits) {
    CallLine& l = lineAt(channel);
    qint64 key = l.callrecxh;
    QString file = l.recording;
    qint64 handed = 0;
    if (digits.size() > 2 && !l.answered) {
        // Without a recording the key is still 0, so dialling "112" takes one here; a key taken by
        // recordingFile is kept.
        if (key == 0 || key == l.lastcallxh) {
            key = ctx_.nextKey();
            if (!file.isEmpty()) file = moveRecording(file, key);
        }
        if (ctx_.settings.showOutgoing == QLatin1String("1")) {
            pending_.append({false, digits, key});
            handed = key;
        }
    }
    // key and file were copied above, so slots of callEnded already find the line free.
    l = CallLine{};
    emit ctx_.events->callEnded(device_, channel, key, file);
    flush();
    return handed;
}

void UsbPath::incomingEnded(int channel) {
    CallLine& l = lineAt(channel);
    if (!l.offHook && l.callrecxh != 0 && l.callrecxh == l.lastcallxh) l = CallLine{};
}

QString UsbPath::moveRecording(const QString& file, qint64 key) const {
    if (!QFile::exists(file)) return file;
    const QString target = ctx_.settings.recordingFile(key);
    // QFile::rename does not overwrite an existing file.
    QFile::remove(target);
    if (QFile::rename(file, target)) return target;
    devlog(QStringLiteral("录音改名失败:") + file);
    // On failure the old name is returned, since the recording is still there.
    return file;
}

}  // namespace qrn::callerid
