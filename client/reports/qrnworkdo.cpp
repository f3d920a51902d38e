// The schedule reminder pop-up.
#include "qrnworkdo.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "fieldbinder.h"
#include "gridhelpers.h"
#include "ldzlstatus.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "statusbitmaps.h"

namespace qrn::client {

namespace {
// The dataset belongs to the data module, not to this dialog, so the grid, the memo, the menu
// actions and the close handling all share one set of rows. The dialog does not open it itself: it
// has to be open and filled beforehand for items to appear.
ClientDataSet& due() { return frmqrndm->CdsQrnldzlcx1; }
}  // namespace

// The callback is kept by the grid and holds ds by reference, so the dataset must outlive the
// grid. The pictures are captured by value and need no owner outside the callback.
void setworkpictures(grid::QrnGrid& grid, ClientDataSet& ds) {
    const StatusBitmaps pictures = makeStatusBitmaps();
    grid.setCellPicture([&ds, pictures](int row, const QString& field) -> QPixmap {
        // Other columns, a closed dataset and a row past the end get an empty pixmap. The closed
        // case can occur here, as closeEvent closes the dataset while the grid still exists.
        if (field.compare(QLatin1String("JSBZ"), Qt::CaseInsensitive) != 0 || !ds.active() ||
            row >= ds.recordCount())
            return {};
        const int jsbz = ds.value(row, QStringLiteral("JSBZ")).toInt();
        // JSBZ 1 and 2 have their own pictures and anything else falls through to image4. An unset
        // value converts to 0 and so looks like an open item.
        return jsbz == 1 ? pictures.image0 : jsbz == 2 ? pictures.image2 : pictures.image4;
    });
}

void buildworkgrid(grid::QrnGrid& grid, ClientDataSet& ds, const QString& dueTitle,
                   const QString& noteTitle) {
    grid.addColumn(QStringLiteral("JSBZ"), QStringLiteral("处理标志"));
    grid.addColumn(QStringLiteral("XDDATA"), dueTitle);
    grid.addColumn(QStringLiteral("TIM"), QStringLiteral("时间"));
    grid.addColumn(QStringLiteral("BZ"), noteTitle);
    // DJLXSM is added and then hidden, so the grid knows the field without displaying it.
    grid.addColumn(QStringLiteral("DJLXSM"), QStringLiteral("状态"));
    grid.setColumnVisible(QStringLiteral("DJLXSM"), false);
    grid.setDisplayFormat(QStringLiteral("XDDATA"), QStringLiteral("yyyy-mm-dd"));
    grid.setReadOnly(true);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    bindGrid(grid, ds);
    setworkpictures(grid, ds);
}

Tfrmqrnworkdo::Tfrmqrnworkdo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnworkdo"));
    auto* top = new QVBoxLayout(this);
    DBG_Ldzl = new grid::QrnGrid(this);
    DBG_Ldzl->setObjectName(QStringLiteral("DBG_Ldzl"));
    top->addWidget(DBG_Ldzl, 1);
    memo_bz = new QPlainTextEdit(this);
    memo_bz->setObjectName(QStringLiteral("memo_bz"));
    memo_bz->setMaximumHeight(70);
    top->addWidget(memo_bz);
    buildworkgrid(*DBG_Ldzl, due(), QStringLiteral("要求处理日期"), QStringLiteral("处理内容"));
    drawldzlrow(due(), *DBG_Ldzl);
    binder_ = new FieldBinder(due(), this);
    binder_->bind(memo_bz, QStringLiteral("BZ"));
    binder_->load();

    PopupMenu1 = new QMenu(this);
    QAction* know = PopupMenu1->addAction(QStringLiteral("知道了，不要提醒了。"));
    know->setObjectName(QStringLiteral("pop_know"));
    QAction* notknow = PopupMenu1->addAction(QStringLiteral("现在不处理，继续提醒。"));
    notknow->setObjectName(QStringLiteral("pop_notknow"));
    PopupMenu1->addAction(QStringLiteral("退出"), this, &QDialog::close);
    connect(know, &QAction::triggered, this, &Tfrmqrnworkdo::pop_knowClick);
    connect(notknow, &QAction::triggered, this, &Tfrmqrnworkdo::pop_notknowClick);
    // The menu is attached to the dialog and to the grid. Capturing w lets the clicked widget
    // translate its own position to the screen.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(DBG_Ldzl)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupMenu1->popup(w->mapToGlobal(at)); });
    }
    setGeometry(560, 434, 467, 303);
}

Tfrmqrnworkdo::~Tfrmqrnworkdo() = default;

// Both menu answers end here. With a closed or empty dataset there is no item to mark, so the
// click does nothing.
void Tfrmqrnworkdo::setstate(int jsbz) {
    ClientDataSet& d = due();
    if (!d.active() || d.isEmpty()) return;
    setworkstate(d, jsbz);
}

// 1 and 0 are the same JSBZ values that workitemsquery selects as done and open.
void Tfrmqrnworkdo::pop_knowClick() { setstate(1); }
void Tfrmqrnworkdo::pop_notknowClick() { setstate(0); }

// closed_ makes the dataset close once per dialog. A repeated close event therefore can't shut the
// shared dataset again after other code has reopened it.
void Tfrmqrnworkdo::closeEvent(QCloseEvent* e) {
    if (!closed_) {
        closed_ = true;
        due().close();
    }
    QDialog::closeEvent(e);
}

}  // namespace qrn::client
