// Vehicle dispatch.
#include "xszldd.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "bbvar.h"
#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "fieldbinder.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "ldzlstatus.h"
#include "messenger.h"
#include "numtext.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportprint.h"
#include "scratchquery.h"

namespace qrn::client {

namespace {

// Puts delivery orders on a vehicle run and takes them off again, around one dispatch note in
// CdsQrnldzl. FormShow binds editors and grids, then btnxszlddcxClick fills two lists: orders with
// DDBZ = 0 wait, those with DDBZ = 1 and the note's number in XDHM are on the run. Adding and
// deleting go through putonrun and takeoffrun and then query again, so the grids follow the
// database. Print, send and save first store the editors into the note, post it and save it. The
// datasets live in the shared data module, so frmqrndm must exist before the form is built.
ClientDataSet& note() { return frmqrndm->CdsQrnldzl; }
ClientDataSet& pending() { return frmqrndm->CdsQrnldzlcx; }
// The slip return list in xszllist.cpp works on this same dataset. A query opened here replaces
// its rows and FormClose closes it, so the two forms must not be open at once.
ClientDataSet& loaded() { return frmqrndm->CdsQrnldzlcx1; }
// Tests active() first, so isEmpty() is asked of an open dataset only. The handlers that read or
// store the note return early on false.
bool noteLoaded() { return note().active() && !note().isEmpty(); }

// Sets values on every QRNLDZL row of the order (hh, djhm) of unit dh, in one apply with bound
// values: "" or why not.
const QString kRunRows =
    QStringLiteral(" FROM QRNLDZL A WHERE A.XDHM = :xdhm AND A.DH = :dh AND DDBZ = 1 AND SHFS = '送货' AND ");

}  // namespace

// Builds the text from two grouped queries over the rows already on the run. dateWhere is placed
// between two ANDs, so it must be a complete condition and not an empty text, and it has to use
// the alias A; Tfrmxszldd::dateWhere meets both. dateParams is copied, so the caller's map stays
// without xdhm and dh.
QString ldzlddsheet(const QString& djhm, const QString& dateWhere, const QVariantMap& dateParams) {
    QVariantMap p = dateParams;
    p.insert(QStringLiteral("xdhm"), djhm);
    p.insert(QStringLiteral("dh"), pstr_user.DH);
    QStringList out;
    // The first pass takes the codes starting with 1, the second takes the others. The two LIKE
    // conditions exclude each other, so no product code can appear in both groups.
    for (const bool water : {true, false}) {
        ClientDataSet t;
        // The customer is checked with EXISTS instead of a join: a join would repeat an order row
        // for each matching customer row and inflate SUM(SL).
        const QString sql =
            QStringLiteral("SELECT SPCODE, SUM(SL) AS SL, MAX(SPNAME) AS SPNAME, MAX(BZ) AS BZ") + kRunRows +
            dateWhere + QStringLiteral(" AND ") + kDispatchTypes +
            QStringLiteral(" AND EXISTS (SELECT 1 FROM QRNYHZL B WHERE B.HH = A.HH AND B.DH = A.DH) AND ") +
            (water ? QStringLiteral("SPCODE LIKE '1%'") : QStringLiteral("SPCODE NOT LIKE '1%'")) +
            QStringLiteral(" GROUP BY SPCODE ORDER BY SPCODE");
        // The spacer is added before the second query runs, so it separates the groups whatever
        // that query returns. With no water on the run the text therefore starts with this line.
        if (!water) out << QString(46, QLatin1Char(' '));
        if (!scratchquery(t, sql, p)) continue;
        // Fetched completely before the loop, because the loop is bounded by recordCount() and a
        // partly fetched result would give a short list and a low total.
        t.fetchAll();
        qint64 total = 0;
        for (int r = 0; r < t.recordCount(); ++r) {
            const double sl = t.value(r, QStringLiteral("SL")).toDouble();
            // Each product's sum is rounded to a whole number before it is added. Two products
            // with sums 3 and 2 print as rows 1 and 2 and give a total of 5.
            total += qRound64(sl);
            out << QString::number(r + 1) + QStringLiteral("  :  ") +
                       t.value(r, QStringLiteral("SPNAME")).toString().trimmed() +
                       QStringLiteral("  数量: ") + numtostr(sl);
        }
        // A group without rows keeps total at 0 and gets neither the rule nor the total line.
        if (total > 0) {
            out << QString(46, QLatin1Char('-'));
            out << (water ? QStringLiteral("          桶装水出货总数: ")
                          : QStringLiteral("          其它物品出货总数: ")) +
                       QString::number(total);
        }
    }
    return out.join(QLatin1Char('\n'));
}

// Builds the widgets and connects them but loads nothing: the editors are bound and the grids get
// their data in FormShow. The binder takes the note dataset here and is a child of the form, which
// therefore deletes it.
Tfrmxszldd::Tfrmxszldd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmxszldd"));
    bind_ = new FieldBinder(note(), this);
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* f1 = new QFormLayout;
    auto* f2 = new QFormLayout;
    auto* f3 = new QFormLayout;
    xszldd_djhm = named(new QLineEdit(this), "xszldd_djhm");
    xszldd_djhm->setReadOnly(true);
    xszldd_tim = named(new QLineEdit(this), "xszldd_tim");
    xszldd_tim->setReadOnly(true);
    const auto combo = [this](const char* name) { return named(new QComboBox(this), name); };
    xszldd_sphmfrom = combo("xszldd_sphmfrom");
    xszldd_sphmto = combo("xszldd_sphmto");
    xszldd_ssy = combo("xszldd_ssy");
    xszldd_spcodeh = combo("xszldd_spcodeh");
    xszldd_spnameh = combo("xszldd_spnameh");
    xszldd_jsr = combo("xszldd_jsr");
    xszldd_jydata = named(new QDateEdit(this), "xszldd_jydata");
    xszldd_jydata->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    xszldd_jydata->setCalendarPopup(true);
    DBMemo2 = named(new QPlainTextEdit(this), "DBMemo2");
    DBMemo2->setMaximumHeight(48);
    f1->addRow(QStringLiteral("调度单号"), xszldd_djhm);
    f1->addRow(QStringLiteral("车牌号"), xszldd_sphmfrom);
    f1->addRow(QStringLiteral("驾驶员"), xszldd_sphmto);
    f2->addRow(QStringLiteral("日期"), xszldd_jydata);
    f2->addRow(QStringLiteral("时间"), xszldd_tim);
    f2->addRow(QStringLiteral("下单员"), xszldd_jsr);
    f3->addRow(QStringLiteral("跟车1"), xszldd_ssy);
    f3->addRow(QStringLiteral("跟车2"), xszldd_spcodeh);
    f3->addRow(QStringLiteral("跟车3"), xszldd_spnameh);
    head->addLayout(f1);
    head->addLayout(f2);
    head->addLayout(f3);
    auto* memo = new QFormLayout;
    memo->addRow(QStringLiteral("调度备注："), DBMemo2);
    head->addLayout(memo, 1);
    top->addLayout(head);

