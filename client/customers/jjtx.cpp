// The reminder list.
#include "jjtx.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "exportxls.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "jjtxquery.h"
#include "lookupbox.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "rights.h"

namespace qrn::client {

namespace {

// Both functions return data sets of the shared data module, not copies owned by the dialog. What
// a search leaves in them, filter included, outlives the window unless closeEvent clears it. The
// two row grids are both bound to rows(), so a query for one replaces the content of the other.
ClientDataSet& customers() { return frmqrndm->CdsQrnyhzlcx; }
ClientDataSet& rows() { return frmqrndm->CdsQrnldzlcx; }

// FormShow reads the data of an item as a row number in ds, not as a code, so item position and
// row number need not be the same.
QComboBox* lookupBox(QWidget* parent, const QString& name, ClientDataSet& ds, const QString& shown,
                     int tag = 0) {
    return named(lookupcombo(parent, name, ds, shown), name, tag);
}

QVariant picked(const QComboBox* c, ClientDataSet& ds, const QString& field) {
    return pickedvalue(c, ds, field);
}

QPushButton* button(QWidget* parent, QBoxLayout* lay, const QString& name, const QString& caption,
                    int tag = 0) {
    auto* b = named(new QPushButton(caption, parent), name, tag);
    // In a QDialog, push buttons are auto-default, so Enter in an edit box such as ed_days would
    // otherwise click one of them, for instance start a search or lock customers.
    b->setAutoDefault(false);
    lay->addWidget(b);
    return b;
}

// Fetches the whole answer of a query into ds.
void openall(ClientDataSet& ds, const JjtxQuery& q) {
    // The packet size has to stand before Openwithsql opens the set; -1 asks for all rows at once
    // instead of in portions.
    ds.setPacketRecords(-1);
    Openwithsql(ds, q.sql, q.params);
}

}  // namespace

// Builds all five panels and three grids, whatever the mode, and leaves them hidden; FormShow
// later shows one pair. The order matters: buildPanel creates the layouts that the blocks below
// extend, and buildGrids has to run before the Excel buttons copy the grid pointers.
Tfrmjjtx::Tfrmjjtx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmjjtx"));
    setWindowTitle(QStringLiteral("借机提醒"));
    auto* top = new QVBoxLayout(this);

    buildPanel(tx, QStringLiteral("pan_tx"), QStringLiteral("tx"), true);
    // This panel is built without date widgets, so code that reads its dates has to go through
    // daysOf, which tests the pointers.
    buildPanel(lstx, QStringLiteral("pan_lstx"), QStringLiteral("lsxj"), false);
    buildPanel(mssj, QStringLiteral("pan_mssj"), QStringLiteral("mssj"), true);
    buildPanel(sstcmx, QStringLiteral("pan_sstcmx"), QStringLiteral("sstcmx"), true);
    buildPanel(qkcx, QStringLiteral("pan_qkcx"), QStringLiteral("qk"), true);
    // buildPanel ticks the date condition; here it is taken off again, so the DayRange of a first
    // debt search has its flag off.
    qkcx.cb_jydata->setChecked(false);

