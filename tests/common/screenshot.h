#pragma once
// The screenshot programs' two steps: let the event loop paint, then grab a window's frame from
// the screen (so the window manager's decoration is in the picture).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace qrn::test {

inline void waitEvents(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline void screenshot(QWidget* w, const QString& path) {
    waitEvents(800);
    const QRect g = w->frameGeometry();
    QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).save(path);
}

// In a test: when the environment variable SHOTS names a folder, the widget as painted (offscreen
// too) goes there under name; otherwise nothing happens.
inline void shotIfAsked(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("SHOTS");
    if (dir.isEmpty()) return;
    waitEvents(200);
    w->grab().save(dir + QLatin1Char('/') + name);
}

}  // namespace qrn::test
