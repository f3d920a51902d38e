#pragma once
// What the four USB box paths share: the library and its open/closed state, the polling timer,
// the state of each line and the one rule for the keys of calls.
//
// Keys: the key of a line's call (callrecxh) is taken when the caller's number arrives or when the
// handset is lifted to record, whichever comes first, and is released when the handset is put
// down, or when an unanswered incoming call is reported over. A caller number on a line whose key
// already went to a logged incoming call takes a new key. Digits pressed during an answered incoming
// call (a phone menu) leave it the incoming call it is, with its key and recording. Otherwise digits
// make the call an outgoing one, which never shares the key of an incoming call: it takes a new key,
// and a recording made under the old key is renamed. So one key names one call, its log row and its
// recording.
//
// Numbers are handed to the main window in arrival order; while the call handler is busy they
// wait and go at a later tick.
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

#include "devicelibrary.h"
#include "pathcontext.h"

namespace qrn::callerid {

struct CallLine {
    qint64 callrecxh = 0;   // key of the call in progress, 0 = none
    qint64 lastcallxh = 0;  // key last given to a logged incoming call
    QString outnumber;      // digits dialled on the local telephone
    bool offHook = false;
    bool answered = false;  // the handset was lifted on the incoming call of callrecxh
    QString recording;      // file recorded for the call in progress
};

class UsbPath : public QObject {
    Q_OBJECT
  public:
    UsbPath(QString device, QString fileName, PathContext& ctx, int intervalMs, QObject* parent);
    ~UsbPath() override;

    const QString& device() const { return device_; }
    // -1 closed (also while opening), 0 open.
    int state() const { return state_; }
    int channelCount() const { return static_cast<int>(lines_.size()); }
    const CallLine& line(int channel) const { return lines_.at(static_cast<size_t>(channel)); }
    QTimer& timer() { return timer_; }

    virtual void open() = 0;
    virtual void close() = 0;

  protected:
    // Common opening: loads the library and lets bindAll bind every function. False leaves the
    // path closed (state -1) without a word.
    bool loadLibrary();
    virtual bool bindAll() = 0;
    // Common closing: unloads and marks the path closed.
    void unloadLibrary();
    // One poll of the device; runs under the re-entry guard after waiting numbers went out.
    virtual void poll() = 0;

    void setState(int state) { state_ = state; }
    void resizeLines(int count);
    CallLine& lineAt(int channel) { return lines_.at(static_cast<size_t>(channel)); }
    bool hasLine(int channel) const { return channel >= 0 && channel < channelCount(); }

    void devlog(const QString& text) const { ctx_.devlog(text); }
    void showNumber(const QString& text) const { emit ctx_.events->numberShown(text); }

    // A caller's number: returns the key its log row gets.
    qint64 incoming(int channel, const QString& number);
    // Handset lifted or put down: reports it (the key rules run in recordingFile and hangUp).
    void setHook(int channel, bool offHook);
    // The file to record the line's call into; takes the line's key when it has none.
    QString recordingFile(int channel);
    void keys(int channel, const QString& digits);
    // Handset put down after the recording stopped: hands the dialled digits over as an outgoing
    // call when they are longer than 2 characters and 出电显示 is "1", releases the key. Returns
    // the key of the handed-over outgoing call, 0 when none.
    qint64 hangUp(int channel, const QString& digits);
    // An unanswered incoming call is over: its key is released unless the handset is lifted.
    void incomingEnded(int channel);

    // One tick of the timer: waiting numbers go out, then the device is polled.
    Q_SLOT void tick();
    void flush();

    PathContext& ctx_;
    DeviceLibrary lib_;

  private:
    struct Handover {
        bool incoming;
        QString number;
        qint64 key;
    };
    QString moveRecording(const QString& file, qint64 key) const;

    QString device_;
    QString fileName_;
    int state_ = -1;
    QTimer timer_;
    std::vector<CallLine> lines_;
    QList<Handover> pending_;
    bool inTick_ = false;
};

}  // namespace qrn::callerid
