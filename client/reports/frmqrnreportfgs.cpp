/*
 * Builds one hidden panel per entry of fgspanels() and, on the first show, opens the one that
 * serves the code in pstr_bbdm; from then on code_, def_ and current_ steer every action. Opening
 * sets the dates, binds the dataset to the grid and adapts titles and columns to the code. A query
 * first settles the columns that depend on the options, then collects those options into an
 * FgsQueryInput, turns it into SQL, fills the dataset and leaves row work to afterQuery(). The
 * datasets belong to frmqrndm and outlive the dialog, so closing has to shut them explicitly.
 */
#include "frmqrnreportfgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "cashjournal.h"
#include "dataaccess.h"
#include "definevar.h"
#include "exportxls.h"
#include "fgscodes.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportpanel.h"
#include "reportperiod.h"
#include "reportprint.h"

namespace qrn::client {

namespace {
// Gives the object names of a panel's unit box, unit list and label. The general pattern turns
// xjrbb into cb_xjrbbselectcd, the two spxs panels carry an extra b (cb_spxshzbselectcd), and sstc
// has names of its own.
PanelNames namesOf(const QString& key) {
    if (key == "sstc") return {"cb_sstcdw", "DBL_sstcdw", "lab_sstcselect"};
    if (key == "spxshz" || key == "spxsmx")
        return {"cb_" + key + "bselectcd", "DBL_" + key + "bselectcd", "lab_" + key + "bselectcd"};
    return {"cb_" + key + "selectcd", "DBL_" + key + "selectcd", "lab_" + key + "selectcd"};
}
}  // namespace

Tfrmqrnreportfgs::Tfrmqrnreportfgs(QWidget* parent) : QDialog(parent) {
    setObjectName("frmqrnreportfgs");
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    for (const FgsPanelDef& d : fgspanels()) {
        auto* p = new ReportPanel(d.key, namesOf(d.key), d.hint, d.key != "xjrbb", this);
        p->setColumns(fgscolumns(d.key));
        p->hide();
        // All panels share one layout. Hidden widgets take no room in it, so the single panel
        // shown later fills the form.
        box->addWidget(p, 1);
        panels_.insert(d.key, p);
        connectFamily(p);
    }
    buildExtras();
    // Under this policy Qt builds the context menu from the widget's own actions, so addAction()
    // below is all the exit entry needs.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* exitItem = new QAction(QStringLiteral("退出"), this);
    exitItem->setObjectName("N3");
    connect(exitItem, &QAction::triggered, this, &QDialog::close);
    addAction(exitItem);
}

Tfrmqrnreportfgs::~Tfrmqrnreportfgs() = default;

// The handlers act on current_ and not on p, which fits because only the current panel is ever
// shown. The two double-click drill-downs exist on their own panels only.
void Tfrmqrnreportfgs::connectFamily(ReportPanel* p) {
    connect(p->btnsc, &QPushButton::clicked, this, [this] { generate(); });
    connect(p->btncx, &QPushButton::clicked, this, [this] { query(); });
    connect(p->btnprint, &QPushButton::clicked, this, [this] { printgrid(); });
    connect(p->btnexcel, &QPushButton::clicked, this, [this] { excel(); });
    if (p->key == "yjkhmxb")
        connect(p->grid, &QAbstractItemView::doubleClicked, this, [this] { DBG_yjkhmxbDblClick(); });
    if (p->key == "dkhtjb")
        connect(p->grid, &QAbstractItemView::doubleClicked, this, [this] { DBG_dkhtjbDblClick(); });
}

void Tfrmqrnreportfgs::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can receive further show events; only the first may run the opening steps, or the
    // user's dates would be reset.
    if (!shown_) FormShow();
}

