/*
 * Builds the stock and profit panel, turns its filters into a query on QRNWZZDDATALR and shows the
 * result in a grid. Generating has the stored rows made for the chosen units and then runs the
 * same query as the query button, which itself only reads. Rows of one unit are shown as stored,
 * while for all units they are grouped by product and two ratios are computed again on the client.
 * The host calls FormShow before use, as dates and unit list are set there, and FormClose to close
 * the dataset, which belongs to frmqrndm and is bound to the grid.
 */
#include "wzzdlrpanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dataaccess.h"
#include "definevar.h"
#include "exportxls.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "numtext.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportgen.h"
#include "reportpanel.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "rights.h"
#include "wzzd.h"
#include "wzzdgc.h"

namespace qrn::client {

namespace {
const QString kTitle = QStringLiteral("提示");
// Serves both as the report code handed to generateunits and as the mode in which showkccxhzlr
// opens the form, so changing it affects both.
const QString kCode = QStringLiteral("kccxhzlr");

// The all-units row: sums, and the highest of the unit prices (the same in every unit's row).
const char* const kSummed[] = {"QCS",    "QCS_JE", "J_GRS",  "J_DRS",  "J_ZSS", "J_BSS",  "J_HJS",
                               "J_JE",   "X_LSS",  "X_YJS",  "X_ZSS",  "X_BSS", "X_DCS",  "X_SKS",
                               "X_XSJE", "X_SPS",  "X_SPJJ", "X_SPJE", "X_HJS", "X_JE",   "X_XSZJE",
                               "X_PYS",  "X_PKS",  "ML",     "LR",     "DQKC",  "DQKC_JE"};
// Name and unit of measure stand here too because a query grouped by SPCODE can select other
// fields only through an aggregate, and MAX works on text as well. X_SPJJ and LR are in neither
// list: a ratio of totals is neither the sum nor the maximum of the single ratios.
const char* const kHighest[] = {"SPNAME", "UNIT", "QCS_DJ", "J_DJ", "X_DJ", "DQKC_DJ"};

}  // namespace

// Defines the grid columns in display order. The parts of a title between bars name its groups, as
// in 出仓|收票|数量. SPCODE, SPNAME and UNIT must stay the first three, since the constructor freezes
// that many columns.
QVector<ColDef> kccxlrcolumns() {
    const QString qty = QStringLiteral("#");
    const QString money = QStringLiteral("0.00");
    // field, title, a money or price column, no footer
    struct C {
        const char* f;
        const char* t;
        bool m;
        bool plain;
    };
    const C cols[] = {{"SPCODE", "品名|代码", false, true},
                      {"SPNAME", "品名|名称", false, true},
                      {"UNIT", "品名|单位", false, true},
                      {"QCS", "上日结存|数量", false, false},
                      {"QCS_DJ", "上日结存|单价", true, true},
                      {"QCS_JE", "上日结存|金额", true, false},
                      {"J_GRS", "进仓|购入", false, false},
                      {"J_DRS", "进仓|调入", false, false},
                      {"J_ZSS", "进仓|赠送", false, false},
                      {"J_BSS", "进仓|补水", false, false},
                      {"J_HJS", "进仓|合计", false, false},
                      {"J_DJ", "进仓|单价", true, true},
                      {"J_JE", "进仓|金额", true, false},
                      {"X_LSS", "出仓|销售", false, false},
                      {"X_YJS", "出仓|月结", false, false},
                      {"X_ZSS", "出仓|赠送", false, false},
                      {"X_BSS", "出仓|补水", false, false},
                      {"X_DCS", "出仓|调出", false, false},
                      {"X_SKS", "出仓|送货", false, false},
                      {"X_XSJE", "出仓|金额", true, false},
                      {"X_SPS", "出仓|收票|数量", false, false},
                      {"X_SPJJ", "出仓|收票|均价", true, true},
                      {"X_SPJE", "出仓|收票|金额", true, false},
                      {"X_HJS", "销售成本|合计数量", false, false},
                      {"X_DJ", "销售成本|单价", true, true},
                      {"X_JE", "销售成本|金额", true, false},
                      {"X_XSZJE", "销售收入|销售总金额", true, false},
                      {"ML", "销售收入|毛利", true, false},
                      {"LR", "销售收入|利率%", true, true},
                      {"DQKC", "本日结存|数量", false, false},
                      {"DQKC_DJ", "本日结存|单价", true, true},
                      {"DQKC_JE", "本日结存|金额", true, false},
                      {"X_PYS", "盘盈", false, false},
                      {"X_PKS", "盘亏", false, false}};
    QVector<ColDef> out;
    for (const C& c : cols) {
        // Only SPCODE, SPNAME and UNIT count as text and get no number format. Fields such as
        // X_SPS begin with X and so do not match the SP prefix.
        const bool text = QByteArray(c.f).startsWith("SP") || QByteArray(c.f) == "UNIT";
        const QString fmt = text ? QString() : c.m ? money : qty;
        // Texts, unit prices and ratios get no footer sum, because adding them down the column
        // would give a figure without meaning.
        out << (c.plain ? plaincol(c.f, c.t, fmt) : sumcol(c.f, c.t, fmt));
    }
    return out;
}

// Builds the statement with bound values. Rows are found by equality with the key made from the
// two dates, so a report generated for a whole month is not found by asking for part of that
// month.
FgsQuery kccxlrquery(const KccxlrInput& in) {
    FgsQuery q;
    q.params["key"] = bbkey(in.from, in.to);
    QString where = QStringLiteral(" WHERE PCDATA = :key");
    // Class and code exclude each other, and the class wins. The class matches anywhere in LB, the
    // code only from its start: 12 finds 12, 120 and 1205 but not 312. A blank code adds no
    // condition.
    if (in.byclass) {
        where += QStringLiteral(" AND LB LIKE :lb");
        q.params["lb"] = "%" + in.lb + "%";
    } else if (!in.spcode.trimmed().isEmpty()) {
        where += QStringLiteral(" AND SPCODE LIKE :spcode");
        q.params["spcode"] = in.spcode.trimmed() + "%";
    }
    // One unit's rows are taken as stored. If the unit list is empty, the condition 1 = 0 yields
    // an empty result that still has its columns, instead of rows of units nobody chose.
    if (in.oneunit) {
        if (in.units) {
            where += QStringLiteral(" AND DH = :dh");
            q.params["dh"] = in.unit;
        } else {
            where += QStringLiteral(" AND 1 = 0");
        }
        q.sql = "SELECT * FROM QRNWZZDDATALR" + where + " ORDER BY SPCODE";
        return q;
    }
    QStringList cols{QStringLiteral("SPCODE")};
    // arg() replaces both places of %1, so QCS_DJ becomes MAX(QCS_DJ) AS QCS_DJ. Keeping the field
    // names lets the same grid columns show stored and grouped rows.
    for (const char* f : kHighest) cols << QStringLiteral("MAX(%1) AS %1").arg(f);
    for (const char* f : kSummed) cols << QStringLiteral("SUM(%1) AS %1").arg(f);
    q.sql = "SELECT " + cols.join(", ") + " FROM QRNWZZDDATALR" + where + " GROUP BY SPCODE ORDER BY SPCODE";
    return q;
}

// Scales to hundredths, rounds to a whole number and scales back. With factor 1, 10 over 3 gives
// 333.33, then 333, then 3.33; 1 over 8 gives 12.5, which goes to the even 12 and so to 0.12.
// Factor 100 gives a percentage: 25 over 200 is 12.5. A zero base returns 0 instead of dividing.
double kccxlrratio(double amount, double base, double factor) {
    if (base == 0) return 0;
    return roundHalfEven(amount / base * factor * 100, 0) / 100;
}

// Goes through the rows by moving the current record, as the reads and writes here act on it. The
// totals have to be divided afresh: units with ML 10 on sales of 100 and ML 60 on 200 have rates
// of 10 and 30, but together 70 over 300 is 23.33.
void kccxlrratios(ClientDataSet& ds) {
    for (int r = 0; r < ds.recordCount(); ++r) {
        ds.setRecNo(r);
        ds.edit();
        ds.setValue("X_SPJJ", kccxlrratio(ds.value("X_SPJE").toDouble(), ds.value("X_SPS").toDouble(), 1));
        ds.setValue("LR", kccxlrratio(ds.value("ML").toDouble(), ds.value("X_XSZJE").toDouble(), 100));
        ds.post();
    }
    // Client copies only: nothing of this is ever applied.
    ds.mergeChangeLog();
    // The loop ends on the last row, so the grid is taken back to the top.
    ds.first();
}

// Creates and wires the controls but reads no data. The widgets are children of the panel, which
// deletes them with itself.
WzzdlrPanel::WzzdlrPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pan_wzzdlr");
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    box->addLayout(row);
    auto picker = [this, row](const QString& name) {
        QDateEdit* d = stockpicker(this, name);
        row->addWidget(d);
        return d;
    };
    row->addWidget(new QLabel(QStringLiteral("查询日期"), this));
    DTP_kccxlr_from = picker("DTP_kccxlr_from");
    row->addWidget(new QLabel(QStringLiteral("到"), this));
    DTP_kccxlr_to = picker("DTP_kccxlr_to");
    cb_kccxlrselect =
        named(new QCheckBox(QStringLiteral("单位选择"), this), "cb_kccxlrselect", kTagDisabledUnlessGranted);
    cb_kccxlrselect->setChecked(true);
    DBL_kccxlrselect = named(new QComboBox(this), "DBL_kccxlrselect", kTagDisabledUnlessGranted);
    DBL_kccxlrselect->setMinimumWidth(140);
    // Both radio buttons have the panel as parent, which makes them exclude each other without a
    // button group.
    rb_wzzd_spcodelr = named(new QRadioButton(QStringLiteral("代码"), this), "rb_wzzd_spcodelr");
    rb_wzzd_spcodelr->setChecked(true);
    cb_wzzd_spcode_editlr = named(new QLineEdit(this), "cb_wzzd_spcode_editlr");
    rb_wzzd_lblr = named(new QRadioButton(QStringLiteral("类别"), this), "rb_wzzd_lblr");
    cb_wzzd_lb_editlr = named(new QComboBox(this), "cb_wzzd_lb_editlr");
    // Editable, so part of a class name can be typed; the query looks for the text anywhere in LB.
    cb_wzzd_lb_editlr->setEditable(true);
    cb_wzzd_lb_editlr->addItems({"产成品", "------", "原材料", "配件类", "辅助料", "废料类", "------",
                                 "其它类", "工具类", "设备类", "------", "费用类"});
    cb_wzzd_lb_editlr->setCurrentText(QStringLiteral("产成品"));
    btnkccxlrcx = named(new QPushButton(QStringLiteral("查询"), this), "btnkccxlrcx");
    btnkccxlrprint =
        named(new QPushButton(QStringLiteral("打印"), this), "btnkccxlrprint", kTagDisabledUnlessGranted);
    btnkccxlrexcel =
        named(new QPushButton(QStringLiteral("Excel"), this), "btnkccxlrexcel", kTagDisabledUnlessGranted);
    btnkccxlrsc =
        named(new QPushButton(QStringLiteral("生成"), this), "btnkccxlrsc", kTagDisabledUnlessGranted);
    for (QWidget* w : std::initializer_list<QWidget*>{
             cb_kccxlrselect, DBL_kccxlrselect, rb_wzzd_spcodelr, cb_wzzd_spcode_editlr, rb_wzzd_lblr,
             cb_wzzd_lb_editlr, btnkccxlrcx, btnkccxlrprint, btnkccxlrexcel, btnkccxlrsc})
        row->addWidget(w);
    row->addStretch();
    DBG_kccxlr = named(new grid::QrnGrid(this), "DBG_kccxlr");
    DBG_kccxlr->setReadOnly(true);
    DBG_kccxlr->setSelectionBehavior(QAbstractItemView::SelectRows);
    designcolumns(*DBG_kccxlr, kccxlrcolumns());
    DBG_kccxlr->setFrozenColumns(3);
    bindGrid(*DBG_kccxlr, frmqrndm->CdsQrnwzzdlr);
    box->addWidget(DBG_kccxlr, 1);

