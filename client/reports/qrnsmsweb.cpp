// The web SMS console.
#include "qrnsmsweb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "exportxls.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "rights.h"
#include "sessionlists.h"
#include "settings.h"
#include "smsobject.h"
#include "smsweb.h"
#include "soundplayer.h"

namespace qrn::client {

namespace {

// Finds customers, queues messages for them and sends the queue, or single texts, voice calls and
// faxes, through the SMS object. Two datasets of the data module hold the shared state: the
// customers found, and a queue that shows one customer's message history instead while cb_smsdate
// is off. Sending, dialling and account requests go through offthread(), which keeps the window
// answering; meanwhile busy_ turns other actions away and stop_ ends a batch between rows.
// FormShow fills and binds everything once, and FormClose closes the datasets and stores the local
// fields.
ClientDataSet& queue() { return frmqrndm->CdsQrnldzlcx; }
ClientDataSet& customers() { return frmqrndm->CdsQrnyhzlcx; }

const QString kEmptyMessage = QStringLiteral("信息内容为空! ");
const QString kSendFailed = QStringLiteral("发送失败! ");
const QString kWrongPassword = QStringLiteral("当前密码错误!");
const QString kOldPasswordWrong = QStringLiteral("老密码错误!");
const QString kNoDevice = QStringLiteral("无发送短信设备! ");
const QString kQueueModeOnly = QStringLiteral("只能短信日期选中状态才能操作! ");
const QString kPendingOnly = QStringLiteral("只能删除待发状态信息! ");

QLineEdit* lineedit(QWidget* parent, const char* name, const QString& text = {}) {
    auto* e = named(new QLineEdit(text, parent), name);
    return e;
}

QCheckBox* checkbox(QWidget* parent, const char* name, const char* caption, bool on = false) {
    auto* c = named(new QCheckBox(QString::fromUtf8(caption), parent), name);
    c->setChecked(on);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = named(new QPushButton(QString::fromUtf8(caption), parent), name);
    // Without this, Enter in a line edit could also press one of the dialog's buttons, while the
    // criteria fields already use Enter to start the customer search.
    b->setAutoDefault(false);
    return b;
}

// A local setting, written back on closing when the trimmed field is longer than 3 characters.
struct LocalField {
    // The key and the default are UTF-8 literals, because some keys are Chinese; both users of the
    // table convert them with fromUtf8.
    const char* key;
    const char* def;
    // A pointer to member lets the table be constant and shared: it names the field, and each form
    // applies it to itself with this->*f.field.
    QLineEdit* Tfrmqrnsmsweb::*field;
};
// FormShow loads these fields through readini and FormClose stores them through writeini, so a new
// entry here is loaded and saved without further code. The form must have created the field in its
// constructor before the first show.
const LocalField kLocalFields[] = {
    {"客服电话", "", &Tfrmqrnsmsweb::ed_kfdh},
    {"smsname", "", &Tfrmqrnsmsweb::ed_uid},
    {"hostcall", "0086", &Tfrmqrnsmsweb::ed_hostcall},
    {"caller", "0086", &Tfrmqrnsmsweb::ed_caller},
};

}  // namespace

// Builds the widgets and connects them but loads no data; that waits for FormShow, so a caller can
// still change criteria between construction and display. The widgets get a Qt parent, directly or
// through a page or group box, and are deleted with the form.
Tfrmqrnsmsweb::Tfrmqrnsmsweb(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnsmsweb"));
    setWindowTitle(QStringLiteral("短信群发"));
    auto* top = new QHBoxLayout(this);

    // Recipients.
    auto* left = new QVBoxLayout;
    auto* crit = new QGridLayout;
    cb_dw = checkbox(this, "cb_dw", "单位", true);
    // The tag has to be in place before the first show, since FormShow calls applyrights() on the
    // finished form.
    cb_dw->setProperty(kRightsTagProperty, kTagHiddenUnlessGranted);
    DBL_xtcs = named(new QComboBox(this), "DBL_xtcs");
    cb_all = checkbox(this, "cb_all", "所有", true);
    crit->addWidget(cb_dw, 0, 0);
    crit->addWidget(DBL_xtcs, 0, 1);
    crit->addWidget(cb_all, 0, 2);
    cb_glhh = checkbox(this, "cb_glhh", "卡号");
    ed_glhh = lineedit(this, "ed_glhh");
    cb_sjhm = checkbox(this, "cb_sjhm", "手机");
    ed_sjhm = lineedit(this, "ed_sjhm");
    cb_dz = checkbox(this, "cb_dz", "地址");
    ed_dz = lineedit(this, "ed_dz");
    cb_dy = checkbox(this, "cb_dy", "区域");
    DBL_dy = named(new QComboBox(this), "DBL_dy");
    cb_srrq = checkbox(this, "cb_srrq", "生日");
    ed_srrq = lineedit(this, "ed_srrq");
    ed_srrq->setPlaceholderText(QStringLiteral("mm.dd"));
    cb_vip = checkbox(this, "cb_vip", "VIP");
    cb_vipbz = named(new QComboBox(this), "cb_vipbz");
    cb_vipbz->addItems({QStringLiteral("重要客户"), QStringLiteral("一般客户")});
    cb_ls = checkbox(this, "cb_ls", "流失");
    cb_lsfs = named(new QComboBox(this), "cb_lsfs");
    // The order of these items matters: btnyhzlcxClick casts the current index straight to
    // SmsChurn, so inserting or moving an item must go together with the same change in that enum.
    cb_lsfs->addItems({QStringLiteral("超时<="), QStringLiteral("超时>="), QStringLiteral("有效<=")});
    cb_lsfs->setCurrentIndex(1);
    ed_lsts = lineedit(this, "ed_lsts", QStringLiteral("30"));
    ed_lsts->setMaximumWidth(50);
    const std::pair<QCheckBox*, QWidget*> rows[] = {{cb_glhh, ed_glhh}, {cb_sjhm, ed_sjhm},
                                                    {cb_dz, ed_dz},     {cb_dy, DBL_dy},
                                                    {cb_srrq, ed_srrq}, {cb_vip, cb_vipbz}};
    // Row 0 holds the unit, so the pairs start at 1. The six pairs fill rows 1 to 6, the churn
    // line takes row 7 and the query buttons row 8; another pair moves the later ones down by
    // itself.
    int r = 1;
    for (const auto& [cb, ed] : rows) {
        crit->addWidget(cb, r, 0);
        crit->addWidget(ed, r++, 1, 1, 2);
    }
    crit->addWidget(cb_ls, r, 0);
    auto* churn = new QHBoxLayout;
    churn->addWidget(cb_lsfs);
    churn->addWidget(ed_lsts);
    churn->addWidget(new QLabel(QStringLiteral("天"), this));
    crit->addLayout(churn, r++, 1, 1, 2);
    auto* qrow = new QHBoxLayout;
    btnyhzlcx = button(this, "btnyhzlcx", "查询");
    btnyhzlexcel = button(this, "btnyhzlexcel", "Excel");
    qrow->addWidget(btnyhzlcx);
    qrow->addWidget(btnyhzlexcel);
    crit->addLayout(qrow, r, 0, 1, 3);
    left->addLayout(crit);
    DBG_Yhzl = named(new grid::QrnGrid(this), "DBG_Yhzl");
    DBG_Yhzl->addColumn(QStringLiteral("SMSHM"), QStringLiteral("电话号码"));
    DBG_Yhzl->addColumn(QStringLiteral("GLHH"), QStringLiteral("卡号"));
    DBG_Yhzl->addColumn(QStringLiteral("MC"), QStringLiteral("名称"));
    DBG_Yhzl->addColumn(QStringLiteral("DZ"), QStringLiteral("地址"));
    // The first element is written as a std::pair so that the list gets its element type from it;
    // the plain braces after it are then converted to that type.
    for (auto [field, width] : {std::pair{"SMSHM", 100}, {"GLHH", 60}, {"MC", 80}, {"DZ", 140}})
        DBG_Yhzl->setFieldWidth(QLatin1String(field), width);
    DBG_Yhzl->setFooter(QStringLiteral("GLHH"), grid::FooterKind::Count);
    DBG_Yhzl->setReadOnly(true);
    DBG_Yhzl->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->addWidget(DBG_Yhzl, 1);
    auto* pick = new QHBoxLayout;
    btnoasingal = button(this, "btnoasingal", "选择");
    btnoaall = button(this, "btnoaall", "全选");
    btnoacancelsingal = button(this, "btnoacancelsingal", "撤消");
    btnoacancelaoo = button(this, "btnoacancelaoo", "全撤");
    for (QPushButton* b : {btnoasingal, btnoaall, btnoacancelsingal, btnoacancelaoo}) pick->addWidget(b);
    left->addLayout(pick);
    top->addLayout(left, 2);

    // Compose, fax and net phone.
    auto* right = new QVBoxLayout;
    cxPageControl1 = named(new QTabWidget(this), "cxPageControl1");
    auto* smsPage = new QWidget(cxPageControl1);
    auto* sp = new QGridLayout(smsPage);
    Label6 = named(new ClickLabel(QStringLiteral("<u>常用短信</u>"), smsPage), "Label6");
    Label6->setCursor(Qt::PointingHandCursor);
    lab_zs = named(new QLabel(QStringLiteral("字数：0"), smsPage), "lab_zs");
    mem_sms = named(new QPlainTextEdit(smsPage), "mem_sms");
    mem_sms->setMaximumHeight(80);
    sp->addWidget(Label6, 0, 0);
    sp->addWidget(lab_zs, 0, 3);
    sp->addWidget(mem_sms, 1, 0, 1, 4);
    cb_single = checkbox(smsPage, "cb_single", "单个发送:");
    ed_phone1 = lineedit(smsPage, "ed_phone1");
    ed_phone2 = lineedit(smsPage, "ed_phone2");
    ed_phone3 = lineedit(smsPage, "ed_phone3");
    sp->addWidget(cb_single, 2, 0);
    sp->addWidget(ed_phone1, 2, 1);
    sp->addWidget(ed_phone2, 2, 2);
    sp->addWidget(ed_phone3, 2, 3);
    RadioButton1 = named(new QRadioButton(QStringLiteral("系统自动"), smsPage), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("人工合成"), smsPage), "RadioButton2");
    RadioButton3 = named(new QRadioButton(QStringLiteral("录音文件"), smsPage), "RadioButton3");
    // The three radio buttons share smsPage as parent, which makes them exclude one another. One
    // must be checked from the start, and voicemode() also falls back to mode 1 for it.
    RadioButton1->setChecked(true);
    sp->addWidget(new QLabel(QStringLiteral("语音:"), smsPage), 3, 0);
    sp->addWidget(RadioButton1, 3, 1);
    sp->addWidget(RadioButton2, 3, 2);
    sp->addWidget(RadioButton3, 3, 3);
    ed_wavfile = lineedit(smsPage, "ed_wavfile");
    bt8 = button(smsPage, "bt8", "*.wav");
    btnwavtest = button(smsPage, "btnwavtest", "测试");
    sp->addWidget(ed_wavfile, 4, 0, 1, 2);
    sp->addWidget(bt8, 4, 2);
    sp->addWidget(btnwavtest, 4, 3);
    ed_kfdh = lineedit(smsPage, "ed_kfdh");
    sp->addWidget(new QLabel(QStringLiteral("客服电话"), smsPage), 5, 0);
    sp->addWidget(ed_kfdh, 5, 1);
    btnsendsms = button(smsPage, "btnsendsms", "发送短信");
    btnsendvoice = button(smsPage, "btnsendvoice", "发送语音");
    sp->addWidget(btnsendsms, 5, 2);
    sp->addWidget(btnsendvoice, 5, 3);
    cxPageControl1->addTab(smsPage, QStringLiteral("短信服务"));

