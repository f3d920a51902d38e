#pragma once
// Path "1": a voice modem that reports the caller's number in a line "NMBR = <number>".
#include <QSerialPort>
#include <QStringList>
#include <QTimer>

#include "pathcontext.h"

namespace qrn::callerid {

// Where the modem's text holds a caller's number: the first "NMBR"; the number is the (at most
// 15) characters from 7 after its "N" up to the end of that line, trimmed. complete is false while
// the line has neither ended nor reached 15 characters, so that a number still arriving is not cut.
struct ModemNumber {
    bool found = false;
    bool complete = false;
    QString number;
    qsizetype next = -1;  // index after the number's line (or its 15 characters) once complete
};
ModemNumber findModemNumber(const QString& modemtext);

class ModemPath : public QObject {
    Q_OBJECT
  public:
    ModemPath(PathContext& ctx, QObject* parent);
    ~ModemPath() override { closemscomm(); }

    void openmscomm();
    void closemscomm();
    bool isOpen() const { return port_.isOpen(); }
    const QString& modemtext() const { return modemtext_; }
    // newcall clears the modem's text at the start of every call.
    void clearModemText() { modemtext_.clear(); }

    // The modem sent characters.
    void MSComm1Comm();

  private:
    void sendNext();

    PathContext& ctx_;
    QSerialPort port_;
    QString modemtext_;
    QStringList commands_;  // set-up commands still to send, 200 ms apart
    QTimer step_;
    bool inEvent_ = false;
};

}  // namespace qrn::callerid
