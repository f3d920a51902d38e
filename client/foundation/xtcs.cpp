/*
 * Holds twelve small settings and maintenance tasks in one dialog and shows one of them at a time.
 * The constructor builds the panels hidden; the first show copies pstr_bbdm.BBDM into mode_,
 * applies the user's rights, shows the matching panel and fills its boxes. The caller must
 * therefore set BBDM before showing the dialog. The buttons then pass the typed values to helper
 * functions or the data module's datasets, and closeEvent uses mode_ again to store or release
 * what that task needs.
 */
#include "xtcs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dataaccess.h"
#include "definevar.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "passwordstore.h"
#include "qrndbold.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "rights.h"
#include "settings.h"
#include "skins.h"
#include "xtcsops.h"

namespace qrn::client {

namespace {

QPushButton* button(QWidget* p, const char* name, const QString& text) {
    return named(new QPushButton(text, p), name);
}

// The explicit hide matters: a child hidden this way stays hidden when the dialog is shown, until
// showEvent shows the one panel it wants. It also sets the state that shownPanel reads through
// isHidden.
QWidget* panel(QWidget* parent, const char* name) {
    auto* w = named(new QWidget(parent), name);
    w->hide();
    return w;
}

const QString kRemoteAssist = QStringLiteral("远程协助");

}  // namespace

// The title bar has no close button, so Escape and the panels' own exit buttons close the form.
Tfrmxtcs::Tfrmxtcs(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmxtcs"));
    setWindowTitle(QStringLiteral("水店资料"));
    buildPanels();
    auto* esc = new QAction(QStringLiteral("退出"), this);
    esc->setObjectName(QStringLiteral("N3"));
    esc->setShortcut(Qt::Key_Escape);
    addAction(esc);
    connect(esc, &QAction::triggered, this, &QWidget::close);
}

Tfrmxtcs::~Tfrmxtcs() = default;

namespace {
// A password box: every character shows as "*".
void starred(QLineEdit* e) {
    e->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", which the style sheet property takes in place of the
    // platform's usual password mark.
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}
}  // namespace

// Builds the panels whatever the mode, so their member pointers are set before showEvent or a
// button handler uses them. Each control has its panel as Qt parent and is deleted with it.
void Tfrmxtcs::buildPanels() {
    auto* lay = new QVBoxLayout(this);
    // Exit buttons go through QWidget::close, so closeEvent still does its work, such as storing
    // the backup path.
    const auto closer = [this](QPushButton* b) { connect(b, &QPushButton::clicked, this, &QWidget::close); };

    pan_modipassword = panel(this, "pan_modipassword");
    {
        auto* f = new QFormLayout(pan_modipassword);
        edit_oldpass = named(new QLineEdit(pan_modipassword), "edit_oldpass");
        edit_newpass = named(new QLineEdit(pan_modipassword), "edit_newpass");
        edit_renewpass = named(new QLineEdit(pan_modipassword), "edit_renewpass");
        for (QLineEdit* e : {edit_oldpass, edit_newpass, edit_renewpass}) starred(e);
        // Only the two new-password boxes are limited to 8 characters; an old password longer than
        // that can still be typed.
        edit_newpass->setMaxLength(8);
        edit_renewpass->setMaxLength(8);
        f->addRow(QStringLiteral("旧密码"), edit_oldpass);
        f->addRow(QStringLiteral("新密码"), edit_newpass);
        f->addRow(QStringLiteral("确认新密码"), edit_renewpass);
        btnpasswordsave = button(pan_modipassword, "btnpasswordsave", QStringLiteral("保存"));
        btnpasswordexit = button(pan_modipassword, "btnpasswordexit", QStringLiteral("退出"));
        f->addRow(btnpasswordsave, btnpasswordexit);
        // editingFinished comes on Return and when the box loses the focus, so a wrong old
        // password is reported before the save button is reached.
        connect(edit_oldpass, &QLineEdit::editingFinished, this, [this] {
            if (edit_oldpass->text() == pstr_user.MM) return;
            showmsg(kOldPasswordWrong, 2, kMsgNo);
            // Back into the box once the focus has moved on.
            QMetaObject::invokeMethod(
                edit_oldpass, [this] { edit_oldpass->setFocus(); }, Qt::QueuedConnection);
        });
        // setFocus has two overloads; qOverload<>() picks the one without arguments, which can
        // take this signal.
        connect(edit_oldpass, &QLineEdit::returnPressed, edit_newpass, qOverload<>(&QWidget::setFocus));
        connect(edit_newpass, &QLineEdit::returnPressed, edit_renewpass, qOverload<>(&QWidget::setFocus));
        // Return in the last box runs the check that enables the save button.
        connect(edit_renewpass, &QLineEdit::returnPressed, this, &Tfrmxtcs::edit_renewpassEnter);
        connect(btnpasswordsave, &QPushButton::clicked, this, &Tfrmxtcs::btnpasswordsaveClick);
        closer(btnpasswordexit);
    }
    pan_backup = panel(this, "pan_backup");
    {
        auto* f = new QFormLayout(pan_backup);
        edit_path = named(new QLineEdit(pan_backup), "edit_path");
        bsSkinButton7 = button(pan_backup, "bsSkinButton7", QStringLiteral("..."));
        f->addRow(QStringLiteral("备份文件夹:"), edit_path);
        Label10 = named(new QLabel(pan_backup), "Label10");
        f->addRow(bsSkinButton7, Label10);
        btnbf = button(pan_backup, "btnbf", QStringLiteral("备份"));
        // The tag is set while the panel is built, so it is in place when showEvent calls
        // applyrights on the form.
        btnbf->setProperty(kRightsTagProperty, kTagDisabledUnlessGranted);
        auto* exit = button(pan_backup, "BitBtn2", QStringLiteral("退出"));
        f->addRow(btnbf, exit);
        connect(bsSkinButton7, &QPushButton::clicked, this, &Tfrmxtcs::bsSkinButton7Click);
        connect(btnbf, &QPushButton::clicked, this, &Tfrmxtcs::btnbfClick);
        closer(exit);
    }
    // A panel of one number box and its 确定 (which carries a right) and 退出.
    const auto numberPanel = [&](QWidget* p, const QString& label, QLineEdit* edit, const char* okName,
                                 const char* exitName, void (Tfrmxtcs::*slot)()) {
        // The caller makes the number box beforehand with p as its parent. The confirm button is
        // returned so that the caller can keep it in a member; the exit button is only wired to
        // close.
        auto* f = new QFormLayout(p);
        f->addRow(label, edit);
        auto* ok = button(p, okName, QStringLiteral("确定"));
        ok->setProperty(kRightsTagProperty, kTagDisabledUnlessGranted);
        auto* exit = button(p, exitName, QStringLiteral("退出"));
        f->addRow(ok, exit);
        connect(ok, &QPushButton::clicked, this, slot);
        closer(exit);
        return ok;
    };
    pan_djbh = panel(this, "pan_djbh");
    edit_djbh = named(new QLineEdit(pan_djbh), "edit_djbh");
    btndjbhok = numberPanel(pan_djbh, QStringLiteral("单据开始号:"), edit_djbh, "btndjbhok", "BitBtn3",
                            &Tfrmxtcs::btndjbhokClick);
    pan_glhh = panel(this, "pan_glhh");
    // The 100 is just the text the box starts with. showEvent does not fill this box, unlike
    // edit_djbh.
    edit_glhh = named(new QLineEdit(QStringLiteral("100"), pan_glhh), "edit_glhh");
    btnglhhok = numberPanel(pan_glhh, QStringLiteral("客户卡号:"), edit_glhh, "btnglhhok", "bsSkinButton9",
                            &Tfrmxtcs::btnglhhokClick);
    pan_jydata = panel(this, "pan_jydata");
    {
        auto* f = new QFormLayout(pan_jydata);
        DTP_jydata = named(new QDateEdit(pan_jydata), "DTP_jydata");
        DTP_jydata->setCalendarPopup(true);
        f->addRow(QStringLiteral("设置单据日期:"), DTP_jydata);
        auto* ok = button(pan_jydata, "BitBtn1", QStringLiteral("确定"));
        auto* exit = button(pan_jydata, "BitBtn6", QStringLiteral("退出"));
        f->addRow(ok, exit);
        connect(ok, &QPushButton::clicked, this, &Tfrmxtcs::BitBtn1Click);
        closer(exit);
    }
    pan_skins = panel(this, "pan_skins");
    {
        auto* f = new QFormLayout(pan_skins);
        bsSkinComboBox1 = named(new QComboBox(pan_skins), "bsSkinComboBox1");
        f->addRow(QStringLiteral("选择皮肤:"), bsSkinComboBox1);
        auto* ok = button(pan_skins, "btnskin", QStringLiteral("确定"));
        auto* exit = button(pan_skins, "BitBtn14", QStringLiteral("退出"));
        f->addRow(ok, exit);
        // activated is sent only for a choice made by the user. Filling the list and selecting the
        // current skin in showEvent therefore does not call setskin.
        connect(bsSkinComboBox1, QOverload<int>::of(&QComboBox::activated), this,
                &Tfrmxtcs::bsSkinComboBox1Change);
        // The confirm button only closes, because the skin was already set when it was chosen in
        // the list.
        closer(ok);
        closer(exit);
    }
    pan_ycxz = panel(this, "pan_ycxz");
    {
        auto* v = new QVBoxLayout(pan_ycxz);
        v->addWidget(new QLabel(
            QStringLiteral(
                "按确定打开远程协助的被协助端,\n输入任意验证码并告诉协助方,\n然后按程序中的协助按钮。"),
            pan_ycxz));
        bsSkinButton1 = button(pan_ycxz, "bsSkinButton1", QStringLiteral("确定"));
        auto* exit = button(pan_ycxz, "bsSkinButton2", QStringLiteral("退出"));
        v->addWidget(bsSkinButton1);
        v->addWidget(exit);
        connect(bsSkinButton1, &QPushButton::clicked, this, &Tfrmxtcs::bsSkinButton1Click);
        closer(exit);
    }
    pan_xtcsbz = panel(this, "pan_xtcsbz");
    {
        auto* h = new QHBoxLayout(pan_xtcsbz);
        DBG_dw = named(new grid::QrnGrid(pan_xtcsbz), "DBG_dw");
        DBG_dw->addColumn(QStringLiteral("DH"), QStringLiteral("代号"));
        DBG_dw->addColumn(QStringLiteral("MC"), QStringLiteral("名称"));
        // The grid serves to pick the row whose notes are edited; the notes themselves are changed
        // in the tabs.
        DBG_dw->setReadOnly(true);
        page_xtcsbz = named(new QTabWidget(pan_xtcsbz), "page_xtcsbz");
        // The list index is one less than the number: notes[0] is mem_bz1 and pairs with field
        // BZ1, notes[9] with BZ10. loadNotes and storeNotes rely on this order.
        for (int i = 1; i <= 10; ++i) {
            auto* m = new QPlainTextEdit(page_xtcsbz);
            m->setObjectName(QStringLiteral("mem_bz%1").arg(i));
            page_xtcsbz->addTab(m, QStringLiteral("备注%1").arg(i));
            notes << m;
        }
        auto* v = new QVBoxLayout;
        bsSkinButton3 = button(pan_xtcsbz, "bsSkinButton3", QStringLiteral("确定"));
        auto* exit = button(pan_xtcsbz, "bsSkinButton4", QStringLiteral("退出"));
        v->addWidget(bsSkinButton3);
        v->addWidget(exit);
        v->addStretch();
        h->addWidget(DBG_dw);
        // The stretch of 1 gives the tabs the spare width, while the grid and the button column
        // keep to their own.
        h->addWidget(page_xtcsbz, 1);
        h->addLayout(v);
        connect(bsSkinButton3, &QPushButton::clicked, this, &Tfrmxtcs::bsSkinButton3Click);
        closer(exit);
    }
    pan_fetion = panel(this, "pan_fetion");
    {
        auto* f = new QFormLayout(pan_fetion);
        bde_FETIONHOSTID = named(new QLineEdit(pan_fetion), "bde_FETIONHOSTID");
        bde_FETIONPASS = named(new QLineEdit(pan_fetion), "bde_FETIONPASS");
        starred(bde_FETIONPASS);
        bde_FETIONSENDID = named(new QLineEdit(pan_fetion), "bde_FETIONSENDID");
        f->addRow(QStringLiteral("短信注册账号:"), bde_FETIONHOSTID);
        f->addRow(QStringLiteral("注册账号密码:"), bde_FETIONPASS);
        f->addRow(QStringLiteral("短信接收号码:"), bde_FETIONSENDID);
        bsSkinButton5 = button(pan_fetion, "bsSkinButton5", QStringLiteral("确定"));
        auto* exit = button(pan_fetion, "bsSkinButton6", QStringLiteral("退出"));
        f->addRow(bsSkinButton5, exit);
        connect(bsSkinButton5, &QPushButton::clicked, this, &Tfrmxtcs::bsSkinButton5Click);
        closer(exit);
    }
    pan_delzl = panel(this, "pan_delzl");
    {
        auto* v = new QVBoxLayout(pan_delzl);
        // The caption is also the key: BitBtn7Click hands the ticked boxes' texts to deleteGroups,
        // so a caption must stay equal to its group's name.
        for (const QString& g : deletionGroups()) {
            auto* c = new QCheckBox(g, pan_delzl);
            delBoxes << c;
            v->addWidget(c);
        }
        BitBtn7 = button(pan_delzl, "BitBtn7", QStringLiteral("确定"));
        BitBtn7->setProperty(kRightsTagProperty, kTagDisabledUnlessGranted);
        auto* exit = button(pan_delzl, "BitBtn12", QStringLiteral("退出"));
        v->addWidget(BitBtn7);
        v->addWidget(exit);
        connect(BitBtn7, &QPushButton::clicked, this, &Tfrmxtcs::BitBtn7Click);
        closer(exit);
    }
    pan_dataupgrate = buildDataUpgrate();
    pan_dataconvert = buildDataConvert();
    // A hidden panel takes no room in the layout, so the one shown has the form to itself.
    // shownPanel goes through the same list, and a new panel must be added to both.
    for (QWidget* p : {pan_modipassword, pan_backup, pan_djbh, pan_glhh, pan_jydata, pan_skins, pan_ycxz,
                       pan_xtcsbz, pan_fetion, pan_delzl, pan_dataupgrate, pan_dataconvert})
        lay->addWidget(p);
}

// Tests isHidden rather than isVisible, since isVisible is false for every child while the dialog
// itself is not on screen. Gives null when the mode matched no panel.
QWidget* Tfrmxtcs::shownPanel() const {
    for (QWidget* p : {pan_modipassword, pan_backup, pan_djbh, pan_glhh, pan_jydata, pan_skins, pan_ycxz,
                       pan_xtcsbz, pan_fetion, pan_delzl, pan_dataupgrate, pan_dataconvert})
        if (!p->isHidden()) return p;
    return nullptr;
}

void Tfrmxtcs::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!mode_.isNull()) return;  // shown again after being hidden
    // From here on the mode is kept in the form, so a later change of BBDM by another window does
    // not affect what closeEvent does.
    mode_ = pstr_bbdm.BBDM;
    applyrights(this);
    DTP_jydata->setDate(pstr_xtcs.JYDATA);
    edit_dh->setText(pstr_user.DH);
    resize(343, 227);
    ClientDataSet& x = frmqrndm->CdsQrnxtcs;
    if (mode_ == QLatin1String("fetion")) {
        pan_fetion->show();
        bde_FETIONHOSTID->setText(x.text(QStringLiteral("FETIONHOSTID")));
        bde_FETIONSENDID->setText(x.text(QStringLiteral("FETIONSENDID")));
        // The password is taken from memory and not from the unit row, whose FETIONPASS field is
        // emptied by bsSkinButton5Click.
        bde_FETIONPASS->setText(pstr_xtcs.fetionpass);
    } else if (mode_ == QLatin1String("djbh")) {
        pan_djbh->show();
        edit_djbh->setText(QString::number(getnextval(QStringLiteral("gendjhm"))));
    } else if (mode_ == QLatin1String("glhh")) {
        pan_glhh->show();
    } else if (mode_ == QLatin1String("skins")) {
        pan_skins->show();
        const QString current = readini(QStringLiteral("皮肤文件"), QString()).trimmed();
        bsSkinComboBox1->addItems(skinNames());
        // findText gives -1 for a skin that is not in the list, which leaves the box without a
        // selection.
        bsSkinComboBox1->setCurrentIndex(bsSkinComboBox1->findText(current));
    } else if (mode_ == QLatin1String("jydata")) {
        pan_jydata->show();
    } else if (mode_ == QLatin1String("ycxz")) {
        pan_ycxz->show();
    } else if (mode_ == QLatin1String("delzl")) {
        pan_delzl->show();
    } else if (mode_ == QLatin1String("backup")) {
        pan_backup->show();
        edit_path->setText(setting(QStringLiteral("备份路径")));
    } else if (mode_ == QLatin1String("xtcsbz")) {
        pan_xtcsbz->show();
        resize(800, 510);
        bindGrid(*DBG_dw, x);
        // Each move to another row reloads the ten note boxes and replaces what they hold. The
        // direct call after it is needed because connecting does not report the row that is
        // already current.
        connect(&x, &ClientDataSet::currentChanged, this, &Tfrmxtcs::loadNotes);
        loadNotes();
    } else if (mode_ == QLatin1String("dataupgrate")) {
        pan_dataupgrate->show();
        resize(531, 700);
    } else if (mode_ == QLatin1String("dataconvert")) {
        pan_dataconvert->show();
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Takes the full width of the primary screen, 38 pixels below its top; 540 is the width
        // used when there is no screen to ask.
        setGeometry(0, 38, screen ? screen->geometry().width() : 540, 700);
    } else if (mode_ == QLatin1String("modipassword")) {
        pan_modipassword->show();
        // Comes after applyrights, so saving starts out disabled. edit_renewpassEnter enables it
        // once the three boxes pass the check.
        btnpasswordsave->setEnabled(false);
    }
}

