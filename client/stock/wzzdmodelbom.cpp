/*
 * Shows the material rows of one product in a modal dialog and lets the user add, delete and save
 * them. The combo box and the grid both work on the data module's shared set CdsQrnwzzdbom, so
 * they deal with the same rows. The constructor binds them before the product's rows are loaded;
 * the first show event then runs the query for spcode_. Adding and deleting change the set, and
 * the save button hands it to savecds.
 */
#include "wzzdmodelbom.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "fieldbinder.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "qrndm.h"
#include "qrngrid.h"

namespace qrn::client {

Tfrmwzzdmodelbom::Tfrmwzzdmodelbom(const QString& spcode, const QString& spname, QWidget* parent)
    : QDialog(parent), spcode_(spcode), spname_(spname) {
    setObjectName(QStringLiteral("frmwzzdmodelbom"));
    ClientDataSet& bom = frmqrndm->CdsQrnwzzdbom;
    auto* v = new QVBoxLayout(this);
    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("材料名称"), this));
    dbl_spcodebom = new QComboBox(this);
    dbl_spcodebom->setObjectName(QStringLiteral("dbl_spcodebom"));
    binder_ = new FieldBinder(bom, this);
    binder_->bindLookup(dbl_spcodebom, QStringLiteral("SPCODEBOM"), &frmqrndm->cds_wzzdcl_gc,
                        QStringLiteral("SPCODE"), QStringLiteral("SPNAME"));
    pick->addWidget(dbl_spcodebom, 1);
    v->addLayout(pick);
    DBG_wzzdmodelbom = new grid::QrnGrid(this);
    DBG_wzzdmodelbom->setObjectName(QStringLiteral("DBG_wzzdmodelbom"));
    DBG_wzzdmodelbom->addColumn(QStringLiteral("spcodebom_drop"), QStringLiteral("材料名称"));
    DBG_wzzdmodelbom->addColumn(QStringLiteral("SL"), QStringLiteral("材料数量"));
    bindGrid(*DBG_wzzdmodelbom, bom);
    v->addWidget(DBG_wzzdmodelbom, 1);
    auto* b = new QHBoxLayout;
    btnbomadd = addbutton(this, b, "btnbomadd", "增加");
    btnbomdel = addbutton(this, b, "btnbomdel", "删除");
    btnbomsave = addbutton(this, b, "btnbomsave", "保存");
    btnbomexit = addbutton(this, b, "btnbomexit", "退出");
    v->addLayout(b);
    connect(btnbomadd, &QPushButton::clicked, this, &Tfrmwzzdmodelbom::btnbomaddClick);
    connect(btnbomdel, &QPushButton::clicked, this, &Tfrmwzzdmodelbom::btnbomdelClick);
    connect(btnbomsave, &QPushButton::clicked, this, &Tfrmwzzdmodelbom::btnbomsaveClick);
    connect(btnbomexit, &QPushButton::clicked, this, &QDialog::close);
    resize(420, 400);
}

void Tfrmwzzdmodelbom::FormShow() {
    // Qt can send a show event more than once, for instance when a minimised window is restored.
    // Running the query again would reload the set over rows that are still unsaved.
    if (shown_) return;
    shown_ = true;
    binder_->setLookupList(dbl_spcodebom, &frmqrndm->cds_wzzdcl_gc);
    Openwithsql(frmqrndm->CdsQrnwzzdbom, QStringLiteral("SELECT * FROM QRNWZZDMODELBOM WHERE SPCODE = :spcode"),
                {{QStringLiteral("spcode"), spcode_}});
}

void Tfrmwzzdmodelbom::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void Tfrmwzzdmodelbom::btnbomaddClick() {
    ClientDataSet& bom = frmqrndm->CdsQrnwzzdbom;
    // The set stays inactive when its query could not open it, and then there is nothing to append
    // to.
    if (!bom.active()) return;
    bom.append();
    // The new row takes a fresh number, this product and a quantity of 1. SPCODEBOM stays unset
    // until the user picks a material in the combo box.
    bom.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    bom.setValue(QStringLiteral("SPCODE"), spcode_);
    bom.setValue(QStringLiteral("SPNAME"), spname_);
    bom.setValue(QStringLiteral("SL"), 1);
    bom.post();
}

void Tfrmwzzdmodelbom::btnbomdelClick() {
    ClientDataSet& bom = frmqrndm->CdsQrnwzzdbom;
    if (bom.active() && !bom.isEmpty()) bom.deleteRecord();
}

void Tfrmwzzdmodelbom::btnbomsaveClick() { savecds(frmqrndm->CdsQrnwzzdbom); }

void showwzzdmodelbom(const QString& spcode, const QString& spname, QWidget* parent) {
    // exec() blocks until the dialog closes, so the form can live on the stack and its child
    // widgets go with it.
    Tfrmwzzdmodelbom form(spcode, spname, parent);
    form.setWindowTitle(spcode + spname + QStringLiteral("物料清单"));
    form.exec();
}

}  // namespace qrn::client