    auto* faxPage = new QWidget(cxPageControl1);
    auto* fp = new QGridLayout(faxPage);
    ed_faxno = lineedit(faxPage, "ed_faxno");
    ed_faxto = lineedit(faxPage, "ed_faxto", QStringLiteral("张先生"));
    ed_subject = lineedit(faxPage, "ed_subject", QStringLiteral("报价单"));
    ed_faxfile = lineedit(faxPage, "ed_faxfile");
    Button3 = button(faxPage, "Button3", "选择文件");
    btnsendfax = button(faxPage, "btnsendfax", "发送传真");
    BitBtn2 = button(faxPage, "BitBtn2", "接收传真");
    fp->addWidget(new QLabel(QStringLiteral("传真号码"), faxPage), 0, 0);
    fp->addWidget(ed_faxno, 0, 1);
    fp->addWidget(new QLabel(QStringLiteral("收件人"), faxPage), 1, 0);
    fp->addWidget(ed_faxto, 1, 1);
    fp->addWidget(new QLabel(QStringLiteral("主题"), faxPage), 2, 0);
    fp->addWidget(ed_subject, 2, 1);
    fp->addWidget(ed_faxfile, 3, 0, 1, 2);
    fp->addWidget(Button3, 3, 2);
    fp->addWidget(btnsendfax, 4, 1);
    fp->addWidget(BitBtn2, 4, 2);
    cxPageControl1->addTab(faxPage, QStringLiteral("传真服务"));

    auto* telPage = new QWidget(cxPageControl1);
    auto* tp = new QGridLayout(telPage);
    ed_hostcall = lineedit(telPage, "ed_hostcall");
    ed_caller = lineedit(telPage, "ed_caller");
    btntel = button(telPage, "btntel", "拨打");
    tp->addWidget(new QLabel(QStringLiteral("主叫号码"), telPage), 0, 0);
    tp->addWidget(ed_hostcall, 0, 1);
    tp->addWidget(new QLabel(QStringLiteral("被叫号码"), telPage), 1, 0);
    tp->addWidget(ed_caller, 1, 1);
    tp->addWidget(btntel, 2, 1);
    tp->setRowStretch(3, 1);
    cxPageControl1->addTab(telPage, QStringLiteral("网络电话"));
    right->addWidget(cxPageControl1);
    // The calls to the SMS object run on a thread of their own; meanwhile the bar shows the row
    // of a batch and 停止 ends the batch before its next row.
    auto* busy = new QHBoxLayout;
    pb_send = named(new QProgressBar(this), "pb_send");
    // The idle range is 0 to 1, because a QProgressBar whose minimum and maximum are both 0 shows
    // a moving busy bar instead of an empty one.
    pb_send->setRange(0, 1);
    pb_send->setValue(0);
    btnsendstop = button(this, "btnsendstop", "停止");
    btnsendstop->setEnabled(false);
    busy->addWidget(pb_send, 1);
    busy->addWidget(btnsendstop);
    right->addLayout(busy);

