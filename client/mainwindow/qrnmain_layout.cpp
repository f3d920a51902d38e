// The widgets of the main window: the customer panel with the search box and the index, the
// caller display, the customer's tabs with the balance panel, the call list, the tool bars.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "balances.h"
#include "callhandler.h"
#include "gridcols.h"
#include "gridhelpers.h"
#include "maincommands.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "qrnmain.h"

namespace qrn::client {

namespace {

// Builds the widget tree of the main window and ties its grids to the datasets. buildDesk runs the
// build: the tool bars come first because they create commands_, which the navigation page and the
// menus use, then the customer panel and the call list, and last the menus and the desk wiring,
// which work on widgets that must already exist. The small helpers give widgets the object names
// by which they can be looked up. bindDataSets is a separate step that needs the finished grids
// and balance boxes as well as dm_, and keeps the balance panel in step with the customer index.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A tag of 0 leaves the "tag" property unset, so reading it from such a button gives an invalid
// QVariant, which converts to 0.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int tag = 0) {
    auto* b = named(new QPushButton(caption, parent), name);
    if (tag) b->setProperty("tag", tag);
    return b;
}

// The object name is the key to the column design, so it has to be set before mainGridDef is
// asked. A name without a definition still yields a usable grid, only without the design.
grid::QrnGrid* grid(QWidget* parent, const char* name) {
    auto* g = named(new grid::QrnGrid(parent), name);
    if (const MainGridDef* def = mainGridDef(g->objectName())) designMainGrid(*g, *def);
    return g;
}

}  // namespace

