// The order desk's controls: the search box and its buttons, the customer commands, the order
// buttons with their function keys, the clicks and double clicks of the customer, history and
// summary grids, and the barcode box of walk-in customers.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "definevar.h"
#include "deskflags.h"
#include "formparts.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnmain.h"

namespace qrn::client {

namespace {

// Watches the events of the desk's widgets for the handler without consuming them.
class EventHook : public QObject {
  public:
    EventHook(QObject* parent, std::function<void(QObject*, QEvent*)> on)
        : QObject(parent), on_(std::move(on)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        on_(o, e);
        return false;
    }

  private:
    std::function<void(QObject*, QEvent*)> on_;
};

}  // namespace

void Tfrmqrnmain::wireDesk() {
    // The desk's grids show what the forms edit; the call list alone is edited in place.
    for (grid::QrnGrid* g : {DBG_Yhzl, DBG_Ldzl, DBG_qrnjylxhz, DBG_qrnjylxhzlist, DBG_pc})
        g->setReadOnly(true);

    // The caller's row white on blue; a locked customer white on green (wins).
    DBG_Yhzl->setRowStyler([this](int row) -> grid::RowStyle {
        if (!dm_ || !dm_->CdsQrnyhzlindex.active()) return {};
        const ClientDataSet& idx = dm_->CdsQrnyhzlindex;
        if (idx.value(row, QStringLiteral("LOCKED")).toInt() == 1) return {Qt::white, Qt::green};
        if (callerfound == 1 &&
            idx.value(row, QStringLiteral("GLHH")).toString().trimmed() == pstr_yhzl.CALLGLHH)
            return {Qt::white, Qt::blue};
        return {};
    });

    connect(btnsearchok, &QPushButton::clicked, this, &Tfrmqrnmain::btnsearchokClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &Tfrmqrnmain::btnsearchokClick);
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (ComboBox1->currentText() == QStringLiteral("卡号")) desk_->locateCard(text);
    });
    connect(btnsearch, &QPushButton::clicked, this, &Tfrmqrnmain::btnsearchClick);
    connect(btnqrnmainrefreshyhzl, &QPushButton::clicked, this, &Tfrmqrnmain::btnqrnmainrefreshyhzlClick);
    for (QPushButton* b : {btnqrnmainaddyhzl, btnqrnmainaddcjzl})
        connect(b, &QPushButton::clicked, this, [this] { desk_->btnqrnmainaddyhzlClick(lab_dhhm->text()); });
    connect(btnqrnmainchangeyhzl, &QPushButton::clicked, this,
            [this] { desk_->btnqrnmainchangeyhzlClick(); });
    connect(btnqrnmaindeleteyhzl, &QPushButton::clicked, this,
            [this] { desk_->btnqrnmaindeleteyhzlClick(); });
    connect(btnqrnmainaddxszl, &QPushButton::clicked, this, [this] { desk_->btnqrnmainaddxszlClick(); });
    connect(btnqrnmainchangexszl, &QPushButton::clicked, this,
            [this] { desk_->btnqrnmainchangexszlClick(); });
    connect(btnqrnmaindeletexszl, &QPushButton::clicked, this,
            [this] { desk_->btnqrnmaindeletexszlClick(); });
    connect(btnqrnmainfkfsxszl, &QPushButton::clicked, this, [this] { desk_->btnqrnmainfkfsxszlClick(); });
    connect(btnqrnmainhdxszl, &QPushButton::clicked, this,
            [this] { desk_->btnqrnmainchangexszlClick(true); });

    connect(DBG_Yhzl, &QAbstractItemView::clicked, this, [this] { desk_->DBG_YhzlCellClick(); });
    connect(DBG_Yhzl, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnqrnmainchangeyhzl->isEnabled()) desk_->btnqrnmainchangeyhzlClick();
    });
    connect(DBG_Ldzl, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnqrnmainchangexszl->isEnabled()) desk_->btnqrnmainchangexszlClick();
    });
    connect(DBG_qrnjylxhz, &QAbstractItemView::clicked, this, [this] { desk_->loadSummaryDetail(); });
    auto* hook = new EventHook(this, [this](QObject* o, QEvent* e) {
        if (o == edit_spcode && e->type() == QEvent::FocusIn) cb_sptm->setChecked(true);
        // The arrow keys in the customer grid move its row and reload the tabs.
        if (o == DBG_Yhzl && e->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) desk_->DBG_YhzlCellClick();
        }
    });
    DBG_Yhzl->installEventFilter(hook);
    edit_spcode->installEventFilter(hook);
    deskHook_ = hook;

    // The barcode box: entering it ticks 条码; Enter sells the scanned code while 条码 is ticked.
    connect(edit_spcode, &QLineEdit::returnPressed, this, [this] {
        if (!cb_sptm->isChecked()) return;
        desk_->barcodesale(edit_spcode->text());
        edit_spcode->clear();
        edit_spcode->setFocus();
    });
}

void Tfrmqrnmain::keyPressEvent(QKeyEvent* e) {
    // F12 and F11 stand for 增加新单 and 修改 while those buttons are shown and allowed.
    QPushButton* b = e->key() == Qt::Key_F12   ? btnqrnmainaddxszl
                     : e->key() == Qt::Key_F11 ? btnqrnmainchangexszl
                                               : nullptr;
    if (b && e->modifiers() == Qt::NoModifier) {
        if (b->isVisibleTo(this) && b->isEnabled()) b->click();
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void Tfrmqrnmain::btnsearchClick() {
    BusyCursor busy;
    desk_->btnsearchClick(ComboBox1->currentText(), Edit1->text());
}

void Tfrmqrnmain::btnqrnmainrefreshyhzlClick() {
    BusyCursor busy;
    desk_->btnqrnmainrefreshyhzlClick(ComboBox1->currentText(), Edit1->text());
}

}  // namespace qrn::client
