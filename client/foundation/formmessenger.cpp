#include "formmessenger.h"

#include <QInputDialog>
#include <QMessageBox>

namespace qrn::client {

void FormMessenger::showmsg(const QString& text, int seconds, const QString& kind) {
    if (!window_) window_ = new Tfrmmessage();
    window_->showmsg(text, seconds, kind);
}

bool FormMessenger::askyesno(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void FormMessenger::errorbox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::Ok);
    box.exec();
}

bool FormMessenger::inputquery(const QString& caption, const QString& prompt, QString* value) {
    bool ok = false;
    const QString v = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, *value, &ok);
    if (ok) *value = v;
    return ok;
}

}  // namespace qrn::client
