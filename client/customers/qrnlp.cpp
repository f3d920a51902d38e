// The water-ticket form.
#include "qrnlp.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTime>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "sqltext.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "numbering.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportqrn.h"
#include "settings.h"
#include "ticketrules.h"
#include "unhandled.h"

namespace qrn::client {

namespace {

// The four modes of the form share this one ticket list. Each query or emptying of it replaces
// what the grids show, whichever panel started it.
ClientDataSet& sp() { return frmqrndm->CdsQrnsp; }
ClientDataSet& doc() { return frmqrndm->CdsQrnldzl; }
// A helper result set that is overwritten by the next query, so its rows must be used before
// another lookup runs. closeEvent closes it together with the ticket list.
ClientDataSet& scratch() { return frmqrndm->CdsQrntemp1; }
bool hasDoc() { return doc().active() && !doc().isEmpty(); }
// Returns an empty text when no document is open, so callers can use it without a check of their
// own.
QString docText(const char* f) { return hasDoc() ? doc().text(QLatin1String(f)).trimmed() : QString(); }
bool hasTickets() { return sp().active() && !sp().isEmpty(); }

// Never matches a row, but gives the dataset its columns, so that new tickets can be appended to
// an empty list.
const QString kEmptyList = QStringLiteral("SELECT * FROM QRNSP WHERE 1 = 0");

QPushButton* button(QWidget* parent, const char* name, const char* caption, int tag = 0) {
    auto* b = named(new QPushButton(QString::fromUtf8(caption), parent), name, tag);
    // In a dialog, Enter would otherwise click an auto-default button. Here Enter in an editor has
    // its own handlers, such as adding a ticket or moving the focus.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text = {}) {
    return named(new QLineEdit(text, parent), name);
}

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = named(new QDateEdit(QDate::currentDate(), parent), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

// A person box: the staff names of cds_jsr, or any name typed.
QComboBox* personBox(QWidget* parent, const char* name) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);
    ClientDataSet& staff = frmqrndm->cds_jsr;
    if (staff.active())
        for (int r = 0; r < staff.recordCount(); ++r)
            c->addItem(staff.value(r, QStringLiteral("SM")).toString().trimmed());
    // A combo box selects its first item once it is filled. Clearing that keeps the name empty,
    // which the "please choose" checks rely on; FormShow fills in the user where wanted.
    c->setCurrentIndex(-1);
    return c;
}

QString person(const QComboBox* c) { return c->currentText().trimmed(); }

// A number text that does not read as an integer: logged as the uncaught conversion error it
// stands for, never shown.
void conversionError(const QString& text) {
    logUnhandled(QStringLiteral("EConvertError"),
                 QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// An unset setting counts as def, so settingIs("直接卖票", "1", "1") is true until somebody sets
// another value.
bool settingIs(const char* key, const char* def, const char* value) {
    QString v = setting(QString::fromUtf8(key));
    if (v.isEmpty()) v = QString::fromUtf8(def);
    return v == QLatin1String(value);
}

// Writes a key as plain digits for use inside SQL text: 12345678 stays "12345678" and does not
// turn into exponent form. Null becomes 0.
QString number(const QVariant& v) {
    return v.isNull() ? QStringLiteral("0") : QString::number(v.toDouble(), 'f', 0);
}

// In the query grid white on red is reserved for void tickets, so collected ones are shown black
// on yellow there. In the working grids collected tickets take the red. A state with no rule here
// keeps the default colours.
grid::RowStyle colours(const QString& stat, bool query) {
    if (stat == kStatCollected)
        return query ? grid::RowStyle{Qt::black, Qt::yellow} : grid::RowStyle{Qt::white, Qt::red};
    if (stat == kStatSold) return {Qt::white, Qt::blue};
    if (query && stat == kStatVoid) return {Qt::white, Qt::red};
    return {};
}

}  // namespace

// Books the current ticket row as a 收票 document line of quantity 1 with no money on it. It reads
// the row the dataset stands on, so the caller must position it first. The result of callexesql is
// returned for the caller to compare with kResultYes.
QString autocollectsp(ClientDataSet& tickets, const QDate& day) {
    const auto t = [&tickets](const char* f) { return sqlLiteral(tickets.text(QLatin1String(f)).trimmed()); };
    // The values below are matched to these columns by position, so a column added or moved here
    // needs the same change there. The one combined string fills nine columns, from SL = 1 and
    // RZBZ = 3 through to XDHM = '0'.
    const QString sql =
        QStringLiteral(
            "INSERT INTO QRNLDZL (XH, DH, HH, GLHH, SPCODE, SPNAME, SL, RZBZ, DJ, JE, SS, TC, JSBZ, LOCKED, "
            "XDHM, JYDATA, TIM, JYLX, DJHM, SPHMFROM, DJLX, DJLXSM, JSR, FKFS, BZ) VALUES (") +
        QStringList{QString::number(getnextval(QStringLiteral("genxh"))),
                    t("DH"),
                    number(tickets.value(QStringLiteral("HH"))),
                    t("GLHH"),
                    t("SPCODE"),
                    t("SPNAME"),
                    QStringLiteral("1, 3, 0, 0, 0, 0, 0, 0, '0'"),
                    sqlLiteral(day.toString(QStringLiteral("yyyy-MM-dd"))),
                    sqlLiteral(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))),
                    sqlLiteral(QStringLiteral("收票")),
                    sqlLiteral(newdjhm(QStringLiteral("new"))),
                    t("SPHM"),
                    sqlLiteral(QStringLiteral("X")),
                    sqlLiteral(QStringLiteral("水票")),
                    sqlLiteral(pstr_user.SM),
                    sqlLiteral(QStringLiteral("水票")),
                    sqlLiteral(QStringLiteral("水票自动回收"))}
            .join(QStringLiteral(", ")) +
        QStringLiteral(")");
    return callexesql(sql);
}

// Builds the panels of all modes at once and hides them; FormShow later shows the ones the mode
// needs. The three build calls must come before the loop, since they create the widgets it places.
Tfrmqrnlp::Tfrmqrnlp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnlp"));
    setWindowTitle(QStringLiteral("领水票管理"));
    auto* top = new QVBoxLayout(this);
    buildIssue();
    buildSaleAndCollection();
    buildQuery();
    for (QWidget* w : {pan_lp, pan_mp, pan_sp, pan_pc}) {
        w->hide();
        // The sale and collection panels get no stretch, because the grid they share sits below
        // them and takes the remaining height.
        top->addWidget(w, w == pan_mp || w == pan_sp ? 0 : 1);
    }
    top->addWidget(DBG_mpsp, 1);
    DBG_mpsp->hide();
}

Tfrmqrnlp::~Tfrmqrnlp() = default;

