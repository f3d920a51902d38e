/*
 * Lets the operator put together a where condition term by term. Enter leads through table, field,
 * operator, value and logic word; logicEnter then turns the boxes into a bracketed term in
 * M_where, and takeCondition checks the whole text and keeps it in where_. The boxes rely on the
 * current row of the shared dataset CdsNewtabcol: columnChanged places it on the chosen column,
 * and logicEnter reads the name and type from it. SetTableName has to fill the table box before
 * the dialog is shown, because showing it loads that table's columns.
 */
#include "filterdialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "definevar.h"
#include "filterterms.h"
#include "formparts.h"
#include "messenger.h"
#include "qrndm.h"

namespace qrn::client {

Tfrmfilter::Tfrmfilter(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmfilter"));
    setWindowTitle(QStringLiteral("过滤器"));
    resize(509, 209);
    CB_Table = named(new QComboBox(this), "CB_Table");
    CB_Field = named(new QComboBox(this), "CB_Field");
    CB_Field->setEditable(true);
    CB_Opertor = named(new QComboBox(this), "CB_Opertor");
    CB_Opertor->setEditable(true);
    Edit_Value = named(new QLineEdit(this), "Edit_Value");
    CB_Opertion = named(new QComboBox(this), "CB_Opertion");
    CB_Opertion->addItems({QStringLiteral("确认"), QStringLiteral("并且"), QStringLiteral("或者"),
                           QStringLiteral("放弃"), QString()});
    M_where = named(new QPlainTextEdit(this), "M_where");
    M_where->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnok = named(new QPushButton(QStringLiteral("确定"), this), "btnok");
    btncancel = named(new QPushButton(QStringLiteral("取消"), this), "btncancel");
    // Push buttons in a QDialog are auto-default, and Enter could then press one; here Enter has
    // to move from box to box.
    btnok->setAutoDefault(false);
    btncancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("表"), CB_Table);
    form->addRow(QStringLiteral("字段"), CB_Field);
    form->addRow(QStringLiteral("操作符"), CB_Opertor);
    form->addRow(QStringLiteral("值"), Edit_Value);
    form->addRow(QStringLiteral("逻辑符"), CB_Opertion);
    auto* top = new QHBoxLayout;
    top->addLayout(form);
    top->addWidget(M_where);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(buttons);

    connect(CB_Table, QOverload<int>::of(&QComboBox::activated), this, [this](int) { tableChanged(); });
    connect(CB_Field, QOverload<int>::of(&QComboBox::activated), this, [this](int) { columnChanged(); });
    connect(btnok, &QPushButton::clicked, this, &Tfrmfilter::btnokClick);
    connect(btncancel, &QPushButton::clicked, this, &Tfrmfilter::btncancelClick);
    for (QWidget* w :
         {static_cast<QWidget*>(CB_Table), static_cast<QWidget*>(CB_Field), static_cast<QWidget*>(CB_Opertor),
          static_cast<QWidget*>(Edit_Value), static_cast<QWidget*>(CB_Opertion)})
        w->installEventFilter(this);
}

void Tfrmfilter::SetTableName(const QString& list) {
    tables_ = list;
    QString l = list;
    // With a comma at the end, the last piece after the split is the one behind it and can be
    // dropped: "a,b" and "a,b," both give A and B.
    if (!l.endsWith(QLatin1Char(','))) l += QLatin1Char(',');
    QStringList parts = l.split(QLatin1Char(','));
    parts.removeLast();
    CB_Table->clear();
    for (const QString& p : parts) CB_Table->addItem(p.toUpper());
    CB_Table->setCurrentIndex(0);
}

// Each showing starts afresh. The columns are loaded before the focus moves to the field box, so
// its list has items when it drops.
void Tfrmfilter::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    tableChanged();
    CB_Opertion->setCurrentIndex(0);
    M_where->clear();
    Edit_Value->clear();
    // Stays 0 until a condition is accepted (1) or the cancel button is clicked (-1).
    return_ = 0;
    enterBox(CB_Field);
}

void Tfrmfilter::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && pendingDrop_ && isActiveWindow()) {
        QComboBox* c = pendingDrop_;
        // Cleared before the drop, because opening and closing the list may change the activation
        // again and would otherwise ask for another drop.
        pendingDrop_ = nullptr;
        dropList(c);
    }
}

// Moves into a box and drops its list. While the window is not active (as it opens, or as a list
// closes) the focus only arrives with the activation, which drops nothing by itself: the drop
// waits for it.
void Tfrmfilter::enterBox(QComboBox* c) {
    c->setFocus();
    if (isActiveWindow())
        dropList(c);
    else
        pendingDrop_ = c;
}

// Drops a box's list once the events pending have run, if the box still has the focus and its list
// is not down already: the focus and the move into the box may both ask for it.
void Tfrmfilter::dropList(QComboBox* c) {
    // The box is the context object, so a call still queued when the box is destroyed is
    // discarded.
    QMetaObject::invokeMethod(
        c,
        [c] {
            if (c->isVisible() && c->hasFocus() && !c->view()->isVisible()) c->showPopup();
        },
        Qt::QueuedConnection);
}

