// Delivery-slip returns.
#include "xszllist.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "customerforms.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "ldzlstatus.h"
#include "messenger.h"
#include "picklist.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportperiod.h"
#include "reportprint.h"
#include "settings.h"

namespace qrn::client {

namespace {

// Lists the delivery slips of one day that are not yet posted (RZBZ = 0), lets their returns be
// corrected in the grid, and posts them. The search fields become a SlipQueryInput, buildslipquery
// turns that into SQL with bound values, and btnjdrefreshClick opens it in the shared dataset
// CdsQrnldzlcx1. The buttons then work on those rows: fill in default returns, save, print, reopen
// a document or post the whole list. Reopening and posting end with a new query. Column widths are
// read when the form is first shown and written back once when it closes.
ClientDataSet& list() { return frmqrndm->CdsQrnldzlcx1; }

const QString kGridKey = QStringLiteral("xszllist_DBG_ldzllist");

// The columns whose widths PCGRIDCOL.INI keeps, with their defaults.
const QList<QPair<QString, int>>& storedWidths() {
    // The names are lower case because they form part of the INI key, while the grid's fields are
    // upper case, hence toUpper() where they are used. FormShow and FormClose both go through this
    // list, so a renamed entry loses its stored width.
    static const QList<QPair<QString, int>> w = {{"glhh", 50},   {"mc", 140},    {"dz", 140},   {"djhm", 65},
                                                 {"spcode", 65}, {"spname", 70}, {"jylx", 140}, {"sl", 40},
                                                 {"dj", 40},     {"je", 50},     {"ss", 50},    {"tc", 50}};
    return w;
}

// Splits a multi-line field into search values. Lines are trimmed and blank ones dropped, so a
// trailing line break adds no empty value to the IN list.
QStringList nonEmptyLines(const QString& text) {
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Collects the different non-blank values of a field in row order. The result is a copy: a pick
// list made from it does not follow later changes of the dataset.
QStringList column(ClientDataSet& ds, const char* field) {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString v = ds.value(r, QLatin1String(field)).toString().trimmed();
        if (!v.isEmpty() && !out.contains(v)) out << v;
    }
    return out;
}

}  // namespace

// Turns the search choices into one SELECT. User input goes into parameters only; the SQL text
// itself is put together from fixed pieces and generated parameter names.
SlipQuery buildslipquery(const SlipQueryInput& in) {
    SlipQuery q;
    QStringList where{QStringLiteral("RZBZ = 0")};
    // The day is required: without it the condition 1=2 makes the result empty instead of
    // returning the unposted slips of every day. The upper bound is the next day, excluded, so
    // times within the day are included.
    if (in.dayOn) {
        where << QStringLiteral("JYDATA >= :d0 AND JYDATA < :d1");
        q.params.insert(QStringLiteral("d0"), in.day);
        q.params.insert(QStringLiteral("d1"), in.day.addDays(1));
    } else {
        where << QStringLiteral("1=2");
    }
    using By = SlipQueryInput::By;
    const QString col =
        in.by == By::Card || in.by == By::Cards ? QStringLiteral("GLHH") : QStringLiteral("DJHM");
    // A blank card or slip number adds no condition and so lists the whole day. The multi-line
    // searches differ: an empty list there finds nothing, which also avoids an invalid IN ().
    if (in.by == By::Card || in.by == By::Number) {
        if (!in.text.trimmed().isEmpty()) {
            where << col + QStringLiteral(" = :f");
            q.params.insert(QStringLiteral("f"), in.text.trimmed());
        }
    } else if (in.lines.isEmpty()) {
        where << QStringLiteral("1=2");
    } else {
        QStringList marks;
        // One parameter for each line. Two card numbers give GLHH IN (:f0, :f1), with f0 and f1
        // holding the lines in the order typed.
        for (int i = 0; i < in.lines.size(); ++i) {
            marks << QStringLiteral(":f%1").arg(i);
            q.params.insert(QStringLiteral("f%1").arg(i), in.lines[i]);
        }
        where << col + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // An empty unit leaves the unit condition out.
    if (!in.unit.isEmpty()) {
        where << QStringLiteral("DH = :dh");
        q.params.insert(QStringLiteral("dh"), in.unit);
    }
    q.sql = QStringLiteral("SELECT * FROM QRNLDZL WHERE ") + where.join(QStringLiteral(" AND ")) +
            QStringLiteral(" ORDER BY JYDATA DESC, DJHM DESC");
    return q;
}

// True for a line whose product code starts with 1, whose type is one of the listed words and
// whose return count is still 0. Code 1001 with type 送货 and count 0 qualifies; code 2001, or a
// count of 2, does not. The type must match a whole word of the list after trimming. An empty HTS
// arrives here as 0 and counts as not entered.
bool needsdefaultreturn(const QString& spcode, const QString& jylx, double hts) {
    static const QStringList delivering =
        QStringLiteral("销售 送货 收票 补水 促销 自用 月结 代送 赠送 调出").split(QLatin1Char(' '));
    return spcode.trimmed().startsWith(QLatin1Char('1')) && delivering.contains(jylx.trimmed()) && hts == 0;
}

Tfrmxszllist::Tfrmxszllist(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmxszllist"));
    auto* top = new QVBoxLayout(this);
    pan_ldzljd = named(new QWidget(this), "pan_ldzljd");
    auto* lay = new QGridLayout(pan_ldzljd);
    lay->setContentsMargins(0, 0, 0, 0);

    cb_ldzldjcx = named(new QCheckBox(QStringLiteral("交易日期"), pan_ldzljd), "cb_ldzldjcx");
    cb_ldzldjcx->setChecked(true);
    DTP_djcx_from = named(dateeditor(pan_ldzljd), "DTP_djcx_from");
    rb_qrnmain_glhh = named(new QRadioButton(QStringLiteral("卡号"), pan_ldzljd), "rb_qrnmain_glhh");
    rb_qrnmain_glhh->setChecked(true);
    rb_qrnmain_djhm = named(new QRadioButton(QStringLiteral("单号"), pan_ldzljd), "rb_qrnmain_djhm");
    rb_qrnmain_glhh_mulit =
        named(new QRadioButton(QStringLiteral("多卡号查询"), pan_ldzljd), "rb_qrnmain_glhh_mulit");
    rb_qrnmain_djhm_mulit =
        named(new QRadioButton(QStringLiteral("多单号查询"), pan_ldzljd), "rb_qrnmain_djhm_mulit");
    edit_qrnmain_glhh = named(new QLineEdit(pan_ldzljd), "edit_qrnmain_glhh");
    edit_qrnmain_djhm = named(new QLineEdit(pan_ldzljd), "edit_qrnmain_djhm");
    edit_qrnmain_glhh_mulit = named(new QPlainTextEdit(pan_ldzljd), "edit_qrnmain_glhh_mulit");
    edit_qrnmain_djhm_mulit = named(new QPlainTextEdit(pan_ldzljd), "edit_qrnmain_djhm_mulit");
    for (QPlainTextEdit* e : {edit_qrnmain_glhh_mulit, edit_qrnmain_djhm_mulit}) e->setMaximumHeight(48);
    cb_dwselectcd =
        named(new QCheckBox(QStringLiteral("单位选择"), pan_ldzljd), QStringLiteral("cb_dwselectcd"), 4);
    // FormShow hides this box, but queryinput still reads it, so the tick set here is what
    // switches the unit condition on.
    cb_dwselectcd->setChecked(true);
    DBL_xtcscd = named(new QComboBox(pan_ldzljd), QStringLiteral("DBL_xtcscd"), 4);
    lay->addWidget(cb_ldzldjcx, 0, 0);
    lay->addWidget(DTP_djcx_from, 0, 1);
    lay->addWidget(rb_qrnmain_glhh, 0, 2);
    lay->addWidget(edit_qrnmain_glhh, 0, 3);
    lay->addWidget(rb_qrnmain_djhm, 0, 4);
    lay->addWidget(edit_qrnmain_djhm, 0, 5);
    lay->addWidget(rb_qrnmain_glhh_mulit, 1, 2);
    lay->addWidget(edit_qrnmain_glhh_mulit, 1, 3);
    lay->addWidget(rb_qrnmain_djhm_mulit, 1, 4);
    lay->addWidget(edit_qrnmain_djhm_mulit, 1, 5);
    lay->addWidget(cb_dwselectcd, 1, 0);
    lay->addWidget(DBL_xtcscd, 1, 1);
    auto* buttons = new QHBoxLayout;
    btnjdrefresh = addbutton(pan_ldzljd, buttons, "btnjdrefresh", "查询");
    btnjdchange = addbutton(pan_ldzljd, buttons, "btnjdchange", "修改");
    bsSkinButton1 = addbutton(pan_ldzljd, buttons, "bsSkinButton1", "默认回桶");
    bsSkinButton2 = addbutton(pan_ldzljd, buttons, "bsSkinButton2", "保存");
    btnjdprint = addbutton(pan_ldzljd, buttons, "btnjdprint", "打印");
    btnjdrz = addbutton(pan_ldzljd, buttons, "btnjdrz", "入帐");
    btnxszlxdexit = addbutton(pan_ldzljd, buttons, "btnxszlxdexit", "退出");
    buttons->addStretch(1);
    lay->addLayout(buttons, 2, 0, 1, 6);
    top->addWidget(pan_ldzljd);

    DBG_ldzllist = named(new grid::QrnGrid(this), "DBG_ldzllist");
    struct C {
        const char* f;
        const char* t;
        int w;
    };
    for (const C& c : {C{"GLHH", "客户卡号", 50},
                       C{"MC", "名称", 140},
                       C{"DZ", "地址", 140},
                       C{"SSY", "送水员", 60},
                       C{"SPCODE", "代码", 65},
                       C{"SPNAME", "品名", 70},
                       C{"JYLX", "类型", 140},
                       C{"FKFS", "结算", 50},
                       C{"SL", "数量", 40},
                       C{"DJ", "单价", 40},
                       C{"JE", "金额", 50},
                       C{"SS", "实收", 50},
                       C{"SPCODEH", "第一品牌回桶|代码", 50},
                       C{"SPNAMEH", "第一品牌回桶|品名", 70},
                       C{"HTS", "第一品牌回桶|数量", 40},
                       C{"SPCODE1", "第二品牌回桶|代码", 50},
                       C{"SPNAME1", "第二品牌回桶|品名", 70},
                       C{"SL1", "第二品牌回桶|数量", 40},
                       C{"BZ", "备注", 80},
                       C{"DJHM", "单据编号", 65},
                       C{"TC", "提成", 50}})
        DBG_ldzllist->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t)).width = c.w;
    for (const char* f : {"SL", "HTS", "SL1"})
        DBG_ldzllist->setFooter(QLatin1String(f), grid::FooterKind::Sum, "#");
    for (const char* f : {"JE", "SS", "TC"})
        DBG_ldzllist->setFooter(QLatin1String(f), grid::FooterKind::Sum, QStringLiteral("0.00"));
    DBG_ldzllist->setFooterLabel(QStringLiteral("SPNAMEH"), QStringLiteral("合计"));
    for (const char* f : {"DJ", "JE", "SS", "TC"}) DBG_ldzllist->setDisplayFormat(QLatin1String(f), "0.00");
    for (const char* f : {"SL", "HTS", "SL1"}) DBG_ldzllist->setDisplayFormat(QLatin1String(f), "#");
    // The grid is editable: typed values go into the dataset and reach the database with the save
    // button.
    DBG_ldzllist->setReadOnly(false);
    // A double click reopens the document; typing or F2 edits the cell.
    DBG_ldzllist->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    // Lets eventFilter see Enter before the grid handles it.
    DBG_ldzllist->installEventFilter(this);
    top->addWidget(DBG_ldzllist, 1);
    addescquit(this);