    auto* filter = new QHBoxLayout;
    cb_ldzldjcx = named(new QCheckBox(QStringLiteral("待调度单交易日期:从"), this), "cb_ldzldjcx");
    // Ticked before the toggled signal is connected further down, so building the form does not
    // start a query.
    cb_ldzldjcx->setChecked(true);
    DTP_djcx_from = named(new QDateEdit(this), "DTP_djcx_from");
    DTP_djcx_to = named(new QDateEdit(this), "DTP_djcx_to");
    for (QDateEdit* d : {DTP_djcx_from, DTP_djcx_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    filter->addWidget(cb_ldzldjcx);
    filter->addWidget(DTP_djcx_from);
    filter->addWidget(new QLabel(QStringLiteral("到"), this));
    filter->addWidget(DTP_djcx_to);
    // Creates a button and appends it to the filter row, so the order of the calls below is the
    // order on screen. Auto-default is switched off because QDialog would otherwise let Enter in
    // an editor press one of these buttons.
    const auto button = [&](const char* name, const char* text, const char* hint = nullptr) {
        auto* b = named(new QPushButton(QString::fromUtf8(text), this), name);
        b->setAutoDefault(false);
        if (hint) b->setToolTip(QString::fromUtf8(hint));
        filter->addWidget(b);
        return b;
    };
    btnxszlddcx = button("btnxszlddcx", "查询");
    btnxszlddadd = button("btnxszlddadd", "增加");
    btnxszldddele = button("btnxszldddele", "删除");
    btnxszlddprint = button("btnxszlddprint", "打印");
    btnxszlddrz = button("btnxszlddrz", "发送", "发送到仓库");
    btnxszlddsave = button("btnxszlddsave", "保存", "发送到仓库");
    btnxszlddexit = button("btnxszlddexit", "退出");
    filter->addStretch(1);
    top->addLayout(filter);

    struct C {
        const char *f, *t;
        int w;
    };
    DBG_ldzl_ddd = named(new grid::QrnGrid(this), "DBG_ldzl_ddd");
    for (const C& c :
         {C{"GLHH", "卡号", 60}, C{"DJHM", "单据号码", 60}, C{"MC", "客户名称", 150}, C{"DZ", "地址", 150},
          C{"DY", "区域", 50}, C{"SPCODE", "代码", 60}, C{"SPNAME", "品名", 100}, C{"JYLX", "类型", 50},
          C{"SL", "数量", 50}, C{"JYDATA", "交易日期", 80}, C{"JSR", "经手人", 50}, C{"BZ", "备注", 150}})
        DBG_ldzl_ddd->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t)).width = c.w;
    DBG_ldzl_ddd->setColumnVisible(QStringLiteral("JSR"), false);
    DBG_ldzl_ddd->setFooter(QStringLiteral("JYLX"), grid::FooterKind::Count);
    DBG_ldzl_ddd->setFooter(QStringLiteral("SL"), grid::FooterKind::Sum);
    DBG_ldzl_ydd = named(new grid::QrnGrid(this), "DBG_ldzl_ydd");
    for (const C& c :
         {C{"GLHH", "卡号", 60}, C{"XDHM", "调度单号", 60}, C{"DJHM", "交易单号", 60},
          C{"MC", "客户名称", 170}, C{"DZ", "地址", 160}, C{"SL", "数量", 80}, C{"JYDATA", "交易日期", 80},
          C{"JSR", "经手人", 50}, C{"SPHMFROM", "车牌号", 80}, C{"SPHMTO", "驾驶员", 80}})
        DBG_ldzl_ydd->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t)).width = c.w;
    DBG_ldzl_ydd->setColumnVisible(QStringLiteral("GLHH"), false);
    DBG_ldzl_ydd->setColumnVisible(QStringLiteral("JSR"), false);
    DBG_ldzl_ydd->setFooter(QStringLiteral("MC"), grid::FooterKind::Count);
    DBG_ldzl_ydd->setFooter(QStringLiteral("SL"), grid::FooterKind::Sum);
    for (grid::QrnGrid* g : {DBG_ldzl_ddd, DBG_ldzl_ydd}) {
        g->setReadOnly(true);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setFooterVisible(true);
        top->addWidget(g, 1);
    }
    top->addWidget(new QLabel(QStringLiteral("ESC:退出"), this));

    connect(btnxszlddcx, &QPushButton::clicked, this, &Tfrmxszldd::btnxszlddcxClick);
    connect(btnxszlddadd, &QPushButton::clicked, this, &Tfrmxszldd::btnxszlddaddClick);
    connect(btnxszldddele, &QPushButton::clicked, this, &Tfrmxszldd::btnxszldddeleClick);
    connect(btnxszlddprint, &QPushButton::clicked, this, &Tfrmxszldd::btnxszlddprintClick);
    connect(btnxszlddrz, &QPushButton::clicked, this, &Tfrmxszldd::btnxszlddrzClick);
    connect(btnxszlddsave, &QPushButton::clicked, this, &Tfrmxszldd::btnxszlddsaveClick);
    connect(btnxszlddexit, &QPushButton::clicked, this, &QDialog::close);
    // Only the tick box queries again by itself. A changed date takes effect with the next query,
    // whether from the query button or after an add or delete.
    connect(cb_ldzldjcx, &QCheckBox::toggled, this, [this] { btnxszlddcxClick(); });
    // A double click does the same as the button below it. The isEnabled() test keeps a disabled
    // button from being bypassed through the grid; the lower grid does likewise for taking an
    // order off.
    connect(DBG_ldzl_ddd, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnxszlddadd->isEnabled()) btnxszlddaddClick();
    });
    connect(DBG_ldzl_ydd, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnxszldddele->isEnabled()) btnxszldddeleClick();
    });
    addescquit(this);
    installrightsclicks(this);
}

