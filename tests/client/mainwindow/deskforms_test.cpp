// Every form of the desk as an operator meets it, on a running system: opened through its own
// opener, each visible and enabled button, tool button, check box and menu action must be
// connected to something (or hooked: a drop-down menu, a button group, a box that a handler
// reads), no grid title may be connected to two sorts, and Esc must close the form through the
// same closing steps as 退出. One row per form and mode; a new form is one more row.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <functional>

#include "bzdmwh.h"
#include "clientdataset.h"
#include "customerforms.h"
#include "dataaccess.h"
#include "definevar.h"
#include "defright.h"
#include "deskrun.h"
#include "filterdialog.h"
#include "formopeners.h"
#include "frmqrnreportfgs.h"
#include "frmqrnreportgc.h"
#include "frmqrnreportzgs.h"
#include "jjtx.h"
#include "modiqrnpassword.h"
#include "qrndbold.h"
#include "qrngrid.h"
#include "qrnlp.h"
#include "qrnsmsdhhm.h"
#include "qrntc.h"
#include "rights.h"
#include "sessionlists.h"
#include "sqlexplorer.h"
#include "workforms.h"
#include "wzzd.h"
#include "wzzdgc.h"
#include "wzzdlrpanel.h"
#include "wzzdmodel.h"
#include "wzzdmodelbom.h"
#include "xszl.h"
#include "xszldd.h"
#include "xtcs.h"
#include "ygzldb.h"
#include "yhzljj.h"

using namespace qrn::client;
using namespace qrn::client::test;
using qrn::db::Engine;

namespace {

class DeskForms : public ::testing::TestWithParam<Engine> {};

// The number of connections of a signal, counted as QObject itself does.
struct SignalCount : QObject {
    static int of(const QObject* o, const char* signal) { return (o->*(&SignalCount::receivers))(signal); }
};

// Connections that menus and tool bars make to every action they hold, measured on a fresh action
// put where this one is.
int internalConnections(QAction* a) {
    QAction probe;
    const QList<QObject*> holders = a->associatedObjects();
    for (QObject* h : holders)
        if (auto* w = qobject_cast<QWidget*>(h)) w->addAction(&probe);
    const int n = SignalCount::of(&probe, SIGNAL(triggered(bool)));
    for (QObject* h : holders)
        if (auto* w = qobject_cast<QWidget*>(h)) w->removeAction(&probe);
    return n;
}

// Parts of Qt's own composite widgets (calendar, spin box, combo box, item views, tab bars).
bool insideQtWidget(const QObject* o, const QWidget* form) {
    for (const QObject* p = o->parent(); p && p != form; p = p->parent())
        if (qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractItemView*>(p) ||
            qobject_cast<const QLineEdit*>(p) || p->inherits("QTabBar"))
            return true;
    return o->objectName().startsWith(QLatin1String("qt_"));
}

QString nameOf(const QObject* o, const QString& text) {
    return QString::fromLatin1(o->metaObject()->className()) + " " +
           (o->objectName().isEmpty() ? QStringLiteral("(unnamed)") : o->objectName()) + " \"" + text + "\"";
}

bool hookedByGroup(const QAbstractButton* b) {
    const QButtonGroup* g = b->group();
    if (!g) return false;
    for (const char* s : {SIGNAL(buttonClicked(QAbstractButton*)), SIGNAL(idClicked(int)),
                          SIGNAL(buttonToggled(QAbstractButton*, bool)), SIGNAL(idToggled(int, bool))})
        if (SignalCount::of(g, s) > 0) return true;
    return false;
}

// The controls of form that do nothing, and the grids whose title click is connected twice.
QStringList deadControls(QWidget* form, const QRegularExpression& stateBoxes) {
    QStringList dead;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QRadioButton*>(b) || insideQtWidget(b, form) || !b->isVisible() || !b->isEnabled())
            continue;
        int n = 0;
        for (const char* s :
             {SIGNAL(clicked(bool)), SIGNAL(toggled(bool)), SIGNAL(pressed()), SIGNAL(released())})
            n += SignalCount::of(b, s);
        const auto* push = qobject_cast<QPushButton*>(b);
        const auto* tool = qobject_cast<QToolButton*>(b);
        const bool hooked = n > 0 || (push && push->menu()) ||
                            (tool && (tool->menu() || tool->defaultAction())) || hookedByGroup(b) ||
                            (qobject_cast<QCheckBox*>(b) && stateBoxes.isValid() &&
                             !stateBoxes.pattern().isEmpty() && stateBoxes.match(b->objectName()).hasMatch());
        if (!hooked) dead << nameOf(b, b->text());
    }
    for (QAction* a : form->findChildren<QAction*>()) {
        if (a->isSeparator() || a->menu() || qobject_cast<QWidgetAction*>(a) || !a->isVisible() ||
            !a->isEnabled() || insideQtWidget(a, form))
            continue;
        const int n = SignalCount::of(a, SIGNAL(triggered(bool))) + SignalCount::of(a, SIGNAL(toggled(bool)));
        if (n <= internalConnections(a)) dead << nameOf(a, a->text());
    }
    for (qrn::grid::QrnGrid* g : form->findChildren<qrn::grid::QrnGrid*>())
        if (SignalCount::of(g, SIGNAL(titleClicked(QString))) > 1)
            dead << g->objectName() + " title click connected " +
                        QString::number(SignalCount::of(g, SIGNAL(titleClicked(QString)))) + " times";
    return dead;
}

