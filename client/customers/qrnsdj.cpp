// Payment registration.
#include "qrnsdj.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <tuple>

#include "bbvar.h"
#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "reportqrn.h"
#include "scratchquery.h"
#include "sdjrules.h"
#include "settings.h"

namespace qrn::client {

// Finds a customer, loads his open items and spreads a typed amount over them, then sends the
// server one booking call after another under a common batch number. A search fills the customer
// dataset, the current customer decides which items are loaded, and typing, ticking and saving all
// work on those loaded items. The datasets belong to the shared data module frmqrndm, so the form
// closes them when it ends. The caption of one button holds the mode, entry or query, and each
// reload reads it to choose its SQL. sdjpch carries a batch number from a printed voucher to the
// save that follows it.
QString sdjpch;

namespace {

// These return references into frmqrndm, so that module must exist before the form is used, and
// rows opened here replace whatever the same dataset held before.
ClientDataSet& customers() { return frmqrndm->CdsQrnyhzlcx; }
ClientDataSet& items() { return frmqrndm->CdsQrnldzlcx; }
ClientDataSet& voucher() { return frmqrndm->CdsQrnldzlcx1; }

// The button shows the mode it leads to, not the current one: 查询 while entering payments, 收款 while
// listing receipts. querymode() compares against kQueryCaption, so changing a caption anywhere but
// in setmode would change the mode.
const QString kEntryCaption = QStringLiteral("查询");
const QString kQueryCaption = QStringLiteral("收款");
const QString kNoBatchNumber = QStringLiteral("收款批次号无法取得,请重试!");

// Focus that comes or goes with the window (a message box, a menu), not with the operator.
bool windowfocus(QEvent* e) {
    // The cast is valid only for focus events; eventFilter tests the event type before it calls
    // this.
    const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
    return r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason;
}

}  // namespace

// Only widgets and connections are made here. Rights, dates, dataset binding and the first search
// wait for FormShow.
Tfrmqrnsdj::Tfrmqrnsdj(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnsdj"));
    setWindowTitle(QStringLiteral("收款登记"));
    auto* top = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    auto* by = new QButtonGroup(this);
    // Each search field is a radio button with its edit. The filter on the edit lets eventFilter
    // check the matching radio when the operator enters the field, so typing alone picks the
    // criterion.
    auto criterion = [&](QRadioButton*& rb, const char* rbname, const char* caption, QLineEdit*& ed,
                         const char* edname) {
        rb = named(new QRadioButton(QString::fromUtf8(caption), this), QLatin1String(rbname));
        ed = named(new QLineEdit(this), QLatin1String(edname));
        by->addButton(rb);
        search->addWidget(rb);
        search->addWidget(ed);
        ed->installEventFilter(this);
        connect(ed, &QLineEdit::returnPressed, this, &Tfrmqrnsdj::btnqrnsfdjokClick);
    };
    criterion(rb_glhh, "rb_glhh", "卡号", edit_glhh, "edit_glhh");
    criterion(rb_dz, "rb_dz", "地址", edit_dz, "edit_dz");
    criterion(rb_mc, "rb_mc", "名称", edit_mc, "edit_mc");
    btnqrnsfdjok = named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("btnqrnsfdjok"));
    // Push buttons in a QDialog are auto-default, and Enter in a line edit would also press one of
    // them. Enter is already connected to the handlers, so this is turned off here and for the
    // buttons below.
    btnqrnsfdjok->setAutoDefault(false);
    search->addWidget(btnqrnsfdjok);
    // A second group is needed because radio buttons with the same parent exclude each other:
    // without it, choosing 付款 would uncheck the search criterion.
    auto* direction = new QButtonGroup(this);
    rb_xd = named(new QRadioButton(QStringLiteral("收款"), this), QStringLiteral("rb_xd"));
    rb_jh = named(new QRadioButton(QStringLiteral("付款"), this), QStringLiteral("rb_jh"));
    rb_jh->setToolTip(QStringLiteral("包括收到供应商的返利"));
    rb_xd->setChecked(true);
    for (QRadioButton* b : {rb_xd, rb_jh}) {
        direction->addButton(b);
        search->addWidget(b);
        // clicked is emitted for the operator's click only, not for setChecked, and just for the
        // button pressed; toggled would run the search twice per change.
        connect(b, &QRadioButton::clicked, this, &Tfrmqrnsdj::rb_jhClick);
    }
    search->addStretch();
    top->addLayout(search);

