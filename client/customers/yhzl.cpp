// The customer card and its read-only pop-up.
#include "yhzl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "fieldbinder.h"
#include "formparts.h"
#include "messenger.h"
#include "qrndm.h"
#include "sessionlists.h"
#include "settings.h"
#include "windowsize.h"
#include "yhzlactions.h"

namespace qrn::client {

namespace {

// Picks the control makeEditor() builds. Edit and ReadOnly both become a QLineEdit, through its
// default branch, and this is why FormShow() and Tfrmqrnpop may static_cast their editors to that
// type.
enum class Kind { Edit, ReadOnly, Memo, Lookup, Combo, Date };

// One field of the card as plain data: its dataset column, caption, control kind and extras. list,
// key and shown matter only for Kind::Lookup and items only for Kind::Combo. A tag of 0 means that
// no "tag" property is put on the control.
struct CardField {
    CardField() = default;
    CardField(QString c, QString cap, Kind k = Kind::Edit, int t = 0)
        : column(std::move(c)), caption(std::move(cap)), kind(k), tag(t) {}
    QString column;
    QString caption;
    Kind kind = Kind::Edit;
    int tag = 0;
    // Points at a dataset held by the data module; the field does not own it.
    ClientDataSet* list = nullptr;
    QString key, shown;
    QStringList items;
};

// Lists the fields in the order the constructor lays them out, and that order is part of the
// layout rules. PP must come first in each brand slot, because it resets the column counter, and
// SSTC must come first after the slots, because it starts the lower block. frmqrndm must exist
// before the call, since the lookups take the addresses of its datasets.
QVector<CardField> cardFields() {
    Tfrmqrndm& m = *frmqrndm;
    // Column names are plain ASCII, so QLatin1String is enough for them; the captions are Chinese
    // and would be garbled without fromUtf8().
    auto lookup = [](const char* c, const char* cap, ClientDataSet* ds, const char* key, const char* shown) {
        CardField f{QLatin1String(c), QString::fromUtf8(cap), Kind::Lookup};
        f.list = ds;
        f.key = QLatin1String(key);
        f.shown = QLatin1String(shown);
        return f;
    };
    auto combo = [](const char* c, const char* cap, QStringList items, int tag = 0) {
        CardField f{QLatin1String(c), QString::fromUtf8(cap), Kind::Combo, tag};
        f.items = items;
        return f;
    };
    auto date = [](const QString& c, const QString& cap) { return CardField{c, cap, Kind::Date}; };
    QVector<CardField> v = {
        {"HH", "电脑编号", Kind::ReadOnly},
        {"GLHH", "客户卡号"},
        {"BBGLHH", "统计编号"},
        {"MC", "客户名称"},
        {"DHHM", "电话号码"},
        {"DZ", "联系地址", Kind::Memo},
        {"LXR", "负 责 人"},
        {"SMSHM", "短信号码"},
        {"HTBH", "最新来电"},
        lookup("DH", "所属单位", &m.cds_xtcs, "DH", "MCMC"),
        lookup("DY", "所属区域", &m.cds_dy, "SM", "SM"),
        lookup("LD", "所属路段", &m.cds_ld, "SM", "SM"),
        lookup("KHLX", "客户类型", &m.cds_khlx, "SM", "SM"),
        lookup("KHFS", "开户方式", &m.cds_khfs, "SM", "SM"),
        lookup("YWJL", "开 户 人", &m.cds_ywy, "SM", "SM"),
        lookup("SSY", "送 货 员", &m.cds_ssy, "SM", "SM"),
        combo("FKFS", "结算方式", {"现金", "水票", "月结", "预收"}, 5),
        combo("SHFS", "运输方式", {"自提", "送货"}),
        combo("YPFS", "用瓶方式", {"借用", "租用", "自备"}),
        combo("XHBZ", "用户状态", {"", "标准", "潜在", "退户"}),
        combo("VIPBZ", "VIP 标志", {"重要客户", "一般客户"}, 5),
        {"SRRQ", "生日日期"},
        {"YJRQ", "月结日期"},
        date("KHDATE", "开户日期"),
        date("XHDATA", "退户日期"),
        date("QYDATE", "签约日期"),
        date("YXDATA", "有效期至"),
        date("SSDATE", "最近送货"),
        date("XJDATE", "最近洗机"),
        date("JJDATE", "借机日期"),
        {"SSPD", "送货频度"},
        {"XJPD", "洗机频度"},
        {"AQCS", "安全存量", Kind::Edit, 5},
    };
    // Each pass adds the eight fields of one slot, named by a base and the slot number, so slot 3
    // gives PP3, DJ3, ZTDJ3 and on to HXPD3. The number must stay between 1 and 5 to match the
    // slotField pattern in the constructor.
    for (int n = 1; n <= 5; ++n) {
        const QString i = QString::number(n);
        v << lookup("PP", "使用品牌", &m.cds_wzzdss, "SPCODE", "SM");
        // lookup() takes a literal column name, so the slot number is added to the entry just
        // appended. Nothing may be pushed between these two lines.
        v.last().column += i;
        v << CardField{"DJ" + i, "单价"} << CardField{"ZTDJ" + i, "自提"}
          << CardField{"SSTC" + i, "提成", Kind::Edit, 5} << CardField{"YD" + i, "余水", Kind::Edit, 5}
          << CardField{"QPSL" + i, "欠瓶", Kind::Edit, 5} << date("HXDATE" + i, "最近换芯")
          << CardField{"HXPD" + i, "换芯频度"};
    }
    // SSTC and QPSL here are separate columns from SSTC1 to SSTC5 and QPSL1 to QPSL5. Without a
    // digit they miss the slot pattern, so they land in the general grid.
    for (const auto& [c, cap] : std::vector<std::pair<const char*, const char*>>{{"SSTC", "送货提成"},
                                                                                 {"YWTC", "业务提成"},
                                                                                 {"QPS", "欠票数量"},
                                                                                 {"JPSL", "借瓶数量"},
                                                                                 {"ZPSL", "押瓶数量"},
                                                                                 {"YJ", "押瓶押金"},
                                                                                 {"QPSL", "欠瓶数量"},
                                                                                 {"CPSL", "存瓶数量"},
                                                                                 {"KPSL", "自有瓶数"},
                                                                                 {"JJSL", "借机数量"},
                                                                                 {"SJSL", "送机数量"},
                                                                                 {"MJSL", "买机数量"},
                                                                                 {"YJSL", "押机数量"},
                                                                                 {"YDSL", "余水总数"},
                                                                                 {"YE", "预收余额"},
                                                                                 {"XFJE", "消费金额"},
                                                                                 {"XFJF", "消费积分"},
                                                                                 {"LOCKED", "加锁标志"}})
        v << CardField{QLatin1String(c), QString::fromUtf8(cap), Kind::Edit, 5};
    v << CardField{"BZ", "资料备注", Kind::Memo} << CardField{"BZ1", "管理备注", Kind::Memo, 4};
    return v;
}

// The balance labels: column, routine, title.
struct BalanceLabel {
    // Must be a general column of cardFields(): the constructor looks its label up in labels_ and
    // uses the pointer without a null test.
    const char* column;
    const char* routine;
    // Stored in pstr_bbdm.BBMC on a click. The titles that are not empty are the same words
    // initialkind() maps to a transaction kind, so a title changed here has to be changed there
    // too.
    const char* title;
};
const BalanceLabel kBalanceLabels[] = {
    {"QPS", "popqp", "欠票"},  {"JPSL", "popjt", "借桶"}, {"ZPSL", "popyt", "押桶"},
    {"YDSL", "popys", "欠水"}, {"QPSL", "popqt", "欠桶"}, {"CPSL", "popct", ""},
    {"JJSL", "popjj", "借机"}, {"SJSL", "popsj", "送机"}, {"MJSL", "popmj", "买机"},
    {"YJSL", "popyj", "押机"}, {"KPSL", "popzb", ""}};

// Builds the control for one field and, when bind is given, ties it to the column. The pop-up
// passes a null bind and fills in the text itself. The object name comes from the column in lower
// case, so GLHH becomes qrnyhzl_glhh.
QWidget* makeEditor(const CardField& f, QWidget* parent, FieldBinder* bind, bool readOnly) {
    QWidget* w = nullptr;
    switch (f.kind) {
        case Kind::Memo: {
            auto* e = new QPlainTextEdit(parent);
            e->setMaximumHeight(48);
            e->setReadOnly(readOnly);
            if (bind) bind->bind(e, f.column);
            w = e;
            break;
        }
        case Kind::Lookup: {
            auto* c = new QComboBox(parent);
            if (bind) bind->bindLookup(c, f.column, f.list, f.key, f.shown);
            w = c;
            break;
        }
        case Kind::Combo: {
            auto* c = new QComboBox(parent);
            c->addItems(f.items);
            if (bind) bind->bind(c, f.column);
            w = c;
            break;
        }
        case Kind::Date: {
            auto* d = dateeditor(parent);
            // QDateEdit cannot be empty, so the minimum date stands for "no date": Qt shows the
            // special text instead of the date at the minimum. The text is one space because an
            // empty string would switch that feature off and 1900-01-01 would appear.
            d->setMinimumDate(QDate(1900, 1, 1));
            d->setSpecialValueText(QStringLiteral(" "));
            d->setProperty(kEmptyDateProperty, true);
            if (bind) bind->bind(d, f.column);
            w = d;
            break;
        }
        default: {
            auto* e = new QLineEdit(parent);
            // A ReadOnly field stays enabled on the card and merely refuses typing, so its text
            // can still be selected. The readOnly argument goes further and also disables the
            // control below.
            e->setReadOnly(readOnly || f.kind == Kind::ReadOnly);
            if (bind) bind->bind(e, f.column);
            w = e;
        }
    }
    w->setObjectName("qrnyhzl_" + f.column.toLower());
    if (f.tag) w->setProperty("tag", f.tag);
    if (readOnly) w->setEnabled(false);
    return w;
}

}  // namespace

// Turns the cardFields() list into labels and bound editors, then attaches the click actions to
// the labels and builds the button row. The actions are set after the field loop because they look
// their labels up in labels_, which that loop fills.
Tfrmqrnyhzl::Tfrmqrnyhzl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnyhzl"));
    setWindowTitle(QStringLiteral("客户基本资料"));
    bind_ = new FieldBinder(frmqrndm->CdsQrnyhzl, this);
    auto* top = new QVBoxLayout(this);
    auto* area = new QScrollArea(this);
    auto* body = new QWidget(area);
    auto* grid = new QGridLayout(body);
    // The five brand slots keep their fields on one row each, under one row of captions (the
    // captions are those of slot 1, so the brand caption opens the brand list).
    auto* brands = new QGroupBox(QStringLiteral("品牌"), body);
    brands->setObjectName(QStringLiteral("grp_pp"));
    auto* brandGrid = new QGridLayout(brands);
    // Splits a slot column into base and slot number, for example HXDATE4 into HXDATE and 4. The
    // anchors and the required digit keep general columns such as SSTC out.
    static const QRegularExpression slotField(
        QStringLiteral("^(PP|DJ|ZTDJ|SSTC|YD|QPSL|HXDATE|HXPD)([1-5])$"));
    // n counts general fields, three label and editor pairs to a grid row, so field 7 goes to row
    // 2, grid columns 2 and 3. slotColumn is the next free column in the current brand row.
    int n = 0, slotColumn = 0;
    for (const CardField& f : cardFields()) {
        QWidget* e = nullptr;
        if (const auto m = slotField.match(f.column); m.hasMatch()) {
            const int slot = m.captured(2).toInt();
            e = makeEditor(f, brands, bind_, false);
            // PP restarts the row at column 1, since column 0 holds the slot number. The remaining
            // fields follow in list order, from DJ in column 2 to HXPD in column 8. Brand and date
            // editors keep their natural width while the others are capped.
            if (m.captured(1) == QLatin1String("PP"))
                slotColumn = 1;
            else if (m.captured(1) != QLatin1String("HXDATE"))
                e->setMaximumWidth(72);
            // Only slot 1 gets captions, so labels_ has PP1 but no PP2 to PP5.
            if (slot == 1) {
                auto* label = new ClickLabel(f.caption, brands);
                label->setObjectName("lab_" + f.column.toLower());
                labels_.insert(f.column, label);
                brandGrid->addWidget(label, 0, slotColumn);
            }
            if (slotColumn == 1) brandGrid->addWidget(new QLabel(QString::number(slot), brands), slot, 0);
            brandGrid->addWidget(e, slot, slotColumn++);
        } else {
            auto* label = new ClickLabel(f.caption, body);
            label->setObjectName("lab_" + f.column.toLower());
            e = makeEditor(f, body, bind_, false);
            labels_.insert(f.column, label);
            // Rounds n up to a full row and then skips one more row for the brand group. With the
            // 33 general fields listed before the slots, (33 + 2) / 3 * 3 + 3 is 36, so SSTC
            // starts row 12 and row 11 stays free.
            if (f.column == QLatin1String("SSTC")) {
                // The general fields after the brand slots start on a row of their own.
                n = (n + 2) / 3 * 3 + 3;
            }
            grid->addWidget(label, n / 3, (n % 3) * 2);
            grid->addWidget(e, n / 3, (n % 3) * 2 + 1);
            ++n;
        }
        editors_.insert(f.column, e);
        // Done once, at the first slot, while n still counts just the first block: 33 fields fill
        // rows 0 to 10 and (33 + 2) / 3 gives row 11. The later slots still go into the group
        // through brandGrid. The span of 6 covers the three label and editor pairs.
        if (f.column == QLatin1String("PP1")) {
            // The group's row sits after the general fields of the first block.
            grid->addWidget(brands, (n + 2) / 3, 0, 1, 6);
        }
    }
    editor("GLHH")->setToolTip(QStringLiteral("卡号尽量位数相同，如：A0001,A0003。"));
    editor("CPSL")->setToolTip(QStringLiteral("专指水厂"));
    editor("QPSL")->setToolTip(QStringLiteral("欠桶+少回+分销+批发+调出-多回-回桶"));
    for (const BalanceLabel& b : kBalanceLabels) {
        auto* l = static_cast<ClickLabel*>(labels_.value(QLatin1String(b.column)));
        const QString routine = QLatin1String(b.routine), title = QString::fromUtf8(b.title);
        // The captured strings are copies because the action outlives this loop. The dataset is
        // read at the click, so the detail list follows the customer shown then, not the one
        // present when the form was built.
        l->onClick = [routine, title] {
            ClientDataSet& y = frmqrndm->CdsQrnyhzl;
            const bool row = y.active() && !y.isEmpty();
            // Set before the hook runs, so the code it calls can already read the report code and
            // title.
            pstr_bbdm.BBDM = QStringLiteral("yhzlpop");
            pstr_bbdm.BBMC = title;
            // An unset hook makes the click do nothing. With no customer loaded the number is
            // passed as "0" and the other keys as empty strings.
            if (const auto& h = customerhooks().popbalance)
                h(routine, row ? y.text(QStringLiteral("HH")) : QStringLiteral("0"),
                  row ? y.text(QStringLiteral("DH")) : QString(),
                  row ? y.text(QStringLiteral("LX")) : QString(),
                  row ? y.text(QStringLiteral("KHLX")) : QString());
        };
    }
    static_cast<ClickLabel*>(labels_.value(QStringLiteral("PP1")))->onClick = [] {
        if (!frmqrndm->CdsQrnyhzl.active() || frmqrndm->CdsQrnyhzl.isEmpty()) return;
        if (const auto& h = customerhooks().openyhzljj) h(QStringLiteral("使用品牌"), QStringLiteral("喜"));
    };
    for (const auto& [c, cat, title] :
         std::vector<std::tuple<const char*, const char*, const char*>>{{"DY", "DY", "区域代码"},
                                                                        {"LD", "LD", "路段代码"},
                                                                        {"KHFS", "KHFS", "开户方式"},
                                                                        {"KHLX", "KHLX", "客户类型"}}) {
        const QString category = QLatin1String(cat), caption = QString::fromUtf8(title);
        static_cast<ClickLabel*>(labels_.value(QLatin1String(c)))->onClick = [category, caption] {
            showbzdm(category, caption);
        };
    }
    area->setWidget(body);
    area->setWidgetResizable(true);
    top->addWidget(area, 1);