grid::QrnGrid* Tfrmqrnlp::ticketGrid(const QString& name, bool query) {
    auto* g = new grid::QrnGrid(this);
    g->setObjectName(name);
    g->setReadOnly(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The styler outlives this call, so query is captured by value. The row is checked against the
    // current count because the ticket list can be closed or reloaded while the grid still exists.
    g->setRowStyler([query](int row) {
        return hasTickets() && row < sp().recordCount()
                   ? colours(sp().value(row, QStringLiteral("STAT")).toString().trimmed(), query)
                   : grid::RowStyle{};
    });
    return g;
}

void Tfrmqrnlp::buildIssue() {
    pan_lp = named(new QWidget(this), "pan_lp");
    auto* lay = new QVBoxLayout(pan_lp);
    auto* form = new QGridLayout;
    DBL_lpdw = named(new QComboBox(pan_lp), "DBL_lpdw");
    ClientDataSet& units = frmqrndm->cds_xtcs;
    if (units.active())
        for (int r = 0; r < units.recordCount(); ++r)
            DBL_lpdw->addItem(units.value(r, QStringLiteral("MCMC")).toString(), r);
    editlp_begin = edit(pan_lp, "editlp_begin", QStringLiteral("1"));
    editlp_end = edit(pan_lp, "editlp_end");
    editlp_sl = edit(pan_lp, "editlp_sl", QStringLiteral("10"));
    editlp_pch = edit(pan_lp, "editlp_pch");
    editlp_pch->setMaxLength(10);
    editlp_xym = edit(pan_lp, "editlp_xym");
    editlp_xym->setMaxLength(10);
    DTP_lpdate = dateEdit(pan_lp, "DTP_lpdate");
    DBL_lpr = personBox(pan_lp, "DBL_lpr");
    editlp_sphm = edit(pan_lp, "editlp_sphm");
    editlp_sphm->setReadOnly(true);
    const QList<QPair<const char*, QWidget*>> rows = {
        {"领票单位", DBL_lpdw},   {"开始号码", editlp_begin}, {"终止号码", editlp_end},
        {"数量", editlp_sl},      {"批次号", editlp_pch},     {"校验码", editlp_xym},
        {"领票日期", DTP_lpdate}, {"领票人", DBL_lpr},        {"水票编号", editlp_sphm}};
    // Lays out three label and editor pairs per line. For i = 4 the label goes to row 1, column 2
    // and the editor to column 3.
    for (int i = 0; i < rows.size(); ++i) {
        form->addWidget(new QLabel(QString::fromUtf8(rows[i].first), pan_lp), i / 3, (i % 3) * 2);
        form->addWidget(rows[i].second, i / 3, (i % 3) * 2 + 1);
    }
    lay->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btnlplp = button(pan_lp, "btnlplp", "生成水票编号");
    btnlpfp = button(pan_lp, "btnlpfp", "删除");
    btnlpcx = button(pan_lp, "btnlpcx", "查票");
    btnlpsave = button(pan_lp, "btnlpsave", "保存");
    btnlpprint = button(pan_lp, "btnlpprint", "打印");
    btnlppreview = button(pan_lp, "btnlppreview", "预览");
    btnlpexit = button(pan_lp, "btnlpexit", "退出");
    for (QPushButton* b : {btnlplp, btnlpfp, btnlpcx, btnlpsave, btnlpprint, btnlppreview, btnlpexit})
        buttons->addWidget(b);
    lay->addLayout(buttons);
    DBG_lp = ticketGrid(QStringLiteral("DBG_lp"), false);
    DBG_lp->addColumn(QStringLiteral("DPDJHM"), QStringLiteral("单据号码"));
    DBG_lp->addColumn(QStringLiteral("SPHM"), QStringLiteral("水票号码"));
    DBG_lp->addColumn(QStringLiteral("STAT"), QStringLiteral("状态"));
    DBG_lp->addColumn(QStringLiteral("LPDATE"), QStringLiteral("领票日期"));
    DBG_lp->addColumn(QStringLiteral("LPR"), QStringLiteral("领票"));
    DBG_lp->addColumn(QStringLiteral("PCH"), QStringLiteral("批次号"));
    DBG_lp->setFooter(QStringLiteral("SPHM"), grid::FooterKind::Count);
    DBG_lp->setFooterLabel(QStringLiteral("DPDJHM"), QStringLiteral("合计"));
    DBG_lp->setFooterVisible(true);
    lay->addWidget(DBG_lp, 1);

    // activated fires on a choice by the user and not on setCurrentIndex, so the preselection in
    // FormShow does not move the dataset.
    connect(DBL_lpdw, &QComboBox::activated, this,
            [this] { frmqrndm->cds_xtcs.setRecNo(DBL_lpdw->currentData().toInt()); });
    // Leaving any of the three fields recomputes the end number from start and quantity, so a
    // typed end number is replaced too.
    for (QLineEdit* e : {editlp_begin, editlp_end, editlp_sl}) {
        connect(e, &QLineEdit::editingFinished, this, &Tfrmqrnlp::editlpRangeChange);
        connect(e, &QLineEdit::returnPressed, editlp_pch, [this] { editlp_pch->setFocus(); });
    }
    // eventFilter recomputes the end number when the focus enters one of these two fields as well.
    for (QLineEdit* e : {editlp_end, editlp_sl}) e->installEventFilter(this);
    connect(editlp_pch, &QLineEdit::returnPressed, editlp_xym, [this] { editlp_xym->setFocus(); });
    connect(editlp_xym, &QLineEdit::returnPressed, btnlplp, [this] { btnlplp->setFocus(); });
    connect(btnlplp, &QPushButton::clicked, this, &Tfrmqrnlp::btnlplpClick);
    connect(btnlpfp, &QPushButton::clicked, this, &Tfrmqrnlp::btnlpfpClick);
    connect(btnlpcx, &QPushButton::clicked, this, &Tfrmqrnlp::btnlpcxClick);
    connect(btnlpsave, &QPushButton::clicked, this, &Tfrmqrnlp::btnlpsaveClick);
    connect(btnlpprint, &QPushButton::clicked, this, &Tfrmqrnlp::btnlpprintClick);
    connect(btnlppreview, &QPushButton::clicked, this, &Tfrmqrnlp::btnlppreviewClick);
    connect(btnlpexit, &QPushButton::clicked, this, &QDialog::close);
    // Takes the number from the dataset's current record and not from the clicked cell, so it
    // depends on the grid binding to keep the two in step.
    connect(DBG_lp, &QAbstractItemView::clicked, this, [this] {
        if (hasTickets()) editlp_sphm->setText(sp().text(QStringLiteral("SPHM")));
    });
}

void Tfrmqrnlp::buildSaleAndCollection() {
    // Creates one panel and hands its editors back through the pointer arguments, so that sale and
    // collection get the same layout with their own members.
    auto panel = [this](const char* name, const char* verb, const char* personName, QLineEdit** number,
                        QLineEdit** batch, QLineEdit** begin, QLineEdit** end, QDateEdit** day,
                        QComboBox** who, const char* dayName) {
        auto* p = named(new QWidget(this), name);
        auto* lay = new QGridLayout(p);
        // The object names are derived from the panel's name: "pan_mp" gives "mp" and from that
        // "editmp_sphm". Renaming a panel would rename its editors as well.
        const QString n = QString::fromLatin1(name).mid(4);  // "mp" or "sp"
        *number = named(new QLineEdit(p), ("edit" + n + "_sphm").toLatin1().constData());
        *batch = named(new QLineEdit(p), ("edit" + n + "_pch").toLatin1().constData());
        *begin = named(new QLineEdit(p), ("edit" + n + "_begin").toLatin1().constData());
        *end = named(new QLineEdit(p), ("edit" + n + "_end").toLatin1().constData());
        *day = dateEdit(p, dayName);
        *who = personBox(p, personName);
        const QList<QPair<QString, QWidget*>> rows = {
            {QStringLiteral("水票号码"), *number},
            {QStringLiteral("批次号"), *batch},
            {QStringLiteral("开始号码"), *begin},
            {QStringLiteral("终止号码"), *end},
            {QString::fromUtf8(verb) + QStringLiteral("日期"), *day},
            {QString::fromUtf8(verb) + QStringLiteral("员"), *who}};
        for (int i = 0; i < rows.size(); ++i) {
            lay->addWidget(new QLabel(rows[i].first, p), i / 3, (i % 3) * 2);
            lay->addWidget(rows[i].second, i / 3, (i % 3) * 2 + 1);
        }
        return p;
    };
    pan_mp = panel("pan_mp", "售票", "DBL_mpr", &editmp_sphm, &editmp_pch, &editmp_begin, &editmp_end,
                   &DTP_mpdate, &DBL_mpr, "DTP_mpdate");
    pan_sp = panel("pan_sp", "收票", "DBL_spr", &editsp_sphm, &editsp_pch, &editsp_begin, &editsp_end,
                   &DTP_spdate, &DBL_spr, "DTP_spdate");
    auto* mpButtons = new QHBoxLayout;
    btnmpmp = button(pan_mp, "btnmpmp", "售票");
    btnmpsave = button(pan_mp, "btnmpsave", "保存");
    btnmpprint = button(pan_mp, "btnmpprint", "打印水票", 4);
    btnmpexit = button(pan_mp, "btnmpexit", "退出");
    for (QPushButton* b : {btnmpmp, btnmpsave, btnmpprint, btnmpexit}) mpButtons->addWidget(b);
    // The six editors fill rows 0 and 1 of the grid, so the buttons go to row 2 across all six
    // columns.
    static_cast<QGridLayout*>(pan_mp->layout())->addLayout(mpButtons, 2, 0, 1, 6);
    auto* spButtons = new QHBoxLayout;
    btnspsp = button(pan_sp, "btnspsp", "收票");
    btnspsave = button(pan_sp, "btnspsave", "保存");
    btnspexit = button(pan_sp, "btnspexit", "退出");
    for (QPushButton* b : {btnspsp, btnspsave, btnspexit}) spButtons->addWidget(b);
    static_cast<QGridLayout*>(pan_sp->layout())->addLayout(spButtons, 2, 0, 1, 6);

    DBG_mpsp = ticketGrid(QStringLiteral("DBG_mpsp"), false);
    // In this mode a click toggles a row and leaves the other selected rows alone. The selection
    // is what markselected works on.
    DBG_mpsp->setSelectionMode(QAbstractItemView::MultiSelection);
    struct C {
        const char* f;
        const char* t;
    };
    for (const C& c : {C{"GLHH", "卡号"}, C{"MC", "名称"}, C{"SPNAME", "品名"}, C{"PCH", "批次号"},
                       C{"SPHM", "水票号码"}, C{"STAT", "状态"}, C{"MPDATE", "售票日期"}, C{"MPR", "售票员"},
                       C{"SPDATE", "收票日期"}, C{"SPR", "收票员"}, C{"JE", "金额"}})
        DBG_mpsp->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
    DBG_mpsp->setFooter(QStringLiteral("MC"), grid::FooterKind::Count);
    DBG_mpsp->setFooterLabel(QStringLiteral("GLHH"), QStringLiteral("合计"));
    DBG_mpsp->setFooter(QStringLiteral("JE"), grid::FooterKind::Sum, QStringLiteral("0.00"));
    DBG_mpsp->setFooterVisible(true);
    pop_mpsp = new QMenu(DBG_mpsp);
    auto item = [this](const char* name, const char* caption) {
        QAction* a = pop_mpsp->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    N5 = item("N5", "连选05张");
    N10 = item("N10", "连选10张");
    Nzds = item("Nzds", "自定义数");
    Nall = item("Nall", "全部选择");
    Nexit = item("Nexit", "退出");
    DBG_mpsp->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBG_mpsp, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pop_mpsp->popup(DBG_mpsp->viewport()->mapToGlobal(at)); });
    // A structured binding cannot be captured directly in C++17, hence n = n. Positive values are
    // the number of tickets; 0 stands for the custom count and -1 for the entire list.
    for (auto [a, n] : {std::pair{N5, 5}, std::pair{N10, 10}, std::pair{Nzds, 0}, std::pair{Nall, -1}})
        connect(a, &QAction::triggered, this, [this, n = n] { selectrows(sp(), *DBG_mpsp, n); });
    connect(Nexit, &QAction::triggered, this, &QDialog::close);

    connect(editmp_sphm, &QLineEdit::returnPressed, this, &Tfrmqrnlp::editmpSphmEnter);
    connect(editmp_pch, &QLineEdit::returnPressed, this, &Tfrmqrnlp::editmpPchEnter);
    connect(editmp_end, &QLineEdit::returnPressed, this, &Tfrmqrnlp::editmpEndEnter);
    // The filter lets editmpEndEnterFocus propose the end number as soon as the field gets the
    // focus.
    editmp_end->installEventFilter(this);
    connect(editsp_sphm, &QLineEdit::returnPressed, this, &Tfrmqrnlp::editspSphmEnter);
    connect(editsp_pch, &QLineEdit::returnPressed, this, &Tfrmqrnlp::editspPchEnter);
    connect(editsp_end, &QLineEdit::returnPressed, this, &Tfrmqrnlp::editspEndEnter);
    connect(btnmpmp, &QPushButton::clicked, this, &Tfrmqrnlp::btnmpmpClick);
    connect(btnmpsave, &QPushButton::clicked, this, &Tfrmqrnlp::btnmpsaveClick);
    connect(btnmpprint, &QPushButton::clicked, this, &Tfrmqrnlp::btnmpprintClick);
    connect(btnspsp, &QPushButton::clicked, this, &Tfrmqrnlp::btnspspClick);
    connect(btnspsave, &QPushButton::clicked, this, &Tfrmqrnlp::btnspsaveClick);
    for (QPushButton* b : {btnmpexit, btnspexit}) connect(b, &QPushButton::clicked, this, &QDialog::close);
}