// Whether a shortcut of context ctx on widget w can fire while w's window is the active one:
// w is shown and enabled in that window, or w is a menu whose own entry can.
bool liveIn(const QObject* holder, const QWidget* window, int depth = 0);

bool actionLiveIn(const QAction* a, const QWidget* window, int depth) {
    if (!a->isEnabled() || !a->isVisible() || depth > 8) return false;
    for (QObject* h : a->associatedObjects())
        if (liveIn(h, window, depth + 1)) return true;
    return false;
}

bool liveIn(const QObject* holder, const QWidget* window, int depth) {
    if (const auto* m = qobject_cast<const QMenu*>(holder)) return actionLiveIn(m->menuAction(), window, depth);
    const auto* w = qobject_cast<const QWidget*>(holder);
    return w && w->window() == window && w->isVisible() && w->isEnabled();
}

// Keys of window held by more than one live action or shortcut: Qt runs none of them and only
// logs "Ambiguous shortcut overload".
QStringList sharedShortcuts(QWidget* window) {
    QMap<QString, QStringList> holders;
    const auto windowWide = [](Qt::ShortcutContext c) {
        return c == Qt::WindowShortcut || c == Qt::ApplicationShortcut;
    };
    QList<QAction*> actions = window->findChildren<QAction*>();
    for (QWidget* w : window->findChildren<QWidget*>())
        for (QAction* a : w->actions())
            if (!actions.contains(a)) actions << a;
    for (QAction* a : window->actions())
        if (!actions.contains(a)) actions << a;
    for (QAction* a : actions) {
        if (!windowWide(a->shortcutContext()) || !actionLiveIn(a, window, 0)) continue;
        for (const QKeySequence& k : a->shortcuts()) holders[k.toString()] << nameOf(a, a->text());
    }
    for (QShortcut* s : window->findChildren<QShortcut*>()) {
        const auto* p = qobject_cast<const QWidget*>(s->parent());
        if (!s->isEnabled() || !windowWide(s->context()) || !p || !liveIn(p, window)) continue;
        for (const QKeySequence& k : s->keys()) holders[k.toString()] << nameOf(s, QString());
    }
    QStringList shared;
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        if (it.value().size() > 1) shared << "key " + it.key() + " held by " + it.value().join(", ");
    return shared;
}

struct FormRow {
    const char* name;
    // Opens the form through its opener (modal: returns when it closed).
    std::function<void(DeskRun&)> open;
    // Check boxes whose state a handler reads when it runs (object names, a pattern).
    const char* stateBoxes = "";
    // Runs on the open form before Esc: leaves behind what its closing steps must clear.
    std::function<void(QWidget* form)> use = nullptr;
    // After Esc: empty when the closing steps ran, else what was left behind.
    std::function<QString()> closed = nullptr;
    // In place of open: a window that stays up (the main window), walked without Esc.
    std::function<QWidget*(DeskRun&)> window = nullptr;
};

template <typename W>
W* child(QWidget* form, const char* name) {
    W* w = form->findChild<W*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}