Tfrmxszldd::~Tfrmxszldd() = default;

// Runs once, from the first showEvent or from a direct call before it; shown_ makes later calls do
// nothing. The opener must have set curdjlx to Q and curdjlxsm to 调度 beforehand. With other values
// the method stops before binding, and both grids stay without data.
void Tfrmxszldd::FormShow() {
    if (shown_) return;
    shown_ = true;
    if (const auto& f = customerhooks().applyright) f(this);
    resize(529, 430);
    move(171, 38);
    deskflags().xszlopen = 1;
    if (curdjlx != QLatin1String("Q") || curdjlxsm != QStringLiteral("调度")) return;
    placewide(this);
    setWindowTitle(QStringLiteral("车辆调度"));
    Tfrmqrndm& m = *frmqrndm;
    const QString sm = QStringLiteral("SM");
    bind_->bind(xszldd_djhm, QStringLiteral("DJHM"));
    bind_->bindLookup(xszldd_sphmfrom, QStringLiteral("SPHMFROM"), &m.cds_clzl, sm, sm);
    bind_->bindLookup(xszldd_sphmto, QStringLiteral("SPHMTO"), &m.cds_jsy, sm, sm);
    bind_->bind(xszldd_jydata, QStringLiteral("JYDATA"));
    bind_->bind(xszldd_tim, QStringLiteral("TIM"));
    // The three crew boxes draw on the one list cds_ssy but write to three different fields of the
    // note.
    bind_->bindLookup(xszldd_ssy, QStringLiteral("SSY"), &m.cds_ssy, sm, sm);
    bind_->bindLookup(xszldd_spcodeh, QStringLiteral("SPCODEH"), &m.cds_ssy, sm, sm);
    bind_->bindLookup(xszldd_spnameh, QStringLiteral("SPNAMEH"), &m.cds_ssy, sm, sm);
    bind_->bindLookup(xszldd_jsr, QStringLiteral("JSR"), &m.cds_jsr, sm, sm);
    bind_->bind(DBMemo2, QStringLiteral("BZ"));
    // Comes after the last bind call, so that each bound editor is filled from the note.
    bind_->load();
    // Both dates have to be set before the query below, because dateWhere reads them from the
    // editors.
    DTP_djcx_from->setDate(pstr_xtcs.JYDATA);
    DTP_djcx_to->setDate(pstr_xtcs.JYDATA);
    bindGrid(*DBG_ldzl_ddd, pending());
    bindGrid(*DBG_ldzl_ydd, loaded());
    btnxszlddcxClick();
    // The note is kept in edit state while the form is open, ready for storeAll. Print and save
    // post it and therefore call edit() again afterwards.
    if (noteLoaded()) note().edit();
    xszldd_sphmfrom->setFocus();
}

