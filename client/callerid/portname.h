#pragma once
// The serial device named by the setting "comm".
#include <QString>

namespace qrn::callerid {

// A device path ("/dev/ttyUSB0") stands as it is. Otherwise "2" to "10" name COM2 to COM10 and
// anything else COM1; COMn is the machine's n-th serial port, /dev/ttyS(n-1).
QString serialPortName(const QString& comm);
// The modem path takes "comm" as a port number: its device, or empty when "comm" is neither a
// number nor a device path (the modem then stays closed).
QString modemPortName(const QString& comm);

}  // namespace qrn::callerid