    auto* buttons = new QHBoxLayout;
    // Takes the member pointer by reference so that one call both creates the button and stores
    // it. A tag of 0 or a null hint is left out.
    auto button = [&](QPushButton*& b, const char* name, const char* caption, int tag,
                      const char* hint = nullptr) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        if (tag) b->setProperty("tag", tag);
        if (hint) b->setToolTip(QString::fromUtf8(hint));
        // In a QDialog, push buttons are auto-default and Enter would press one of them. Here
        // Enter is left to installentermoves(), which FormShow() installs.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(btnyhzladd, "btnyhzladd", "增加", 5, "F12：增加");
    button(btnyhzlsave, "btnyhzlsave", "保存", 5, "F11：保存");
    button(btnyhzlprior, "btnyhzlprior", "上翻", 5, "上翻");
    button(btnyhzlnext, "btnyhzlnext", "下翻", 5, "下翻");
    button(btnqrnmaindeleteyhzl, "btnqrnmaindeleteyhzl", "删除", 5);
    button(btnqrnmainprintyhzl, "btnqrnmainprintyhzl", "打印", 5);
    button(SpeedButton2, "SpeedButton2", "退出", 0);
    ahmmx1 = new ClickLabel(QStringLiteral(">>"), this);
    ahmmx1->setObjectName(QStringLiteral("ahmmx1"));
    // The label's own text is the state: ">>" means narrow, and a click widens to 840 and shows
    // "<<". FormShow() sets the text from the real width, so the first click goes the right way.
    static_cast<ClickLabel*>(ahmmx1)->onClick = [this] {
        const bool wide = ahmmx1->text() == QLatin1String(">>");
        ahmmx1->setText(wide ? QStringLiteral("<<") : QStringLiteral(">>"));
        resize(wide ? 840 : 542, height());
    };
    buttons->addWidget(ahmmx1);
    top->addLayout(buttons);
    top->addWidget(new QLabel(
        QStringLiteral("说明  红色可选择，灰色不能修改，F12:增加,F11:保存,F10:电话,ESC:退出"), this));
    connect(btnyhzlsave, &QPushButton::clicked, this, &Tfrmqrnyhzl::btnyhzlsaveClick);
    connect(btnyhzladd, &QPushButton::clicked, this, &Tfrmqrnyhzl::btnyhzladdClick);
    connect(btnqrnmaindeleteyhzl, &QPushButton::clicked, this, &Tfrmqrnyhzl::btnqrnmaindeleteyhzlClick);
    connect(btnqrnmainprintyhzl, &QPushButton::clicked, this, &Tfrmqrnyhzl::btnqrnmainprintyhzlClick);
    connect(btnyhzlprior, &QPushButton::clicked, this, &Tfrmqrnyhzl::btnyhzlpriorClick);
    connect(btnyhzlnext, &QPushButton::clicked, this, &Tfrmqrnyhzl::btnyhzlnextClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tfrmqrnyhzl::close);
    new QShortcut(QKeySequence(Qt::Key_F11), this, [this] { btnyhzlsaveClick(); });
    new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { btnyhzladdClick(); });
    new QShortcut(QKeySequence(Qt::Key_F10), this, [this] { pastedhhmClick(); });
}

