// The document form.
#include "xszl.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "fieldbinder.h"
#include "gbktext.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "pricerule.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportqrn.h"
#include "settings.h"
#include "vipmask.h"
#include "xszlsend.h"
#include "xszlssy.h"

namespace qrn::client {

namespace {

// Everything the form does works on the current row of this one dataset, which lives in the shared
// data module. Handlers store a widget's value into that row, run a rule function that reads it
// there, and load the results back into the widgets. Moving the current row therefore changes what
// the next rule acts on.
ClientDataSet& doc() { return frmqrndm->CdsQrnldzl; }
// active() is tested first, so isEmpty() is only asked of an open dataset. Handlers call this
// before reading or editing the row.
bool hasRows() { return doc().active() && !doc().isEmpty(); }
// Trimmed, so that padding in a stored value does not defeat the comparisons with type names and
// codes below.
QString col(const char* f) { return doc().text(QLatin1String(f)).trimmed(); }

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// The tag is kept as a dynamic property. Auto-default is switched off because a QDialog otherwise
// lets Enter in an input field press one of its buttons, and here that could delete or post a
// line.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int tag,
                    const QString& hint = {}) {
    auto* b = named(new QPushButton(caption, parent), name);
    b->setProperty("tag", tag);
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// Not editable, so currentText() is an entry of the list or empty, never free text.
QComboBox* combo(QWidget* parent, const char* name) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(false);
    return c;
}

bool isTicketIssue(const QString& t) { return t == QStringLiteral("领票") || t == QStringLiteral("制票"); }
bool isTicketSale(const QString& t) { return t == QStringLiteral("售票") || t == QStringLiteral("送票"); }
bool isTicketTake(const QString& t) { return t == QStringLiteral("收票") || t == QStringLiteral("回票"); }
bool isTransfer(const QString& t) { return t == QStringLiteral("调出") || t == QStringLiteral("调票"); }
// These types take their products from cds_wzzdxj; xszlxdjylxCloseUp switches the list when one of
// them is picked.
bool isMachine(const QString& t) { return QStringList{"洗机", "修机", "消毒", "押机", "退机"}.contains(t); }

// The station roles that poll station messages: their timer stops while a document is entered.
bool pollsmessages() {
    // Either condition is enough: a station whose 内部信息 is not "1" still counts when its role is
    // 客户端 or 服务器.
    const QString role = setting(QStringLiteral("呼叫中心"));
    return setting(QStringLiteral("内部信息")) == QLatin1String("1") || role == QStringLiteral("客户端") ||
           role == QStringLiteral("服务器");
}

void messagetimer(bool on) {
    // The hook may be unset, in which case the timer is left alone.
    if (const auto& f = customerhooks().messagetimer) f(on);
}

}  // namespace

// doc() dereferences the data module, so that module has to exist before the form is constructed.
// Only widgets and connections are made here; binding to fields waits for FormShow, which reads
// the document type and mode in force at that moment.
Tfrmxszl::Tfrmxszl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmxszl"));
    bind_ = new FieldBinder(doc(), this);
    build();
}

Tfrmxszl::~Tfrmxszl() = default;