    // The customer panel's choices.
    {
        // The cast relies on buildPanel having installed a QGridLayout. Rows 0 and 3 are used
        // there, and the choices particular to a panel go into row 2.
        auto* g = static_cast<QGridLayout*>(lstx.pan->layout());
        auto* row = new QHBoxLayout;
        rb_all = named(new QRadioButton(QStringLiteral("全部"), lstx.pan), QStringLiteral("rb_all"));
        rb_ls = named(new QRadioButton(QStringLiteral("流失"), lstx.pan), QStringLiteral("rb_ls"));
        rb_xh = named(new QRadioButton(QStringLiteral("销户"), lstx.pan), QStringLiteral("rb_xh"));
        // Radio buttons exclude each other among the children of one parent. The account states
        // and the overdue choices therefore need a container each; directly on the panel, picking
        // 流失 would clear 超时>=. The three state buttons are created on the panel, but adding them
        // to this layout moves them into the container.
        auto* state = new QWidget(lstx.pan);
        auto* sl = new QHBoxLayout(state);
        sl->setContentsMargins(0, 0, 0, 0);
        for (QRadioButton* r : {rb_all, rb_ls, rb_xh}) sl->addWidget(r);
        rb_all->setChecked(true);
        auto* over = new QWidget(lstx.pan);
        auto* ol = new QHBoxLayout(over);
        ol->setContentsMargins(0, 0, 0, 0);
        rb_csdy = named(new QRadioButton(QStringLiteral("超时>="), over), QStringLiteral("rb_csdy"));
        rb_csxy = named(new QRadioButton(QStringLiteral("超时<="), over), QStringLiteral("rb_csxy"));
        rb_yxxy = named(new QRadioButton(QStringLiteral("有效<="), over), QStringLiteral("rb_yxxy"));
        rb_csdy->setChecked(true);
        ed_days = named(new QLineEdit(QStringLiteral("30"), over), QStringLiteral("ed_days"));
        ed_days->setMaximumWidth(50);
        for (QWidget* w : std::initializer_list<QWidget*>{rb_csdy, rb_csxy, rb_yxxy, ed_days})
            ol->addWidget(w);
        ol->addWidget(new QLabel(QStringLiteral("天"), over));
        cb_locked =
            named(new QCheckBox(QStringLiteral("已加锁(红色)"), lstx.pan), QStringLiteral("cb_locked"));
        cb_unlocked = named(new QCheckBox(QStringLiteral("未加锁"), lstx.pan), QStringLiteral("cb_unlocked"));
        cb_tz = named(new QCheckBox(QStringLiteral("通知"), lstx.pan), QStringLiteral("cb_tz"));
        for (QCheckBox* c : {cb_locked, cb_unlocked, cb_tz}) c->setChecked(true);
        cb_dy = named(new QCheckBox(QStringLiteral("区域"), lstx.pan), QStringLiteral("cb_dy"));
        dbl_dy = lookupBox(lstx.pan, QStringLiteral("DBL_dy"), frmqrndm->cds_dy, QStringLiteral("SM"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{state, over, cb_locked, cb_unlocked, cb_tz, cb_dy, dbl_dy})
            row->addWidget(w);
        g->addLayout(row, 2, 0, 1, 8);
        // Fetches the button row that buildPanel put at row 3, column 0. If that position changes
        // there, it has to change here too, or the cast works on a missing item.
        auto* buttons = static_cast<QHBoxLayout*>(g->itemAtPosition(3, 0)->layout());
        btn_lslocked = button(lstx.pan, buttons, QStringLiteral("btn_lslocked"), QStringLiteral("加锁"), 5);
        btn_lslocked->setToolTip(QStringLiteral("加锁后不能增加交易。"));
        btn_lsunlocked =
            button(lstx.pan, buttons, QStringLiteral("btn_lsunlocked"), QStringLiteral("解锁"), 5);
        btn_tz = button(lstx.pan, buttons, QStringLiteral("btn_tz"), QStringLiteral("通知"), 5);
        btn_untz = button(lstx.pan, buttons, QStringLiteral("btn_untz"), QStringLiteral("取消"), 5);
        btnyhzlcxqssjs1 =
            button(lstx.pan, buttons, QStringLiteral("btnyhzlcxqssjs1"), QStringLiteral("计算送水频度"));
        connect(btn_lslocked, &QPushButton::clicked, this, &Tfrmjjtx::btn_lslockedClick);
        connect(btn_lsunlocked, &QPushButton::clicked, this, &Tfrmjjtx::btn_lsunlockedClick);
        connect(btn_tz, &QPushButton::clicked, this, &Tfrmjjtx::btn_tzClick);
        connect(btn_untz, &QPushButton::clicked, this, &Tfrmjjtx::btn_untzClick);
        connect(btnyhzlcxqssjs1, &QPushButton::clicked, this, &Tfrmjjtx::btnyhzlcxqssjs1Click);
    }
    // Commissions.
    {
        auto* g = static_cast<QGridLayout*>(sstcmx.pan->layout());
        cb_ssy = named(new QCheckBox(QStringLiteral("送水员"), sstcmx.pan), QStringLiteral("cb_ssy"));
        cb_ssy->setChecked(true);
        dbl_ssy = lookupBox(sstcmx.pan, QStringLiteral("DBL_ssy"), frmqrndm->cds_ssy, QStringLiteral("SM"));
        cb_spcode = named(new QCheckBox(QStringLiteral("代码"), sstcmx.pan), QStringLiteral("cb_spcode"));
        cb_spcode->setChecked(true);
        ed_spcode = named(new QLineEdit(QStringLiteral("1"), sstcmx.pan), QStringLiteral("ed_spcode"));
        auto* row = new QHBoxLayout;
        for (QWidget* w : std::initializer_list<QWidget*>{cb_ssy, dbl_ssy, cb_spcode, ed_spcode})
            row->addWidget(w);
        g->addLayout(row, 2, 0, 1, 8);
        // Picking a staff member switches the staff condition on.
        connect(dbl_ssy, qOverload<int>(&QComboBox::activated), this, [this] { cb_ssy->setChecked(true); });
    }
    // Debts.
    {
        auto* g = static_cast<QGridLayout*>(qkcx.pan->layout());
        cb_glhh = named(new QCheckBox(QStringLiteral("卡号"), qkcx.pan), QStringLiteral("cb_glhh"));
        ed_glhh = named(new QLineEdit(QStringLiteral("0"), qkcx.pan), QStringLiteral("ed_glhh"));
        cb_jcqk = named(new QCheckBox(QStringLiteral("进仓欠款"), qkcx.pan), QStringLiteral("cb_jcqk"));
        cb_qkcs = named(new QCheckBox(QStringLiteral("欠款超时"), qkcx.pan), QStringLiteral("cb_qkcs"));
        auto* row = new QHBoxLayout;
        for (QWidget* w : std::initializer_list<QWidget*>{cb_glhh, ed_glhh, cb_jcqk, cb_qkcs})
            row->addWidget(w);
        g->addLayout(row, 2, 0, 1, 8);
    }

    connect(tx.btncx, &QPushButton::clicked, this, &Tfrmjjtx::jjtxcx_txClick);
    connect(lstx.btncx, &QPushButton::clicked, this, &Tfrmjjtx::btn_lsxjcxClick);
    connect(mssj.btncx, &QPushButton::clicked, this, &Tfrmjjtx::btn_mssjcxClick);
    connect(sstcmx.btncx, &QPushButton::clicked, this, &Tfrmjjtx::btnsstcmxcxClick);
    connect(qkcx.btncx, &QPushButton::clicked, this, &Tfrmjjtx::btn_qkcxClick);
    connect(tx.btnprint, &QPushButton::clicked, this, &Tfrmjjtx::jjtxprint_txClick);
    connect(lstx.btnprint, &QPushButton::clicked, this, &Tfrmjjtx::btn_lsxjprintClick);
    connect(mssj.btnprint, &QPushButton::clicked, this, &Tfrmjjtx::btn_mssjprintClick);
    connect(sstcmx.btnprint, &QPushButton::clicked, this, &Tfrmjjtx::btnsstcmxprintClick);
    connect(qkcx.btnprint, &QPushButton::clicked, this, &Tfrmjjtx::btn_qkprintClick);

    buildGrids();
    // The pairs copy the grid pointers, which are set only once buildGrids has run. Three panels
    // export the same DBG_Ldzl, since they share that grid.
    const std::pair<JjtxPanel*, grid::QrnGrid*> exports[] = {
        {&tx, DBG_Ldzl}, {&lstx, DBG_lsxjtx}, {&mssj, DBG_ldzlmssj}, {&sstcmx, DBG_Ldzl}, {&qkcx, DBG_Ldzl}};
    // A structured binding cannot be captured directly in C++17, hence the init-capture. It copies
    // the pointer, so the handler does not depend on the local array.
    for (const auto& [p, g] : exports)
        connect(p->btnexcel, &QPushButton::clicked, this, [g = g] { exportxls(*g); });
    // The explicit hide is needed because Qt shows the children of a window along with it, except
    // those hidden by a call. Without it all five panels would appear.
    for (JjtxPanel* p : {&tx, &lstx, &mssj, &sstcmx, &qkcx}) {
        p->pan->hide();
        top->addWidget(p->pan);
    }
    // The stretch factor gives the visible grid the height the panel leaves over.
    for (grid::QrnGrid* g : {DBG_lsxjtx, DBG_Ldzl, DBG_ldzlmssj}) {
        g->hide();
        top->addWidget(g, 1);
    }

    setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("退出"), this, &QDialog::close);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(mapToGlobal(at)); });
}