Tfrmqrnyhzl::~Tfrmqrnyhzl() = default;

// Prepares the form once, just before it appears; showEvent() calls it on each show and shown_
// stops the repeats. The order counts: rights are applied before the window is measured, and the
// editors are loaded last.
void Tfrmqrnyhzl::FormShow() {
    if (shown_) return;
    shown_ = true;
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    const bool row = y.active() && !y.isEmpty();
    // Prices of an important customer are masked for users who are not administrators. The echo
    // mode changes only what is drawn; the editor still holds the real text.
    if (row && y.text(QStringLiteral("VIPBZ")).trimmed() == QStringLiteral("重要客户") &&
        !isAdminCode(pstr_user.DM))
        for (int n = 1; n <= 5; ++n)
            for (const QString& c : {"DJ" + QString::number(n), "ZTDJ" + QString::number(n)})
                static_cast<QLineEdit*>(editor(c))->setEchoMode(QLineEdit::Password);
    if (const auto& h = customerhooks().applyright) h(this);
    installrightsclicks(this);
    installentermoves(this);
    move(0, 100);
    // 542 x 635 as designed, or as wide and high as the fields need, so that no scroll bar shows.
    const auto* area = findChild<QScrollArea*>();
    // The space the fields want without scrolling: the body's own hint, the frame on both sides
    // and the width of a vertical scroll bar.
    const QSize content = area->widget()->sizeHint() + QSize(2, 2) * area->frameWidth() +
                          QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0);
    const QMargins m = layout()->contentsMargins();
    // Height of all that is not the scroll area: buttons, hint line, spacing and margins. If the
    // dialog's hint is 300 and the area's is 200, below is 100, and a content height of 900 asks
    // for a window 1000 high instead of 635.
    const int below = sizeHint().height() - area->sizeHint().height();
    fitwindow(this, QSize(542, 635).expandedTo(
                        QSize(content.width() + m.left() + m.right(), content.height() + below)));
    ahmmx1->setText(width() >= 840 ? QStringLiteral("<<") : QStringLiteral(">>"));
    // Tells the rest of the program that the card is open; closesteps() resets it.
    deskflags().yhzlopen = 1;
    // Checked after the rights hook has run, so that the caption does not stay behind without its
    // editor.
    if (editor("BZ1")->isHidden()) labels_.value(QStringLiteral("BZ1"))->hide();
    saved = false;
    labels_.value(QStringLiteral("AQCS"))
        ->setText(pstr_user.DH.startsWith(QLatin1Char('@')) ? QStringLiteral("允许欠瓶(个)")
                                                            : QStringLiteral("安全存量(桶)"));
    if (row) {
        const QDate today = QDate::currentDate();
        for (int n = 1; n <= 5; ++n) {
            const QString i = QString::number(n);
            const QDate hx = y.value("HXDATE" + i).toDate();
            // A missing change date gives the Julian day of today, a number in the millions, so a
            // slot with a frequency but no date counts as overdue.
            const qint64 days = hx.isValid() ? hx.daysTo(today) : today.toJulianDay();
            const double f = y.value("HXPD" + i).toDouble();
            // Overdue means more days have passed than the frequency allows: 100 days at a
            // frequency of 90 marks the slot, 90 days does not. Frequencies of 1 or less,
            // including an empty field read as 0, switch the mark off.
            if (days - f > 0 && f > 1) {
                const QString colour = y.text("PP" + i).trimmed().startsWith(QLatin1Char('5'))
                                           ? QStringLiteral("yellow")
                                           : QStringLiteral("red");
                for (const QString& c : {"HXDATE" + i, "HXPD" + i})
                    editor(c)->setStyleSheet(QStringLiteral("background-color: ") + colour);
            }
        }
    }
    bind_->load();
}