    connect(btnjdrefresh, &QPushButton::clicked, this, &Tfrmxszllist::btnjdrefreshClick);
    connect(btnjdchange, &QPushButton::clicked, this, &Tfrmxszllist::btnjdchangeClick);
    connect(btnjdrz, &QPushButton::clicked, this, &Tfrmxszllist::btnjdrzClick);
    connect(bsSkinButton1, &QPushButton::clicked, this, &Tfrmxszllist::bsSkinButton1Click);
    connect(btnjdprint, &QPushButton::clicked, this, &Tfrmxszllist::btnjdprintClick);
    connect(bsSkinButton2, &QPushButton::clicked, this, &Tfrmxszllist::bsSkinButton2Click);
    connect(btnxszlxdexit, &QPushButton::clicked, this, &QDialog::close);
    connect(DBG_ldzllist, &QAbstractItemView::doubleClicked, this, &Tfrmxszllist::DBG_ldzllistDblClick);
    // A title's Ctrl-click edits the column rights through the rights hook of every grid.
}

Tfrmxszllist::~Tfrmxszllist() = default;

// Sets the form up once, on the first showing or by a direct call; shown_ stops repeats. It binds
// the dataset but does not query, so slips appear after the query button is pressed.
void Tfrmxszllist::FormShow() {
    if (shown_) return;
    shown_ = true;
    if (const auto& f = customerhooks().applyright) f(this);
    installrightsclicks(this);
    // The unit choice is fixed to the data module's unit: both stay out of sight.
    cb_dwselectcd->hide();
    DBL_xtcscd->hide();
    // Falls back to today when the program's working date is not valid, so the day condition has a
    // usable value.
    DTP_djcx_from->setDate(pstr_xtcs.JYDATA.isValid() ? pstr_xtcs.JYDATA : QDate::currentDate());
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    // Without a primary screen the rectangle is empty and its width is 0, which leads to the
    // fallback width of 1024.
    if (screen.width() == 800)
        resize(800, 510);
    else
        resize(screen.width() > 0 ? screen.width() : 1024, 700);
    move(0, 38);
    for (const auto& [field, def] : storedWidths()) {
        bool ok = false;
        // A stored width counts only if it is a whole number of 0 or more; text or a negative
        // number gives the default. For djhm, a stored 80 gives 80 and a stored -5 gives 65.
        const int w = readini(kGridKey + field, QString::number(def), kGridColIni).trimmed().toInt(&ok);
        DBG_ldzllist->setFieldWidth(field.toUpper(), ok && w >= 0 ? w : def);
    }
    Tfrmqrndm& m = *frmqrndm;
    // The choices are copied from the data module's lists at this moment, so those lists must be
    // filled before the form is shown.
    setgridpicklists(*DBG_ldzllist, {{QStringLiteral("SSY"), column(m.cds_ssy, "SM")},
                                     {QStringLiteral("SPCODE"), column(m.cds_wzzdss, "SPCODE")},
                                     {QStringLiteral("SPCODEH"), column(m.cds_wzzdss, "SPCODE")},
                                     {QStringLiteral("SPCODE1"), column(m.cds_wzzdss, "SPCODE")},
                                     {QStringLiteral("SPNAMEH"), column(m.cds_wzzdss, "SPNAME")},
                                     {QStringLiteral("SPNAME1"), column(m.cds_wzzdss, "SPNAME")},
                                     {QStringLiteral("FKFS"), column(m.cds_fkfs, "SM")}});
    bindGrid(*DBG_ldzllist, list());
    drawldzlrow(list(), *DBG_ldzllist);
}

