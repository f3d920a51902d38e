#pragma once
// What the caller-ID paths tell the main window. The object lives on the main window's thread and
// every signal is emitted there: the serial reader thread and the callback thread of a device
// library hand their data over through queued calls first, so a receiver may touch widgets and
// datasets directly.
#include <QObject>
#include <QString>

namespace qrn::callerid {

class CallerEvents : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  signals:
    // A caller's number: the main window runs newcall(number, "来", "0", note, key).
    void incomingNumber(const QString& number, qint64 key, const QString& note);
    // Digits dialled on the local telephone: newcall(number, "去", "0", "", key).
    void outgoingNumber(const QString& number, qint64 key);

    // Line events of the USB boxes; device is the library's name ("swind"), channel counts from 0.
    void ringing(const QString& device, int channel);
    void hookChanged(const QString& device, int channel, bool offHook);
    void keysPressed(const QString& device, int channel, const QString& digits);
    // The call on a line is over; recordingFile is empty when nothing was recorded.
    void callEnded(const QString& device, int channel, qint64 key, const QString& recordingFile);

    // Number display lab_dhhm, device log ListBox1, bring the window to the front (pop_maxClick).
    void numberShown(const QString& text);
    void deviceLog(const QString& line);
    void raiseWindow();
    // A message box with a caption; a timed message of showmsg (seconds, kind "yes"/"no"/"caution").
    void messageBox(const QString& text, const QString& caption);
    void timedMessage(const QString& text, int seconds, const QString& kind);
    // Menu item "放音" of the call list: off while a swind line records.
    void playbackEnabled(bool enabled);
};

}  // namespace qrn::callerid