// While an import runs, the first request to close only sets the stop flag and is refused, so the
// datasets are not closed under it.
void Tfrmxtcs::closeEvent(QCloseEvent* e) {
    if (converting_) {
        // An import is saving: it stops after its batch, then the form can close.
        convertStop_ = true;
        e->ignore();
        return;
    }
    frmqrndm->CdsQrntemp1.close();
    // The path is kept on each close in this mode, whether or not a backup was made.
    if (mode_ == QLatin1String("backup")) writeini(QStringLiteral("备份路径"), edit_path->text());
    // The dataset belongs to the data module and outlives this form. Without the disconnect its
    // row changes would go on calling loadNotes for as long as the closed form exists.
    if (mode_ == QLatin1String("xtcsbz")) disconnect(&frmqrndm->CdsQrnxtcs, nullptr, this, nullptr);
    if (mode_ == QLatin1String("dataupgrate")) qrndbold().close();
    QDialog::closeEvent(e);
}

// Shared by Return in the last box and by the save button. On a failure the focus goes to the box
// to be typed again: the old password, or the repeated new one.
bool Tfrmxtcs::passwordBoxesAgree() {
    switch (checkPasswordChange(edit_oldpass->text(), edit_newpass->text(), edit_renewpass->text())) {
        case PasswordCheck::OldWrong:
            showmsg(kOldPasswordWrong, 2, kMsgNo);
            edit_oldpass->setFocus();
            return false;
        case PasswordCheck::NewDiffers:
            edit_renewpass->setFocus();
            showmsg(kPasswordsDiffer, 2, kMsgNo);
            return false;
        case PasswordCheck::Ok:
            break;
    }
    return true;
}