// Creates the widgets, lays them out and connects the signals. Controls that depend on the
// document type, the mode or a setting start hidden, and FormShow, showline or the type handler
// reveals them.
void Tfrmxszl::build() {
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    qrnldzl_glhh = named(new QLineEdit(this), "qrnldzl_glhh");
    qrnldzl_mc = named(new QLineEdit(this), "qrnldzl_mc");
    qrnldzl_glhh->setReadOnly(true);
    qrnldzl_mc->setReadOnly(true);
    qrnldzl_dz = named(new QPlainTextEdit(this), "qrnldzl_dz");
    qrnldzl_dz->setMaximumHeight(36);
    head->addWidget(new QLabel(QStringLiteral("卡号"), this));
    head->addWidget(qrnldzl_glhh);
    head->addWidget(new QLabel(QStringLiteral("名称"), this));
    head->addWidget(qrnldzl_mc);
    head->addWidget(new QLabel(QStringLiteral("地址"), this));
    head->addWidget(qrnldzl_dz, 1);
    top->addLayout(head);

    auto* form = new QFormLayout;
    auto* grid = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    xszlxdjylx = combo(this, "xszlxdjylx");
    xszlxdspcode = combo(this, "xszlxdspcode");
    xszlxdspcodeh_tc = combo(this, "xszlxdspcodeh_tc");
    // This combo shares a form row with xszlxdspcode. Just one of the two is meant to be in use:
    // the set-meal one for type 套餐, the product one otherwise. The unused one is disabled as well
    // as hidden.
    xszlxdspcodeh_tc->hide();
    xszlxdspcodeh_tc->setEnabled(false);
    xszlxdsl = named(new QDoubleSpinBox(this), "xszlxdsl");
    // Qt's default range for this widget is 0 to 99.99, so without this call a quantity of 150
    // would be cut to 99.99 and a negative one to 0.
    xszlxdsl->setRange(-99999, 99999);
    xszlxdsl->setDecimals(2);
    xszlxddj = named(new QLineEdit(this), "xszlxddj");
    xszlxdje = named(new QLineEdit(this), "xszlxdje");
    xszlxdss = named(new QLineEdit(this), "xszlxdss");
    xszlxdtc = named(new QLineEdit(this), "xszlxdtc");
    xszlxdsmsnum = combo(this, "xszlxdsmsnum");
    xszlxdssy = combo(this, "xszlxdssy");
    xszlxdfkfs = combo(this, "xszlxdfkfs");
    xszlxdjydata = named(new QDateEdit(this), "xszlxdjydata");
    xszlxdjydata->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    xszlxdjydata->setCalendarPopup(true);
    xszlxdshfs = combo(this, "xszlxdshfs");
    xszlxdshfs->addItems({QStringLiteral("自提"), QStringLiteral("送货")});
    xszlxddrdh = combo(this, "xszlxddrdh");
    // Sits in the same row as the date editor; showline swaps the two when the line is a transfer.
    xszlxddrdh->hide();
    lbl_spcode = named(new QLabel(QStringLiteral("品名"), this), "lbl_spcode");
    lbl_sl = named(new QLabel(QStringLiteral("数量"), this), "lbl_sl");
    lbl_je = named(new QLabel(QStringLiteral("金额"), this), "lbl_je");
    lbl_ss = named(new QLabel(QStringLiteral("实收"), this), "lbl_ss");
    lbl_jydata = named(new QLabel(QStringLiteral("开单日期"), this), "lbl_jydata");
    auto* spcodes = new QHBoxLayout;
    spcodes->addWidget(xszlxdspcode);
    spcodes->addWidget(xszlxdspcodeh_tc);
    auto* dates = new QHBoxLayout;
    dates->addWidget(xszlxdjydata);
    dates->addWidget(xszlxddrdh);
    left->addRow(QStringLiteral("业务"), xszlxdjylx);
    left->addRow(lbl_spcode, spcodes);
    left->addRow(lbl_sl, xszlxdsl);
    left->addRow(QStringLiteral("单价"), xszlxddj);
    left->addRow(lbl_je, xszlxdje);
    left->addRow(lbl_ss, xszlxdss);
    right->addRow(QStringLiteral("提成金额"), xszlxdtc);
    right->addRow(QStringLiteral("提成方式"), xszlxdsmsnum);
    lbl_ssy = named(new QLabel(QStringLiteral("送货人员"), this), "lbl_ssy");
    lbl_ssy->setProperty("tag", 5);
    lbl_ssy->setToolTip(QStringLiteral("多人送货点此处"));
    lbl_ssy->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the click is picked up in eventFilter.
    lbl_ssy->installEventFilter(this);
    right->addRow(lbl_ssy, xszlxdssy);
    right->addRow(QStringLiteral("结算方式"), xszlxdfkfs);
    right->addRow(lbl_jydata, dates);
    right->addRow(QStringLiteral("送货方式"), xszlxdshfs);
    grid->addLayout(left);
    grid->addLayout(right);

    gb_hd1 = named(new QGroupBox(QStringLiteral("第一回桶情况"), this), "gb_hd1");
    auto* g1 = new QFormLayout(gb_hd1);
    xszlxdspcodeh = combo(gb_hd1, "xszlxdspcodeh");
    xszlxdhts = named(new QDoubleSpinBox(gb_hd1), "xszlxdhts");
    xszlxdhts->setRange(-99999, 99999);
    g1->addRow(QStringLiteral("品牌"), xszlxdspcodeh);
    g1->addRow(QStringLiteral("数量"), xszlxdhts);
    gb_hd2 = named(new QGroupBox(QStringLiteral("第二回桶情况"), this), "gb_hd2");
    auto* g2 = new QFormLayout(gb_hd2);
    xszlxdspcode1 = combo(gb_hd2, "xszlxdspcode1");
    xszlxdsl1 = named(new QDoubleSpinBox(gb_hd2), "xszlxdsl1");
    xszlxdsl1->setRange(-99999, 99999);
    g2->addRow(QStringLiteral("品牌"), xszlxdspcode1);
    g2->addRow(QStringLiteral("数量"), xszlxdsl1);
    grid->addWidget(gb_hd1);
    grid->addWidget(gb_hd2);
    top->addLayout(grid);

    xszlxdbz = named(new QPlainTextEdit(this), "xszlxdbz");
    xszlxdbz1 = named(new QPlainTextEdit(this), "xszlxdbz1");
    xszlxdbz1->setProperty("tag", 4);
    xszlxdbz->setMaximumHeight(40);
    xszlxdbz1->setMaximumHeight(40);
    form->addRow(QStringLiteral("备注"), xszlxdbz);
    form->addRow(QString(), xszlxdbz1);
    top->addLayout(form);

    DBG_ldzl = named(new grid::QrnGrid(this), "DBG_ldzl");
    // The grid only shows the lines. Values are changed through the bound fields above it, so they
    // pass through the price and payment rules.
    DBG_ldzl->setReadOnly(true);
    DBG_ldzl->setSelectionBehavior(QAbstractItemView::SelectRows);
    struct C {
        const char* f;
        const char* t;
        int w;
    };
    for (const C& c :
         {C{"DJHM", "单据号码", 70}, C{"SPCODE", "代码", 50}, C{"SPNAME", "品名", 100}, C{"JYLX", "业务", 35},
          C{"FKFS", "结算", 35}, C{"SL", "数量", 50}, C{"JE", "金额", 65}, C{"SS", "实收", 65},
          C{"TC", "提成", 50}, C{"SSY", "送水员", 50}, C{"JYDATA", "交易日期", 75},
          C{"SPCODEH", "第一品牌回桶|代码", 40}, C{"SPNAMEH", "第一品牌回桶|品牌", 70},
          C{"HTS", "第一品牌回桶|数量", 35}, C{"SPCODE1", "第二品牌回桶|代码", 40},
          C{"SPNAME1", "第二品牌回桶|品牌", 70}, C{"SL1", "第二品牌回桶|数量", 35}}) {
        auto& gc = DBG_ldzl->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
        gc.width = c.w;
    }
    for (const char* f : {"JE", "SS", "TC"}) {
        DBG_ldzl->setDisplayFormat(QLatin1String(f), QStringLiteral("0.00"));
        DBG_ldzl->setFooter(QLatin1String(f), grid::FooterKind::Sum, QStringLiteral("0.00"));
    }
    DBG_ldzl->setFooter(QStringLiteral("FKFS"), grid::FooterKind::Count);
    for (const char* f : {"SL", "HTS", "SL1"}) DBG_ldzl->setFooter(QLatin1String(f), grid::FooterKind::Sum);
    DBG_ldzl->setFooterVisible(true);
    top->addWidget(DBG_ldzl, 1);

    auto* buttons = new QHBoxLayout;
    btnxdadd = button(this, "btnxdadd", QStringLiteral("增加"), 5, QStringLiteral("F12：增加"));
    btnxddelete = button(this, "btnxddelete", QStringLiteral("删除"), 5);
    btnxdsave = button(this, "btnxdsave", QStringLiteral("保存"), 5, QStringLiteral("F11：保存"));
    btnxdprint = button(this, "btnxdprint", QStringLiteral("打印"), 0, QStringLiteral("Alt+P：直接打印"));
    btnxdxd = button(this, "btnxdxd", QStringLiteral("入帐"), 5);
    btnxszlxdexit = button(this, "btnxszlxdexit", QStringLiteral("退出"), 0);
    btnxdspmx = button(this, "btnxdspmx", QStringLiteral("收票..."), 5);
    btnxddpmx = button(this, "btnxddpmx", QStringLiteral("领票..."), 5);
    btnxdmpmx = button(this, "btnxdmpmx", QStringLiteral("售票..."), 5);
    btnxdhd = button(this, "btnxdhd", QStringLiteral("回桶..."), 4);
    btnsendcar = button(this, "btnsendcar", QStringLiteral("送出"), 0);
    btnsendcar->setEnabled(false);
    // Hidden until something calls for them: the ticket buttons by line type, 回桶 and 送出 by the
    // checks in FormShow.
    for (QPushButton* b : {btnxdspmx, btnxddpmx, btnxdmpmx, btnxdhd, btnsendcar}) b->hide();
    for (QPushButton* b : {btnxdadd, btnxddelete, btnxdsave, btnxdprint, btnxdxd, btnxdspmx, btnxddpmx,
                           btnxdmpmx, btnxdhd, btnsendcar, btnxszlxdexit})
        buttons->addWidget(b);
    btnsendmsg = button(this, "btnsendmsg", QStringLiteral("发送"), 0);
    buttons->addWidget(btnsendmsg);
    top->addLayout(buttons);
    auto* status = new QHBoxLayout;
    cb_xszlxtcs = named(new QCheckBox(QStringLiteral("接收单位："), this), "cb_xszlxtcs");
    cb_xszlxtcs->setChecked(true);
    DBL_xtcs = combo(this, "DBL_xtcs");
    DBL_xtcs->setProperty("tag", 4);
    cb_smstodw = named(new QCheckBox(QStringLiteral("短信通知接收单位"), this), "cb_smstodw");
    status->addWidget(cb_xszlxtcs);
    status->addWidget(DBL_xtcs);
    status->addWidget(cb_smstodw);
    status->addWidget(new QLabel(QStringLiteral("F12：增加,F11：保存,Alt+P：打印,ESC：退出"), this), 1);
    top->addLayout(status);
    for (QWidget* w : std::initializer_list<QWidget*>{btnsendmsg, cb_xszlxtcs, DBL_xtcs, cb_smstodw}) w->hide();

    connect(btnxdadd, &QPushButton::clicked, this, &Tfrmxszl::btnxdaddClick);
    connect(btnxddelete, &QPushButton::clicked, this, &Tfrmxszl::btnxddeleteClick);
    connect(btnxdsave, &QPushButton::clicked, this, &Tfrmxszl::btnxdsaveClick);
    connect(btnxdprint, &QPushButton::clicked, this, &Tfrmxszl::btnxdprintClick);
    connect(btnxdxd, &QPushButton::clicked, this, &Tfrmxszl::btnxdxdClick);
    connect(btnxdhd, &QPushButton::clicked, this, &Tfrmxszl::btnxdhdClick);
    connect(btnxdspmx, &QPushButton::clicked, this, &Tfrmxszl::btnxdspmxClick);
    connect(btnxdmpmx, &QPushButton::clicked, this, &Tfrmxszl::btnxdmpmxClick);
    connect(btnxddpmx, &QPushButton::clicked, this, &Tfrmxszl::btnxddpmxClick);
    connect(btnsendcar, &QPushButton::clicked, this, &Tfrmxszl::btnsendcarClick);
    // Goes through close(), so closeEvent does its end-of-document work for this button too.
    connect(btnxszlxdexit, &QPushButton::clicked, this, &Tfrmxszl::close);
    connect(btnsendmsg, &QPushButton::clicked, this, &Tfrmxszl::btnsendmsgClick);
    // The combo index is used directly as the record number. This holds because showforwarding
    // fills the combo in record order; sorting or filtering the items would select the wrong unit.
    connect(DBL_xtcs, &QComboBox::activated, this, [](int row) { frmqrndm->cds_xtcs.setRecNo(row); });
    // A shortcut does not move the focus, so the field being typed in has not yet had its
    // editingFinished when the handler starts. That is why the handlers call finishediting before
    // they touch the row.
    new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { btnxdaddClick(); });
    new QShortcut(QKeySequence(Qt::Key_F11), this, [this] { btnxdsaveClick(); });
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), this, [this] { btnxdprintClick(); });

    // activated fires only for a pick by the user, not when code sets the index. Loading a row
    // into the combos therefore does not start the pricing rules.
    connect(xszlxdjylx, &QComboBox::activated, this, &Tfrmxszl::xszlxdjylxCloseUp);
    xszlxdjylx->installEventFilter(this);
    connect(xszlxdspcode, &QComboBox::activated, this, &Tfrmxszl::xszlxdspcodeCloseUp);
    connect(xszlxdsl, &QDoubleSpinBox::editingFinished, this, &Tfrmxszl::xszlxdslExit);
    connect(xszlxddj, &QLineEdit::editingFinished, this, &Tfrmxszl::xszlxddjExit);
    connect(xszlxdss, &QLineEdit::editingFinished, this, &Tfrmxszl::xszlxdssExit);
    connect(xszlxdsmsnum, &QComboBox::activated, this, &Tfrmxszl::xszlxdsmsnumCloseUp);
    connect(xszlxdspcodeh, &QComboBox::activated, this, &Tfrmxszl::xszlxdspcodehCloseUp);
    connect(xszlxdspcode1, &QComboBox::activated, this, &Tfrmxszl::xszlxdspcode1CloseUp);
    xszlxdsl->installEventFilter(this);
    xszlxddj->installEventFilter(this);
    // One deliverer and one date for the whole document.
    connect(xszlxdssy, &QComboBox::activated, this,
            [this] { setOnEveryLine(QStringLiteral("SSY"), xszlxdssy->currentText()); });
    connect(xszlxdjydata, &QDateEdit::editingFinished, this,
            [this] { setOnEveryLine(QStringLiteral("JYDATA"), xszlxdjydata->date()); });
    // Row changes are ignored until FormShow has finished, since bindings and lists are not
    // complete before then. FormShow calls showline itself for the first row.
    connect(&doc(), &ClientDataSet::currentChanged, this, [this] {
        if (shown_) showline();
    });
}