QWidget* Tfrmqrnmain::buildSearchPanel() {
    pan_yhzl = named(new QWidget(this), "pan_yhzl");
    // The search column; the panel toggle puts the call list to its right.
    auto* h = new QHBoxLayout(pan_yhzl);
    // ahmmx1Click casts this panel's layout to QHBoxLayout and appends Pan_DBG_ldls to it, so the
    // outer layout must stay horizontal, with the search column as its first item.
    h->setContentsMargins(0, 0, 0, 0);
    auto* v = new QVBoxLayout;
    h->addLayout(v, 1);
    auto* row = new QHBoxLayout;
    ComboBox1 = named(new QComboBox(pan_yhzl), "ComboBox1");
    // The chosen caption itself is passed to the search calls, and wireDesk compares it with 卡号 to
    // locate a card while typing. Changing the wording of an entry therefore changes behaviour,
    // not just the display.
    ComboBox1->addItems(searchFields());
    Edit1 = named(new QLineEdit(pan_yhzl), "Edit1");
    btnsearchok = button(pan_yhzl, "btnsearchok", QStringLiteral("查找"));
    btnsearch = button(pan_yhzl, "btnsearch", QStringLiteral("高级查询"), 5);
    // The text is the state of the panel toggle: ">>" means the call list sits in its own tab, so
    // the first click moves it beside the search column and shows "<<". A QLabel has no click
    // signal; the window's eventFilter catches the left button's release instead.
    ahmmx1 = named(new QLabel(QStringLiteral(">>"), pan_yhzl), "ahmmx1");
    qrnyhzl_hs = named(new QLabel(pan_yhzl), "qrnyhzl_hs");
    DBL_xtcs = named(new QComboBox(pan_yhzl), "DBL_xtcs");
    DBL_xtcs->setProperty("tag", 4);
    // activated fires only for a choice made by the user, so filling the box or setting its index
    // in code does not run DBL_xtcsCloseUp. The handler gets the item's data, not its caption, so
    // entries must carry their value as item data.
    connect(DBL_xtcs, &QComboBox::activated, this,
            [this](int i) { DBL_xtcsCloseUp(DBL_xtcs->itemData(i).toString()); });
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, Edit1, btnsearchok, btnsearch, qrnyhzl_hs,
                                                      DBL_xtcs, ahmmx1})
        row->addWidget(w);
    v->addLayout(row);
    auto* caller = new QHBoxLayout;
    // The caption doubles as the seat's state: btntelonlineClick hands it to toggleSeatOnline and
    // shows the text that comes back. The explicit hide below keeps the button out of sight even
    // when its parent is shown.
    btntelonline = button(pan_yhzl, "btntelonline", QStringLiteral("离线"));
    btntelonline->setFixedWidth(35);
    btntelonline->hide();
    connect(btntelonline, &QPushButton::clicked, this, &Tfrmqrnmain::btntelonlineClick);
    caller->addWidget(btntelonline);
    lab_wait = named(new QLabel(QStringLiteral("等待来电"), pan_yhzl), "lab_wait");
    // More than a display: the add-customer buttons pass this label's text on as it stands, so any
    // decoration added to the number would reach the customer form's call too.
    lab_dhhm = named(new QLabel(pan_yhzl), "lab_dhhm");
    lab_dhhm->setStyleSheet(
        QStringLiteral("background:black;color:lime;font:bold 18px monospace;padding:2px"));
    lab_cs = named(new QLabel(pan_yhzl), "lab_cs");
    caller->addWidget(lab_wait);
    caller->addWidget(lab_dhhm, 1);
    caller->addWidget(lab_cs);
    v->addLayout(caller);
    DBG_Yhzl = grid(pan_yhzl, "DBG_Yhzl");
    DBG_Yhzl->setToolTip(QStringLiteral("客户资料索引区"));
    v->addWidget(DBG_Yhzl, 1);
    auto* buttons = new QHBoxLayout;
    btnqrnmainaddyhzl = button(pan_yhzl, "btnqrnmainaddyhzl", QStringLiteral("增加客户"), 5);
    btnqrnmainaddcjzl = button(pan_yhzl, "btnqrnmainaddcjzl", QStringLiteral("增加厂家"), 5);
    btnqrnmainchangeyhzl = button(pan_yhzl, "btnqrnmainchangeyhzl", QStringLiteral("修改"), 5);
    btnqrnmaindeleteyhzl = button(pan_yhzl, "btnqrnmaindeleteyhzl", QStringLiteral("删除"), 5);
    btnqrnmainrefreshyhzl = button(pan_yhzl, "btnqrnmainrefreshyhzl", QStringLiteral("刷新"), 5);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnqrnmainaddyhzl, btnqrnmainaddcjzl, btnqrnmainchangeyhzl,
                                         btnqrnmaindeleteyhzl, btnqrnmainrefreshyhzl})
        buttons->addWidget(w);
    v->addLayout(buttons);
    return pan_yhzl;
}

