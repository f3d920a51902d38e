/*
 * Drives three pages that list rows of an older database file and copy them into the current one.
 * Choosing a file opens it and fills the box of uploading units; until then the queries list
 * nothing. A query button turns the form's filters into an OldSelect, and the result is kept in
 * that page's Page::rows as well as shown in its grid. The upload button passes those kept rows,
 * not the grid's selection or order, to the upload functions, whose counts end up in the label
 * under the pages. Closing clears the pages before the older database is closed.
 */
#include "ldzldatauppanel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "definevar.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "ldzldataup.h"
#include "lookupbox.h"
#include "messenger.h"
#include "qrndbold.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "settings.h"

namespace qrn::client {

namespace {

const QString kPathKey = QStringLiteral("上传数据");

struct Col {
    const char* field;
    const char* title;
};

void addColumns(grid::QrnGrid* g, std::initializer_list<Col> cols) {
    for (const Col& c : cols) g->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title));
}

}  // namespace

LdzlDataupPanel::LdzlDataupPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pan_dataup"));
    Tfrmqrndm& m = *frmqrndm;
    auto* v = new QVBoxLayout(this);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("数据文件"), this));
    ed_dataupfile = named(new QLineEdit(this), "ed_dataupfile");
    row1->addWidget(ed_dataupfile, 1);
    BitBtn9 = addbutton(this, row1, "BitBtn9", "...");
    BitBtn9->setFixedWidth(BitBtn9->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    row1->addWidget(new QLabel(QStringLiteral("上传单位"), this));
    DBL_dataupold = named(new QComboBox(this), "DBL_dataupold");
    DBL_dataupold->setMinimumContentsLength(8);
    row1->addWidget(DBL_dataupold);
    row1->addWidget(new QLabel(QStringLiteral("接收单位"), this));
    DBL_dataupdw = lookupcombo(this, QStringLiteral("DBL_dataupdw"), m.cds_xtcs, QStringLiteral("MCMC"));
    DBL_dataupdw->setMinimumContentsLength(8);
    // Preselects the user's own unit as receiver. The row number is looked up as item data, and
    // the loop has no break, so of several rows with the same DH the last one wins.
    for (int r = 0; r < m.cds_xtcs.recordCount(); ++r)
        if (m.cds_xtcs.value(r, QStringLiteral("DH")).toString().trimmed() == pstr_user.DH.trimmed())
            DBL_dataupdw->setCurrentIndex(DBL_dataupdw->findData(r));
    row1->addWidget(DBL_dataupdw);
    v->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    // Both radio buttons have the same parent and so exclude each other, which is why the queries
    // ask only whether this one is checked.
    rb_dataupdate = named(new QRadioButton(QStringLiteral("交易日期:从"), this), "rb_dataupdate");
    rb_dataupdate->setChecked(true);
    dtp_dataupfrom = named(dateeditor(this), "dtp_dataupfrom");
    dtp_dataupto = named(dateeditor(this), "dtp_dataupto");
    rb_dataupcard = named(new QRadioButton(QStringLiteral("卡号"), this), "rb_dataupcard");
    ed_dataupcard = named(new QLineEdit(this), "ed_dataupcard");
    row2->addWidget(rb_dataupdate);
    row2->addWidget(dtp_dataupfrom);
    row2->addWidget(new QLabel(QStringLiteral("到"), this));
    row2->addWidget(dtp_dataupto);
    row2->addWidget(rb_dataupcard);
    row2->addWidget(ed_dataupcard);
    row2->addStretch();
    v->addLayout(row2);

    pc_dataup = named(new QTabWidget(this), "pc_dataup");
    pc_dataup->addTab(buildPage(yhzl_, "DBG_Yhzldataup", "btnyhzlcx", "btnyhzlup", &btnyhzlcx, &btnyhzlup),
                      QStringLiteral("上传客户资料"));
    pc_dataup->addTab(
        buildPage(ldzl_, "DBG_Ldzldataup", "btnldzldataupcx", "btnldzlup", &btnldzldataupcx, &btnldzlup),
        QStringLiteral("上传销售资料"));
    pc_dataup->addTab(
        buildPage(ldls_, "DBG_Ldlsdataup", "btnldlsdataupcx", "btnldlsup", &btnldlsdataupcx, &btnldlsup),
        QStringLiteral("上传来电资料"));
    v->addWidget(pc_dataup, 1);
    lab_dataup = named(new QLabel(this), "lab_dataup");
    lab_dataup->setWordWrap(true);
    v->addWidget(lab_dataup);

    DBG_Yhzldataup = yhzl_.grid;
    DBG_Ldzldataup = ldzl_.grid;
    DBG_Ldlsdataup = ldls_.grid;
    addColumns(DBG_Yhzldataup, {{"GLHH", "卡号"},
                                {"MC", "名称"},
                                {"DZ", "地址"},
                                {"DHHM", "电话号码"},
                                {"FKFS", "类别"},
                                {"KHLX", "客户类型"},
                                {"KHDATE", "开户日期"},
                                {"SSDATE", "最近送水"},
                                {"BZ", "备注"}});
    DBG_Yhzldataup->setFooterLabel(QStringLiteral("GLHH"), QStringLiteral("合计"));
    DBG_Yhzldataup->setFooter(QStringLiteral("DZ"), grid::FooterKind::Count);
    addColumns(
        DBG_Ldzldataup,
        {{"GLHH", "卡号"},   {"MC", "名称"},   {"DJHM", "单据号码"}, {"JYDATA", "日期"}, {"SPCODE", "代码"},
         {"SPNAME", "品名"}, {"SL", "数量"},   {"JE", "应收/付"},    {"SS", "实收/付"},  {"TC", "提成/收款"},
         {"JYLX", "类型"},   {"FKFS", "款项"}, {"JSR", "下单员"},    {"SSY", "送货人"},  {"BZ", "备注"},
         {"JSBZ", "送货"},   {"DHHM", "电话"}, {"TIM", ""},          {"HTS", ""},        {"SPHMFROM", ""},
         {"SHFS", ""},       {"SPHMTO", ""},   {"SPCODE1", ""},      {"ZJE", ""},        {"SL1", ""}});
    for (const char* f : {"TIM", "HTS", "SPHMFROM", "SHFS", "SPHMTO", "SPCODE1", "ZJE", "SL1"})
        DBG_Ldzldataup->setColumnVisible(QLatin1String(f), false);
    DBG_Ldzldataup->setFooterLabel(QStringLiteral("GLHH"), QStringLiteral("合计"));
    DBG_Ldzldataup->setFooter(QStringLiteral("MC"), grid::FooterKind::Count);
    DBG_Ldzldataup->setFooter(QStringLiteral("DJHM"), grid::FooterKind::Count);
    DBG_Ldzldataup->setFooter(QStringLiteral("SL"), grid::FooterKind::Sum, QStringLiteral("#"));
    for (const char* f : {"JE", "SS", "TC"})
        DBG_Ldzldataup->setFooter(QLatin1String(f), grid::FooterKind::Sum, QStringLiteral("0.00"));
    addColumns(DBG_Ldlsdataup, {{"DM", "操作员"},
                                {"DHHM", "电话号码"},
                                {"LDDATA", "日期"},
                                {"TIM", "时间"},
                                {"SM", "客户来电资料"},
                                {"DZ", "地址"}});
    DBG_Ldlsdataup->setFooterLabel(QStringLiteral("DHHM"), QStringLiteral("合计"));
    DBG_Ldlsdataup->setFooter(QStringLiteral("LDDATA"), grid::FooterKind::Count);
    DBG_Ldlsdataup->setDisplayFormat(QStringLiteral("LDDATA"), QStringLiteral("yyyy-mm-dd"));
    for (grid::QrnGrid* g : {DBG_Yhzldataup, DBG_Ldzldataup, DBG_Ldlsdataup}) g->setFooterVisible(true);

    connect(BitBtn9, &QPushButton::clicked, this, &LdzlDataupPanel::BitBtn9Click);
    connect(btnyhzlcx, &QPushButton::clicked, this, &LdzlDataupPanel::btnyhzlcxClick);
    connect(btnyhzlup, &QPushButton::clicked, this, &LdzlDataupPanel::btnyhzlupClick);
    connect(btnldzldataupcx, &QPushButton::clicked, this, &LdzlDataupPanel::btnldzldataupcxClick);
    connect(btnldzlup, &QPushButton::clicked, this, &LdzlDataupPanel::btnldzlupClick);
    connect(btnldlsdataupcx, &QPushButton::clicked, this, &LdzlDataupPanel::btnldlsdataupcxClick);
    connect(btnldlsup, &QPushButton::clicked, this, &LdzlDataupPanel::btnldlsupClick);
    // A title click sorts the customer page (Ctrl: the column rights, rights.h).
    connect(DBG_Yhzldataup, &grid::QrnGrid::titleClicked, this, [this](const QString& f) {
        if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)) sortPage(yhzl_, f);
    });
}