// The list is asked of the binder each time instead of being remembered, because chooseLists and
// the type handler can replace the list behind a combo.
ClientDataSet* Tfrmxszl::typeList() const { return bind_->lookupList(xszlxdjylx); }
ClientDataSet* Tfrmxszl::productList() const { return bind_->lookupList(xszlxdspcode); }

// Reads the current row of the type list, not JYLX of the document row. The two agree once the
// list has been moved to the pick. A missing, closed or empty list gives an empty string.
QString Tfrmxszl::currentType() const {
    ClientDataSet* types = typeList();
    return types && types->active() && !types->isEmpty() ? types->text(QStringLiteral("SM")).trimmed()
                                                         : QString();
}

// Starts from cds_jylx and cds_wzzdss and replaces one or both according to curdjlx and curdjlxsm.
// For example "A" gives cds_jylxcl_gc with cds_wzzdcl_gc, while "J" changes only the type list and
// two labels. A combination not named here keeps the starting pair.
void Tfrmxszl::chooseLists() {
    Tfrmqrndm& m = *frmqrndm;
    ClientDataSet* types = &m.cds_jylx;
    ClientDataSet* products = &m.cds_wzzdss;
    const QString k = curdjlx;
    const QString kind = curdjlxsm;
    if (k == QLatin1String("J")) {
        types = &m.cds_jylxjh;
        lbl_je->setText(QStringLiteral("应付"));
        lbl_ss->setText(QStringLiteral("实付"));
    } else if (k == QLatin1String("X") && kind == QStringLiteral("洗机")) {
        types = &m.cds_jylxxj;
        products = &m.cds_wzzdxj;
    } else if (k == QLatin1String("Y") && kind == QStringLiteral("其它")) {
        types = &m.cds_jylxqt;
    } else if (k == QLatin1String("A")) {
        types = &m.cds_jylxcl_gc;
        products = &m.cds_wzzdcl_gc;
    } else if (k == QLatin1String("B")) {
        types = kind == QStringLiteral("仓库进货") ? &m.cds_jylxjh_gc : &m.cds_jylxcp_gc;
        products = &m.cds_wzzdcp_gc;
    } else if (k == QLatin1String("D")) {
        types = &m.cds_jylxkt_gc;
        products = &m.cds_wzzdkt_gc;
    } else if (k == QLatin1String("Q")) {
        types = &m.cds_jylxqt_gc;
        products = &m.cds_wzzdqt_gc;
    }
    // Tested after the chain above, so it wins over the letter: "J" with kind 费用 ends with
    // cds_jylxfy and cds_wzzdfy. These kinds are entered as plain amounts, hence quantity, price
    // and commission are disabled.
    if (kind == QStringLiteral("费用") || kind == QStringLiteral("存单")) {
        types = kind == QStringLiteral("费用") ? &m.cds_jylxfy : &m.cds_jylxyh;
        products = &m.cds_wzzdfy;
        for (QWidget* w : std::initializer_list<QWidget*>{xszlxdsl, xszlxddj, xszlxdtc, xszlxdsmsnum})
            w->setEnabled(false);
        if (kind == QStringLiteral("费用")) {
            xszlxdssy->setEnabled(false);
            lbl_je->setText(QStringLiteral("应付"));
            lbl_ss->setText(QStringLiteral("实付"));
        }
    }
    // From here on typeList() and productList() return these two lists, and the price rules
    // receive them.
    bind_->setLookupList(xszlxdjylx, types);
    bind_->setLookupList(xszlxdspcode, products);
}

