// The 数据升级 panel of the system-parameter form: the older rows in a grid, the edition and the
// kinds to take over, and the counts of the last take-over.
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "dataaccess.h"
#include "dataupgrate.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "qrndbold.h"
#include "qrngrid.h"
#include "xtcs.h"

namespace qrn::client {

// Creates oldModel_, which both the query and the take-over work on, so it has to run before their
// handlers.
QWidget* Tfrmxtcs::buildDataUpgrate() {
    auto* pan = named(new QWidget(this), "pan_dataupgrate");
    pan->hide();
    auto* v = new QVBoxLayout(pan);
    auto* group = new QGroupBox(QStringLiteral("数据升级"), pan);
    auto* gv = new QVBoxLayout(group);
    DBG_dataupgrate = named(new grid::QrnGrid(group), "DBG_dataupgrate");
    DBG_dataupgrate->setToolTip(QStringLiteral("客户资料"));
    // Editing starts only on a double click or F2, never by typing.
    DBG_dataupgrate->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    oldModel_ = new QStandardItemModel(this);
    DBG_dataupgrate->setModel(oldModel_);
    gv->addWidget(DBG_dataupgrate);
    v->addWidget(group, 1);

    auto* row1 = new QHBoxLayout;
    rb_ver1 = named(new QRadioButton(QStringLiteral("第一版本"), pan), "rb_ver1");
    rb_ver2 = named(new QRadioButton(QStringLiteral("第二版本"), pan), "rb_ver2");
    // The shared parent makes the two editions exclusive and one is ticked from the start, so the
    // handlers test only rb_ver1 and take everything else as the second edition.
    rb_ver2->setChecked(true);
    row1->addWidget(rb_ver1);
    row1->addWidget(rb_ver2);
    cb_bzdm = named(new QCheckBox(QStringLiteral("物资编码"), pan), "cb_bzdm");
    cb_yhzl = named(new QCheckBox(QStringLiteral("客户资料"), pan), "cb_yhzl");
    cb_ldzl = named(new QCheckBox(QStringLiteral("交易资料"), pan), "cb_ldzl");
    cb_ldls = named(new QCheckBox(QStringLiteral("来电资料"), pan), "cb_ldls");
    for (QCheckBox* c : {cb_bzdm, cb_yhzl, cb_ldzl, cb_ldls}) row1->addWidget(c);
    v->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    bntdataupgraterefresh = addbutton(pan, row2, "bntdataupgraterefresh", "查询");
    bntdataupgratestart = addbutton(pan, row2, "bntdataupgratestart", "升级");
    BitBtn5 = addbutton(pan, row2, "BitBtn5", "保存", 5);
    row2->addStretch();
    v->addLayout(row2);
    lab_dataupgrate = named(new QLabel(pan), "lab_dataupgrate");
    lab_dataupgrate->setWordWrap(true);
    v->addWidget(lab_dataupgrate);
    connect(bntdataupgraterefresh, &QPushButton::clicked, this, &Tfrmxtcs::bntdataupgraterefreshClick);
    connect(bntdataupgratestart, &QPushButton::clicked, this, &Tfrmxtcs::bntdataupgratestartClick);
    connect(BitBtn5, &QPushButton::clicked, this, &Tfrmxtcs::BitBtn5Click);
    return pan;
}

// Opens the older database on first use. If that fails, the grid keeps the rows it had and the
// reason goes to the label and the message.
void Tfrmxtcs::bntdataupgraterefreshClick() {
    if (!qrndbold().isOpen() && !qrndbold().open()) {
        lab_dataupgrate->setText(qrndbold().lastError());
        showmsg(qrndbold().lastError(), 5, kMsgNo);
        return;
    }
    const schema::OldEdition e =
        rb_ver1->isChecked() ? schema::OldEdition::First : schema::OldEdition::Second;
    // With both kinds ticked the customers are loaded last and stay in the grid.
    QString sql;
    // The second assignment replaces the first, so at most one query runs. 交易资料 and 来电资料 have no
    // rows to show here: with only those ticked, sql stays empty.
    if (cb_bzdm->isChecked()) sql = dataupgrateQuery(e, false);
    if (cb_yhzl->isChecked()) sql = dataupgrateQuery(e, true);
    oldCustomers_ = cb_yhzl->isChecked();
    // Emptied before the query, so that no ticked kind, or a failed select, leaves an empty grid
    // and not the rows of another kind.
    oldModel_->clear();
    oldColumns_.clear();
    if (sql.isEmpty()) return;
    db::ResultSet rs;
    const QString err = qrndbold().select(sql, {}, &rs);
    if (!err.isEmpty()) {
        lab_dataupgrate->setText(QStringLiteral("wpqrn_old: ") + err);
        return;
    }
    // The column names are kept in the order of the model's columns, since the take-over pairs
    // them with the cells by position.
    oldColumns_ = showresultset(*oldModel_, rs);
    DBG_dataupgrate->setCurrentIndex(oldModel_->index(0, 0));
    lab_dataupgrate->setText(QStringLiteral("%1 行").arg(rs.rows.size()));
}

void Tfrmxtcs::BitBtn5Click() {
    // Focus back on the grid ends an open edit and keeps its value in the grid's rows; nothing
    // is ever written to the older database.
    DBG_dataupgrate->setFocus();
}

// Gathers the ticked kinds, and for customers also the rows as they now stand in the grid, so
// edits made there go into the take-over although the older database does not have them.
void Tfrmxtcs::bntdataupgratestartClick() {
    UpgradeOptions o;
    o.edition = rb_ver1->isChecked() ? schema::OldEdition::First : schema::OldEdition::Second;
    o.bzdm = cb_bzdm->isChecked();
    o.yhzl = cb_yhzl->isChecked();
    o.ldzl = cb_ldzl->isChecked();
    o.ldls = cb_ldls->isChecked();
    db::ResultSet grid;
    // When the grid holds goods or nothing, customers and startRow keep their defaults, and the
    // grid's rows are not passed on.
    if (oldCustomers_) {
        for (const QString& c : oldColumns_) grid.columns.append({c, QString(), 0});
        for (int r = 0; r < oldModel_->rowCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < oldColumns_.size(); ++c) row << oldModel_->index(r, c).data(Qt::EditRole);
            grid.rows << row;
        }
        // Only the address is handed over, which is why grid is declared outside this block: it
        // must live until runDataUpgrade returns.
        o.customers = &grid;
        // Counted from 0: with the cursor on the fifth row startRow is 4, and without a current
        // cell the -1 becomes 0.
        o.startRow = qMax(0, DBG_dataupgrate->currentIndex().row());
    }
    const UpgradeResult r = runDataUpgrade(o);
    // Set before the error is tested, so the summary stands in the label after a failed run too.
    lab_dataupgrate->setText(upgradeSummary(o, r));
    if (!r.error.isEmpty()) {
        showmsg(r.error, 5, kMsgNo);
        return;
    }
    // Reached only without an error. Refusals of all four kinds are added up: 2 goods and 1
    // customer give one message about 3 rows.
    const int refused = r.bzdm.refused + r.yhzl.refused + r.ldzl.refused + r.ldls.refused;
    if (refused > 0) showmsg(kSaveError + QStringLiteral("%1 行被拒绝,原因见列表").arg(refused), 5, kMsgNo);
}

}  // namespace qrn::client
