/*
 * Builds a modal message window of fixed size and refills it for each message. prepare sets the
 * picture, colour, text, title and countdown length; showmsg calls it, starts the countdown if
 * there is one and blocks in exec. The button and the timer both end in accept. prepare must run
 * before the timer starts, because it stops any countdown still running.
 */
#include "chmessage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>

#include "definevar.h"
#include "messenger.h"

namespace qrn::client {

Tfrmmessage::Tfrmmessage(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmmessage"));
    setModal(true);
    img_yes = new QLabel(this);
    img_yes->setObjectName(QStringLiteral("img_yes"));
    img_no = new QLabel(this);
    img_no->setObjectName(QStringLiteral("img_no"));
    const int icon = 33;
    img_yes->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(icon, icon));
    img_no->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(icon, icon));
    for (QLabel* l : {img_yes, img_no}) {
        l->setGeometry(8, 10, icon, icon);
        l->hide();
    }
    MessageEdit = new QTextEdit(this);
    MessageEdit->setObjectName(QStringLiteral("MessageEdit"));
    MessageEdit->setReadOnly(true);
    MessageEdit->setFrameShape(QFrame::NoFrame);
    MessageEdit->setGeometry(8 + icon + 8, 8, 351, 39);
    Button1 = new QPushButton(QStringLiteral("确认"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // Centres the button under the text: left edge 49 + 135 = 184, top edge 55.
    Button1->setGeometry(8 + icon + 8 + (351 - 80) / 2, 8 + 39 + 8, 80, 26);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
    // Closing by the button must also end the countdown, or its timeout could later close the next
    // message shown in this same window.
    connect(this, &QDialog::finished, Timer1, &QTimer::stop);
    // Gives 408 by 89 pixels; a change to the text or button size above has to be repeated here.
    setFixedSize(8 + icon + 8 + 351 + 8, 8 + 39 + 8 + 26 + 8);
}

void Tfrmmessage::prepare(const QString& text, int seconds, const QString& kind) {
    img_yes->hide();
    img_no->hide();
    // Any kind other than "yes" shows img_no, the green messages included.
    const QColor color = kind == kMsgYes  ? QColor(Qt::blue)
                         : kind == kMsgNo ? QColor(Qt::red)
                                          : QColor(Qt::green);
    (kind == kMsgYes ? img_yes : img_no)->show();
    MessageEdit->clear();
    // The colour applies to text added afterwards, so it is set after the clear and before the
    // append.
    MessageEdit->setTextColor(color);
    MessageEdit->append(text);
    Timer1->stop();
    // With 0 seconds the old interval stays, which does no harm as long as the timer is not
    // started.
    if (seconds > 0) Timer1->setInterval(seconds * 1000);
    setWindowTitle(QStringLiteral("信息提示：操作员：") + pstr_user.SM);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void Tfrmmessage::showmsg(const QString& text, int seconds, const QString& kind) {
    prepare(text, seconds, kind);
    if (seconds > 0) Timer1->start();
    exec();
}

}  // namespace qrn::client