void Tfrmqrnyhzl::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Sends the card through saveyhzl() and then reloads the editors, because saving may have replaced
// quotes in the row. The column it returns is the one to correct and gets the focus, if it is
// enabled. The form closes afterwards only when yhzlnew is 0.
void Tfrmqrnyhzl::btnyhzlsaveClick() {
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    if (y.active()) {
        // Keeps closesteps() from giving the card number back to the counter.
        saved = true;
        const QString glhh = static_cast<QLineEdit*>(editor("GLHH"))->text();
        const QString dz = static_cast<QPlainTextEdit*>(editor("DZ"))->toPlainText();
        const QString focus = saveyhzl(glhh, dz);
        if (!focus.isEmpty() && editor(focus)->isEnabled()) editor(focus)->setFocus();
        bind_->load();
    }
    if (deskflags().yhzlnew == 0) close();
}

void Tfrmqrnyhzl::btnyhzladdClick() {
    // The new card is unsaved again, so closing without a save may return its card number.
    saved = false;
    editor("DHHM")->setFocus();
    if (const auto& h = customerhooks().newyhzl) h(QStringLiteral("0"));
    bind_->load();
}

// Deletes after two consents, the user's and the hook's. An unset hook counts as a refusal, so no
// customer is deleted without its check. The row leaves the dataset first and savecds() then
// stores the deletion.
void Tfrmqrnyhzl::btnqrnmaindeleteyhzlClick() {
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    if (!y.active() || y.isEmpty()) return;
    if (!askyesno(QStringLiteral("真的删除吗?"), QStringLiteral("提示"))) return;
    const auto& h = customerhooks().deleteyhzl;
    if (!h || h(y.text(QStringLiteral("HH"))) != kResultYes) return;
    y.deleteRecord();
    savecds(y);
}