    auto* dates = new QHBoxLayout;
    cb_data = named(new QCheckBox(QStringLiteral("交易日期"), this), QStringLiteral("cb_data"));
    DTP_qrnsdj_from = named(new QDateEdit(this), QStringLiteral("DTP_qrnsdj_from"));
    DTP_qrnsdj_to = named(new QDateEdit(this), QStringLiteral("DTP_qrnsdj_to"));
    DTP_jydata = named(new QDateEdit(this), QStringLiteral("DTP_jydata"));
    for (QDateEdit* d : {DTP_qrnsdj_from, DTP_qrnsdj_to, DTP_jydata}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    CB_fkfs = named(new QComboBox(this), QStringLiteral("CB_fkfs"));
    CB_fkfs->addItems({QStringLiteral("现金"), QStringLiteral("转帐"), QStringLiteral("支票")});
    // Editable, so a form of payment outside the three entries can be typed; the save sends the
    // current text as it stands.
    CB_fkfs->setEditable(true);
    CB_fkfs->setCurrentText(QStringLiteral("现金"));
    dates->addWidget(cb_data);
    dates->addWidget(DTP_qrnsdj_from);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(DTP_qrnsdj_to);
    dates->addSpacing(24);
    dates->addWidget(DTP_jydata);
    dates->addWidget(new QLabel(QStringLiteral("结算方式:"), this));
    dates->addWidget(CB_fkfs);
    dates->addStretch();
    top->addLayout(dates);
    // Clicking the box reloads the items with or without the date range. The two date fields have
    // no such connection, so a changed date takes effect at the next reload.
    connect(cb_data, &QCheckBox::clicked, this, &Tfrmqrnsdj::DBG_YhzldjCellClick);

    buildGrids();
    top->addWidget(DBG_Yhzldj);
    top->addWidget(DBG_ldzldj, 1);

    auto* figures = new QHBoxLayout;
    // Returns the caption label together with the value label. Just the closing figure keeps both,
    // since setclosing rewrites its caption as well.
    auto figure = [&](const char* caption, const char* name) {
        auto* c = new QLabel(QString::fromUtf8(caption), this);
        auto* v = named(new QLabel(QStringLiteral("0.00"), this), QLatin1String(name));
        figures->addWidget(c);
        figures->addWidget(v);
        figures->addSpacing(12);
        return std::make_pair(c, v);
    };
    lab_jke = figure("上期余额:", "lab_jke").second;
    lab_bcyj = figure("应收金额:", "lab_bcyj").second;
    std::tie(pp_qjzj, lab_ye) = figure("欠交总计:", "lab_ye");
    pp_qjzj->setObjectName(QStringLiteral("pp_qjzj"));
    figures->addWidget(new QLabel(QStringLiteral("实收现金:"), this));
    edit_ssje = named(new QLineEdit(QStringLiteral("0"), this), QStringLiteral("edit_ssje"));
    edit_ssje->installEventFilter(this);
    connect(edit_ssje, &QLineEdit::returnPressed, this, &Tfrmqrnsdj::edit_ssjeKeyPress);
    figures->addWidget(edit_ssje);
    figures->addStretch();

    auto button = [&](const char* name, const char* caption, int tag = 0) {
        auto* b = named(new QPushButton(QString::fromUtf8(caption), this), QLatin1String(name), tag);
        b->setAutoDefault(false);
        figures->addWidget(b);
        return b;
    };
    qrnsdjsave = button("qrnsdjsave", "保存", 5);
    btnsdjqx = button("btnsdjqx", "取消", 5);
    btnsdjcx = button("btnsdjcx", "查询");
    btnxszlprint = button("btnxszlprint", "打印");
    qrnsdjexit = button("qrnsdjexit", "退出");
    pop_print = named(new QMenu(btnxszlprint), QStringLiteral("pop_print"));
    pop_selfprint =
        named(pop_print->addAction(QStringLiteral("自定义格式")), QStringLiteral("pop_sdjselfprint"));
    pop_autoprint =
        named(pop_print->addAction(QStringLiteral("自动格式")), QStringLiteral("pop_sdjautoprint"));
    pop_receiptprint =
        named(pop_print->addAction(QStringLiteral("收款单")), QStringLiteral("pop_sdjreceipt"));
    // With a menu set, pressing the button opens it, so the print work hangs on the three actions
    // and not on the button's clicked signal.
    btnxszlprint->setMenu(pop_print);
    top->addLayout(figures);

    StatusBar1 = named(new QStatusBar(this), QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage(QStringLiteral("帮助：按‘‘查询’’后可以查询到以前收款。"));
    top->addWidget(StatusBar1);

    auto* exitItem = named(new QAction(QStringLiteral("退出"), this), QStringLiteral("pop_sdjexit"));
    addAction(exitItem);
    // Under this policy Qt builds the right-click menu from the widget's own actions, which is why
    // the exit item is added to the dialog itself.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(btnqrnsfdjok, &QPushButton::clicked, this, &Tfrmqrnsdj::btnqrnsfdjokClick);
    connect(qrnsdjsave, &QPushButton::clicked, this, &Tfrmqrnsdj::qrnsdjsaveClick);
    connect(btnsdjqx, &QPushButton::clicked, this, &Tfrmqrnsdj::btnsdjqxClick);
    connect(btnsdjcx, &QPushButton::clicked, this, &Tfrmqrnsdj::btnsdjcxClick);
    connect(pop_selfprint, &QAction::triggered, this, &Tfrmqrnsdj::printlist);
    connect(pop_autoprint, &QAction::triggered, this, &Tfrmqrnsdj::printauto);
    connect(pop_receiptprint, &QAction::triggered, this, &Tfrmqrnsdj::printreceipt);
    connect(qrnsdjexit, &QPushButton::clicked, this, &QDialog::close);
    connect(exitItem, &QAction::triggered, this, &QDialog::close);
}

Tfrmqrnsdj::~Tfrmqrnsdj() = default;

// Must run before the grids go into the layout. It defines the item columns of both modes at once;
// setitemcolumns later only shows or hides them.
void Tfrmqrnsdj::buildGrids() {
    DBG_Yhzldj = named(new grid::QrnGrid(this), QStringLiteral("DBG_Yhzldj"));
    DBG_Yhzldj->addColumn(QStringLiteral("GLHH"), QStringLiteral("卡号")).width = 70;
    DBG_Yhzldj->addColumn(QStringLiteral("DZ"), QStringLiteral("地址")).width = 220;
    DBG_Yhzldj->addColumn(QStringLiteral("MC"), QStringLiteral("名称")).width = 160;
    DBG_Yhzldj->addColumn(QStringLiteral("DHHM"), QStringLiteral("电话号码")).width = 120;
    DBG_Yhzldj->setReadOnly(true);
    DBG_Yhzldj->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Yhzldj->setSelectionMode(QAbstractItemView::SingleSelection);
    DBG_Yhzldj->setMaximumHeight(130);
    // Needed for the arrow keys and Enter, which eventFilter turns into loading the items and
    // moving on to the amount.
    DBG_Yhzldj->installEventFilter(this);
    connect(DBG_Yhzldj, &QAbstractItemView::clicked, this, &Tfrmqrnsdj::DBG_YhzldjCellClick);

    DBG_ldzldj = named(new grid::QrnGrid(this), QStringLiteral("DBG_ldzldj"));
    struct C {
        const char* f;
        const char* t;
        int w;
    };
    for (const C& c :
         {C{"JSBZ", "标志", 34}, C{"DH", "单位", 34}, C{"DJHM", "单据号码", 80}, C{"JYDATA", "交易日期", 80},
          C{"SPNAME", "商品", 90}, C{"SL", "数量", 44}, C{"DJ", "单价", 56}, C{"JE", "应收金额", 70},
          C{"SS", "已收金额", 70}, C{"QS", "本次应收", 70}, C{"JYLX", "类型", 44}, C{"FKFS", "款项", 44},
          C{"TC", "销帐金额", 70}, C{"JKE", "上次余额", 70}, C{"ZJE", "本次余额", 70}, C{"BZ", "备注", 90},
          C{"PCH", "收款批次号", 80}, C{"XDDATA", "下单日期", 80}, C{"XDHM", "下单序号", 80}})
        DBG_ldzldj->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t)).width = c.w;
    for (const char* f : {"DJ", "JE", "SS", "QS", "TC", "JKE", "ZJE"})
        DBG_ldzldj->setDisplayFormat(QLatin1String(f), QStringLiteral("0.00"));
    DBG_ldzldj->setDisplayFormat(QStringLiteral("SL"), QStringLiteral("#"));
    DBG_ldzldj->setFooterLabel(QStringLiteral("JYDATA"), QStringLiteral("合计"));
    DBG_ldzldj->setFooter(QStringLiteral("SL"), grid::FooterKind::Sum, QStringLiteral("#"));
    for (const char* f : {"JE", "SS"})
        DBG_ldzldj->setFooter(QLatin1String(f), grid::FooterKind::Sum, QStringLiteral("0.00"));
    DBG_ldzldj->setFooterVisible(true);
    DBG_ldzldj->setReadOnly(true);
    DBG_ldzldj->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_ldzldj->setSelectionMode(QAbstractItemView::ExtendedSelection);
    marks_ = makeStatusBitmaps();
    // Draws the tick from the dataset at paint time, so a change of JSBZ needs no second copy of
    // the state. The guards cover painting while the dataset is closed or has fewer rows than the
    // view asks for. JSBZ 1 gives image0; 0, null or anything else gives image1.
    DBG_ldzldj->setCellPicture([this](int row, const QString& field) {
        if (field.compare(QLatin1String("JSBZ"), Qt::CaseInsensitive) != 0 || !items().active() ||
            row >= items().recordCount())
            return QPixmap();
        return items().value(row, QStringLiteral("JSBZ")).toInt() == 1 ? marks_.image0 : marks_.image1;
    });
    connect(DBG_ldzldj, &QAbstractItemView::doubleClicked, this, &Tfrmqrnsdj::DBG_ldzldjDblClick);
    setitemcolumns(false);
}