QWidget* Tfrmqrnmain::buildTabs() {
    auto* right = new QWidget(this);
    auto* v = new QVBoxLayout(right);
    // Balance panel and order buttons.
    pal_pop = named(new QWidget(right), "pal_pop");
    auto* g = new QGridLayout(pal_pop);
    // Caption label, box, the customer field it shows (the debt box is filled by the history) and
    // the unit label under the box.
    const char* const labels[][5] = {{"Label24", "余水", "yhzl_ydsl", "YDSL", "桶"},
                                     {"Label3", "欠款", "LL_QK", "", "元"},
                                     {"Label1", "借机", "yhzl_jjsl", "JJSL", "台"},
                                     {"Label9", "借桶", "yhzl_jpsl", "JPSL", "个"},
                                     {"Label7", "押桶", "yhzl_zpsl", "ZPSL", "个"},
                                     {"Label35", "押金", "yhzl_yj", "YJ", "元"},
                                     {"Label11", "欠桶", "yhzl_qpsl", "QPSL", "个"},
                                     {"Label13", "存桶", "yhzl_cpsl", "CPSL", "个"},
                                     {"Label19", "最近洗机", "bsSkinDBDateEdit1", "XJDATE", ""},
                                     {"Label20", "最近送水", "bsSkinDBDateEdit2", "SSDATE", ""}};
    int col = 0;
    // Each entry fills one grid column, with the caption in row 0 and the box with its unit in row
    // 1. The column number rises only in the last statement, so both halves share it: 余水 takes
    // column 0, 欠款 column 1, 借机 column 2.
    for (const auto& l : labels) {
        g->addWidget(named(new QLabel(QString::fromUtf8(l[1]), pal_pop), l[0]), 0, col);
        auto* box = named(new QLabel(pal_pop), l[2]);
        box->setMinimumWidth(40);
        box->setFrameShape(QFrame::StyledPanel);
        // Boxes with a field name go into balanceBoxes_, which bindDataSets rewrites from the
        // index; 余水, for example, is paired with YDSL. The one entry without a field becomes LL_QK
        // and stays off that list, so a change of customer row does not overwrite it there. A
        // second such entry would take over the LL_QK pointer.
        if (*l[3])
            balanceBoxes_.append({box, QString::fromLatin1(l[3])});
        else
            LL_QK = box;
        // The unit label stands right of its box.
        auto* cell = new QHBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(box, 1);
        // The two date entries have no unit, so their cell holds the box alone. The others get a
        // label named after the box, such as yhzl_yj_unit.
        if (*l[4]) {
            auto* unit = new QLabel(QString::fromUtf8(l[4]), pal_pop);
            unit->setObjectName(QString::fromLatin1(l[2]) + QStringLiteral("_unit"));
            cell->addWidget(unit);
        }
        g->addLayout(cell, 1, col++);
    }
    v->addWidget(pal_pop);
    pan_ldzladddelechange = named(new QWidget(right), "pan_ldzladddelechange");
    auto* ob = new QHBoxLayout(pan_ldzladddelechange);
    ob->setContentsMargins(0, 0, 0, 0);
    ob->setSpacing(2);
    btnqrnmainaddxszl = button(pan_ldzladddelechange, "btnqrnmainaddxszl", QStringLiteral("增加新单"), 5);
    btnqrnmainaddxszl->setToolTip(QStringLiteral("F12：增加"));
    btnqrnmainchangexszl = button(pan_ldzladddelechange, "btnqrnmainchangexszl", QStringLiteral("修改"), 5);
    btnqrnmainchangexszl->setToolTip(QStringLiteral("F11：修改"));
    btnqrnmaindeletexszl = button(pan_ldzladddelechange, "btnqrnmaindeletexszl", QStringLiteral("删除"), 5);
    btnqrnmainfkfsxszl = button(pan_ldzladddelechange, "btnqrnmainfkfsxszl", QStringLiteral("款项"), 4);
    // Wired in wireDesk to the same handler as 修改, but with the argument true.
    btnqrnmainhdxszl = button(pan_ldzladddelechange, "btnqrnmainhdxszl", QStringLiteral("回单"), 5);
    for (QPushButton* b : {btnqrnmainaddxszl, btnqrnmainchangexszl, btnqrnmaindeletexszl, btnqrnmainfkfsxszl,
                           btnqrnmainhdxszl}) {
        b->setMinimumWidth(36);
        b->setStyleSheet(QStringLiteral("padding: 2px 2px"));
        ob->addWidget(b);
    }
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(pan_ldzladddelechange);
    cb_rzbz = named(new QCheckBox(QStringLiteral("已入帐"), right), "cb_rzbz");
    cb_sptm = named(new QCheckBox(QStringLiteral("条码"), right), "cb_sptm");
    edit_spcode = named(new QLineEdit(right), "edit_spcode");
    for (QWidget* w : std::initializer_list<QWidget*>{cb_rzbz, cb_sptm, edit_spcode}) orderRow->addWidget(w);
    orderRow->addStretch(1);
    v->addLayout(orderRow);

    bsSkinPageControl1 = named(new QTabWidget(right), "bsSkinPageControl1");
    // The layout installs itself on the new page, which is what lets the code below call
    // layout()->addWidget; without it layout() would be null. Tabs appear in the order of the
    // calls, and bsSkinPageControl1 must exist before the first one.
    const auto page = [this](const char* name, const QString& caption) {
        auto* w = named(new QWidget(bsSkinPageControl1), name);
        new QVBoxLayout(w);
        bsSkinPageControl1->addTab(w, caption);
        return w;
    };
    tab_ldzl = page("tab_ldzl", QStringLiteral("历史下单"));
    DBG_Ldzl = grid(tab_ldzl, "DBG_Ldzl");
    DBG_Ldzl->setToolTip(QStringLiteral("客户交易记录区,蓝色已入账不能改动,黄色欠款交易。"));
    tab_ldzl->layout()->addWidget(DBG_Ldzl);
    tab_lshz = page("tab_lshz", QStringLiteral("历史汇总"));
    DBG_qrnjylxhz = grid(tab_lshz, "DBG_qrnjylxhz");
    DBG_qrnjylxhzlist = grid(tab_lshz, "DBG_qrnjylxhzlist");
    tab_lshz->layout()->addWidget(DBG_qrnjylxhz);
    tab_lshz->layout()->addWidget(DBG_qrnjylxhzlist);
    tab_spmx = page("tab_spmx", QStringLiteral("水票明细"));
    DBG_pc = grid(tab_spmx, "DBG_pc");
    tab_spmx->layout()->addWidget(DBG_pc);
    tab_brxd = page("tab_brxd", QStringLiteral("本日下单"));
    DTP_jrxd_from = named(new QDateEdit(tab_brxd), "DTP_jrxd_from");
    DBG_ldzlhz = grid(tab_brxd, "DBG_ldzlhz");
    DBG_ldzlhzlist = grid(tab_brxd, "DBG_ldzlhzlist");
    for (QWidget* w : std::initializer_list<QWidget*>{DTP_jrxd_from, DBG_ldzlhz, DBG_ldzlhzlist})
        tab_brxd->layout()->addWidget(w);
    tab_brtj = page("tab_brtj", QStringLiteral("本日统计"));
    DTP_kccx_from = named(new QDateEdit(tab_brtj), "DTP_kccx_from");
    DBG_kccx = grid(tab_brtj, "DBG_kccx");
    tab_brtj->layout()->addWidget(DTP_kccx_from);
    tab_brtj->layout()->addWidget(DBG_kccx);
    tab_brsz = page("tab_brsz", QStringLiteral("本日收支"));
    DTP_xjrbb_from = named(new QDateEdit(tab_brsz), "DTP_xjrbb_from");
    DBG_xjrbb = grid(tab_brsz, "DBG_xjrbb");
    tab_brsz->layout()->addWidget(DTP_xjrbb_from);
    tab_brsz->layout()->addWidget(DBG_xjrbb);
    buildTodayTabs();
    v->addWidget(bsSkinPageControl1, 1);
    SendMsgToClient = named(new QTextEdit(right), "SendMsgToClient");
    // The box is in no layout, so if it were visible it would lie over the top left corner of this
    // panel.
    SendMsgToClient->hide();
    return right;
}