// One-time setup of the shown form. The order matters: bind the fields, let chooseLists replace
// the lists, remember the resulting product list, load the row, then fit the controls to its type
// with showline. shown_ is set last and lets the event handlers start work.
void Tfrmxszl::FormShow() {
    // Qt sends a show event each time the dialog is shown again, for instance after being hidden.
    // Without this check the binding and setup would be repeated.
    if (shown_) return;
    Tfrmqrndm& m = *frmqrndm;
    // The bucket-return button needs both a document type of X, J or B and autoreturn for that
    // type.
    btnxdhd->setVisible(((curdjlx == "X" || curdjlx == "J" || curdjlx == "B") && autoreturn(curdjlx)));
    if (const auto& f = customerhooks().applyright) f(this);
    installrightsclicks(this);
    installentermoves(this);
    // Stopped for every station; closeEvent starts it again only where pollsmessages() holds.
    messagetimer(false);
    if (hasRows()) {
        getyhdj(col("DH"), col("HH"), QStringLiteral("add"));
        // Puts the unit list on the document's own unit. showforwarding later takes this position
        // as the preselected entry of DBL_xtcs.
        m.cds_xtcs.locate(QStringLiteral("DH"), {col("DH")});
        m.CdsQrnxtcs.locate(QStringLiteral("DH"), {col("DH")});
    }
    // Both conditions are needed: the customer is marked 重要客户 and the user's code is not an admin
    // code. The result also decides the footer format further down.
    masked_ = pstr_yhzl.VIPBZ == QStringLiteral("重要客户") && !isAdminCode(pstr_user.DM);
    if (masked_)
        for (QLineEdit* e : {xszlxddj, xszlxdss, xszlxdje}) {
            e->setEchoMode(QLineEdit::Password);
            // 42 is the character code of "*", which replaces the style's own password dot, so the
            // fields look like the masked grid cells.
            e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        }
    // The dispatch station confirms a delivered order from here.
    const bool sends =
        setting(QStringLiteral("呼叫中心")) == QStringLiteral("客户端") && customerhooks().setshzt != nullptr;
    // Only the starting decision. Further down the button is hidden again for mode ldzljd and for
    // document types Y, A, D and Q.
    btnsendcar->setVisible(sends);
    btnsendcar->setEnabled(sends);

    bind_->bind(qrnldzl_glhh, QStringLiteral("GLHH"));
    bind_->bind(qrnldzl_mc, QStringLiteral("MC"));
    bind_->bind(qrnldzl_dz, QStringLiteral("DZ"));
    // The lists given for the type and the product are only starting values, which chooseLists
    // replaces below. Keep that call after these bindings, or its choice would be overwritten.
    bind_->bindLookup(xszlxdjylx, QStringLiteral("JYLX"), &m.cds_jylx, QStringLiteral("SM"),
                      QStringLiteral("SM"));
    bind_->bindLookup(xszlxdspcode, QStringLiteral("SPCODE"), &m.cds_wzzdss, QStringLiteral("SPCODE"),
                      QStringLiteral("SM"));
    // Bound to the same SPCODE field as the product combo, but looked up by TCBH in the set-meal
    // list. A set-meal line thus stores its meal number where other lines store a product code.
    bind_->bindLookup(xszlxdspcodeh_tc, QStringLiteral("SPCODE"), &m.cds_qrntc, QStringLiteral("TCBH"),
                      QStringLiteral("SM"));
    bind_->bind(xszlxdsl, QStringLiteral("SL"));
    bind_->bind(xszlxddj, QStringLiteral("DJ"));
    bind_->bind(xszlxdje, QStringLiteral("JE"));
    bind_->bind(xszlxdss, QStringLiteral("SS"));
    bind_->bind(xszlxdtc, QStringLiteral("TC"));
    bind_->bindLookup(xszlxdsmsnum, QStringLiteral("SMSNUM"), &m.cds_sstc, QStringLiteral("SM"),
                      QStringLiteral("SM"));
    bind_->bindLookup(xszlxdssy, QStringLiteral("SSY"), &m.cds_ssy, QStringLiteral("SM"),
                      QStringLiteral("SM"));
    bind_->bindLookup(xszlxdfkfs, QStringLiteral("FKFS"), &m.cds_fkfs, QStringLiteral("SM"),
                      QStringLiteral("SM"));
    bind_->bind(xszlxdjydata, QStringLiteral("JYDATA"));
    bind_->bind(xszlxdshfs, QStringLiteral("SHFS"));
    bind_->bind(xszlxdbz, QStringLiteral("BZ"));
    bind_->bind(xszlxdbz1, QStringLiteral("BZ1"));
    bind_->bindLookup(xszlxddrdh, QStringLiteral("DRDH"), &m.cds_xtcs, QStringLiteral("DH"),
                      QStringLiteral("MCMC"));
    bind_->bindLookup(xszlxdspcodeh, QStringLiteral("SPCODEH"), &m.cds_wzzdkt_gc, QStringLiteral("SPCODE"),
                      QStringLiteral("SM"));
    bind_->bind(xszlxdhts, QStringLiteral("HTS"));
    bind_->bindLookup(xszlxdspcode1, QStringLiteral("SPCODE1"), &m.cds_wzzdkt_gc, QStringLiteral("SPCODE"),
                      QStringLiteral("SM"));
    bind_->bind(xszlxdsl1, QStringLiteral("SL1"));

    move(0, 100);
    // Mode ldzlhd records returns: it shows the two return groups and six more grid columns, so
    // the window is 1024 wide instead of 705.
    const bool hd = pstr_bbdm.BBDM == QLatin1String("ldzlhd");
    if (hd) {
        setWindowTitle(QStringLiteral("回单录入"));
        resize(1024, 510);
    } else {
        resize(705, 487);
    }
    gb_hd1->setVisible(hd);
    gb_hd2->setVisible(hd);
    for (const char* f : {"SPCODEH", "SPNAMEH", "HTS", "SPCODE1", "SPNAME1", "SL1"})
        DBG_ldzl->setColumnVisible(QLatin1String(f), hd);
    deskflags().xszlopen = 1;
    if (pstr_bbdm.BBDM == QLatin1String("ldzljd")) {
        setWindowTitle(QStringLiteral("接单录入"));
        btnsendcar->hide();
    }
    if (QStringList{"Y", "A", "D", "Q"}.contains(curdjlx)) btnsendcar->hide();
    showforwarding();
    xszlxdbz1->setVisible(setting(QStringLiteral("增加备注")) == QLatin1String("1"));
    chooseLists();
    bindGrid(*DBG_ldzl, doc());
    maskvipamounts(*DBG_ldzl, doc());
    if (masked_) DBG_ldzl->setFooter(QStringLiteral("JE"), grid::FooterKind::Sum, QStringLiteral("*"));
    const DeskFlags& f = deskflags();
    // The later test wins. With xszlnew and xszlfocusss both 1 the focus goes to xszlxdss, and in
    // mode ldzlhd it goes to xszlxdhts whatever the flags say.
    QWidget* focus = f.xszlnew == 1 ? static_cast<QWidget*>(xszlxdsl) : xszlxdss;
    if (f.xszlfocusss == 1) focus = xszlxdss;
    if (hd) focus = xszlxdhts;
    focus->setFocus();
    // Taken after chooseLists, so it is the usual product list for this document type.
    // xszlxdjylxCloseUp returns to it after a machine type had put cds_wzzdxj in its place.
    xszlwzzd_ = productList();
    bind_->load();
    if (hasRows()) {
        showline();
        // Disables the fields that define the line and the add, delete and post buttons; fields
        // not listed, such as xszlxdss, keep their state. It has to follow showline(), which
        // enables xszlxdspcode.
        if (doc().value(QStringLiteral("RZBZ")).toInt() == 3) {
            for (QWidget* w :
                 std::initializer_list<QWidget*>{btnxddelete, btnxdxd, btnxdadd, xszlxdjylx, xszlxdsl,
                                                 xszlxddj, xszlxdje, xszlxdspcode, xszlxdjydata})
                w->setEnabled(false);
        }
        // Leaves the row in edit state, so the bound fields can write to it as soon as the user
        // types.
        doc().edit();
    }
    shown_ = true;
}