    cb_wzzd_spcode_editlr->installEventFilter(this);
    cb_wzzd_lb_editlr->installEventFilter(this);
    // Enter in the code box runs this panel's query.
    connect(cb_wzzd_spcode_editlr, &QLineEdit::returnPressed, this, [this] { btnkccxlrcxClick(); });
    connect(btnkccxlrsc, &QPushButton::clicked, this, [this] { btnkccxlrscClick(); });
    connect(btnkccxlrcx, &QPushButton::clicked, this, [this] { btnkccxlrcxClick(); });
    connect(btnkccxlrprint, &QPushButton::clicked, this, [this] { btnkccxlrprintClick(); });
    connect(btnkccxlrexcel, &QPushButton::clicked, this, [this] { btnkccxlrexcelClick(); });
    // clicked arrives after the box has already changed, so a refusal sets it back to the opposite
    // of the new state. setChecked does not emit clicked, so this does not call itself again.
    connect(cb_kccxlrselect, &QCheckBox::clicked, this, [this](bool on) {
        if (rightshook(cb_kccxlrselect)) cb_kccxlrselect->setChecked(!on);
    });
    // activated comes only from a choice by the user, so filling the list in FormShow does not ask
    // the rights hook.
    connect(DBL_kccxlrselect, qOverload<int>(&QComboBox::activated), this,
            [this] { rightshook(DBL_kccxlrselect); });
}

