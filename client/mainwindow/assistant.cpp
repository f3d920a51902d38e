/*
 * Shows a picture from a file as a frameless window that stays on top, and can halve it, move it
 * and let it speak with a tooltip and a sound. Until load succeeds, and after unload, the other
 * actions do nothing.
 */
#include "assistant.h"

#include <QLabel>
#include <QPixmap>

#include "soundplayer.h"

namespace qrn::client {

Assistant::Assistant() = default;
Assistant::~Assistant() = default;

bool Assistant::load(const QString& file) {
    QPixmap picture;
    // A failed load returns before window_ is replaced, so an earlier picture stays.
    if (!picture.load(file)) return false;
    window_ = std::make_unique<QLabel>();
    window_->setObjectName(QStringLiteral("Peedy"));
    window_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->setPixmap(picture);
    window_->resize(picture.size());
    return true;
}

void Assistant::halve() {
    if (!window_) return;
    // Starts from the present picture, so calls add up: 200x160, 100x80, 50x40.
    const QSize half = window_->pixmap().size() / 2;
    window_->setPixmap(window_->pixmap().scaled(half, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    window_->resize(half);
}

void Assistant::moveTo(int x, int y) {
    if (!window_) return;
    window_->move(x, y);
    window_->show();
}

void Assistant::speak(const QString& line, const QString& sound) {
    if (!window_) return;
    window_->show();
    window_->setToolTip(line);
    playwav(sound);
}

void Assistant::unload() { window_.reset(); }

bool Assistant::loaded() const { return window_ != nullptr; }

}  // namespace qrn::client