// Runs once per form, guarded by shown_, because a show event also comes when a hidden or
// minimized window reappears. Rights are applied first, since the two granted flags are read from
// the buttons they leave enabled.
void Tfrmqrnsdj::FormShow() {
    if (shown_) return;
    shown_ = true;
    if (const auto& f = customerhooks().applyright) f(this);
    installrightsclicks(this);
    // What the rights leave enabled; the modes switch save and cancel only within it.
    saveGranted_ = qrnsdjsave->isEnabled();
    cancelGranted_ = btnsdjqx->isEnabled();
    // The form starts in entry mode, where nothing can be cancelled. This has to follow the
    // reading of cancelGranted_, which would otherwise be false for good.
    btnsdjqx->setEnabled(false);
    // The booking date starts at the system's JYDATA if that is a valid date, otherwise at today;
    // the save sends whatever the field then shows.
    DTP_jydata->setDate(pstr_xtcs.JYDATA.isValid() ? pstr_xtcs.JYDATA : QDate::currentDate());
    // Full screen width by 700, except on an 800 pixel screen, which gets 800 by 510. A 1920 pixel
    // screen gives 1920 by 700; with no screen known, 1024 is assumed.
    const int w = screen() ? screen()->geometry().width() : 1024;
    if (w == 800)
        resize(800, 510);
    else
        resize(w, 700);
    move(0, 38);
    for (QDateEdit* d : {DTP_qrnsdj_from, DTP_qrnsdj_to}) d->setDate(QDate::currentDate());
    // Both grids are bound once to the dataset objects; later searches reopen these same objects.
    bindGrid(*DBG_Yhzldj, customers());
    bindGrid(*DBG_ldzldj, items());
    edit_glhh->setFocus();
    // Checked directly, because eventFilter passes over focus that arrives with the window's
    // activation and so would not check it.
    rb_glhh->setChecked(true);
    // The customer selected on the desk is the one paying: his card is searched at once.
    const ClientDataSet& desk = frmqrndm->CdsQrnyhzlindex;
    // The desk list may be closed, empty or without a current row, and a card of blanks counts as
    // none. In those cases the form opens with no search.
    if (desk.active() && !desk.isEmpty() && desk.recNo() >= 0) {
        edit_glhh->setText(desk.text(QStringLiteral("GLHH")).trimmed());
        if (!edit_glhh->text().isEmpty()) btnqrnsfdjokClick();
    }
}