void Tfrmxszllist::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Reads the four search modes. The card number is the final branch and so also serves when none of
// the other three buttons is chosen. Only the field of the chosen mode is used; text left in the
// others has no effect.
SlipQueryInput Tfrmxszllist::queryinput() const {
    SlipQueryInput in;
    in.dayOn = cb_ldzldjcx->isChecked();
    in.day = DTP_djcx_from->date();
    using By = SlipQueryInput::By;
    if (rb_qrnmain_djhm->isChecked()) {
        in.by = By::Number;
        in.text = edit_qrnmain_djhm->text();
    } else if (rb_qrnmain_glhh_mulit->isChecked()) {
        in.by = By::Cards;
        in.lines = nonEmptyLines(edit_qrnmain_glhh_mulit->toPlainText());
    } else if (rb_qrnmain_djhm_mulit->isChecked()) {
        in.by = By::Numbers;
        in.lines = nonEmptyLines(edit_qrnmain_djhm_mulit->toPlainText());
    } else {
        in.by = By::Card;
        in.text = edit_qrnmain_glhh->text();
    }
    const ClientDataSet& units = frmqrndm->CdsQrnxtcs;
    // The unit comes from the current row of the unit dataset. If that is closed or empty, in.unit
    // stays empty.
    if (cb_dwselectcd->isChecked() && units.active() && !units.isEmpty())
        in.unit = units.value(QStringLiteral("DH")).toString().trimmed();
    return in;
}

