// The customer list and the call-log view.
#include "yhzllist.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ldzljd.h"
#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "exportxls.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "inifile.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "rights.h"
#include "settings.h"
#include "soundplayer.h"
#include "yhzllistquery.h"

namespace qrn::client {

namespace {

// Both accessors return references into the shared data module frmqrndm, so whatever is opened,
// changed or closed here is the module's own dataset and not a copy private to the form.
ClientDataSet& customers() { return frmqrndm->CdsQrnyhzlcx; }
ClientDataSet& calls() { return frmqrndm->CdsQrnldls; }

// A list over a lookup dataset: the shown field as text, the value field as the item's data.
QComboBox* lookup(QWidget* parent, const QString& name, ClientDataSet& ds, const char* shown,
                  const char* value) {
    auto* c = named(new QComboBox(parent), name);
    // A lookup set that is still closed gives an empty box instead of an error; callers meet that
    // case through picked() or a test of count().
    if (ds.active())
        for (int r = 0; r < ds.recordCount(); ++r)
            c->addItem(ds.value(r, QLatin1String(shown)).toString(), ds.value(r, QLatin1String(value)));
    return c;
}

// Gives the item's data and not its shown text, for instance a unit's DH where the box displays
// MCMC. An index of -1, as in an empty box, gives an empty string.
QString picked(const QComboBox* c) {
    return c->currentIndex() < 0 ? QString() : c->currentData().toString().trimmed();
}

// These items carry no data, so their boxes are read through currentText(); picked() would return
// an empty string for them.
QComboBox* words(QWidget* parent, const QString& name, const QStringList& items) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);
    c->addItems(items);
    return c;
}

// The unit box's list: every unit by code and name; the user's unit first chosen.
QComboBox* unitlookup(QWidget* parent, const QString& name) {
    QComboBox* c = lookup(parent, name, frmqrndm->cds_xtcs, "MCMC", "DH");
    // The same tag as on the 单位选择 check box next to it, so that rights handling can treat the pair
    // alike.
    c->setProperty(kRightsTagProperty, kTagHiddenUnlessGranted);
    ClientDataSet& x = frmqrndm->CdsQrnxtcs;
    const QString dh = x.active() && !x.isEmpty() ? x.text(QStringLiteral("DH")) : pstr_user.DH;
    // Both codes are trimmed before comparing, so padding blanks do not matter. Without a match
    // the box stays on its first unit, because QComboBox selects the first item that is added to
    // an empty list.
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString().trimmed() == dh.trimmed()) c->setCurrentIndex(i);
    return c;
}

// A button at the end of a panel's row.
QPushButton* rowbutton(QWidget* panel, QHBoxLayout* row, const char* name, const char* caption, int tag) {
    auto* b = named(new QPushButton(QString::fromUtf8(caption), panel), QLatin1String(name), tag);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter typed into a
    // criterion could then press one of them.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The date range and the unit choice of a panel's row.
void daterow(QWidget* panel, QHBoxLayout* row, QCheckBox* box, QDateEdit* from, QDateEdit* to,
             QCheckBox* unitBox, QComboBox* unit) {
    for (QDateEdit* d : {from, to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    row->addWidget(box);
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("到"), panel));
    row->addWidget(to);
    row->addWidget(unitBox);
    row->addWidget(unit);
}

// Entering an editor ticks the check box of its criterion.
class FocusTicks : public QObject {
  public:
    using QObject::QObject;
    // One filter object serves many editors: the map leads from the editor that got the event to
    // its box. Adding an editor a second time replaces its box.
    void add(QWidget* editor, QAbstractButton* box) {
        boxes_.insert(editor, box);
        editor->installEventFilter(this);
    }

  protected:
    // Ticks on gaining focus and does nothing on losing it, so a criterion stays ticked until the
    // user changes it. Returning false lets the editor still handle the event itself.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn)
            if (QAbstractButton* b = boxes_.value(o)) b->setChecked(true);
        return false;
    }

  private:
    // Keyed by the editor's address, and entries are not removed; this holds because the editors
    // and boxes belong to the same form as the filter and live as long as it does.
    QHash<QObject*, QAbstractButton*> boxes_;
};

// The text of a row key as it was written (an integer without decimals).
QString keytext(const QVariant& v) {
    // A key may arrive as a floating number: 125.0 equals its whole part and becomes "125". With
    // 12.5 the comparison fails, and with "A17" the conversion does, so both fall through to
    // toString().
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && d == double(qint64(d))) return QString::number(qint64(d));
    return v.toString();
}

struct LdlsWidth {
    const char* field;
    int width;
};
// The call-log columns whose widths are kept between sessions, with the width offered as default
// when reading. The fields must be ones that buildCalls() adds to DBG_ldls, and loadLdlsWidths()
// depends on their order.
constexpr LdlsWidth kLdlsWidths[] = {{"DM", 60},   {"DHHM", 140}, {"LDDATA", 140},
                                     {"TIM", 100}, {"SM", 140},   {"DZ", 400}};

}  // namespace

