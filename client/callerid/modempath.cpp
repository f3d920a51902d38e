/*
 * Opens the modem's port, sends the set-up commands one by one, then gathers incoming text until
 * it holds a finished number line. Received text is added to modemtext_, which findModemNumber
 * searches from the start on each modem event. A usable number goes out as incomingNumber and
 * empties the text; an unusable line is cut off so that the search moves on.
 */
#include "modempath.h"

#include "calltexts.h"
#include "gbktext.h"
#include "portname.h"

namespace qrn::callerid {

ModemNumber findModemNumber(const QString& modemtext) {
    ModemNumber m;
    const qsizetype p = modemtext.indexOf(QStringLiteral("NMBR"));
    if (p < 0) return m;
    m.found = true;
    // In "NMBR = 5551234" the N is at 0 and the number starts at 7. With less text than that, end
    // stays at start and the line counts as incomplete.
    const qsizetype start = p + 7;
    qsizetype end = start;
    while (end < modemtext.size() && modemtext.at(end) != QLatin1Char('\r') &&
           modemtext.at(end) != QLatin1Char('\n'))
        ++end;
    // With start 7 and the line end at 15, next is 16. In a longer line the cap makes it 22, and
    // the rest stays in the text.
    if (end < modemtext.size())
        m.next = std::min(end + 1, start + 15);
    else if (end - start >= 15)
        m.next = start + 15;
    m.complete = m.next >= 0;
    m.number = modemtext.mid(start, std::min<qsizetype>(15, std::max<qsizetype>(0, end - start))).trimmed();
    return m;
}

ModemPath::ModemPath(PathContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    step_.setSingleShot(true);
    step_.setInterval(200);
    connect(&step_, &QTimer::timeout, this, &ModemPath::sendNext);
    connect(&port_, &QSerialPort::readyRead, this, &ModemPath::MSComm1Comm);
}

void ModemPath::openmscomm() {
    modemtext_.clear();
    if (port_.isOpen()) port_.close();
    const QString name = modemPortName(ctx_.settings.comm);
    if (name.isEmpty()) return;
    port_.setPortName(name);
    if (!port_.open(QIODevice::ReadWrite)) return;
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    port_.clearError();
    // Modem reset, caller-ID reporting on, no automatic answer.
    commands_ = {QStringLiteral("AT\r"), QStringLiteral("AT+VCID=1\r"), QStringLiteral("ATS0=0\r")};
    sendNext();
}

void ModemPath::sendNext() {
    if (commands_.isEmpty() || !port_.isOpen()) return;
    port_.write(commands_.takeFirst().toLatin1());
    // The timer also starts after the last command; that timeout finds the list empty and ends the
    // chain.
    step_.start();
}

void ModemPath::closemscomm() {
    step_.stop();
    commands_.clear();
    if (!port_.isOpen()) return;
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    port_.close();
}

void ModemPath::MSComm1Comm() {
    // Appended before the guard, so characters that arrive while a handler is still running are
    // kept. Upper case lets "nmbr" match too.
    modemtext_ = (modemtext_ + fromGbk(port_.readAll())).toUpper();
    ReentryGuard guard(inEvent_);
    if (!guard) return;  // the text waits for the next modem event
    const ModemNumber m = findModemNumber(modemtext_);
    if (!m.found || !m.complete) return;
    ctx_.devlog(m.number);
    ctx_.devlog(modemtext_);
    const QString number = ignoredNumber(m.number) ? QString() : m.number;
    if (number.size() > 6) {
        if (ctx_.callBusy()) return;  // the line stays and is taken at the next modem event
        // Cleared before the signal, because a handler with its own event loop can let new text
        // arrive, which a later clear would lose.
        modemtext_.clear();
        emit ctx_.events->incomingNumber(number, ctx_.nextKey(), QString());
        return;
    }
    // A line that starts no call is dropped, so that the next caller's line is found.
    modemtext_ = modemtext_.mid(m.next);
}

}  // namespace qrn::callerid
