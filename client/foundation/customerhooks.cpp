// The hooks of the customer and document forms.
#include "customerhooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QWidget>

#include "bbvar.h"
#include "messenger.h"
#include "numbering.h"
#include "qrngrid.h"
#include "reportprint.h"
#include "reportqrn.h"
#include "rights.h"

namespace qrn::client {

namespace {
// The routines of the client foundation that stand behind the hooks until a caller (a test,
// another form) installs its own. The forms of the other folders are added by the main window's
// installer (installFolderHooks).
CustomerHooks foundationHooks() {
    CustomerHooks h;
    h.checkmodipass = [] { return qrn::client::checkmodipass(); };
    h.printdj = [] { return frmreportqrn && frmreportqrn->printdj(); };
    h.setprintbz = [] {
        if (frmreportqrn) frmreportqrn->setprintbz();
    };
    h.newldzl = [](const QString& hh, const QString& dh, const QString& djlx, const QString& mode,
                   const QString& djlxsm) { newldzl(hh, dh, djlx, djlxsm, mode); };
    h.newyhzl = [](const QString& dhhm) { newyhzl(dhhm); };
    h.applyright = [](QWidget* form) { applyrights(form); };
    // A list or card through the report host's template (Shift held: the designer).
    h.printtemplate = [](const QString& file, const QString& ver1, const QString& ver2) {
        if (!frmreportqrn) return;
        const QString why = frmreportqrn->loadTemplate(file, file);
        if (!why.isEmpty()) return showmsg(why, 2, kMsgNo);
        pstr_bbvar.ver1 = ver1;
        pstr_bbvar.ver2 = ver2;
        frmreportqrn->run(frmreportqrn->frxReport1.title());
        pstr_bbvar.ver1.clear();
        pstr_bbvar.ver2.clear();
    };
    // A grid's current view through the grid print, portrait, titled, with the period and maker.
    h.printgrid = [](QWidget* grid, const QString& title, const QString& period) {
        if (auto* g = qobject_cast<grid::QrnGrid*>(grid)) printgridreport(*g, title, period, false);
    };
    return h;
}

FolderHooksInstaller folderHooks = nullptr;
}  // namespace

void setFolderHooksInstaller(FolderHooksInstaller installer) { folderHooks = installer; }

CustomerHooks& customerhooks() {
    static CustomerHooks h = [] {
        CustomerHooks d = foundationHooks();
        if (folderHooks) folderHooks(d);
        return d;
    }();
    return h;
}

namespace {

const char* const kOwnEnter = "qrnOwnEnter";

class RightsClicks : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
        const auto& h = customerhooks().rightseditor;
        auto* me = static_cast<QMouseEvent*>(e);
        if (!h || !(me->modifiers() & Qt::ControlModifier)) return false;
        auto* w = qobject_cast<QWidget*>(o);
        while (w && w->objectName().isEmpty()) w = w->parentWidget();
        if (!w) return false;
        h(w);
        return true;
    }
};

// Whether a line edit's Enter is connected to a handler of the form (a search box).
struct SignalPeek : QObject {
    static bool connected(const QObject* o, const QMetaMethod& m) {
        return (o->*(&SignalPeek::isSignalConnected))(m);
    }
};

bool formtakesenter(QObject* o, const QKeyEvent* k) {
    // Ctrl+Enter and the like are keys of the form (the staff form's per-box search).
    if (k->modifiers() & ~Qt::KeypadModifier) return true;
    if (o->property(kOwnEnter).toBool()) return true;
    if (auto* le = qobject_cast<QLineEdit*>(o))
        return SignalPeek::connected(le, QMetaMethod::fromSignal(&QLineEdit::returnPressed));
    return false;
}

class EnterMoves : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        if (o->inherits("QPlainTextEdit") || o->inherits("QAbstractButton") ||
            o->inherits("QAbstractItemView") || formtakesenter(o, k))
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(o, &tab);
        return true;
    }
};

}  // namespace

void installentermoves(QWidget* form) {
    auto* f = new EnterMoves(form);
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* w : children)
        if (w->inherits("QLineEdit") || w->inherits("QComboBox") || w->inherits("QAbstractSpinBox"))
            w->installEventFilter(f);
}

void keepenter(QWidget* box) { box->setProperty(kOwnEnter, true); }

void installrightsclicks(QWidget* form) {
    auto* f = new RightsClicks(form);
    const auto children = form->findChildren<QWidget*>();
    for (QWidget* w : children) w->installEventFilter(f);
}

bool modipassok() {
    const auto& f = customerhooks().checkmodipass;
    return f ? f() : false;
}

double getydsl(const QString& hh, const QString& dh, const QString& djhm) {
    const auto& f = customerhooks().getydsl;
    return f ? f(hh, dh, djhm) : 0;
}

}  // namespace qrn::client