void Tfrmxszl::showEvent(QShowEvent* e) {
    // Runs before the base class handles the event, so the form is set up by the time it appears.
    FormShow();
    QDialog::showEvent(e);
}

// Gives every line of the document the same value, posting and saving each one, then returns to
// the line the user was on. With three lines and the user on row 1, rows 0, 1 and 2 are written
// and row 1 is current again. The value is fixed at the call, so widgets reloading during the row
// moves cannot change it.
void Tfrmxszl::setOnEveryLine(const QString& field, const QVariant& value) {
    ClientDataSet& d = doc();
    // With a single line there is nothing to spread; the bound widget already covers the current
    // row.
    if (!d.active() || d.recordCount() <= 1) return;
    const int here = d.recNo();
    for (int r = 0; r < d.recordCount(); ++r) {
        d.setRecNo(r);
        d.setValue(field, value);
        d.post();
        savecds(d);
    }
    d.setRecNo(here);
    d.edit();
}

// Only shows buttons and never hides one, so callers hide all three first. The three groups of
// types do not overlap, hence at most one button appears.
void Tfrmxszl::showTicketButtons(const QString& jylx) {
    if (!customerhooks().openticketform) return;  // no ticket form yet
    if (isTicketIssue(jylx)) btnxddpmx->show();
    if (isTicketSale(jylx)) btnxdmpmx->show();
    if (isTicketTake(jylx)) btnxdspmx->show();
}

// Fits the controls to the type of the current row. It first returns them to the ordinary state,
// because the row shown before may have been a set meal or a ticket line, and then applies what
// this type needs.
void Tfrmxszl::showline() {
    for (QPushButton* b : {btnxddpmx, btnxdmpmx, btnxdspmx}) b->hide();
    xszlxdspcodeh_tc->hide();
    xszlxdspcodeh_tc->setEnabled(false);
    xszlxdspcode->show();
    xszlxdspcode->setEnabled(true);
    lbl_sl->setText(QStringLiteral("数量"));
    const QString t = col("JYLX");
    showTicketButtons(t);
    if (t == QStringLiteral("套餐")) {
        xszlxdspcodeh_tc->show();
        xszlxdspcodeh_tc->setEnabled(true);
        xszlxdspcode->hide();
        xszlxdspcode->setEnabled(false);
        lbl_sl->setText(QStringLiteral("套餐"));
    }
    // A transfer needs a receiving unit instead of a date, so the DRDH combo takes the date
    // editor's place and the label turns red.
    if (isTransfer(t)) {
        lbl_jydata->setText(QStringLiteral("调入单位"));
        lbl_jydata->setStyleSheet(QStringLiteral("color: red"));
        xszlxdjydata->hide();
        xszlxddrdh->show();
    } else {
        // A line that is no transfer must not keep a receiving unit from an earlier type. The
        // field is cleared only when it holds something, so that merely showing a row does not
        // write to it.
        if (hasRows() && !col("DRDH").isEmpty()) doc().setValue(QStringLiteral("DRDH"), QString());
        xszlxddrdh->hide();
        xszlxdjydata->show();
        lbl_jydata->setText(QStringLiteral("开单日期"));
        lbl_jydata->setStyleSheet(QString());
    }
}

