/*
 * Builds the desk's menus, tool bar buttons, navigation labels and function keys from static
 * tables and carries out the commands behind them. Buttons and labels go through forward() and
 * function keys through functionKey(); both end, as menu items do, in run(), which picks a special
 * handler, a form, a code table or a mode by the command's row. Controls are found again by object
 * name in the maps filled while building, so the build methods must run before applyVisibility(),
 * which decides from rights, unit and available forms what is shown. Handlers work on the window's
 * shared data module and on globals such as pstr_bbdm, set before a form opens.
 */
#include "maincommands.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <stdexcept>

#include "calleridpaths.h"
#include "commandforms.h"
#include "dataaccess.h"
#include "definevar.h"
#include "formparts.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnhttp.h"
#include "qrnmain.h"
#include "rebuildindex.h"
#include "rights.h"
#include "rightsmodel.h"
#include "sessionlists.h"
#include "settings.h"
#include "sqlexplorer.h"
#include "upgrade.h"
#include "workforms.h"

namespace qrn::client {

namespace {

// The command tables hold UTF-8 char strings; a null pointer gives an empty QString.
QString text(const char* s) { return QString::fromUtf8(s); }

// With works true, Both and Works show; with works false, Both and the remaining unit show,
// because (u == Works) must then be false as well.
bool unitShows(CommandUnit u, bool works) {
    return u == CommandUnit::Both || (u == CommandUnit::Works) == works;
}

// A Ctrl-click on a component with this property runs it like a plain click.
void noRightsHook(QObject* o) { o->setProperty(kNoRightsHookProperty, true); }

// The database maintenance runs over the wire: statements through exesql, catalog reads through
// the scratch provider.
schema::ExecFn wireExec() {
    // The result is the error text, and an empty string means success. An empty reply is therefore
    // turned into 无应答, or a statement without an answer would count as done.
    return [](const QString& sql) {
        const QString r = callexesql(sql);
        return r == kResultYes ? QString() : (r.isEmpty() ? QStringLiteral("无应答") : r);
    };
}

// As with wireExec, an empty result means success. The function returned keeps a reference to dm
// and must not outlive it.
schema::QueryFn wireQuery(Tfrmqrndm& dm) {
    return [&dm](const QString& sql, QVector<QStringList>* rows) -> QString {
        wire::OpenRequest r;
        r.provider = QStringLiteral("PQrntemp1");
        r.sql = sql;
        r.hasSql = true;
        wire::OpenResult res;
        // A failed open without an error text returns the statement itself, so that the failure is
        // not read as success. The caller's rows are cleared only after a successful open.
        if (!dm.server().open(r, &res)) return dm.server().error().isEmpty() ? sql : dm.server().error();
        rows->clear();
        for (const QVariantList& row : res.rows) {
            QStringList l;
            for (const QVariant& v : row) l << v.toString();
            rows->append(l);
        }
        return {};
    };
}

// Only the exact name PostgreSQL selects that engine; any other value, an empty one included, is
// handled as SQLite.
schema::SchemaEngine engineOf(Tfrmqrndm& dm) {
    return dm.midas.engine() == QLatin1String("PostgreSQL") ? schema::SchemaEngine::PostgreSQL
                                                            : schema::SchemaEngine::SQLite;
}

}  // namespace

// ctrlDown is a replaceable function, and run() and functionKey() accept an empty one as "Ctrl not
// held". The window is the QObject parent, so it owns this object and the references to it stay
// good.
MainCommands::MainCommands(Tfrmqrnmain& w) : QObject(&w), w_(w) {
    ctrlDown = [] { return bool(QGuiApplication::keyboardModifiers() & Qt::ControlModifier); };
    installSpecials();
}

// The top menus come first because each command row looks up its parent by name and uses it
// unchecked. For the same reason a submenu's row must stand in the table before the rows of its
// items.
void MainCommands::buildMenus(QMenuBar* bar) {
    bar->setObjectName(QStringLiteral("mainmenusd"));
    for (const TopMenu& t : topMenus()) {
        auto* m = new QMenu(text(t.caption), bar);
        m->setObjectName(text(t.name));
        // The menu's action carries the menu's name too: eventFilter() sees only the action under
        // the mouse and compares its name with the table.
        m->menuAction()->setObjectName(text(t.name));
        menus_.insert(m->objectName(), m);
        // The function-key menu is not on the bar: its items are shortcuts of the window.
        if (QLatin1String(t.name) != QLatin1String("shortcut11")) bar->addMenu(m);
    }
    for (const CommandRow& r : commandRows()) {
        // A row without a menu gets no action here; it can still be run by name, from a button, a
        // label or a function key.
        if (!r.menu) continue;
        QMenu* parent = menus_.value(text(r.menu));
        if (r.kind == CommandKind::Submenu) {
            QMenu* m = parent->addMenu(text(r.caption));
            m->setObjectName(text(r.name));
            m->menuAction()->setObjectName(text(r.name));
            menus_.insert(m->objectName(), m);
            // The submenu's own action is kept with the commands, so applyVisibility() shows and
            // hides a submenu like a single item.
            actions_.insert(m->objectName(), m->menuAction());
            continue;
        }
        auto* a = new QAction(text(r.caption), &w_);
        a->setObjectName(text(r.name));
        if (r.tag) a->setProperty(kRightsTagProperty, r.tag);
        if (r.noHook) noRightsHook(a);
        parent->addAction(a);
        actions_.insert(a->objectName(), a);
        // The sound test is served by the call list's commands.
        if (r.kind == CommandKind::Special && !*r.special) continue;
        // The action is passed along as the sender, so that a Ctrl-click can tell the rights hook
        // which item was meant.
        connect(a, &QAction::triggered, this, [this, a] { run(a->objectName(), a); });
    }
    // This item, qrnmain_help and qrnmain_other are looked up by name without a check, so the
    // tables must keep rows with these names.
    actions_.value(QStringLiteral("qrnmain_exit"))->setShortcut(Qt::Key_Escape);
    // A top menu opens on the mouse press and triggers no command, so its Ctrl-click has to be
    // caught on the bar itself.
    bar->installEventFilter(this);
    // A separator before the hidden tools, shown and hidden with them.
    QMenu* help = menus_.value(QStringLiteral("qrnmain_help"));
    QAction* sep = help->insertSeparator(actions_.value(QStringLiteral("qrnmain_other")));
    sep->setObjectName(QStringLiteral("qrnmain_help_5"));
    actions_.insert(sep->objectName(), sep);

    QMenu* keys = menus_.value(QStringLiteral("shortcut11"));
    for (const FunctionKey& k : functionKeys()) {
        auto* a = new QAction(text(k.caption), &w_);
        a->setObjectName(text(k.name));
        QList<QKeySequence> seqs{QKeySequence(k.key)};
        // Ctrl with a key that stands for a command reaches that command's rights hook.
        if (*k.rightOf) seqs << QKeySequence(Qt::CTRL | Qt::Key(k.key));
        a->setShortcuts(seqs);
        keys->addAction(a);
        // The menu of these keys is never put on the bar, so the action is added to the window as
        // well; that is what makes its shortcuts work there.
        w_.addAction(a);
        actions_.insert(a->objectName(), a);
        // The key's row is captured by copy, so the handler does not depend on the loop's
        // variable.
        connect(a, &QAction::triggered, this, [this, k] { functionKey(k); });
    }

    ListBox1 = new QListWidget(&w_);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // As a tool window the list floats on its own while still belonging to the main window.
    ListBox1->setWindowFlag(Qt::Tool);
    ListBox1->setWindowTitle(QStringLiteral("来电设备"));
    ListBox1->resize(420, 260);
    ListBox1->hide();
    // Esc closes it (eventFilter), as it closes every window of the desk.
    ListBox1->installEventFilter(this);
}

// Takes from the table only the rows naming this bar, so it can be called once per bar. Mode
// buttons are also appended to modeButtons, which must not be null when the bar has one.
void MainCommands::buildToolBar(QToolBar* bar, QList<QToolButton*>* modeButtons) {
    for (const Forwarder& f : forwarders()) {
        if (bar->objectName() != QLatin1String(f.bar)) continue;
        auto* b = new QToolButton(bar);
        b->setObjectName(text(f.name));
        b->setText(text(f.caption));
        if (f.tag) b->setProperty(kRightsTagProperty, f.tag);
        // The button takes over the no-hook mark of the command it stands for, so both answer a
        // Ctrl-click alike.
        const CommandRow* target = commandRow(text(f.target));
        if (target && target->noHook) noRightsHook(b);
        if (f.modeButton) {
            b->setCheckable(true);
            modeButtons->append(b);
        }
        // A tool bar shows and hides its widgets through their actions.
        toolActions_.insert(b->objectName(), bar->addWidget(b));
        controls_.insert(b->objectName(), b);
        // Qt flips a checkable button before it emits clicked. The handler flips it back first, so
        // if the command is refused or only opens the rights hook, the button still shows the mode
        // in force.
        connect(b, &QToolButton::clicked, this, [this, b] {
            // The mode the desk takes marks its button, not the click.
            if (b->isCheckable()) b->setChecked(!b->isChecked());
            forward(b->objectName());
        });
    }
}

// Labels fill columns of ten from top to bottom: the label with i = 23 lands in row 23 % 10 = 3,
// column 23 / 10 = 2. Row 10 and column 3 take up the spare space, which keeps the labels together
// at the top left.
QWidget* MainCommands::buildNavigation(QWidget* parent) {
    auto* tab = new QWidget(parent);
    tab->setObjectName(QStringLiteral("tab_gndh"));
    auto* grid = new QGridLayout(tab);
    int i = 0;
    for (const Forwarder& f : forwarders()) {
        if (QLatin1String(f.bar) != QLatin1String("tab_gndh")) continue;
        auto* l = new ClickLabel(text(f.caption), tab);
        l->setObjectName(text(f.name));
        l->setProperty(kRightsTagProperty, f.tag);
        // A label without a target gets neither the link look nor a click handler.
        if (*f.target) {
            l->setCursor(Qt::PointingHandCursor);
            l->setStyleSheet(
                QStringLiteral("QLabel{color:#1a4fa0;text-decoration:underline}"
                               "QLabel:disabled{color:gray}"));
            l->onClick = [this, name = l->objectName()] { forward(name); };
        }
        controls_.insert(l->objectName(), l);
        grid->addWidget(l, i % 10, i / 10);
        ++i;
    }
    grid->setRowStretch(10, 1);
    grid->setColumnStretch(3, 1);
    return tab;
}

// Serves two watched objects: Esc in the device list, and Ctrl with a left click on the menu bar.
// Returning true ends the event there; everything else goes on to its normal handling.
bool MainCommands::eventFilter(QObject* o, QEvent* e) {
    if (o == ListBox1 && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        // The desk's own Esc (退出系统) would reach this tool window too: it takes the key first.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Escape || k->modifiers() != Qt::NoModifier) return false;
        // Accepting the ShortcutOverride tells Qt that the list wants the key, so the window's Esc
        // shortcut does not fire and the key arrives again as a KeyPress. Only that second event
        // hides the list.
        e->accept();
        if (e->type() == QEvent::KeyPress) ListBox1->hide();
        return true;
    }
    auto* bar = qobject_cast<QMenuBar*>(o);
    if (!bar || e->type() != QEvent::MouseButtonPress) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::LeftButton || !(me->modifiers() & Qt::ControlModifier)) return false;
    // The action is null when the press falls beside the menus, hence the test of a in the loop.
    QAction* a = bar->actionAt(me->position().toPoint());
    for (const TopMenu& t : topMenus())
        if (a && t.hook && a->objectName() == QLatin1String(t.name)) {
            // Consuming the press keeps the menu from dropping down after the rights hook has run.
            defmenuright(ctrlname(a));
            return true;
        }
    return false;
}