QWidget* Tfrmqrnmain::buildCallList() {
    pagecontrol_ldls = named(new QTabWidget(this), "pagecontrol_ldls");
    tab_ldls = named(new QWidget(pagecontrol_ldls), "tab_ldls");
    auto* lv = new QVBoxLayout(tab_ldls);
    // The day of the call list: a date box with its calendar; picking a day shows that day's calls.
    DTP_ldls_from = named(new QDateEdit(tab_ldls), "DTP_ldls_from");
    DTP_ldls_from->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    DTP_ldls_from->setCalendarPopup(true);
    // The calendar widget exists only once the popup is switched on and the display format has a
    // date part, so both settings must precede this line. Typing a date does not pass through this
    // connection. calls_ is read only at the click and need not be set while the desk is being
    // built.
    connect(DTP_ldls_from->calendarWidget(), &QCalendarWidget::clicked, this,
            [this] { calls_->pop_refreshClick(); });
    // The wrapper lets ahmmx1Click move the call list as one piece between this tab and the search
    // panel.
    Pan_DBG_ldls = named(new QWidget(tab_ldls), "Pan_DBG_ldls");
    auto* pv = new QVBoxLayout(Pan_DBG_ldls);
    pv->setContentsMargins(0, 0, 0, 0);
    DBG_ldls = grid(Pan_DBG_ldls, "DBG_ldls");
    pv->addWidget(DBG_ldls);
    Pan_DBG_ldlscs = named(new QWidget(tab_ldls), "Pan_DBG_ldlscs");
    auto* cv = new QVBoxLayout(Pan_DBG_ldlscs);
    cv->setContentsMargins(0, 0, 0, 0);
    // Made without the grid helper, so no column design is looked up for it here.
    DBG_ldlscs = named(new grid::QrnGrid(Pan_DBG_ldlscs), "DBG_ldlscs");
    cv->addWidget(DBG_ldlscs);
    Pan_DBG_ldlscs->hide();
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(new QLabel(QStringLiteral("来电日期"), tab_ldls));
    dayRow->addWidget(DTP_ldls_from);
    dayRow->addStretch(1);
    lv->addLayout(dayRow);
    lv->addWidget(Pan_DBG_ldlscs);
    // The call list comes last and takes the spare height. When the panel toggle brings it back it
    // is appended with the same stretch, so a widget added after it here would end up above it
    // after the first round trip.
    lv->addWidget(Pan_DBG_ldls, 1);
    pagecontrol_ldls->addTab(tab_ldls, QStringLiteral("来电列表"));
    tab_gndh = commands_->buildNavigation(pagecontrol_ldls);
    pagecontrol_ldls->addTab(tab_gndh, QStringLiteral("功能导航"));
    return pagecontrol_ldls;
}