void Tfrmxszldd::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Returns the condition and adds its values to params, which must not be null when the box is
// ticked. Unticked, it returns 1=1 and adds nothing, so callers can join it with AND in either
// case.
QString Tfrmxszldd::dateWhere(QVariantMap* params) const {
    if (!cb_ldzldjcx->isChecked()) return QStringLiteral("1=1");
    const QDate a = DTP_djcx_from->date(), b = DTP_djcx_to->date();
    // Both days inclusive; equal days give that one day.
    params->insert(QStringLiteral("d0"), a);
    // The upper bound is the day after the last one and is excluded, so rows with a time of day on
    // the last day still count. From the 1st to the 3rd gives >= the 1st and < the 4th. A first
    // date after the last one finds nothing unless it is exactly that next day's bound or earlier,
    // which the condition itself decides.
    params->insert(QStringLiteral("d1"), (a == b ? a : b).addDays(1));
    return QStringLiteral("(A.JYDATA >= :d0 AND A.JYDATA < :d1)");
}

// Refreshes both lists under the same date condition. An order already on the run but outside the
// chosen days is therefore missing from the lower grid too, and from the printed sheet, which uses
// that condition as well.
void Tfrmxszldd::btnxszlddcxClick() {
    QVariantMap p;
    const QString date = dateWhere(&p);
    p.insert(QStringLiteral("dh"), pstr_user.DH);
    Openwithsql(
        pending(),
        QStringLiteral(
            "SELECT B.DZ AS DZ, A.*, B.DY FROM QRNLDZL A, QRNYHZL B WHERE A.HH = B.HH AND B.DH = A.DH "
            "AND A.DH = :dh AND A.DDBZ = 0 AND A.SHFS = '送货' AND ") +
            date + QStringLiteral(" AND ") + kDispatchTypes + QStringLiteral(" ORDER BY B.DY, A.DJHM"),
        p);
    // Without a note there is no run number to ask for, so only the waiting orders are refreshed.
    if (!noteLoaded()) return;
    p.insert(QStringLiteral("xdhm"), note().text(QStringLiteral("DJHM")).trimmed());
    // One row stands for one product of one order: two lines with quantities 3 and 2 give SL 5 and
    // SL1 2. The other columns are wrapped in MAX because they are not in the GROUP BY. HH has to
    // stay in the list, since btnxszldddeleClick reads it.
    Openwithsql(loaded(),
                QStringLiteral(
                    "SELECT A.DJHM, A.SPCODE, MAX(A.SPNAME) AS SPNAME, COUNT(*) AS SL1, MAX(A.HH) AS HH, "
                    "MAX(B.GLHH) AS GLHH, MAX(A.XDHM) AS XDHM, MAX(B.MC) AS MC, MAX(B.DZ) AS DZ, SUM(A.SL) "
                    "AS SL, MAX(A.JYDATA) AS JYDATA, MAX(A.SPHMFROM) AS SPHMFROM, MAX(A.SPHMTO) AS SPHMTO, "
                    "MAX(A.JSR) AS JSR, MAX(A.BZ) AS BZ FROM QRNLDZL A, QRNYHZL B WHERE A.HH = B.HH AND "
                    "B.DH = A.DH AND A.XDHM = :xdhm AND A.DH = :dh AND A.DDBZ = 1 AND A.SHFS = '送货' AND ") +
                    date + QStringLiteral(" AND ") + kDispatchTypes +
                    QStringLiteral(" GROUP BY A.DJHM, A.SPCODE ORDER BY A.DJHM"),
                p);
}

