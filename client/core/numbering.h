#pragma once
// Keys, document numbers and card numbers handed out by the client, and the factories of new
// rows: a customer card row, a transaction line with its defaults, a copy of an earlier document.
// Numbers come from the database counters (getnextval) or from the highest existing number, read
// as a number, never as text.
#include <QString>
#include <functional>
#include <optional>

namespace qrn::client {

inline const QString kIncnumMessage = QStringLiteral("至少后一位为数字!-->");
// No card number could be drawn from the unit's counter (it stayed busy, or the server failed).
inline const QString kCardCounterBusy = QStringLiteral("客户卡号计数器忙,请重试!");

// mode "new": a new document number (the "gendjhm" counter, or the business date's sequence when
// 单据编号 is not "0"); any other mode: the number of the document being entered (the current
// line of CdsQrnldzl), else a counter value.
QString newdjhm(const QString& mode);
// The next number of the date prefix ("yyyymmdd"): the highest sequence of the prefix on the
// business date plus one, at least three digits ("...001" for the first).
QString nextdjhm(const QString& prefix);
// The text with its last three characters, read as an integer, raised by amount and padded with
// "0" to their former length. False (result unchanged) when they are not an integer; an empty
// text leaves the result unchanged too and gives true.
bool incnum3(const QString& text, int amount, QString* result);
// The text with its trailing digits raised by one ("A0099" -> "A0100"); an empty text gives an
// empty one; a text whose tail is no number shows kIncnumMessage and stays as it is.
QString incnum(const QString& text);
// A new customer card number: the unit's counter (卡号编号 "1" for sale/other documents and works
// units) drawn atomically (empty with kCardCounterBusy when none could be drawn), else the highest number of
// the unit's customers of the party type + 1.
QString genglhh();
// The one statement that moves a unit's card counter (QRNXTCS.NEXTVALGLHH): sets it to value,
// with from only while it stands at from. True when the server ran the statement (a guarded set
// that matched no row ran too: read the counter back to know).
bool setUnitCounter(const QString& dh, qint64 value, std::optional<qint64> from = std::nullopt);
// Appends a new customer row for the phone to CdsQrnyhzl and leaves it in edit state (not saved).
void newyhzl(const QString& phone);
// Appends one new line of the document being entered to CdsQrnldzl with every default and saves
// it. True when it was saved.
bool newldzl(const QString& hh, const QString& dh, const QString& djlx, const QString& djlxsm,
             const QString& mode);
// Copies the lines of document djhm of customer hh under newDjhm with the note and saves them:
// "Y", else the failure's text.
QString copydj(const QString& hh, const QString& djhm, const QString& newDjhm, const QString& note);
// The product's name (code) from QRNWZZDMODEL; empty when there is none.
QString getspname(const QString& spcode);
QString getspcode(const QString& spname);

// The unit choice of a call-centre server station before a counter card number is drawn: lets
// the operator choose a unit and makes it the current row of CdsQrnxtcs. The main window installs
// it (the master-data form in unit-choice mode); without one the current row is taken as it is.
using GlhhUnitChooser = std::function<void()>;
void setGlhhUnitChooser(GlhhUnitChooser chooser);

}  // namespace qrn::client
