/*
 * Builds the rights dialog and ties its widgets to the DefRight model, which does the actual work.
 * The two grids show the model's staff and rows datasets, and the grant and remove buttons, like a
 * double click in either grid, call one model method each. whichone passes the model the right to
 * edit, showing the dialog loads the staff, and picking a unit reloads the staff for it. The rows
 * dataset is closed after saving and again in the destructor, which also covers leaving without
 * saving.
 */
#include "defright.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "definevar.h"
#include "gridhelpers.h"
#include "qrndm.h"
#include "qrngrid.h"

namespace qrn::client {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

Tfrmdefright::Tfrmdefright(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmdefright"));
    setWindowTitle(QStringLiteral("权限定义"));
    auto* lay = new QGridLayout(this);
    auto* userLabel = new QLabel(QStringLiteral("用户"), this);
    DBGrid3 = new grid::QrnGrid(this);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->addColumn(QStringLiteral("DM"), QStringLiteral("代码"));
    DBGrid3->addColumn(QStringLiteral("SM"), QStringLiteral("姓名"));
    DBGrid3->setReadOnly(true);
    cb_rzdwselectcd = new QCheckBox(QStringLiteral("单位"), this);
    cb_rzdwselectcd->setObjectName(QStringLiteral("cb_rzdwselectcd"));
    cb_rzdwselectcd->setChecked(true);
    DBL_rzxtcscd = new QComboBox(this);
    DBL_rzxtcscd->setObjectName(QStringLiteral("DBL_rzxtcscd"));
    ClientDataSet& units = frmqrndm->cds_xtcs;
    // The units are read once, here: if the dataset is not open when the dialog is built, the
    // combo stays empty and unitClosed passes no unit.
    if (units.active())
        for (int r = 0; r < units.recordCount(); ++r)
            DBL_rzxtcscd->addItem(units.value(r, QStringLiteral("MCMC")).toString(),
                                  units.value(r, QStringLiteral("DH")));
    btnright = button(this, "btnright", QStringLiteral(">"));
    btnallright = button(this, "btnallright", QStringLiteral(">>"));
    btnleft = button(this, "btnleft", QStringLiteral("<"));
    btnallleft = button(this, "btnallleft", QStringLiteral("<<"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("保存"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("退出"));
    lab_userright = new QLabel(QStringLiteral("有权操作的用户"), this);
    lab_userright->setObjectName(QStringLiteral("lab_userright"));
    DBGrid2 = new grid::QrnGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);

    lay->addWidget(userLabel, 0, 0);
    lay->addWidget(DBGrid3, 1, 0);
    lay->addWidget(cb_rzdwselectcd, 2, 0);
    lay->addWidget(DBL_rzxtcscd, 3, 0);
    auto* mid = new QVBoxLayout;
    for (QPushButton* b : {btnright, btnallright, btnleft, btnallleft, BitBtn1, BitBtn2}) mid->addWidget(b);
    mid->addStretch();
    lay->addLayout(mid, 1, 1);
    lay->addWidget(lab_userright, 0, 2);
    // Spans grid rows 1 to 3, so it stands beside the staff grid, the check box and the unit
    // combo.
    lay->addWidget(DBGrid2, 1, 2, 3, 1);
    setFixedSize(760, 420);

    bindGrid(*DBGrid3, model_.staff);
    bindGrid(*DBGrid2, model_.rows);
    connect(btnright, &QPushButton::clicked, this, [this] { model_.grant(); });
    connect(DBGrid3, &QAbstractItemView::doubleClicked, this, [this] { model_.grant(); });
    connect(btnallright, &QPushButton::clicked, this, [this] { model_.grantAll(); });
    connect(btnleft, &QPushButton::clicked, this, [this] { model_.removeCurrent(); });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { model_.removeCurrent(); });
    connect(btnallleft, &QPushButton::clicked, this, [this] { model_.removeAll(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        model_.save();
        model_.rows.close();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes only from the operator's pick, so filling the combo above loads nothing. The
    // check box has no connection of its own; its state is read at the next pick.
    connect(DBL_rzxtcscd, QOverload<int>::of(&QComboBox::activated), this, [this](int) { unitClosed(); });
}

// Runs while model_ and the child grids still exist: members are destroyed next, and the QWidget
// base deletes the children after them.
Tfrmdefright::~Tfrmdefright() { model_.rows.close(); }

void Tfrmdefright::whichone(const QString& menuid, const QString& gridName, const QString& position,
                            const QString& field, const QString& mode) {
    model_.whichone(menuid, gridName, position, field, mode);
    // Asked only after the model has taken the arguments. In column mode the rows name the users
    // who may not use the column, so the label is turned round.
    if (model_.columnMode()) lab_userright->setText(QStringLiteral("无权操作的用户"));
}

void Tfrmdefright::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    model_.loadStaff();
}

// The unit counts only while the box is ticked and the combo has entries; otherwise a null string
// goes to the model. A unit stored as "01  " is passed as "01".
void Tfrmdefright::unitClosed() {
    const bool one = cb_rzdwselectcd->isChecked() && DBL_rzxtcscd->count() > 0;
    model_.loadStaffOfUnit(one ? DBL_rzxtcscd->currentData().toString().trimmed() : QString());
}

}  // namespace qrn::client