// An unknown control, or one with an empty target, does nothing. No sender is passed to run(), so
// a Ctrl-click arriving this way calls the rights hook with an empty name.
void MainCommands::forward(const QString& control) {
    for (const Forwarder& f : forwarders())
        if (control == QLatin1String(f.name)) {
            if (*f.target) run(text(f.target));
            return;
        }
}

// A command counts as available when it names no form or when an opener is registered for its
// form. The two mode kinds pass regardless, since modeCommand() switches the desk and opens no
// form.
bool MainCommands::available(const CommandRow& row) {
    return !*row.form || row.kind == CommandKind::ShopMode || row.kind == CommandKind::FactoryMode ||
           commandForm(text(row.form)) != nullptr;
}

// The grant decides only for the hidden-unless-granted tag and only while the rights set is open.
// Otherwise the designed state holds, so without an open rights set such a control shows unless it
// was designed hidden.
bool MainCommands::rightsShown(const QString& name, int tag, bool designedHidden) {
    if (tag == kTagHiddenUnlessGranted && rightsSetOpen()) return holdsGrant(name);
    return !designedHidden;
}

// Recomputes every control from the tables and keeps no earlier state, so it can be repeated after
// a change of rights, unit or hidden tools. It needs the menus built, as the top menus are used
// unchecked.
void MainCommands::applyVisibility(bool works) {
    for (const TopMenu& t : topMenus())
        if (QLatin1String(t.name) != QLatin1String("shortcut11"))
            menus_.value(text(t.name))->menuAction()->setVisible(unitShows(t.unit, works));
    for (const CommandRow& r : commandRows()) {
        QAction* a = r.menu ? actions_.value(text(r.name)) : nullptr;
        if (!a) continue;
        // The hidden tools are the qrnmain_other submenu and the items in it. They follow
        // hiddenToolsShown_ and ignore the row's hidden flag, except those tagged
        // hidden-unless-granted, which still go by the grant.
        const bool tool = QLatin1String(r.menu) == QLatin1String("qrnmain_other") ||
                          QLatin1String(r.name) == QLatin1String("qrnmain_other");
        const bool shown = tool && r.tag != kTagHiddenUnlessGranted
                               ? hiddenToolsShown_
                               : rightsShown(a->objectName(), r.tag, r.hidden);
        // All three conditions must hold: a granted item stays hidden in the wrong unit or when
        // its form has no opener.
        a->setVisible(shown && unitShows(r.unit, works) && available(r));
    }
    actions_.value(QStringLiteral("qrnmain_help_5"))->setVisible(hiddenToolsShown_);
    for (const Forwarder& f : forwarders()) {
        QWidget* c = controls_.value(text(f.name));
        if (!c) continue;
        const CommandRow* target = commandRow(text(f.target));
        const bool visible = rightsShown(c->objectName(), f.tag, false) && (!target || available(*target));
        // Only tool bar buttons have an entry in toolActions_; for a navigation label the lookup
        // gives null and the label is shown or hidden directly.
        if (QAction* a = toolActions_.value(c->objectName()))
            a->setVisible(visible);
        else
            c->setVisible(visible);
        // The label 送水提成汇总表 has no command: it is shown, never enabled.
        if (!*f.target) c->setEnabled(false);
    }
}

