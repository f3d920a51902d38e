/*
 * Shows the program's messages and questions as windows. Timed messages go to one shared message
 * window, while questions, errors and input run in modal boxes that block the caller until
 * answered. Each box lives only for its call, so the message window is the one state kept between
 * calls.
 */
#include "formmessenger.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace qrn::client {

void FormMessenger::showmsg(const QString& text, int seconds, const QString& kind) {
    // The QPointer turns null when the window is destroyed elsewhere, so a new one is made here
    // instead of using a dead pointer.
    if (!window_) window_ = new Tfrmmessage();
    window_->showmsg(text, seconds, kind);
}

bool FormMessenger::askyesno(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No);
    // Whatever is not Yes counts as no, closing the box included.
    return box.exec() == QMessageBox::Yes;
}

Messenger::Answer FormMessenger::askyesnoesc(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No);
    // Esc presses a button that is not shown, so it is told apart from 否.
    QPushButton* dismiss = box.addButton(QMessageBox::Cancel);
    dismiss->hide();
    box.setEscapeButton(dismiss);
    box.exec();
    // The clicked button is compared rather than the result of exec(). The hidden button matches
    // neither, so Esc falls through to Dismissed.
    if (box.clickedButton() == box.button(QMessageBox::Yes)) return Answer::Yes;
    if (box.clickedButton() == box.button(QMessageBox::No)) return Answer::No;
    return Answer::Dismissed;
}

void FormMessenger::errorbox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::Ok);
    box.exec();
}

void FormMessenger::infobox(const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

namespace {
// *value is both the preset text and the result. On cancel it keeps its old content, so callers
// must go by the returned bool.
bool askText(const QString& caption, const QString& prompt, QLineEdit::EchoMode echo, QString* value) {
    bool ok = false;
    const QString v = QInputDialog::getText(nullptr, caption, prompt, echo, *value, &ok);
    if (ok) *value = v;
    return ok;
}
}  // namespace

bool FormMessenger::inputquery(const QString& caption, const QString& prompt, QString* value) {
    return askText(caption, prompt, QLineEdit::Normal, value);
}

bool FormMessenger::inputsecret(const QString& caption, const QString& prompt, QString* value) {
    return askText(caption, prompt, QLineEdit::Password, value);
}

}  // namespace qrn::client
