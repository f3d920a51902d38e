/*
 * Feeds the events of a one-line USB telephone box into the line rules inherited from UsbPath. The
 * library's callback finds the open object through g_instance, queues each event and posts a tick.
 * The tick drains the queue, and handle() turns lifts, numbers, keys and hang-ups into keys,
 * recordings and signals. Dialling back relies on what earlier events left behind: the device
 * handle and the lifted flag. Opening registers the object before the device is opened, and
 * closing stops the device before the object is unregistered and the library unloaded.
 */
#include "uboxpath.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <cstring>

#include "calltexts.h"
#include "gbkencode.h"
#include "gbktext.h"

namespace qrn::callerid {

namespace {

// The open path the callback reports to; one per program, as the library has one callback.
QMutex g_instanceMutex;
UboxPath* g_instance = nullptr;

// An empty result keeps the default branch of handle() silent, so an event without a text here
// leaves just its id in the log.
QString eventText(int id) {
    switch (id) {
        case UBOX_EVENT_REMOVED:
            return QStringLiteral("设备已拔出");
        case UBOX_EVENT_FAULT:
        case UBOX_EVENT_FAULT2:
            return QStringLiteral("设备故障：故障代码：退出软件，重插拨硬件，再启动软件");
        case UBOX_EVENT_RESET:
            return QStringLiteral("复位");
        case UBOX_EVENT_RING:
            return QStringLiteral("振铃");
        case UBOX_EVENT_LINE_FLOATING:
            return QStringLiteral("线路悬空");
        case UBOX_EVENT_RING_CANCELLED:
            return QStringLiteral("振铃取消");
        case UBOX_EVENT_RECORDING:
            return QStringLiteral("正在录音");
        case UBOX_EVENT_PLAY_END:
            return QStringLiteral("放音结束");
        case UBOX_EVENT_PLAY_ERROR:
            return QStringLiteral("放音文件错误");
        case UBOX_EVENT_BUSY_TONE:
            return QStringLiteral("检测到忙音");
        case UBOX_EVENT_DIAL_DONE:
            return QStringLiteral("拨号完成");
        case UBOX_EVENT_POLARITY:
            return QStringLiteral("线路反极");
        case UBOX_EVENT_RING_STOP:
            return QStringLiteral("停振");
        default:
            return {};
    }
}

}  // namespace

// The 200 ms tick backs up the queued call of uboxevent and also sends numbers that waited for a
// busy call handler.
UboxPath::UboxPath(PathContext& ctx, QObject* parent)
    : UsbPath(QStringLiteral("phonic_ubox"), QStringLiteral("libphonic_ubox.so"), ctx, 200, parent) {
    timer().setObjectName(QStringLiteral("timfihousb"));
}

UboxPath::~UboxPath() { closeubox(); }

// The chain stops at the first function that fails to bind; loadLibrary then unloads the library
// and the path stays closed.
bool UboxPath::bindAll() {
    return QRN_BIND(lib_, api_, ubox_open) && QRN_BIND(lib_, api_, ubox_open_logfile) &&
           QRN_BIND(lib_, api_, ubox_close) && QRN_BIND(lib_, api_, ubox_record_file) &&
           QRN_BIND(lib_, api_, ubox_stop_record) && QRN_BIND(lib_, api_, ubox_get_product_ID) &&
           QRN_BIND(lib_, api_, ubox_soft_hook_off) && QRN_BIND(lib_, api_, ubox_send_dtmf);
}

void UboxPath::openubox() {
    if (state() == 0 || !loadLibrary()) return;
    resizeLines(1);
    {
        // Registered before ubox_open, because an event raised during opening would otherwise find
        // no object and be dropped.
        QMutexLocker lock(&g_instanceMutex);
        g_instance = this;
    }
    if (ctx_.settings.deviceLogFile == QLatin1String("1")) api_.ubox_open_logfile(1);
    devlog(QString::number(api_.ubox_open(&UboxPath::uboxevent, 0)));
    timer().start();
}

void UboxPath::closeubox() {
    // Makes a second close harmless, such as the destructor's after an explicit close.
    if (state() != 0) return;
    // Set first, so that a drain loop further up the call stack ends after its current event.
    setState(-1);
    // g_instanceMutex must not be held here: a callback still in progress needs it to finish.
    api_.ubox_close();  // no callback runs after it returns
    {
        QMutexLocker lock(&g_instanceMutex);
        g_instance = nullptr;
    }
    {
        // Events left over from this session must not be handled after the next opening.
        QMutexLocker lock(&mutex_);
        queue_.clear();
    }
    unloadLibrary();
}

void UboxPath::uboxevent(intptr_t handle, int event, intptr_t param, intptr_t, intptr_t, intptr_t) {
    // Held to the end of the callback, so closeubox cannot clear g_instance while self is in use.
    // The queue's mutex is taken inside this one; closeubox takes the two one after the other.
    QMutexLocker lock(&g_instanceMutex);
    UboxPath* self = g_instance;
    if (!self) return;
    Event ev{handle, event, {}};
    // For a caller's number param points to GBK text, which is copied here so that the queue holds
    // no pointer into the library; at most 128 bytes are read, even without a terminating zero.
    // For a key, the low byte of param is the character itself.
    if (event == UBOX_EVENT_CALLERID && param)
        ev.text =
            fromGbk(QByteArray(reinterpret_cast<const char*>(param),
                               static_cast<qsizetype>(strnlen(reinterpret_cast<const char*>(param), 128))));
    else if (event == UBOX_EVENT_KEY)
        ev.text = QString(QChar::fromLatin1(static_cast<char>(param & 0xFF)));
    {
        QMutexLocker queueLock(&self->mutex_);
        self->queue_.enqueue(ev);
    }
    QMetaObject::invokeMethod(self, &UboxPath::tick, Qt::QueuedConnection);
}

void UboxPath::timfihousbTimer() {
    // The state is tested again for each event, since handling one may lead to the path being
    // closed.
    while (state() == 0) {
        Event ev;
        {
            // The lock covers just the dequeue, so the library's thread can add events while one
            // is being handled.
            QMutexLocker lock(&mutex_);
            if (queue_.isEmpty()) return;
            ev = queue_.dequeue();
        }
        handle(ev);
    }
}

void UboxPath::handle(const Event& ev) {
    const bool recording = ctx_.settings.record == QLatin1String("1");
    devlog(QStringLiteral("UboxH:%1").arg(ev.handle));
    devlog(QStringLiteral("eventID:%1").arg(ev.id));
    switch (ev.id) {
        case UBOX_EVENT_FOUND:
            // Recording and dialling address the box by this handle.
            device_handle_ = ev.handle;
            offhook_ = QStringLiteral("0");
            devlog(QStringLiteral("设备找到"));
            return;
        case UBOX_EVENT_OFFHOOK: {
            devlog(QStringLiteral("摘机"));
            // Digits from before the lift do not belong to the new call.
            lineAt(0).outnumber.clear();
            offhook_ = QStringLiteral("1");
            setHook(0, true);
            if (recording) {
                // Takes a key if the line has none; after a caller's number the recording goes
                // under that call's key.
                const QString file = recordingFile(0);
                api_.ubox_record_file(device_handle_, toGbk(file).constData(), 0);
                devlog(QStringLiteral("摘机pi_recxh:%1").arg(line(0).callrecxh));
            }
            return;
        }
        case UBOX_EVENT_CALLERID: {
            devlog(QStringLiteral("来电号码:") + ev.text);
            const QString number = ev.text.trimmed();
            showNumber(number);
            // The window shows the whole number, but the call gets at most 20 characters, and a
            // text of one or two characters gets no key.
            const QString taken = number.left(20).trimmed();
            if (taken.size() > 2) devlog(QStringLiteral("inpi_recxh:%1").arg(incoming(0, taken)));
            return;
        }
        case UBOX_EVENT_KEY:
            // keys() replaces the stored digits, so it gets the whole string: "12" and then "3"
            // gives "123".
            keys(0, line(0).outnumber + ev.text);
            devlog(QStringLiteral("用户按了:") + line(0).outnumber);
            return;
        case UBOX_EVENT_ONHOOK: {
            devlog(QStringLiteral("挂机"));
            offhook_ = QStringLiteral("0");
            const QString digits = line(0).outnumber.left(20).trimmed();
            // Recording stops before hangUp, which may rename the file and reports its name.
            if (recording) api_.ubox_stop_record(device_handle_);
            setHook(0, false);
            if (const qint64 key = hangUp(0, digits)) devlog(QStringLiteral("outpi_recxh:%1").arg(key));
            return;
        }
        case UBOX_EVENT_RING:
            devlog(eventText(ev.id));
            emit ctx_.events->ringing(device(), 0);
            return;
        case UBOX_EVENT_RING_CANCELLED:
            devlog(eventText(ev.id));
            incomingEnded(0);
            return;
        default:
            if (const QString t = eventText(ev.id); !t.isEmpty()) devlog(t);
    }
}

void UboxPath::dialback(const QString& dhhm) {
    if (state() != 0) return;
    const QString number = rowNumber(dhhm);
    if (offhook_ != QLatin1String("1")) {
        emit ctx_.events->timedMessage(QStringLiteral("请先摘机,才能回拨!"), 3, QStringLiteral("caution"));
        return;
    }
    const int product = api_.ubox_get_product_ID(device_handle_);
    if (product == 1 || product == 4) {
        api_.ubox_soft_hook_off(device_handle_);
        // Products 1 and 4 get the soft hook-off and one second before the tones. Destroying the
        // path cancels the call, and senddtmf tests the state again in case the path was closed
        // meanwhile.
        QTimer::singleShot(1000, this, [this, number] { senddtmf(number); });
        return;
    }
    senddtmf(number);
}

void UboxPath::senddtmf(const QString& number) {
    if (state() != 0) return;
    const int r = api_.ubox_send_dtmf(device_handle_, toGbk(number).constData());
    switch (r) {
        case UBOX_ERR_CODING:
            devlog(QStringLiteral("不支持的语音编码"));
            break;
        case UBOX_ERR_NOT_OPEN:
            devlog(QStringLiteral("设备尚未打开"));
            break;
        case UBOX_ERR_NO_DEVICE:
            devlog(QStringLiteral("没有这个设备，可能设备已经被拔出"));
            break;
        case 0:
            devlog(number + QStringLiteral("返回值:") + QStringLiteral("0"));
            break;
        default:
            break;
    }
}

}  // namespace qrn::callerid