// Builds all three views and leaves them hidden, since FormShow() decides from the mode which one
// appears. The two balance-detail sets are closed and unfiltered first, so that no rows or filter
// from earlier use carry over.
Tfrmqrnyhzllist::Tfrmqrnyhzllist(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnyhzllist"));
    for (ClientDataSet* d : {&frmqrndm->CdsQrnldzlcx, &frmqrndm->CdsQrnldzlcx1}) {
        d->close();
        d->setFiltered(false);
    }
    setWindowTitle(QStringLiteral("客户资料"));
    auto* top = new QVBoxLayout(this);
    buildCustomers();
    buildCalls();
    for (QWidget* w : {static_cast<QWidget*>(pan_yhzlcx), static_cast<QWidget*>(DBG_Yhzl),
                       static_cast<QWidget*>(pan_ldls), static_cast<QWidget*>(DBG_ldls)}) {
        w->hide();
        // Only the grids get a stretch factor, so they take the spare height while the criteria
        // panels keep their natural one.
        top->addWidget(w, qobject_cast<grid::QrnGrid*>(w) ? 1 : 0);
    }
    pan_ldzljd = new Tldzljdboard(this);
    pan_ldzljd->hide();
    top->addWidget(pan_ldzljd, 1);
    pop_exit = named(new QAction(QStringLiteral("退出"), this), QStringLiteral("pop_exit"));
    pop_exit->setShortcut(Qt::Key_Escape);
    addAction(pop_exit);
    connect(pop_exit, &QAction::triggered, this, &QDialog::close);
    for (grid::QrnGrid* g : {DBG_Yhzl, DBG_ldls}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // The call log has its own menu; the customer grid gets a temporary one holding just 退出.
        // That menu can live on the stack because exec() blocks until it closes, and pop_exit
        // survives it because the form is the action's parent. The position is in viewport
        // coordinates, hence the mapping through viewport().
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            QMenu* m = g == DBG_ldls ? pop_ldls : nullptr;
            QMenu own;
            if (!m) {
                own.addAction(pop_exit);
                m = &own;
            }
            m->exec(g->viewport()->mapToGlobal(at));
        });
    }
}

Tfrmqrnyhzllist::~Tfrmqrnyhzllist() = default;