void Tfrmqrnmain::buildToolBars() {
    // Must come before anything that uses commands_: the two tool bars below, then buildNavigation
    // and buildMenus. Both bars are given the same tools_.
    commands_ = new MainCommands(*this);
    CoolBar_sd = named(new QToolBar(this), "CoolBar_sd");
    CoolBar_sc = named(new QToolBar(this), "CoolBar_sc");
    commands_->buildToolBar(CoolBar_sd, &tools_);
    commands_->buildToolBar(CoolBar_sc, &tools_);
    addToolBar(CoolBar_sd);
    addToolBar(CoolBar_sc);
}

void Tfrmqrnmain::buildDesk() {
    buildToolBars();
    auto* central = new QWidget(this);
    auto* cv = new QVBoxLayout(central);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->setSpacing(0);
    Notebook1 = named(new QStackedWidget(central), "Notebook1");
    auto* home = named(new QWidget(Notebook1), "主面");
    // The order page: the customer panel (search panel and the customer's tabs) over the call list.
    auto* order = named(new QWidget(Notebook1), "下单");
    auto* ov = new QVBoxLayout(order);
    ov->setContentsMargins(0, 0, 0, 0);
    pal_yhzl = named(new QWidget(order), "pal_yhzl");
    auto* ph = new QHBoxLayout(pal_yhzl);
    ph->setContentsMargins(0, 0, 0, 0);
    spl_yhzl = named(new QSplitter(pal_yhzl), "spl_yhzl");
    // The order of the two parts matters, because ahmmx1Click sets their sizes by position. On a
    // screen 1920 wide, with the splitter no wider, ">>" gives the search panel 640 and the tabs
    // 1280; "<<" asks for 1905 and 0, and the call list beside the search gets a fixed width of
    // 1265.
    spl_yhzl->addWidget(buildSearchPanel());
    spl_yhzl->addWidget(buildTabs());
    ph->addWidget(spl_yhzl);
    // This is the height for an unchecked 满屏; toggling pop_mp replaces it with one of the
    // full-panel heights.
    pal_yhzl->setFixedHeight(kCustomerPanelHeight);
    ov->addWidget(pal_yhzl);
    ov->addWidget(buildCallList(), 1);
    // A stacked widget makes its first page current, so 主面 is index 0 and shows until another page
    // is chosen.
    Notebook1->addWidget(home);
    Notebook1->addWidget(order);
    cv->addWidget(Notebook1, 1);
    StatusBar2 = named(new QLabel(kHelpLine, central), "StatusBar2");
    StatusBar2->setFrameShape(QFrame::StyledPanel);
    // N17Click flips this hidden flag, and 满屏 reads it to choose between its two heights.
    StatusBar2->hide();
    cv->addWidget(StatusBar2);
    setCentralWidget(central);
    // buildMenus installs event filters on the tool bars, ahmmx1 and ComboBox1, and wireDesk
    // connects the desk's buttons and grids, so these calls must follow the construction above.
    buildMenus();
    buildCallCommands();
    buildMsgTab();
    wireDesk();
}