void click(QWidget* form, const char* button) {
    if (auto* b = child<QAbstractButton>(form, button)) QTest::mouseClick(b, Qt::LeftButton);
}

QString left(bool cond, const char* what) { return cond ? QString::fromUtf8(what) + " " : QString(); }

// The reminder list: datasets closed, the holdings filter dropped, footers off.
QString jjtxClosed() {
    Tfrmqrndm& m = *frmqrndm;
    return left(m.CdsQrnyhzlcx.active(), "customers open") + left(m.CdsQrnldzlcx.active(), "rows open") +
           left(!m.CdsQrnldzlcx.filter().isEmpty() || m.CdsQrnldzlcx.filtered(), "filter left");
}

std::function<void(DeskRun&)> jjtx(const char* mode, const char* title, const char* kind = "",
                                   bool query = false) {
    return [=](DeskRun&) {
        pstr_bbdm = {QString::fromUtf8(mode), QString::fromUtf8(title)};
        if (*kind) txkind = QString::fromUtf8(kind);
        showjjtx(QString::fromUtf8(title), query);
    };
}

const char* const kJjtxState = "^cb_.*(_dw|_jydata)$|^cb_(locked|unlocked|tz|dy|ssy|spcode|glhh|jcqk|qkcs)$";

std::vector<FormRow> formRows() {
    Tfrmqrndm& m = *frmqrndm;
    const auto noop = [](const DeskCondition&) {};
    return {
        // Reminders and follow-up lists.
        {"Tfrmjjtx tx", jjtx("tx", "借机提醒", "借机"), kJjtxState, [](QWidget* f) { click(f, "btn_txcx"); },
         jjtxClosed},
        {"Tfrmjjtx lstx", jjtx("lstx", "流失提醒", "流失", true), kJjtxState, nullptr, jjtxClosed},
        {"Tfrmjjtx xjtx", jjtx("xjtx", "洗机提醒", "洗机"), kJjtxState, nullptr, jjtxClosed},
        {"Tfrmjjtx hxtx", jjtx("hxtx", "换芯提醒"), kJjtxState, nullptr, jjtxClosed},
        {"Tfrmjjtx mssj", jjtx("mssj", "买水送机"), kJjtxState, [](QWidget* f) { click(f, "btn_mssjcx"); },
         jjtxClosed},
        {"Tfrmjjtx sstcmx", jjtx("sstcmx", "送水员提成查询"), kJjtxState, nullptr, jjtxClosed},
        {"Tfrmjjtx qkcx", jjtx("qkcx", "欠款查询", "", true), kJjtxState, nullptr, jjtxClosed},
        // Schedule items and the reminder pop-up.
        {"Tfrmqrnwork", [noop](DeskRun&) { showqrnwork("日常业务", noop); }, "^cb_|^rb_",
         [](QWidget* f) { click(f, "btnldzlcxrzcx"); },
         [&m] {
             return left(m.CdsQrnldzlcx.active(), "items open") +
                    left(m.CdsQrnyhzlindex.active(), "index open");
         }},
        {"Tfrmqrnworkdo",
         [&m](DeskRun&) {
             Openwithsql(m.CdsQrnldzlcx1, "SELECT * FROM QRNLDZL WHERE DJLX = 'Y' AND JYLX = '日程'");
             showqrnworkdo("今日要处理的日常业务,笔数：0");
         },
         "", nullptr, [&m] { return left(m.CdsQrnldzlcx1.active(), "due items open"); }},
        {"Tfrmqrnpopsms",
         [](DeskRun&) {
             OrderNotice n;
             n.caption = "特别提示";
             n.text = "信息来自:甲";
             showqrnpopsms(n);
         }},
        // Customers, lists and tickets.
        {"Tfrmqrnyhzllist ldzljd", [](DeskRun&) { showqrnyhzllist("ldzljd", "仓库接单"); },
         "^rb_|^cb_(qrnmain_ssy|dwselectcd)$", [](QWidget* f) { click(f, "btnjdrefresh"); },
         [&m] {
             return left(m.CdsQrnldzlcx.active(), "board open") +
                    left(!pstr_bbdm.BBDM.isEmpty(), "mode left");
         }},
        {"Tfrmqrntc", [](DeskRun&) { showqrntc(); }, "^rb_", nullptr,
         [&m] { return left(m.CdsQrntc.active(), "packages open"); }},
        {"Tfrmxszldd",
         [&m](DeskRun&) {
             curdjlx = "Q";
             curdjlxsm = "调度";
             Openwithsql(m.CdsQrnldzl, "SELECT * FROM QRNLDZL WHERE 1 = 0");
             showxszldd();
         },
         "", nullptr,
         [&m] {
             return left(m.CdsQrnldzlcx.active(), "pending open") +
                    left(m.CdsQrnldzlcx1.active(), "run open");
         }},
        {"Tfrmqrnyhzllist yhzlcx", [](DeskRun&) { showqrnyhzllist("yhzlcx", "客户清单"); },
         "^rb_|^cb_(date|yhzldwselectcd|lx)$", [](QWidget* f) { click(f, "btnyhzlcx"); },
         [&m] {
             return left(m.CdsQrnyhzlcx.active(), "customers open") +
                    left(!pstr_bbdm.BBDM.isEmpty(), "mode left");
         }},
        {"Tfrmqrnyhzllist ldls", [](DeskRun&) { showqrnyhzllist("ldls", "查询来电"); }, "^rb_|^cb_",
         [](QWidget* f) { click(f, "btnldlscx"); },
         [&m] { return left(m.CdsQrnldls.active(), "calls open"); }},
        {"Tfrmqrnldzllist ldzlrz", [](DeskRun&) { showqrnldzllist("ldzlrz", "交易记录"); }, "^cb_|^rb_"},
        {"Tfrmqrnldzllist ldzlcx", [](DeskRun&) { showqrnldzllist("ldzlcx", "交易查询"); }, "^cb_|^rb_"},
        {"Tfrmqrnldzllist ldzldataup", [](DeskRun&) { showqrnldzllist("ldzldataup", "数据上传"); },
         "^cb_|^rb_", [](QWidget* f) { click(f, "btnyhzlcx"); },
         [&m] {
             return left(qrndbold().isOpen(), "older database open") +
                    left(m.cds_xtcsold.active(), "units open");
         }},
        {"Tfrmqrnsdj", [](DeskRun&) { showqrnsdj(); }, "^cb_|^rb_"},
        {"Tfrmqrnlp sp", [](DeskRun&) { showqrnlp("sp", "收票"); }, "^cb_|^rb_"},
        {"Tfrmqrnlp mp", [](DeskRun&) { showqrnlp("mp", "售票"); }, "^cb_|^rb_"},
        {"Tfrmqrnlp lp", [](DeskRun&) { showqrnlp("lp", "领票"); }, "^cb_|^rb_"},
        {"Tfrmqrnsmsdhhm", [](DeskRun&) { showqrnsmsdhhm("13800000001"); }},
        // Master data and stock.
        {"Tfrmwzzdmodel wzzdmodel", [](DeskRun&) { showwzzdmodel("wzzdmodel", "物资编码"); }, "", nullptr,
         [&m] { return left(m.CdsQrnwzzdmodel.active(), "goods open"); }},
        {"Tfrmwzzdmodel ygzl", [](DeskRun&) { showwzzdmodel("ygzl", "员工资料"); }, "", nullptr,
         [&m] { return left(m.CdsQrnygzl.active(), "staff open"); }},
        {"Tfrmwzzdmodel dw", [](DeskRun&) { showwzzdmodel("dw", "单位资料"); }},
        {"Tfrmwzzdmodel glhhdw", [](DeskRun&) { showwzzdmodel("glhhdw", "增加客户单位选择"); }},
        {"Tfrmwzzdmodelbom", [](DeskRun&) { showwzzdmodelbom("1001", "桶装水"); }},
        {"Tfrmygzldb", [](DeskRun&) { showygzldb("ADMIN"); }, "", nullptr,
         [&m] { return left(m.CdsQrnygzldb.active(), "guarantors open"); }},
        {"Tfrmygzlselect", [](DeskRun&) { showygzlselect("送水员选择"); }},
        {"Tfrmyhzljj", [](DeskRun&) { showyhzljj("使用品牌", "喜"); }},
        {"Tfrmbzdmwh JYLX", [](DeskRun&) { showbzdm("JYLX", "销售方式"); }},
        {"Tfrmbzdmwh SMS", [](DeskRun&) { showbzdm("SMS", "常用短信"); }},
        {"Tfrmwzzd kccx", [](DeskRun&) { showwzzd("kccx", "库存查询"); }, "^cb_|^rb_"},
        {"Tfrmwzzd kccxhz", [](DeskRun&) { showwzzd("kccxhz", "库存汇总"); }, "^cb_|^rb_"},
        {"Tfrmwzzd kccxhzkt", [](DeskRun&) { showwzzd("kccxhzkt", "空桶汇总"); }, "^cb_|^rb_"},
        {"Tfrmwzzd pclr", [](DeskRun&) { showwzzd("pclr", "期初录入"); }, "^cb_|^rb_"},
        {"Tfrmwzzd kccxhzlr", [](DeskRun&) { showkccxhzlr("进销存利润"); }, "^cb_|^rb_"},
        {"Tfrmwzzdgc kccxgc_cp", [](DeskRun&) { showwzzdgc("kccxgc_cp", "成品日报"); }, "^cb_|^rb_"},
        {"Tfrmwzzdgc khktjcb", [](DeskRun&) { showwzzdgc("khktjcb", "客户空桶"); }, "^cb_|^rb_"},
        // Report forms.
        {"Tfrmqrnreportfgs bb_spxshz", [](DeskRun&) { openreportfgs("bb_spxshz", "商品销售汇总"); },
         "^cb_|^rb_"},
        {"Tfrmqrnreportfgs bb_sstc", [](DeskRun&) { openreportfgs("bb_sstc", "送水提成"); }, "^cb_|^rb_",
         [&m](QWidget*) { Openwithsql(m.CdsQrnldzlcx, "SELECT * FROM QRNLDZL WHERE 1 = 0"); },
         [&m] {
             return left(m.CdsQrnldzlcx.active(), "rows open") + left(m.Cdsbb_sstc.active(), "report open");
         }},
        {"Tfrmqrnreportfgs bb_xjrbb", [](DeskRun&) { openreportfgs("bb_xjrbb", "现金日报"); }, "^cb_|^rb_"},
        {"Tfrmqrnreportzgs bb_lhtjb", [](DeskRun&) { openreportzgs("bb_lhtjb", "利润统计"); }, "^cb_|^rb_"},
        {"Tfrmqrnreportgc bbgc_cjrbb", [](DeskRun&) { openreportgc("bbgc_cjrbb", "车间日报"); }, "^cb_|^rb_"},
        {"Tfrmqrnreportgc bbgc_yhxsmx", [](DeskRun&) { openreportgc("bbgc_yhxsmx", "客户销售明细"); },
         "^cb_|^rb_"},
        // Foundation dialogs.
        {"Tfrmdefright",
         [](DeskRun&) {
             Tfrmdefright f;
             f.whichone("btnxdsave", {}, {}, {}, {});
             f.exec();
         },
         "^cb_"},
        {"Tfrmmodiqrnpassword", [](DeskRun&) { checkmodipass(); }},
        {"Tfrmsqlexplorer", [](DeskRun&) { opensqlexplorer(nullptr); }},
        // The main window, document entry, system parameters and the filter dialog.
        {"Tfrmqrnmain (main window, order desk)", nullptr, "^CB_|^cb_|^rb_", nullptr, nullptr,
         [](DeskRun& run) -> QWidget* { return run.win.get(); }},
        {"Tfrmxszl",
         [](DeskRun&) {
             Tfrmxszl f;
             f.exec();
         }},
        {"Tfrmxtcs",
         [](DeskRun&) {
             Tfrmxtcs f;
             f.exec();
         }},
        {"Tfrmfilter",
         [](DeskRun&) {
             Tfrmfilter f;
             f.exec();
         }},
    };
}