    // Account and state.
    auto* acct = new QHBoxLayout;
    Label2 = named(new ClickLabel(QStringLiteral("<u>账号</u>"), this), "Label2");
    Label2->setCursor(Qt::PointingHandCursor);
    ed_uid = lineedit(this, "ed_uid");
    ed_pwd = lineedit(this, "ed_pwd");
    ed_pwd->setEchoMode(QLineEdit::Password);
    ed_pwd->setPlaceholderText(QStringLiteral("密码"));
    ed_newpwd = lineedit(this, "ed_newpwd");
    ed_newpwd->setEchoMode(QLineEdit::Password);
    ed_newpwd->setPlaceholderText(QStringLiteral("新密码"));
    Button1 = button(this, "Button1", "查询状态");
    Button4 = button(this, "Button4", "修改密码");
    BitBtn4 = button(this, "BitBtn4", "检查接收情况");
    lab_device = named(new QLabel(this), "lab_device");
    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which no common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, ed_uid, ed_pwd, ed_newpwd, Button1, Button4,
                                                      BitBtn4, lab_device})
        acct->addWidget(w);
    right->addLayout(acct);

    // The queue.
    auto* dates = new QHBoxLayout;
    // This box switches the meaning of the lower grid: ticked, it lists the queue of the chosen
    // dates and rows can be added or removed; unticked, it lists the history of the selected
    // customer.
    cb_smsdate = checkbox(this, "cb_smsdate", "短信日期:", true);
    DTP_from = named(dateeditor(this), "DTP_from");
    DTP_to = named(dateeditor(this), "DTP_to");
    cb_df = checkbox(this, "cb_df", "待发", true);
    cb_cw = checkbox(this, "cb_cw", "错误", true);
    cb_cg = checkbox(this, "cb_cg", "成功");
    cb_jscg = checkbox(this, "cb_jscg", "接收成功");
    cb_jssb = checkbox(this, "cb_jssb", "接收失败");
    btnldzlcxrzcx = button(this, "btnldzlcxrzcx", "查询");
    for (QWidget* w : std::initializer_list<QWidget*>{cb_smsdate, DTP_from, DTP_to, cb_df, cb_cw, cb_cg,
                                                      cb_jscg, cb_jssb, btnldzlcxrzcx})
        dates->addWidget(w);
    dates->addStretch();
    right->addLayout(dates);
    DBG_Ldzl = named(new grid::QrnGrid(this), "DBG_Ldzl");
    DBG_Ldzl->addColumn(QStringLiteral("DHHM"), QStringLiteral("电话号码"));
    DBG_Ldzl->addColumn(QStringLiteral("MC"), QStringLiteral("名称"));
    DBG_Ldzl->addColumn(QStringLiteral("BZ"), QStringLiteral("短信内容"));
    DBG_Ldzl->addColumn(QStringLiteral("DJLXSM"), QStringLiteral("发送状态"));
    DBG_Ldzl->addColumn(QStringLiteral("FKFS"), QStringLiteral("类型"));
    DBG_Ldzl->addColumn(QStringLiteral("SMSNUM"), QStringLiteral("信息编号"));
    DBG_Ldzl->addColumn(QStringLiteral("SHFS"), QStringLiteral("接收状态"));
    DBG_Ldzl->addColumn(QStringLiteral("VIPBZ"), QStringLiteral("接听时长"));
    DBG_Ldzl->addColumn(QStringLiteral("BZ1"), QStringLiteral("状态"));
    for (auto [field, width] : {std::pair{"DHHM", 100},
                                {"MC", 80},
                                {"DJLXSM", 60},
                                {"FKFS", 40},
                                {"SMSNUM", 130},
                                {"SHFS", 60},
                                {"VIPBZ", 60},
                                {"BZ1", 160}})
        DBG_Ldzl->setFieldWidth(QLatin1String(field), width);
    DBG_Ldzl->setColumnVisible(QStringLiteral("BZ"), false);
    // BZ1 starts hidden while pan_state starts shown. The first double click on the group box
    // hides the panel and leaves the column hidden; from then on GroupBox5DblClick shows and hides
    // both together.
    DBG_Ldzl->setColumnVisible(QStringLiteral("BZ1"), false);
    DBG_Ldzl->setFooter(QStringLiteral("MC"), grid::FooterKind::Count);
    DBG_Ldzl->setReadOnly(true);
    DBG_Ldzl->setSelectionBehavior(QAbstractItemView::SelectRows);
    right->addWidget(DBG_Ldzl, 1);

    GroupBox5 = named(new QGroupBox(QStringLiteral("发送和接收返回状态"), this), "GroupBox5");
    auto* gb = new QHBoxLayout(GroupBox5);
    mem_code = named(new QPlainTextEdit(GroupBox5), "mem_code");
    mem_code->setReadOnly(true);
    mem_code->setToolTip(QStringLiteral("返回状态码"));
    for (const SmsReplyCode& c : smsReplyLines()) mem_code->appendPlainText(c.lines.join(QString()));
    // Appending leaves the view at the last line, so the cursor goes back to the start to show the
    // first codes.
    mem_code->moveCursor(QTextCursor::Start);
    pan_state = named(new QWidget(GroupBox5), "pan_state");
    auto* ps = new QVBoxLayout(pan_state);
    ps->setContentsMargins(0, 0, 0, 0);
    ed_state = lineedit(pan_state, "ed_state");
    ed_state->setReadOnly(true);
    mem_record = named(new QPlainTextEdit(pan_state), "mem_record");
    mem_record->setReadOnly(true);
    ps->addWidget(ed_state);
    ps->addWidget(mem_record);
    gb->addWidget(mem_code, 1);
    gb->addWidget(pan_state, 1);
    GroupBox5->setMaximumHeight(150);
    // QGroupBox has no double-click signal, so eventFilter() catches the event and calls
    // GroupBox5DblClick.
    GroupBox5->installEventFilter(this);
    right->addWidget(GroupBox5);
    top->addLayout(right, 3);

    connect(btnyhzlcx, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnyhzlcxClick);
    connect(btnyhzlexcel, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnyhzlexcelClick);
    connect(DBG_Yhzl, &QAbstractItemView::clicked, this, &Tfrmqrnsmsweb::DBG_YhzlCellClick);
    connect(DBG_Yhzl, &QAbstractItemView::doubleClicked, this, &Tfrmqrnsmsweb::btnoasingalClick);
    // The grid's clicked signal covers the mouse only; the filter adds the arrow keys, so that the
    // history also follows a selection moved by keyboard.
    DBG_Yhzl->installEventFilter(this);
    connect(btnoasingal, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnoasingalClick);
    connect(btnoaall, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnoaallClick);
    connect(btnoacancelsingal, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnoacancelsingalClick);
    connect(DBG_Ldzl, &QAbstractItemView::doubleClicked, this, &Tfrmqrnsmsweb::btnoacancelsingalClick);
    connect(btnoacancelaoo, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnoacancelaooClick);
    connect(btnldzlcxrzcx, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnldzlcxrzcxClick);
    // The clicked signal comes from user action only, so a setChecked() in code would not reload
    // the queue.
    connect(cb_smsdate, &QCheckBox::clicked, this, &Tfrmqrnsmsweb::cb_smsdateClick);
    connect(btnsendsms, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnsendsmsClick);
    // The flag takes effect during a batch because offthread() runs an event loop, which lets this
    // click be handled between the start and the end of a call.
    connect(btnsendstop, &QPushButton::clicked, this, [this] { stop_ = true; });
    connect(btnsendvoice, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnsendvoiceClick);
    connect(btnsendfax, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnsendfaxClick);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnsendfaxClick);
    connect(btntel, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btntelClick);
    connect(Button1, &QPushButton::clicked, this, &Tfrmqrnsmsweb::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &Tfrmqrnsmsweb::Button4Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tfrmqrnsmsweb::BitBtn4Click);
    Label6->onClick = [this] { Label6Click(); };
    Label2->onClick = [this] { Label2Click(); };
    connect(mem_sms, &QPlainTextEdit::textChanged, this, &Tfrmqrnsmsweb::mem_smsChange);
    connect(mem_record, &QPlainTextEdit::textChanged, this, &Tfrmqrnsmsweb::mem_smsChange);
    connect(cxPageControl1, &QTabWidget::currentChanged, this, &Tfrmqrnsmsweb::cxPageControl1Change);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3})
        connect(b, &QRadioButton::clicked, this, &Tfrmqrnsmsweb::RadioButtonClick);
    connect(bt8, &QPushButton::clicked, this, &Tfrmqrnsmsweb::bt8Click);
    connect(btnwavtest, &QPushButton::clicked, this, &Tfrmqrnsmsweb::btnwavtestClick);
    connect(Button3, &QPushButton::clicked, this, &Tfrmqrnsmsweb::Button3Click);
    // Ticking one of the five criteria unticks "所有"; ticking "所有" unticks them.
    for (QCheckBox* c : {cb_glhh, cb_sjhm, cb_dy, cb_srrq, cb_vip})
        connect(c, &QCheckBox::toggled, this, [this](bool on) {
            if (on) cb_all->setChecked(false);
        });
    connect(cb_all, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            for (QCheckBox* c : {cb_glhh, cb_sjhm, cb_dy, cb_srrq, cb_vip}) c->setChecked(false);
    });
    for (QLineEdit* e : {ed_glhh, ed_sjhm, ed_dz, ed_srrq})
        connect(e, &QLineEdit::returnPressed, this, &Tfrmqrnsmsweb::btnyhzlcxClick);
    // Called once by hand, because the default choice was set before the handlers were connected
    // and the wave file controls still have to be disabled.
    RadioButtonClick();
}