void MainCommands::toggleHiddenTools() {
    hiddenToolsShown_ = !hiddenToolsShown_;
    // The unit is worked out again from the user's DH, where a leading '@' stands for the works.
    applyVisibility(pstr_user.DH.startsWith(QLatin1Char('@')));
}

// A name starting with '@' goes straight to the special of that name, so '@refreshcalls' runs
// refreshcalls, with an empty row and without the Ctrl and form checks below. Unknown names do
// nothing.
void MainCommands::run(const QString& name, QObject* sender) {
    if (name.startsWith(QLatin1Char('@'))) {
        const Special s = specials_.value(name.mid(1));
        static const CommandRow none{};
        if (s) s(none);
        return;
    }
    const CommandRow* r = commandRow(name);
    if (!r) return;
    // This comes before the form check, so the rights hook can be reached even for a command whose
    // form is not available.
    if (!r->noHook && ctrlDown && ctrlDown()) {
        defmenuright(sender ? ctrlname(sender) : QString());
        return;
    }
    // Menus and buttons of such commands are hidden, but a function key can still lead here, so
    // the user gets a message.
    if (!available(*r)) {
        showmsg(kFormMissing, 2, kMsgCaution);
        return;
    }
    // On a Form row a special replaces the plain opening; closelists, for one, does its own step
    // and then calls openForm() itself.
    const Special s = *r->special ? specials_.value(text(r->special)) : Special();
    switch (r->kind) {
        case CommandKind::Form:
            s ? s(*r) : openForm(*r);
            break;
        case CommandKind::CodeTable:
            showbzdm(text(r->code), text(r->formCaption));
            break;
        case CommandKind::ShopMode:
        case CommandKind::FactoryMode:
            modeCommand(*r);
            break;
        case CommandKind::Special:
            if (s) s(*r);
            break;
        case CommandKind::Submenu:
        case CommandKind::Separator:
            break;
    }
}