void Tfrmqrnreportfgs::FormShow() {
    shown_ = true;
    // Rights go first, because openPanel() hides or disables further controls by report code and
    // that has to stand.
    applyformrights(this);
    ReportPanel* xj = panel("xjrbb");
    xj->grid->setFooterVisible(false);
    frmqrndm->Cdsbb_xjrbb.close();
    cb_fkfs->setCurrentIndex(0);
    placereportform(this);
    code_ = pstr_bbdm.BBDM;
    // A code that no panel serves leaves def_ and current_ null. The form then opens without a
    // panel, and query(), generate(), printgrid() and excel() return at once.
    def_ = fgspanelofcode(code_);
    current_ = def_ ? panel(def_->key) : nullptr;
    if (current_) openPanel();
}

ClientDataSet* Tfrmqrnreportfgs::dataset() const { return def_ ? frmqrndm->dataset(def_->dataset) : nullptr; }

QString Tfrmqrnreportfgs::fromText() const { return daytext(current_->from->date()); }
// A panel without an end date covers one day, so its start date serves as both ends.
QString Tfrmqrnreportfgs::toText() const { return current_->to ? daytext(current_->to->date()) : fromText(); }

// Needs def_ and current_ set, which FormShow() checks. Dates come before the query at the end,
// since queryInput() reads them from the editors.
void Tfrmqrnreportfgs::openPanel() {
    ReportPanel* p = current_;
    const QString& key = def_->key;
    p->fillUnits(pstr_user.DH);
    if (key == "xjrbb") {
        p->from->setDate(QDate::currentDate());
    } else {
        p->from->setDate(pstr_xtcs.MONTHFROM);
        p->to->setDate(pstr_xtcs.MONTHTO);
    }
    if (ClientDataSet* ds = dataset()) bindGrid(*p->grid, *ds);
    // The cash journal keeps the order of its day: its titles do not sort.
    if (key == "xjrbb") disconnect(p->grid, &grid::QrnGrid::titleClicked, nullptr, nullptr);
    if (key == "spxshz") {
        // This is only the starting state: the query below sets GLHH and MC again through
        // spxshzColumns(), which also looks at the unit box.
        const bool kh = code_ == "bb_spxshzkh";
        p->grid->setColumnVisible("GLHH", kh);
        p->grid->setColumnVisible("MC", kh);
        // Hidden where it does not apply; where it does, its right decides.
        if (!kh) cb_spxshzkh->hide();
    } else if (key == "yysrrbb" && code_ == "bb_yysrrbbhz") {
        // This code lists one row per water station, so the date column gets the station title,
        // and generating, saving and the unit choice are withdrawn.
        p->grid->setTitle("JYDATA", QStringLiteral("水店名"));
        p->grid->setColumnVisible("WCJE", false);
        p->btnsc->setEnabled(false);
        p->findChild<QPushButton*>("btnyysrrbbsave")->setEnabled(false);
        p->unitBox->hide();
        p->unitLookup->hide();
        p->hint->hide();
    } else if (key == "skfkmx") {
        // The text before the bar in a title is the group heading over a block of columns. For
        // bb_zczrmx, JYDATA becomes 转出水店|日期 and FKJYDATA becomes 转入水店|日期. A code absent from this
        // table would get empty group headings.
        const QHash<QString, QPair<QString, QString>> groups = {{"bb_skfkmx", {"收卡水店", "发卡水店"}},
                                                                {"bb_zczrmx", {"转出水店", "转入水店"}},
                                                                {"bb_dcdrmx", {"调出水店", "调入水店"}},
                                                                {"bb_ctrtmx", {"出桶水店", "入桶水店"}}};
        const auto g = groups.value(code_);
        const QStringList fields{"JYDATA", "DH", "GLHH", "SL"};
        const QStringList titles{"日期", "单位", "卡号", "数量"};
        for (int i = 0; i < 4; ++i) {
            p->grid->setTitle(fields[i], g.first + "|" + titles[i]);
            p->grid->setTitle("FK" + fields[i], g.second + "|" + titles[i]);
        }
        if (code_ != "bb_skfkmx") {
            rb_skfkglhh->hide();
            edit_skfkglhh->hide();
        }
    } else if (key == "yjkhmxb" && code_ == "bb_yjkhmxbyf") {
        // The payables code reuses the receivables columns under other titles: SYWS becomes SYWSSL
        // with 上期累计应付|数量 and SYWSJE with 上期累计应付|金额.
        const char* f[][2] = {
            {"SYWS", "上期累计应付"}, {"BYXS", "本期应付"}, {"BYYS", "本期已付"}, {"LJWS", "累计应付"}};
        for (auto& x : f) {
            p->grid->setTitle(QString(x[0]) + "SL", QString(x[1]) + "|数量");
            p->grid->setTitle(QString(x[0]) + "JE", QString(x[1]) + "|金额");
        }
    } else if (key == "dkhtjb") {
        // Only the display is cut to months; the editors still hold full dates with a day.
        p->from->setDisplayFormat(QStringLiteral("yyyy年MM月"));
        p->to->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    }
    if (key == "sstc" || key == "spxsmx") setHeadings();
    p->show();
    p->grid->show();
    // sstc stays empty at opening until the user queries or generates.
    if (key != "sstc") query();
    // Column rights at opening, except on the panels that take them with every query or none.
    if (key != "skfkmx" && key != "yjkhmxb" && key != "spxsmx") applygridrights(p->grid, code_);
}

