// The order-received notice.
#include "qrnpopsms.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "settings.h"
#include "workitems.h"

namespace qrn::client {

namespace {
// Shows an order notice in a dialog and lets the user print it or confirm its receipt. Hidden line
// edits carry the order's keys to the two click handlers. The setting read here goes along with
// the print request and decides whether confirming does anything. Both handlers end in finish()
// when they succeed, so closing() tells a handled notice from one closed through the menu.
QString noticemode() { return setting(QStringLiteral("接单后自动打印")); }
}  // namespace

Tfrmqrnpopsms::Tfrmqrnpopsms(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnpopsms"));
    setWindowTitle(QStringLiteral("特别提示"));
    auto* top = new QVBoxLayout(this);
    RecvEdit1 = new QTextEdit(this);
    RecvEdit1->setObjectName(QStringLiteral("RecvEdit1"));
    RecvEdit1->setReadOnly(true);
    top->addWidget(RecvEdit1, 1);
    auto* row = new QHBoxLayout;
    auto hidden = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->hide();
        row->addWidget(e);
        return e;
    };
    edit_xh = hidden("edit_xh");
    edit_hh = hidden("edit_hh");
    edit_glhh = hidden("edit_glhh");
    edit_djhm = hidden("edit_djhm");
    row->addStretch();
    btnpopmsgprint = new QPushButton(QStringLiteral("打印"), this);
    btnpopmsgprint->setObjectName(QStringLiteral("btnpopmsgprint"));
    btnsd = new QPushButton(QStringLiteral("收到"), this);
    btnsd->setObjectName(QStringLiteral("btnsd"));
    for (QPushButton* b : {btnpopmsgprint, btnsd}) {
        b->setAutoDefault(false);
        b->hide();
        row->addWidget(b);
    }
    top->addLayout(row);
    connect(btnpopmsgprint, &QPushButton::clicked, this, &Tfrmqrnpopsms::btnpopmsgprintClick);
    connect(btnsd, &QPushButton::clicked, this, &Tfrmqrnpopsms::btnsdClick);
    setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("退出"), this, &QDialog::close);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(mapToGlobal(at)); });
    setGeometry(517, 377, 510, 360);
}

Tfrmqrnpopsms::~Tfrmqrnpopsms() = default;

void Tfrmqrnpopsms::finish() {
    // The flag goes up before close(), so code that runs during the close already sees closing()
    // as true.
    closing_ = true;
    close();
}

void Tfrmqrnpopsms::btnpopmsgprintClick() {
    // An empty key is sent as 0, and the notice stays open when printordernotice() returns false.
    for (QLineEdit* e : {edit_hh, edit_xh, edit_djhm})
        if (e->text().isEmpty()) e->setText(QStringLiteral("0"));
    if (printordernotice(edit_xh->text(), edit_hh->text(), edit_djhm->text(), noticemode())) finish();
}

void Tfrmqrnpopsms::btnsdClick() {
    const QString mode = noticemode();
    // Only modes 2 and 4 record the receipt; with another value, such as 1, the click leaves the
    // notice open.
    if (mode != QLatin1String("2") && mode != QLatin1String("4")) return;
    markorderreceived(edit_hh->text(), edit_djhm->text());
    finish();
}

}  // namespace qrn::client