void Tfrmqrnlp::buildQuery() {
    pan_pc = named(new QWidget(this), "pan_pc");
    auto* lay = new QVBoxLayout(pan_pc);
    auto* choices = new QGridLayout;
    int row = 0;
    // This helper and the two below share the row counter by reference. It is reset before each
    // group, so the date, text and person choices stand side by side in columns 0 to 3, 4 to 5 and
    // 6 to 8.
    auto dated = [&](const char* rbName, const char* caption, const char* from, const char* to,
                     QRadioButton** rb, QDateEdit** f, QDateEdit** t) {
        *rb = named(new QRadioButton(QString::fromUtf8(caption), pan_pc), rbName);
        *f = dateEdit(pan_pc, from);
        *t = dateEdit(pan_pc, to);
        choices->addWidget(*rb, row, 0);
        choices->addWidget(*f, row, 1);
        choices->addWidget(new QLabel(QStringLiteral("到"), pan_pc), row, 2);
        choices->addWidget(*t, row, 3);
        ++row;
    };
    dated("rb_lpdate", "领票日期", "DTP_lpfrom", "DTP_lpto", &rb_lpdate, &DTP_lpfrom, &DTP_lpto);
    dated("rb_mpdate", "售票日期", "DTP_mpfrom", "DTP_mpto", &rb_mpdate, &DTP_mpfrom, &DTP_mpto);
    dated("rb_spdate", "收票日期", "DTP_spfrom", "DTP_spto", &rb_spdate, &DTP_spfrom, &DTP_spto);
    dated("rb_fpdate", "作废日期", "DTP_fpfrom", "DTP_fpto", &rb_fpdate, &DTP_fpfrom, &DTP_fpto);
    row = 0;
    auto texted = [&](const char* rbName, const char* caption, const char* editName, QRadioButton** rb,
                      QLineEdit** e) {
        *rb = named(new QRadioButton(QString::fromUtf8(caption), pan_pc), rbName);
        *e = edit(pan_pc, editName);
        choices->addWidget(*rb, row, 4);
        choices->addWidget(*e, row, 5);
        ++row;
    };
    texted("rb_glhh", "用户卡号", "editpc_glhh", &rb_glhh, &editpc_glhh);
    texted("rb_sphm", "水票号码", "editpc_sphm", &rb_sphm, &editpc_sphm);
    texted("rb_pch", "批次号码", "editpc_pch", &rb_pch, &editpc_pch);
    texted("rb_dpdjhm", "领票单号", "editpc_dpdjhm", &rb_dpdjhm, &editpc_dpdjhm);
    row = 0;
    auto personed = [&](const char* rbName, const char* caption, const char* boxName, const char* cbName,
                        QRadioButton** rb, QComboBox** box, QCheckBox** cb) {
        *rb = named(new QRadioButton(QString::fromUtf8(caption), pan_pc), rbName);
        *box = personBox(pan_pc, boxName);
        *cb = named(new QCheckBox(QStringLiteral("日期"), pan_pc), cbName);
        choices->addWidget(*rb, row, 6);
        choices->addWidget(*box, row, 7);
        choices->addWidget(*cb, row, 8);
        ++row;
    };
    personed("rb_lpr", "领票人", "DBL_pclpr", "cb_lprdate", &rb_lpr, &DBL_pclpr, &cb_lprdate);
    personed("rb_mpr", "售票人", "DBL_pcmpr", "cb_mprdate", &rb_mpr, &DBL_pcmpr, &cb_mprdate);
    personed("rb_spr", "收票人", "DBL_pcspr", "cb_sprdate", &rb_spr, &DBL_pcspr, &cb_sprdate);
    // setChecked does not emit clicked, so choosePerson does not run and the date box stays
    // unchecked. A first query started without touching the person field is therefore not limited
    // by date.
    rb_lpr->setChecked(true);
    lay->addLayout(choices);

    auto* buttons = new QHBoxLayout;
    btnpccx = button(pan_pc, "btnpccx", "查询");
    cb_stat = named(new QComboBox(pan_pc), "cb_stat");
    // These are the same state constants the rest of the form compares against. btnpcchangeClick
    // passes the chosen text straight on as the new state.
    cb_stat->addItems({kStatIssued, kStatSold, kStatCollected, kStatVoid});
    btnpcchange = button(pan_pc, "btnpcchange", "改为", 5);
    btnpcdelete = button(pan_pc, "btnpcdelete", "删除", 5);
    btnpcprint = button(pan_pc, "btnpcprint", "打印");
    btnpcpreview = button(pan_pc, "btnpcpreview", "预览");
    btnpcexit = button(pan_pc, "btnpcexit", "退出");
    for (QWidget* w : std::initializer_list<QWidget*>{btnpccx, btnpcchange, cb_stat, btnpcdelete, btnpcprint,
                                                      btnpcpreview, btnpcexit})
        buttons->addWidget(w);
    gb_check = named(new QGroupBox(QStringLiteral("检查水票真伪"), pan_pc), "gb_check");
    auto* check = new QHBoxLayout(gb_check);
    edit_checksphm = edit(gb_check, "edit_checksphm");
    edit_checkxym = edit(gb_check, "edit_checkxym");
    edit_checkresult = edit(gb_check, "edit_checkresult");
    edit_checkresult->setReadOnly(true);
    BitBtn2 = button(gb_check, "BitBtn2", "检查");
    check->addWidget(new QLabel(QStringLiteral("水票号码"), gb_check));
    check->addWidget(edit_checksphm);
    check->addWidget(new QLabel(QStringLiteral("校验码"), gb_check));
    check->addWidget(edit_checkxym);
    check->addWidget(BitBtn2);
    check->addWidget(edit_checkresult);
    buttons->addWidget(gb_check);
    lay->addLayout(buttons);

    auto* grids = new QHBoxLayout;
    DBG_pc = ticketGrid(QStringLiteral("DBG_pc"), true);
    struct C {
        const char* f;
        const char* t;
    };
    for (const C& c :
         {C{"GLHH", "卡号"}, C{"MC", "名称"}, C{"SPNAME", "品名"}, C{"SPHM", "水票号码"}, C{"STAT", "状态"},
          C{"LPR", "领票|经手人"}, C{"LPDATE", "领票|日期"}, C{"MPR", "售票|经手人"},
          C{"MPDATE", "售票|日期"}, C{"JE", "售票|金额"}, C{"SPR", "收票|经手人"}, C{"SPDATE", "收票|日期"},
          C{"FPDATE", "作废日期"}, C{"DH", "DH"}})
        DBG_pc->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
    DBG_pc->setColumnVisible(QStringLiteral("DH"), false);
    DBG_pc->setFooter(QStringLiteral("MC"), grid::FooterKind::Count);
    DBG_pc->setFooterLabel(QStringLiteral("GLHH"), QStringLiteral("合计"));
    DBG_pc->setFooter(QStringLiteral("JE"), grid::FooterKind::Sum, QStringLiteral("0.00"));
    DBG_pc->setFooterVisible(true);
    grids->addWidget(DBG_pc, 3);
    auto* units = new QVBoxLayout;
    auto* day = new QHBoxLayout;
    DTP_dwdate = dateEdit(pan_pc, "DTP_dwdate");
    // The day's two choices apart from the query choices.
    auto* kinds = new QWidget(pan_pc);
    auto* kindsLay = new QHBoxLayout(kinds);
    kindsLay->setContentsMargins(0, 0, 0, 0);
    // Radio buttons with the same parent exclude each other. The separate parent lets 售票 or 收票 be
    // chosen for the day without clearing the query criterion.
    rb_dwmp = named(new QRadioButton(QStringLiteral("售票"), kinds), "rb_dwmp");
    rb_dwsp = named(new QRadioButton(QStringLiteral("收票"), kinds), "rb_dwsp");
    rb_dwsp->setChecked(true);
    kindsLay->addWidget(rb_dwmp);
    kindsLay->addWidget(rb_dwsp);
    day->addWidget(new QLabel(QStringLiteral("查询日期"), pan_pc));
    day->addWidget(DTP_dwdate);
    day->addWidget(kinds);
    units->addLayout(day);
    DBG_dw = named(new grid::QrnGrid(pan_pc), "DBG_dw");
    DBG_dw->setReadOnly(true);
    DBG_dw->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_dw->addColumn(QStringLiteral("DH"), QStringLiteral("代号"));
    DBG_dw->addColumn(QStringLiteral("MC"), QStringLiteral("名称"));
    units->addWidget(DBG_dw, 1);
    grids->addLayout(units, 1);
    lay->addLayout(grids, 1);

    connect(btnpccx, &QPushButton::clicked, this, &Tfrmqrnlp::btnpccxClick);
    // Enter in a text field starts the query at once. Its radio button is already checked by then,
    // because eventFilter did that when the field got the focus.
    for (QLineEdit* e : {editpc_glhh, editpc_sphm, editpc_pch, editpc_dpdjhm})
        connect(e, &QLineEdit::returnPressed, this, &Tfrmqrnlp::btnpccxClick);
    connect(btnpcchange, &QPushButton::clicked, this, &Tfrmqrnlp::btnpcchangeClick);
    connect(btnpcdelete, &QPushButton::clicked, this, &Tfrmqrnlp::btnpcdeleteClick);
    // Printing and preview use the same slots as the issue panel, since both print through the
    // same template.
    connect(btnpcprint, &QPushButton::clicked, this, &Tfrmqrnlp::btnlpprintClick);
    connect(btnpcpreview, &QPushButton::clicked, this, &Tfrmqrnlp::btnlppreviewClick);
    connect(btnpcexit, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmqrnlp::BitBtn2Click);
    connect(DBG_dw, &QAbstractItemView::clicked, this, &Tfrmqrnlp::DBG_dwCellClick);
    // Entering a criterion's editor checks its choice; a person choice also checks its own date box.
    const QList<QPair<QWidget*, QRadioButton*>> editors = {
        {DTP_lpfrom, rb_lpdate}, {DTP_lpto, rb_lpdate},  {DTP_mpfrom, rb_mpdate}, {DTP_mpto, rb_mpdate},
        {DTP_spfrom, rb_spdate}, {DTP_spto, rb_spdate},  {DTP_fpfrom, rb_fpdate}, {DTP_fpto, rb_fpdate},
        {editpc_glhh, rb_glhh},  {editpc_sphm, rb_sphm}, {editpc_pch, rb_pch},    {editpc_dpdjhm, rb_dpdjhm},
        {DBL_pclpr, rb_lpr},     {DBL_pcmpr, rb_mpr},    {DBL_pcspr, rb_spr}};
    for (const auto& [w, rb] : editors) {
        // Stores the matching radio button on the editor, where eventFilter looks it up. A new
        // criterion therefore needs an entry in this list and no extra code in the filter.
        w->setProperty("qrn_choice", QVariant::fromValue<QObject*>(rb));
        w->installEventFilter(this);
    }
    // A direct click on a person choice must also set the date boxes, which the editors do through
    // eventFilter. The other radio buttons leave the date boxes as they are.
    for (QRadioButton* rb : {rb_lpr, rb_mpr, rb_spr})
        connect(rb, &QRadioButton::clicked, this, [this, rb] { choosePerson(rb); });
}

