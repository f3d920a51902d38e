/*
 * Runs a SerialReader on a worker thread and turns its pieces into one call number. commdata
 * reduces the text to digits and restarts timcomm; when the pieces stop, timcommTimer checks the
 * digits and reports the call. Thread and reader are made together in opencomm and ended together
 * in stopThread, which is also the way out after errors.
 */
#include "serialpath.h"

#include "calltexts.h"
#include "gbktext.h"
#include "portname.h"
#include "serialreader.h"

namespace qrn::callerid {

QString serialCallNumber(const QString& commtext) {
    QString n = commtext;
    if (n.size() < 3) return {};
    // "02013812345678" becomes "13812345678", and "12345678" stays whole. "012345678" shrinks to
    // "345678", which is too short and gives no number.
    if (!n.startsWith(QLatin1Char('1')) && n.size() > 8) n = n.mid(3);
    if (ignoredNumber(n)) return {};
    return n.size() > 6 ? n : QString();
}

SerialPath::SerialPath(PathContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    timcomm_.setObjectName(QStringLiteral("timcomm"));
    timcomm_.setSingleShot(false);
    timcomm_.setInterval(1000);
    connect(&timcomm_, &QTimer::timeout, this, &SerialPath::timcommTimer);
}

SerialPath::~SerialPath() { stopThread(); }

void SerialPath::opencomm() {
    commopen_ = 1;
    // Opening again replaces a reader that is still running.
    stopThread();
    const QString name = serialPortName(ctx_.settings.comm);
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("commthread"));
    reader_ = new SerialReader;
    reader_->moveToThread(thread_);
    // The reader belongs to the worker thread, so its deletion is tied to that thread's end.
    connect(thread_, &QThread::finished, reader_, &QObject::deleteLater);
    connect(reader_, &SerialReader::received, this, &SerialPath::commdata);
    // With this as context the lambda runs on the main thread. On the worker, stopThread would
    // wait for the very thread it runs on.
    connect(reader_, &SerialReader::failed, this, [this](const QString& message) {
        emit ctx_.events->messageBox(message, QStringLiteral("Notice"));
        stopThread();
    });
    thread_->start();
    if (!thread_->isRunning()) {
        emit ctx_.events->messageBox(QStringLiteral("CreatThread函数不起作用!"), QStringLiteral("Notice"));
        stopThread();
        return;
    }
    QString error;
    // Runs on the reader's thread, where the port object must be created for its events to be
    // served there. The main thread blocks until the answer is back.
    QMetaObject::invokeMethod(reader_, "openPort", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QString, error),
                              Q_ARG(QString, name));
    if (error.isEmpty()) return;
    emit ctx_.events->messageBox(error, QStringLiteral("Notice"));
    // Refused line settings are reported, but the reader goes on; failure to open ends the thread.
    if (error == QStringLiteral("打开COM端口错误!")) stopThread();
}

void SerialPath::closecomm() {
    display_ = QStringLiteral("停止等待");
    emit ctx_.events->numberShown(display_);
    timcomm_.stop();
    stopThread();
}

void SerialPath::stopThread() {
    if (!thread_) return;
    if (reader_) {
        reader_->disconnect(this);
        // The port is closed on its own thread while that thread's event loop still runs; after
        // quit this blocking call would have nobody to answer it. The wait matters because a
        // running QThread must not be deleted.
        QMetaObject::invokeMethod(reader_, "closePort", Qt::BlockingQueuedConnection);
    }
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    reader_ = nullptr;
}

void SerialPath::commdata(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    const QString text = fromGbk(zero < 0 ? bytes : bytes.left(zero));
    QString piece = text;
    // A leading "L" starts a new number: "Labcd0201" gives "0201". A following "3812" without it
    // extends that to "02013812".
    if (text.startsWith(QLatin1Char('L'))) {
        piece = text.mid(5);  // the first 5 characters are a header
        display_.clear();
    }
    display_ += piece;
    ctx_.devlog(text);
    commtext_.clear();
    // The digit filter also removes the text that closecomm leaves in display_.
    for (QChar ch : display_)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) commtext_ += ch;
    display_ = commtext_;
    emit ctx_.events->numberShown(display_);
    timcomm_.start(2000);  // restarted by every piece: fires 2 s after the last one
    emit ctx_.events->raiseWindow();
}

void SerialPath::timcommTimer() {
    ReentryGuard guard(inTimer_);
    if (!guard) return;
    // timcomm repeats, so it is stopped before the number is handled: one pause gives one attempt.
    timcomm_.stop();
    const QString number = serialCallNumber(commtext_);
    if (!number.isEmpty() && !ctx_.callBusy())
        emit ctx_.events->incomingNumber(number, ctx_.nextKey(), QString());
}

}  // namespace qrn::callerid