// Fills p with a read-only grid and its model and returns the tab's widget; the two buttons go
// back through cxOut and upOut, so the constructor can connect them afterwards.
QWidget* LdzlDataupPanel::buildPage(Page& p, const char* grid, const char* cx, const char* up,
                                    QPushButton** cxOut, QPushButton** upOut) {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    p.grid = named(new grid::QrnGrid(page), grid);
    // A view does not take ownership of its model, so the model is made a child of the grid and
    // goes with it.
    p.model = new QStandardItemModel(p.grid);
    p.grid->setModel(p.model);
    p.grid->setReadOnly(true);
    p.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(p.grid, 1);
    auto* buttons = new QHBoxLayout;
    *cxOut = addbutton(page, buttons, cx, "查询");
    *upOut = addbutton(page, buttons, up, "上传");
    buttons->addStretch();
    v->addLayout(buttons);
    return page;
}

// Restores only the path's text and does not open the older database, so a file has to be chosen
// before anything can be listed. Both dates start on the same day, JYDATA of pstr_xtcs or today
// when that is not valid.
void LdzlDataupPanel::FormShow() {
    ed_dataupfile->setText(readini(kPathKey, QString()));
    const QDate day = pstr_xtcs.JYDATA.isValid() ? pstr_xtcs.JYDATA : QDate::currentDate();
    dtp_dataupfrom->setDate(day);
    dtp_dataupto->setDate(day);
}