void Tfrmqrnmain::bindDataSets() {
    bindGrid(*DBG_Yhzl, dm_->CdsQrnyhzlindex);
    bindGrid(*DBG_Ldzl, dm_->CdsQrnldzl);
    bindGrid(*DBG_ldls, dm_->CdsQrnldls);
    bindGrid(*DBG_ldlscs, dm_->CdsQrnldlscs);
    bindGrid(*DBG_qrnjylxhz, dm_->CdsQrnldzlcx1);
    bindGrid(*DBG_qrnjylxhzlist, dm_->CdsQrnldzlcx);
    bindGrid(*DBG_pc, dm_->CdsQrnsp);
    // The today page shares both of its datasets with the history summary, so loading either
    // dataset for one page also changes what the other is bound to.
    bindGrid(*DBG_ldzlhz, dm_->CdsQrnldzlcx1);
    bindGrid(*DBG_ldzlhzlist, dm_->CdsQrnldzlcx);
    bindGrid(*DBG_kccx, dm_->CdsQrnwzzd);
    bindGrid(*DBG_xjrbb, dm_->Cdsbb_xjrbb);
    drawldzlrow(dm_->CdsQrnldzl, *DBG_Ldzl);
    // A history read anew has its current row (the newest) selected: the row the operator sees
    // marked is the one a new order copies, without a click on it first.
    connect(&dm_->CdsQrnldzl, &ClientDataSet::dataReset, this, [this] {
        // An empty history has no valid current index and nothing is selected. Otherwise the whole
        // row replaces any earlier selection, while the current index stays where it is.
        const QModelIndex at = DBG_Ldzl->currentIndex();
        if (at.isValid() && DBG_Ldzl->selectionModel())
            DBG_Ldzl->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    drawldzlrow(dm_->CdsQrnldzlcx, *DBG_ldzlhzlist);
    // The balance panel follows the index's current row.
    ClientDataSet* idx = &dm_->CdsQrnyhzlindex;
    // The checks run from left to right, so the row number is asked only of an open dataset with
    // rows. With no current row every box and both product labels are blanked, so no figures of
    // the previous customer remain. PP1 and PP2 hold product keys, which productName turns into
    // names using cds_wzzdss.
    const auto show = [this, idx] {
        const bool row = idx->active() && !idx->isEmpty() && idx->recNo() >= 0;
        for (const auto& [box, field] : balanceBoxes_) box->setText(row ? idx->text(field) : QString());
        dbl_pp1->setText(row ? productName(dm_->cds_wzzdss, idx->text(QStringLiteral("PP1"))) : QString());
        dbl_pp2->setText(row ? productName(dm_->cds_wzzdss, idx->text(QStringLiteral("PP2"))) : QString());
    };
    // All three signals are needed: moving to another row, reloading the data and changing a row
    // can each alter the figures. show is not called here, so the panel stays as built until the
    // first of them arrives.
    connect(idx, &ClientDataSet::currentChanged, this, show);
    connect(idx, &ClientDataSet::dataReset, this, show);
    connect(idx, &ClientDataSet::rowChanged, this, show);
}

}  // namespace qrn::client