// Runs the search and replaces the rows in the list. Cell edits not yet saved should be saved
// before, since the dataset is opened anew.
void Tfrmxszllist::btnjdrefreshClick() {
    BusyCursor busy;
    pstr_bbdm.BBDM = QStringLiteral("ldzlhd");
    DBG_ldzllist->setFooterVisible(true);
    const SlipQuery q = buildslipquery(queryinput());
    list().setPacketRecords(-1);
    Openwithsql(list(), q.sql, q.params);
}

// Goes through the lines and gives those that need it the default return, saving after each one.
// Lines with a count already entered are skipped, so pressing the button again leaves them alone.
void Tfrmxszllist::bsSkinButton1Click() {
    ClientDataSet& l = list();
    if (!l.active()) return;
    l.disableControls();
    for (int r = 0; r < l.recordCount(); ++r) {
        // setdefaultreturn works on the current row, so the cursor has to move along with the
        // loop. The controls are disabled meanwhile to keep the grid from following each step.
        l.setRecNo(r);
        if (!needsdefaultreturn(l.text(QStringLiteral("SPCODE")), l.text(QStringLiteral("JYLX")),
                                l.value(QStringLiteral("HTS")).toDouble()))
            continue;
        setdefaultreturn(l);
        // A refused save would be refused again for every further line: the pass stops at it.
        if (!savecds(l)) break;
    }
    l.enableControls();
}

