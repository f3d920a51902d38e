#pragma once
// Path "0": a caller-ID box on a serial port. The reader thread hands received pieces over; the
// main thread collects the digits and, 2 seconds after the last piece (timcomm), passes the number
// to the call handler.
#include <QThread>
#include <QTimer>

#include "pathcontext.h"

namespace qrn::callerid {

class SerialReader;

// The number timcommTimer hands over for the collected digits, or empty for none: fewer than 3
// digits, or 7 zeros in a row, or 6 digits or fewer once a number of more than 8 digits that does
// not begin with "1" lost its first 3.
QString serialCallNumber(const QString& commtext);

class SerialPath : public QObject {
    Q_OBJECT
  public:
    SerialPath(PathContext& ctx, QObject* parent);
    ~SerialPath() override;

    void opencomm();
    void closecomm();
    // 1 once opencomm has run, even when it failed.
    int commopen() const { return commopen_; }
    void resetCommopen() { commopen_ = 0; }
    bool isOpen() const { return thread_ != nullptr; }
    const QString& commtext() const { return commtext_; }
    const QString& display() const { return display_; }
    QTimer& timer() { return timcomm_; }

    // A received piece of bytes.
    void commdata(const QByteArray& bytes);
    void timcommTimer();

  private:
    void stopThread();

    PathContext& ctx_;
    int commopen_ = 0;
    QThread* thread_ = nullptr;
    SerialReader* reader_ = nullptr;
    QString display_;   // lab_dhhm
    QString commtext_;  // the digits of the current call
    QTimer timcomm_;
    bool inTimer_ = false;
};

}  // namespace qrn::callerid