void Tfrmqrnreportfgs::setHeadings() {
    const QString sql = headingsql(code_);
    // An empty statement means the code has no slot titles to read, so the designed columns stay.
    if (sql.isEmpty()) return;
    const QVector<SlotTitle> rows = readslottitles(sql);
    current_->applyChanges(def_->key == "sstc" ? sstcheadings(code_, rows) : spxsmxheadings(code_, rows));
}

// Takes a snapshot of the options for fgsquery(). Options of other panels keep the defaults of
// FgsQueryInput, so a new option has to be read here under its panel's key.
FgsQueryInput Tfrmqrnreportfgs::queryInput() const {
    FgsQueryInput in;
    const ReportPanel* p = current_;
    in.code = code_;
    in.from = p->from->date();
    in.to = p->to ? p->to->date() : in.from;
    in.oneunit = p->unitBox->isChecked();
    const bool units = !frmqrndm->CdsQrnxtcs.isEmpty();
    // Without a unit list there is no choice to pass on: the unit stays empty, except for dkhtjb,
    // which falls back to the user's own.
    in.unit = units ? p->chosenUnit() : (def_->key == "dkhtjb" ? pstr_user.DH : QString());
    const QString& key = def_->key;
    if (key == "spxshz") in.hz = cb_spxshzkh->isChecked();
    if (key == "spxsmx") in.hz = cb_spxsmxcxhz->isChecked();
    if (key == "sstc") {
        in.hz = cb_sstchz->isChecked();
        in.byssy = cb_sstcssy->isChecked();
        in.ssyname = dbl_sstc_ssy->currentText();
        in.ssydm = dbl_sstc_ssy->currentData().toString();
    }
    if (key == "yjkhmxb") {
        in.lockedonly = cb_locked->isChecked();
        in.fkfs = cb_fkfs->currentText();
    }
    if (key == "dkhtjb") {
        in.sks = cb_sks->isChecked();
        in.sksmin = edit_sks->text().trimmed().toDouble();
        in.mks = cb_mks->isChecked();
        in.mksmin = edit_mks->text().trimmed().toDouble();
    }
    return in;
}