Tfrmjjtx::~Tfrmjjtx() = default;

// Row 0 takes the date and unit conditions, row 3 the buttons. The key goes into the object names:
// "tx" gives btn_txcx, btn_txprint and so on. With dated false the three date pointers of p are
// not set here, which daysOf allows for and periodOf does not.
void Tfrmjjtx::buildPanel(JjtxPanel& p, const QString& name, const QString& key, bool dated) {
    p.pan = named(new QWidget(this), name);
    auto* g = new QGridLayout(p.pan);
    auto* row = new QHBoxLayout;
    if (dated) {
        p.cb_jydata = named(new QCheckBox(QStringLiteral("交易日期:从"), p.pan), "cb_" + key + "_jydata");
        p.cb_jydata->setChecked(true);
        p.dtp_from = named(new QDateEdit(p.pan), "DTP_" + key + "_from");
        p.dtp_to = named(new QDateEdit(p.pan), "DTP_" + key + "_to");
        for (QDateEdit* d : {p.dtp_from, p.dtp_to}) d->setCalendarPopup(true);
        row->addWidget(p.cb_jydata);
        row->addWidget(p.dtp_from);
        row->addWidget(new QLabel(QStringLiteral("到"), p.pan));
        row->addWidget(p.dtp_to);
    }
    p.cb_dw =
        named(new QCheckBox(QStringLiteral("单位选择"), p.pan), "cb_" + key + "_dw", kTagHiddenUnlessGranted);
    // Ticked from the start. unitOf asks only for the tick, not whether the box is visible, so a
    // hidden box still narrows the search to the unit FormShow selected.
    p.cb_dw->setChecked(true);
    p.dbl_dw = lookupBox(p.pan, "DBL_" + key + "_dw", frmqrndm->cds_xtcs, QStringLiteral("MCMC"),
                         kTagHiddenUnlessGranted);
    row->addWidget(p.cb_dw);
    row->addWidget(p.dbl_dw);
    row->addStretch();
    g->addLayout(row, 0, 0, 1, 8);
    auto* buttons = new QHBoxLayout;
    p.btncx = button(p.pan, buttons, "btn_" + key + "cx", QStringLiteral("查询"));
    p.btnprint = button(p.pan, buttons, "btn_" + key + "print", QStringLiteral("打印"));
    p.btnexcel = button(p.pan, buttons, "btn_" + key + "excel", QStringLiteral("Excel"));
    p.btnexit = button(p.pan, buttons, "btn_" + key + "exit", QStringLiteral("退出"));
    g->addLayout(buttons, 3, 0, 1, 8);
    // Closing goes through closeEvent, which also closes the customer set and takes the filter off
    // the rows.
    connect(p.btnexit, &QPushButton::clicked, this, [this] {
        rows().close();
        close();
    });
}

