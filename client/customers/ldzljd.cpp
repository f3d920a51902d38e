// The dispatch board of open orders.
#include "ldzljd.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "bbvar.h"
#include "clientdataset.h"
#include "customerforms.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "ldzlstatus.h"
#include "messenger.h"
#include "numtext.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportprint.h"
#include "settings.h"

namespace qrn::client {

namespace {

// The board's rows are the open orders found by the last refresh. The dataset is looked up at each
// call, so frmqrndm need not exist before the first one.
ClientDataSet& board() { return frmqrndm->CdsQrnldzlcx; }
ClientDataSet& batch() { return frmqrndm->CdsQrnldzlcx1; }

struct Col {
    const char *field, *title;
    int width;
};
// The order here is the column order on screen, and each width is the default used when no saved
// one exists. Loading and saving of widths walk the same table, so a column added here is covered
// by both.
constexpr Col kCols[] = {
    {"DJLXSM", "状态", 48},   {"JYDATA", "日期", 75}, {"TIM", "下单时间", 75},      {"GLHH", "卡号", 48},
    {"MC", "名称", 86},       {"DZ", "地址", 36},     {"DHHM", "本次电话", 35},     {"JYLX", "类型", 33},
    {"SPCODE", "代码", 35},   {"SPNAME", "品名", 70}, {"SL", "数量", 48},           {"JE", "应收", 70},
    {"SS", "实收", 70},       {"TC", "提成", 70},     {"JSR", "下单员", 48},        {"SSY", "送货人", 48},
    {"DJHM", "单据号码", 62}, {"JSBZ", "?", 33},      {"SPHMFROM", "送出时间", 35}, {"BZ", "备注", 40}};
QString widthKey(const char* f) { return QStringLiteral("qrnyhzllist_DBG_ldzljd") + QLatin1String(f); }

// The lines of a multi-line box, trimmed, without empty ones.
QStringList lines(const QPlainTextEdit* e) {
    QStringList out;
    for (const QString& l : e->toPlainText().split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// "field IN (:p0, :p1, ...)" over values.
QString inList(const QString& field, const QString& prefix, const QStringList& values, QVariantMap* params) {
    // Two values with prefix g give "B.GLHH IN (:g0, :g1)" and the parameters g0 and g1, so the
    // values themselves do not enter the SQL text. The prefix must not produce a name already used
    // in params, and values must not be empty, since many servers reject "IN ()".
    QStringList marks;
    for (int i = 0; i < values.size(); ++i) {
        const QString name = prefix + QString::number(i);
        marks << QLatin1Char(':') + name;
        params->insert(name, values[i]);
    }
    return field + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Adds one item per record, in record order, because the handlers of both boxes use the item index
// as the record number. A sorted or filtered box would select the wrong person.
void fillStaff(QComboBox* box, ClientDataSet& list) {
    box->clear();
    for (int r = 0; r < list.recordCount(); ++r)
        box->addItem(list.value(r, QStringLiteral("SMSM")).toString());
    box->setCurrentIndex(list.recNo());
}

}  // namespace

const QStringList& shippedkinds() {
    static const QStringList k{"销售", "月结", "送货", "收票", "赠送", "分销", "补水", "出仓"};
    return k;
}

// Sums the quantities per goods code in two parts, first the codes starting with 1, then the
// others, including rows without a code. Two rows of code 101 with SL 3 and 2 become one line with
// 5, and that 5 also enters the part's total. Numbering starts at 1 again in the second part.
QString loadinglist(const ClientDataSet& rows) {
    QStringList out;
    for (const bool buckets : {true, false}) {
        if (!buckets) out << QString(46, QLatin1Char(' '));
        QStringList codes;
        QHash<QString, double> sums;
        QHash<QString, QString> names;
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QString code = rows.value(r, QStringLiteral("SPCODE")).toString().trimmed();
            if (code.startsWith(QLatin1Char('1')) != buckets) continue;
            if (!shippedkinds().contains(rows.value(r, QStringLiteral("JYLX")).toString().trimmed()))
                continue;
            // The name is taken from the first row of a code; later rows add only their quantity.
            if (!sums.contains(code)) {
                codes << code;
                names[code] = rows.value(r, QStringLiteral("SPNAME")).toString().trimmed();
            }
            sums[code] += rows.value(r, QStringLiteral("SL")).toDouble();
        }
        // Codes sort as text, so 110 comes before 12.
        codes.sort();
        double total = 0;
        for (int i = 0; i < codes.size(); ++i) {
            total += sums[codes[i]];
            out << QString::number(i + 1) + QStringLiteral("  :  ") + names[codes[i]].left(20) +
                       QStringLiteral(" : ") + numtostr(sums[codes[i]]);
        }
        if (total > 0) {
            out << QStringLiteral("--------------");
            out << (buckets ? QStringLiteral("桶装水出货总数: ") : QStringLiteral("其它物品出货总数: ")) +
                       numtostr(total);
        }
    }
    return out.join(QLatin1Char('\n'));
}

Tldzljdboard::Tldzljdboard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pan_ldzljd"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* row1 = new QHBoxLayout;
    btnjdrefresh = addbutton(this, row1, "btnjdrefresh", "查询");
    btnjdchange = addbutton(this, row1, "btnjdchange", "回单");
    btnjdrz = addbutton(this, row1, "btnjdrz", "入帐");
    btnjdprint = addbutton(this, row1, "btnjdprint", "打印");
    cb_ldzldjcx = named(new QCheckBox(QStringLiteral("交易日期:从"), this), "cb_ldzldjcx");
    cb_ldzldjcx->setChecked(true);
    DTP_djcx_from = named(dateeditor(this), "DTP_djcx_from");
    cb_qrnmain_ssy = named(new QCheckBox(QStringLiteral("设置送水员"), this), "cb_qrnmain_ssy");
    edit_ldzlcxrz_ssy = named(new QComboBox(this), "edit_ldzlcxrz_ssy");
    cb_dwselectcd =
        named(new QCheckBox(QStringLiteral("单位选择"), this), QStringLiteral("cb_dwselectcd"), 4);
    cb_dwselectcd->setChecked(true);
    DBL_xtcscd = named(new QComboBox(this), QStringLiteral("DBL_xtcscd"), 4);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cb_ldzldjcx, DTP_djcx_from, cb_qrnmain_ssy, edit_ldzlcxrz_ssy})
        row1->addWidget(w);
    row1->addStretch(1);
    top->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    rb_qrnmain_glhh = named(new QRadioButton(QStringLiteral("客户号"), this), "rb_qrnmain_glhh");
    rb_qrnmain_glhh->setChecked(true);
    edit_qrnmain_glhh = named(new QLineEdit(this), "edit_qrnmain_glhh");
    rb_qrnmain_jsr = named(new QRadioButton(QStringLiteral("下单员"), this), "rb_qrnmain_jsr");
    DBLookupComboBox1 = named(new QComboBox(this), "DBLookupComboBox1");
    rb_qrnmain_glhh_mulit =
        named(new QRadioButton(QStringLiteral("多卡号查询"), this), "rb_qrnmain_glhh_mulit");
    edit_qrnmain_glhh_mulit = named(new QPlainTextEdit(this), "edit_qrnmain_glhh_mulit");
    rb_qrnmain_djhm_mulit =
        named(new QRadioButton(QStringLiteral("多单号查询"), this), "rb_qrnmain_djhm_mulit");
    edit_qrnmain_djhm_mulit = named(new QPlainTextEdit(this), "edit_qrnmain_djhm_mulit");
    for (QPlainTextEdit* e : {edit_qrnmain_glhh_mulit, edit_qrnmain_djhm_mulit}) e->setMaximumHeight(44);
    for (QWidget* w : std::initializer_list<QWidget*>{
             rb_qrnmain_glhh, edit_qrnmain_glhh, rb_qrnmain_jsr, DBLookupComboBox1, rb_qrnmain_glhh_mulit,
             edit_qrnmain_glhh_mulit, rb_qrnmain_djhm_mulit, edit_qrnmain_djhm_mulit})
        row2->addWidget(w);
    top->addLayout(row2);
    // Entering a filter's editor selects its radio button.
    const QList<QPair<QWidget*, QRadioButton*>> pairs{{edit_qrnmain_glhh, rb_qrnmain_glhh},
                                                      {DBLookupComboBox1, rb_qrnmain_jsr},
                                                      {edit_qrnmain_glhh_mulit, rb_qrnmain_glhh_mulit},
                                                      {edit_qrnmain_djhm_mulit, rb_qrnmain_djhm_mulit}};
    // The signal comes from the whole application, so each change of focus is compared with the
    // four editors. The lambda holds its own copy of the list, as the local one ends with the
    // constructor, and the connection goes when the board does.
    connect(qApp, &QApplication::focusChanged, this, [pairs](QWidget*, QWidget* now) {
        for (const auto& p : pairs)
            if (now == p.first) p.second->setChecked(true);
    });