// Entering one of the two filter boxes selects its radio button, so the query uses the box the
// operator went to last. The event is then passed on, and the box handles its focus as usual.
bool WzzdlrPanel::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (o == cb_wzzd_spcode_editlr) rb_wzzd_spcodelr->setChecked(true);
        if (o == cb_wzzd_lb_editlr) rb_wzzd_lblr->setChecked(true);
    }
    return QWidget::eventFilter(o, e);
}

// Has to run before the first query: an empty unit list makes a one-unit query return nothing, and
// the dates form the key of the stored report.
void WzzdlrPanel::FormShow() {
    applyrights(this);
    DTP_kccxlr_from->setDate(pstr_xtcs.MONTHFROM);
    DTP_kccxlr_to->setDate(pstr_xtcs.MONTHTO);
    fillunitlookup(DBL_kccxlrselect);
    frmqrndm->CdsQrnwzzdlr.setPacketRecords(-1);
}

void WzzdlrPanel::FormClose() {
    DBG_kccxlr->setFooterVisible(false);
    if (frmqrndm->CdsQrnwzzdlr.active()) frmqrndm->CdsQrnwzzdlr.close();
}

// With an empty unit list the operator's own unit is used. This matters for generating; the query
// ignores the unit in that case.
QString WzzdlrPanel::chosenUnit() const {
    if (DBL_kccxlrselect->count() == 0) return pstr_user.DH.trimmed();
    return DBL_kccxlrselect->currentData().toString().trimmed();
}

