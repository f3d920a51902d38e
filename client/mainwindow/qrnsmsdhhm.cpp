/*
 * Sends a text message to one number through a small modal dialog. showqrnsmsdhhm fills in the
 * trimmed number and blocks until the dialog closes; the send button passes the number and text to
 * sendonesms as they then stand, so the user may edit both. Sending does not close the dialog; the
 * context menu's 退出 does.
 */
#include "qrnsmsdhhm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "smsobject.h"

namespace qrn::client {

Tfrmqrnsmsdhhm::Tfrmqrnsmsdhhm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnsmsdhhm"));
    auto* v = new QVBoxLayout(this);
    RecvEdit1 = new QTextEdit(this);
    RecvEdit1->setObjectName(QStringLiteral("RecvEdit1"));
    v->addWidget(RecvEdit1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("接收号码"), this));
    edit_phone = new QLineEdit(this);
    edit_phone->setObjectName(QStringLiteral("edit_phone"));
    row->addWidget(edit_phone, 1);
    btnsendmsg = new QPushButton(QStringLiteral("发送"), this);
    btnsendmsg->setObjectName(QStringLiteral("btnsendmsg"));
    row->addWidget(btnsendmsg);
    v->addLayout(row);
    connect(btnsendmsg, &QPushButton::clicked, this, &Tfrmqrnsmsdhhm::btnsendmsgClick);
    auto* quit = new QAction(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("N24"));
    connect(quit, &QAction::triggered, this, &Tfrmqrnsmsdhhm::N24Click);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(quit);
}

void Tfrmqrnsmsdhhm::FormShow() { setGeometry(517, 377, 510, 360); }

// The geometry is set before the base class handles the event, and again at each show, so an
// earlier move or resize is not kept.
void Tfrmqrnsmsdhhm::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void Tfrmqrnsmsdhhm::btnsendmsgClick() { sendonesms(edit_phone->text(), RecvEdit1->toPlainText()); }

void showqrnsmsdhhm(const QString& number, QWidget* parent) {
    // The dialog lives on the stack, so it is destroyed on return even though it has a parent.
    Tfrmqrnsmsdhhm f(parent);
    f.setWindowTitle(QStringLiteral("发送短信"));
    f.edit_phone->setText(number.trimmed());
    f.exec();
}

}  // namespace qrn::client