// Opens row's form, walks it, uses it, presses Esc; what went wrong.
QStringList runRow(DeskRun& run, const FormRow& row) {
    if (row.window) {
        QWidget* w = row.window(run);
        return deadControls(w, QRegularExpression(QString::fromUtf8(row.stateBoxes))) + sharedShortcuts(w);
    }
    QStringList faults;
    bool seen = false, stuck = false;
    QPointer<QWidget> form;
    // Timers of this row only: none of them fires into the next row.
    QTimer onOpen, force;
    onOpen.setSingleShot(true);
    force.setSingleShot(true);
    QObject::connect(&force, &QTimer::timeout, [&] {
        // A form that Esc leaves open is closed by force, so the run goes on.
        if (form && form->isVisible()) {
            stuck = true;
            if (auto* d = qobject_cast<QDialog*>(form.data())) d->done(QDialog::Rejected);
        }
    });
    QObject::connect(&onOpen, &QTimer::timeout, [&] {
        form = QApplication::activeModalWidget();
        if (!form) return;
        seen = true;
        faults << deadControls(form, QRegularExpression(QString::fromUtf8(row.stateBoxes)))
               << sharedShortcuts(form);
        if (row.use) row.use(form);
        force.start(2000);
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.data(), Qt::Key_Escape);
    });
    onOpen.start(20);
    row.open(run);
    if (!seen) faults << "the opener showed no modal form";
    if (stuck) faults << "Esc left the form open";
    if (seen && !stuck && row.closed)
        if (const QString l = row.closed(); !l.trimmed().isEmpty()) faults << "after Esc: " + l.trimmed();
    return faults;
}

}  // namespace