// The phrase target set in FormShow captures this form. It must be cleared here, or a phrase
// picked later would be written into a destroyed dialog.
Tfrmqrnsmsweb::~Tfrmqrnsmsweb() { setSmsPhraseTarget({}); }

// Runs its body on the first show only, since Qt sends a show event each time the window appears
// and a second pass would add the combo items twice. The order counts: the combos are filled
// before the first search reads them, and the customers are loaded before the history looks at the
// current one.
void Tfrmqrnsmsweb::FormShow() {
    if (shown_) return;
    shown_ = true;
    applyrights(this);
    placeasreportform(this);
    // Falls back on the date of this computer when the system date held in pstr_xtcs is not valid.
    const QDate day = pstr_xtcs.SYSDATA.isValid() ? pstr_xtcs.SYSDATA : QDate::currentDate();
    DTP_from->setDate(day);
    DTP_to->setDate(day);
    ClientDataSet& x = frmqrndm->cds_xtcs;
    if (x.active())
        for (int row = 0; row < x.recordCount(); ++row)
            DBL_xtcs->addItem(x.value(row, QStringLiteral("MCMC")).toString(),
                              x.value(row, QStringLiteral("DH")).toString().trimmed());
    // findData() gives -1 when the user's unit is not in the list, and max() turns that into 0,
    // the first unit.
    DBL_xtcs->setCurrentIndex(std::max(0, DBL_xtcs->findData(pstr_user.DH.trimmed())));
    ClientDataSet& dy = frmqrndm->cds_dy;
    if (dy.active())
        for (int row = 0; row < dy.recordCount(); ++row)
            DBL_dy->addItem(dy.value(row, QStringLiteral("SM")).toString().trimmed());
    bindGrid(*DBG_Yhzl, customers());
    DBG_Yhzl->setFooterVisible(true);
    DBG_Ldzl->setFooterVisible(true);
    btnyhzlcxClick();
    // The condition is never true, so this opens the queue with its columns but no rows. The grid
    // can then be bound and rows can be added before any queue query has run. A queue that is
    // already open keeps its rows.
    if (!queue().active()) Openwithsql(queue(), QStringLiteral("SELECT * FROM QRNLDZL WHERE 1=2"));
    bindGrid(*DBG_Ldzl, queue());
    // Returns at once while cb_smsdate is ticked, as the constructor leaves it; the call matters
    // only if the box is off by the time the form is shown.
    refreshhistory();
    lab_device->setText(QStringLiteral("移动短信"));
    for (const LocalField& f : kLocalFields)
        (this->*f.field)->setText(readini(QString::fromUtf8(f.key), QString::fromUtf8(f.def)));
    cxPageControl1->setCurrentIndex(0);
    cxPageControl1Change();
    // A picked phrase replaces the whole message text rather than being inserted at the cursor.
    setSmsPhraseTarget([this](const QString& phrase) { mem_sms->setPlainText(phrase); });
}

void Tfrmqrnsmsweb::showEvent(QShowEvent* e) {
    // The data is loaded before the base class handles the event, so the lists are filled by then.
    FormShow();
    QDialog::showEvent(e);
}

SmsObject* Tfrmqrnsmsweb::sms() const { return smsObject(); }
QString Tfrmqrnsmsweb::uid() const { return ed_uid->text().trimmed(); }
QString Tfrmqrnsmsweb::pwd() const { return ed_pwd->text().trimmed(); }

void Tfrmqrnsmsweb::showreply(const QString& reply) { ed_state->setText(reply); }