// The globals are set before the form opens, and an empty field in the row leaves the former value
// standing. The opener is used unchecked, because run() has already turned away rows whose form is
// not registered.
void MainCommands::openForm(const CommandRow& row) {
    if (*row.txkind) txkind = text(row.txkind);
    if (*row.code) pstr_bbdm.BBDM = text(row.code);
    if (*row.title) pstr_bbdm.BBMC = text(row.title);
    const CommandFormOpener* open = commandForm(text(row.form));
    Tfrmqrndm& dm = *w_.dataModule();
    // The call list and the customer's history are the desk's views; a form that reads its
    // own rows into their datasets closes them when it closes.
    const bool calls = dm.CdsQrnldls.active(), history = dm.CdsQrnldzl.active();
    // If the opener throws, the after step still runs, marked as not normal, and the exception
    // goes on to the caller; the refreshes at the end are then skipped.
    try {
        (*open)(text(row.code), row.formCaption ? text(row.formCaption) : QString(), row.width);
    } catch (...) {
        afterStep(row, false);
        throw;
    }
    afterStep(row, true);
    // A view is read again only if it was open before the form and is closed now. One that was
    // closed already stays closed, and one still open is left alone.
    if (calls && !dm.CdsQrnldls.active()) w_.calls().pop_refreshClick();
    if (history && !dm.CdsQrnldzl.active()) w_.desk().DBG_YhzlCellClick();
}

