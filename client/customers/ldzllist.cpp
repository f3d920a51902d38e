// The transaction list.
#include "ldzllist.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "exportxls.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "gridlayout.h"
#include "ldzldatauppanel.h"
#include "ldzlquery.h"
#include "lookupbox.h"
#include "messenger.h"
#include "postingactions.h"
#include "pricerule.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportperiod.h"
#include "rights.h"
#include "settings.h"
#include "vipmask.h"
#include "windowsize.h"
#include "xszl.h"
#include "yhzlactions.h"

namespace qrn::client {

namespace {

// The one result set of this form: runQuery and the deletion query both fill it, the grid is bound
// to it, and posting, cancelling and deleting act on its current row or rows. A new query
// therefore replaces what every button works on.
ClientDataSet& list() { return frmqrndm->CdsQrnldzlcx; }

QComboBox* lookup(QWidget* parent, const QString& name, ClientDataSet& ds, const QString& shown) {
    return lookupcombo(parent, name, ds, shown);
}

QVariant pickedValue(const QComboBox* c, ClientDataSet& ds, const QString& field) {
    return pickedvalue(c, ds, field);
}

// A unit code that begins with "@" after trimming belongs to the works side: " @01" gives true,
// "01" and an empty code give false.
bool isWorksUnit(const QString& dh) { return dh.trimmed().startsWith(QLatin1Char('@')); }

}  // namespace

// An administrator code passes without a look at the menu rows. For other users the key must equal
// a trimmed MENUID exactly, upper and lower case included; the key itself isn't trimmed. With the
// menu dataset closed the answer is no.
bool hasrightkey(const QString& key) {
    if (isAdminCode(pstr_user.DM)) return true;
    ClientDataSet& m = frmqrndm->CdsUsermenu;
    if (!m.active()) return false;
    // The loop runs to recordCount, so rows still waiting on the server have to be brought in
    // first, or a right held in one of them would be missed.
    m.fetchAll();
    for (int r = 0; r < m.recordCount(); ++r)
        if (m.value(r, QStringLiteral("MENUID")).toString().trimmed() == key) return true;
    return false;
}

// Builds the panels of all modes at once and leaves them hidden; FormShow later reads the mode and
// shows what belongs to it. No data is read here, so the checklists stay empty until
// fillChecklists runs.
Tfrmqrnldzllist::Tfrmqrnldzllist(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnldzllist"));
    auto* top = new QVBoxLayout(this);
    buildPanel(branch, false);
    buildPanel(works, true);
    buildDeletion();
    pan_popyhzl = named(new QWidget(this), QStringLiteral("pan_popyhzl"));
    pan_popyhzl->hide();
    {
        auto* lay = new QHBoxLayout(pan_popyhzl);
        auto button = [&](const char* name, const char* caption, int tag, const char* hint) {
            auto* b =
                named(new QPushButton(QString::fromUtf8(caption), pan_popyhzl), QLatin1String(name), tag);
            if (hint) b->setToolTip(QString::fromUtf8(hint));
            b->setAutoDefault(false);
            lay->addWidget(b);
            return b;
        };
        QPushButton* add = button("btnxdadd", "增加", 5, "F12：增加");
        QPushButton* save = button("btnxdsave", "保存", 5, "F11：保存");
        QPushButton* del = button("btnxddelete", "删除", 5, nullptr);
        QPushButton* exit = button("btnxszlxdexit", "退出", 0, nullptr);
        // The heading pstr_bbdm.BBMC is read at the click and not when the form is built, so the
        // action gets the value current at that moment.
        connect(add, &QPushButton::clicked, this, [] { addinitialbalance(pstr_bbdm.BBMC); });
        connect(save, &QPushButton::clicked, this, [] { saveinitialbalances(pstr_bbdm.BBMC); });
        connect(del, &QPushButton::clicked, this, [] { deleteinitialbalance(); });
        connect(exit, &QPushButton::clicked, this, &QDialog::close);
    }
    // The grid has to exist before it goes into the layout at the end of the constructor.
    buildGrid();
    for (QWidget* w : {branch.pan, works.pan, pan_ldzldelete, pan_popyhzl}) {
        w->hide();
        top->addWidget(w);
    }
    // The panel and the grid have the same stretch and take the same space: FormShow hides the
    // grid when it shows this panel in mode "ldzldataup".
    pan_dataup = new LdzlDataupPanel(this);
    pan_dataup->hide();
    top->addWidget(pan_dataup, 1);
    top->addWidget(DBG_Ldzl, 1);
}

Tfrmqrnldzllist::~Tfrmqrnldzllist() = default;

// Fills p with the widgets of one side, the works side getting "gc" in its object names:
// "DBL_ldzlcxrz_ssy" becomes "DBL_gcldzlcxrz_ssy". The handlers connected here keep a reference to
// p, so p must live as long as the form, as the members branch and works do.
void Tfrmqrnldzllist::buildPanel(LdzlPanel& p, bool isWorks) {
    const QString g = isWorks ? QStringLiteral("gc") : QString();
    const QString f = isWorks ? QStringLiteral("cb_gcldzlcxrz_") : QStringLiteral("cb_ldzlcxrz_");
    Tfrmqrndm& m = *frmqrndm;
    p.works = isWorks;
    p.pan =
        named(new QWidget(this), isWorks ? QStringLiteral("pan_gcldzlcxrz") : QStringLiteral("pan_ldzlcxrz"));
    auto* lay = new QGridLayout(p.pan);
    struct G {
        const char* box;
        const char* caption;
        const char* letter;
        const char* category;
        int tag;
    };
    // The letter goes into the query input, and an empty one marks the payment group, which
    // queryinput stores apart. The category is the BM value under which fillChecklists finds the
    // words. FormShow reaches 进仓 as branch.groups[0], so it must stay first in the branch list.
    const std::vector<G> groups = isWorks ? std::vector<G>{{"gcjylxcl", "材料", "A", "GCJYLXCL", 0},
                                                           {"gcjylxqt", "其它", "Q", "GCJYLXQT", 0},
                                                           {"gcjylxkt", "空桶", "D", "GCJYLXKT", 0},
                                                           {"gcjylxcp", "成品", "B", "GCJYLXCP", 0},
                                                           {"gcfkfs", "结算", "", "FKFS", 0}}
                                          : std::vector<G>{{"jylxjh", "进仓", "J", "JYLXJH", 5},
                                                           {"jylx", "出仓", "X", "JYLX", 0},
                                                           {"jylxqt", "其它", "Y", "JYLXQT", 0},
                                                           {"fkfs", "结算", "", "FKFS", 0}};
    int col = 0;
    for (const G& gr : groups) {
        auto* box =
            named(new QCheckBox(QString::fromUtf8(gr.caption), p.pan), "CB_" + QLatin1String(gr.box), gr.tag);
        auto* l = named(new QListWidget(p.pan), "CLB_" + QLatin1String(gr.box), gr.tag);
        l->setMaximumHeight(90);
        // A group with a tag other than 0 starts unticked: on the branch side that is 进仓 with tag
        // 5. fillChecklists copies this state to the words of the list.
        box->setChecked(gr.tag == 0);
        lay->addWidget(box, 0, col);
        lay->addWidget(l, 1, col, 3, 1);
        ++col;
        p.groups.append({box, l, QLatin1String(gr.letter), QLatin1String(gr.category)});
        // The signal clicked comes only from the user, so setChecked in code leaves the words
        // alone. Code that changes the box must do so before fillChecklists, as FormShow does for
        // 进仓.
        connect(box, &QCheckBox::clicked, this, [l, box] {
            for (int i = 0; i < l->count(); ++i)
                l->item(i)->setCheckState(box->isChecked() ? Qt::Checked : Qt::Unchecked);
        });
    }
    auto* filters = new QGridLayout;
    auto box = [&](const char* name, const char* caption) {
        return named(new QCheckBox(QString::fromUtf8(caption), p.pan), f + QLatin1String(name));
    };
    p.cb_ssy = box("ssy", isWorks ? "送货员" : "送水员");
    p.dbl_ssy = lookup(p.pan, "DBL_" + g + "ldzlcxrz_ssy", m.cds_ssy, QStringLiteral("SM"));
    p.cb_jsr = box("jsr", "下单员");
    p.dbl_jsr = lookup(p.pan, "DBL_" + g + "ldzlcxrz_jsr", m.cds_jsr, QStringLiteral("SM"));
    p.cb_spname = box("spname", "物品名");
    p.dbl_spname = lookup(p.pan, "DBL_" + g + "ldzlcxrz_spname", isWorks ? m.cds_wzzd : m.cds_wzzdss,
                          QStringLiteral("SPNAME"));
    p.cb_spcode = box("spcode", "代码");
    p.ed_spcode =
        named(new QLineEdit(isWorks ? QStringLiteral("0") : QString(), p.pan), "ed_" + g + "ldzlcxrz_spcode");
    p.cb_djhm = box("djhm", "单号");
    p.ed_djhm =
        named(new QLineEdit(isWorks ? QStringLiteral("0") : QString(), p.pan), "ed_" + g + "ldzlcxrz_djhm");
    p.cb_glhh = box("glhh", "卡号");
    p.ed_glhh =
        named(new QLineEdit(isWorks ? QStringLiteral("0") : QString(), p.pan), "ed_" + g + "ldzlcxrz_glhh");
    p.cb_ht = box("ht", "回桶");
    p.ed_ht = named(new QLineEdit(QStringLiteral("1"), p.pan), "ed_" + g + "ldzlcxrz_ht");
    // Only the branch side has this filter. For the works side the pointer must be null, because
    // the layout loop below and queryinput test it before use.
    if (!isWorks) {
        p.cb_drdh = box("drdh", "调入单位");
        p.ed_drdh = named(new QLineEdit(QStringLiteral("02"), p.pan), QStringLiteral("ed_ldzlcxrz_drdh"));
    }
    p.cb_ywy = box("ywy", "业务员");
    p.dbl_ywy = lookup(p.pan, "DBL_" + g + "ldzlcxrz_ywy", m.cds_ywy, QStringLiteral("SM"));
    p.cb_khlx = box("khlx", "类型");
    p.dbl_khlx = lookup(p.pan, "DBL_" + g + "ldzlcxrz_khlx", m.cds_khlx, QStringLiteral("SM"));
    p.cb_dy = box("dy", "区域");
    p.dbl_dy = lookup(p.pan, "DBL_" + g + "ldzlcxrz_dy", m.cds_dy, QStringLiteral("SM"));
    p.cb_all = box("all", "所有");
    p.cb_all->setChecked(true);
    const QList<QPair<QCheckBox*, QWidget*>> pairs = {
        {p.cb_ssy, p.dbl_ssy},      {p.cb_jsr, p.dbl_jsr},  {p.cb_spname, p.dbl_spname},
        {p.cb_spcode, p.ed_spcode}, {p.cb_djhm, p.ed_djhm}, {p.cb_glhh, p.ed_glhh},
        {p.cb_ht, p.ed_ht},         {p.cb_drdh, p.ed_drdh}, {p.cb_ywy, p.dbl_ywy},
        {p.cb_khlx, p.dbl_khlx},    {p.cb_dy, p.dbl_dy}};
    // Counts the filters really placed, so a missing one leaves no gap. Four pairs go in a row,
    // each taking two columns: with n = 5 the box lands in row 1, column 2, and its editor in
    // column 3.
    int n = 0;
    for (const auto& [cb, ed] : pairs) {
        if (!cb) continue;
        filters->addWidget(cb, n / 4, (n % 4) * 2);
        filters->addWidget(ed, n / 4, (n % 4) * 2 + 1);
        ++n;
        // Ticking a filter switches 所有 off, since queryinput skips these filters while it is on.
        // Unticking the last filter doesn't bring 所有 back; the query then simply has none of them
        // set.
        connect(cb, &QCheckBox::clicked, this, [&p, cb] {
            if (cb->isChecked()) p.cb_all->setChecked(false);
        });
    }
    filters->addWidget(p.cb_all, n / 4, (n % 4) * 2);
    // The reverse direction: ticking 所有 clears the single filters, and unticking it changes
    // nothing. The two handlers can't set each other off, because setChecked doesn't emit clicked.
    // The list of pairs is local and is therefore captured by copy.
    connect(p.cb_all, &QCheckBox::clicked, this, [&p, pairs] {
        if (!p.cb_all->isChecked()) return;
        for (const auto& pr : pairs)
            if (pr.first) pr.first->setChecked(false);
    });
    lay->addLayout(filters, 0, col, 2, 1);

    auto* dates = new QHBoxLayout;
    p.cb_jydata = named(new QCheckBox(QStringLiteral("交易日期:从"), p.pan), f + QStringLiteral("jydata"));
    p.cb_jydata->setChecked(true);
    p.dtp_from = named(new QDateEdit(p.pan), "DTP_" + g + "ldzlrzcx_from");
    p.dtp_to = named(new QDateEdit(p.pan), "DTP_" + g + "ldzlrzcx_to", isWorks ? 0 : 4);
    p.lbl_to = named(new QLabel(QStringLiteral("到"), p.pan), "lbl_" + g + "ldzlrzcx_to", isWorks ? 0 : 4);
    for (QDateEdit* d : {p.dtp_from, p.dtp_to}) d->setCalendarPopup(true);
    // A new start date is copied to the end date, so picking one day needs one entry. For a longer
    // period the start must be set first; changing it later pulls the end date back to it.
    connect(p.dtp_from, &QDateEdit::dateChanged, p.dtp_to, &QDateEdit::setDate);
    p.cb_dw = named(new QCheckBox(QStringLiteral("单位(不选表所有)"), p.pan), f + QStringLiteral("dw"), 4);
    p.cb_dw->setChecked(true);
    // lookup has named the box already; naming it again adds the tag 4.
    p.dbl_dw = named(lookup(p.pan, "DBL_" + g + "ldzlcxrz_dw", m.cds_xtcs, QStringLiteral("MCMC")),
                     "DBL_" + g + "ldzlcxrz_dw", 4);
    // Both buttons have the panel as parent, so Qt makes them exclusive within this panel and the
    // two sides don't disturb each other. 已入帐 is the preset, and the query-only modes stay on it
    // because FormShow disables the pair.
    p.rb_wrz = named(new QRadioButton(QStringLiteral("未入帐"), p.pan), "rb_" + g + "wrz");
    p.rb_yrz = named(new QRadioButton(QStringLiteral("已入帐"), p.pan), "rb_" + g + "yrz");
    p.rb_yrz->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{p.cb_jydata, p.dtp_from, p.lbl_to, p.dtp_to, p.cb_dw,
                                                      p.dbl_dw, p.rb_wrz, p.rb_yrz})
        dates->addWidget(w);
    // Hidden until runQuery finds the first row of a result locked.
    p.img_locked = named(new QLabel(QStringLiteral("🔒"), p.pan),
                         isWorks ? QStringLiteral("img_locked1") : QStringLiteral("img_locked"));
    p.img_locked->hide();
    dates->addWidget(p.img_locked);
    lay->addLayout(dates, 2, col);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& name, const char* caption, int tag) {
        auto* b = named(new QPushButton(QString::fromUtf8(caption), p.pan), name, tag);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    const int cancelTag = isWorks ? 0 : 5;
    p.btncx = button("btn" + g + "ldzlcxrzcx", "查询", 0);
    p.btnrzdb = button("btn" + g + "ldzlcxrzrzdb", "入帐单笔", 0);
    p.btnrzsy = button("btn" + g + "ldzlcxrzrzsy", "入帐", 0);
    p.btnqxdb = button("btn" + g + "ldzlcxrzqxdb", "取消单笔", cancelTag);
    p.btnqxsy = button("btn" + g + "ldzlcxrzqxsy", "取消所有", cancelTag);
    p.btndelete = button("btn" + g + "ldzlcxrzdelete", "删除", 5);
    p.btnlock =
        button(isWorks ? QStringLiteral("btnwzzdlocked") : QStringLiteral("btnldzlcxrzlock"), "加锁", 5);
    p.btnunlock =
        button(isWorks ? QStringLiteral("btnwzzdunlocked") : QStringLiteral("btnldzlcxrzunlock"), "解锁", 5);
    p.btnwzzd = button("btn" + g + "ldzlcxrzwzzd", "日报", 5);
    p.btnexcel = button("btn" + g + "cxexcel", "Excel", 5);
    p.btnprint = button("btn" + g + "cxprint", "打印", 0);
    // A button with a menu opens it on a click, so the printing itself hangs on the two actions
    // and not on the button.
    auto* menu = new QMenu(p.btnprint);
    QAction* self = menu->addAction(QStringLiteral("自定义格式"));
    QAction* autoFmt = menu->addAction(QStringLiteral("自动格式"));
    self->setObjectName(QStringLiteral("pop_qrnldzlselfprint"));
    autoFmt->setObjectName(QStringLiteral("pop_qrnldzlautoprint"));
    p.btnprint->setMenu(menu);
    lay->addLayout(buttons, 4, 0, 1, col + 1);
    // Nothing may be posted or cancelled before a query has run; runQuery then enables the buttons
    // that suit the mode and the chosen radio button.
    for (QPushButton* b : {p.btnrzdb, p.btnrzsy, p.btnqxdb, p.btnqxsy}) b->setEnabled(false);

    // One handler for the button, both radio buttons and Enter in the card and number fields.
    // Enter only starts the query: the field counts only when its box is ticked and 所有 is off.
    auto requery = [this, &p] { runQuery(p); };
    connect(p.btncx, &QPushButton::clicked, this, requery);
    connect(p.rb_wrz, &QRadioButton::clicked, this, requery);
    connect(p.rb_yrz, &QRadioButton::clicked, this, requery);
    connect(p.ed_glhh, &QLineEdit::returnPressed, this, requery);
    connect(p.ed_djhm, &QLineEdit::returnPressed, this, requery);
    // Wraps an action on the list so that the query runs again only when the action returns true.
    // The unit is read beforehand, because the action may change the current row, and it decides
    // which panel's query is repeated. With the list closed the unit is empty, which leads to the
    // branch panel.
    auto act = [this](bool (*f)(ClientDataSet&)) {
        return [this, f] {
            const QString dh = list().active() ? list().text(QStringLiteral("DH")) : QString();
            if (f(list())) requeryFor(dh);
        };
    };
    connect(p.btnrzdb, &QPushButton::clicked, this, act(&postcurrent));
    connect(p.btnrzsy, &QPushButton::clicked, this, act(&postlisted));
    connect(p.btnqxdb, &QPushButton::clicked, this, act(&cancelcurrent));
    connect(p.btnqxsy, &QPushButton::clicked, this, act(&cancellisted));
    // Unlike the posting buttons this one isn't wrapped in act: no new query follows from here.
    connect(p.btndelete, &QPushButton::clicked, this, [] { deletecurrent(list()); });
    connect(p.btnlock, &QPushButton::clicked, this, [this, &p] { lockDays(p, true); });
    connect(p.btnunlock, &QPushButton::clicked, this, [this, &p] { lockDays(p, false); });
    connect(p.btnwzzd, &QPushButton::clicked, this, [this, &p] { openDaybook(p); });
    connect(p.btnexcel, &QPushButton::clicked, this, [this] { exportxls(*DBG_Ldzl); });
    // Builds the period line when a print action is triggered, so it shows the dates that stand in
    // the panel then. Those may differ from the dates of the last query if the user has changed
    // them since.
    auto period = [&p] {
        return QStringLiteral("查询周期:") + reportdate(p.dtp_from->date()) + QStringLiteral("至") +
               reportdate(p.dtp_to->date()) + QStringLiteral("             打印日期:") +
               reportdate(QDate::currentDate());
    };
    // Printing goes through a hook. While none is set, the menu item does nothing and gives no
    // message. The same holds for the automatic format below.
    connect(self, &QAction::triggered, this, [period] {
        if (const auto& h = customerhooks().printtemplate)
            h(QStringLiteral("ldzllist.fr3"), period(), pstr_user.SM);
    });
    connect(autoFmt, &QAction::triggered, this, [this, period] {
        if (const auto& h = customerhooks().printgrid) h(DBG_Ldzl, QStringLiteral("交易清单"), period());
    });
}