// Closing cds_xtcsold makes olddh() return empty again, so a query after this lists nothing until
// a file is chosen anew.
void LdzlDataupPanel::closesteps() {
    writeini(kPathKey, ed_dataupfile->text());
    for (Page* p : {&yhzl_, &ldzl_, &ldls_}) clear(*p);
    frmqrndm->cds_xtcsold.close();
    frmqrndm->CdsQrnxtcsold.close();
    DBL_dataupold->clear();
    qrndbold().close();
}

// Empty while cds_xtcsold is closed, that is, before a file was opened successfully or after
// closesteps; list() takes an empty unit as the signal to query nothing.
QString LdzlDataupPanel::olddh() const {
    if (!frmqrndm->cds_xtcsold.active()) return {};
    return pickedvalue(DBL_dataupold, frmqrndm->cds_xtcsold, QStringLiteral("DH")).toString().trimmed();
}

QString LdzlDataupPanel::receivingdh() const {
    return pickedvalue(DBL_dataupdw, frmqrndm->cds_xtcs, QStringLiteral("DH")).toString().trimmed();
}

void LdzlDataupPanel::BitBtn9Click() {
    const QFileInfo start(ed_dataupfile->text());
    QFileDialog dlg(this, QStringLiteral("打开"), start.absolutePath(),
                    QStringLiteral("数据文件 (*.db *.gdb);;所有文件 (*)"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString path = dlg.selectedFiles().first();
    ed_dataupfile->setText(path);
    // The alias names the chosen file; a file that is not there leaves the alias as it was.
    if (QFileInfo(path).isFile()) {
        writeini(QStringLiteral("wpqrn_old.engine"), QStringLiteral("SQLite"));
        writeini(QStringLiteral("wpqrn_old.file"), path);
    }
    // Closed after the alias was rewritten and before open(), so that open() starts afresh with
    // what the alias now names. The units are emptied first as well: when open() fails, olddh()
    // stays empty and the queries list nothing.
    qrndbold().close();
    frmqrndm->cds_xtcsold.close();
    frmqrndm->CdsQrnxtcsold.close();
    DBL_dataupold->clear();
    if (!qrndbold().open()) {
        lab_dataup->setText(qrndbold().lastError());
        showmsg(qrndbold().lastError(), 5, kMsgNo);
        return;
    }
    Tfrmqrndm& m = *frmqrndm;
    // The units offered come from the current database's list, not from the older file.
    m.cds_xtcsold.copyDataFrom(m.cds_xtcs);
    m.CdsQrnxtcsold.copyDataFrom(m.cds_xtcs);
    // Each item carries its row in cds_xtcsold, so box and dataset must be filled and emptied
    // together. Qt makes the first item added to an empty box current, so a unit is picked at
    // once.
    for (int r = 0; r < m.cds_xtcsold.recordCount(); ++r)
        DBL_dataupold->addItem(m.cds_xtcsold.value(r, QStringLiteral("MCMC")).toString(), r);
    lab_dataup->setText(QDir::toNativeSeparators(path));
}

// Rows, sort mark and model are emptied together: uploads read p.rows, so emptying only the grid
// would leave unseen rows to be uploaded. Removing the rows keeps the model's columns.
void LdzlDataupPanel::clear(Page& p) {
    p.rows = {};
    p.sorted.clear();
    p.model->removeRows(0, p.model->rowCount());
}

// Clears before anything else, so that a missing unit or a failed select leaves an empty page and
// not the result of an earlier query.
void LdzlDataupPanel::list(Page& p, const QString& sql, const QVariantList& params) {
    clear(p);
    if (olddh().isEmpty()) return;
    const QString e = qrndbold().select(sql, params, &p.rows);
    if (!e.isEmpty()) {
        p.rows = {};
        lab_dataup->setText(QStringLiteral("wpqrn_old: ") + e);
        showmsg(lab_dataup->text(), 5, kMsgNo);
        return;
    }
    showresultset(*p.model, p.rows);
    lab_dataup->setText(QStringLiteral("%1 行").arg(p.rows.rows.size()));
}

// A first click on a title sorts ascending, a second on the same title restores the queried order,
// and a click on another title sorts by that one: GLHH, GLHH, MC ends sorted by MC. Sorting moves
// only the model's rows; p.rows keeps the queried order, which is what makes restoring possible.
void LdzlDataupPanel::sortPage(Page& p, const QString& field) {
    // The result set's column number is used on the model too, so both must keep the same column
    // order.
    const int c = p.rows.indexOf(field);
    if (c < 0) return;
    if (p.sorted == field) {
        showresultset(*p.model, p.rows);
        p.sorted.clear();
        return;
    }
    p.model->sort(c);
    p.sorted = field;
}

void LdzlDataupPanel::btnyhzlcxClick() {
    const OldSelect q = yhzldataupquery(olddh());
    list(yhzl_, q.sql, q.params);
}

bool LdzlDataupPanel::sourceKnown() {
    QString why;
    if (!qrndbold().identity(&why).isEmpty()) return true;
    lab_dataup->setText(why);
    showmsg(why, 5, kMsgNo);
    return false;
}

// Kept and replaced rows count as success: copied 8, kept 3, skipped 0, refused 0 reports
// completion, while a single skipped row turns the message into 上传未完成.
void LdzlDataupPanel::uploaded(const QString& page, const UploadCounts& n) {
    lab_dataup->setText(page + uploadsummary(n));
    // Done only when every listed row was copied or knowingly kept.
    if (n.refused == 0 && n.skipped == 0)
        showmsg(QStringLiteral("上传完成"), 4, kMsgYes);
    else
        showmsg(QStringLiteral("上传未完成: ") + uploadsummary(n), 5, kMsgNo);
}

void LdzlDataupPanel::btnyhzlupClick() {
    if (!sourceKnown()) return;
    const UploadCounts n = uploadcustomers(yhzl_.rows, receivingdh());
    lab_dataup->setText(QStringLiteral("上传客户资料: ") + uploadsummary(n));
}

void LdzlDataupPanel::btnldzldataupcxClick() {
    const OldSelect q = ldzldataupquery(rb_dataupdate->isChecked(), dtp_dataupfrom->date(),
                                        dtp_dataupto->date(), ed_dataupcard->text().trimmed(), olddh());
    list(ldzl_, q.sql, q.params);
}

void LdzlDataupPanel::btnldzlupClick() {
    if (!sourceKnown()) return;
    // The button stays disabled during the question and the upload, so a second click cannot start
    // another run; both ways out enable it again.
    btnldzlup->setEnabled(false);
    if (earlierldzlupload(ldzl_.rows) > 0 &&
        !askyesno(QStringLiteral("重新上传吗?"), QStringLiteral("本日数据已上传"))) {
        btnldzlup->setEnabled(true);
        return;
    }
    const UploadCounts n = uploadtransactions(ldzl_.rows, receivingdh());
    // Cleared whatever the counts say, so another upload needs a new query first, which reads the
    // older rows again.
    clear(ldzl_);
    btnldzlup->setEnabled(true);
    uploaded(QStringLiteral("上传销售资料: "), n);
}

void LdzlDataupPanel::btnldlsdataupcxClick() {
    // Call records have no card filter: with the card button checked, byDate is false and the
    // query yields no rows.
    const OldSelect q =
        ldlsdataupquery(rb_dataupdate->isChecked(), dtp_dataupfrom->date(), dtp_dataupto->date(), olddh());
    list(ldls_, q.sql, q.params);
}

void LdzlDataupPanel::btnldlsupClick() {
    if (!sourceKnown()) return;
    // Customers go to the receiving unit, but the call records are stored under the user's own
    // unit. The list stays on the page; a second click finds the earlier copies and does not write
    // them again.
    const UploadCounts n = uploadcalls(ldls_.rows, receivingdh(), pstr_user.DH);
    uploaded(QStringLiteral("上传来电资料: "), n);
}

}  // namespace qrn::client