// CellClick acts even after an exception. CellClickIfOne needs a normal return and an open index
// with exactly one row: one customer found is selected, none or two leave the desk as it is.
void MainCommands::afterStep(const CommandRow& row, bool normal) {
    const ClientDataSet& idx = w_.dataModule()->CdsQrnyhzlindex;
    if (row.after == AfterStep::CellClick ||
        (row.after == AfterStep::CellClickIfOne && normal && idx.active() && idx.recordCount() == 1))
        w_.desk().DBG_YhzlCellClick();
}

// Column titles come as two parts divided by '|': the first heads JE, the second SS, and a missing
// second part gives an empty title. Without titles in the row the headings stay as they are.
void MainCommands::modeCommand(const CommandRow& row) {
    if (*row.columnTitles) {
        const QStringList t = text(row.columnTitles).split(QLatin1Char('|'));
        w_.DBG_Ldzl->setTitle(QStringLiteral("JE"), t.value(0));
        w_.DBG_Ldzl->setTitle(QStringLiteral("SS"), t.value(1));
    }
    row.kind == CommandKind::ShopMode ? w_.setshopmode(text(row.code)) : w_.setfactorymode(text(row.code));
}

// A key without a target does nothing. One that stands for a button is ignored when the button
// cannot be found or its right is not held.
void MainCommands::functionKey(const FunctionKey& k) {
    if (!*k.target) return;
    if (*k.rightOf) {
        // The key stands for a button: it acts only when the user holds that button's right.
        QWidget* b = w_.findChild<QWidget*>(text(k.rightOf));
        if (!b) return;
        const int tag = b->property(kRightsTagProperty).toInt();
        // The right is asked for rather than isVisible(), which is also false for a button that
        // merely lies on a page not in view.
        if (tag == kTagHiddenUnlessGranted && !rightsShown(b->objectName(), tag, false)) return;
        if (tag == kTagDisabledUnlessGranted && !b->isEnabled()) return;
        // run() passes '@' targets on before it looks at Ctrl, so the rights hook for them has to
        // be called here. Other targets get theirs in run().
        if (*k.target == '@' && ctrlDown && ctrlDown()) {
            defmenuright(QString());
            return;
        }
    }
    run(text(k.target));
}