    DBG_ldzljd = named(new grid::QrnGrid(this), "DBG_ldzljd");
    for (const Col& c : kCols)
        DBG_ldzljd->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title)).width = c.width;
    DBG_ldzljd->setDisplayFormat(QStringLiteral("JYDATA"), QStringLiteral("yyyy-mm-dd"));
    DBG_ldzljd->setDisplayFormat(QStringLiteral("SL"), QStringLiteral("#"));
    for (const char* f : {"JE", "SS", "TC"}) {
        DBG_ldzljd->setDisplayFormat(QLatin1String(f), QStringLiteral("0.00"));
        DBG_ldzljd->setFooter(QLatin1String(f), grid::FooterKind::Sum, QStringLiteral("0.00"));
        DBG_ldzljd->setColumnVisible(QLatin1String(f), false);
    }
    DBG_ldzljd->setFooterLabel(QStringLiteral("SPCODE"), QStringLiteral("合计"));
    DBG_ldzljd->setFooter(QStringLiteral("SPNAME"), grid::FooterKind::Count);
    DBG_ldzljd->setFooter(QStringLiteral("SL"), grid::FooterKind::Sum);
    DBG_ldzljd->setFooterVisible(true);
    DBG_ldzljd->setReadOnly(true);
    DBG_ldzljd->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_ldzljd->setSelectionMode(QAbstractItemView::ExtendedSelection);
    top->addWidget(DBG_ldzljd, 1);

    pop_jd = new QMenu(this);
    pop_sd = named(pop_jd->addAction(QStringLiteral("收到")), "pop_sd");
    pop_sc = named(pop_jd->addAction(QStringLiteral("送出")), "pop_sc");
    pop_wr = named(pop_jd->addAction(QStringLiteral("无人")), "pop_wr");
    pop_qx = named(pop_jd->addAction(QStringLiteral("取消")), "pop_qx");
    pop_line = named(pop_jd->addAction(QStringLiteral("====")), "pop_line");
    pop_line->setEnabled(false);
    // 拨号 has no action of its own: it is shown, not offered.
    pop_bh = named(pop_jd->addAction(QStringLiteral("拨号")), "pop_bh");
    pop_bh->setEnabled(false);
    DBG_ldzljd->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBG_ldzljd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pop_jd->popup(DBG_ldzljd->viewport()->mapToGlobal(at)); });
    connect(pop_sd, &QAction::triggered, this,
            [this] { setstatus(QStringLiteral("已接收"), QStringLiteral("收到"), 3); });
    connect(pop_sc, &QAction::triggered, this,
            [this] { setstatus(QStringLiteral("已送出"), QStringLiteral("送出"), 4); });
    connect(pop_wr, &QAction::triggered, this,
            [this] { setstatus(QStringLiteral("无人在"), QStringLiteral("无人"), 5); });
    connect(pop_qx, &QAction::triggered, this,
            [this] { setstatus(QStringLiteral("正下单"), QStringLiteral("取消"), 2); });

    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(600000);
    connect(Timer4, &QTimer::timeout, this, &Tldzljdboard::btnjdrefreshClick);
    connect(btnjdrefresh, &QPushButton::clicked, this, &Tldzljdboard::btnjdrefreshClick);
    connect(btnjdchange, &QPushButton::clicked, this, &Tldzljdboard::btnjdchangeClick);
    // A double click arrives here even when the button is disabled, so btnjdchangeClick tests the
    // button itself.
    connect(DBG_ldzljd, &QAbstractItemView::doubleClicked, this, &Tldzljdboard::btnjdchangeClick);
    connect(btnjdrz, &QPushButton::clicked, this, &Tldzljdboard::btnjdrzClick);
    connect(btnjdprint, &QPushButton::clicked, this,
            [this] { btnjdprintClick(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    // Connected after the box was checked above, so building the board starts no query.
    connect(cb_ldzldjcx, &QCheckBox::toggled, this, &Tldzljdboard::btnjdrefreshClick);
    connect(cb_qrnmain_ssy, &QCheckBox::toggled, edit_ldzlcxrz_ssy, &QWidget::setEnabled);
    // Choosing a person moves the dataset's current record, and the refresh and the printing read
    // the person from there, not from the box. activated fires only on a user's choice, so filling
    // the box does not move the record.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [](int r) { frmqrndm->cds_jsr.setRecNo(r); });
    connect(edit_ldzlcxrz_ssy, &QComboBox::activated, this, [](int r) { frmqrndm->cds_ssy.setRecNo(r); });
    installrightsclicks(this);
}

void Tldzljdboard::start() {
    pstr_bbdm.BBDM = QStringLiteral("ldzljd");
    // The unit choice works unseen, whatever the rights show.
    cb_dwselectcd->hide();
    DBL_xtcscd->hide();
    DTP_djcx_from->setDate(pstr_xtcs.JYDATA.isValid() ? pstr_xtcs.JYDATA : QDate::currentDate());
    fillStaff(DBLookupComboBox1, frmqrndm->cds_jsr);
    fillStaff(edit_ldzlcxrz_ssy, frmqrndm->cds_ssy);
    edit_ldzlcxrz_ssy->setEnabled(cb_qrnmain_ssy->isChecked());
    bindGrid(*DBG_ldzljd, board());
    drawldzlrow(board(), *DBG_ldzljd);
    loadWidths();
    show();
    btnjdrefreshClick();
    Timer4->start();
}

void Tldzljdboard::stop() {
    Timer4->stop();
    saveWidths();
    DBG_ldzljd->setFooterVisible(false);
}

void Tldzljdboard::loadWidths() {
    for (const Col& c : kCols) {
        bool ok = false;
        const int w = readini(widthKey(c.field), QString::number(c.width), kGridColIni).toInt(&ok);
        if (!ok) return;  // an unreadable width stops the loading
        DBG_ldzljd->setFieldWidth(QLatin1String(c.field), w);
    }
}

void Tldzljdboard::saveWidths() {
    for (const Col& c : kCols)
        writeini(widthKey(c.field), QString::number(DBG_ldzljd->fieldWidth(QLatin1String(c.field))),
                 kGridColIni);
}

// Collects conditions in where and their values in p, then joins them with AND into one query. The
// timer, the date box, start() and the booking, change and print steps call it too, not only the
// button.
void Tldzljdboard::btnjdrefreshClick() {
    pstr_bbdm.BBDM = QStringLiteral("ldzljd");
    QVariantMap p;
    QStringList where;
    // Covers the chosen day from its start up to but not including the next day, so orders with a
    // time of day are found. With the box unchecked, 1 = 0 empties the board instead of reading
    // every day.
    if (cb_ldzldjcx->isChecked()) {
        where << QStringLiteral("A.JYDATA >= :d0 AND A.JYDATA < :d1");
        p.insert(QStringLiteral("d0"), DTP_djcx_from->date());
        p.insert(QStringLiteral("d1"), DTP_djcx_from->date().addDays(1));
    } else {
        where << QStringLiteral("1 = 0");
    }
    bool unit = true;
    if (rb_qrnmain_glhh->isChecked()) {
        const QString t = edit_qrnmain_glhh->text().trimmed();
        // Fewer than three characters count as no filter: with 12 typed, the orders of all cards
        // are listed, with 123 only those of card 123.
        if (t.size() >= 3) {
            where << QStringLiteral("B.GLHH = :glhh");
            p.insert(QStringLiteral("glhh"), t);
        }
    } else if (rb_qrnmain_jsr->isChecked()) {
        ClientDataSet& jsr = frmqrndm->cds_jsr;
        where << QStringLiteral("(A.JSR = :jdm OR A.JSR = :jsm)");
        p.insert(QStringLiteral("jdm"), jsr.text(QStringLiteral("DM")).trimmed());
        p.insert(QStringLiteral("jsm"), jsr.text(QStringLiteral("SM")).trimmed());
        // A search by person goes across units.
        unit = false;
    } else if (rb_qrnmain_glhh_mulit->isChecked()) {
        // At least three characters after trimming mean at least one non-empty line, so inList
        // gets no empty list here. The same holds for the order numbers below.
        if (edit_qrnmain_glhh_mulit->toPlainText().trimmed().size() >= 3)
            where << inList(QStringLiteral("B.GLHH"), QStringLiteral("g"), lines(edit_qrnmain_glhh_mulit),
                            &p);
    } else if (rb_qrnmain_djhm_mulit->isChecked()) {
        if (edit_qrnmain_djhm_mulit->toPlainText().trimmed().size() >= 3)
            where << inList(QStringLiteral("A.DJHM"), QStringLiteral("n"), lines(edit_qrnmain_djhm_mulit),
                            &p);
    }
    // A user whose unit begins with @ sees DJLX B, limited to goods codes starting with 1 or 2;
    // other users see X and Y with all codes.
    if (!pstr_user.DH.startsWith(QLatin1Char('@')))
        where << QStringLiteral("A.DJLX IN ('X', 'Y')");
    else
        where << QStringLiteral("A.DJLX = 'B' AND (A.SPCODE LIKE '1%' OR A.SPCODE LIKE '2%')");
    ClientDataSet& units = frmqrndm->CdsQrnxtcs;
    // The unit condition is left out when the unit list is closed or empty; a blank DH would
    // otherwise be compared and hide the orders.
    if (unit && cb_dwselectcd->isChecked() && units.active() && !units.isEmpty()) {
        where << QStringLiteral("A.DH = :dh");
        p.insert(QStringLiteral("dh"), units.text(QStringLiteral("DH")).trimmed());
    }
    // Only rows with RZBZ = 0 are read, so a row drops off the board at the first refresh after
    // that value changes. The inner join leaves out orders whose HH has no customer row.
    Openwithsql(
        board(),
        QStringLiteral("SELECT B.DZ AS DZ, A.*, B.DY, B.YWJL, B.KHLX, B.DHHM AS YHZLDHHM FROM QRNLDZL A, "
                       "QRNYHZL B WHERE "
                       "A.HH = B.HH AND A.RZBZ = 0 AND ") +
            where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY A.JYDATA DESC, A.DJHM DESC"),
        p);
}

QList<int> Tldzljdboard::selectedRows() const {
    QList<int> rows;
    if (!DBG_ldzljd->selectionModel()) return rows;
    for (const QModelIndex& i : DBG_ldzljd->selectionModel()->selectedRows()) rows << i.row();
    // The selection model gives its rows in no fixed order, so they are put in board order here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void Tldzljdboard::setstatus(const QString& djlxsm, const QString& word, int code) {
    ClientDataSet& b = board();
    if (!b.active() || b.isEmpty()) return;
    if (const auto& f = customerhooks().setshzt) f(b, djlxsm, word, code);
}

// Opens the order of the current row for change, then refreshes and returns to the same position.
// The row's DJLX and DJLXSM are placed in curdjlx and curdjlxsm for that time, and the former
// values are put back afterwards.
void Tldzljdboard::btnjdchangeClick() {
    if (!btnjdchange->isEnabled()) return;
    pstr_bbdm.BBDM = QStringLiteral("ldzljd");
    // A refresh by the timer would replace the board's rows while the order is being changed.
    // Every way out from here has to start the timer again.
    Timer4->stop();
    ClientDataSet& b = board();
    if (!b.active() || b.isEmpty()) {
        Timer4->start();
        return;
    }
    deskflags().xszlopen = 1;
    const QString djlx = curdjlx, djlxsm = curdjlxsm;
    curdjlx = b.text(QStringLiteral("DJLX")).trimmed();
    curdjlxsm = b.text(QStringLiteral("DJLXSM")).trimmed();
    const int row = b.recNo();
    // Held until the position is restored, so the grid does not follow the steps between; it must
    // be paired with enableControls.
    b.disableControls();
    const QString hh = b.text(QStringLiteral("HH"));
    if (const auto& f = customerhooks().showcustomer) f(hh);
    ClientDataSet& d = frmqrndm->CdsQrnldzl;
    if (Openwithsql(d,
                    QStringLiteral(
                        "SELECT * FROM QRNLDZL WHERE HH = :hh AND DJHM = :djhm AND DH = :dh ORDER BY SPCODE"),
                    {{QStringLiteral("hh"), b.value(QStringLiteral("HH"))},
                     {QStringLiteral("djhm"), b.text(QStringLiteral("DJHM")).trimmed()},
                     {QStringLiteral("dh"), b.text(QStringLiteral("DH")).trimmed()}})) {
        d.edit();
        showxszl(QString(), window());
    }
    curdjlx = djlx;
    curdjlxsm = djlxsm;
    pstr_bbdm.BBDM = QStringLiteral("ldzljd");
    btnjdrefreshClick();
    Timer4->start();
    // The refreshed board may be shorter: coming from row 7 with 5 rows left, the last one, row 4,
    // becomes current.
    if (!b.isEmpty()) b.setRecNo(row < b.recordCount() ? row : b.recordCount() - 1);
    b.enableControls();
}

void Tldzljdboard::btnjdrzClick() {
    ClientDataSet& b = board();
    if (b.active() && !b.isEmpty()) {
        // The row numbers are collected before the loop starts, so moving the current record
        // cannot change which rows are booked.
        for (int r : selectedRows()) {
            b.setRecNo(r);
            callchangekc(b.text(QStringLiteral("HH")), b.text(QStringLiteral("DJHM")).trimmed(),
                         b.text(QStringLiteral("DH")).trimmed(), QString(), QStringLiteral("0"),
                         QStringLiteral("0"), QStringLiteral("yes"), QString(),
                         b.value(QStringLiteral("JYDATA")).toDate().toString(QStringLiteral("yyyyMMdd")));
        }
    }
    btnjdrefreshClick();
}

void Tldzljdboard::btnjdprintClick(bool design) {
    ClientDataSet& b = board();
    if (!b.active() || b.isEmpty()) return;
    // Design mode opens the template on whatever batch() holds and returns before a batch number
    // is drawn or a row changed.
    if (design) {
        printtemplate(QStringLiteral("ldzldjcd.fr3"), QStringLiteral("交易资料查询1"), batch(), QString(),
                      QString(), QString(), true);
        return;
    }
    const QString ssy =
        cb_qrnmain_ssy->isChecked() ? frmqrndm->cds_ssy.text(QStringLiteral("SM")).trimmed() : QString();
    const qint64 pch = getnextval(QStringLiteral("gendjhm"));
    lastBatch = pch;
    // Taken before the loop, because setRecNo moves the current row and the grid's selection may
    // follow.
    const QList<int> chosen = selectedRows();
    QStringList failures;
    // Goes over the whole board, not just the selection, so that rows left from an earlier batch
    // are let go. With rows 1 and 2 selected and row 3 at DDBZ 9, rows 1 and 2 are put into pch,
    // row 3 is to be released, and unselected rows with another DDBZ stay as they are.
    for (int r = 0; r < b.recordCount(); ++r) {
        b.setRecNo(r);
        if (chosen.contains(r)) {
            putinbatch(b, pch, ssy);
        } else if (b.value(QStringLiteral("DDBZ")).toInt() == 9) {
            // Only while the row still carries the batch the board showed: a row that another
            // station put into a batch after the board's query keeps that batch.
            const QString r2 =
                releasefrombatch(b.value(QStringLiteral("XH")), b.value(QStringLiteral("PCH")));
            if (r2 != kResultYes) failures << r2;
        }
    }
    // The select below reads the table, so the board's pending changes have to be saved first.
    // Rows that could not be released are reported but do not stop the print.
    savecds(b);
    if (!failures.isEmpty()) showmsg(failures.join(QLatin1Char('\n')), 5, kMsgNo);
    // Finds the batch by its number alone, so the print shows what the table holds and not what
    // the board shows. Passing the number as a double is exact up to 2^53.
    Openwithsql(batch(), QStringLiteral("SELECT * FROM QRNLDZL WHERE PCH = :p ORDER BY GLHH, SPCODE"),
                {{QStringLiteral("p"), double(pch)}});
    // loadinglist counts with recordCount, so all rows must be fetched before it runs, or the sums
    // could come out short.
    batch().fetchAll();
    lastList = loadinglist(batch());
    pstr_bbvar.ver1 = lastList;
    const QString why = printtemplate(QStringLiteral("ldzldjcd.fr3"), QStringLiteral("交易资料查询1"),
                                      batch(), lastList, QString(), QString(), false);
    if (!why.isEmpty()) showmsg(why, 5, kMsgNo);
    // The next print passes each row's PCH when releasing it, so the board has to hold the stored
    // values again.
    btnjdrefreshClick();
}

}  // namespace qrn::client