// Copies the editors into the note's current row. DJHM and TIM are left out because their editors
// are read-only. Handlers call it before reading the note, so a value still only in an editor is
// not missed.
void Tfrmxszldd::storeAll() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{xszldd_sphmfrom, xszldd_sphmto, xszldd_ssy, xszldd_spcodeh,
                                         xszldd_spnameh, xszldd_jsr, xszldd_jydata, DBMemo2})
        bind_->store(w);
}

// Puts the selected waiting order on this run. Vehicle and driver are read back from the note
// after storeAll, and both must be filled before anything is written. A failure is shown, and the
// lists are queried again either way.
void Tfrmxszldd::btnxszlddaddClick() {
    if (!noteLoaded()) return;
    storeAll();
    const QString car = note().text(QStringLiteral("SPHMFROM")).trimmed();
    const QString driver = note().text(QStringLiteral("SPHMTO")).trimmed();
    if (car.isEmpty()) {
        showmsg(QStringLiteral("请选择调度车辆!"), 2, kMsgNo);
        return;
    }
    if (driver.isEmpty()) {
        showmsg(QStringLiteral("请选择驾驶员!"), 2, kMsgNo);
        return;
    }
    ClientDataSet& p = pending();
    if (!p.active() || p.isEmpty()) return;
    // Kept because the new query loses the position. Rows count from 0: if the last of five rows
    // (4) leaves the list, four remain and the selection goes to row 3; otherwise it lands on the
    // order that moved up.
    const int row = p.recNo();
    const QString err = putonrun(p.value(QStringLiteral("HH")), p.text(QStringLiteral("DJHM")).trimmed(),
                                 pstr_user.DH, note().text(QStringLiteral("DJHM")).trimmed(), car, driver);
    if (!err.isEmpty()) showmsg(err, 5, kMsgNo);
    btnxszlddcxClick();
    if (!p.isEmpty()) p.setRecNo(qMin(row, p.recordCount() - 1));
}