// Lays out the criteria, the button row and the grid of the customer list. Nothing is queried
// here: yhzlinput() reads these widgets when 查询 is clicked.
void Tfrmqrnyhzllist::buildCustomers() {
    Tfrmqrndm& m = *frmqrndm;
    QWidget* p = pan_yhzlcx = named(new QWidget(this), QStringLiteral("pan_yhzlcx"));
    auto* lay = new QVBoxLayout(p);
    auto* criteria = new QGridLayout;
    lay->addLayout(criteria);
    auto box = [p](const char* name, const char* caption) {
        return named(new QCheckBox(QString::fromUtf8(caption), p), QLatin1String(name));
    };
    auto edit = [p](const char* name) { return named(new QLineEdit(p), QLatin1String(name)); };
    rb_all = box("rb_all", "所有");
    rb_all->setChecked(true);
    rb_glhh = box("rb_glhh", "卡号");
    edit_glhh = edit("edit_glhh");
    rb_mc = box("rb_mc", "名称");
    edit_mc = edit("edit_mc");
    rb_dz = box("rb_dz", "地址");
    edit_dz = edit("edit_dz");
    rb_dhhm = box("rb_dhhm", "电话");
    edit_dhhm = edit("edit_dhhm");
    rb_ywjl = box("rb_ywjl", "开户");
    edit_ywjl = edit("edit_ywjl");
    rb_xhbz = box("rb_xhbz", "状态");
    edit_xhbz = words(p, QStringLiteral("edit_xhbz"), {"标准", "退户", "潜在"});
    // Undoes the editable state set by words(): the status must be one of the three listed texts,
    // as edit_xhbzCloseUp() compares with the exact word 退户.
    edit_xhbz->setEditable(false);
    rb_khlx = box("rb_khlx", "客户类型");
    DBL_khlx = lookup(p, QStringLiteral("DBL_khlx"), m.cds_khlx, "SM", "SM");
    rb_fkfs = box("rb_fkfs", "结算方式");
    DBL_fkfs = words(p, QStringLiteral("DBL_fkfs"), {"现金", "水票", "月结"});
    DBL_fkfs->setEditText(QStringLiteral("现金"));
    rb_khfs = box("rb_khfs", "开户方式");
    DBL_khfs = lookup(p, QStringLiteral("DBL_khfs"), m.cds_khfs, "SM", "SM");
    rb_dy = box("rb_dy", "区域");
    DBL_dy = lookup(p, QStringLiteral("DBL_dy"), m.cds_dy, "SM", "SM");
    rb_ld = box("rb_ld", "路段");
    DBL_ld = lookup(p, QStringLiteral("DBL_ld"), m.cds_ld, "SM", "SM");
    rb_spcode = box("rb_spcode", "品名");
    // Unlike the lists above, the shown name and the stored value differ here, so yhzlinput()
    // takes this criterion through picked() to get SPCODE.
    edit_ldzlcxrz_spcode = lookup(p, QStringLiteral("edit_ldzlcxrz_spcode"), m.cds_wzzd, "SPNAME", "SPCODE");
    const QList<QPair<QCheckBox*, QWidget*>> pairs = {
        {rb_glhh, edit_glhh}, {rb_mc, edit_mc},     {rb_dz, edit_dz},    {rb_dhhm, edit_dhhm},
        {rb_ywjl, edit_ywjl}, {rb_xhbz, edit_xhbz}, {rb_khlx, DBL_khlx}, {rb_fkfs, DBL_fkfs},
        {rb_khfs, DBL_khfs},  {rb_dy, DBL_dy},      {rb_ld, DBL_ld},     {rb_spcode, edit_ldzlcxrz_spcode}};
    auto* ticks = new FocusTicks(this);
    int n = 0;
    for (const auto& [cb, ed] : pairs) {
        // Six pairs to a row, each using two columns. The eighth pair, 结算方式, has n = 7 and so
        // lands in row 1 with its box in column 2 and its editor in column 3.
        criteria->addWidget(cb, n / 6, (n % 6) * 2);
        criteria->addWidget(ed, n / 6, (n % 6) * 2 + 1);
        ++n;
        ticks->add(ed, cb);
        // An editable box has an inner line edit, which is watched as well. Among these pairs that
        // is only 结算方式; for the other combo boxes lineEdit() is null.
        if (auto* c = qobject_cast<QComboBox*>(ed); c && c->lineEdit()) ticks->add(c->lineEdit(), cb);
        connect(cb, &QCheckBox::toggled, this, [this](bool on) {
            if (on) rb_all->setChecked(false);
        });
    }
    // These are check boxes, which do not exclude one another, so it is done by hand: 所有 clears
    // each criterion, and a criterion clears 所有. The handlers cannot chase each other because they
    // act only on being switched on. Several criteria may stay ticked together, and clearing the
    // last one does not tick 所有 again.
    connect(rb_all, &QCheckBox::toggled, this, [this, pairs](bool on) {
        if (!on) return;
        for (const auto& pr : pairs) pr.first->setChecked(false);
    });
    connect(edit_xhbz, &QComboBox::activated, this, &Tfrmqrnyhzllist::edit_xhbzCloseUp);

    auto* row = new QHBoxLayout;
    lay->addLayout(row);
    row->addWidget(rb_all);
    cb_date = box("cb_date", "开户日期:从");  // unticked: the default 查询 lists every customer
    DTP_yhzlcx_from = named(new QDateEdit(p), QStringLiteral("DTP_yhzlcx_from"));
    DTP_yhzlcx_to = named(new QDateEdit(p), QStringLiteral("DTP_yhzlcx_to"));
    cb_yhzldwselectcd = named(box("cb_yhzldwselectcd", "单位选择"), QStringLiteral("cb_yhzldwselectcd"),
                              kTagHiddenUnlessGranted);
    // Ticked from the start, and yhzlinput() asks only for the ticked state, so the preselected
    // unit limits the list even while the box is hidden.
    cb_yhzldwselectcd->setChecked(true);
    DBL_yhzldwselectcd = unitlookup(p, QStringLiteral("DBL_yhzldwselectcd"));
    cb_lx = box("cb_lx", "客户");
    cb_lx->setChecked(true);
    daterow(p, row, cb_date, DTP_yhzlcx_from, DTP_yhzlcx_to, cb_yhzldwselectcd, DBL_yhzldwselectcd);
    row->addWidget(cb_lx);
    auto button = [&](const char* name, const char* caption, int tag) {
        return rowbutton(p, row, name, caption, tag);
    };
    btnyhzlcx = button("btnyhzlcx", "查询", 0);
    btnyhzlsave = button("btnyhzlsave", "保存", kTagDisabledUnlessGranted);
    btnyhzlexcel = button("btnyhzlexcel", "Excel", kTagDisabledUnlessGranted);
    btnxszlprint = button("btnxszlprint", "打印", 0);
    Button1 = button("Button1", "升位", 0);
    row->addStretch();
    auto* menu = new QMenu(btnxszlprint);
    pop_qrnyhzlselfprint = named(menu->addAction(QStringLiteral("自定义格式")),
                                 QStringLiteral("pop_qrnyhzlselfprint"), kTagDisabledUnlessGranted);
    pop_qrnyhzlautoprint = named(menu->addAction(QStringLiteral("自动格式")),
                                 QStringLiteral("pop_qrnyhzlautoprint"), kTagDisabledUnlessGranted);
    // With a menu set, pressing the button opens it. That is why btnxszlprint has no clicked
    // handler and the two actions do the printing.
    btnxszlprint->setMenu(menu);
    connect(btnyhzlcx, &QPushButton::clicked, this, &Tfrmqrnyhzllist::btnyhzlcxClick);
    connect(btnyhzlsave, &QPushButton::clicked, this, &Tfrmqrnyhzllist::btnyhzlsaveClick);
    connect(btnyhzlexcel, &QPushButton::clicked, this, [this] { exportxls(*DBG_Yhzl); });
    connect(Button1, &QPushButton::clicked, this, &Tfrmqrnyhzllist::Button1Click);
    connect(pop_qrnyhzlselfprint, &QAction::triggered, this, &Tfrmqrnyhzllist::pop_qrnyhzlselfprintClick);
    connect(pop_qrnyhzlautoprint, &QAction::triggered, this, &Tfrmqrnyhzllist::pop_qrnyhzlautoprintClick);

    DBG_Yhzl = named(new grid::QrnGrid(this), QStringLiteral("DBG_Yhzl"));
    DBG_Yhzl->setToolTip(QStringLiteral("客户资料"));
    struct C {
        const char* f;
        const char* t;
    };
    for (const C& c :
         {C{"GLHH", "卡号"},       C{"BBGLHH", "统计编号"}, C{"MC", "名称"},         C{"DZ", "地址"},
          C{"DHHM", "电话号码"},   C{"SMSHM", "短信号码"},  C{"FKFS", "类别"},       C{"KHLX", "客户类型"},
          C{"KHDATE", "开户日期"}, C{"YWJL", "开户人"},     C{"XHDATA", "销户日期"}, C{"ZPSL", "押桶"},
          C{"YJ", "押金"},         C{"JPSL", "借桶"},       C{"KPSL", "自备"},       C{"QPSL", "欠桶"},
          C{"CPSL", "存桶"},       C{"JJSL", "借机"},       C{"QPS", "欠票"},        C{"YDSL", "余水总数"}})
        DBG_Yhzl->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
    // Four product groups with numbered fields: k = 2 adds PP2, DJ2, YD2 and JE2 under titles such
    // as 品种2|单价. Only the YD and JE columns are summed, as adding up codes or unit prices would
    // mean nothing.
    for (int k = 1; k <= 4; ++k) {
        const QString g = QStringLiteral("品种%1|").arg(k);
        const QString n = QString::number(k);
        DBG_Yhzl->addColumn("PP" + n, g + QStringLiteral("代码"));
        DBG_Yhzl->addColumn("DJ" + n, g + QStringLiteral("单价"));
        DBG_Yhzl->addColumn("YD" + n, g + QStringLiteral("余水"));
        DBG_Yhzl->addColumn("JE" + n, g + QStringLiteral("金额"));
        DBG_Yhzl->setDisplayFormat("DJ" + n, QStringLiteral("0.00"));
        DBG_Yhzl->setFooter("YD" + n, grid::FooterKind::Sum);
        DBG_Yhzl->setFooter("JE" + n, grid::FooterKind::Sum);
    }
    DBG_Yhzl->addColumn(QStringLiteral("SSDATE"), QStringLiteral("最近送水"));
    DBG_Yhzl->addColumn(QStringLiteral("BZ"), QStringLiteral("备注"));
    for (const char* f : {"KHDATE", "XHDATA"})
        DBG_Yhzl->setDisplayFormat(QLatin1String(f), QStringLiteral("yyyy-mm-dd"));
    for (const char* f : {"ZPSL", "YJ", "JPSL", "KPSL", "QPSL", "CPSL", "JJSL", "QPS", "YDSL"}) {
        DBG_Yhzl->setDisplayFormat(QLatin1String(f), QStringLiteral("#"));
        DBG_Yhzl->setFooter(QLatin1String(f), grid::FooterKind::Sum);
    }
    DBG_Yhzl->setFooter(QStringLiteral("DZ"), grid::FooterKind::Count);
    DBG_Yhzl->setFooterLabel(QStringLiteral("GLHH"), QStringLiteral("合计"));
    // The starting state only; btnyhzlcxClick() sets it anew at each query, depending on whether
    // btnyhzlsave is enabled.
    DBG_Yhzl->setReadOnly(true);
    // Enter in a cell editor reaches the grid once the grid stored the value (QrnGrid).
    DBG_Yhzl->installEventFilter(this);
}