void Tfrmxtcs::edit_renewpassEnter() {
    if (!passwordBoxesAgree()) return;
    btnpasswordsave->setEnabled(true);
    btnpasswordsave->setFocus();
}

void Tfrmxtcs::btnpasswordsaveClick() {
    // The boxes can be edited after the button was enabled, so they are checked again before
    // anything is saved.
    if (!passwordBoxesAgree()) return;
    savePassword(edit_renewpass->text());
    // Disabled again after a save; another one needs a new check through edit_renewpassEnter.
    btnpasswordsave->setEnabled(false);
}

void Tfrmxtcs::bsSkinButton7Click() {
    // The folder is one on the server's machine: it is typed, not browsed here.
    QString path = edit_path->text();
    // A cancelled query leaves the box empty instead of restoring the former path.
    edit_path->setText(messenger().inputquery(QStringLiteral("备份"), QStringLiteral("请选择路径:"), &path)
                           ? path
                           : QString());
}

void Tfrmxtcs::btnbfClick() {
    setCursor(Qt::WaitCursor);
    backupTo(edit_path->text());
    unsetCursor();
}

void Tfrmxtcs::btndjbhokClick() { setDocumentCounter(edit_djbh->text()); }

void Tfrmxtcs::btnglhhokClick() { setCardCounter(edit_glhh->text()); }

