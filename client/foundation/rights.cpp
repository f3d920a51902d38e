/*
 * Enforces user rights on form components and lets administrators edit them by Ctrl-click.
 * applyrights walks a form and applyright disables or hides each tagged component, then restores
 * it when holdsGrant knows its objectName; applycolright treats grid columns by report code. The
 * event filter from installRightsHook catches the Ctrl-clicks, ctrlname turns the component into a
 * key, and defmenuright opens the editor on it. Grid titles take their own path through a signal
 * to defcolright, which reads the report code from pstr_bbdm, so that must be set before.
 */
#include "rights.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

#include "definevar.h"
#include "defright.h"
#include "modiqrnpassword.h"
#include "qrngrid.h"
#include "rightsmodel.h"
#include "settings.h"

namespace qrn::client {

namespace {

int tagOf(const QObject* o) {
    const QVariant t = o->property(kRightsTagProperty);
    return t.isValid() ? t.toInt() : 0;
}

// Classes the tag rules cover: menu items, buttons, labels, date pickers, edits, combo boxes,
// spin boxes, memos and check lists.
bool coveredClass(const QObject* o) {
    return qobject_cast<const QAction*>(o) || qobject_cast<const QAbstractButton*>(o) ||
           qobject_cast<const QLabel*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
           qobject_cast<const QLineEdit*>(o) || qobject_cast<const QComboBox*>(o) ||
           qobject_cast<const QTextEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
           qobject_cast<const QListWidget*>(o);
}

void setEnabled(QObject* o, bool on) {
    if (auto* a = qobject_cast<QAction*>(o))
        a->setEnabled(on);
    else if (auto* w = qobject_cast<QWidget*>(o))
        w->setEnabled(on);
}

void setVisible(QObject* o, bool on) {
    if (auto* a = qobject_cast<QAction*>(o))
        a->setVisible(on);
    else if (auto* w = qobject_cast<QWidget*>(o))
        w->setVisible(on);
}

QString withCaption(const QObject* o, const QString& caption) {
    QString c = caption;
    // The accelerator mark goes, so a button btnsave with the text &Save gives btnsave:Save.
    c.remove(QLatin1Char('&'));
    return o->objectName() + QLatin1Char(':') + c;
}

// Ctrl held on a press, release or double-click over a button, label, combo box, menu item or grid
// cells: the press opens the rights editor (for administrators), and the click never reaches its
// handler.
class RightsHook : public QObject {
  public:
    using QObject::QObject;
    // A grid's title Ctrl-click edits the column's denial.
    static void hookGridTitles(QObject* o) {
        auto* g = qobject_cast<grid::QrnGrid*>(o);
        // Polish can reach a widget more than once; the property keeps the signal connected once,
        // or one Ctrl-click would open the editor repeatedly.
        if (!g || g->property("qrnRightsHooked").toBool()) return;
        g->setProperty("qrnRightsHooked", true);
        QObject::connect(g, &grid::QrnGrid::titleCtrlClicked, g,
                         [g](const QString& field) { defcolright(QStringLiteral("VK_CONTROL"), *g, field); });
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t == QEvent::Polish) {
            // Polish comes before a widget is first shown, so grids of forms created later get
            // hooked too.
            hookGridTitles(watched);
            return false;
        }
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease &&
            t != QEvent::MouseButtonDblClick)
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (!(me->modifiers() & Qt::ControlModifier) || me->button() != Qt::LeftButton) return false;
        QObject* target = nullptr;
        bool onPress = t == QEvent::MouseButtonPress;
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            QAction* a = menu->actionAt(me->position().toPoint());
            if (!a || a->menu()) return false;
            target = a;
            // A menu runs its item on the release, so the editor opens there; the press before it
            // is swallowed too.
            onPress = t == QEvent::MouseButtonRelease;
        } else if (qobject_cast<QAbstractButton*>(watched) || qobject_cast<QLabel*>(watched) ||
                   qobject_cast<QComboBox*>(watched)) {
            target = watched;
        } else if (auto* w = qobject_cast<QWidget*>(watched);
                   w && qobject_cast<grid::QrnGrid*>(w->parentWidget()) &&
                   static_cast<grid::QrnGrid*>(w->parentWidget())->viewport() == w) {
            // In the cells only a double-click counts. Single Ctrl-clicks still reach the grid,
            // and the double-click itself must open the editor since its press has already passed.
            if (t != QEvent::MouseButtonDblClick) return false;
            target = w->parentWidget();
            onPress = true;
        } else {
            return false;
        }
        if (target->property(kNoRightsHookProperty).toBool()) return false;
        if (onPress) {
            const QString key = ctrlname(target);
            if (!key.isEmpty()) defmenuright(key);
        }
        // The event is swallowed even when the key is empty or defmenuright turns the user down,
        // so a Ctrl-click does not run the command for ordinary users either.
        return true;
    }
};

}  // namespace