// The call log's counterpart of buildCustomers(). Its main options are radio buttons with one
// common parent, so Qt keeps them exclusive and no handlers are needed for that; date and unit are
// check boxes and combine with whichever option is set.
void Tfrmqrnyhzllist::buildCalls() {
    Tfrmqrndm& m = *frmqrndm;
    QWidget* p = pan_ldls = named(new QWidget(this), QStringLiteral("pan_ldls"));
    auto* lay = new QVBoxLayout(p);
    auto* options = new QHBoxLayout;
    lay->addLayout(options);
    auto radio = [&](const char* name, const char* caption) {
        auto* r = named(new QRadioButton(QString::fromUtf8(caption), p), QLatin1String(name));
        options->addWidget(r);
        return r;
    };
    rb_ldls_all = radio("rb_ldls_all", "全部");
    rb_ldls_all->setChecked(true);
    rb_ldls_new = radio("rb_ldls_new", "新来电话");
    rb_ldls_jsr = radio("rb_ldls_jsr", "接线员");
    // Shows the operator's SM but stores DM, and ldlsinput() passes on the stored DM.
    edit_ldzlcxrz_jsr = lookup(p, QStringLiteral("edit_ldzlcxrz_jsr"), m.cds_jsr, "SM", "DM");
    options->addWidget(edit_ldzlcxrz_jsr);
    rb_ldls_dhhm = radio("rb_ldls_dhhm", "电话号码");
    edit_ldlsdhhm = named(new QLineEdit(p), QStringLiteral("edit_ldlsdhhm"));
    options->addWidget(edit_ldlsdhhm);
    rb_ldls_glhh = radio("rb_ldls_glhh", "客户编号");
    edit_ldlsglhh = named(new QLineEdit(p), QStringLiteral("edit_ldlsglhh"));
    options->addWidget(edit_ldlsglhh);
    auto* ticks = new FocusTicks(this);
    ticks->add(edit_ldzlcxrz_jsr, rb_ldls_jsr);
    ticks->add(edit_ldlsdhhm, rb_ldls_dhhm);
    ticks->add(edit_ldlsglhh, rb_ldls_glhh);

    auto* row = new QHBoxLayout;
    lay->addLayout(row);
    rb_ldls_from = named(new QCheckBox(QStringLiteral("来电日期:从"), p), QStringLiteral("rb_ldls_from"));
    rb_ldls_from->setChecked(true);
    DTP_ldls_from = named(new QDateEdit(p), QStringLiteral("DTP_ldls_from"));
    DTP_ldls_to = named(new QDateEdit(p), QStringLiteral("DTP_ldls_to"));
    cb_dwselectldls = named(new QCheckBox(QStringLiteral("单位选择"), p), QStringLiteral("cb_dwselectldls"),
                            kTagHiddenUnlessGranted);
    cb_dwselectldls->setChecked(true);
    DBL_xtcsldls = unitlookup(p, QStringLiteral("DBL_xtcsldls"));
    // Choosing another unit shows its calls at once.
    connect(DBL_xtcsldls, &QComboBox::activated, this, &Tfrmqrnyhzllist::btnldlscxClick);
    daterow(p, row, rb_ldls_from, DTP_ldls_from, DTP_ldls_to, cb_dwselectldls, DBL_xtcsldls);
    auto button = [&](const char* name, const char* caption, int tag) {
        return rowbutton(p, row, name, caption, tag);
    };
    btnldlscx = button("btnldlscx", "查询", 0);
    btnldlscx->setToolTip(QStringLiteral("执行"));
    btnldlsdel = button("btnldlsdel", "删除", kTagDisabledUnlessGranted);
    btnldlsdelall = button("btnldlsdelall", "删除所有", kTagDisabledUnlessGranted);
    btnldlsexcel = button("btnldlsexcel", "Excel", kTagDisabledUnlessGranted);
    row->addStretch();
    connect(btnldlscx, &QPushButton::clicked, this, &Tfrmqrnyhzllist::btnldlscxClick);
    connect(btnldlsdel, &QPushButton::clicked, this, &Tfrmqrnyhzllist::btnldlsdelClick);
    connect(btnldlsdelall, &QPushButton::clicked, this, &Tfrmqrnyhzllist::btnldlsdelallClick);
    connect(btnldlsexcel, &QPushButton::clicked, this, [this] { exportxls(*DBG_ldls); });

    DBG_ldls = named(new grid::QrnGrid(this), QStringLiteral("DBG_ldls"));
    struct C {
        const char* f;
        const char* t;
    };
    for (const C& c : {C{"DM", "操作员"}, C{"DHHM", "电话号码"}, C{"LDDATA", "日期"}, C{"TIM", "时间"},
                       C{"SM", "客户来电资料"}, C{"DZ", "地址"}})
        DBG_ldls->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
    DBG_ldls->setDisplayFormat(QStringLiteral("LDDATA"), QStringLiteral("yyyy-mm-dd"));
    DBG_ldls->setFooter(QStringLiteral("LDDATA"), grid::FooterKind::Count);
    DBG_ldls->setFooterLabel(QStringLiteral("DHHM"), QStringLiteral("合计"));
    DBG_ldls->setReadOnly(true);
    DBG_ldls->setSelectionBehavior(QAbstractItemView::SelectRows);
    pop_ldls = new QMenu(this);
    pop_play = named(pop_ldls->addAction(QStringLiteral("放音")), QStringLiteral("pop_play"));
    pop_stop = named(pop_ldls->addAction(QStringLiteral("停止放音")), QStringLiteral("pop_stop"));
    connect(pop_play, &QAction::triggered, this, &Tfrmqrnyhzllist::pop_playClick);
    connect(pop_stop, &QAction::triggered, this, &Tfrmqrnyhzllist::pop_stopClick);
}