// The grids are only described here: columns, footers and formats. FormShow binds them to the data
// sets and, for the customer list, changes columns and a title by mode.
void Tfrmjjtx::buildGrids() {
    struct C {
        const char* f;
        const char* t;
    };
    DBG_lsxjtx = named(new grid::QrnGrid(this), QStringLiteral("DBG_lsxjtx"));
    for (const C& c :
         {C{"GLHH", "卡号"}, C{"DHHM", "电话"}, C{"MC", "名称"}, C{"DZ", "地址"}, C{"KHLX", "客户类型"},
          C{"KHDATE", "开户日期"}, C{"SSDATE", "最近送水日期"}, C{"SSPD", "送水频度"},
          C{"XJDATE", "最近洗机日期"}, C{"XJPD", "洗机频度"}, C{"HXDATE", "最近换芯日期"},
          C{"HXPD", "换芯频度"}, C{"SJ", "未送水时间"}, C{"CS", "超时天数"}, C{"BZ1", "备注"}})
        DBG_lsxjtx->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
    DBG_lsxjtx->setFooter(QStringLiteral("GLHH"), grid::FooterKind::Count);
    for (const char* f : {"SSPD", "XJPD", "HXPD", "SJ", "CS"})
        DBG_lsxjtx->setDisplayFormat(QLatin1String(f), QStringLiteral("0"));
    DBG_lsxjtx->setToolTip(QStringLiteral("红色：加锁的用户。"));
    // The styler asks for the data set on each call instead of keeping rows, so it has to cope
    // with a closed set and with a row past the end; both get the default colours. LOCKED 1 gives
    // white on red, 2 white on dark green, and other values stay plain.
    DBG_lsxjtx->setRowStyler([](int row) -> grid::RowStyle {
        ClientDataSet& c = customers();
        if (!c.active() || row >= c.recordCount()) return {};
        const int locked = c.value(row, QStringLiteral("LOCKED")).toInt();
        if (locked == 1) return {Qt::white, Qt::red};
        if (locked == 2) return {Qt::white, Qt::darkGreen};
        return {};
    });

    DBG_Ldzl = named(new grid::QrnGrid(this), QStringLiteral("DBG_Ldzl"));
    for (const C& c : {C{"GLHH", "卡号"}, C{"MC", "名称"}, C{"DJHM", "单据号码"}, C{"JYDATA", "日期"},
                       C{"TIM", "时间"}, C{"SPCODE", "代码"}, C{"SPNAME", "品名"}, C{"SL", "数量"},
                       C{"JE", "金额"}, C{"TC", "提成"}, C{"JYLX", "类型"}, C{"FKFS", "款项"},
                       C{"SSY", "送货人"}, C{"JSR", "下单员"}, C{"SPHMFROM", "单号"}, C{"BZ", "备注"}})
        DBG_Ldzl->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
    DBG_Ldzl->setColumnVisible(QStringLiteral("TIM"), false);
    DBG_Ldzl->setFooter(QStringLiteral("SL"), grid::FooterKind::Sum, QStringLiteral("#"));
    DBG_Ldzl->setFooter(QStringLiteral("JE"), grid::FooterKind::Sum, QStringLiteral("0.00"));
    DBG_Ldzl->setFooter(QStringLiteral("TC"), grid::FooterKind::Sum, QStringLiteral("0.00"));
    DBG_Ldzl->setDisplayFormat(QStringLiteral("JYDATA"), QStringLiteral("yyyy-mm-dd"));

    DBG_ldzlmssj = named(new grid::QrnGrid(this), QStringLiteral("DBG_ldzlmssj"));
    for (const C& c :
         {C{"GLHH", "卡号"}, C{"DZ", "地址"}, C{"DJHM", "单据号码"}, C{"JYDATA", "日期"},
          C{"SPCODE", "购买|代码"}, C{"JYLX", "购买|类型"}, C{"SL", "购买|数量"}, C{"JE", "购买|金额"},
          C{"SPCODE1", "赠送|品名"}, C{"JYLX1", "赠送|类型"}, C{"SL1", "赠送|数量"}, C{"FKFS", "款项"},
          C{"JSR", "下单员"}, C{"SSY", "送货人"}, C{"SPHMFROM", "单号"}, C{"BZ", "备注"}})
        DBG_ldzlmssj->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
    DBG_ldzlmssj->setDisplayFormat(QStringLiteral("JYDATA"), QStringLiteral("yyyy-mm-dd"));
    for (grid::QrnGrid* g : {DBG_lsxjtx, DBG_Ldzl, DBG_ldzlmssj}) {
        g->setReadOnly(true);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
    }
}