// Asks once for a single unit and a second time before running all units, since that takes long.
// Both questions come before the wait cursor is set.
void WzzdlrPanel::btnkccxlrscClick() {
    if (rightshook(btnkccxlrsc)) return;
    if (!askyesno(QStringLiteral("真的生成吗?"), kTitle)) return;
    const QString from = daytext(DTP_kccxlr_from->date());
    const QString to = daytext(DTP_kccxlr_to->date());
    QStringList units;
    QString bz;
    if (cb_kccxlrselect->isChecked()) {
        units << chosenUnit();
        // Passed for a single unit only; a run over all units leaves this field empty.
        bz = QStringLiteral("cc");
    } else {
        if (!askyesno(QStringLiteral("真的生成所有店的报表吗,要较长时间?"), kTitle)) return;
        ClientDataSet& x = frmqrndm->cds_xtcs;
        // A closed unit dataset leaves the list empty, so no unit is handed over.
        if (x.active())
            for (int r = 0; r < x.recordCount(); ++r) units << x.value(r, "DH").toString().trimmed();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    generateunits(units, {from, to, kCode, bz});
    QApplication::restoreOverrideCursor();
    // Reads with the filters now on the panel, so the freshly generated rows appear at once.
    btnkccxlrcxClick();
}

// Gathers the filters and fills the grid. The code is passed on only while its radio button is
// chosen, so text left in the box does not narrow a search by class.
void WzzdlrPanel::btnkccxlrcxClick() {
    KccxlrInput in;
    in.from = DTP_kccxlr_from->date();
    in.to = DTP_kccxlr_to->date();
    in.oneunit = cb_kccxlrselect->isChecked();
    in.units = DBL_kccxlrselect->count() > 0;
    in.unit = chosenUnit();
    in.byclass = rb_wzzd_lblr->isChecked();
    in.lb = cb_wzzd_lb_editlr->currentText();
    in.spcode = rb_wzzd_spcodelr->isChecked() ? cb_wzzd_spcode_editlr->text() : QString();
    DBG_kccxlr->setFooterVisible(true);
    ClientDataSet& ds = frmqrndm->CdsQrnwzzdlr;
    ds.setPacketRecords(-1);
    const FgsQuery q = kccxlrquery(in);
    // Only grouped rows need their ratios worked out, and only after a successful read; stored
    // rows of one unit keep the ratios they were saved with.
    if (Openwithsql(ds, q.sql, q.params) && !in.oneunit) kccxlrratios(ds);
}

void WzzdlrPanel::btnkccxlrprintClick() {
    if (rightshook(btnkccxlrprint)) return;
    // The heading uses the title of the window that hosts the panel, as the panel has no caption
    // of its own, with the period and today's date beneath it.
    printgridreport(*DBG_kccxlr, window()->windowTitle(),
                    periodline(DTP_kccxlr_from->date(), DTP_kccxlr_to->date(), QDate::currentDate(), 60),
                    true);
}

void WzzdlrPanel::btnkccxlrexcelClick() {
    if (rightshook(btnkccxlrexcel)) return;
    exportxls(*DBG_kccxlr);
}

void showkccxhzlr(const QString& caption, QWidget* parent) {
    showwzzd(kCode, caption, parent);
}

}  // namespace qrn::client