// The panel has its own query, which fills the same list and grid as the other modes. The two
// delete buttons work on that result, so what they can reach depends on the query run before.
void Tfrmqrnldzllist::buildDeletion() {
    pan_ldzldelete = named(new QWidget(this), QStringLiteral("pan_ldzldelete"));
    auto* lay = new QHBoxLayout(pan_ldzldelete);
    rb_deldate =
        named(new QRadioButton(QStringLiteral("交易日期:从"), pan_ldzldelete), QStringLiteral("rb_deldate"));
    rb_deldate->setChecked(true);
    dtp_delfrom = named(new QDateEdit(pan_ldzldelete), QStringLiteral("DTP_delfrom"));
    dtp_delto = named(new QDateEdit(pan_ldzldelete), QStringLiteral("DTP_delto"));
    rb_delcard =
        named(new QRadioButton(QStringLiteral("卡号"), pan_ldzldelete), QStringLiteral("rb_delcard"));
    ed_delcard = named(new QLineEdit(QStringLiteral("0"), pan_ldzldelete), QStringLiteral("ed_delcard"));
    cb_delerzbz = named(new QCheckBox(QStringLiteral("删除入帐记录"), pan_ldzldelete),
                        QStringLiteral("cb_delerzbz"), 4);
    btnldzldeletecx =
        named(new QPushButton(QStringLiteral("查询"), pan_ldzldelete), QStringLiteral("btnldzldeletecx"));
    btnldzldelete =
        named(new QPushButton(QStringLiteral("删除"), pan_ldzldelete), QStringLiteral("btnldzldelete"));
    btnldzldeleteall = named(new QPushButton(QStringLiteral("删除所有"), pan_ldzldelete),
                             QStringLiteral("btnldzldeleteall"));
    BitBtn3 = named(new QPushButton(QStringLiteral("Excel"), pan_ldzldelete), QStringLiteral("BitBtn3"), 5);
    for (QWidget* w : std::initializer_list<QWidget*>{rb_deldate, dtp_delfrom, dtp_delto, rb_delcard,
                                                      ed_delcard, cb_delerzbz, btnldzldeletecx, btnldzldelete,
                                                      btnldzldeleteall, BitBtn3})
        lay->addWidget(w);
    connect(btnldzldeletecx, &QPushButton::clicked, this, &Tfrmqrnldzllist::btnldzldeletecxClick);
    // Enter in the card field runs the query but doesn't choose the card option: while rb_deldate
    // is checked, the dates decide and the card is ignored.
    connect(ed_delcard, &QLineEdit::returnPressed, this, &Tfrmqrnldzllist::btnldzldeletecxClick);
    // The box for posted records is read at each click, so it can be changed between the query and
    // the deletion.
    connect(btnldzldelete, &QPushButton::clicked, this,
            [this] { deletelistedrow(list(), cb_delerzbz->isChecked()); });
    connect(btnldzldeleteall, &QPushButton::clicked, this,
            [this] { deletelistedall(list(), cb_delerzbz->isChecked()); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { exportxls(*DBG_Ldzl); });
}

// Sets up columns, footers and selection once, before any data is bound. FormShow then lays the
// saved layout over these widths, so the values here are the ones for a first start. The six 回桶
// columns may be hidden there.
void Tfrmqrnldzllist::buildGrid() {
    DBG_Ldzl = named(new grid::QrnGrid(this), QStringLiteral("DBG_Ldzl"));
    struct C {
        const char* f;
        const char* t;
        int w;
    };
    for (const C& c : {C{"GLHH", "卡号", 48},
                       C{"MC", "名称", 86},
                       C{"DZ", "地址", 36},
                       C{"DJHM", "单据号码", 62},
                       C{"JYDATA", "日期", 75},
                       C{"TIM", "时间", 75},
                       C{"SPCODE", "代码", 35},
                       C{"SPNAME", "品名", 70},
                       C{"SL", "数量", 48},
                       C{"JE", "应收/付", 70},
                       C{"SS", "实收/付", 70},
                       C{"TC", "提成/收款", 70},
                       C{"JYLX", "业务", 33},
                       C{"FKFS", "结算", 33},
                       C{"JSR", "下单员", 48},
                       C{"SSY", "送水员", 48},
                       C{"BZ", "备注", 40},
                       C{"SPCODEH", "回桶第一品牌|代码", 35},
                       C{"SPNAMEH", "回桶第一品牌|品名", 70},
                       C{"HTS", "回桶第一品牌|数量", 48},
                       C{"SPCODE1", "回桶第二品牌|代码", 35},
                       C{"SPNAME1", "回桶第二品牌|品名", 70},
                       C{"SL1", "回桶第二品牌|数量", 48},
                       C{"DJLXSM", "状态", 48},
                       C{"ZJE", "销售收入", 36},
                       C{"DHHM", "电话号码", 36},
                       C{"DRDH", "调入单位", 36},
                       C{"DJ", "单价", 36},
                       C{"DH", "单位", 36}}) {
        DBG_Ldzl->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t)).width = c.w;
    }
    // Footers: MC counts the rows, the quantities are summed as "#", and the amounts with two
    // decimals, so a sum of 12.5 reads 12.50.
    DBG_Ldzl->setFooter(QStringLiteral("MC"), grid::FooterKind::Count);
    for (const char* f : {"SL", "HTS", "SL1"})
        DBG_Ldzl->setFooter(QLatin1String(f), grid::FooterKind::Sum, "#");
    for (const char* f : {"JE", "SS", "TC", "ZJE"})
        DBG_Ldzl->setFooter(QLatin1String(f), grid::FooterKind::Sum, QStringLiteral("0.00"));
    DBG_Ldzl->setDisplayFormat(QStringLiteral("JYDATA"), QStringLiteral("yyyy-mm-dd"));
    DBG_Ldzl->setFrozenColumns(3);
    // The default is a list for looking and picking: no editing, whole rows, several at a time.
    // FormShow turns all three round for mode "yhzlpop".
    DBG_Ldzl->setReadOnly(true);
    DBG_Ldzl->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Ldzl->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(DBG_Ldzl, &QAbstractItemView::doubleClicked, this, &Tfrmqrnldzllist::DBG_LdzlDblClick);
}