void Tfrmjjtx::showPanel(JjtxPanel& p, QWidget* grid) {
    p.pan->show();
    grid->show();
}

// Runs once per dialog, because a window may receive further show events and a second run would
// put the dates and units back to their defaults. The opener has to set pstr_bbdm.BBDM before the
// first show. It is copied into mode, so later changes of the global do not affect this window. A
// mode that matches none of the tests below shows no panel.
void Tfrmjjtx::FormShow() {
    if (shown_) return;
    shown_ = true;
    mode = pstr_bbdm.BBDM;
    applyrights(this);
    installrightsclicks(this);
    placeasreportform(this);
    // Covers the date boxes of all panels, hidden ones too, so a dated search starts as the single
    // day today by the workstation's clock.
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : findChildren<QDateEdit*>()) d->setDate(today);
    // The unit boxes stand on the unit of the units set's current row (the user's after login).
    Tfrmqrndm& m = *frmqrndm;
    // If the units set is closed or empty, the unit of the logged-in user takes its place. Both
    // sides of the comparison below are trimmed, so padding in DH does not prevent a match.
    const QString own = m.CdsQrnxtcs.active() && !m.CdsQrnxtcs.isEmpty()
                            ? m.CdsQrnxtcs.text(QStringLiteral("DH")).trimmed()
                            : pstr_user.DH;
    // The item data gives the row to look up in cds_xtcs. Without a match the box keeps its
    // present item; with several matches the last one wins.
    for (JjtxPanel* p : {&tx, &lstx, &mssj, &sstcmx, &qkcx})
        for (int i = 0; i < p->dbl_dw->count(); ++i)
            if (m.cds_xtcs.value(p->dbl_dw->itemData(i).toInt(), QStringLiteral("DH")).toString().trimmed() ==
                own)
                p->dbl_dw->setCurrentIndex(i);
    // Binding comes before the panels are chosen, because the wash and filter lists start their
    // search at the end of their branch.
    bindGrid(*DBG_lsxjtx, customers());
    bindGrid(*DBG_Ldzl, rows());
    bindGrid(*DBG_ldzlmssj, rows());

    if (mode == QLatin1String("tx")) showPanel(tx, DBG_Ldzl);
    // Three modes share one panel and grid. lstx shows the account states, the overdue choices and
    // the lock conditions; xjtx hides all of these; hxtx keeps the overdue choices and lock
    // conditions and adds the region. Hidden controls keep their defaults, and customerinput still
    // reads them.
    if (mode == QLatin1String("lstx") || mode == QLatin1String("xjtx") || mode == QLatin1String("hxtx")) {
        showPanel(lstx, DBG_lsxjtx);
        const bool lost = mode == QLatin1String("lstx");
        const bool wash = mode == QLatin1String("xjtx");
        for (QWidget* w : std::initializer_list<QWidget*>{rb_all, rb_ls, rb_xh}) w->setVisible(lost);
        for (QWidget* w : std::initializer_list<QWidget*>{rb_csdy, rb_csxy, rb_yxxy, ed_days})
            w->setVisible(!wash);
        for (QWidget* w : std::initializer_list<QWidget*>{cb_locked, cb_unlocked, cb_tz})
            w->setVisible(!wash);
        cb_dy->setVisible(mode == QLatin1String("hxtx"));
        dbl_dy->setVisible(mode == QLatin1String("hxtx"));
        // These buttons are only ever hidden here, not shown, so in mode lstx whatever applyrights
        // decided about them stands.
        for (QWidget* w : std::initializer_list<QWidget*>{btn_lslocked, btn_lsunlocked, btnyhzlcxqssjs1})
            if (!lost) w->hide();
        for (const char* f : {"XJDATE", "XJPD"}) DBG_lsxjtx->setColumnVisible(QLatin1String(f), wash);
        for (const char* f : {"HXDATE", "HXPD"})
            DBG_lsxjtx->setColumnVisible(QLatin1String(f), !lost && !wash);
        for (const char* f : {"SSDATE", "SSPD"}) DBG_lsxjtx->setColumnVisible(QLatin1String(f), lost);
        // The column SJ holds days since a different event in each mode, so its title has to
        // follow the mode.
        DBG_lsxjtx->setTitle(QStringLiteral("SJ"), lost   ? QStringLiteral("未送水天数")
                                                   : wash ? QStringLiteral("未洗机天数")
                                                          : QStringLiteral("未换芯天数"));
        // The wash and filter lists are filled at once, while the lost-customer list waits for the
        // search button. The call uses the unit box and the grid binding, so it has to stay after
        // both are set up.
        if (!lost) btn_lsxjcxClick();
    }
    if (mode == QLatin1String("mssj") || mode == QLatin1String("mjss") || mode == QLatin1String("msss"))
        showPanel(mssj, DBG_ldzlmssj);
    if (mode == QLatin1String("sstcmx")) showPanel(sstcmx, DBG_Ldzl);
    if (mode == QLatin1String("qkcx")) showPanel(qkcx, DBG_Ldzl);
}

