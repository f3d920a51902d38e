#pragma once
// Openers of the schedule form, the schedule reminder pop-up and the order notice.
#include <QString>
#include <functional>

class QWidget;

namespace qrn::client {

struct DeskCondition;
struct OrderNotice;

// The schedule form, modal, with a caption; cxyhzl is the main window's customer search. The
// reminder interval in minutes typed in the form when it closed.
int showqrnwork(const QString& caption, std::function<void(const DeskCondition&)> cxyhzl,
                QWidget* parent = nullptr);
// The schedule reminder pop-up over CdsQrnldzlcx1, modal, with a caption.
void showqrnworkdo(const QString& caption, QWidget* parent = nullptr);
// The order notice as the message poll asks for it.
void showqrnpopsms(const OrderNotice& notice, QWidget* parent = nullptr);

}  // namespace qrn::client
