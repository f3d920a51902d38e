/*
 * Shows the login window and passes what the user typed to the login logic. The constructor builds
 * the widgets, connects them and fills them from prepareLoginDialog(). Enter in the password box
 * or the OK button leads to btnokClick(), which hands the contents to pressLoginOk() and closes,
 * clears or keeps the dialog according to its outcome. While that call runs, progress texts come
 * back through setStatus().
 */
#include "frmlogin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "definevar.h"
#include "iclass_qrn.h"
#include "loginflow.h"

namespace qrn::client {

namespace {
// Returns the widget it names, so that creating, naming and storing fit in one expression.
template <typename W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
}  // namespace

// The window flags ask for a title bar without the system's close button. Cancel, or Esc as in
// other dialogs, ends the dialog as rejected.
Tfrmlogin::Tfrmlogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmlogin"));
    setWindowTitle(QStringLiteral("用户登录窗口"));

    Image1 = named(new QLabel(this), "Image1");
    Image1->setFixedSize(64, 64);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter() watches the picture's mouse events.
    Image1->installEventFilter(this);
    lab_login1 = named(new QLabel(this), "lab_login1");
    lab_login2 = named(new QLabel(this), "lab_login2");
    QFont big = lab_login2->font();
    big.setBold(true);
    lab_login2->setFont(big);
    lab_ip = named(new QLabel(QStringLiteral("服务器:"), this), "lab_ip");
    ed_ip = named(new QComboBox(this), "ed_ip");
    ed_ip->setEditable(true);
    // Stays in the box when the setup brings no hosts; otherwise the first host replaces it.
    ed_ip->setEditText(QStringLiteral("本机"));
    lab_user = named(new QLabel(QStringLiteral("用户名:"), this), "lab_user");
    ed_user = named(new QLineEdit(this), "ed_user");
    ed_user->setToolTip(QStringLiteral("管理员代码为ADMIN,员工代码如0101;新员工的初始密码由系统管理员设定"));
    lab_password = named(new QLabel(QStringLiteral("密  码:"), this), "lab_password");
    ed_password = named(new QLineEdit(this), "ed_password");
    ed_password->setEchoMode(QLineEdit::Password);
    ed_password->setToolTip(QStringLiteral("新员工的初始密码由系统管理员设定"));
    cb_password = named(new QCheckBox(QStringLiteral("记住密码"), this), "cb_password");
    lab_login = named(new QLabel(this), "lab_login");
    // Takes no room in the layout until setStatus() gives it a text.
    lab_login->hide();
    btnok = named(new QPushButton(QStringLiteral("确定"), this), "btnok");
    btncancel = named(new QPushButton(QStringLiteral("取消"), this), "btncancel");
    // Enter is handled by the boxes themselves (user box: to the password; password box: OK).
    for (QPushButton* b : {btnok, btncancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    statuspanel = named(new QLabel(this), "statuspanel");
    statuspanel->setFrameShape(QFrame::StyledPanel);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 8, 10, 4);
    grid->setVerticalSpacing(4);
    grid->addWidget(lab_login1, 0, 0, 1, 4);
    grid->addWidget(Image1, 1, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(lab_login2, 1, 1, 1, 3);
    grid->addWidget(lab_ip, 2, 1);
    grid->addWidget(ed_ip, 2, 2, 1, 2);
    grid->addWidget(lab_user, 3, 1);
    grid->addWidget(ed_user, 3, 2, 1, 2);
    grid->addWidget(lab_password, 4, 1);
    grid->addWidget(ed_password, 4, 2, 1, 2);
    grid->addWidget(cb_password, 5, 1, 1, 1);
    grid->addWidget(btnok, 5, 2);
    grid->addWidget(btncancel, 5, 3);
    grid->addWidget(lab_login, 6, 0, 1, 4);
    grid->addWidget(statuspanel, 7, 0, 1, 4);
    // Only columns 2 and 3 take extra width, so the input boxes spanning them grow while the
    // labels keep their size.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);

    // Letters of the staff code are always upper case.
    connect(ed_user, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == t.toUpper()) return;
        // setText() moves the cursor to the end, so its place is saved and restored; otherwise a
        // letter typed in the middle would throw the cursor behind the last one. setText() does
        // not emit textEdited, so this handler does not call itself.
        const int pos = ed_user->cursorPosition();
        ed_user->setText(t.toUpper());
        ed_user->setCursorPosition(pos);
    });
    // setFocus is overloaded; qOverload<> picks the form without arguments, which can serve as the
    // slot.
    connect(ed_user, &QLineEdit::returnPressed, ed_password, qOverload<>(&QWidget::setFocus));
    // Fires when Enter is pressed or the box loses the focus, not on each letter.
    connect(ed_user, &QLineEdit::editingFinished, this, [this] { rememberUser(ed_user->text()); });
    connect(ed_password, &QLineEdit::returnPressed, this, &Tfrmlogin::btnokClick);
    connect(btnok, &QPushButton::clicked, this, &Tfrmlogin::btnokClick);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);

    const LoginDialogSetup s = prepareLoginDialog();
    lab_login1->setText(s.welcome);
    lab_login2->setText(s.company);
    statuspanel->setText(s.status);
    if (!s.logo.isEmpty())
        Image1->setPixmap(QPixmap(s.logo).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (!s.hosts.isEmpty()) {
        ed_ip->addItems(s.hosts);
        ed_ip->setCurrentIndex(0);
    }
    ed_user->setText(s.user);
    cb_password->setChecked(s.remember);
    if (s.remember) ed_password->setText(s.password);
    // Hiding the server box does not empty it: btnokClick() still passes its text on.
    lab_ip->setVisible(s.showHost);
    ed_ip->setVisible(s.showHost);
}