// Runs once, although a widget gets a show event each time it is shown again. The opener must have
// put "yhzlcx", "ldls" or "ldzljd" into pstr_bbdm.BBDM beforehand; with another value no view
// appears.
void Tfrmqrnyhzllist::FormShow() {
    if (shown_) return;
    shown_ = true;
    mode = pstr_bbdm.BBDM;
    // The hook may be unset. It gets the form when all tagged widgets exist, and before any query,
    // which matters because btnyhzlcxClick() chooses between an editable and a read-only grid by
    // the enabled state of btnyhzlsave.
    if (const auto& f = customerhooks().applyright) f(this);
    installrightsclicks(this);
    calls().close();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the width counts as 800, which gives 800 x 510; a screen 1920 wide gives
    // 1920 x 700.
    const int width = screen ? screen->size().width() : 800;
    if (width == 800)
        resize(800, 510);
    else
        resize(width, 700);
    move(0, 38);
    // All four date editors start on the same day, JYDATA when it is valid and otherwise the
    // computer's date, so both ranges cover a single day at first.
    const QDate day = pstr_xtcs.JYDATA.isValid() ? pstr_xtcs.JYDATA : QDate::currentDate();
    for (QDateEdit* d : {DTP_ldls_from, DTP_ldls_to, DTP_yhzlcx_from, DTP_yhzlcx_to}) d->setDate(day);
    if (mode == QLatin1String("yhzlcx")) {
        // The customer list reads its result whole; the set's own packet size comes back on closing.
        packet_ = customers().packetRecords();
        customers().setPacketRecords(-1);
        pan_yhzlcx->show();
        DBG_Yhzl->show();
        bindGrid(*DBG_Yhzl, customers());
        applycolright(*DBG_Yhzl, QStringLiteral("yhzlcx"));
    }
    if (mode == QLatin1String("ldls")) {
        pan_ldls->show();
        DBG_ldls->show();
        // The set was closed above, so the grid starts without rows until 查询 or the choice of a
        // unit opens it.
        bindGrid(*DBG_ldls, calls());
        loadLdlsWidths();
    }
    // Paired with stop() in FormClose(), which is under the same mode test.
    if (mode == QLatin1String("ldzljd")) pan_ldzljd->start();
    const bool recorded = setting(QStringLiteral("电话录音")) == QLatin1String("1");
    pop_play->setVisible(recorded);
    pop_stop->setVisible(recorded);
}

