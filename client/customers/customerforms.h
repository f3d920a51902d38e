#pragma once
// Openers of the customer and document forms for the desk: each writes the function code, shows
// the form modally with its caption and frees it.
#include <QString>

class QWidget;

namespace qrn::client {

// The document form on the document the caller loaded into CdsQrnldzl (curdjlx, curdjlxsm and the
// desk flags set by the caller).
void showxszl(const QString& caption, QWidget* parent = nullptr);
// The transaction list in a mode ("ldzlrz", "ldzlcx", "gcldzlrz", "gcldzlcx", "ldzldelete",
// "yhzlpop"; for "yhzlpop" title is the balance kind word).
void showqrnldzllist(const QString& mode, const QString& caption, const QString& title = {},
                     QWidget* parent = nullptr);
// The customer card on CdsQrnyhzl (the caller appended or loaded the row and set the flags).
void showqrnyhzl(const QString& caption, QWidget* parent = nullptr);
// The customer list ("yhzlcx") or the call log ("ldls"); another mode shows the form without a
// panel.
void showqrnyhzllist(const QString& mode, const QString& caption, QWidget* parent = nullptr);
// The reminder pop-up on CdsQrnpop.
void showqrnpop(const QString& caption, QWidget* parent = nullptr);
// Payment registration, with no function code; an empty caption gives "收款登记".
void showqrnsdj(const QString& caption = {}, QWidget* parent = nullptr);
// The reminder list in the mode of pstr_bbdm (and, for holdings, the kind word txkind); query runs
// the mode's query before the list shows (the lost-customer and debt lists of the timers).
void showjjtx(const QString& caption, bool query, QWidget* parent = nullptr);

// Delivery-slip returns. Mode "ldzlhd" (the tool button 回单, caption "回单处理") writes that function
// code; an empty mode (the menu item 回单录入, caption "单据录入") writes the document class "X" and
// kind "录单" instead and leaves the function code as it is.
void showxszllist(const QString& mode, const QString& caption, QWidget* parent = nullptr);

}  // namespace qrn::client