void Tfrmqrnsdj::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Watches the search fields, the amount and the customer grid. Events go on to their widget after
// the handling here, except Enter in the customer grid, which is consumed.
bool Tfrmqrnsdj::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn && !windowfocus(e)) {
        if (o == edit_glhh) rb_glhh->setChecked(true);
        if (o == edit_dz) rb_dz->setChecked(true);
        if (o == edit_mc) rb_mc->setChecked(true);
        // Entering the amount reloads the items, which drops earlier ticks and presets the amount
        // to the full receivable again. A message box closing over the field must not do that,
        // hence the windowfocus test above.
        if (o == edit_ssje) edit_ssjeEnter();
    }
    // Leaving the amount by Tab or mouse allocates just as Enter does, so a click on save finds
    // the typed sum already spread. An empty or zero amount is left alone, and allocating_ stops
    // the call when edit_ssjeKeyPress itself moves the focus.
    if (e->type() == QEvent::FocusOut && o == edit_ssje && !windowfocus(e) && !allocating_ &&
        !edit_ssje->text().trimmed().isEmpty() && sdjvalue(edit_ssje->text()) != 0)
        edit_ssjeKeyPress();
    // Handled at release, when the press has already moved the current row; at the press the items
    // of the row being left would be loaded.
    if (o == DBG_Yhzldj && e->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Up || k == Qt::Key_Down) DBG_YhzldjCellClick();
    }
    if (o == DBG_Yhzldj && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The items are loaded before the focus moves. Returning true keeps Enter from the
            // grid and the dialog.
            DBG_YhzldjCellClick();
            edit_ssje->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

bool Tfrmqrnsdj::querymode() const { return btnsdjcx->text() == kQueryCaption; }

// The text field is the one place the amount is kept, so the allocation, the double click and the
// save all read what the operator sees.
double Tfrmqrnsdj::receivedamount() const { return sdjvalue(edit_ssje->text()); }
void Tfrmqrnsdj::setreceivedamount(double v) { edit_ssje->setText(sdjmoney(v)); }

// The caption is more than display: qrnsdjsaveClick looks for 余额 in it to decide whether the
// figure is sent as the closing balance.
void Tfrmqrnsdj::setclosing(const QString& caption, double v) {
    pp_qjzj->setText(caption);
    lab_ye->setText(sdjmoney(v));
}

// Returns the server's answer, or the connection's error text if the call itself failed. Callers
// compare with kResultYes and show anything else, so both kinds of failure take one path.
QString Tfrmqrnsdj::yjsf(const QStringList& args) {
    QString r;
    if (!frmqrndm->server().call(QStringLiteral("yjsf"), args, &r)) return frmqrndm->server().error();
    return r;
}

void Tfrmqrnsdj::btnqrnsfdjokClick() {
    const QString card = edit_glhh->text().trimmed(), address = edit_dz->text().trimmed(),
                  name = edit_mc->text().trimmed();
    // Returns only if all three fields are blank. Past this, just the field of the checked radio
    // counts: a card typed while 地址 is checked is not searched for.
    if (card.isEmpty() && address.isEmpty() && name.isEmpty()) return;
    SdjSearchBy by = SdjSearchBy::None;
    QString text;
    if (rb_glhh->isChecked()) {
        by = SdjSearchBy::Card;
        text = card;
    } else if (rb_dz->isChecked()) {
        by = SdjSearchBy::Address;
        text = address;
    } else if (rb_mc->isChecked()) {
        by = SdjSearchBy::Name;
        text = name;
    }
    const bool allUnits = setting(QStringLiteral("呼叫中心")) == QStringLiteral("服务器");
    // The third argument is true for payments to suppliers. The user's own unit goes along with
    // allUnits, which is true when the call centre setting is 服务器.
    const SdjQuery q = sdjcustomerquery(by, text, !rb_xd->isChecked(), pstr_user.DH, allUnits);
    Openwithsql(customers(), q.sql, q.params);
    // Loads the items of the current customer, or empties the item list if nothing was found. The
    // focus then goes to the customers so that arrows and Enter work at once.
    DBG_YhzldjCellClick();
    DBG_Yhzldj->setFocus();
}

// Renames the amount columns for the direction and searches again, since the direction is part of
// the customer query. In entry mode, loading a customer's items gives QS its 本次应收 title again.
void Tfrmqrnsdj::rb_jhClick() {
    const bool pay = rb_jh->isChecked();
    DBG_ldzldj->setTitle(QStringLiteral("JE"), pay ? QStringLiteral("进货金额") : QStringLiteral("销售金额"));
    DBG_ldzldj->setTitle(QStringLiteral("SS"), pay ? QStringLiteral("已付金额") : QStringLiteral("已收金额"));
    DBG_ldzldj->setTitle(QStringLiteral("QS"), pay ? QStringLiteral("本次实付") : QStringLiteral("本次实收"));
    btnqrnsfdjokClick();
}

// The central reload, reached from search, row change, date box, mode switch and entering the
// amount. It empties both item datasets first, so no rows of the previous customer remain when
// there is no current one.
void Tfrmqrnsdj::DBG_YhzldjCellClick() {
    // A condition that is never true opens the dataset with its columns but without rows, so the
    // bound grid stays usable.
    const QString none = QStringLiteral("SELECT * FROM QRNLDZL WHERE 1 = 0");
    items().setPacketRecords(-1);
    Openwithsql(items(), none);
    Openwithsql(voucher(), none);
    ClientDataSet& c = customers();
    if (!c.active() || c.isEmpty()) return;
    const QVariant hh = c.value(QStringLiteral("HH"));
    // Query mode lists receipts and stops here; the balance labels and the amount keep their last
    // values.
    if (querymode()) {
        const SdjQuery q = sdjreceiptsquery(hh);
        Openwithsql(items(), q.sql, q.params);
        return;
    }
    setclosing(kSdjOwedCaption, 0);
    edit_ssje->setText(QStringLiteral("0"));
    const SdjQuery q =
        sdjitemsquery(hh, cb_data->isChecked(), DTP_qrnsdj_from->date(), DTP_qrnsdj_to->date());
    Openwithsql(items(), q.sql, q.params);
    DBG_ldzldj->setTitle(QStringLiteral("QS"), QStringLiteral("本次应收"));
    // Ticks the loaded items and keeps their sum. receivable_ stays fixed until the next reload,
    // while allocation and double clicks change the rows, so later figures are measured against
    // the same total.
    receivable_ = sdjtickall(items());
    const double ye = c.value(QStringLiteral("YE")).toDouble();
    lab_jke->setText(sdjmoney(ye));
    lab_bcyj->setText(sdjmoney(receivable_));
    // YE is negative when the customer owes, so the sign is turned for display: a YE of -30 shows
    // as 30 under the owed caption.
    setclosing(kSdjOwedCaption, -ye);
    // Full payment is proposed; the operator overtypes it if less or more comes in.
    setreceivedamount(receivable_);
}

void Tfrmqrnsdj::edit_ssjeEnter() { DBG_YhzldjCellClick(); }

// Spreads the amount over the items and shows what is left over or still owed. It runs on Enter,
// on leaving the field and before the automatic print.
void Tfrmqrnsdj::edit_ssjeKeyPress() {
    // The focus leaves the amount below; that must not run the allocation a second time.
    const QScopedValueRollback<bool> busy(allocating_, true);
    DBG_ldzldj->setTitle(QStringLiteral("QS"), QStringLiteral("本次实收"));
    const double ye = customers().active() ? customers().value(QStringLiteral("YE")).toDouble() : 0;
    const double received = receivedamount();
    // The old balance counts as well as the new money: with YE 20 and 80 received, 100 is spread;
    // with YE -20 and 80 received, 60.
    sdjallocate(items(), ye + received);
    const SdjClosing closing = sdjclosing(ye, received, receivable_);
    setclosing(closing.caption(), closing.shown);
    // This takes the focus from the amount and so raises the FocusOut that allocating_ makes
    // eventFilter ignore.
    qrnsdjsave->setFocus();
}

// Ticks or unticks the current item by hand. The disabled save button doubles as the test for
// query mode or a missing right, where rows must not change.
void Tfrmqrnsdj::DBG_ldzldjDblClick() {
    if (!qrnsdjsave->isEnabled() || !items().active() || items().isEmpty()) return;
    // sdjtoggle returns the change to add. With 100 received and 100 receivable, a return of -40
    // leaves 60 received and 40 as the closing figure. The allocation is not run again, so the
    // hand-picked ticks stay.
    const double received = receivedamount() + sdjtoggle(items());
    lab_ye->setText(sdjmoney(receivable_ - received));
    setreceivedamount(received);
}

// Collects the form's figures, makes sure of a batch number and sends the calls sdjsavecalls
// builds from the items. The amount is checked before a number is drawn, so a refused save uses
// none up.
void Tfrmqrnsdj::qrnsdjsaveClick() {
    const double received = receivedamount();
    if (received == 0) {
        showmsg(QStringLiteral("实收现金不能为零"), 5, kMsgNo);
        edit_ssje->setFocus();
        return;
    }
    SdjSave s;
    // The closing figure is sent as a balance only when its caption says 余额; when it states a
    // debt, 0 is sent.
    s.ye = pp_qjzj->text().contains(QStringLiteral("余额")) ? sdjvalue(lab_ye->text()) : 0;
    s.jke = sdjvalue(lab_jke->text());
    s.xj = received;
    s.payments = rb_jh->isChecked();
    // Keeps the number a voucher has already drawn. A text under three characters counts as none,
    // so the "0" left by a failed draw in printreceipt leads to a new draw here.
    if (sdjpch.size() < 3) {
        // Without a number of its own the batch would mix with others, and its cancel with them.
        const qint64 n = getnextval(QStringLiteral("gendjhm"));
        // Leaves before the first server call, so nothing is booked without a batch number.
        if (n == 0) {
            showmsg(kNoBatchNumber, 5, kMsgNo);
            return;
        }
        sdjpch = QString::number(n);
    }
    s.pch = sdjpch;
    s.jydata = DTP_jydata->date();
    if (customers().active() && !customers().isEmpty()) {
        s.hh = customers().text(QStringLiteral("HH"));
        s.dh = customers().text(QStringLiteral("DH"));
    }
    s.fkfs = CB_fkfs->currentText();
    s.jsr = pstr_user.SM;
    // Each call stands alone: a refusal is shown and the loop goes on, so some items may be booked
    // and others not, all under the same batch number.
    for (const QStringList& args : sdjsavecalls(items(), s)) {
        const QString r = yjsf(args);
        if (r != kResultYes) showmsg(r, 5, kMsgNo);
    }
    // Cleared even after a refusal, so the next save draws its own number and cannot join this
    // batch. The search then runs again to show the booked state.
    sdjpch.clear();
    btnqrnsfdjokClick();
}

// Cancels the batch of the current receipt. The checks run from cheap to costly: confirmation, a
// loaded list, a selected row, and only then the query for the customer's latest batch.
void Tfrmqrnsdj::btnsdjqxClick() {
    if (!askyesno(QStringLiteral("是否真的取消收费记录!是(Y)/否(N)"), QStringLiteral("提示"))) return;
    ClientDataSet& l = items();
    if (!l.active() || l.isEmpty()) {
        showmsg(QStringLiteral("无可取消的收费记录! "), 2, kMsgNo);
        return;
    }
    // The dataset has a current row even when the operator chose none, so that row must also be
    // selected in the grid.
    if (!DBG_ldzldj->selectionModel() || !DBG_ldzldj->selectionModel()->isRowSelected(l.recNo(), {})) {
        showmsg(QStringLiteral("选择取消的收费记录! "), 2, kMsgNo);
        return;
    }
    // A dataset of its own, because opening the query in items() would lose the receipt to be
    // cancelled.
    ClientDataSet latest;
    const SdjQuery q = sdjlatestbatchquery(l.value(QStringLiteral("HH")));
    QString latestPch;
    if (scratchquery(latest, q.sql, q.params) && !latest.isEmpty())
        latestPch = latest.text(QStringLiteral("PCH"));
    // Compared as numbers, so a PCH held as 1200.0 in one place and as the text 1200 in the other
    // still matches.
    const bool isLatest = l.value(QStringLiteral("PCH")).toDouble() == sdjvalue(latestPch);
    // Others than administrators may cancel the latest batch only; the message names the number
    // they can cancel.
    if (!isLatest && !isAdminCode(pstr_user.DM)) {
        showmsg(QStringLiteral("不能取消以前收款!只能取消单号为:") + latestPch + QStringLiteral("的记录!"), 5,
                kMsgNo);
        return;
    }
    const bool cancel =
        isLatest ||
        askyesno(QStringLiteral("你取消的收款不是最近一次收款,如果取消可能引起该客户预收余额不对"),
                 QStringLiteral("提示")) ||
        askyesno(QStringLiteral("如果继续取消,将引起客户预收余额不对"), QStringLiteral("提示"));
    if (cancel) {
        // The direction goes along because receipts and supplier payments are cancelled by
        // different arguments to the same yjsf call.
        const QString r = yjsf(sdjcancelcall(l, rb_jh->isChecked()));
        if (r != kResultYes) showmsg(r, 5, kMsgNo);
    }
    btnqrnsfdjokClick();
}

// Entry mode shows quantity, price and amounts due; query mode shows balances, batch and order
// numbers instead. SS, JYLX and FKFS belong to both.
void Tfrmqrnsdj::setitemcolumns(bool query) {
    for (const char* f : {"SL", "DJ", "JE", "QS"}) DBG_ldzldj->setColumnVisible(QLatin1String(f), !query);
    for (const char* f : {"TC", "JKE", "ZJE", "PCH", "XDDATA", "XDHM"})
        DBG_ldzldj->setColumnVisible(QLatin1String(f), query);
    for (const char* f : {"SS", "JYLX", "FKFS"}) DBG_ldzldj->setColumnVisible(QLatin1String(f), true);
    if (query)
        for (const char* f : {"XDDATA", "XDHM", "PCH"}) DBG_ldzldj->setFieldWidth(QLatin1String(f), 80);
}

// The caption must be set before the reload at the end, because DBG_YhzldjCellClick reads the mode
// from it and would otherwise load the list of the mode being left.
void Tfrmqrnsdj::setmode(bool query) {
    setitemcolumns(query);
    edit_ssje->setEnabled(!query);
    btnsdjcx->setText(query ? kQueryCaption : kEntryCaption);
    // Mode and right must both allow a button, so switching modes never enables one that the
    // rights had disabled.
    btnsdjqx->setEnabled(query && cancelGranted_);
    qrnsdjsave->setEnabled(!query && saveGranted_);
    DBG_YhzldjCellClick();
}

// Without a customer there is nothing to list in either mode, so the mode stays as it is.
void Tfrmqrnsdj::btnsdjcxClick() {
    if (!customers().active() || customers().isEmpty()) return;
    setmode(!querymode());
}

// The report receives these values through the global pstr_bbvar, so they must be set before
// run(). sdjpch is copied as it is now, which is why printreceipt draws its number first.
void Tfrmqrnsdj::setreportvars() {
    pstr_bbvar.ver1 = edit_ssje->text();
    pstr_bbvar.ver2 = pstr_user.SM;
    pstr_bbvar.ver3 = sdjpch;
    pstr_bbvar.ver4 = reportdate(DTP_qrnsdj_from->date());
    pstr_bbvar.ver5 = reportdate(DTP_qrnsdj_to->date());
    pstr_bbvar.ver6 = pstr_user.SM;
}

// In entry mode the amount is allocated first, so the printed rows match the sum on screen; this
// also moves the focus to save.
void Tfrmqrnsdj::printauto() {
    QString period = QStringLiteral("统计周期:所有收款");
    if (!querymode()) {
        period = QStringLiteral("统计周期:所有欠款");
        edit_ssjeKeyPress();
    }
    const QDate today = QDate::currentDate();
    // With the date box checked the line gives the period; otherwise it says all receipts or all
    // debts, then 19 blanks and the print date.
    const QString line =
        cb_data->isChecked()
            ? periodline(DTP_qrnsdj_from->date(), DTP_qrnsdj_to->date(), today, 21)
            : period + QString(19, QLatin1Char(' ')) + QStringLiteral("打印日期:") + reportdate(today);
    printgridreport(*DBG_ldzldj, pstr_xtcs.MC, line, false);
}

void Tfrmqrnsdj::printlist() {
    if (!frmreportqrn) return;
    setreportvars();
    frmreportqrn->loadTemplate(QStringLiteral("qrnsdjlist.fr3"), QStringLiteral("qrnsdjlist.fr3"));
    frmreportqrn->frxReport1.setTitle(QStringLiteral("打印月结清单"));
    frmreportqrn->run(QStringLiteral("打印月结清单"));
    pstr_bbvar.ver1.clear();
    pstr_bbvar.ver2.clear();
}

// Draws a new number on each call, even if no report is available, replacing one not yet used.
// After two prints, the save books under the number of the second voucher.
void Tfrmqrnsdj::printreceipt() {
    // The voucher's batch number is the one the next save books under.
    sdjpch = QString::number(getnextval(QStringLiteral("gendjhm")));
    if (!frmreportqrn || !items().active()) return;
    // Posts a pending edit first, so the copy holds the current ticks. Filtering the copy to
    // JSBZ=1 prints the ticked items only, while items() keeps all rows for the save.
    items().post();
    voucher().copyDataFrom(items());
    voucher().setFilter(QStringLiteral("JSBZ=1 "));
    voucher().setFiltered(true);
    setreportvars();
    // Errors of this print are not the operator's concern: whatever fails, nothing is shown.
    frmreportqrn->loadTemplate(QStringLiteral("ldzldj_sdj.fr3"), QStringLiteral("ldzldj.fr3"));
    frmreportqrn->frxReport1.setTitle(QStringLiteral("收款单"));
    frmreportqrn->run(QStringLiteral("收款单"));
    // The variables are global, so all six are emptied to keep this receipt's values out of the
    // next report.
    for (int i = 1; i <= 6; ++i) pstr_bbvar.ver(i)->clear();
}

// Reached from both closeEvent and done. QDialog's own closeEvent calls reject, which ends in
// done, so closed_ keeps the steps from running twice.
void Tfrmqrnsdj::closesteps() {
    if (closed_) return;
    closed_ = true;
    DBG_ldzldj->setFooterVisible(false);
    for (ClientDataSet* d : {&items(), &voucher(), &customers()}) d->close();
    // The dataset outlives the form; with the filter left on, its next use would show ticked rows
    // only.
    voucher().setFiltered(false);
}

void Tfrmqrnsdj::closeEvent(QCloseEvent* e) {
    closesteps();
    QDialog::closeEvent(e);
}

void Tfrmqrnsdj::done(int r) {
    // Esc ends a dialog without a close event; the form closes the same way.
    closesteps();
    QDialog::done(r);
}

}  // namespace qrn::client