// Ticks the date box of the chosen person and clears the other two. The user may untick it for a
// query without dates, but entering the person field again ticks it once more.
void Tfrmqrnlp::choosePerson(QRadioButton* rb) {
    rb->setChecked(true);
    cb_lprdate->setChecked(rb == rb_lpr);
    cb_mprdate->setChecked(rb == rb_mpr);
    cb_sprdate->setChecked(rb == rb_spr);
}

// Only reacts to the focus and never swallows an event; each one goes on to the base class.
bool Tfrmqrnlp::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (o == editlp_end || o == editlp_sl) editlpRangeChange();
        if (o == editmp_end) editmpEndEnterFocus();
        // An editor without the property gives a null pointer here, so the issue and sale fields
        // pass through without effect.
        if (auto* rb = qobject_cast<QRadioButton*>(o->property("qrn_choice").value<QObject*>())) {
            if (rb == rb_lpr || rb == rb_mpr || rb == rb_spr)
                choosePerson(rb);
            else
                rb->setChecked(true);
        }
    }
    return QDialog::eventFilter(o, e);
}

// Fills the fields from the caller's values before the form is shown. Empty texts and a quantity
// of 0 or less keep the defaults in issue mode. FormShow may still replace the caption, depending
// on mode and title.
void Tfrmqrnlp::takecall(const TicketCall& call) {
    if (!call.caption.isEmpty()) setWindowTitle(call.caption);
    if (call.mode == QLatin1String("lp")) {
        if (!call.first.isEmpty()) editlp_begin->setText(call.first);
        if (call.sl > 0) editlp_sl->setText(QString::number(qRound64(call.sl)));
        // Must run before the caller's last number is set, because it overwrites the end field
        // with start plus quantity.
        editlpRangeChange();
        if (!call.last.isEmpty()) editlp_end->setText(call.last);
        // An empty or differently written date is invalid and leaves today's date in place.
        const QDate d = QDate::fromString(call.jydata, QStringLiteral("MM/dd/yyyy"));
        if (d.isValid()) DTP_lpdate->setDate(d);
    } else if (call.mode == QLatin1String("mp")) {
        editmp_begin->setText(call.first);
        editmp_end->setText(call.last);
    }
}