// FormShow comes first, so panel, titles and rights are settled before the base class handles the
// event.
void Tfrmjjtx::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// The flag keeps the cleanup to the first close event. The data sets are shared, so a repeated run
// could close rows that another window has opened meanwhile.
void Tfrmjjtx::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        closed_ = true;
        for (grid::QrnGrid* g : {DBG_lsxjtx, DBG_Ldzl, DBG_ldzlmssj}) g->setFooterVisible(false);
        customers().close();
        rows().close();
        // jjtxcx_txClick leaves its filter on the shared set. Without this reset the next user of
        // the set would see only the rows that pass it.
        rows().setFilter(QString());
        rows().setFiltered(false);
    }
    QDialog::closeEvent(e);
}

// Gives the DH of the picked unit, or the fallback when the condition is off or the units set is
// closed or empty. The fallback differs by caller: holdings, customers and promotions pass an
// empty string, whereas commissions and debts pass pstr_user.DH and so still name the user's own
// unit with the box unticked.
QString Tfrmjjtx::unitOf(const JjtxPanel& p, const QString& fallback) const {
    ClientDataSet& units = frmqrndm->cds_xtcs;
    if (p.cb_dw->isChecked() && units.active() && units.recordCount() > 0)
        return picked(p.dbl_dw, units, QStringLiteral("DH")).toString().trimmed();
    return fallback;
}

// For a panel without date widgets the flag is false and both days are null dates. For a dated
// panel the days are filled in even when the flag is off, so the flag has to be read first.
DayRange Tfrmjjtx::daysOf(const JjtxPanel& p) const {
    return {p.cb_jydata && p.cb_jydata->isChecked(), p.dtp_from ? p.dtp_from->date() : QDate(),
            p.dtp_to ? p.dtp_to->date() : QDate()};
}

// Lists the holdings of the kind set in txkind. An unknown kind ends the method before the query,
// with the previous rows still in the grid. The titles of SL and JE come from the kind, and
// amounts are shown here without decimals.
void Tfrmjjtx::jjtxcx_txClick() {
    DBG_Ldzl->setFooterVisible(true);
    DBG_Ldzl->setColumnVisible(QStringLiteral("TC"), false);
    DBG_Ldzl->setColumnVisible(QStringLiteral("SPHMFROM"), false);
    DBG_Ldzl->setDisplayFormat(QStringLiteral("JE"), QStringLiteral("0"));
    const HoldingKind* k = holdingkind(txkind);
    if (!k) return;
    DBG_Ldzl->setTitle(QStringLiteral("SL"), k->slTitle);
    DBG_Ldzl->setTitle(QStringLiteral("JE"), k->jeTitle);
    openall(rows(), holdingsquery(*k, daysOf(tx), unitOf(tx, QString())));
    if (!rows().active()) return;
    // The filter works on the fetched rows in the client and is set only if the query really
    // opened the set. closeEvent removes it.
    rows().setFilter(kHoldingsFilter);
    rows().setFiltered(true);
}