// The keys are the names used in the special field of the command rows and, with '@' in front, as
// targets of function keys. A name missing here makes a Special row do nothing, without a message.
void MainCommands::installSpecials() {
    Tfrmqrnmain& w = w_;
    specials_ = {
        {QStringLiteral("simulatecall"), [&w](const CommandRow&) { w.qrnmain_file21Click(); }},
        {QStringLiteral("rebuildindex"),
         [this](const CommandRow&) { maintain(schema::runRebuildIndex, schema::rebuildMessage); }},
        {QStringLiteral("upgradeschema"),
         [this](const CommandRow&) { maintain(schema::runUpgrade, schema::upgradeMessage, true); }},
        {QStringLiteral("editpcini"), [this](const CommandRow&) { editpcini(); }},
        {QStringLiteral("work"), [this](const CommandRow& r) { work(r); }},
        {QStringLiteral("devices"), [this](const CommandRow&) { devices(); }},
        {QStringLiteral("reconnect"), [&w](const CommandRow&) { w.N25Click(); }},
        {QStringLiteral("exit"), [&w](const CommandRow&) { w.close(); }},
        {QStringLiteral("addsupplier"),
         [this, &w](const CommandRow&) {
             forward(QStringLiteral("btnqrnmainjh"));
             w.desk().btnqrnmainaddyhzlClick(w.lab_dhhm->text());
         }},
        {QStringLiteral("addcustomer"),
         [this, &w](const CommandRow&) {
             forward(QStringLiteral("btnqrnmainxd"));
             w.desk().btnqrnmainaddyhzlClick(w.lab_dhhm->text());
         }},
        {QStringLiteral("closelists"),
         [this](const CommandRow& r) {
             closelists();
             openForm(r);
         }},
        {QStringLiteral("slipentry"), [this](const CommandRow& r) { slipentry(r); }},
        {QStringLiteral("slipreturn"), [this](const CommandRow& r) { slipreturn(r); }},
        {QStringLiteral("debugon"),
         [&w](const CommandRow&) { w.qrnmain_help6Click(); }},
        {QStringLiteral("debugoff"), [&w](const CommandRow&) { w.qrnmain_help7Click(); }},
        {QStringLiteral("help"), [this](const CommandRow&) { onlinehelp(); }},
        {QStringLiteral("update"), [this](const CommandRow& r) { update(r); }},
        {QStringLiteral("homepage"), [this](const CommandRow&) { homepage(); }},
        {QStringLiteral("sqlexplorer"),
         [&w](const CommandRow&) {
             opensqlexplorer(&w);
             w.dataModule()->CdsQrntemp1.close();
         }},
        // The function keys' own targets.
        {QStringLiteral("helpline"), [&w](const CommandRow&) { w.N17Click(); }},
        {QStringLiteral("minimise"), [&w](const CommandRow&) { w.pop_minClick(); }},
        {QStringLiteral("refreshcalls"), [&w](const CommandRow&) { w.calls().pop_refreshClick(); }},
        {QStringLiteral("fullpanel"), [&w](const CommandRow&) { w.pop_mpClick(); }},
        {QStringLiteral("changecustomer"), [&w](const CommandRow&) { w.desk().btnqrnmainchangeyhzlClick(); }},
        {QStringLiteral("newcustomer"),
         [&w](const CommandRow&) { w.desk().btnqrnmainaddyhzlClick(w.lab_dhhm->text()); }},
        {QStringLiteral("changeorder"), [&w](const CommandRow&) { w.desk().btnqrnmainchangexszlClick(); }},
        {QStringLiteral("addorder"), [&w](const CommandRow&) { w.desk().btnqrnmainaddxszlClick(); }},
    };
}

// Runs the server's part first, if asked for, and then the statements over the wire, even when the
// server's part failed. That failure is put at the head of the report, so the message shows it
// with the others.
void MainCommands::maintain(MaintenanceRun runFn, QString (*messageFn)(const schema::RunReport&),
                            bool serverPart) {
    schema::RunReport report;
    {
        // The inner block ends the busy cursor before the message box opens.
        BusyCursor busy;
        Tfrmqrndm& dm = *w_.dataModule();
        // Starting from the success value keeps a run without a server part from reporting a
        // failure.
        QString server = kResultYes;
        if (serverPart) {
            wire::PasswordRequest r;
            r.action = QStringLiteral("upgrade");
            // When the request itself fails there is no usable answer, so the connection's error
            // text takes its place.
            if (!dm.server().password(r, &server)) server = dm.server().error();
        }
        report = runFn(engineOf(dm), wireExec(), wireQuery(dm));
        if (server != kResultYes) report.failures.prepend(QStringLiteral("upgrade: ") + server);
    }
    // A run with failed statements says which, and never claims success.
    showmsg(messageFn(report), report.ok() ? 2 : 10, report.ok() ? kMsgYes : kMsgNo);
}

void MainCommands::editpcini() {
    // The settings file in the desktop's editor for text files.
    const QString file = appdir + QStringLiteral("PC.INI");
    // A missing file and a desktop that cannot open it give the same message.
    if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        showmsg(kNoNotepad, 2, kMsgCaution);
}