void Tfrmlogin::showEvent(QShowEvent* e) {
    // 450 x 225 is the least size, and a larger size hint wins in each direction: a hint of 480 x
    // 210 gives 480 x 225. The size must be set before the move, which centres by rect(). On a
    // free area of 1920 x 1040 at 0, 0 a window of 450 x 225 goes to 735, 407.
    if (mainshown != 1) resize(QSize(450, 225).expandedTo(sizeHint()));
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(e);
    // With the user name remembered the operator types the password first.
    if (!ed_user->text().trimmed().isEmpty() && ed_password->isEnabled()) ed_password->setFocus();
}

bool Tfrmlogin::eventFilter(QObject* o, QEvent* e) {
    if (o == Image1 && e->type() == QEvent::MouseButtonRelease) {
        startRemoteAssistance();
        // The release is consumed here; other events go on to the base class.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmlogin::setStatus(const QString& text) {
    lab_login->setText(text);
    lab_login->setVisible(!text.isEmpty());
    // Paints at once instead of waiting for the event loop, because the text arrives from inside
    // pressLoginOk(), before btnokClick() has returned.
    lab_login->repaint();
}

void Tfrmlogin::btnokClick() {
    // The password is passed exactly as typed, and the lambda uses this dialog, which has to exist
    // until the call returns.
    const LoginOutcome o = pressLoginOk(ed_ip->currentText(), ed_user->text(), ed_password->text(),
                                        cb_password->isChecked(), [this](const QString& t) { setStatus(t); });
    switch (o) {
        case LoginOutcome::Close:
            // loginbz is shared state outside the dialog. Close by itself does not mean success:
            // the caller of exec() gets Accepted only when loginbz holds kResultYes.
            done(loginbz == kResultYes ? QDialog::Accepted : QDialog::Rejected);
            break;
        case LoginOutcome::Retry:
            // The wrong password is not left in the box to be sent again.
            ed_password->clear();
            if (ed_user->isVisible() && ed_user->isEnabled()) ed_user->setFocus();
            break;
        // The boxes keep their contents and the focus is not moved, so the user can go on from
        // there.
        case LoginOutcome::StayOpen:
            break;
    }
}

}  // namespace qrn::client