void Tfrmqrnyhzllist::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// One place for the key, used by loading and saving alike: DHHM gives qrnyhzllist_DBG_ldls_DHHM.
// Changing the prefix would leave the widths already stored unread.
QString Tfrmqrnyhzllist::ldlswidthkey(const QString& field) {
    return QStringLiteral("qrnyhzllist_DBG_ldls_") + field;
}

// Applies the stored widths in table order and stops at the first text that is not a whole number.
// If the one for TIM is unreadable, DM, DHHM and LDDATA have their stored widths by then, while
// TIM, SM and DZ keep those of the grid.
void Tfrmqrnyhzllist::loadLdlsWidths() {
    for (const LdlsWidth& w : kLdlsWidths) {
        const QString f = QLatin1String(w.field);
        bool ok = false;
        const int width =
            readini(ldlswidthkey(f), QString::number(w.width), kGridColIni).trimmed().toInt(&ok);
        if (!ok) return;
        DBG_ldls->setFieldWidth(f, width);
    }
}

void Tfrmqrnyhzllist::saveLdlsWidths() {
    for (const LdlsWidth& w : kLdlsWidths) {
        const QString f = QLatin1String(w.field);
        writeini(ldlswidthkey(f), QString::number(DBG_ldls->fieldWidth(f)), kGridColIni);
    }
}

// Closing the window gets here twice: closeEvent() calls it, then QDialog::closeEvent() rejects
// the dialog, which ends in done(). The flag lets the first call do the work, so that widths are
// not saved again and datasets that someone may have reopened are not closed.
void Tfrmqrnyhzllist::FormClose() {
    if (closed_) return;
    closed_ = true;
    if (mode == QLatin1String("ldls")) {
        // Saved only in the mode that loaded them; from another view the grid's unadjusted widths
        // would replace the stored ones.
        saveLdlsWidths();
        DBG_ldls->setFooterVisible(false);
    }
    if (mode == QLatin1String("ldzljd")) pan_ldzljd->stop();
    // Clears the shared mode, so each opener has to set it afresh. The tests in this method still
    // work because they use the copy that FormShow() took into the member mode.
    pstr_bbdm.BBDM.clear();
    DBG_Yhzl->setFooterVisible(false);
    Tfrmqrndm& m = *frmqrndm;
    for (ClientDataSet* d : {&m.CdsQrnyhzlcx, &m.CdsQrnldzlcx, &m.CdsQrnldls}) d->close();
    // packet_ is filled only in this mode, so putting it back in another one would set a size that
    // was never read.
    if (mode == QLatin1String("yhzlcx")) m.CdsQrnyhzlcx.setPacketRecords(packet_);
}

void Tfrmqrnyhzllist::closeEvent(QCloseEvent* e) {
    FormClose();
    QDialog::closeEvent(e);
}

void Tfrmqrnyhzllist::done(int r) {
    FormClose();
    QDialog::done(r);
}