// Loads the enabled words of each group, in the order of BH, through the shared CdsQrnbzdm. Each
// word starts with the state of its group box, so the boxes must have their final state before the
// call. If a group can't be read, its list stays empty and the next one is tried.
void Tfrmqrnldzllist::fillChecklists(LdzlPanel& p) {
    ClientDataSet& b = frmqrndm->CdsQrnbzdm;
    for (auto& g : p.groups) {
        g.list->clear();
        if (!Openwithsql(b,
                         QStringLiteral(
                             "SELECT SM FROM QRNBZDM WHERE BM = :bm AND SM > 'Z' AND QYBZ = :q ORDER BY BH"),
                         {{QStringLiteral("bm"), g.category}, {QStringLiteral("q"), QStringLiteral("启用")}}))
            continue;
        for (int r = 0; r < b.recordCount(); ++r) {
            const QString w = b.value(r, QStringLiteral("SM")).toString().trimmed();
            auto* item = new QListWidgetItem(w, g.list);
            // On the branch side 提成 and 短信 start unticked even when the box of group Y is ticked.
            // That group then counts as partly ticked in queryinput until the user ticks them, for
            // instance by clicking the box off and on.
            const bool off = !p.works && g.letter == QLatin1String("Y") &&
                             (w == QStringLiteral("提成") || w == QStringLiteral("短信"));
            item->setCheckState(g.box->isChecked() && !off ? Qt::Checked : Qt::Unchecked);
        }
        // The same dataset serves the next group, and it isn't left open after the last one.
        b.close();
    }
}

