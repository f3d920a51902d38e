/*
 * Owns the serial port on the reader's thread: openPort sets it up, commread drains it into
 * received signals, and a read or resource error closes it and emits failed. port_ is null
 * whenever no port is held, so closePort can be called at any time, as openPort does first.
 */
#include "serialreader.h"

namespace qrn::callerid {

QString SerialReader::openPort(const QString& name) {
    closePort();
    port_ = new QSerialPort(name, this);
    port_->setReadBufferSize(1024);
    if (!port_->open(QIODevice::ReadOnly)) {
        closePort();
        return QStringLiteral("打开COM端口错误!");
    }
    connect(port_, &QSerialPort::readyRead, this, &SerialReader::commread);
    connect(port_, &QSerialPort::errorOccurred, this, &SerialReader::onError);
    const bool lineOk = port_->setBaudRate(QSerialPort::Baud9600) && port_->setDataBits(QSerialPort::Data8) &&
                        port_->setParity(QSerialPort::NoParity) && port_->setStopBits(QSerialPort::OneStop);
    port_->setDataTerminalReady(true);  // a line without modem control (a pseudo-terminal) refuses it
    port_->clearError();
    return lineOk ? QString() : QStringLiteral("setcommState错误!");
}

void SerialReader::closePort() {
    if (!port_) return;
    // Disconnected first, so that an error raised while closing does not come back into onError.
    port_->disconnect(this);
    port_->close();
    delete port_;
    port_ = nullptr;
}

void SerialReader::commread() {
    char buffer[1024];
    while (port_ && port_->bytesAvailable() > 0) {
        const qint64 n = port_->read(buffer, 1023);
        if (n < 0) {
            onError(QSerialPort::ReadError);
            // onError has deleted the port, so the loop must not touch it again.
            return;
        }
        if (n > 0) emit received(QByteArray(buffer, static_cast<qsizetype>(n)));
    }
}

void SerialReader::onError(QSerialPort::SerialPortError error) {
    // Other errors, such as a refused modem line, leave the port open.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
    closePort();
    emit failed(QStringLiteral("Readfile Error"));
}

}  // namespace qrn::callerid