// Turns the widgets' state into a plain structure and touches no dataset; yhzllistquery() makes
// the SQL from it.
YhzlListInput Tfrmqrnyhzllist::yhzlinput() const {
    YhzlListInput in;
    // An empty unit list switches the limit off even with the box ticked, instead of passing on an
    // empty unit code.
    in.unitOn = cb_yhzldwselectcd->isChecked() && DBL_yhzldwselectcd->count() > 0;
    if (in.unitOn) in.unit = picked(DBL_yhzldwselectcd);
    in.dateOn = cb_date->isChecked();
    in.from = DTP_yhzlcx_from->date();
    in.to = DTP_yhzlcx_to->date();
    in.all = rb_all->isChecked();
    in.statusBox = rb_xhbz->isChecked();
    // The status text goes along even when its box is unticked, so statusBox has to be asked
    // before it is used.
    in.status = edit_xhbz->currentText();
    // Keeps "not asked for" apart from "asked for with an empty text": an unticked 名称 gives
    // nullopt, a ticked one with nothing typed gives an empty string.
    const auto typed = [](const QCheckBox* b, const QString& v) {
        return b->isChecked() ? std::optional<QString>(v) : std::nullopt;
    };
    in.glhh = typed(rb_glhh, edit_glhh->text());
    in.mc = typed(rb_mc, edit_mc->text());
    in.dz = typed(rb_dz, edit_dz->text());
    in.dhhm = typed(rb_dhhm, edit_dhhm->text());
    in.ywjl = typed(rb_ywjl, edit_ywjl->text());
    in.khlx = typed(rb_khlx, DBL_khlx->currentText());
    in.fkfs = typed(rb_fkfs, DBL_fkfs->currentText());
    in.khfs = typed(rb_khfs, DBL_khfs->currentText());
    in.dy = typed(rb_dy, DBL_dy->currentText());
    in.ld = typed(rb_ld, DBL_ld->currentText());
    in.spcode = typed(rb_spcode, picked(edit_ldzlcxrz_spcode));
    in.customers = cb_lx->isChecked();
    return in;
}