// Prepares the form for its mode, once per object. The order counts: rights first, then the state
// of the 进仓 box, then the checklists that copy it, then the first query. The grid is bound before
// that query so its rows appear at once.
void Tfrmqrnldzllist::FormShow() {
    if (shown_) return;
    shown_ = true;
    // Kept as a copy, because pstr_bbdm.BBDM changes while other forms are opened from here, for
    // instance in openDaybook.
    mode = pstr_bbdm.BBDM;
    if (const auto& f = customerhooks().applyright) f(this);
    installrightsclicks(this);
    // Comes after the rights have been applied, so the setting has the last word and opens the 进仓
    // group even if it was disabled before.
    if (setting(QStringLiteral("进仓查询")) == QLatin1String("1")) {
        branch.groups[0].box->setEnabled(true);
        branch.groups[0].list->setEnabled(true);
    }
    // buildPanel left this box unticked. Ticking it here, before fillChecklists, makes the words
    // of the group start ticked as well.
    if (branch.groups[0].box->isEnabled()) branch.groups[0].box->setChecked(true);
    placeasreportform(this);
    fitwindow(this, size());
    // All dates start on the business day, or on the computer's date when no valid business day is
    // set. Each start date comes before its end date, so the copying of start to end does no harm.
    for (QDateEdit* d :
         {branch.dtp_from, branch.dtp_to, works.dtp_from, works.dtp_to, dtp_delfrom, dtp_delto})
        d->setDate(pstr_xtcs.JYDATA.isValid() ? pstr_xtcs.JYDATA : QDate::currentDate());
    // closesteps saves under the same keys; if one side is changed alone, the saved widths are no
    // longer found.
    loadGridLayout(*DBG_Ldzl, appdir,
                   grid::standardLayoutKeys(QStringLiteral("qrnldzllist"), QStringLiteral("DBG_ldzl")));
    bindGrid(*DBG_Ldzl, list());
    drawldzlrow(list(), *DBG_Ldzl);
    maskvipamounts(*DBG_Ldzl, list());
    const bool queryOnly = mode == QLatin1String("ldzlcx") || mode == QLatin1String("gcldzlcx");
    if (mode == QLatin1String("ldzldataup")) {
        DBG_Ldzl->hide();
        pan_dataup->show();
        pan_dataup->FormShow();
    }
    // The works modes query at once on opening. The branch modes below only show the panel and
    // wait for the user.
    if (mode == QLatin1String("gcldzlrz") || mode == QLatin1String("gcldzlcx")) {
        fillChecklists(works);
        works.pan->show();
        runQuery(works);
    }
    if (mode == QLatin1String("ldzlrz") || mode == QLatin1String("ldzlcx")) {
        fillChecklists(branch);
        branch.pan->show();
    }
    // The query modes may only look. With the radio buttons disabled the choice stays on the
    // preset 已入帐, and runQuery leaves the action buttons off because the mode isn't a posting
    // mode.
    if (queryOnly) {
        for (LdzlPanel* p : {&branch, &works})
            for (QWidget* w : std::initializer_list<QWidget*>{p->rb_wrz, p->rb_yrz, p->btndelete, p->btnrzsy,
                                                              p->btnrzdb, p->btnqxdb, p->btnqxsy})
                w->setEnabled(false);
    }
    // Here the grid is edited in place, so single cells are selected instead of whole rows.
    // Without rows in CdsQrnyhzl the buttons are hidden again and the method ends, which leaves
    // the return columns as the saved layout has them.
    if (mode == QLatin1String("yhzlpop")) {
        DBG_Ldzl->setReadOnly(false);
        DBG_Ldzl->setSelectionMode(QAbstractItemView::SingleSelection);
        DBG_Ldzl->setSelectionBehavior(QAbstractItemView::SelectItems);
        DBG_Ldzl->setFooterVisible(true);
        pan_popyhzl->show();
        if (!frmqrndm->CdsQrnyhzl.active() || frmqrndm->CdsQrnyhzl.isEmpty()) {
            pan_popyhzl->hide();
            return;
        }
    }
    if (mode == QLatin1String("ldzldelete")) pan_ldzldelete->show();
    // The unit of the user decides which setting counts, not the mode of the form.
    const bool worksUser = isWorksUnit(pstr_user.DH);
    const QString key = worksUser ? QStringLiteral("水厂自动回桶") : QStringLiteral("出仓自动回桶");
    const bool returns = setting(key) == QLatin1String("1");
    // The six return columns appear only when the setting is exactly "1"; an empty or other value
    // hides them, whatever the saved layout says.
    for (const char* f : {"SPCODEH", "SPNAMEH", "HTS", "SPCODE1", "SPNAME1", "SL1"})
        DBG_Ldzl->setColumnVisible(QLatin1String(f), returns);
    // The column rights of the posting and query lists, under their mode code.
    if (mode == QLatin1String("ldzlrz") || mode == QLatin1String("ldzlcx") ||
        mode == QLatin1String("gcldzlrz") || mode == QLatin1String("gcldzlcx"))
        applycolright(*DBG_Ldzl, mode);
}