// Sets the form up for its mode, once, when it is first shown. The mode and title come from
// pstr_bbdm, which showqrnlp fills before it creates the form.
void Tfrmqrnlp::FormShow() {
    if (shown_) return;
    shown_ = true;
    mode_ = pstr_bbdm.BBDM;
    title_ = pstr_bbdm.BBMC;
    // The hook for user rights is optional and is skipped when none is installed.
    if (const auto& f = customerhooks().applyright) f(this);
    installrightsclicks(this);
    // DTP_lpdate is left out on purpose of this reset: takecall may already have set it to the
    // caller's date.
    for (QDateEdit* d : {DTP_mpdate, DTP_spdate, DTP_lpfrom, DTP_lpto, DTP_mpfrom, DTP_mpto, DTP_spfrom,
                         DTP_spto, DTP_fpfrom, DTP_fpto, DTP_dwdate})
        d->setDate(QDate::currentDate());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 800;
    if (width == 800)
        resize(800, 510);
    else
        resize(width, 700);
    move(0, 38);
    // The combo was filled in row order, so the record number is also the item index.
    if (frmqrndm->cds_xtcs.active()) DBL_lpdw->setCurrentIndex(frmqrndm->cds_xtcs.recNo());
    const bool sale = mode_ == QLatin1String("mp");
    if (mode_ == QLatin1String("lp")) {
        pan_lp->show();
        resize(500, height());
        if (title_ == QStringLiteral("领票")) setWindowTitle(QStringLiteral("领票:从公司总部领水票"));
        if (title_ == QStringLiteral("制票")) setWindowTitle(QStringLiteral("制票:公司总部打印水票号码"));
        DBL_lpr->setCurrentText(pstr_user.SM);
        bindGrid(*DBG_lp, sp());
        editlp_begin->setFocus();
    } else if (sale || mode_ == QLatin1String("sp")) {
        (sale ? pan_mp : pan_sp)->show();
        DBG_mpsp->show();
        // The fixed and custom counts are offered for a sale only; 全部选择 remains for collection
        // too.
        for (QAction* a : {N5, N10, Nzds}) a->setVisible(sale);
        if (!sale) setWindowTitle(QStringLiteral("水票回收:") + title_);
        (sale ? DBL_mpr : DBL_spr)->setCurrentText(pstr_user.SM);
        // Sale and collection start with an empty list that is filled by number, batch or range.
        // Issue mode does not do this and shows whatever the ticket list holds.
        Openwithsql(sp(), kEmptyList);
        bindGrid(*DBG_mpsp, sp());
        (sale ? editmp_sphm : editsp_sphm)->setFocus();
    } else if (mode_ == QLatin1String("pc")) {
        pan_pc->show();
        setWindowTitle(QStringLiteral("水票查询"));
        ClientDataSet& units = frmqrndm->CdsQrnxtcs;
        // The units are loaded only if nobody has opened them yet, and closeEvent leaves them
        // open.
        if (!units.active()) Openwithsql(units, QStringLiteral("SELECT * FROM QRNXTCS ORDER BY DH"));
        bindGrid(*DBG_dw, units);
        bindGrid(*DBG_pc, sp());
    }
}

void Tfrmqrnlp::showEvent(QShowEvent* e) {
    // Runs before the base class so that the right panel, size and data are in place when the
    // window appears.
    FormShow();
    QDialog::showEvent(e);
}

void Tfrmqrnlp::closeEvent(QCloseEvent* e) {
    // The datasets belong to the data module and outlive the form, so they are closed here
    // explicitly. The flag makes sure a second close event does not close them again after someone
    // else has opened them.
    if (!closed_) {
        closed_ = true;
        for (ClientDataSet* d : {&sp(), &frmqrndm->CdsQrnldzlcx, &scratch()}) d->close();
    }
    e->accept();
    done(QDialog::Rejected);
}

// Escape in a dialog calls reject, which by default hides it without a close event. Going through
// close() makes sure the datasets are closed on that path too.
void Tfrmqrnlp::reject() { close(); }

// --- issue

void Tfrmqrnlp::editlpRangeChange() {
    // Both the quantity and the start number must be readable. Otherwise the error goes to the
    // log, no message is shown and the end field keeps its text.
    bool ok = false;
    const qint64 qty = editlp_sl->text().trimmed().toLongLong(&ok);
    if (!ok) return conversionError(editlp_sl->text());
    QString end;
    // The offset counts from 0, so a quantity of 10 needs offset 9: starting at 1, the range ends
    // at 10.
    if (!gensphm(editlp_begin->text(), qty - 1, &end)) return conversionError(editlp_begin->text());
    editlp_end->setText(end);
}