void Tfrmqrnyhzl::btnqrnmainprintyhzlClick() {
    if (const auto& h = customerhooks().printtemplate) h(QStringLiteral("yhzldj.fr3"), QString(), QString());
}

// Moves through the customer index by step and opens the card of the row reached. Row numbers
// start at 0: from row 0 a step of -1 gives -1 and ends here, leaving the card untouched.
void Tfrmqrnyhzl::browse(int step) {
    ClientDataSet& idx = frmqrndm->CdsQrnyhzlindex;
    if (!idx.active() || idx.isEmpty()) return;
    const int row = idx.recNo() + step;
    if (row < 0) return;
    idx.setRecNo(row);
    // setRecNo() is tested by reading the position back. In an index of 10 rows, a step from row 9
    // asks for row 10, the position differs and the card stays as it is.
    if (idx.recNo() != row) return;  // already at the last row
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    // Drops pending changes of the current card before its dataset is reopened for another
    // customer; browsing does not save.
    y.cancelUpdates();
    Openwithsql(y, QStringLiteral("SELECT * FROM QRNYHZL WHERE DH = :dh AND HH = :hh"),
                {{QStringLiteral("dh"), idx.text(QStringLiteral("DH")).trimmed()},
                 {QStringLiteral("hh"), idx.value(QStringLiteral("HH"))}});
    // The row is put into edit mode at once, so the card can be changed right after browsing.
    if (!y.isEmpty()) y.edit();
    bind_->load();
}