// Takes the selected order off the run. Only customer, order number and unit are passed, not the
// product, so choosing any of the order's product rows has the same effect.
void Tfrmxszldd::btnxszldddeleClick() {
    ClientDataSet& l = loaded();
    if (!l.active() || l.isEmpty()) return;
    const QString err =
        takeoffrun(l.value(QStringLiteral("HH")), l.text(QStringLiteral("DJHM")).trimmed(), pstr_user.DH);
    if (!err.isEmpty()) showmsg(err, 5, kMsgNo);
    btnxszlddcxClick();
}

// Saves the note and prints it with the loading sheet. Holding Shift opens the template in design
// mode instead: nothing is saved, the sheet is empty and no note is needed.
void Tfrmxszldd::btnxszlddprintClick() {
    const bool design = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (!design) {
        if (!noteLoaded()) return;
        storeAll();
        note().post();
        savecds(note());
        note().edit();
    }
    QVariantMap p;
    const QString date = dateWhere(&p);
    const QString sheet =
        design ? QString() : ldzlddsheet(note().text(QStringLiteral("DJHM")).trimmed(), date, p);
    // The sheet is passed on twice, through the shared ver1 and as an argument of printtemplate.
    pstr_bbvar.ver1 = sheet;
    const QString why = printtemplate(QStringLiteral("ldzldd.fr3"), QStringLiteral("交易资料查询"), note(),
                                      sheet, QString(), QStringLiteral("车辆调度单打印"), design);
    if (!why.isEmpty()) showmsg(why, 5, kMsgNo);
}

// Saves the note, hands its keys to callchangekc and closes the form. The keys are read before
// close(), because closing also closes the note dataset. For that reason the note is not put back
// into edit state here.
void Tfrmxszldd::btnxszlddrzClick() {
    if (!noteLoaded()) return;
    deskflags().xszlnew = 1;
    storeAll();
    note().post();
    savecds(note());
    ClientDataSet& n = note();
    callchangekc(n.text(QStringLiteral("HH")), n.text(QStringLiteral("DJHM")).trimmed(),
                 n.text(QStringLiteral("DH")).trimmed(), QString(), QStringLiteral("0"), QStringLiteral("0"),
                 QStringLiteral("yes"), QString(),
                 n.value(QStringLiteral("JYDATA")).toDate().toString(QStringLiteral("yyyyMMdd")));
    close();
}

void Tfrmxszldd::btnxszlddsaveClick() {
    deskflags().xszlnew = 1;
    if (!noteLoaded()) return;
    storeAll();
    note().post();
    savecds(note());
    note().edit();
}

// Both closing paths end here, and closed_ lets the steps run once. The grids let go of their
// models before the datasets close, so no view is left reading a closed dataset.
void Tfrmxszldd::FormClose() {
    if (!closed_) {
        closed_ = true;
        DBG_ldzl_ddd->setModel(nullptr);
        DBG_ldzl_ydd->setModel(nullptr);
        loaded().close();
        pending().close();
        note().close();
    }
}

// QDialog::closeEvent rejects a visible dialog, which leads on to done(), so FormClose is reached
// twice on this path. Esc reaches done() alone.
void Tfrmxszldd::closeEvent(QCloseEvent* e) {
    FormClose();
    QDialog::closeEvent(e);
}

void Tfrmxszldd::done(int r) {
    FormClose();
    QDialog::done(r);
}

// The caller must have loaded the note and set curdjlx and curdjlxsm first, as FormShow reads
// them. When exec() returns, the note dataset is already closed.
void showxszldd(QWidget* parent) {
    Tfrmxszldd f(parent);
    f.exec();
}

}  // namespace qrn::client