// Each close-up first writes the pick into the row and moves the list to it: the rules below
// read the list's current row and post the row, which shows the row's stored values again.
void Tfrmxszl::xszlxdjylxCloseUp() {
    // The controls are then switched by the picked text, and pricing comes last because the
    // product list may be replaced on the way.
    bind_->store(xszlxdjylx);
    for (QPushButton* b : {btnxddpmx, btnxdmpmx, btnxdspmx}) b->hide();
    xszlxdspcodeh_tc->hide();
    lbl_sl->setText(QStringLiteral("数量"));
    const QString t = xszlxdjylx->currentText().trimmed();
    showTicketButtons(t);
    if (t != QStringLiteral("套餐")) {
        xszlxdspcode->show();
        xszlxdspcode->setEnabled(true);
        xszlxdspcode->setFocus();
        lbl_spcode->setText(QStringLiteral("品名"));
    } else {
        xszlxdspcodeh_tc->show();
        xszlxdspcodeh_tc->setEnabled(true);
        xszlxdspcodeh_tc->setFocus();
        xszlxdspcode->hide();
        xszlxdspcode->setEnabled(false);
        lbl_spcode->setText(QStringLiteral("套餐"));
    }
    if (isMachine(t)) {
        // Moved to its first row before it is attached, so the list handed to calcprice below
        // starts from a defined product.
        frmqrndm->cds_wzzdxj.first();
        bind_->setLookupList(xszlxdspcode, &frmqrndm->cds_wzzdxj);
    } else if (xszlwzzd_ && productList() != xszlwzzd_) {
        bind_->setLookupList(xszlxdspcode, xszlwzzd_);
    }
    // The swap of date editor and unit combo is done only in showline, so a transfer type has to
    // go through it.
    if (isTransfer(t)) showline();
    if (ClientDataSet* types = typeList(); types && productList())
        calcprice(QStringLiteral("jylxcloseup"), *productList(), *types);
}

void Tfrmxszl::xszlxdspcodeCloseUp() {
    bind_->store(xszlxdspcode);
    ClientDataSet* p = productList();
    if (!hasRows() || !p || !p->active() || p->isEmpty()) return;
    ClientDataSet& d = doc();
    // The row keeps its own copy of the product's descriptive fields, not just the code.
    for (const char* f : {"SPNAME", "UNIT", "MODEL", "TM"})
        d.setValue(QLatin1String(f), p->value(QLatin1String(f)));
    // An expense has no quantity or unit price: both are set to 0 and the user goes straight to
    // the amount. Other types go to the quantity and are priced at once.
    if (col("JYLX") != QStringLiteral("费用")) {
        xszlxdsl->setFocus();
        if (ClientDataSet* types = typeList()) calcprice(QStringLiteral("spcodecloseup"), *p, *types);
    } else {
        d.setValue(QStringLiteral("SL"), 0);
        d.setValue(QStringLiteral("DJ"), 0);
        xszlxdje->setFocus();
    }
}

void Tfrmxszl::xszlxdslExit() {
    bind_->store(xszlxdsl);  // the typed quantity first, whichever handler runs first
    if (ClientDataSet* types = typeList(); types && productList())
        calcprice(QStringLiteral("slexit"), *productList(), *types);
    returnbucketdefault();
}

// applytypedprice takes no arguments and can see the typed price only in the row, so the store has
// to come first. The load afterwards shows what the rule changed there.
void Tfrmxszl::xszlxddjExit() {
    bind_->store(xszlxddj);
    applytypedprice();
    bind_->load();
}

// Same pattern as the price: store the received amount, let the rule work on the row, then load
// the row into the widgets again.
void Tfrmxszl::xszlxdssExit() {
    bind_->store(xszlxdss);
    applypaymentmethod();
    bind_->load();
}

void Tfrmxszl::xszlxdsmsnumCloseUp() {
    bind_->store(xszlxdsmsnum);
    applycommissionstandard(xszlxdsmsnum->currentText(), xszlxdsmsnum->currentText());
}

void Tfrmxszl::xszlxdspcodehCloseUp() {
    bind_->store(xszlxdspcodeh);
    ClientDataSet* p = bind_->lookupList(xszlxdspcodeh);
    if (!hasRows() || !p || !p->active() || p->isEmpty()) return;
    ClientDataSet& d = doc();
    // With autoreturn the first return is proposed as one bucket for each unit sold: a quantity of
    // 5 sets HTS to 5, which the user can still change. Without it the three fields are cleared,
    // which also undoes the code just stored.
    if (autoreturn(curdjlx)) {
        d.setValue(QStringLiteral("SPCODEH"), p->value(QStringLiteral("SPCODE")));
        d.setValue(QStringLiteral("SPNAMEH"), p->value(QStringLiteral("SPNAME")));
        d.setValue(QStringLiteral("HTS"), d.value(QStringLiteral("SL")));
    } else {
        d.setValue(QStringLiteral("SPCODEH"), QString());
        d.setValue(QStringLiteral("SPNAMEH"), QString());
        d.setValue(QStringLiteral("HTS"), 0);
    }
    xszlxdhts->setFocus();
}

// Only the name is filled in for the second brand. Its quantity is not proposed, so the focus
// moves to that field.
void Tfrmxszl::xszlxdspcode1CloseUp() {
    bind_->store(xszlxdspcode1);
    ClientDataSet* p = bind_->lookupList(xszlxdspcode1);
    if (!hasRows() || !p || !p->active() || p->isEmpty()) return;
    doc().setValue(QStringLiteral("SPNAME1"), p->value(QStringLiteral("SPNAME")));
    xszlxdsl1->setFocus();
}

namespace {

// The product's code, name and unit copied into the row before its quantity or price is typed;
// only from the row's own product (a line whose product the list does not hold keeps its name).
void copyproduct(ClientDataSet* products) {
    if (!hasRows() || !products || !products->active() || products->isEmpty()) return;
    if (products->text(QStringLiteral("SPCODE")).trimmed() != col("SPCODE")) return;
    for (const char* f : {"TM", "SPNAME", "UNIT"})
        doc().setValue(QLatin1String(f), products->value(QLatin1String(f)));
}

}  // namespace