// Creates the tickets in the local list, one row per number from the start number on. Recipient,
// batch and check code are required. The rows are handed to savecds later, by btnlpsaveClick.
void Tfrmqrnlp::btnlplpClick() {
    const QString recipient = person(DBL_lpr);
    const QString batch = editlp_pch->text().trimmed();
    if (recipient.isEmpty()) return showmsg(QStringLiteral("请选择领票人! "), 2, kMsgNo);
    if (batch.isEmpty()) return showmsg(QStringLiteral("请输入领票批次号! "), 2, kMsgNo);
    if (editlp_xym->text().trimmed().isEmpty())
        return showmsg(QStringLiteral("请输入本次校验码! "), 2, kMsgNo);
    bool ok = false;
    const qint64 qty = editlp_sl->text().trimmed().toLongLong(&ok);
    if (!ok) return conversionError(editlp_sl->text());
    // The list is emptied first, so a second click starts over and does not add to the earlier
    // rows.
    if (!Openwithsql(sp(), kEmptyList)) return;
    ClientDataSet& units = frmqrndm->cds_xtcs;
    // With no unit chosen, or a row that is no longer in the list, the tickets get the user's own
    // unit.
    const int unitRow = DBL_lpdw->currentIndex() >= 0 ? DBL_lpdw->currentData().toInt() : -1;
    const QString dh = unitRow >= 0 && unitRow < units.recordCount()
                           ? units.value(unitRow, QStringLiteral("DH")).toString().trimmed()
                           : pstr_user.DH;
    for (qint64 i = 0; i < qty; ++i) {
        QString sphm;
        if (!gensphm(editlp_begin->text(), i, &sphm)) {
            conversionError(editlp_begin->text());
            break;
        }
        // The number is looked up in the table before it is used. On the first one that exists the
        // loop stops, and the tickets created so far stay in the list: if the fourth of ten is
        // taken, three remain.
        if (Openwithsql(scratch(), QStringLiteral("SELECT XH FROM QRNSP WHERE SPHM = :s"),
                        {{QStringLiteral("s"), sphm}}) &&
            !scratch().isEmpty()) {
            showmsg(sphm + QStringLiteral("已存在"), 3, kMsgNo);
            break;
        }
        editlp_sphm->setText(sphm);
        ClientDataSet& t = sp();
        t.append();
        t.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
        t.setValue(QStringLiteral("SPHM"), sphm);
        t.setValue(QStringLiteral("STAT"), kStatIssued);
        t.setValue(QStringLiteral("LPR"), recipient);
        // Ties the ticket to the open document. btnlpcxClick finds the issued tickets again by
        // this number.
        t.setValue(QStringLiteral("DPDJHM"), docText("DJHM"));
        t.setValue(QStringLiteral("DH"), dh);
        t.setValue(QStringLiteral("SL"), 1);
        t.setValue(QStringLiteral("LPDATE"), DTP_lpdate->date());
        t.setValue(QStringLiteral("PCH"), batch);
        // The seal is computed from the ticket number and the typed check code. BitBtn2Click
        // repeats the same computation to test a ticket, so both places must call ticketseal
        // alike.
        t.setValue(QStringLiteral("MMW"), ticketseal(sphm, editlp_xym->text()));
        t.setValue(QStringLiteral("SPNAME"), docText("SPNAME"));
        t.post();
    }
}

void Tfrmqrnlp::btnlpfpClick() {
    if (!hasTickets()) return;
    // A ticket can be deleted only while it is still in the issued state; sold, collected and void
    // ones are refused.
    if (sp().text(QStringLiteral("STAT")).trimmed() != kStatIssued)
        return showmsg(QStringLiteral("此水票因卖出或收回不能删除! "), 2, kMsgNo);
    // Removes the row from the list without calling savecds. That is left to the 保存 button, unlike
    // in btnpcdeleteClick.
    sp().deleteRecord();
}

void Tfrmqrnlp::btnlpcxClick() {
    // Replaces the list with the tickets issued for the open document. Without a document the
    // search runs on an empty number.
    Openwithsql(sp(), QStringLiteral("SELECT * FROM QRNSP WHERE DPDJHM = :d ORDER BY SPHM"),
                {{QStringLiteral("d"), docText("DJHM")}});
}

void Tfrmqrnlp::btnlpsaveClick() {
    if (sp().active()) savecds(sp());
}

// --- building the sale and collection lists

bool Tfrmqrnlp::addtickets(const QString& where, const QVariantMap& params, bool replace) {
    // The condition is put into the statement as text, so callers pass fixed wording there and
    // give the values through params.
    const QString sql =
        QStringLiteral("SELECT * FROM QRNSP WHERE ") + where + QStringLiteral(" ORDER BY SPHM");
    // A replacing call, or one on a closed list, loads directly. It returns false when nothing
    // matches, and the earlier rows are gone in that case too.
    if (replace || !sp().active()) return Openwithsql(sp(), sql, params) && !sp().isEmpty();
    if (!Openwithsql(scratch(), sql, params) || scratch().isEmpty()) return false;
    // Collects the keys already listed, so that a ticket found twice is not added twice. With
    // tickets 11 and 12 listed, the filter becomes NOT (XH IN (11, 12)).
    QStringList listed;
    for (int r = 0; r < sp().recordCount(); ++r) listed << number(sp().value(r, QStringLiteral("XH")));
    if (!listed.isEmpty()) {
        scratch().setFilter(QStringLiteral("NOT (XH IN (") + listed.join(QStringLiteral(", ")) +
                            QStringLiteral("))"));
        scratch().setFiltered(true);
    }
    sp().appendRowsFrom(scratch());
    // True means the query found tickets, even if every one of them was already in the list and no
    // row was added.
    return true;
}

bool Tfrmqrnlp::addbynumber(QLineEdit* e, const QString& stat) {
    const QString sphm = e->text().trimmed();
    // A ticket already listed is not queried again. locate moves the list to it, which shows the
    // user where it is, and it counts as found.
    const bool listed = hasTickets() && sp().locate(QStringLiteral("SPHM"), {sphm});
    bool found = listed;
    if (!listed)
        found = addtickets(QStringLiteral("SPHM = :s AND STAT = :st"),
                           {{QStringLiteral("s"), sphm}, {QStringLiteral("st"), stat}}, false);
    if (!found) showmsg(QStringLiteral("无此水票号! "), 2, kMsgNo);
    // The field is emptied and keeps the focus whether or not the ticket was found, so the next
    // number can be entered straight away.
    e->clear();
    e->setFocus();
    return found;
}

// A sale accepts issued tickets and a collection accepts sold ones, so the state a ticket must
// have follows from the step it is about to take.
void Tfrmqrnlp::editmpSphmEnter() { addbynumber(editmp_sphm, kStatIssued); }
void Tfrmqrnlp::editspSphmEnter() { addbynumber(editsp_sphm, kStatSold); }

void Tfrmqrnlp::editmpPchEnter() {
    // Adds the issued tickets of the batch to those already listed. When there are none, no
    // message appears.
    addtickets(QStringLiteral("PCH = :p AND STAT = :st"),
               {{QStringLiteral("p"), editmp_pch->text().trimmed()}, {QStringLiteral("st"), kStatIssued}},
               false);
}

void Tfrmqrnlp::editspPchEnter() {
    addtickets(QStringLiteral("PCH = :p AND STAT = :st"),
               {{QStringLiteral("p"), editsp_pch->text().trimmed()}, {QStringLiteral("st"), kStatSold}},
               false);
}

namespace {
void replaceByRange(QLineEdit* begin, QLineEdit* end, const QString& stat,
                    const std::function<bool(const QString&, const QVariantMap&, bool)>& add) {
    // The last argument asks for a replacement, so a new range drops the tickets listed before, in
    // contrast to entry by number or batch. The member function is reached through add because
    // this helper is not part of the class.
    if (!add(QStringLiteral("SPHM >= :a AND SPHM <= :b AND STAT = :st"),
             {{QStringLiteral("a"), begin->text().trimmed()},
              {QStringLiteral("b"), end->text().trimmed()},
              {QStringLiteral("st"), stat}},
             true))
        showmsg(QStringLiteral("无此条件水票号! "), 2, kMsgNo);
}
}  // namespace