void Tfrmfilter::tableChanged() {
    ClientDataSet& t = frmqrndm->CdsNewtabcol;
    const QString table = CB_Table->currentText();
    if (t.active() && !t.isEmpty()) {
        t.first();
        // Rows already loaded for the same table are kept. For another table the dataset is
        // closed, since the parameter below is only set and the query only run when it is not
        // open.
        if (t.text(QStringLiteral("TNAME")).trimmed() != table.trimmed()) t.close();
    }
    if (!t.active()) {
        t.setParam(QStringLiteral("p_tname"), table);
        t.open();
    }
    CB_Field->clear();
    if (t.active()) {
        // The loop counts the rows held by the client, so all of them must be fetched first for
        // the field box to be complete.
        t.fetchAll();
        for (int r = 0; r < t.recordCount(); ++r)
            CB_Field->addItem(t.value(r, QStringLiteral("CLABEL")).toString());
    }
    if (CB_Field->count() == 0) {
        askyesno(QStringLiteral("表") + table + QStringLiteral("无列属性,退出过滤器"),
                 QStringLiteral("提示"));
        // Closing it also makes columnChanged and logicEnter return early, as both test active().
        t.close();
        CB_Opertor->clear();
        return;
    }
    CB_Field->setCurrentIndex(0);
    columnChanged();
}

// Moves the dataset to the chosen column and offers the operators that fit its type. The row stays
// current, and logicEnter builds its term from it.
void Tfrmfilter::columnChanged() {
    ClientDataSet& t = frmqrndm->CdsNewtabcol;
    if (!t.active()) return;
    t.locate(QStringLiteral("CLABEL"), {CB_Field->currentText()});
    CB_Opertor->clear();
    CB_Opertor->addItems(filterOperatorWords(t.text(QStringLiteral("COLTYPE"))));
    CB_Opertor->setCurrentIndex(0);
}

// Acts on the logic word. 并且 and 或者 append the term with " and " or " or " and go back to the
// field box for the next one; 确认 appends the last term and takes the condition; 放弃 drops all terms
// collected so far; the blank entry does nothing. Terms T and then U, joined by 并且 and closed by
// 确认, give "(T) and (U)" in the memo.
void Tfrmfilter::logicEnter() {
    const QString word = CB_Opertion->currentText();
    if (word.isEmpty()) return;
    if (word == QStringLiteral("放弃")) {
        M_where->clear();
        enterBox(CB_Field);
        return;
    }
    ClientDataSet& t = frmqrndm->CdsNewtabcol;
    if (!t.active() || t.isEmpty()) return;
    QString term;
    // The result is an error text, empty when the term was built. On an error the memo is left
    // alone and the focus goes to the value.
    const QString err = buildwhereterm(t.text(QStringLiteral("CNAME")), t.text(QStringLiteral("COLTYPE")),
                                       CB_Opertor->currentText(), Edit_Value->text(), &term);
    if (!err.isEmpty()) {
        showmsg(err, 2, kMsgNo);
        Edit_Value->setFocus();
        return;
    }
    const QString wrapped = QLatin1Char('(') + term + QLatin1Char(')');
    QString memo = M_where->toPlainText();
    if (word == QStringLiteral("并且") || word == QStringLiteral("或者")) {
        memo += wrapped + (word == QStringLiteral("并且") ? QStringLiteral(" and ") : QStringLiteral(" or "));
        M_where->setPlainText(memo);
        enterBox(CB_Field);
    } else if (word == QStringLiteral("确认")) {
        M_where->setPlainText(memo + wrapped);
        // Success only moves the focus to the button; the dialog closes when that is clicked,
        // which takes the memo once more.
        if (takeCondition()) btnok->setFocus();
    }
}

// Checks the memo as it stands, including what was typed into it by hand, against the column names
// of the loaded table. where_ and return_ change only when the check passes. The outer brackets
// keep an "or" inside together when the caller joins the text to other conditions.
bool Tfrmfilter::takeCondition() {
    QStringList columns;
    ClientDataSet& t = frmqrndm->CdsNewtabcol;
    if (t.active())
        for (int r = 0; r < t.recordCount(); ++r) columns << t.value(r, QStringLiteral("CNAME")).toString();
    const QString err = checkWhere(M_where->toPlainText(), columns);
    if (!err.isEmpty()) {
        showmsg(err, 2, kMsgNo);
        return false;
    }
    where_ = QLatin1Char('(') + M_where->toPlainText() + QLatin1Char(')');
    return_ = 1;
    return true;
}

void Tfrmfilter::btnokClick() {
    if (takeCondition()) accept();
}

void Tfrmfilter::btncancelClick() {
    return_ = -1;
    reject();
}

// Watches the five input boxes for focus and for Enter. Returning false lets the box handle the
// event itself; a handled Enter returns true and goes no further.
bool Tfrmfilter::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        // Entering a box drops its list; the focus coming back from that list (or with the
        // window) does not, so that Enter and Esc move on.
        auto* c = qobject_cast<QComboBox*>(o);
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (c && why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) dropList(c);
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (o == CB_Table) {
        // The columns, or below the operators, are reloaded before the move, so the next box drops
        // a list that matches the choice just made.
        tableChanged();
        enterBox(CB_Field);
    } else if (o == CB_Field) {
        columnChanged();
        enterBox(CB_Opertor);
    } else if (o == CB_Opertor) {
        Edit_Value->setFocus();
    } else if (o == Edit_Value) {
        enterBox(CB_Opertion);
    } else if (o == CB_Opertion) {
        logicEnter();
    } else {
        return false;
    }
    return true;
}

}  // namespace qrn::client