void Tfrmxszl::xszlxdslEnter() {
    // A set meal's SPCODE is a meal number, so the product list has nothing to copy for it.
    if (currentType() != QStringLiteral("套餐")) copyproduct(productList());
}

void Tfrmxszl::xszlxddjEnter() {
    if (!hasRows()) return;
    const QString t = currentType();
    if (t != QStringLiteral("套餐")) {
        copyproduct(productList());
    } else if (ClientDataSet& tc = frmqrndm->cds_qrntc; tc.active() && !tc.isEmpty()) {
        // For a set meal the line's name comes from the BZ column of the meal list's current row.
        doc().setValue(QStringLiteral("SPNAME"), tc.value(QStringLiteral("BZ")));
    }
    if (t == QStringLiteral("销售")) {
        // Bottled water with quantity brackets takes the bracket's price.
        const bool locked = col("SPCODE").startsWith(QLatin1Char('1')) && frmqrndm->cds_lsdj.active() &&
                            !frmqrndm->cds_lsdj.isEmpty();
        // Set in both directions, so a field locked for one sale line opens again for the next.
        // While cds_lsdj has rows, code "1005" locks price and amount and code "2005" unlocks
        // them.
        xszlxddj->setReadOnly(locked);
        xszlxdje->setReadOnly(locked);
    }
}

void Tfrmxszl::btnxdaddClick() {
    finishediting(this);
    // The focus moves to the type of the new line only if one was really added.
    if (adddocumentline()) xszlxdjylx->setFocus();
}

void Tfrmxszl::btnxddeleteClick() {
    finishediting(this);
    deletedocumentline();
}

void Tfrmxszl::btnxdsaveClick() {
    finishediting(this);
    savedocument(xszlxdjydata->date());
    // Puts the row back into edit state after saving, so entry can go on in the same line.
    if (hasRows()) doc().edit();
}

// Checks for a duplicate order, saves the line, expands a set meal, prints, marks the document as
// printed and, depending on a setting, posts it. With Shift held none of this happens.
void Tfrmxszl::btnxdprintClick() {
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        // Shift: the document's template opens in the designer instead of printing.
        if (!frmreportqrn) return;
        // An empty string means success, so the designer opens only after the template has loaded.
        // A failure in either step ends in the same message.
        QString why = frmreportqrn->loadTemplate(QStringLiteral("ldzldj.fr3"), QString());
        if (why.isEmpty()) why = frmreportqrn->frxReport1.openInEditor();
        if (!why.isEmpty()) showmsg(why, 2, kMsgCaution);
        return;
    }
    finishediting(this);
    if (!hasRows() || !duplicateorderallowed(xszlxdjydata->date())) return;
    deskflags().xszlsaved = 1;
    // Blocks a second print while this one runs. It is enabled again only when printing fails, and
    // stays off after a successful print.
    btnxdprint->setEnabled(false);
    ClientDataSet& d = doc();
    // Copied before post() and savecds(), so the expansion below receives the line as entered,
    // whatever row is current by then.
    const QString jylx = col("JYLX"), mc = col("MC"), spcode = col("SPCODE"), hh = col("HH"),
                  fkfs = col("FKFS"), glhh = col("GLHH");
    const double sl = d.value(QStringLiteral("SL")).toDouble();
    d.post();
    savecds(d);
    if (jylx == QStringLiteral("套餐"))
        if (const auto& f = customerhooks().expandtc) f(glhh, hh, mc, fkfs, spcode, sl);
    showline();
    // A print that did not happen marks nothing and posts nothing; 打印 may be tried again.
    const auto& print = customerhooks().printdj;
    if (!print || !print()) {
        btnxdprint->setEnabled(true);
        if (hasRows()) doc().edit();
        return;
    }
    if (const auto& f = customerhooks().setprintbz) f();
    btnxdxd->setFocus();
    const QString direct = setting(QStringLiteral("直接入帐"));
    // An unset setting counts as "1", so posting directly after printing is the default. With
    // another value such as "0" the focus just rests on 入帐.
    if (direct.isEmpty() || direct == QLatin1String("1")) btnxdxdClick();
}

void Tfrmxszl::btnxdxdClick() {
    finishediting(this);
    // Any outcome other than NotPosted ends the form. If nothing was posted, the row goes back
    // into edit state for correction.
    if (postdocument(xszlxdjydata->date()) != PostOutcome::NotPosted)
        close();
    else if (hasRows())
        doc().edit();
}

void Tfrmxszl::btnsendcarClick() {
    finishediting(this);
    if (const auto& f = customerhooks().setshzt) f(doc(), QStringLiteral("已送出"), QStringLiteral("送出"), 4);
    close();
}

// Opens the return fields inside the ordinary form, showing the same groups and columns that mode
// ldzlhd shows from the start. Only the width changes, to make room for them.
void Tfrmxszl::btnxdhdClick() {
    resize(1024, height());
    gb_hd1->show();
    gb_hd2->show();
    for (const char* f : {"SPCODEH", "SPNAMEH", "HTS", "SPCODE1", "SPNAME1", "SL1"})
        DBG_ldzl->setColumnVisible(QLatin1String(f), true);
    xszlxdhts->setFocus();
}

namespace {

// Saves the document before a ticket function; false without rows.
bool saveForTickets() {
    deskflags().xszlsaved = 1;
    ClientDataSet& d = doc();
    if (!d.active()) return false;
    d.post();
    savecds(d);
    if (d.isEmpty()) return false;
    // post() ended the edit, so the row is opened again; it stays current for ticketCall, which
    // reads it next.
    d.edit();
    return true;
}

TicketCall ticketCall(const char* mode, const QString& title) {
    TicketCall c;
    c.mode = QLatin1String(mode);
    c.title = title;
    c.djhm = col("DJHM");
    c.sl = doc().value(QStringLiteral("SL")).toDouble();
    // Month first here, unlike the yyyy.MM.dd shown on the form: 5 March 2024 becomes
    // "03/05/2024". A row without a valid date gives an empty string.
    c.jydata = doc().value(QStringLiteral("JYDATA")).toDate().toString(QStringLiteral("MM/dd/yyyy"));
    return c;
}

void openTickets(const TicketCall& c) {
    // Set before the hook runs, so the ticket form finds its mode and title there. This form reads
    // the same global only during FormShow, so its own layout is not affected.
    pstr_bbdm.BBDM = c.mode;
    pstr_bbdm.BBMC = c.title;
    if (const auto& h = customerhooks().openticketform) h(c);
}

}  // namespace

void Tfrmxszl::btnxdspmxClick() {
    finishediting(this);
    if (saveForTickets()) openTickets(ticketCall("sp", QStringLiteral("收票")));
}