// Returns the first three characters of the account reply, or of the text for a missing SMS
// object. The name and password are read into locals first, because the lambda runs on the worker
// thread, where widgets must not be touched.
QString Tfrmqrnsmsweb::getsmsstate() {
    SmsObject* s = sms();
    if (!s) return kNoSmsObject.left(3);
    const QString u = uid(), p = pwd();
    return offthread([s, u, p] { return s->GetUserInfo(u, p); }).left(3);
}

// Common gate of the sending and account actions: it shows the reason and returns false when there
// is no SMS object, the password is refused or, with deviceTest, no device is named. Only the
// state -03 stops here; other replies go on, and the action's own reply then shows what happened.
// The test itself is a gateway call, so the event loop runs meanwhile.
bool Tfrmqrnsmsweb::precheck(bool deviceTest, const QString& wrongPassword) {
    if (!sms()) {
        showmsg(kNoSmsObject, 2, kMsgNo);
        return false;
    }
    if (getsmsstate() == QLatin1String("-03")) {
        showmsg(wrongPassword, 2, kMsgNo);
        return false;
    }
    const QString device = lab_device->text();
    // The label counts as a device when it contains 成功 or 移动. FormShow writes 移动短信 into it, which
    // passes through the second word.
    if (deviceTest && !device.contains(QStringLiteral("成功")) && !device.contains(QStringLiteral("移动"))) {
        showmsg(kNoDevice, 2, kMsgNo);
        return false;
    }
    return true;
}

// Copies each box and its value into the criteria separately, so a value typed beside an unticked
// box travels with its flag off. The result goes into the shared customer dataset that the left
// grid is bound to.
void Tfrmqrnsmsweb::btnyhzlcxClick() {
    SmsCriteria c;
    // With no units in the list the current data is empty, so the unit filter is switched off
    // instead of being applied with no unit.
    c.unitOn = cb_dw->isChecked() && DBL_xtcs->count() > 0;
    c.unit = DBL_xtcs->currentData().toString();
    c.all = cb_all->isChecked();
    c.glhhOn = cb_glhh->isChecked();
    c.glhh = ed_glhh->text();
    c.sjhmOn = cb_sjhm->isChecked();
    c.sjhm = ed_sjhm->text();
    c.dzOn = cb_dz->isChecked();
    c.dz = ed_dz->text();
    c.dyOn = cb_dy->isChecked();
    c.dy = DBL_dy->currentText();
    c.srrqOn = cb_srrq->isChecked();
    c.srrq = ed_srrq->text();
    c.vipOn = cb_vip->isChecked();
    c.vip = cb_vipbz->currentText();
    c.churnOn = cb_ls->isChecked();
    c.churn = SmsChurn(cb_lsfs->currentIndex());
    c.churnDays = ed_lsts->text();
    smsfindcustomers(customers(), c);
    // With the focus on the grid, the arrow keys work at once and reach the event filter.
    DBG_Yhzl->setFocus();
}

void Tfrmqrnsmsweb::btnyhzlexcelClick() { exportxls(*DBG_Yhzl); }

// Replaces the content of the queue dataset by the messages of the current customer. It does
// nothing in queue mode, which keeps a click on a customer from throwing away the listed queue.
// Without a customer it asks for HH 0 and an empty phone number.
void Tfrmqrnsmsweb::refreshhistory() {
    if (cb_smsdate->isChecked()) return;
    const bool any = customers().active() && !customers().isEmpty();
    const SmsQuery q = smshistoryquery(any ? customers().text(QStringLiteral("HH")) : QStringLiteral("0"),
                                       any ? customers().text(QStringLiteral("DH")) : QString());
    // The packet size stays on the shared dataset, so it is set before opening; btnldzlcxrzcxClick
    // puts it back to -1 for the queue.
    queue().setPacketRecords(10);
    Openwithsql(queue(), q.sql, q.params);
}

void Tfrmqrnsmsweb::DBG_YhzlCellClick() { refreshhistory(); }

bool Tfrmqrnsmsweb::eventFilter(QObject* o, QEvent* e) {
    if (o == GroupBox5 && e->type() == QEvent::MouseButtonDblClick) {
        GroupBox5DblClick();
        return true;
    }
    // The release is used, not the press, because by then the grid has moved its current row. The
    // event is passed on, so the grid still handles the key itself.
    if (o == DBG_Yhzl && e->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Up || k == Qt::Key_Down) refreshhistory();
    }
    return QDialog::eventFilter(o, e);
}

// Queues the current customer under the start date; the end date serves only the query. It leaves
// silently when the history is shown, no customer is there or the queue is not open.
void Tfrmqrnsmsweb::btnoasingalClick() {
    if (busy_) return;  // one call to the SMS object at a time
    if (!cb_smsdate->isChecked() || !customers().active() || customers().isEmpty() || !queue().active())
        return;
    // An empty result means the row was added. Otherwise the text is the reason, and its kind only
    // selects the second argument of showmsg: 3 for a bad number, 5 for a failed save, 2 for the
    // rest.
    const QString r = addsmsrow(queue(), customers(), DTP_from->date());
    if (r == kSmsBadNumber)
        showmsg(r, 3, kMsgNo);
    else if (!r.isEmpty())
        showmsg(r, r.startsWith(kSaveError) ? 5 : 2, kMsgNo);
}

void Tfrmqrnsmsweb::btnoaallClick() {
    if (busy_) return;  // one call to the SMS object at a time
    if (!cb_smsdate->isChecked() || !customers().active() || !queue().active()) return;
    BusyCursor busy;
    for (int row = 0; row < customers().recordCount(); ++row) {
        // btnoasingalClick works on the current record, so each row is made current first; records
        // count from 0. A refused customer shows its message and the loop goes on with the next
        // one.
        customers().setRecNo(row);
        btnoasingalClick();
    }
}

// Deletes the current queue row if it is still pending and saves the deletion. The result tells
// btnoacancelaooClick whether the row is gone, on which its row counter depends.
bool Tfrmqrnsmsweb::removerow() {
    ClientDataSet& l = queue();
    if (l.text(QStringLiteral("DJLXSM")).trimmed() != kSmsPending) {
        showmsg(kPendingOnly, 2, kMsgNo);
        return false;
    }
    l.deleteRecord();
    // A refused deletion is taken back: the row stays in the list as it stays in the database.
    if (const QString why = savesmsqueue(l); !why.isEmpty()) {
        showmsg(kSaveError + why, 5, kMsgNo);
        return false;
    }
    return true;
}

// Also reached by a double click on the queue grid, which is why the mode is checked here although
// setlistmode() disables the button.
void Tfrmqrnsmsweb::btnoacancelsingalClick() {
    if (busy_) return;  // one call to the SMS object at a time
    if (!cb_smsdate->isChecked()) {
        showmsg(kQueueModeOnly, 2, kMsgNo);
        return;
    }
    if (!queue().active() || queue().isEmpty()) return;
    removerow();
}