void Tfrmxszllist::btnjdprintClick() {
    if (!list().active()) return;
    const QDate d = DTP_djcx_from->date();
    printgridreport(*DBG_ldzllist, windowTitle(),
                    QStringLiteral("交易日期:") + reportdate(d) + QStringLiteral("             打印日期:") +
                        reportdate(QDate::currentDate()),
                    true);
}

void Tfrmxszllist::bsSkinButton2Click() {
    ClientDataSet& l = list();
    if (!l.active()) return;
    // edit() comes first so that post() has an open edit to finish even when no cell was being
    // changed.
    l.edit();
    l.post();
    savecds(l);
}

void Tfrmxszllist::btnjdchangeClick() {
    // Set before reopen(), which remembers the code in force and restores it after the document
    // form. A double click goes to reopen() directly and keeps whatever code is set.
    pstr_bbdm.BBDM = QStringLiteral("ldzlhd");
    reopen();
}

void Tfrmxszllist::DBG_ldzllistDblClick() { reopen(); }

// Opens the document of the current line in the document form and returns to the same place in the
// list. The checks come before any shared state is changed, so a refused line leaves everything as
// it was.
void Tfrmxszllist::reopen() {
    ClientDataSet& l = list();
    if (!l.active() || l.isEmpty()) return;
    if (!mayreopenline(l)) return;
    // Loading a document sets these shared values for the document form, so this form's own are
    // kept first and put back after showxszl.
    const QString djlx = curdjlx, djlxsm = curdjlxsm;
    const int row = l.recNo();
    l.disableControls();
    // The hook is optional. Where it is set, it is called with the line's customer number before
    // the document is loaded.
    if (const auto& show = customerhooks().cxyhzl)
        show(QStringLiteral("HH = :hh"), {{QStringLiteral("hh"), l.value(QStringLiteral("HH"))}});
    loadlinedocument(l);
    const QString code = pstr_bbdm.BBDM;
    showxszl(QString(), this);
    pstr_bbdm.BBDM = code;
    curdjlx = djlx;
    curdjlxsm = djlxsm;
    btnjdrefreshClick();
    // The list may have become shorter while the document was open. With 7 rows left, an old row 7
    // is out of range (0 to 6) and the selection goes to row 6; with no rows the position is not
    // touched.
    if (l.recordCount() > 0) l.setRecNo(row < l.recordCount() ? row : l.recordCount() - 1);
    l.enableControls();
}