// Changes the date in memory and writes nothing to the database here. The exit button leaves the
// date as it was.
void Tfrmxtcs::BitBtn1Click() {
    pstr_xtcs.JYDATA = DTP_jydata->date();
    close();
}

void Tfrmxtcs::bsSkinComboBox1Change() {
    const QString name = bsSkinComboBox1->currentText();
    // appdir must end with a separator: for a skin named "blue" the path is appdir +
    // "skins/blue/skin.ini".
    setskin(appdir + QStringLiteral("skins/") + name + QStringLiteral("/skin.ini"), name);
}

// The form is closed first, and after that only appdir and locals are used, no member. The helper
// is started detached, so it keeps running when this program ends.
void Tfrmxtcs::bsSkinButton1Click() {
    close();
    const QString program = appdir + kRemoteAssist;
    if (QFile::exists(program))
        QProcess::startDetached(program, {});
    else
        showmsg(program + QStringLiteral("文件不存在"), 2, kMsgNo);
}

void Tfrmxtcs::loadNotes() {
    const ClientDataSet& x = frmqrndm->CdsQrnxtcs;
    // Index 0 reads BZ1 and index 9 reads BZ10, each from the dataset's current row.
    for (int i = 0; i < notes.size(); ++i) notes[i]->setPlainText(x.text(QStringLiteral("BZ%1").arg(i + 1)));
}