void applyright(QObject* c) {
    if (!c || !rightsSetOpen() || !coveredClass(c)) return;
    const int tag = tagOf(c);
    if (tag == kTagDisabledUnlessGranted) {
        // Taken away first and given back on a grant, so a repeated call follows rights changed in
        // either direction.
        setEnabled(c, false);
        if (holdsGrant(c->objectName())) setEnabled(c, true);
    } else if (tag == kTagHiddenUnlessGranted) {
        setVisible(c, false);
        if (holdsGrant(c->objectName())) setVisible(c, true);
    }
}

void applyrights(QObject* form) {
    if (!form) return;
    // The search goes through all levels but leaves out form itself, so a tag on the form has no
    // effect here.
    const QList<QObject*> all = form->findChildren<QObject*>();
    for (QObject* o : all) {
        const int tag = tagOf(o);
        if (tag == kTagDisabledUnlessGranted || tag == kTagHiddenUnlessGranted) applyright(o);
    }
}

QString ctrlname(QObject* o) {
    if (!o) return {};
    if (auto* a = qobject_cast<QAction*>(o)) return withCaption(o, a->text());
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return withCaption(o, b->text());
    if (auto* l = qobject_cast<QLabel*>(o)) return withCaption(o, l->text());
    // A date picker has no caption, so its name stands twice: DTP_spxshz_from:DTP_spxshz_from.
    if (qobject_cast<QDateTimeEdit*>(o)) return withCaption(o, o->objectName());
    if (qobject_cast<grid::QrnGrid*>(o)) return o->objectName();
    if (qobject_cast<QAbstractSpinBox*>(o) || qobject_cast<QComboBox*>(o) || qobject_cast<QTextEdit*>(o) ||
        qobject_cast<QPlainTextEdit*>(o) || qobject_cast<QListWidget*>(o))
        return withCaption(o, o->objectName());
    // Line edits end here: applyright covers them, but they have no key for the editor.
    return {};
}

void defmenuright(const QString& key) {
    // Splits at the first colon, so later ones stay in the caption: btnsave:Save gives menuid
    // btnsave and caption Save. A key without a colon leaves menuid empty and is the caption as a
    // whole.
    const int colon = int(key.indexOf(QLatin1Char(':')));
    const QString menuid = colon < 0 ? QString() : key.left(colon);
    const QString caption = (colon < 0 ? key : key.mid(colon + 1)).trimmed();
    if (!isControlAdmin(pstr_user.DM)) return;
    Tfrmdefright editor;
    editor.setWindowTitle(rightsEditorTitle(caption));
    editor.whichone(menuid, QString(), QString(), QString(), QString());
    editor.exec();
}

void applycolright(grid::QrnGrid& grid, const QString& code) {
    // Column administrators with the setting on see the denied columns in blue instead of losing
    // them, and so can still reach their titles.
    const bool colour =
        isColumnAdmin(pstr_user.DM) && setting(QStringLiteral("表头权限")) == QLatin1String("1");
    for (const QString& f : deniedFields(grid.objectName(), code)) {
        if (!grid.column(f)) continue;
        if (colour)
            grid.setTitleColor(f, Qt::blue);
        else
            grid.setColumnDenied(f, true);
    }
}

void defcolright(const QString& word, grid::QrnGrid& grid, const QString& field) {
    if (word != QLatin1String("VK_CONTROL")) return;
    if (isControlAdmin(pstr_user.DM)) {
        Tfrmdefright editor;
        editor.setWindowTitle(rightsEditorTitle(field));
        editor.whichone(pstr_bbdm.BBDM, grid.objectName(), QString::number(grid.fieldOrder().indexOf(field)),
                        field, QStringLiteral("yes"));
        editor.exec();
    }
    applycolright(grid, pstr_bbdm.BBDM);
}

bool checkmodipass() {
    Tfrmmodiqrnpassword prompt;
    prompt.exec();
    return prompt.modipassbz == 1;
}

void installRightsHook() {
    static RightsHook* hook = nullptr;
    // Without an application nothing is recorded, so a later call can still install the filter.
    if (hook || !qApp) return;
    hook = new RightsHook(qApp);
    qApp->installEventFilter(hook);
}

}  // namespace qrn::client