namespace {
// Collects the panel's choices into one value that both the query and the later pass over the rows
// use. Where neither of the other two radio buttons is chosen, the result is All or AtLeast, which
// is also what the modes with hidden buttons get.
CustomerListInput customerinput(const Tfrmjjtx& f, const QString& unit) {
    CustomerListInput in;
    in.state = f.rb_ls->isChecked()   ? AccountState::Lost
               : f.rb_xh->isChecked() ? AccountState::Closed
                                      : AccountState::All;
    in.unit = unit;
    in.overdue = f.rb_csxy->isChecked()   ? Overdue::AtMost
                 : f.rb_yxxy->isChecked() ? Overdue::ValidAtMost
                                          : Overdue::AtLeast;
    // An empty box is filled with 0, so the user sees the number that is used. Text that is not a
    // whole number also counts as 0 because toInt fails: " 30 " gives 30, "3x" gives 0.
    if (f.ed_days->text().trimmed().isEmpty()) f.ed_days->setText(QStringLiteral("0"));
    in.days = f.ed_days->text().trimmed().toInt();
    in.notified = f.cb_tz->isChecked();
    in.locked = f.cb_locked->isChecked();
    in.unlocked = f.cb_unlocked->isChecked();
    // A tick without a chosen region does not count. The region goes in by its displayed name, not
    // by a code. Outside hxtx the box is hidden and stays unticked, so no region applies.
    in.regionOn = f.cb_dy->isChecked() && f.dbl_dy->currentIndex() >= 0;
    in.region = f.dbl_dy->currentText().trimmed();
    return in;
}
}  // namespace

// Also called by FormShow and after the intervals are recomputed. A mode without a query leaves
// the present list as it is.
void Tfrmjjtx::btn_lsxjcxClick() {
    const CustomerListInput in = customerinput(*this, unitOf(lstx, QString()));
    const JjtxQuery q = customerlistquery(mode, in);
    if (q.sql.isEmpty()) return;
    openall(customers(), q);
    // Needs the fetched rows and the same input as the query. The day comes from the server, so a
    // wrong workstation clock does not shift the day counts.
    finishcustomerlist(customers(), mode, in, servertoday());
}

// The numbers are those the row styler colours: 1 red, 2 green, 0 plain. Locking and unlocking go
// through lockcustomers, the notice and its cancelling through lockcurrent. None of the four runs
// the search again.
void Tfrmjjtx::btn_lslockedClick() { lockcustomers(customers(), 1); }
void Tfrmjjtx::btn_lsunlockedClick() { lockcustomers(customers(), 0); }
void Tfrmjjtx::btn_tzClick() { lockcurrent(customers(), 2); }
void Tfrmjjtx::btn_untzClick() { lockcurrent(customers(), 0); }

void Tfrmjjtx::btnyhzlcxqssjs1Click() {
    // Recomputes for the unit chosen in the panel, then searches again, because the listed rows
    // were fetched before the new intervals existed.
    recomputeintervals(unitOf(lstx, QString()));
    btn_lsxjcxClick();
}

// Serves the modes mssj, mjss and msss, which differ only in the mode handed to the query and to
// fillpromotions. That second step works on the fetched rows, so it has to follow openall.
void Tfrmjjtx::btn_mssjcxClick() {
    const JjtxQuery q = promotionquery(mode, daysOf(mssj), unitOf(mssj, QString()));
    if (q.sql.isEmpty()) return;
    openall(rows(), q);
    fillpromotions(rows(), mode);
}