// A refused month range returns before the read, so the grid keeps its earlier rows. Column
// changes come before the read, and anything that needs the rows waits for afterQuery().
void Tfrmqrnreportfgs::query() {
    ReportPanel* p = current_;
    ClientDataSet* ds = dataset();
    if (!p || !ds) return;
    const QString& key = def_->key;
    p->grid->setFooterVisible(true);
    if (key == "dkhtjb") {
        const QString refusal = checkmonths(p->from->date(), p->to->date());
        if (!refusal.isEmpty()) {
            showmsg(refusal, 5, kMsgNo);
            return;
        }
        setmonthcols(p->from->date().month());
    } else if (key == "khxsrmxhz") {
        p->grid->setColumnVisible("KHLX", !cb_spcode->isChecked());
        p->grid->setColumnVisible("DHHM", !cb_spcode->isChecked());
        setdaycols();
    } else if (key == "xjrbb") {
        img_locked->hide();
    } else if (key == "spxshz") {
        // The same condition stands in afterQuery(), where it decides whether MLLL is filled.
        // Change both together, or the columns and the computed rates no longer match.
        spxshzColumns(!p->unitBox->isChecked() || (code_ == "bb_spxshzkh" && cb_spxshzkh->isChecked()));
    } else if (key == "spxsmx") {
        p->grid->setTitle("JYDATA",
                          cb_spxsmxcxhz->isChecked() ? QStringLiteral("单位") : QStringLiteral("日期"));
    }
    const FgsQuery q = fgsquery(key, queryInput());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // afterQuery() edits rows, so it runs only when the read succeeded.
    if (Openwithsql(*ds, q.sql, q.params)) afterQuery(*ds);
    QApplication::restoreOverrideCursor();
}

// Picks the columns for three forms. Over all units, the five detail columns go and the goods
// columns stay. For one unit in detail, both show. For one unit of bb_spxshzkh with cb_spxshzkh
// ticked, summary is true and allUnits false, so detail and goods columns both go and GLHH and MC
// carry the rows.
void Tfrmqrnreportfgs::spxshzColumns(bool summary) {
    grid::QrnGrid& g = *current_->grid;
    const bool allUnits = !current_->unitBox->isChecked();
    for (const char* f : {"UNIT", "CBDJ", "CBSL", "SRJJ", "SRSL"}) g.setColumnVisible(f, !summary);
    g.setColumnVisible("SPCODE", !summary || allUnits);
    g.setColumnVisible("SPNAME", !summary || allUnits);
    const bool customers = code_ == "bb_spxshzkh" && !allUnits;
    g.setColumnVisible("GLHH", customers);
    g.setColumnVisible("MC", customers);
}

void Tfrmqrnreportfgs::afterQuery(ClientDataSet& ds) {
    const QString& key = def_->key;
    grid::QrnGrid& g = *current_->grid;
    if (key == "spxshz" &&
        (!current_->unitBox->isChecked() || (code_ == "bb_spxshzkh" && cb_spxshzkh->isChecked()))) {
        // The rate is worked out for each row from its own MLJE and SRJE. Record numbers start at
        // 0, and first() brings the cursor back to the top afterwards.
        for (int r = 0; r < ds.recordCount(); ++r) {
            ds.setRecNo(r);
            ds.edit();
            ds.setValue("MLLL", marginrate(ds.value("MLJE").toDouble(), ds.value("SRJE").toDouble()));
            ds.post();
        }
        ds.first();
    } else if (key == "sstc") {
        hidezerosum(g, 3);
        // Rights come after the zero-sum hiding so that they have the last word on the columns.
        applygridrights(&g, code_);
    } else if (key == "yjkhmxb") {
        applygridrights(&g, code_);
    } else if (key == "spxsmx") {
        hidezerosum(g, 2);
    } else if (key == "yysrrbb" && code_ == "bb_yysrrbbhz") {
        sumLastDays(ds, bbkey(current_->from->date(), current_->to->date()));
    } else if (key == "xjrbb") {
        numberjournal(ds);
        // query() hid the mark before the read, so an unlocked day leaves it hidden.
        if (journallocked(ds)) img_locked->show();
    }
}

// Replaces WCJE and CZYE in each summary row with the values of that unit's last day in the
// period. A row whose MAXJYDATA is the 28th gets the figures stored for the 28th. It runs one
// query per row and uses CdsQrntemp1 as scratch space, overwriting what was there.
void Tfrmqrnreportfgs::sumLastDays(ClientDataSet& ds, const QString& key) {
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    for (int r = 0; r < ds.recordCount(); ++r) {
        ds.setRecNo(r);
        const QVariantMap params{{"key", key}, {"dh", ds.value("DH")}, {"day", ds.value("MAXJYDATA")}};
        // A failed read or a day without a row leaves the summary row as it came.
        if (!Openwithsql(
                t, "SELECT WCJE, CZYE FROM BB_YYSRRBB WHERE DATABB = :key AND DH = :dh AND JYDATA = :day",
                params) ||
            t.isEmpty())
            continue;
        ds.edit();
        ds.setValue("WCJE", t.value("WCJE"));
        ds.setValue("CZYE", t.value("CZYE"));
        ds.post();
    }
    ds.first();
}