// Qt sends this event each time the form is shown again, which is why FormShow guards itself with
// shown_.
void Tfrmqrnldzllist::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Turns the widgets of one panel into plain values for buildldzlquery and changes nothing itself.
// A filter whose box is off leaves its field unset. The groups are read in any case, even when 所有
// is ticked.
LdzlQueryInput Tfrmqrnldzllist::queryinput(const LdzlPanel& p) const {
    Tfrmqrndm& m = *frmqrndm;
    LdzlQueryInput in;
    in.works = p.works;
    in.mode = mode;
    in.posted = p.rb_yrz->isChecked();
    // The dates count only in the posting and query modes of the panel's own side; in other modes
    // dateOn stays false even with the box ticked.
    const bool dated = p.works ? (mode == QLatin1String("gcldzlrz") || mode == QLatin1String("gcldzlcx"))
                               : (mode == QLatin1String("ldzlrz") || mode == QLatin1String("ldzlcx"));
    in.dateOn = dated && p.cb_jydata->isChecked();
    in.from = p.dtp_from->date();
    in.to = p.dtp_to->date();
    // isHidden asks whether the end date itself was hidden. isVisible would also be false while
    // the panel or the form isn't on the screen yet, and the end date would then be dropped.
    in.toVisible = !p.dtp_to->isHidden();
    // With no units loaded there is nothing to pick, so the unit filter is treated as off even
    // when its box is ticked.
    in.unitOn = p.cb_dw->isChecked() && m.cds_xtcs.recordCount() > 0;
    if (in.unitOn) in.unit = pickedValue(p.dbl_dw, m.cds_xtcs, QStringLiteral("DH")).toString().trimmed();
    in.all = p.cb_all->isChecked();
    if (!in.all) {
        // Staff are passed with both code and name; 业务员, 类型 and 区域 below go by the name alone.
        auto staff = [](const QComboBox* c, ClientDataSet& ds) {
            return StaffPick{pickedValue(c, ds, QStringLiteral("DM")).toString().trimmed(),
                             pickedValue(c, ds, QStringLiteral("SM")).toString().trimmed()};
        };
        if (p.cb_spname->isChecked())
            in.spcode =
                pickedValue(p.dbl_spname, p.works ? m.cds_wzzd : m.cds_wzzdss, QStringLiteral("SPCODE"))
                    .toString()
                    .trimmed();
        if (p.cb_spcode->isChecked()) in.codePrefix = p.ed_spcode->text();
        if (p.cb_djhm->isChecked()) in.djhm = p.ed_djhm->text();
        if (p.cb_drdh && p.cb_drdh->isChecked()) in.drdh = p.ed_drdh->text();
        if (p.cb_ht->isChecked()) in.returnPrefix = p.ed_ht->text();
        if (p.cb_glhh->isChecked()) {
            in.card = p.ed_glhh->text().trimmed();
            // The card is looked up within the unit, so in.unit must be filled before this point.
            // With the unit filter off, the unit goes in as it was never set.
            in.cardHh = cardtohh(*in.card, in.unit);
        }
        if (p.cb_ssy->isChecked()) in.ssy = staff(p.dbl_ssy, m.cds_ssy);
        if (p.cb_jsr->isChecked()) in.jsr = staff(p.dbl_jsr, m.cds_jsr);
        if (p.cb_ywy->isChecked())
            in.ywy = pickedValue(p.dbl_ywy, m.cds_ywy, QStringLiteral("SM")).toString().trimmed();
        if (p.cb_khlx->isChecked())
            in.khlx = pickedValue(p.dbl_khlx, m.cds_khlx, QStringLiteral("SM")).toString().trimmed();
        if (p.cb_dy->isChecked())
            in.dy = pickedValue(p.dbl_dy, m.cds_dy, QStringLiteral("SM")).toString().trimmed();
    }
    for (const auto& g : p.groups) {
        // allTicked starts as true and falls with the first unticked word: 3 of 4 ticked gives
        // three words and false. An empty list keeps true with no words, so the two members must
        // be read together.
        CheckGroup c{g.letter, g.box->isChecked(), {}, true};
        for (int i = 0; i < g.list->count(); ++i) {
            if (g.list->item(i)->checkState() == Qt::Checked)
                c.ticked << g.list->item(i)->text();
            else
                c.allTicked = false;
        }
        if (g.letter.isEmpty())
            in.payment = c;
        else
            in.groups << c;
    }
    return in;
}