void Tfrmqrnyhzl::btnyhzlpriorClick() { browse(-1); }
void Tfrmqrnyhzl::btnyhzlnextClick() { browse(1); }

// Adds the caller's number to the phone field after a slash and also keeps it alone in HTBH:
// "1234" with caller "5678" becomes "1234/5678". The values go into the dataset, so load() is
// needed to show them.
void Tfrmqrnyhzl::pastedhhmClick() {
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    if (!y.active() || y.isEmpty()) return;
    const auto& h = customerhooks().callernumber;
    const QString number = h ? h() : QString();
    y.setValue(QStringLiteral("DHHM"), y.text(QStringLiteral("DHHM")) + "/" + number);
    y.setValue(QStringLiteral("HTBH"), number);
    bind_->load();
}

void Tfrmqrnyhzl::closeEvent(QCloseEvent* e) {
    closesteps();
    QDialog::closeEvent(e);
}

void Tfrmqrnyhzl::done(int r) {
    closesteps();
    QDialog::done(r);
}

// Runs for each way of closing. Closing the window reaches it twice, since QDialog::closeEvent()
// rejects a visible dialog and so calls done(); closed_ lets just the first call through. It is
// not reset, so one form object does these steps once.
void Tfrmqrnyhzl::closesteps() {
    if (!closed_) {
        closed_ = true;
        DeskFlags& f = deskflags();
        f.yhzlopen = 0;
        ClientDataSet& y = frmqrndm->CdsQrnyhzl;
        // The number is given back only if cards are numbered automatically by this setting, the
        // card is a new one and it was not saved. A saved card must keep its number, or the next
        // customer could draw the same one.
        if (setting(QStringLiteral("卡号编号")) == QLatin1String("1") && f.yhzlnew == 1 && !saved &&
            y.active() && !y.isEmpty()) {
            const QString dh = pstr_user.DH;
            givebackglhh(dh, y.text(QStringLiteral("GLHH")));
        }
    }
}

