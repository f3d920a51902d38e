// Openers of the schedule forms and the order notice.
#include "workforms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "formopeners.h"
#include "qrnpopsms.h"
#include "qrnwork.h"
#include "qrnworkdo.h"

namespace qrn::client {

int showqrnwork(const QString& caption, std::function<void(const DeskCondition&)> cxyhzl, QWidget* parent) {
    Tfrmqrnwork form(std::move(cxyhzl), parent);
    form.setWindowTitle(caption);
    form.exec();
    // The form is still alive after exec() returns, so its interval can be read however the dialog
    // was closed.
    return form.interval();
}

void showqrnworkdo(const QString& caption, QWidget* parent) {
    Tfrmqrnworkdo form(parent);
    form.setWindowTitle(caption);
    form.exec();
}

// Printing and showing are independent: with print set and show clear, the print step runs without
// exec(). The order's keys and text go into the form first, so they are in place before either
// step.
void showqrnpopsms(const OrderNotice& n, QWidget* parent) {
    Tfrmqrnpopsms form(parent);
    form.setWindowTitle(n.caption);
    form.RecvEdit1->append(n.text);
    form.edit_xh->setText(n.xh);
    form.edit_hh->setText(n.hh);
    form.edit_glhh->setText(n.glhh);
    form.edit_djhm->setText(n.djhm);
    form.btnpopmsgprint->setVisible(n.printShown);
    form.btnsd->setVisible(n.receivedShown);
    if (n.print) form.btnpopmsgprintClick();
    if (n.show) form.exec();
}

}  // namespace qrn::client