// Runs the query of one panel and sets its buttons by mode, radio button and rights. Every path
// that changes rows and wants a fresh view should come through here, so that buttons, list and
// lock sign agree.
void Tfrmqrnldzllist::runQuery(LdzlPanel& p) {
    BusyCursor busy;
    p.img_locked->hide();
    DBG_Ldzl->setFooterVisible(true);
    // Everything is switched off first, so the two blocks below only have to enable what fits. At
    // most one of them applies, as the radio buttons exclude each other.
    for (QPushButton* b : {p.btnqxdb, p.btnqxsy, p.btnrzsy, p.btnrzdb, p.btndelete}) b->setEnabled(false);
    const QString postMode = p.works ? QStringLiteral("gcldzlrz") : QStringLiteral("ldzlrz");
    // Posted lines can only be cancelled. The works side needs no menu right for it, while the
    // branch side needs one for each of the two buttons.
    if (mode == postMode && p.rb_yrz->isChecked()) {
        p.btnqxdb->setEnabled(p.works || hasrightkey(QStringLiteral("btnldzlcxrzqxdb")));
        p.btnqxsy->setEnabled(p.works || hasrightkey(QStringLiteral("btnldzlcxrzqxsy")));
    }
    // Unposted lines can be posted without a further check here, but deleting needs a menu right
    // on both sides.
    if (mode == postMode && p.rb_wrz->isChecked()) {
        p.btnrzsy->setEnabled(true);
        p.btnrzdb->setEnabled(true);
        p.btndelete->setEnabled(hasrightkey(p.works ? QStringLiteral("btngcldzlcxrzdelete")
                                                    : QStringLiteral("btnldzlcxrzdelete")));
    }
    const LdzlQuery q = buildldzlquery(queryinput(p));
    // -1 asks for all rows at once, so that the footer sums and the row counts cover the whole
    // result and not just a first packet.
    list().setPacketRecords(-1);
    Openwithsql(list(), q.sql, q.params);
    // Only the first row is looked at: the sign tells that the result begins with a locked line,
    // not that each line is locked. The test for an empty list must come before the access to row
    // 0.
    if (list().active() && !list().isEmpty() && list().value(0, QStringLiteral("LOCKED")).toInt() == 1)
        p.img_locked->show();
}

