/*
 * Runs SQL typed in a memo, shows query rows in separate windows, and draws the about box. A run
 * joins the memo's lines into one statement: a query is opened into the data module's CdsResult
 * and gets a new result window, anything else goes to runStatement and its reply is shown as a
 * message. The result windows are all bound to that one dataset, so a run, refresh or close in one
 * changes the rows behind the others. They have no Qt parent and keep only a guarded pointer to
 * the SQL window, which lives just as long as opensqlexplorer runs.
 */
#include "sqlexplorer.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "dataaccess.h"
#include "definevar.h"
#include "exportxls.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "sqlwindow.h"

namespace qrn::client {

namespace {

// The bar becomes the button's Qt parent and deletes it, so callers keep plain pointers.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
}

// Escape goes through QWidget::close, so the widget's closeEvent runs. The action must be added to
// the widget, since a shortcut held by no widget never fires.
QAction* exitAction(QWidget* w) {
    auto* a = new QAction(QStringLiteral("退出"), w);
    a->setShortcut(Qt::Key_Escape);
    w->addAction(a);
    QObject::connect(a, &QAction::triggered, w, &QWidget::close);
    return a;
}

}  // namespace

// The window flags leave a title bar without a close button, so the exit button and Escape are the
// ways out offered here.
Tfrmsqlexplorer::Tfrmsqlexplorer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmsqlexplorer"));
    setWindowTitle(QStringLiteral("动态SQL执行窗"));
    frmqrndm->CdsQrntemp1.close();
    auto* bar = new QToolBar(this);
    sqlexplorer_btnrun = toolButton(bar, "sqlexplorer_btnrun", QStringLiteral("执行"), QStringLiteral("run"));
    sqlexplorer_btncomment =
        toolButton(bar, "sqlexplorer_btncomment", QStringLiteral("//"), QStringLiteral("comment"));
    sqlexplorer_btnuncomment =
        toolButton(bar, "sqlexplorer_btnuncomment", QStringLiteral("\\\\"), QStringLiteral("uncomment"));
    sqlexplorer_btnexit = toolButton(bar, "sqlexplorer_btnexit", QStringLiteral("退出"), QString());
    mem_sql = new QPlainTextEdit(this);
    mem_sql->setObjectName(QStringLiteral("mem_sql"));
    // The action is held by the dialog as well as the memo, so Ctrl+L runs the statement wherever
    // the focus is in this window.
    auto* run = new QAction(QStringLiteral("执行"), this);
    run->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    mem_sql->addAction(run);
    addAction(run);
    exitAction(this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(bar);
    lay->addWidget(mem_sql);
    resize(640, 420);
    connect(run, &QAction::triggered, this, &Tfrmsqlexplorer::sqlexplorer_btnrunClick);
    connect(sqlexplorer_btnrun, &QToolButton::clicked, this, &Tfrmsqlexplorer::sqlexplorer_btnrunClick);
    connect(sqlexplorer_btncomment, &QToolButton::clicked, this,
            &Tfrmsqlexplorer::sqlexplorer_btncommentClick);
    connect(sqlexplorer_btnuncomment, &QToolButton::clicked, this,
            &Tfrmsqlexplorer::sqlexplorer_btnuncommentClick);
    connect(sqlexplorer_btnexit, &QToolButton::clicked, this, &QWidget::close);
}

Tfrmsqlexplorer::~Tfrmsqlexplorer() = default;

// Read from the memo at each call, so a refresh in a result window picks up edits made since the
// run.
QString Tfrmsqlexplorer::sqlText() const {
    return joinSqlText(mem_sql->toPlainText().split(QLatin1Char('\n')));
}

// isQueryText decides the path. Without a query no result window opens and CdsResult stays as it
// was; only the exact reply "OK" counts as success.
void Tfrmsqlexplorer::sqlexplorer_btnrunClick() {
    const QString sql = sqlText();
    if (!isQueryText(sql)) {
        const QString r = runStatement(sql);
        showmsg(r, 2, r == QLatin1String("OK") ? kMsgYes : kMsgNo);
        return;
    }
    ClientDataSet& res = frmqrndm->CdsResult;
    // The shared dataset is closed before it is opened with the new statement, and the result
    // window is made after that, so its grid is bound to the new rows.
    res.close();
    Openwithsql(res, sql);
    auto* w = new Tfrmsqlresult(this);
    // The title is more than a caption: bsSkinButton1Click runs it as the statement once the SQL
    // window is gone, so it must hold the whole SQL text.
    w->setWindowTitle(sql);
    results << w;
    w->show();
    w->raise();
}

// Works on the whole memo, not on the selection. setPlainText also clears the memo's undo history,
// so the way back is the uncomment button.
void Tfrmsqlexplorer::sqlexplorer_btncommentClick() {
    mem_sql->setPlainText(
        commentLines(mem_sql->toPlainText().split(QLatin1Char('\n'))).join(QLatin1Char('\n')));
}

void Tfrmsqlexplorer::sqlexplorer_btnuncommentClick() {
    mem_sql->setPlainText(
        uncommentLines(mem_sql->toPlainText().split(QLatin1Char('\n'))).join(QLatin1Char('\n')));
}

