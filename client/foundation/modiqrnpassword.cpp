/*
 * Asks for an administrator's password and leaves the outcome in modipassbz for the caller to read
 * once the dialog has closed. The button and Enter both run btnokClick, which checks the text,
 * sets the flag and closes.
 */
#include "modiqrnpassword.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "messenger.h"
#include "rightsmodel.h"

namespace qrn::client {

Tfrmmodiqrnpassword::Tfrmmodiqrnpassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmmodiqrnpassword"));
    setWindowTitle(QStringLiteral("输入修改资料密码"));
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("密码："), this));
    ed_password = new QLineEdit(this);
    ed_password->setObjectName(QStringLiteral("ed_password"));
    ed_password->setEchoMode(QLineEdit::Password);
    lay->addWidget(ed_password);
    btnok = new QPushButton(QStringLiteral("确定"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    // An auto-default button would also be clicked by Enter in the edit, running btnokClick a
    // second time.
    btnok->setAutoDefault(false);
    lay->addWidget(btnok);
    connect(btnok, &QPushButton::clicked, this, &Tfrmmodiqrnpassword::btnokClick);
    connect(ed_password, &QLineEdit::returnPressed, this, &Tfrmmodiqrnpassword::btnokClick);
}

void Tfrmmodiqrnpassword::btnokClick() {
    if (verifyAdminPassword(ed_password->text())) {
        modipassbz = 1;
    } else {
        // The answer is not used; a wrong password gives 0 whichever button is pressed, and the
        // dialog closes after this one try.
        askyesno(kWrongAdminPassword, kWrongAdminCaption);
        modipassbz = 0;
    }
    close();
}

}  // namespace qrn::client