void Tfrmqrnldzllist::btnldzlcxrzcxClick() { runQuery(branch); }
void Tfrmqrnldzllist::btngcldzlcxrzcxClick() { runQuery(works); }

// Chooses the panel by the unit of the line just handled: "@01" repeats the works query, "01" or
// an empty unit the branch query.
void Tfrmqrnldzllist::requeryFor(const QString& dh) { runQuery(isWorksUnit(dh) ? works : branch); }

// Locks or unlocks the days of the panel. With the unit box ticked this concerns the picked unit.
// Without it the two sides differ: the works side takes the user's own unit, the branch side all
// units.
void Tfrmqrnldzllist::lockDays(LdzlPanel& p, bool lock) {
    const QDate from = p.dtp_from->date();
    // With the end date hidden only the start day is taken.
    const QDate to = p.dtp_to->isHidden() ? from : p.dtp_to->date();
    bool ok;
    if (p.works) {
        const QString dh =
            p.cb_dw->isChecked()
                ? pickedValue(p.dbl_dw, frmqrndm->cds_xtcs, QStringLiteral("DH")).toString().trimmed()
                : pstr_user.DH;
        // The last argument is false for the works side and true for the branch side; keep the two
        // calls apart when changing them.
        ok = lockunit(dh, from, to, lock, false);
    } else if (p.cb_dw->isChecked()) {
        ok = lockunit(pickedValue(p.dbl_dw, frmqrndm->cds_xtcs, QStringLiteral("DH")).toString().trimmed(),
                      from, to, lock, true);
    } else {
        ok = lockallunits(from, to, lock);
    }
    // On failure the list and the lock sign stay as they were. On success the new query sets the
    // sign from the fresh rows.
    if (!ok) return;
    p.img_locked->hide();
    runQuery(p);
}