void MainCommands::work(const CommandRow& row) {
    // The dialog gets a callback that searches the customers on the desk by the condition chosen.
    // Its result is in minutes and the timer wants milliseconds: 5 becomes 300000.
    const int minutes = showqrnwork(text(row.formCaption), [this](const DeskCondition& c) {
        w_.desk().cxyhzl(QStringLiteral(" "), c, {}, {});
    });
    // A box that held no positive whole number leaves the interval as it was: a zero interval
    // would fire the reminder without pause.
    if (minutes > 0) w_.timeworkdo->setInterval(minutes * 60000);
}

void MainCommands::showDeviceLog() {
    // In the desk's lower right corner: the caller's number and the customer list at the top
    // left stay in sight.
    const QRect desk = w_.frameGeometry();
    // For a window at 0,0 of 1280 by 800, right() is 1279 and bottom() 799, so a list of 420 by
    // 260 goes to 839,499. In a window too small for it, max() holds the list at the window's left
    // or top edge.
    ListBox1->move(std::max(desk.left(), desk.right() - ListBox1->width() - 20),
                   std::max(desk.top(), desk.bottom() - ListBox1->height() - 40));
    ListBox1->show();
    ListBox1->raise();
    ListBox1->activateWindow();
}

void MainCommands::devices() {
    // The caller-ID device in place of the system's device manager: its path and its log.
    callerid::CallerIdPaths* p = w_.callerIdPaths();
    const QString choice = readini(QStringLiteral("来电选择"), {});
    // Each call adds a line at the top, so the newest stands first. The paths object may be null;
    // that case and an empty opened choice both read (无).
    ListBox1->insertItem(
        0, QStringLiteral("来电选择: %1  已打开的来电设备: %2")
               .arg(choice.isEmpty() ? QStringLiteral("(未设置)") : choice,
                    p && !p->openedChoice().isEmpty() ? p->openedChoice() : QStringLiteral("(无)")));
    showDeviceLog();
}

// The filter is switched off as well as the dataset closed, so the next rows read into these lists
// are not narrowed by an old condition.
void MainCommands::closelists() {
    Tfrmqrndm& dm = *w_.dataModule();
    for (ClientDataSet* ds : {&dm.CdsQrnldzlcx, &dm.CdsQrnldzlcx1}) {
        ds->close();
        ds->setFiltered(false);
    }
}

// The page, the slip type and the closed lists are in place before the form opens. The row must
// name a form, since its opener is used unchecked.
void MainCommands::slipentry(const CommandRow& row) {
    w_.Notebook1->setCurrentIndex(1);
    curdjlx = QStringLiteral("X");
    curdjlxsm = QStringLiteral("录单");
    closelists();
    (*commandForm(text(row.form)))(QString(), text(row.formCaption), 0);
}

// The btnqrnmainxd command runs after the form on both paths, so an exception from the form does
// not leave the desk without that step. The call in the handler comes before the rethrow for this
// reason.
void MainCommands::slipreturn(const CommandRow& row) {
    w_.dataModule()->CdsQrnldzlcx1.close();
    pstr_bbdm.BBDM = text(row.code);
    try {
        (*commandForm(text(row.form)))(text(row.code), text(row.formCaption), 0);
    } catch (...) {
        forward(QStringLiteral("btnqrnmainxd"));
        throw;
    }
    forward(QStringLiteral("btnqrnmainxd"));
}

void MainCommands::update(const CommandRow& row) {
    pstr_bbdm.BBDM = text(row.code);
    showqrnhttp(text(row.formCaption), &w_);
    // The flag is read after showqrnhttp() returns; with any value but 1 the desk stays open and
    // nothing is said.
    if (updatebz != 1) return;
    showmsg(kUpdatedQuit, 2, kMsgYes);
    w_.close();
}

void MainCommands::onlinehelp() {
    const QString file = appdir + QStringLiteral("qrnhelp.chm");
    // openUrl() gives false when the desktop cannot open the file; the message then names the full
    // path that was tried.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) showmsg(kNoHelpFile + file, 2, kMsgCaution);
}

void MainCommands::homepage() {
    const QString address = readconfig(QStringLiteral("公司主页"), QStringLiteral("0"), kConfigCategory,
                                       QString(), QStringLiteral("bz"))
                                .trimmed();
    // fromUserInput() also takes an address typed without a scheme and completes it, so the
    // setting may hold a bare host name.
    const QUrl url = QUrl::fromUserInput(address);
    if (address.isEmpty() || !url.isValid()) {
        showmsg(kNoHomePage, 2, kMsgCaution);
        return;
    }
    QDesktopServices::openUrl(url);
}

}  // namespace qrn::client