// The walk itself: it names exactly the controls without a connection or hook.
TEST(DeskFormsWalk, NamesOnlyTheControlsThatDoNothing) {
    QDialog form;
    auto* lay = new QVBoxLayout(&form);
    const auto add = [&](QAbstractButton* b, const char* name) {
        b->setObjectName(QLatin1String(name));
        lay->addWidget(b);
        return b;
    };
    add(new QPushButton("死"), "btndead");
    QObject::connect(add(new QPushButton("活"), "btnlive"), &QPushButton::clicked, [] {});
    auto* drop = static_cast<QPushButton*>(add(new QPushButton("打印"), "btndrop"));
    auto* menu = new QMenu(&form);
    QObject::connect(menu->addAction("自动格式"), &QAction::triggered, [] {});
    menu->addAction("自定义格式")->setObjectName("popdead");
    drop->setMenu(menu);
    add(new QCheckBox("单位选择"), "cb_dw");
    add(new QCheckBox("所有"), "cb_free");
    add(new QPushButton("隐藏"), "btnhidden")->hide();
    add(new QPushButton("禁用"), "btndisabled")->setEnabled(false);
    auto* grid = new qrn::grid::QrnGrid(&form);
    grid->setObjectName("DBG_twice");
    lay->addWidget(grid);
    for (int i = 0; i < 2; ++i)
        QObject::connect(grid, &qrn::grid::QrnGrid::titleClicked, [](const QString&) {});
    form.show();
    // Two actions of the window on F5 share it; the popup menu's F5 (a window of its own) does not.
    for (const char* name : {"first", "second"}) {
        auto* a = new QAction(QString::fromLatin1(name), &form);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(Qt::Key_F5);
        QObject::connect(a, &QAction::triggered, [] {});
        form.addAction(a);
    }
    auto* popup = new QMenu(&form);
    QAction* inPopup = popup->addAction("刷新", [] {});
    inPopup->setShortcut(Qt::Key_F6);
    auto* full = new QAction("满屏", &form);
    full->setShortcut(Qt::Key_F6);
    QObject::connect(full, &QAction::triggered, [] {});
    form.addAction(full);
    EXPECT_EQ(sharedShortcuts(&form), QStringList{"key F5 held by QAction first \"first\", QAction second \"second\""});
    QStringList dead = deadControls(&form, QRegularExpression("^cb_dw$"));
    dead.sort();
    EXPECT_EQ(dead, (QStringList{"DBG_twice title click connected 2 times", "QAction popdead \"自定义格式\"",
                                 "QCheckBox cb_free \"所有\"", "QPushButton btndead \"死\""}));
}

TEST_P(DeskForms, EveryControlActsAndEscClosesThroughTheClosingSteps) {
    QRN_START_SERVER(sys);
    DeskRun run(sys);
    for (const FormRow& row : formRows()) {
        SCOPED_TRACE(row.name);
        const QStringList faults = runRow(run, row);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        frmqrndm->CdsQrnldzlcx.close();
        frmqrndm->CdsQrnyhzlcx.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DeskForms, ::testing::ValuesIn(qrn::test::engines()),
                         qrn::test::engineParamName);