// Copies the row of CdsQrnpop into disabled line edits, with no binder, so later changes in the
// dataset do not show. The dataset has to be open before the form is built; without a row the
// fields stay empty.
Tfrmqrnpop::Tfrmqrnpop(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnpop"));
    setWindowTitle(QStringLiteral("特别提示"));
    move(671, 105);
    resize(352, 630);
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    ClientDataSet& p = frmqrndm->CdsQrnpop;
    const bool row = p.active() && !p.isEmpty();
    QVector<CardField> fields;
    for (const auto& [c, cap] : std::vector<std::pair<const char*, const char*>>{
             {"GLHH", "客户卡号"}, {"MC", "客户名称"},     {"DZ", "联系地址"},     {"DHHM", "电话号码"},
             {"BZ", "备注"},       {"QPS", "欠票数量"},    {"JPSL", "借瓶数量"},   {"ZPSL", "押瓶数量"},
             {"JJSL", "借机数量"}, {"YJ", "押瓶押金"},     {"YDSL", "余水总数"},   {"QPSL", "欠瓶数量"},
             {"CPSL", "存瓶数量"}, {"SJSL", "送机数量"},   {"MJSL", "买机数量"},   {"YJSL", "押机数量"},
             {"KPSL", "自有瓶数"}, {"SSDATE", "最近送货"}, {"XJDATE", "最近洗机"}, {"XFJE", "消费金额"},
             {"SSPD", "送货频度"}})
        fields << CardField{QLatin1String(c), QString::fromUtf8(cap), Kind::ReadOnly};
    for (int n = 1; n <= 5; ++n)
        fields << CardField{"PP" + QString::number(n), QStringLiteral("使用品牌"), Kind::ReadOnly}
               << CardField{"DJ" + QString::number(n), QStringLiteral("单价"), Kind::ReadOnly};
    int n = 0;
    for (const CardField& f : fields) {
        // The cast holds because the fields above are all Kind::ReadOnly, which makeEditor()
        // builds as a QLineEdit.
        auto* e = static_cast<QLineEdit*>(makeEditor(f, this, nullptr, true));
        if (row) e->setText(p.text(f.column));
        editors_.insert(f.column, e);
        grid->addWidget(new QLabel(f.caption, this), n, 0);
        grid->addWidget(e, n, 1);
        ++n;
    }
    editors_.value(QStringLiteral("QPSL"))->setToolTip(QStringLiteral("少回-多回"));
    editors_.value(QStringLiteral("CPSL"))->setToolTip(QStringLiteral("专指水厂"));
    top->addLayout(grid);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    top->addWidget(exit);
}

// The dataset serves this pop-up's row and is closed with it.
void Tfrmqrnpop::closeEvent(QCloseEvent* e) {
    frmqrndm->CdsQrnpop.close();
    QDialog::closeEvent(e);
}

void Tfrmqrnpop::done(int r) {
    frmqrndm->CdsQrnpop.close();
    QDialog::done(r);
}

}  // namespace qrn::client
