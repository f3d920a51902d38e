#pragma once
// The serial caller-ID reader: lives on a thread of its own, waits for the port and hands every
// received piece (at most 1023 bytes) to the main thread by a queued signal.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>

namespace qrn::callerid {

class SerialReader : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Opens the port read-only at 9600 baud, 8 data bits, no parity, one stop bit, and raises DTR.
    // Empty text when it is open; "打开COM端口错误!" when it cannot be opened; "setcommState错误!"
    // when the line settings were refused (the port then stays open).
    Q_INVOKABLE QString openPort(const QString& name);
    Q_INVOKABLE void closePort();

  signals:
    void received(const QByteArray& piece);
    // A read error: the port is closed and the path receives nothing more.
    void failed(const QString& message);

  private:
    void commread();
    void onError(QSerialPort::SerialPortError error);
    QSerialPort* port_ = nullptr;
};

}  // namespace qrn::callerid
