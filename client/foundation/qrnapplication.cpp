#include "qrnapplication.h"

#include <cxxabi.h>

#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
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

}  // namespace

QrnApplication::QrnApplication(int& argc, char** argv) : QApplication(argc, argv) {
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
