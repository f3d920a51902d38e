// The options of the branch report panels beyond the family, and what their clicks do.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "dataaccess.h"
#include "definevar.h"
#include "frmqrnreportfgs.h"
#include "gridhelpers.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportpanel.h"

namespace qrn::client {

namespace {
// The box gets the kTagHide mark by default. A caller that wants it unmarked clears the property
// afterwards, as is done for cb_sstcssy.
QCheckBox* option(ReportPanel* p, const QString& name, const QString& caption, bool checked) {
    auto* c = new QCheckBox(caption);
    c->setChecked(checked);
    c->setProperty(kTagProperty, kTagHide);
    return p->addOption(c, name);
}
QLineEdit* edit(ReportPanel* p, const QString& name, const QString& text) {
    auto* e = new QLineEdit(text);
    e->setMaximumWidth(80);
    return p->addOption(e, name);
}
}  // namespace

// Replaces the plain click of a panel's print button with a two-entry menu. It drops every
// connection from the button to this form, so it must run after the panel's own connections are
// made; otherwise a click would print as well as open the menu.
void Tfrmqrnreportfgs::buildPrintMenu(ReportPanel* p, const QString& popPrefix) {
    p->btnprint->setProperty(kTagProperty, QVariant());
    disconnect(p->btnprint, nullptr, this, nullptr);
    auto* menu = new QMenu(p->btnprint);
    QAction* self = menu->addAction(QStringLiteral("自定义格式"));
    self->setObjectName(popPrefix + "_self");
    QAction* autoPrint = menu->addAction(QStringLiteral("自动格式"));
    autoPrint->setObjectName(popPrefix + "_auto");
    // The keyboard is read when the entry is triggered, not when the menu is built: Shift held at
    // that moment passes true to printself.
    connect(self, &QAction::triggered, this,
            [this] { printself(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(autoPrint, &QAction::triggered, this, [this] { printgrid(); });
    p->btnprint->setMenu(menu);
}

// Runs once the family's panels exist, since it looks each one up by key and adds to it. The
// handlers use clicked, which fires for the user's clicks but not for setChecked, so setting a box
// from code starts no query.
void Tfrmqrnreportfgs::buildExtras() {
    ReportPanel* spxshz = panel("spxshz");
    cb_spxshzkh = option(spxshz, "cb_spxshzkh", QStringLiteral("汇总"), false);
    for (QCheckBox* c : {spxshz->unitBox, cb_spxshzkh})
        connect(c, &QCheckBox::clicked, this, [this, spxshz, c] {
            // A true result from rightshook ends the click here, before the lookup changes or the
            // query runs; the other handlers in this function follow the same rule.
            if (rightshook(c)) return;
            // Both boxes share this handler, but the lookup follows unitBox alone: ticking
            // cb_spxshzkh only repeats the query.
            spxshz->unitLookup->setEnabled(spxshz->unitBox->isChecked());
            query();
        });

    ReportPanel* sstc = panel("sstc");
    cb_sstcssy = option(sstc, "cb_sstcssy", QStringLiteral("送水员"), true);
    cb_sstcssy->setProperty(kTagProperty, QVariant());
    dbl_sstc_ssy = sstc->addOption(new QComboBox, "dbl_sstc_ssy");
    dbl_sstc_ssy->setToolTip(QStringLiteral("送水员,维修员,驾驶员"));
    ClientDataSet& ssy = frmqrndm->cds_ssy;
    // The list is filled once, with SM shown and DM kept as the item's data. Rows that reach
    // cds_ssy later do not appear, and a closed dataset leaves the list empty.
    if (ssy.active())
        for (int r = 0; r < ssy.recordCount(); ++r)
            dbl_sstc_ssy->addItem(ssy.value(r, "SM").toString(), ssy.value(r, "DM").toString());
    cb_sstchz = option(sstc, "cb_sstchz", QStringLiteral("汇总"), false);
    connect(cb_sstchz, &QCheckBox::clicked, this, [this, sstc] {
        if (rightshook(cb_sstchz)) return;
        // The summary hides the DH and JYDATA columns and the four filter controls. Hidden
        // controls keep their values, and no query runs here, unlike the handler of the spxshz
        // boxes.
        const bool on = cb_sstchz->isChecked();
        sstc->grid->setColumnVisible("DH", !on);
        sstc->grid->setColumnVisible("JYDATA", !on);
        for (QWidget* w : {static_cast<QWidget*>(cb_sstcssy), static_cast<QWidget*>(dbl_sstc_ssy),
                           static_cast<QWidget*>(sstc->unitBox), static_cast<QWidget*>(sstc->unitLookup)})
            w->setVisible(!on);
    });
    buildPrintMenu(sstc, "pop_sstcprint");

    ReportPanel* yysr = panel("yysrrbb");
    QPushButton* yysave = yysr->addButton("btnyysrrbbsave", QStringLiteral("保存"), kTagHide);
    connect(yysave, &QPushButton::clicked, this, [this, yysave] {
        if (!rightshook(yysave)) savecds(frmqrndm->Cdsbb_yysrrbb);
    });
    connect(yysr->unitBox, &QCheckBox::clicked, this, [this, yysr] {
        if (rightshook(yysr->unitBox)) return;
        yysr->unitLookup->setEnabled(yysr->unitBox->isChecked());
        query();
    });

    ReportPanel* xj = panel("xjrbb");
    QPushButton* save = xj->addButton("btnxjrbbsave", QStringLiteral("保存"), kTagHide);
    QPushButton* lock = xj->addButton("btnwzzdlocked", QStringLiteral("加锁"), kTagDisable);
    QPushButton* unlock = xj->addButton("btnwzzdunlocked", QStringLiteral("解锁"), kTagDisable);
    img_locked = xj->addOption(new QLabel(QStringLiteral("已加锁")), "img_locked");
    // A QLabel shows either text or a pixmap, so the icon replaces the caption given above and the
    // tooltip carries the words instead.
    img_locked->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(20, 20));
    img_locked->setToolTip(QStringLiteral("已加锁"));
    img_locked->hide();
    connect(save, &QPushButton::clicked, this, &Tfrmqrnreportfgs::btnxjrbbsaveClick);
    connect(lock, &QPushButton::clicked, this, &Tfrmqrnreportfgs::btnwzzdlockedClick);
    connect(unlock, &QPushButton::clicked, this, &Tfrmqrnreportfgs::btnwzzdunlockedClick);
    connect(xj->unitBox, &QCheckBox::clicked, this, &Tfrmqrnreportfgs::cb_xjrbbselectcdClick);
    ClientDataSet* xjds = &frmqrndm->Cdsbb_xjrbb;
    xj->grid->setRowStyler([xjds](int row) {
        // The row count is read on each call, so the colours follow the last row as the data
        // changes: with 32 rows, row 31 gets them. The captured pointer requires the dataset to
        // outlive the grid's use of the styler.
        if (xjds->active() && row == xjds->recordCount() - 1) return grid::RowStyle{Qt::white, Qt::blue};
        return grid::RowStyle{};
    });

    ReportPanel* skfk = panel("skfkmx");
    rb_skfkglhh = skfk->addOption(new QRadioButton(QStringLiteral("客户卡号")), "rb_skfkglhh");
    // With auto-exclusion off, a second click clears this button, and other radio buttons beside
    // it do not affect it.
    rb_skfkglhh->setAutoExclusive(false);
    rb_skfkglhh->setProperty(kTagProperty, kTagHide);
    edit_skfkglhh = edit(skfk, "edit_skfkglhh", {});
    skfk->dropUnitChoice();

    ReportPanel* yhxs = panel("yhxshz");
    yhxs->grid->setToolTip(QStringLiteral("销售包括：调出/销售/补水/月结/自用/促销/赠送/分销/代送"));
    connect(yhxs->unitBox, &QCheckBox::clicked, this, [this, yhxs] {
        if (rightshook(yhxs->unitBox)) return;
        // Here the unit box governs btnsc as well as the lookup: both are enabled only while the
        // box is ticked.
        yhxs->btnsc->setEnabled(yhxs->unitBox->isChecked());
        yhxs->unitLookup->setEnabled(yhxs->unitBox->isChecked());
        query();
    });

    ReportPanel* yj = panel("yjkhmxb");
    cb_locked = option(yj, "cb_locked", QStringLiteral("加锁标志"), false);
    cb_fkfs = yj->addOption(new QComboBox, "cb_fkfs");
    // The first entry added to an empty list becomes the current one, so the choice starts at 所有.
    cb_fkfs->addItems(
        {QStringLiteral("所有"), QStringLiteral("现金"), QStringLiteral("月结"), QStringLiteral("水票")});
    buildPrintMenu(yj, "pop_yjkhmxbprint");
    ClientDataSet* yjds = &frmqrndm->Cdsbb_yjkhmxb;
    yj->grid->setRowStyler([yjds](int row) {
        // Each row is judged by its own LOCKED value, so locked and unlocked rows can stand in one
        // list, unlike the cash report above, where position decides.
        if (yjds->active() && yjds->value(row, "LOCKED").toInt() == 1)
            return grid::RowStyle{Qt::white, Qt::red};
        return grid::RowStyle{};
    });

    ReportPanel* dk = panel("dkhtjb");
    cb_sks = option(dk, "cb_sks", QStringLiteral("送货"), true);
    edit_sks = edit(dk, "edit_sks", QStringLiteral("100"));
    cb_mks = option(dk, "cb_mks", QStringLiteral("预收"), true);
    edit_mks = edit(dk, "edit_mks", QStringLiteral("100"));

    cb_spxsmxcxhz = option(panel("spxsmx"), "cb_spxsmxcxhz", QStringLiteral("汇总"), false);

    ReportPanel* kh = panel("khxsrmxhz");
    cb_spcode = option(kh, "cb_spcode", QStringLiteral("按商品汇总"), true);
    QPushButton* del = kh->addButton("btnkhxsrmxhz", QStringLiteral("删除"), kTagDisable);
    del->setToolTip(QStringLiteral("执行"));
    connect(del, &QPushButton::clicked, this, [del] {
        if (rightshook(del)) return;
        ClientDataSet& ds = frmqrndm->Cdsbb_khxsrmxhz;
        // deleteRecord needs a current row, so a closed or empty dataset stops here.
        if (!ds.active() || ds.isEmpty()) return;
        // Only the current row is removed, and savecds follows at once, so the deletion does not
        // wait for a separate save button.
        ds.deleteRecord();
        savecds(ds);
    });
}

}  // namespace qrn::client