void Tfrmqrnsmsweb::btnoacancelaooClick() {
    if (busy_) return;  // one call to the SMS object at a time
    if (!cb_smsdate->isChecked()) {
        showmsg(kQueueModeOnly, 2, kMsgNo);
        return;
    }
    ClientDataSet& l = queue();
    if (!l.active()) return;
    int row = 0;
    // Each pass either shortens the list or raises row, so the loop ends. With pending, sent,
    // pending: row 0 is removed, the sent row moves to 0 and is reported, then row 1 is removed,
    // and one record is left at row 1.
    while (row < l.recordCount()) {
        l.setRecNo(row);
        if (l.text(QStringLiteral("DJLXSM")).trimmed() == kSmsPending) {
            if (!removerow()) ++row;  // else the next row moves up into this place
        } else {
            showmsg(kPendingOnly, 2, kMsgNo);
            ++row;
        }
    }
}

QStringList Tfrmqrnsmsweb::sendStates() const {
    QStringList s;
    if (cb_df->isChecked()) s << kSmsPending;
    // One box stands for two stored states, so rows whose outcome is unknown are listed with the
    // failed ones.
    if (cb_cw->isChecked()) s << kSmsFailed << kSmsUnknown;
    if (cb_cg->isChecked()) s << kSmsSent;
    return s;
}

QStringList Tfrmqrnsmsweb::receiveStates() const {
    QStringList s;
    if (cb_jscg->isChecked()) s << QStringLiteral("成功");
    if (cb_jssb->isChecked()) s << QStringLiteral("失败");
    return s;
}

// Loads the queue for the dates and ticked states. Rows in the shared dataset are replaced, so
// nothing of a history shown before remains.
void Tfrmqrnsmsweb::btnldzlcxrzcxClick() {
    if (!cb_smsdate->isChecked()) return;
    const SmsQuery q = smsqueuequery(DTP_from->date(), DTP_to->date(), sendStates(), receiveStates());
    queue().setPacketRecords(-1);
    Openwithsql(queue(), q.sql, q.params);
}

// The four pick buttons need both conditions: queue mode, and the SMS page, which is tab 0.
// Anything that enables these buttons in another way has to call this afterwards, as
// cxPageControl1Change and runbatch do.
void Tfrmqrnsmsweb::setlistmode() {
    const bool q = cb_smsdate->isChecked() && cxPageControl1->currentIndex() == 0;
    for (QPushButton* b : {btnoasingal, btnoaall, btnoacancelsingal, btnoacancelaoo}) b->setEnabled(q);
}

void Tfrmqrnsmsweb::cb_smsdateClick() {
    setlistmode();
    if (cb_smsdate->isChecked())
        btnldzlcxrzcxClick();
    else
        refreshhistory();
}

void Tfrmqrnsmsweb::btnsendsmsClick() {
    if (busy_) return;  // one call to the SMS object at a time
    const QString text = mem_sms->toPlainText().trimmed();
    // A batch with no text would send empty messages to every queued number: refused as a single send is.
    if (text.isEmpty()) {
        showmsg(kEmptyMessage, 2, kMsgNo);
        return;
    }
    // precheck() runs the event loop while it waits for the gateway, so the button is held
    // disabled for that time.
    btnsendsms->setEnabled(false);
    const bool go = precheck(true, kWrongPassword);
    btnsendsms->setEnabled(true);
    if (!go) return;
    SmsObject* s = sms();
    const QString u = uid(), p = pwd();
    if (cb_single->isChecked()) {
        // The button stays disabled over the whole loop because busy_ falls back to false between
        // the separate calls.
        btnsendsms->setEnabled(false);
        for (QLineEdit* e : {ed_phone1, ed_phone2, ed_phone3}) {
            const QString number = e->text().trimmed();
            // Numbers of 7 characters or fewer are passed over without a message, which also
            // covers empty fields; 8 characters are sent.
            if (number.size() <= 7) continue;
            const QString reply =
                offthread([=] { return s->SendMessages(u, p, number, text, QString()); });
            showreply(reply);
            // A reply that begins with a minus sign counts as failure. The loop still goes on to
            // the remaining numbers.
            if (reply.startsWith(QLatin1Char('-'))) showmsg(kSendFailed, 2, kMsgNo);
        }
        btnsendsms->setEnabled(true);
        return;
    }
    // The lambda sends one row and hands the reply back to smsbatch(). Name and password are
    // copied before the start, so editing the fields during the batch does not affect it.
    runbatch(btnsendsms, false, text, [=](const QString& number, const QString& body) {
        const QString reply = offthread([=] { return s->SendMessages(u, p, number, body, QString()); });
        showreply(reply);
        return reply;
    });
}

// Runs smsbatch() over the queue with the window locked down: it disables the controls that touch
// the queue, feeds the progress bar, restores the controls and reports. The send callback delivers
// one message and returns the gateway's reply.
void Tfrmqrnsmsweb::runbatch(QPushButton* button, bool voice, const QString& text,
                             const std::function<QString(const QString&, const QString&)>& send) {
    BusyCursor busy;
    // Nothing but 停止 acts on the queue while the batch runs.
    QList<QWidget*> held{btnsendsms, btnsendvoice, DBG_Ldzl, btnoasingal, btnoaall, btnoacancelsingal,
                         btnoacancelaoo, btnldzlcxrzcx, cb_smsdate, BitBtn4};
    if (!held.contains(button)) held << button;
    // The earlier states are kept by position, so was[i] belongs to held[i]. A control that was
    // disabled before the batch is then not enabled by it.
    QList<bool> was;
    for (QWidget* w : held) {
        was << w->isEnabled();
        w->setEnabled(false);
    }
    // Set here and not left to offthread(): the calls inside then see busy_ already true and do
    // not clear it, so the form stays locked between two rows as well.
    busy_ = true;
    // An earlier click on 停止, or an attempt to close, may have left the flag up, which would end
    // this batch before its first row.
    stop_ = false;
    btnsendstop->setEnabled(true);
    // An empty queue would give the range 0 to 0, the moving busy bar, so the maximum is at least
    // 1.
    pb_send->setRange(0, qMax(1, queue().recordCount()));
    pb_send->setValue(0);
    const SmsBatch b = smsbatch(
        queue(), voice, text, send,
        [this](int row) {
            DBG_Ldzl->selectRow(row);
            pb_send->setValue(row);
        },
        [this] { return stop_; });
    // A stopped batch leaves the bar at the row it reached. A full run is set to the maximum,
    // since the last row only sets recordCount - 1: with 5 rows the callback ends at 4.
    pb_send->setValue(b.stopped ? pb_send->value() : pb_send->maximum());
    busy_ = false;
    btnsendstop->setEnabled(false);
    for (int i = 0; i < held.size(); ++i) held[i]->setEnabled(was[i]);
    // The restored states date from before the batch, so the pick buttons are worked out again
    // from the current tab and mode.
    setlistmode();
    // Messages whose result could not be recorded come first; the notice of a stop is shown only
    // when there are none.
    if (b.unsaved > 0)
        showmsg(kSaveError + QStringLiteral("%1 条未能记录: ").arg(b.unsaved) + b.problems.join(QStringLiteral("; ")),
                5, kMsgNo);
    else if (b.stopped)
        showmsg(QStringLiteral("已停止发送"), 2, kMsgCaution);
}

