#include "qrnapplication.h"

#include <cxxabi.h>

#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTranslator>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "unhandled.h"

namespace qrn::client {

namespace {
QString className(const std::type_info& t) {
    int status = 0;
    char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    const QString out = QString::fromLatin1(status == 0 && name ? name : t.name());
    std::free(name);
    return out;
}
// The forms of the desk (not Qt's message, input and file boxes, which keep their own Esc).
bool isdeskform(const QObject* o) {
    return QByteArray(o->metaObject()->className()).startsWith("qrn::client::Tfrm");
}

// Sees a key press at each widget it travels through; at a form it is one that no control took.
class EscCloses : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Escape || (k->modifiers() & ~Qt::KeypadModifier)) return false;
        // A memo keeps Esc for itself; in a form it has no use for it (a grid's cell editor does,
        // and lives inside the grid).
        auto* w = qobject_cast<QWidget*>(o);
        if ((qobject_cast<QTextEdit*>(o) || qobject_cast<QPlainTextEdit*>(o)) &&
            !qobject_cast<QAbstractItemView*>(w->parentWidget() ? w->parentWidget()->parentWidget()
                                                                : nullptr))
            w = w->window();
        auto* d = qobject_cast<QDialog*>(w);
        if (!d || !isdeskform(d)) return false;
        d->close();
        return true;
    }
};

// Loads one of Qt's translation catalogues for Chinese; a missing one leaves English.
void loadQtCatalogue(QApplication* app, const QString& name) {
    auto* t = new QTranslator(app);
    if (t->load(QLocale(QLocale::Chinese, QLocale::China), name, QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(t);
    else
        delete t;
}

// A water drop over a bucket, in the blues of the desk.
QPixmap drawIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    QPainterPath bucket;
    bucket.moveTo(6, 14);
    bucket.lineTo(26, 14);
    bucket.lineTo(23, 30);
    bucket.lineTo(9, 30);
    bucket.closeSubpath();
    p.setPen(QPen(QColor(0x1b, 0x4f, 0x8a), 1.5));
    p.setBrush(QColor(0x4a, 0x90, 0xd9));
    p.drawPath(bucket);
    QPainterPath drop;
    drop.moveTo(16, 1);
    drop.cubicTo(16, 1, 9, 10, 9, 14);
    drop.cubicTo(9, 18, 12.5, 21, 16, 21);
    drop.cubicTo(19.5, 21, 23, 18, 23, 14);
    drop.cubicTo(23, 10, 16, 1, 16, 1);
    p.setBrush(QColor(0x9f, 0xd8, 0xff));
    p.drawPath(drop);
    return pm;
}

}  // namespace

QIcon QrnApplication::programIcon() {
    QIcon icon;
    for (int s : {16, 22, 24, 32, 48, 64}) icon.addPixmap(drawIcon(s));
    return icon;
}

QrnApplication::QrnApplication(int& argc, char** argv) : QApplication(argc, argv) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    loadQtCatalogue(this, QStringLiteral("qtbase"));
    setWindowIcon(programIcon());
    installEventFilter(new EscCloses(this));
}

bool QrnApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        logUnhandled(className(typeid(e)), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logUnhandled(QStringLiteral("unknown"), {});
    }
    return false;
}

}  // namespace qrn::client