void Tfrmxszl::btnxdmpmxClick() {
    finishediting(this);
    if (!saveForTickets()) return;
    TicketCall c = ticketCall("mp", QStringLiteral("售票/送票"));
    // For a line of type 售票 with quantity 20 this reads "售票数量:20张".
    c.caption = col("JYLX") + QStringLiteral("数量:") + QString::number(c.sl) + QStringLiteral("张");
    const QString direct = setting(QStringLiteral("直接卖票"));
    // An unset setting counts as "1": a ticket range for the quantity is proposed in advance. The
    // count is cut to a whole number, so 20.5 asks for 20 tickets. With another value both ends
    // stay empty.
    if (direct.isEmpty() || direct == QLatin1String("1")) {
        const TicketRange r = proposetickets(col("SPCODE"), int(c.sl));
        c.first = QString::number(r.from);
        c.last = QString::number(r.to);
    }
    openTickets(c);
}

void Tfrmxszl::btnxddpmxClick() {
    finishediting(this);
    pstr_bbdm.BBDM = QStringLiteral("lp");
    if (!saveForTickets()) return;
    TicketCall c = ticketCall("lp", col("JYLX"));
    const QString bz = col("BZ");
    // For an issue line the remark may carry the ticket range: "1001-1050" gives first 1001 and
    // last 1050. Without a dash the whole remark becomes the first number and the last stays
    // empty. Remarks of length 2 or less are ignored.
    if (isTicketIssue(col("JYLX")) && gbkLength(bz) > 2) {
        const int dash = bz.indexOf(QLatin1Char('-'));
        c.first = dash >= 0 ? bz.left(dash) : bz;
        c.last = dash >= 0 ? bz.mid(dash + 1).trimmed() : QString();
    }
    // Loads the tickets already recorded under this document number before the ticket form opens.
    // The number is passed as a bound parameter, not built into the SQL text.
    Openwithsql(frmqrndm->CdsQrnsp, QStringLiteral("SELECT * FROM QRNSP WHERE DPDJHM = :d ORDER BY SPHM"),
                {{QStringLiteral("d"), c.djhm}});
    openTickets(c);
}

// Decides whether the order can be forwarded to another unit. The tests run in rising priority:
// the settings first, then the mode, then the document type. Mode ldzljd with type "A" therefore
// ends hidden, although the mode alone had switched it on.
void Tfrmxszl::showforwarding() {
    const QString centre = setting(QStringLiteral("呼叫中心"));
    bool on = setting(QStringLiteral("内部信息")) == QLatin1String("1") &&
              (centre == QStringLiteral("服务器") || centre == QStringLiteral("客户端"));
    if (pstr_bbdm.BBDM == QLatin1String("ldzljd")) on = true;
    if (pstr_bbdm.BBDM == QLatin1String("ldzlhd")) on = false;
    if (curdjlx == QLatin1String("A") || curdjlx == QLatin1String("D") || curdjlx == QLatin1String("Q")) on = false;
    for (QWidget* w : std::initializer_list<QWidget*>{btnsendmsg, cb_xszlxtcs, DBL_xtcs, cb_smstodw})
        w->setVisible(on);
    DBL_xtcs->clear();
    ClientDataSet& units = frmqrndm->cds_xtcs;
    const int here = units.recNo();
    // Reads each row by number without moving the list, so its current record stays the document's
    // unit and can be preselected below. Item index and record number stay equal, which the
    // activated handler depends on.
    for (int r = 0; r < units.recordCount(); ++r) DBL_xtcs->addItem(units.value(r, QStringLiteral("MCMC")).toString());
    DBL_xtcs->setCurrentIndex(here);
}

void Tfrmxszl::btnsendmsgClick() {
    finishediting(this);
    const ForwardChoice choice{cb_xszlxtcs->isChecked(), cb_smstodw->isChecked()};
    // The callback leaves it to forwardorder when the send button is disabled. The form closes
    // only on Done; after any other outcome it stays open.
    if (forwardorder(choice, xszlxdjydata->date(), [this] { btnsendmsg->setEnabled(false); }) ==
        ForwardOutcome::Done)
        close();
}

void Tfrmxszl::lbl_ssyClick() {
    finishediting(this);
    // The split works on the row and not on the widgets, so they are loaded again when opensplit
    // returns true.
    if (opensplit(&sszsl, this)) bind_->load();
}

// Entering the quantity or the price; leaving the type: a document line needs one. A click on
// 送货人员 opens the split delivery.
bool Tfrmxszl::eventFilter(QObject* o, QEvent* e) {
    // A click with Ctrl held is not consumed and goes on to the normal handling at the end.
    if (o == lbl_ssy && e->type() == QEvent::MouseButtonRelease &&
        !(static_cast<QMouseEvent*>(e)->modifiers() & Qt::ControlModifier)) {
        lbl_ssyClick();
        return true;
    }
    // Focus events during setup or closing are ignored, so they cannot copy product data into the
    // row at those moments.
    if (e->type() == QEvent::FocusIn && shown_ && !closed_) {
        if (o == xszlxdsl) xszlxdslEnter();
        if (o == xszlxddj) xszlxddjEnter();
    }
    // Opening the type's own list is no leaving.
    if (o == xszlxdjylx && e->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && !xszlxdjylx->view()->isVisible() &&
        shown_ && !closed_ && hasRows() && gbkLength(xszlxdjylx->currentText().trimmed()) < 3) {
        showmsg(QStringLiteral("销售方式不能为空! "), 2, kMsgCaution);
        // Queued because the focus is still on its way to another widget while FocusOut is
        // handled, and a setFocus made now could be overridden. The call runs once events are
        // processed again, and Qt drops it if the form has been destroyed by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                xszlxdjylx->setFocus();
                xszlxdjylx->showPopup();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(o, e);
}

// Esc reaches a QDialog as reject(), which by default hides it without a close event. Sending it
// through close() makes sure closedocument runs and the message timer resumes.
void Tfrmxszl::reject() { close(); }

void Tfrmxszl::closeEvent(QCloseEvent* e) {
    // More than one close event may arrive, but the document must be closed only once. The flag is
    // set before closedocument(), so focus changes caused by it are already ignored in
    // eventFilter.
    if (!closed_) {
        closed_ = true;
        DBG_ldzl->setFooterVisible(false);
        closedocument();
        if (pollsmessages()) messagetimer(true);
    }
    QDialog::closeEvent(e);
    // Hides the dialog and ends a running exec() with Accepted, whichever way the form was closed.
    // The caller cannot tell from the result whether the document was posted.
    done(QDialog::Accepted);
}

}  // namespace qrn::client