// Lends the global code and day to the daybook and puts both back once the hook returns. The start
// date of the panel becomes the day of the daybook. A hook that returns before its window is
// finished would find the old values again.
void Tfrmqrnldzllist::openDaybook(LdzlPanel& p) {
    const QString code = pstr_bbdm.BBDM;
    const QDate day = pstr_xtcs.JYDATA;
    pstr_bbdm.BBDM = p.works ? QStringLiteral("khktjcb") : QStringLiteral("kccx");
    pstr_xtcs.JYDATA = p.dtp_from->date();
    if (const auto& h = customerhooks().opendaybook)
        h(pstr_bbdm.BBDM, p.works ? QStringLiteral("客户空桶结存日报") : QStringLiteral("库存查询"));
    pstr_xtcs.JYDATA = day;
    pstr_bbdm.BBDM = code;
}

// Lists the candidates for deletion, limited to the unit of the user. Posted and unposted lines
// both appear; cb_delerzbz is only passed on when deleting.
void Tfrmqrnldzllist::btnldzldeletecxClick() {
    QString sql = QStringLiteral("SELECT * FROM QRNLDZL WHERE DH = :dh AND ");
    QVariantMap p{{QStringLiteral("dh"), pstr_user.DH}};
    if (rb_deldate->isChecked()) {
        // The end is the day after the last one, and excluded, so that lines with a time of day
        // count too: with 5 March as end date the limit is 6 March, and a line of 5 March 18:00 is
        // still found.
        sql += QStringLiteral("JYDATA >= :d0 AND JYDATA < :d1");
        p.insert(QStringLiteral("d0"), dtp_delfrom->date());
        p.insert(QStringLiteral("d1"), dtp_delto->date().addDays(1));
    } else {
        sql += QStringLiteral("HH = :hh");
        // The typed card is first turned into the HH of the user's unit, since the table is
        // searched by HH and not by the card.
        p.insert(QStringLiteral("hh"), keyvalue(cardtohh(ed_delcard->text(), pstr_user.DH)));
    }
    list().setPacketRecords(-1);
    Openwithsql(list(), sql + QStringLiteral(" ORDER BY DJHM, SPCODE"), p);
}

// Opens the document of the current line and afterwards returns the list to about the same place.
// In "yhzlpop" a double click belongs to editing the cell, so nothing is opened.
void Tfrmqrnldzllist::DBG_LdzlDblClick() {
    if (mode == QLatin1String("yhzlpop")) return;
    if (mode == QLatin1String("ldzlcx")) {
        showmsg(QStringLiteral("只能查询! "), 2, kMsgNo);
        return;
    }
    ClientDataSet& l = list();
    if (!l.active() || l.isEmpty()) return;
    if (!mayreopenline(l)) return;
    // loadlinedocument sets the current document type, so the old values are saved before it. The
    // row and the unit are saved too, because the new query replaces the rows they come from.
    const QString djlx = curdjlx, djlxsm = curdjlxsm, code = pstr_bbdm.BBDM;
    const int row = l.recNo();
    const QString dh = l.text(QStringLiteral("DH")).trimmed();
    loadlinedocument(l);
    // curdjlx is the new value here, set by the line above. A 调度 line of type Q goes to the
    // dispatch hook; other lines open in the modal form, so the restoring below waits until it is
    // closed.
    if (curdjlx == QLatin1String("Q") && l.text(QStringLiteral("JYLX")).trimmed() == QStringLiteral("调度")) {
        if (const auto& h = customerhooks().opendispatch) h();
    } else {
        Tfrmxszl form(this);
        form.exec();
    }
    curdjlx = djlx;
    curdjlxsm = djlxsm;
    pstr_bbdm.BBDM = code;
    if (mode == QLatin1String("ldzlrz") || mode == QLatin1String("ldzlcx") ||
        mode == QLatin1String("gcldzlrz") || mode == QLatin1String("gcldzlcx")) {
        requeryFor(dh);
        // The list may have become shorter: with row 9 remembered and 8 rows left, row 7 becomes
        // current. An empty list is skipped, as the result would be -1.
        if (list().recordCount() > 0) list().setRecNo(std::min(row, list().recordCount() - 1));
    }
}

// Closing by the window or the 退出 button comes here, and QDialog then rejects the dialog, which
// calls done as well. closesteps therefore runs twice and must do its work only the first time.
void Tfrmqrnldzllist::closeEvent(QCloseEvent* e) {
    closesteps();
    QDialog::closeEvent(e);
}

// Needed beside closeEvent, because Esc ends a dialog through reject and done without a close
// event.
void Tfrmqrnldzllist::done(int r) {
    closesteps();
    QDialog::done(r);
}

// Saves the layout and leaves the shared datasets closed and unfiltered for the next user. Neither
// closed_ nor shown_ is ever reset here, so one form object serves one opening; showing it again
// would neither prepare nor clean up.
void Tfrmqrnldzllist::closesteps() {
    if (!closed_) {
        closed_ = true;
        saveGridLayout(*DBG_Ldzl, appdir,
                       grid::standardLayoutKeys(QStringLiteral("qrnldzllist"), QStringLiteral("DBG_ldzl")));
        if (mode == QLatin1String("ldzldataup")) pan_dataup->closesteps();
        // The footer goes before the datasets close, while the grid still has its rows.
        DBG_Ldzl->setFooterVisible(false);
        Tfrmqrndm& m = *frmqrndm;
        for (ClientDataSet* d :
             {&m.CdsQrntemp1, &m.CdsQrnbzdm, &m.CdsQrnldzl, &m.CdsQrnldzlcx, &m.CdsQrnldzlcx1})
            d->close();
        // The datasets belong to the data module and outlive the form; a filter left on would
        // silently hide rows from whoever opens them next.
        m.CdsQrnldzlcx.setFiltered(false);
        m.CdsQrnldzlcx1.setFiltered(false);
    }
}

}  // namespace qrn::client