// The mode is passed to SendVoice as text. btnsendvoiceClick treats 3, the wave file, apart: it
// needs a file and no message text.
QString Tfrmqrnsmsweb::voicemode() const {
    return RadioButton3->isChecked()   ? QStringLiteral("3")
           : RadioButton2->isChecked() ? QStringLiteral("2")
                                       : QStringLiteral("1");
}

void Tfrmqrnsmsweb::btnsendvoiceClick() {
    if (busy_) return;  // one call to the SMS object at a time
    const QString mode = voicemode();
    if (mode == QLatin1String("3")) {
        if (ed_wavfile->text().trimmed().isEmpty()) {
            showmsg(QStringLiteral("没有选择声音文件!"), 2, kMsgNo);
            return;
        }
        showmsg(QStringLiteral("您选择的是自有录音文件上传方式，因为网速原因可能需要等侯,请您耐心等侯!"), 2,
                QString());
    }
    if (!precheck(true, kWrongPassword)) return;
    SmsObject* s = sms();
    const QString file = ed_wavfile->text().trimmed();
    const QString service = ed_kfdh->text().trimmed();
    const QString u = uid(), p = pwd();
    // Single calls and the batch share this lambda. It holds copies of the mode, file, service
    // number and account, so each call of one run uses the same values.
    auto send = [=](const QString& number, const QString& text) {
        const QString reply = offthread(
            [=] { return s->SendVoice(u, p, number, text, mode, file, service, QString(), QString()); });
        showreply(reply);
        return reply;
    };
    if (cb_single->isChecked()) {
        // Text is required only when speech is made from it; with a wave file it may stay empty.
        if (mode != QLatin1String("3") && mem_sms->toPlainText().trimmed().isEmpty()) {
            showmsg(kEmptyMessage, 2, kMsgNo);
            return;
        }
        btnsendvoice->setEnabled(false);
        for (QLineEdit* e : {ed_phone1, ed_phone2, ed_phone3}) {
            if (e->text().trimmed().size() <= 7) continue;
            if (send(e->text().trimmed(), mem_sms->toPlainText()).startsWith(QLatin1Char('-')))
                showmsg(kSendFailed, 2, kMsgNo);
        }
        btnsendvoice->setEnabled(true);
        return;
    }
    if (!queue().active() || queue().isEmpty()) {
        showmsg(QStringLiteral("无需要发送记录! "), 2, kMsgNo);
        return;
    }
    // Only the current row is looked at, and its text must have at least 2 characters after
    // trimming. The other rows are left to smsbatch().
    if (mode != QLatin1String("3") && queue().text(QStringLiteral("BZ")).trimmed().size() <= 1) {
        showmsg(QStringLiteral("信息为空! "), 2, kMsgNo);
        return;
    }
    runbatch(btnsendvoice, true, QString(), send);
}

void Tfrmqrnsmsweb::btnsendfaxClick() {
    if (busy_) return;  // one call to the SMS object at a time
    const QString path = ed_faxfile->text().trimmed();
    if (path.isEmpty()) {
        showmsg(QStringLiteral("没有选择文件。支持Word、excel、PDF、图片、PPT"), 2, QString());
        return;
    }
    showmsg(QStringLiteral("因为网速原因可能需要您耐心等侯！最好不要发送超过2M的文件"), 2, QString());
    // No device test for a fax; the SMS object and the password are still checked.
    if (!precheck(false, kWrongPassword)) return;
    btnsendfax->setEnabled(false);
    if (ed_faxno->text().trimmed().size() > 7) {
        SmsObject* s = sms();
        // The fields are read here, on the window's thread, before the worker starts. The gateway
        // gets the full path and the bare file name, for example offer.pdf, as separate arguments.
        const QString u = uid(), p = pwd(), fax = ed_faxno->text().trimmed(), to = ed_faxto->text().trimmed(),
                      subject = ed_subject->text().trimmed(), name = QFileInfo(path).fileName();
        const QString reply = offthread([=] { return s->SendFax(u, p, fax, to, subject, path, name); });
        showreply(reply);
        if (reply.startsWith(QLatin1Char('-'))) showmsg(kSendFailed, 2, kMsgNo);
    }
    btnsendfax->setEnabled(true);
}

void Tfrmqrnsmsweb::btntelClick() {
    if (busy_) return;  // one call to the SMS object at a time
    if (!precheck(true, kWrongPassword)) return;
    btntel->setEnabled(false);
    const QString calling = ed_hostcall->text().trimmed();
    const QString called = ed_caller->text().trimmed();
    // Both numbers need at least 7 characters. The default 0086 has 4, so a field left at its
    // default is refused here without a call.
    if (calling.size() < 7 || called.size() < 7)
        showmsg(QStringLiteral("主叫被叫不能为空! "), 2, kMsgNo);
    else
        showreply(offthread([s = sms(), u = uid(), p = pwd(), calling, called] {
            return s->TelCall(u, p, calling, called);
        }));
    btntel->setEnabled(true);
}

// Asks for the account state without precheck(), because here the reply is itself the result and
// is shown in full whatever it says. Hence the separate test for the SMS object. The first three
// characters also go into the tooltip and the group title.
void Tfrmqrnsmsweb::Button1Click() {
    if (busy_) return;  // one call to the SMS object at a time
    if (!sms()) {
        showmsg(kNoSmsObject, 2, kMsgNo);
        return;
    }
    const QString reply =
        offthread([s = sms(), u = uid(), p = pwd()] { return s->GetUserInfo(u, p); });
    showreply(reply);
    mem_code->setToolTip(QStringLiteral("返回状态码:") + reply.left(3));
    GroupBox5->setTitle(QStringLiteral("发送和接收返回状态 返回状态码:") + reply.left(3));
    if (reply.left(3) == QLatin1String("-03")) showmsg(kWrongPassword, 2, kMsgNo);
}

void Tfrmqrnsmsweb::Button4Click() {
    if (busy_) return;  // one call to the SMS object at a time
    // The password in ed_pwd is checked as the old one first, and a refusal is worded accordingly.
    if (!precheck(false, kOldPasswordWrong)) return;
    showreply(offthread([s = sms(), u = uid(), p = pwd(), n = ed_newpwd->text().trimmed()] {
        return s->EditUserPwd(u, p, n);
    }));
    // Cleared whatever the reply was; ed_pwd keeps the old password, so the user must enter the
    // new one there after a change.
    ed_newpwd->clear();
}

// Goes through the queue with smsreceipts(), which calls back with a number and whether it was a
// voice message; the lambda picks the matching record request. The last reply goes to the state
// line.
void Tfrmqrnsmsweb::BitBtn4Click() {
    if (busy_) return;  // one call to the SMS object at a time
    if (!precheck(false, kWrongPassword)) return;
    SmsObject* s = sms();
    QStringList fields;
    const QString last = smsreceipts(
        queue(),
        [&](bool voice, const QString& number) {
            return voice ? s->GetVoiceRecord(uid(), pwd(), number, QString(), QString())
                         : s->GetMessageRecord(uid(), pwd(), number, QString(), QString());
        },
        &fields);
    showreply(last);
    // With no fields returned, the record box keeps what it showed before.
    if (!fields.isEmpty()) mem_record->setPlainText(fields.join(QLatin1Char('\n')));
}