// Posts the documents of all listed lines and returns true if none was refused, which includes an
// empty list with nothing to do. The list is queried again before the result is shown.
bool Tfrmxszllist::btnjdrzClick() {
    ClientDataSet& l = list();
    if (!l.active() || l.isEmpty()) return true;
    int posted = 0, refused = 0;
    {
        // The inner block ends the busy cursor before the new query and the message box.
        BusyCursor busy;
        // Reads by row number, so the current row does not move. Three lines, two of one document
        // and one of another, answering yes, empty and yes give posted = 2.
        for (int r = 0; r < l.recordCount(); ++r) {
            const auto v = [&](const char* f) { return l.value(r, QLatin1String(f)).toString().trimmed(); };
            const QString answer = callchangekc(v("HH"), v("DJHM"), v("DH"), QString(), QStringLiteral("0"),
                                                QStringLiteral("0"), QStringLiteral("no"), QString(),
                                                daytext(l.value(r, QStringLiteral("JYDATA")).toDate()));
            // "" is a line whose document an earlier line of the pass posted already. A refusal is
            // shown by callchangekc; the pass goes on with the next line.
            if (answer == kResultYes)
                ++posted;
            else if (!answer.isEmpty())
                ++refused;
        }
    }
    btnjdrefreshClick();
    if (refused > 0)
        showmsg(QStringLiteral("入帐 %1 张单据, %2 张未能入帐").arg(posted).arg(refused), 5, kMsgNo);
    else
        showmsg(QStringLiteral("入帐完成, 共 %1 张单据").arg(posted), 2, kMsgYes);
    return refused == 0;
}

// Enter opens the current row for editing. Returning false lets the grid handle the key as usual
// afterwards; an empty or closed list is left alone.
bool Tfrmxszllist::eventFilter(QObject* o, QEvent* e) {
    if (o == DBG_ldzllist && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list().active() && !list().isEmpty()) {
            list().edit();
            return false;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmxszllist::closeEvent(QCloseEvent* e) {
    FormClose();
    QDialog::closeEvent(e);
}

// Esc (reject) ends the dialog without a close event: the same closing.
void Tfrmxszllist::done(int r) {
    FormClose();
    QDialog::done(r);
}

// Called from closeEvent and from done(), and closing by the window button passes through both, so
// closed_ keeps the steps from running twice. The widths come from the grid and not from the
// dataset, so they can still be read after list() is closed. The report code is cleared for
// whatever form comes next.
void Tfrmxszllist::FormClose() {
    if (!closed_) {
        closed_ = true;
        DBG_ldzllist->setFooterVisible(false);
        list().close();
        pstr_bbdm.BBDM.clear();
        for (const auto& pr : storedWidths())
            writeini(kGridKey + pr.first, QString::number(DBG_ldzllist->fieldWidth(pr.first.toUpper())),
                     kGridColIni);
    }
}

}  // namespace qrn::client