void Tfrmqrnlp::editmpEndEnter() {
    // In direct sale the tickets of the range are created by the 售票 button, so there is nothing to
    // look up here.
    if (settingIs("直接卖票", "1", "1")) return;
    replaceByRange(editmp_begin, editmp_end, kStatIssued,
                   [this](const QString& w, const QVariantMap& p, bool r) { return addtickets(w, p, r); });
}

void Tfrmqrnlp::editspEndEnter() {
    replaceByRange(editsp_begin, editsp_end, kStatSold,
                   [this](const QString& w, const QVariantMap& p, bool r) { return addtickets(w, p, r); });
}

void Tfrmqrnlp::editmpEndEnterFocus() {
    // Proposes the end number from the start number and the document's quantity, rounded to a
    // whole number. Without an open document the field is left alone; with one, its text is
    // replaced each time it gets the focus.
    if (!hasDoc()) return;
    QString end;
    if (!ticketrangeend(editmp_begin->text().trimmed(),
                        qRound64(doc().value(QStringLiteral("SL")).toDouble()), &end))
        return conversionError(editmp_begin->text());
    editmp_end->setText(end);
}

// Applies mark to the selected rows and posts each one. Nothing happens without tickets or before
// the grid has a selection model.
void Tfrmqrnlp::markselected(const std::function<void(ClientDataSet&)>& mark) {
    if (!hasTickets() || !DBG_mpsp->selectionModel()) return;
    ClientDataSet& t = sp();
    QList<qint64> rows;
    // The rows are noted as bookmarks before any is changed, because marking moves the current
    // record and a row number might no longer mean the same ticket.
    for (const QModelIndex& i : DBG_mpsp->selectionModel()->selectedRows()) rows << t.bookmarkAt(i.row());
    const qint64 back = t.bookmark();
    for (const qint64 b : rows) {
        // A bookmark that can no longer be reached is skipped and the remaining rows are still
        // marked.
        if (!t.gotoBookmark(b)) continue;
        mark(t);
        t.post();
    }
    // Puts the list back on the record the user stood on before the marking.
    t.gotoBookmark(back);
}

// --- sale

namespace {
// Turns the given row into a sold ticket, for a marked row as well as for one just created by
// directsale. Customer and product come from the open document; without one those fields are set
// to null, even if the ticket had values.
void saleValues(ClientDataSet& t, const QDate& day, const QString& seller) {
    t.setValue(QStringLiteral("DH"), pstr_user.DH);
    for (const char* f : {"HH", "GLHH", "MC", "SPNAME", "SPCODE", "DJHM"})
        t.setValue(QLatin1String(f), hasDoc() ? doc().value(QLatin1String(f)) : QVariant());
    // A ticket stands for one unit, so its amount is the document's unit price DJ and not its
    // total. For 10 units at 8, each ticket gets 8 and the ten add up to 80.
    t.setValue(QStringLiteral("JE"), hasDoc() ? doc().value(QStringLiteral("DJ")) : QVariant());
    t.setValue(QStringLiteral("MPDATE"), day);
    t.setValue(QStringLiteral("STAT"), kStatSold);
    t.setValue(QStringLiteral("MPR"), seller);
    t.setValue(QStringLiteral("SL"), 1);
}
}  // namespace

void Tfrmqrnlp::btnmpmpClick() {
    const QString seller = person(DBL_mpr);
    if (seller.isEmpty()) return showmsg(QStringLiteral("请选择卖票人! "), 2, kMsgNo);
    const QDate day = DTP_mpdate->date();
    // The setting decides between two ways of selling. With "1", also the default, tickets are
    // created from the number range; with another value the selected, already issued tickets are
    // marked as sold.
    if (!settingIs("直接卖票", "1", "1"))
        markselected([&](ClientDataSet& t) { saleValues(t, day, seller); });
    else
        directsale(seller);
}

void Tfrmqrnlp::directsale(const QString& seller) {
    // The list is emptied before the checks, so a refused range also leaves it empty.
    if (!Openwithsql(sp(), kEmptyList)) return;
    const QString begin = editmp_begin->text().trimmed(), end = editmp_end->text().trimmed();
    if (begin.isEmpty()) return showmsg(QStringLiteral("请选确认开始号! "), 2, kMsgNo);
    if (end.isEmpty()) return showmsg(QStringLiteral("请选确认终止号! "), 2, kMsgNo);
    // Refuses the range if one of its numbers already exists for the document's product. The
    // result is sorted, so the message names the first number that is taken.
    if (Openwithsql(scratch(),
                    QStringLiteral("SELECT SPHM FROM QRNSP WHERE SPCODE = :c AND SPHM >= :a AND SPHM <= :b "
                                   "ORDER BY SPHM"),
                    {{QStringLiteral("c"), docText("SPCODE")},
                     {QStringLiteral("a"), begin},
                     {QStringLiteral("b"), end}}) &&
        !scratch().isEmpty())
        return showmsg(QStringLiteral("顺序号从") + begin + QStringLiteral("到") + end +
                           QStringLiteral("包括已领号码,\n如:") + scratch().text(QStringLiteral("SPHM")),
                       4, kMsgNo);
    qint64 first = 0, last = 0;
    if (!ticketrange(begin, end, &first, &last)) return conversionError(begin + QLatin1Char('-') + end);
    const QDate day = DTP_mpdate->date();
    ClientDataSet& t = sp();
    // Both ends belong to the range: from 101 to 110 the loop runs from 0 to 9 and creates ten
    // tickets. An end below the start creates none.
    for (qint64 i = 0; i <= last - first; ++i) {
        QString sphm;
        // The numbers are built from the text of the start number plus an offset. A failure ends
        // the loop, and the rows added up to then stay listed.
        if (!gensphm(begin, i, &sphm)) return conversionError(begin);
        t.append();
        t.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
        t.setValue(QStringLiteral("SPHM"), sphm);
        saleValues(t, day, seller);
        t.post();
    }
    // Returns to the first ticket, since appending leaves the list on the last one.
    t.first();
}

void Tfrmqrnlp::btnmpsaveClick() {
    // The check is repeated here because the name may have been cleared since the tickets were
    // marked. The saved rows carry the seller set at that time, not the one now in the box.
    if (person(DBL_mpr).isEmpty()) return showmsg(QStringLiteral("请选择卖票人! "), 2, kMsgNo);
    if (hasTickets()) savecds(sp());
}

// --- collection

void Tfrmqrnlp::btnspspClick() {
    if (!hasTickets()) return;
    const QString collector = person(DBL_spr);
    if (collector.isEmpty()) return showmsg(QStringLiteral("请选择收票人! "), 2, kMsgNo);
    const QDate day = DTP_spdate->date();
    // Marking is the default here: unlike for sales, direct collection has to be switched on with
    // "1". Marked tickets still have to be saved with 保存.
    if (!settingIs("直接收票", "0", "1")) {
        markselected([&](ClientDataSet& t) {
            t.setValue(QStringLiteral("STAT"), kStatCollected);
            t.setValue(QStringLiteral("SPDATE"), day);
            t.setValue(QStringLiteral("SPR"), collector);
            t.setValue(QStringLiteral("SPDH"), pstr_user.DH);
        });
        return;
    }
    // Every listed ticket books one unit of the customer's prepaid water; the ticket stays as it is.
    ClientDataSet& t = sp();
    // The loop moves the current record, so the user's position is kept and restored at the end.
    // The selection in the grid plays no part in this branch.
    const qint64 back = t.bookmark();
    for (int r = 0; r < t.recordCount(); ++r) {
        // autocollectsp reads the current record, so the list must stand on the ticket before the
        // call.
        t.setRecNo(r);
        // The customer's count is lowered only after the booking went through. A ticket whose
        // booking is refused is skipped, and the loop goes on with the next one.
        if (autocollectsp(t, day) != kResultYes) continue;
        // An empty count is taken as 0 and may go below zero. With YDSL at 5, two tickets of the
        // same customer leave 3.
        callexesql(QStringLiteral("UPDATE QRNYHZL SET YDSL = COALESCE(YDSL, 0) - 1 WHERE HH = ") +
                   number(t.value(QStringLiteral("HH"))));
    }
    t.gotoBookmark(back);
}