void Tfrmjjtx::btnsstcmxcxClick() {
    ClientDataSet& staff = frmqrndm->cds_ssy;
    // The chosen staff member is looked up in this set, so without staff rows there is no search,
    // even with the staff condition off.
    if (!staff.active() || staff.isEmpty()) return;
    DBG_Ldzl->setFooterVisible(true);
    DBG_Ldzl->setTitle(QStringLiteral("SL"), QStringLiteral("数量"));
    DBG_Ldzl->setTitle(QStringLiteral("JE"), QStringLiteral("金额"));
    CommissionInput in;
    // Without the unit condition the search still carries the user's own unit. The TC column stays
    // visible here, whereas the holdings and debt searches hide it.
    in.unit = unitOf(sstcmx, pstr_user.DH);
    in.days = daysOf(sstcmx);
    in.staffOn = cb_ssy->isChecked();
    // Both the code DM and the name SM of the staff member are handed over, filled in even if
    // staffOn is false.
    in.ssyDm = picked(dbl_ssy, staff, QStringLiteral("DM")).toString().trimmed();
    in.ssySm = picked(dbl_ssy, staff, QStringLiteral("SM")).toString().trimmed();
    in.codeOn = cb_spcode->isChecked();
    in.codePrefix = ed_spcode->text().trimmed();
    openall(rows(), commissionquery(in));
}

// Takes the choices into one value first, so that titles, query and the pass afterwards agree on
// whether this is the overdue list.
void Tfrmjjtx::btn_qkcxClick() {
    DebtInput in;
    in.unit = unitOf(qkcx, pstr_user.DH);
    in.purchases = cb_jcqk->isChecked();
    in.cardOn = cb_glhh->isChecked();
    in.card = ed_glhh->text();
    in.days = daysOf(qkcx);
    in.overdue = cb_qkcs->isChecked();
    DBG_Ldzl->setFooterVisible(true);
    DBG_Ldzl->setColumnVisible(QStringLiteral("TC"), false);
    // The overdue list reuses three columns for day counts: JSR for 月结天数, SPHMFROM for 未结天数 and BZ
    // for 超时天数. Each title is set in both cases, because the user can change the box between two
    // searches and the grid would otherwise keep the old headings.
    DBG_Ldzl->setColumnVisible(QStringLiteral("SPHMFROM"), in.overdue);
    DBG_Ldzl->setTitle(QStringLiteral("JSR"),
                       in.overdue ? QStringLiteral("月结天数") : QStringLiteral("经手人"));
    DBG_Ldzl->setTitle(QStringLiteral("SPHMFROM"),
                       in.overdue ? QStringLiteral("未结天数") : QStringLiteral("单号"));
    DBG_Ldzl->setTitle(QStringLiteral("BZ"),
                       in.overdue ? QStringLiteral("超时天数") : QStringLiteral("备注"));
    openall(rows(), debtquery(in));
    // Runs over the fetched rows and counts from the server's day, as the customer list does.
    finishdebts(rows(), in, servertoday());
}

// The parameter today holds the whole line of text for the report, which may be a period as well
// as the print date. The global unit name pstr_xtcs.MC is refreshed first from the current row of
// the units set; if that set is closed or empty, the earlier name stays. The title is read from
// pstr_bbdm at printing time, unlike mode, which was copied at the first show.
void Tfrmjjtx::printGrid(grid::QrnGrid& grid, const QString& today) {
    ClientDataSet& units = frmqrndm->CdsQrnxtcs;
    if (units.active() && !units.isEmpty()) pstr_xtcs.MC = units.text(QStringLiteral("MC")).trimmed();
    printgridreport(grid, pstr_bbdm.BBMC, today, false);
}

// Only for panels built with dates, since both date boxes are read without a test; the customer
// panel must not be passed. The print date comes from the workstation's clock.
QString Tfrmjjtx::periodOf(const JjtxPanel& p) const {
    return QStringLiteral("查询周期:") + reportdate(p.dtp_from->date()) + QStringLiteral("至") +
           reportdate(p.dtp_to->date()) + QString(15, QLatin1Char(' ')) + QStringLiteral("打印日期:") +
           reportdate(QDate::currentDate());
}

void Tfrmjjtx::jjtxprint_txClick() { printGrid(*DBG_Ldzl, periodOf(tx)); }
// The customer panel has no date boxes, so this report gets the print date alone instead of
// periodOf.
void Tfrmjjtx::btn_lsxjprintClick() {
    printGrid(*DBG_lsxjtx, QStringLiteral("打印日期:") + reportdate(QDate::currentDate()));
}
void Tfrmjjtx::btn_mssjprintClick() { printGrid(*DBG_ldzlmssj, periodOf(mssj)); }
void Tfrmjjtx::btnsstcmxprintClick() { printGrid(*DBG_Ldzl, periodOf(sstcmx)); }
// The line has no period, only the print date behind 15 blanks.
void Tfrmjjtx::btn_qkprintClick() {
    printGrid(*DBG_Ldzl,
              QString(15, QLatin1Char(' ')) + QStringLiteral("打印日期:") + reportdate(QDate::currentDate()));
}

}  // namespace qrn::client