void Tfrmqrnyhzllist::btnyhzlcxClick() {
    // The save button's enabled state stands for the right to edit. With it, single cells can be
    // selected and edited; without it, the grid is read-only and selects whole rows.
    if (btnyhzlsave->isEnabled()) {
        DBG_Yhzl->setReadOnly(false);
        DBG_Yhzl->setSelectionBehavior(QAbstractItemView::SelectItems);
        DBG_Yhzl->setSelectionMode(QAbstractItemView::SingleSelection);
    } else {
        DBG_Yhzl->setReadOnly(true);
        DBG_Yhzl->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    DBG_Yhzl->setFooterVisible(true);
    const ListQuery q = yhzllistquery(yhzlinput());
    Openwithsql(customers(), q.sql, q.params);
    // Puts the keyboard into the grid, where eventFilter() picks up Enter.
    DBG_Yhzl->setFocus();
}

void Tfrmqrnyhzllist::btnyhzlsaveClick() {
    // Before the first 查询 the set is closed and there is nothing to store.
    if (customers().active()) savecds(customers());
}

// Called for Enter in the customer grid: stores the edited row, steps to the next one and saves.
// Posting comes first so that the change is in the set before the current row moves. recNo()
// counts from 0, so with three rows it steps on from 0 and 1 and stays on 2, the last.
void Tfrmqrnyhzllist::DBG_YhzlEnter() {
    ClientDataSet& c = customers();
    if (!c.active()) return;
    c.post();
    if (c.recNo() < c.recordCount() - 1) c.next();
    savecds(c);
}

// Return and the keypad's Enter are separate keys in Qt, so both are tested. Returning true
// consumes the key, so the grid does not also react to it; all else goes on to QDialog.
bool Tfrmqrnyhzllist::eventFilter(QObject* o, QEvent* e) {
    if (o == DBG_Yhzl && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBG_YhzlEnter();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Changes only the caption of the date range, and only if the status criterion is ticked and 退户 is
// chosen. The query learns of the status through yhzlinput().
void Tfrmqrnyhzllist::edit_xhbzCloseUp() {
    const bool retired = rb_xhbz->isChecked() && edit_xhbz->currentText() == QStringLiteral("退户");
    cb_date->setText(retired ? QStringLiteral("退户日期:从") : QStringLiteral("开户日期:从"));
}

void Tfrmqrnyhzllist::Button1Click() {
    Button1->setEnabled(false);
    ClientDataSet& c = customers();
    if (!c.active() || c.isEmpty()) return;
    // Rows by identity, so that a list sorted by the phone column is still walked once each.
    QVector<qint64> rows;
    // Starts at the current row and not at the top: with recNo() 3 in a list of 10, rows 3 to 9
    // are collected. The max() turns a negative position into the first row.
    for (int r = std::max(0, c.recNo()); r < c.recordCount(); ++r) rows << c.bookmarkAt(r);
    for (qint64 b : rows) {
        // A row that can no longer be found by its bookmark is passed over. The others are posted
        // and saved one at a time, not as a batch at the end.
        if (!c.gotoBookmark(b)) continue;
        c.edit();
        c.setValue(QStringLiteral("DHHM"), cleanphone(c.text(QStringLiteral("DHHM"))));
        c.post();
        savecds(c);
    }
}

void Tfrmqrnyhzllist::pop_qrnyhzlselfprintClick() {
    // Holding Shift while choosing the menu item passes the design flag to printtemplate(). The
    // state is taken before the rows are fetched.
    const bool design = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    // The report works on the dataset itself, so rows not yet fetched have to be brought in first.
    customers().fetchAll();
    printtemplate(QStringLiteral("yhzllist.fr3"), QStringLiteral("用户资料查询"), customers(), QString(),
                  pstr_user.SM, windowTitle(), design);
}

// Prints from the grid DBG_Yhzl, where the 自定义格式 action uses a template file and the dataset.
void Tfrmqrnyhzllist::pop_qrnyhzlautoprintClick() {
    printgridreport(*DBG_Yhzl, QStringLiteral("客户清单"),
                    QStringLiteral("打印日期:") + reportdate(QDate::currentDate()), true);
}

// Turns the call log's widgets into the input of ldlslistquery(). With 全部 none of the tests
// applies and option keeps the default from LdlsListInput; 新来电话 sets an option but needs no value.
LdlsListInput Tfrmqrnyhzllist::ldlsinput() const {
    LdlsListInput in;
    using O = LdlsListInput::Option;
    if (rb_ldls_new->isChecked()) in.option = O::New;
    if (rb_ldls_jsr->isChecked()) {
        in.option = O::Operator;
        in.value = picked(edit_ldzlcxrz_jsr);
    }
    if (rb_ldls_dhhm->isChecked()) {
        in.option = O::Number;
        in.value = edit_ldlsdhhm->text();
    }
    if (rb_ldls_glhh->isChecked()) {
        in.option = O::Card;
        in.value = edit_ldlsglhh->text();
    }
    in.dateOn = rb_ldls_from->isChecked();
    in.from = DTP_ldls_from->date();
    in.to = DTP_ldls_to->date();
    // As in yhzlinput(), an empty unit list means no limit by unit.
    in.unitOn = cb_dwselectldls->isChecked() && DBL_xtcsldls->count() > 0;
    if (in.unitOn) in.unit = picked(DBL_xtcsldls);
    return in;
}

// Serves both the 查询 button and the unit box, so choosing a unit runs the query with all the other
// criteria as they stand.
void Tfrmqrnyhzllist::btnldlscxClick() {
    const ListQuery q = ldlslistquery(ldlsinput());
    DBG_ldls->setFooterVisible(true);
    Openwithsql(calls(), q.sql, q.params);
}

void Tfrmqrnyhzllist::btnldlsdelClick() {
    ClientDataSet& c = calls();
    // Without a current call there is nothing to delete, so a closed or empty list ends here.
    if (!c.active() || c.isEmpty()) return;
    c.deleteRecord();
    savecds(c);
}

void Tfrmqrnyhzllist::btnldlsdelallClick() {
    ClientDataSet& c = calls();
    if (!c.active()) return;
    // Deleting a row makes the following one current, so each round takes the next call.
    const int n = c.recordCount();
    // n is taken before the first deletion, because recordCount() shrinks while the loop runs.
    // isEmpty() ends it sooner if the rows run out before n rounds are done.
    for (int i = 0; i < n && !c.isEmpty(); ++i) {
        c.deleteRecord();
        savecds(c);
    }
}

// Plays the recording of the current call, whose file is found through the call's XH. 放音 is
// switched off on starting and comes back through 停止放音, or at once if there is no file, so the
// menu cannot start a second recording meanwhile.
void Tfrmqrnyhzllist::pop_playClick() {
    ClientDataSet& c = calls();
    if (!c.active() || c.isEmpty()) return;
    pop_play->setEnabled(false);
    pop_stop->setEnabled(true);
    const QString number = recordingnumber(keytext(c.value(QStringLiteral("XH"))));
    // The recordings folder of the call list ("录音路径", by default wav/ of the program folder).
    QString folder = setting(QStringLiteral("录音路径"));
    if (folder.isEmpty()) folder = folderFile(appdir, QStringLiteral("wav"));
    // If recordingnumber() returns "125", the file is wav125.wav in the chosen folder. This has to
    // agree with the names under which the recordings are stored.
    const QString file = folderFile(folder, "wav" + number + ".wav");
    // isFile() is false for a missing file and also for a folder of that name; both lead to the
    // message below, which shows the full path that was tried.
    if (QFileInfo(file).isFile()) {
        playwav(file);
        return;
    }
    showmsg(QStringLiteral("请检查录音文件:") + file + QStringLiteral("是否存在"), 2, kMsgNo);
    pop_play->setEnabled(true);
    pop_stop->setEnabled(true);
}

void Tfrmqrnyhzllist::pop_stopClick() {
    pop_play->setEnabled(true);
    pop_stop->setEnabled(true);
    soundPlayer().stop();
}

}  // namespace qrn::client