void Tfrmxtcs::storeNotes() {
    ClientDataSet& x = frmqrndm->CdsQrnxtcs;
    for (int i = 0; i < notes.size(); ++i) {
        const QString f = QStringLiteral("BZ%1").arg(i + 1);
        // Only fields whose text differs are set, so untouched notes do not count as changes to
        // the row.
        if (x.text(f) != notes[i]->toPlainText()) x.setValue(f, notes[i]->toPlainText());
    }
    x.post();
}

void Tfrmxtcs::bsSkinButton3Click() {
    // The boxes are not bound to the dataset. Their text must be copied into the row and posted
    // before savecds, or the edits would not be saved.
    storeNotes();
    savecds(frmqrndm->CdsQrnxtcs);
}

// The order matters: the password is stored first, and when that fails neither the unit row nor
// the values in memory are touched, so the old account stays in use as a whole.
void Tfrmxtcs::bsSkinButton5Click() {
    ClientDataSet& x = frmqrndm->CdsQrnxtcs;
    const QString pw = bde_FETIONPASS->text();
    // The password goes to this station's protected store; the unit row keeps none in the clear.
    if (!storeSmsPassword(pw)) {
        showmsg(kSmsPasswordNotStored, 2, kMsgNo);
        return;
    }
    x.setValue(QStringLiteral("FETIONHOSTID"), bde_FETIONHOSTID->text());
    x.setValue(QStringLiteral("FETIONSENDID"), bde_FETIONSENDID->text());
    // Empties a password still present in the row. An already empty field is left alone and so not
    // marked as changed.
    if (!x.text(QStringLiteral("FETIONPASS")).isEmpty()) x.setValue(QStringLiteral("FETIONPASS"), QString());
    x.post();
    savecds(x);
    x.edit();
    // The values in memory are replaced last, so the running program uses the new account without
    // reading the unit row again.
    pstr_xtcs.fetionhostid = bde_FETIONHOSTID->text();
    pstr_xtcs.fetionsendid = bde_FETIONSENDID->text();
    pstr_xtcs.fetionpass = pw;
}

void Tfrmxtcs::BitBtn7Click() {
    QStringList ticked;
    for (QCheckBox* c : delBoxes)
        if (c->isChecked()) ticked << c->text();
    // With no box ticked deleteGroups gets an empty list. Its answer is shown only when it has at
    // least one line.
    const QStringList lines = deleteGroups(ticked);
    if (!lines.isEmpty()) showmsg(lines.join(QLatin1Char('\n')), 5, kMsgCaution);
}

}  // namespace qrn::client