void Tfrmqrnlp::btnspsaveClick() {
    if (person(DBL_spr).isEmpty()) return showmsg(QStringLiteral("请选择收票人! "), 2, kMsgNo);
    if (hasTickets()) savecds(sp());
}

// --- query

TicketQueryInput Tfrmqrnlp::queryinput() const {
    using C = TicketQueryInput;
    // Gathers the checked criterion and its values for ticketquery. The radio buttons share one
    // parent and exclude each other, so at most one of the entries below fills the input.
    TicketQueryInput in;
    struct Dated {
        QRadioButton* rb;
        C::Choice c;
        QDateEdit *from, *to;
    };
    for (const Dated& d : {Dated{rb_lpdate, C::LpDate, DTP_lpfrom, DTP_lpto},
                           Dated{rb_mpdate, C::MpDate, DTP_mpfrom, DTP_mpto},
                           Dated{rb_spdate, C::SpDate, DTP_spfrom, DTP_spto},
                           Dated{rb_fpdate, C::FpDate, DTP_fpfrom, DTP_fpto}})
        if (d.rb->isChecked()) {
            in.choice = d.c;
            in.from = d.from->date();
            in.to = d.to->date();
        }
    struct Texted {
        QRadioButton* rb;
        C::Choice c;
        QLineEdit* e;
    };
    for (const Texted& t :
         {Texted{rb_glhh, C::Card, editpc_glhh}, Texted{rb_sphm, C::Number, editpc_sphm},
          Texted{rb_pch, C::Batch, editpc_pch}, Texted{rb_dpdjhm, C::IssueDoc, editpc_dpdjhm}})
        if (t.rb->isChecked()) {
            in.choice = t.c;
            in.text = t.e->text();
        }
    // A person's dates are those of the matching date choice.
    struct Personed {
        QRadioButton* rb;
        C::Choice c;
        QComboBox* box;
        QCheckBox* cb;
        QDateEdit *from, *to;
    };
    for (const Personed& p : {Personed{rb_lpr, C::Issuer, DBL_pclpr, cb_lprdate, DTP_lpfrom, DTP_lpto},
                              Personed{rb_mpr, C::Seller, DBL_pcmpr, cb_mprdate, DTP_mpfrom, DTP_mpto},
                              Personed{rb_spr, C::Collector, DBL_pcspr, cb_sprdate, DTP_spfrom, DTP_spto}})
        if (p.rb->isChecked()) {
            in.choice = p.c;
            in.person = person(p.box);
            // The dates are handed over in either case; this flag tells whether the user wants the
            // search limited to them.
            in.dated = p.cb->isChecked();
            in.from = p.from->date();
            in.to = p.to->date();
        }
    return in;
}

void Tfrmqrnlp::btnpccxClick() {
    // ticketquery supplies both the statement and its parameters, and the result replaces the
    // shared ticket list.
    const TicketQuery q = ticketquery(queryinput());
    Openwithsql(sp(), q.sql, q.params);
}

void Tfrmqrnlp::DBG_dwCellClick() {
    ClientDataSet& units = frmqrndm->CdsQrnxtcs;
    if (!units.active() || units.isEmpty()) return;
    // Works on the unit the dataset stands on. The flag is true for the tickets sold on that day
    // and false for those collected.
    const TicketQuery q =
        unitdayquery(units.text(QStringLiteral("DH")).trimmed(), DTP_dwdate->date(), rb_dwmp->isChecked());
    Openwithsql(sp(), q.sql, q.params);
}

void Tfrmqrnlp::btnpcchangeClick() {
    if (!hasTickets()) return;
    setticketstat(sp(), cb_stat->currentText());
    // The change is saved at once; the query panel has no separate save button.
    savecds(sp());
    editpc_sphm->setFocus();
}

void Tfrmqrnlp::btnpcdeleteClick() {
    if (!hasTickets()) return;
    if (sp().text(QStringLiteral("STAT")).trimmed() != kStatIssued)
        return showmsg(QStringLiteral("此水票因卖出或收回不能删除! "), 2, kMsgNo);
    // Follows the same rule as deletion in the issue panel, but the removal is saved right away.
    sp().deleteRecord();
    savecds(sp());
}

void Tfrmqrnlp::BitBtn2Click() {
    // A dataset of its own keeps the check from replacing the ticket list on screen.
    ClientDataSet t;
    t.setRemote(&frmqrndm->server());
    t.setProviderName(QStringLiteral("PQrntemp1"));
    const QString sphm = edit_checksphm->text();
    // A failed query and an unknown number give the same answer, so the user cannot tell them
    // apart here.
    if (!Openwithsql(t, QStringLiteral("SELECT MMW FROM QRNSP WHERE SPHM = :s"),
                     {{QStringLiteral("s"), sphm}}) ||
        t.isEmpty())
        return edit_checkresult->setText(QStringLiteral("无此水票号码"));
    // Recomputes the seal from the number and the typed code and compares it with the stored one.
    // A wrong code therefore fails even though the number exists.
    const bool sealed = ticketseal(sphm, edit_checkxym->text()) == t.text(QStringLiteral("MMW")).trimmed();
    edit_checkresult->setText(sealed ? QStringLiteral("检查通过") : QStringLiteral("检查不能通过"));
}

// --- printing

void Tfrmqrnlp::print(const QString& title, bool previewOnly) {
    // Without the report form, printing does nothing and shows no message.
    if (!frmreportqrn) return;
    frmreportqrn->loadTemplate(QStringLiteral("qrnsp.fr3"), QString());
    frmreportqrn->frxReport1.setTitle(title);
    if (!previewOnly) {
        frmreportqrn->run(title);
        return;
    }
    // 预览 always previews, whatever 打印预览 says.
    const QString chosen = setting(QStringLiteral("打印预览"));
    setSetting(QStringLiteral("打印预览"), QStringLiteral("预览"));
    frmreportqrn->run(title);
    setSetting(QStringLiteral("打印预览"), chosen);
}

void Tfrmqrnlp::btnlpprintClick() { print(QStringLiteral("水票打印"), false); }
void Tfrmqrnlp::btnmpprintClick() { print(QStringLiteral("水票打印"), false); }
void Tfrmqrnlp::btnlppreviewClick() { print(QStringLiteral("水票预览"), true); }

// --- openers

void showqrnlp(const QString& mode, const QString& title, const QString& caption, QWidget* parent) {
    // Wraps the plain texts in a call without numbers, quantity or date, so that both openers take
    // the same path.
    TicketCall call;
    call.mode = mode;
    call.title = title;
    call.caption = caption;
    showqrnlp(call, parent);
}

void showqrnlp(const TicketCall& call, QWidget* parent) {
    // Must be set before the form is shown, because FormShow takes its mode and title from this
    // shared record and not from the call.
    pstr_bbdm.BBDM = call.mode;
    pstr_bbdm.BBMC = call.title;
    Tfrmqrnlp form(parent);
    // Runs before exec, while the form is still hidden, so FormShow finds the caller's values
    // already in the fields. exec then blocks until the form is closed.
    form.takecall(call);
    form.exec();
}

}  // namespace qrn::client
