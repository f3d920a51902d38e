/*
 * Sizes a form from its stored, designed and needed sizes, and has an event filter store the size
 * again when the form is hidden.
 */
#include "windowsize.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include "settings.h"

namespace qrn::client {

namespace {

// "800,600" gives 800 x 600; "800", "0,600" or an empty text gives an invalid size, which
// fitwindow ignores.
QSize parsesize(const QString& text) {
    const QStringList p = text.split(QLatin1Char(','));
    bool okw = false, okh = false;
    const int w = p.value(0).trimmed().toInt(&okw), h = p.value(1).trimmed().toInt(&okh);
    return p.size() == 2 && okw && okh && w > 0 && h > 0 ? QSize(w, h) : QSize();
}

// Writes the form's size when it is hidden, when it differs from what is stored.
class SizeKeeper : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide) {
            auto* w = static_cast<QWidget*>(o);
            // A maximized or full-screen size is not stored, as it would replace the operator's
            // normal one.
            if (w->isWindow() && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
                const QString key = windowsizekey(w);
                const QString value = QStringLiteral("%1,%2").arg(w->width()).arg(w->height());
                if (readini(key, QString()) != value) writeini(key, value);
            }
        }
        return false;
    }
};

}  // namespace

QString windowsizekey(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    // "qrn::client::Tfrmabout" gives "Tfrmabout"; without a colon lastIndexOf is -1 and the whole
    // name stays.
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    return QStringLiteral("窗口大小") + name;
}

void fitwindow(QWidget* w, QSize designed) {
    // Brings the layout up to date, so the size hints below are current.
    if (QLayout* l = w->layout()) l->activate();
    QSize size = designed.expandedTo(w->sizeHint());
    if (const QSize kept = parsesize(readini(windowsizekey(w), QString())); kept.isValid())
        size = kept.expandedTo(w->minimumSizeHint());
    if (const QScreen* s = w->screen()) size = size.boundedTo(s->availableGeometry().size());
    w->resize(size);
    // The property keeps a second call from installing a second filter.
    if (!w->property("qrnSizeKept").toBool()) {
        w->setProperty("qrnSizeKept", true);
        w->installEventFilter(new SizeKeeper(w));
    }
}

}  // namespace qrn::client