// Lays out the month columns in the order monthorder() gives for the first month of the period.
// Each month takes two neighbouring places from 7 on: the first gets 7 and 8, the third 11 and 12.
void Tfrmqrnreportfgs::setmonthcols(int start) {
    grid::QrnGrid& g = *current_->grid;
    const QVector<int> months = monthorder(start);
    for (int i = 0; i < months.size(); ++i) {
        const QString m = QString::number(months[i]);
        g.moveFieldTo("X_SKS" + m, 7 + 2 * i);
        g.moveFieldTo("X_MKS" + m, 8 + 2 * i);
        g.setTitle("X_SKS" + m, m + QStringLiteral("月份|送货"));
        g.setTitle("X_MKS" + m, m + QStringLiteral("月份|预收"));
    }
}

void Tfrmqrnreportfgs::setdaycols() {
    grid::QrnGrid& g = *current_->grid;
    // An earlier query may have shown days outside the new period, so every day column is hidden
    // before those of the period are placed and shown.
    for (int d = 1; d <= kDayColumns; ++d) g.setColumnVisible(QStringLiteral("DAY%1").arg(d), false);
    for (const DayColumn& c : daycolumns(current_->from->date(), current_->to->date())) {
        g.moveFieldTo(c.field, c.position);
        g.setColumnVisible(c.field, true);
        g.setTitle(c.field, c.title);
    }
}

void Tfrmqrnreportfgs::printgrid() {
    ReportPanel* p = current_;
    if (!p || rightshook(p->btnprint)) return;
    QString today;
    if (def_->key == "xjrbb") {
        // The journal needs its own branch: it has a single date, while the period line below
        // reads p->to.
        if (!journalprintable(frmqrndm->Cdsbb_xjrbb)) return;
        today = reportdate(p->from->date());
    } else {
        today = periodline(p->from->date(), p->to->date(), QDate::currentDate(), def_->spaces);
    }
    printgridreport(*p->grid, windowTitle(), today, def_->landscape);
}

// Needs an open panel with both dates. Every key other than sstc prints with the monthly customer
// template.
void Tfrmqrnreportfgs::printself(bool design) {
    ReportPanel* p = current_;
    const bool sstc = def_->key == "sstc";
    const QString ver1 = QStringLiteral("统计周期:") + reportdate(p->from->date()) + QStringLiteral("至") +
                         reportdate(p->to->date());
    printtemplate(sstc ? "bb_sstc.fr3" : "bb_yjkhmxb.fr3",
                  sstc ? QStringLiteral("送水提成表") : QStringLiteral("月结客户明细表"), *dataset(), ver1,
                  reportdate(p->to->date()), windowTitle(), design);
}

void Tfrmqrnreportfgs::excel() {
    if (!current_ || rightshook(current_->btnexcel)) return;
    exportxls(*current_->grid);
}

// May run twice for one closing: QDialog::closeEvent() rejects a visible dialog, and that passes
// through done(). Each step therefore has to bear repeating.
void Tfrmqrnreportfgs::FormClose() {
    if (current_) current_->grid->setFooterVisible(false);
    frmqrndm->CdsQrnldzlcx.close();
    // The datasets of spxsmx and khxsrmxhz are left open on purpose of this test; the others are
    // closed.
    if (def_ && def_->key != "spxsmx" && def_->key != "khxsrmxhz")
        if (ClientDataSet* ds = dataset()) ds->close();
}

void Tfrmqrnreportfgs::closeEvent(QCloseEvent* e) {
    FormClose();
    QDialog::closeEvent(e);
}

void Tfrmqrnreportfgs::done(int r) {
    FormClose();
    QDialog::done(r);
}

}  // namespace qrn::client