// The explorer is stored but not made the Qt parent; as a child the window would be deleted with
// the dialog. The QPointer turns null when the dialog is destroyed.
Tfrmsqlresult::Tfrmsqlresult(Tfrmsqlexplorer* explorer) : QWidget(nullptr, Qt::Window), explorer_(explorer) {
    setObjectName(QStringLiteral("frmsqlresult"));
    // A result window left open does not keep the program running once its other windows are
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* bar = new QHBoxLayout;
    const auto add = [&](const char* name, const QString& text, void (Tfrmsqlresult::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    add("bsSkinButton1", QStringLiteral("刷新"), &Tfrmsqlresult::bsSkinButton1Click);
    add("Button1", QStringLiteral("增加"), &Tfrmsqlresult::Button1Click);
    add("Button2", QStringLiteral("删除"), &Tfrmsqlresult::Button2Click);
    add("Button3", QStringLiteral("保存"), &Tfrmsqlresult::Button3Click);
    add("BitBtn1", QStringLiteral("另存为"), &Tfrmsqlresult::BitBtn1Click);
    bar->addStretch();
    DBG_result = new grid::QrnGrid(this);
    DBG_result->setObjectName(QStringLiteral("DBG_result"));
    bindGrid(*DBG_result, frmqrndm->CdsResult);
    exitAction(this);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(DBG_result);
    resize(800, 500);
}

void Tfrmsqlresult::bsSkinButton1Click() {
    // Without its SQL window the result is refreshed with the statement it was opened with.
    const QString sql = explorer_ ? explorer_->sqlText() : windowTitle();
    frmqrndm->CdsResult.close();
    Openwithsql(frmqrndm->CdsResult, sql);
}

void Tfrmsqlresult::Button1Click() { frmqrndm->CdsResult.append(); }

void Tfrmsqlresult::Button2Click() {
    // The check keeps deleteRecord from being called with no row to delete.
    if (!frmqrndm->CdsResult.isEmpty()) frmqrndm->CdsResult.deleteRecord();
}

void Tfrmsqlresult::Button3Click() { savecds(frmqrndm->CdsResult); }

void Tfrmsqlresult::BitBtn1Click() { exportxls(*DBG_result); }

// Closing only hides the window: the event is ignored and nothing here deletes the object, so the
// pointers in results stay valid. The index name is cleared first, so the next statement does not
// open under an index chosen for these columns.
void Tfrmsqlresult::closeEvent(QCloseEvent* e) {
    frmqrndm->CdsResult.setIndexName(QString());
    frmqrndm->CdsResult.close();
    hide();
    e->ignore();
}

void opensqlexplorer(QWidget* parent) {
    if (!canOpenSqlWindow()) {
        showmsg(kSqlWindowRefused, 2, kMsgNo);
        return;
    }
    // exec blocks until the dialog closes. The dialog is a local, so on return it is destroyed and
    // the result windows fall back to their titles.
    Tfrmsqlexplorer w(parent);
    w.exec();
    frmqrndm->CdsQrntemp1.close();
}

Tfrmabout::Tfrmabout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmabout"));
    setWindowTitle(QStringLiteral("关于"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QVBoxLayout(Panel1);
    for (int i = 1; i <= 10; ++i) {
        auto* l = new QLabel(Panel1);
        l->setObjectName(QStringLiteral("about_%1").arg(i));
        pl->addWidget(l);
        about << l;
    }
    // Panel1 is a plain QWidget, so its double clicks are caught by a filter. One on a label
    // arrives too, because the label leaves it unhandled and Qt passes it to the parent.
    Panel1->installEventFilter(this);
    btnok = new QPushButton(QStringLiteral("OK"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btnok->setDefault(true);
    btnjpsl1 = new QPushButton(QStringLiteral("修改借瓶"), this);
    btnjpsl1->setObjectName(QStringLiteral("btnjpsl1"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Panel1);
    lay->addWidget(new QLabel(QStringLiteral("送水到家,服务到心"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnjpsl1);
    buttons->addStretch();
    buttons->addWidget(btnok);
    lay->addLayout(buttons);
    connect(btnok, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnjpsl1, &QPushButton::clicked, this, &Tfrmabout::btnjpsl1Click);
}

// Hides btnjpsl1 at each show, even if it was revealed before. The loop stops at the shorter list:
// with 7 lines, about_8 to about_10 keep their text.
void Tfrmabout::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    btnjpsl1->hide();
    const QStringList lines = aboutLines();
    for (int i = 0; i < about.size() && i < lines.size(); ++i) about[i]->setText(lines[i]);
}

void Tfrmabout::Panel1DblClick() { btnjpsl1->setVisible(!btnjpsl1->isVisible()); }

void Tfrmabout::btnjpsl1Click() { QMessageBox::information(this, windowTitle(), recountLentBuckets()); }

bool Tfrmabout::eventFilter(QObject* o, QEvent* e) {
    if (o == Panel1 && e->type() == QEvent::MouseButtonDblClick) {
        Panel1DblClick();
        // True ends the handling of the double click here; other events pass on.
        return true;
    }
    return false;
}

}  // namespace qrn::client