void Tfrmqrnsmsweb::Label6Click() {
    // The table code is set before the selection window opens. The chosen phrase comes back
    // through the target registered in FormShow, not through a return value.
    pstr_bbdm.BBDM = QStringLiteral("SMSSELECT");
    showbzdm(QStringLiteral("SMSSELECT"), QStringLiteral("常用短信"));
}

void Tfrmqrnsmsweb::mem_smsChange() {
    // The figure comes from smsbytes(), not from the number of characters in the box.
    lab_zs->setText(QStringLiteral("字数：") + QString::number(smsbytes(mem_sms->toPlainText())));
}

void Tfrmqrnsmsweb::cxPageControl1Change() {
    const bool smsTab = cxPageControl1->currentIndex() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{mem_sms, DBG_Ldzl, Label6, DBG_Yhzl, btnoasingal,
                                                      btnoaall, btnoacancelsingal, btnoacancelaoo})
        w->setEnabled(smsTab);
    for (QWidget* w : std::initializer_list<QWidget*>{cb_smsdate, DTP_from, DTP_to, cb_df, cb_cw, cb_cg,
                                                      cb_jscg, cb_jssb, btnldzlcxrzcx, btnoasingal, btnoaall,
                                                      btnoacancelsingal, btnoacancelaoo})
        w->setVisible(smsTab);
    // Must come last: the first loop enables the pick buttons on the SMS page whatever cb_smsdate
    // says, and this call takes that back in history mode.
    setlistmode();
}

void Tfrmqrnsmsweb::GroupBox5DblClick() {
    const bool on = !pan_state->isVisible();
    pan_state->setVisible(on);
    DBG_Ldzl->setColumnVisible(QStringLiteral("BZ1"), on);
}

// Message text and wave file exclude each other as the source of the voice, so only the controls
// of the chosen one are usable.
void Tfrmqrnsmsweb::RadioButtonClick() {
    const bool file = RadioButton3->isChecked();
    mem_sms->setEnabled(!file);
    for (QWidget* w : std::initializer_list<QWidget*>{ed_wavfile, bt8, btnwavtest}) w->setEnabled(file);
}

void Tfrmqrnsmsweb::bt8Click() {
    const QString f = QFileDialog::getOpenFileName(
        this, QStringLiteral("声音文件"), appdir,
        QStringLiteral("声音文件.wav (*.wav);;声音文件.WAV (*.WAV);;所有文件.* (*.*)"));
    // A cancelled dialog returns an empty name, and the file chosen earlier is kept.
    if (!f.isEmpty()) ed_wavfile->setText(f);
}

void Tfrmqrnsmsweb::btnwavtestClick() {
    if (!ed_wavfile->text().trimmed().isEmpty()) playwav(ed_wavfile->text().trimmed());
}

void Tfrmqrnsmsweb::Button3Click() {
    const QString f = QFileDialog::getOpenFileName(
        this, QStringLiteral("传真文件"), appdir,
        QStringLiteral(
            "Word文档 (*.doc);;Excel表格 (*.xls);;PowerPoint演示稿 (*.ppt);;PDF文档 (*.pdf);;TIFF (*.tif);;"
            "txt文本文件 (*.txt);;所有文件 (*.*)"));
    if (!f.isEmpty()) ed_faxfile->setText(f);
}

void Tfrmqrnsmsweb::Label2Click() {
    const QString url = readini(QStringLiteral("短信网址"), QString()).trimmed();
    if (url.isEmpty()) {
        showmsg(QStringLiteral("没有设置短信网址(PC.INI: 短信网址)"), 2, kMsgNo);
        return;
    }
    // fromUserInput() also accepts an address without a scheme, so the setting may hold a bare
    // host name.
    QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

// Ignoring the event keeps the form alive while a call is waiting in offthread(), whose event loop
// and worker use it. The window does not close by itself afterwards; the user has to close it
// again.
void Tfrmqrnsmsweb::closeEvent(QCloseEvent* e) {
    if (busy_) {
        // A call is under way: the batch stops after it, then the console can close.
        stop_ = true;
        e->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(e);
}

void Tfrmqrnsmsweb::done(int r) {
    if (busy_) {
        stop_ = true;
        return;
    }
    // A normal close passes here too, since QDialog::closeEvent() rejects the dialog and that ends
    // in done(). FormClose is then entered twice, and closed_ makes the second call do nothing.
    FormClose();  // Esc closes the dialog without a close event
    QDialog::done(r);
}

// Runs the call on a new thread and returns its reply as if it were a plain function, while a
// local event loop handles window events. The call must not touch widgets, and since other slots
// can run meanwhile, they have to test busy_ first.
QString Tfrmqrnsmsweb::offthread(const std::function<QString()>& call) {
    // The gateway may take its time-outs (seconds for the connection and again for the answer):
    // the call waits on its own thread while this window keeps answering.
    const bool outer = !busy_;
    busy_ = true;
    btnsendstop->setEnabled(true);
    QString reply;
    QEventLoop wait;
    std::unique_ptr<QThread> worker(QThread::create([&reply, call] { reply = call(); }));
    // The loop object lives on this thread, so quit arrives as a queued event. If the worker ends
    // between the isFinished() test and exec(), the event is still waiting and ends the loop at
    // once.
    connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    if (!worker->isFinished()) wait.exec();
    // The worker writes into reply, a local of this function, so the thread must have ended before
    // the value is returned and the local disappears.
    worker->wait();
    if (outer) {
        busy_ = false;
        btnsendstop->setEnabled(false);
    }
    return reply;
}

void Tfrmqrnsmsweb::FormClose() {
    if (!closed_) {
        closed_ = true;
        queue().close();
        customers().close();
        DBG_Ldzl->setFooterVisible(false);
        DBG_Yhzl->setFooterVisible(false);
        for (const LocalField& f : kLocalFields) {
            const QString v = (this->*f.field)->text().trimmed();
            // Shorter values are not written, so emptying a field does not erase the setting: the
            // old value is back the next time. The default 0086 has 4 characters and is stored.
            if (v.size() > 3) writeini(QString::fromUtf8(f.key), v);
        }
    }
}

// Must be called before the form is shown, because the first search runs in FormShow with the
// criteria set here. Without a birthday only the caption changes and 所有 stays ticked.
void preparesmsweb(Tfrmqrnsmsweb& form, const QString& caption, const QString& birthday) {
    form.setWindowTitle(caption);
    if (birthday.isEmpty()) return;
    form.cb_all->setChecked(false);
    form.cb_srrq->setChecked(true);
    form.ed_srrq->setText(birthday);
}

void showqrnsmsweb(const QString& caption, const QString& birthday, QWidget* parent) {
    Tfrmqrnsmsweb form(parent);
    preparesmsweb(form, caption, birthday);
    // exec() returns once the dialog is closed; the form is then destroyed at the end of the
    // function, which also releases the phrase target.
    form.exec();
}

}  // namespace qrn::client
