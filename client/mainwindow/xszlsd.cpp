// The works' bucket-return desk.
#include "xszlsd.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTime>
#include <QVBoxLayout>
#include <array>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "documentactions.h"
#include "filterterms.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "iclass_qrn.h"
#include "messenger.h"
#include "numbering.h"
#include "numtext.h"
#include "picklist.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportperiod.h"
#include "reportqrn.h"
#include "scratchquery.h"
#include "sqltext.h"

namespace qrn::client {

namespace {

// These are the client's shared data sets under the names this desk uses, not sets of its own.
// That is why the form closes them on opening and again on closing, and frmqrndm must exist before
// any of them is used.
Tfrmqrndm& dm() { return *frmqrndm; }
ClientDataSet& trips() { return dm().CdsQrnldzlcx1; }
ClientDataSet& deliveries() { return dm().CdsQrnldzlcx2; }
ClientDataSet& returns() { return dm().CdsQrnldzllist; }
ClientDataSet& customers() { return dm().CdsQrnyhzlindex; }

// Unposted barrel-water deliveries, and unposted returned-bucket lines.
const QString kDelivery =
    QStringLiteral("RZBZ = 0 AND JYLX IN ('出仓', '赠送', '补水') AND SPCODE LIKE '1%'");
const QString kReturned =
    QStringLiteral("RZBZ = 0 AND JYLX IN ('回桶', '退漏', '退水', '烂桶', '杂桶', '还桶', '退桶')");
// Opening with this condition empties a grid but keeps the set active with its columns, so a line
// can still be appended to it.
const QString kNone = QStringLiteral("1=2");
// The same kinds as in kReturned but without the posting state, because prefillinsert must also
// notice returns that are already posted. Keep the two lists equal. The text has to start with the
// column name, as prefillinsert puts "R." directly before it.
const QString kReturnKinds = QStringLiteral("JYLX IN ('回桶', '退漏', '退水', '烂桶', '杂桶', '还桶', '退桶')");

// A value of a column as SQL that both engines read with its type, also inside a UNION (where
// PostgreSQL would take an untyped literal or NULL for text): date() is SQLite's function giving
// the stored "YYYY-MM-DD" and PostgreSQL's cast to DATE.
QString typedLiteral(const QVariant& v, const QString& type) {
    const bool date = type == QLatin1String("date") || type == QLatin1String("timestamp");
    const bool number = type == QLatin1String("integer") || type == QLatin1String("float") ||
                        type == QLatin1String("bool");
    if (v.isNull())
        return date ? QStringLiteral("CAST(NULL AS DATE)")
               : number ? QStringLiteral("CAST(NULL AS NUMERIC)")
                        : QStringLiteral("CAST(NULL AS VARCHAR(100))");
    if (date) {
        // A timestamp is reduced to its day, so 14:20 on the 5th is written as the 5th. A value
        // that gives no valid date becomes a typed NULL instead of an empty literal.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return d.isValid() ? QStringLiteral("date(") + sqlLiteral(d.toString(Qt::ISODate)) + QLatin1Char(')')
                           : QStringLiteral("CAST(NULL AS DATE)");
    }
    if (number) return numtostr(v.toDouble());
    return sqlLiteral(v.toString());
}

// A day range as a condition on JYDATA with its parameters named p0 and p1; false (off): none matches.
QString dayRange(bool on, const QDate& from, const QDate& to, const QString& p, QVariantMap* params) {
    // The upper bound is the day after the last one, exclusive, so rows with a time of day on the
    // last day are included: from the 3rd to the 4th gives >= the 3rd and < the 5th. When the
    // range is off no parameters are added, and the returned condition names none.
    if (!on) return kNone;
    params->insert(p + QLatin1Char('0'), from);
    params->insert(p + QLatin1Char('1'), to.addDays(1));
    return QStringLiteral("JYDATA >= :") + p + QStringLiteral("0 AND JYDATA < :") + p + QStringLiteral("1");
}

// A NULL loses against any value, as in SQL's MAX. If the two values cannot be ordered, the first
// one stays.
QVariant maxOf(const QVariant& a, const QVariant& b) {
    if (a.isNull()) return b;
    if (b.isNull()) return a;
    return QVariant::compare(a, b) == QPartialOrdering::Less ? b : a;
}

// The fields a return line copies from a delivery line, the customer's first.
constexpr int kCustomerFields = 6;
// The pointers lead into g, so the array may be used only while g lives. The order matters:
// btnxdaddClick fills the first kCustomerFields entries, HH to DHHM, from the customer list, whose
// columns have the same names. A new delivery-only field belongs after them.
std::array<std::pair<QVariant*, const char*>, 10> copiedFields(ReturnGroup& g) {
    return {{{&g.hh, "HH"},
             {&g.dh, "DH"},
             {&g.glhh, "GLHH"},
             {&g.mc, "MC"},
             {&g.dz, "DZ"},
             {&g.dhhm, "DHHM"},
             {&g.sphmfrom, "SPHMFROM"},
             {&g.sphmto, "SPHMTO"},
             {&g.xdhm, "XDHM"},
             {&g.jydata, "JYDATA"}}};
}

}  // namespace

// Adds up the lines that share a delivery note and a product, in the order in which each pair
// first appears. Note 101 with 5 sold and 1 given away of one product becomes a single line of 6;
// a second product on the same note gets a line of its own.
QVector<ReturnGroup> groupdeliveries(const ClientDataSet& d) {
    QVector<ReturnGroup> out;
    for (int r = 0; r < d.recordCount(); ++r) {
        const QString djhm = d.value(r, QStringLiteral("DJHM")).toString().trimmed();
        const QString spcode = d.value(r, QStringLiteral("SPCODE")).toString().trimmed();
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const ReturnGroup& g) { return g.djhm == djhm && g.spcode == spcode; });
        if (it == out.end()) {
            ReturnGroup g;
            g.djhm = djhm;
            g.spcode = spcode;
            g.spname = d.value(r, QStringLiteral("SPNAME")).toString();
            out.append(g);
            // Appending may move the vector's storage, so the iterator is taken anew before it is
            // used.
            it = out.end() - 1;
        }
        ReturnGroup& g = *it;
        const QString spname = d.value(r, QStringLiteral("SPNAME")).toString();
        // The smallest name and the largest of the other values win, so the result does not depend
        // on the order of the rows within a group.
        if (spname < g.spname) g.spname = spname;
        for (const auto& [v, f] : copiedFields(g)) *v = maxOf(*v, d.value(r, QLatin1String(f)));
        g.sl += d.value(r, QStringLiteral("SL")).toDouble();
    }
    return out;
}

// Builds one INSERT for all the lines. There must be at least one row, since an empty set would
// give an empty column list; savereturns sorts that case out beforehand.
QString prefillinsert(const ClientDataSet& rows, const QString& vehicle, const QString& trip) {
    // The stored columns of the lines: those that hold a value in some row.
    QVector<int> cols;
    for (int c = 0; c < rows.fieldCount(); ++c) {
        // Fields of another kind, such as lookups, are no columns of QRNLDZL and would make the
        // statement fail.
        if (rows.field(c).kind != FieldKind::Data) continue;
        for (int r = 0; r < rows.recordCount(); ++r)
            if (!rows.valueAt(r, c).isNull()) {
                cols.append(c);
                break;
            }
    }
    QStringList names, selects;
    for (int c : cols) names << rows.field(c).name;
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList v;
        for (int c : cols) {
            const QString lit = typedLiteral(rows.valueAt(r, c), rows.field(c).type);
            // A UNION takes its column names from the first SELECT, so only row 0 carries them.
            // Two lines give, for example, "SELECT 11 AS XH, 5 AS SL UNION ALL SELECT 12, 3".
            v << (r == 0 ? lit + QStringLiteral(" AS ") + rows.field(c).name : lit);
        }
        selects << QStringLiteral("SELECT ") + v.join(QStringLiteral(", "));
    }
    const QString list = names.join(QStringLiteral(", "));
    // The NOT EXISTS does not refer to the line being inserted, so it decides for the whole list:
    // all lines go in, or none. Finding returns of this vehicle and trip already there is no error
    // to the database; the statement then just inserts nothing, and the caller has to find out by
    // reading back.
    return QStringLiteral("INSERT INTO QRNLDZL (") + list + QStringLiteral(") SELECT ") + list +
           QStringLiteral(" FROM (") + selects.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") N WHERE NOT EXISTS (SELECT 1 FROM QRNLDZL R WHERE R.SPHMFROM = ") +
           sqlLiteral(vehicle) + QStringLiteral(" AND R.XDHM = ") + sqlLiteral(trip) +
           QStringLiteral(" AND R.") + kReturnKinds + QLatin1Char(')');
}

Tfrmxszlsd::Tfrmxszlsd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmxszlsd"));
    setWindowTitle(QStringLiteral("回单"));
    // The grids must exist before the layouts below take them in.
    buildGrids();
    auto* top = new QVBoxLayout(this);

    auto* filters = new QHBoxLayout;
    cb_kdrq = named(new QCheckBox(QStringLiteral("开单日期:从"), this), "cb_kdrq");
    cb_kdrq->setChecked(true);
    DTP_qrnldzl_from = named(dateeditor(this), "DTP_qrnldzl_from");
    DTP_qrnldzl_to = named(dateeditor(this), "DTP_qrnldzl_to");
    cb_htdate = named(new QCheckBox(QStringLiteral("修改送货/回桶日期为"), this), "cb_htdate");
    cb_htdate->setChecked(true);
    DTP_htdate_from = named(dateeditor(this), "DTP_htdate_from");
    bsSkinButton2 = addbutton(this, filters, "bsSkinButton2", "修改");
    cb_djhm = named(new QCheckBox(QStringLiteral("送货单号"), this), "cb_djhm");
    edit_djhm = named(new QLineEdit(QStringLiteral("0"), this), "edit_djhm");
    cb_glhh = named(new QCheckBox(QStringLiteral("卡号"), this), "cb_glhh");
    edit_glhh = named(new QLineEdit(QStringLiteral("0"), this), "edit_glhh");
    // addbutton has already put bsSkinButton2 into this row. Inserting the fields at 0 to 5 places
    // them before it, so the button follows the date it applies.
    filters->insertWidget(0, cb_kdrq);
    filters->insertWidget(1, DTP_qrnldzl_from);
    filters->insertWidget(2, new QLabel(QStringLiteral("到"), this));
    filters->insertWidget(3, DTP_qrnldzl_to);
    filters->insertWidget(4, cb_htdate);
    filters->insertWidget(5, DTP_htdate_from);
    for (QWidget* w : std::initializer_list<QWidget*>{cb_djhm, edit_djhm, cb_glhh, edit_glhh})
        filters->addWidget(w);
    btnfhrefresh = addbutton(this, filters, "btnfhrefresh", "查询");
    filters->addStretch(1);
    top->addLayout(filters);

    auto* upper = new QGridLayout;
    auto titled = [this](const char* title, QWidget* w) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(QString::fromUtf8(title), this));
        box->addWidget(w, 1);
        return box;
    };
    upper->addLayout(titled("车辆资料：", DBG_cph), 0, 0);
    upper->addLayout(titled("出车资料：", DBG_dd), 0, 1);
    upper->addLayout(titled("送货明细：", DBG_qrnldzl), 0, 2);
    auto* cust = new QVBoxLayout;
    auto* search = new QHBoxLayout;
    edit_mc = named(new QLineEdit(this), "edit_mc");
    search->addWidget(edit_mc, 1);
    btnyhzlcx = addbutton(this, search, "btnyhzlcx", "查询");
    cust->addLayout(search);
    cust->addWidget(DBG_Yhzl, 1);
    upper->addLayout(cust, 0, 3);
    upper->setColumnStretch(0, 1);
    upper->setColumnStretch(1, 2);
    upper->setColumnStretch(2, 6);
    upper->setColumnStretch(3, 2);
    top->addLayout(upper, 3);
    top->addLayout(titled("回桶明细：", DBG_Ldzllist), 4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnxdadd = addbutton(this, buttons, "btnxdadd", "增加");
    btnxdsave = addbutton(this, buttons, "btnxdsave", "保存", 5);
    btnxszldelete = addbutton(this, buttons, "btnxszldelete", "删除");
    btnxdprint = addbutton(this, buttons, "btnxdprint", "打印", 4);
    btnxdxd = addbutton(this, buttons, "btnxdxd", "入帐");
    btnxszlxdexit = addbutton(this, buttons, "btnxszlxdexit", "退出");
    top->addLayout(buttons);

    // The pop-up menu repeats the commands with their shortcuts; they act anywhere on the desk.
    pm_dlsz = named(new QMenu(this), "pm_dlsz");
    struct Cmd {
        const char* caption;
        QKeySequence keys;
        QPushButton* button;
    };
    for (const Cmd& c : {Cmd{"增加", QKeySequence(Qt::ALT | Qt::Key_A), btnxdadd},
                         Cmd{"保存", QKeySequence(Qt::ALT | Qt::Key_S), btnxdsave},
                         Cmd{"删除", QKeySequence(Qt::ALT | Qt::Key_D), btnxszldelete},
                         Cmd{"打印", QKeySequence(Qt::ALT | Qt::Key_Z), btnxdprint},
                         Cmd{"退出", QKeySequence(Qt::Key_Escape), btnxszlxdexit}}) {
        QAction* a = pm_dlsz->addAction(QString::fromUtf8(c.caption));
        a->setShortcut(c.keys);
        // The shortcut belongs to the window, and the action is also added to the dialog itself
        // below. Without that it would hang on the pop-up menu alone, which is normally closed.
        a->setShortcutContext(Qt::WindowShortcut);
        QPushButton* b = c.button;
        // The command goes through its button, so a button that is hidden or disabled also blocks
        // the menu entry and the shortcut.
        connect(a, &QAction::triggered, b, [b] {
            if (b->isVisible() && b->isEnabled()) b->click();
        });
        addAction(a);
    }
    DBG_Ldzllist->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBG_Ldzllist, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pm_dlsz->popup(DBG_Ldzllist->viewport()->mapToGlobal(p)); });

    connect(btnfhrefresh, &QPushButton::clicked, this, &Tfrmxszlsd::btnfhrefreshClick);
    connect(btnyhzlcx, &QPushButton::clicked, this, &Tfrmxszlsd::btnyhzlcxClick);
    connect(edit_mc, &QLineEdit::returnPressed, this, &Tfrmxszlsd::btnyhzlcxClick);
    connect(btnxdadd, &QPushButton::clicked, this, &Tfrmxszlsd::btnxdaddClick);
    connect(btnxdsave, &QPushButton::clicked, this, &Tfrmxszlsd::btnxdsaveClick);
    connect(btnxszldelete, &QPushButton::clicked, this, &Tfrmxszlsd::btnxszldeleteClick);
    connect(btnxdprint, &QPushButton::clicked, this, &Tfrmxszlsd::btnxdprintClick);
    connect(bsSkinButton2, &QPushButton::clicked, this, &Tfrmxszlsd::bsSkinButton2Click);
    connect(btnxdxd, &QPushButton::clicked, this, &Tfrmxszlsd::btnxdxdClick);
    connect(btnxszlxdexit, &QPushButton::clicked, this, &QDialog::close);
    connect(DBG_cph, &QAbstractItemView::clicked, this, &Tfrmxszlsd::DBG_cphCellClick);
    connect(DBG_dd, &QAbstractItemView::clicked, this, &Tfrmxszlsd::DBG_ddCellClick);
    connect(DBG_Yhzl, &QAbstractItemView::clicked, this, &Tfrmxszlsd::DBG_YhzlCellClick);
}

Tfrmxszlsd::~Tfrmxszlsd() = default;

void Tfrmxszlsd::buildGrids() {
    struct C {
        const char* f;
        const char* t;
        int w;
        bool shown;
    };
    // Creates a grid that is read-only and selects whole rows. Columns marked as not shown are
    // still added and then hidden.
    auto grid = [this](const char* name, std::initializer_list<C> cols) {
        auto* g = named(new grid::QrnGrid(this), name);
        for (const C& c : cols) {
            grid::GridColumn& col = g->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
            col.width = c.w;
            if (!c.shown) g->setColumnVisible(QLatin1String(c.f), false);
        }
        g->setReadOnly(true);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        return g;
    };
    DBG_cph = grid("DBG_cph", {{"SM", "车牌号", 60, true}, {"DM", "代码", 40, false}});
    DBG_dd = grid(
        "DBG_dd",
        {{"SPHMTO", "司机", 60, true}, {"DJHM", "出货单号", 60, true}, {"SPHMFROM", "车牌号", 60, false}});
    DBG_qrnldzl = grid("DBG_qrnldzl", {{"DJHM", "送货单号", 60, true},
                                       {"XDHM", "出货单号", 60, true},
                                       {"MC", "名称", 100, true},
                                       {"SPNAME", "品名", 130, true},
                                       {"JYLX", "业务", 40, true},
                                       {"SL", "数量", 60, true},
                                       {"DJ", "单价", 60, true},
                                       {"JE", "金额", 70, true},
                                       {"JYDATA", "日期", 100, true}});
    DBG_Yhzl =
        grid("DBG_Yhzl", {{"GLHH", "卡号", 50, true}, {"MC", "名称", 90, true}, {"DZ", "地址", 90, false}});
    DBG_Ldzllist = grid("DBG_Ldzllist", {{"MC", "客户名称", 118, true},
                                         {"SPNAME", "品名", 118, true},
                                         {"JYLX", "销售方式", 118, true},
                                         {"SL", "数量", 60, true},
                                         {"JYDATA", "交易日期", 74, true},
                                         {"DJHM", "送货单号", 74, true},
                                         {"XDHM", "出货单号", 74, true},
                                         {"SPHMFROM", "车牌", 74, true},
                                         {"SPHMTO", "司机", 74, true}});
    // The returns are the one grid that is typed into, so it undoes the common settings: cells
    // instead of rows are selected, and a key press opens the editor at once.
    DBG_Ldzllist->setReadOnly(false);
    DBG_Ldzllist->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBG_Ldzllist->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    for (grid::QrnGrid* g : {DBG_qrnldzl, DBG_Ldzllist})
        g->setDisplayFormat(QStringLiteral("JYDATA"), QStringLiteral("yyyy-mm-dd"));
    DBG_Ldzllist->setFooter(QStringLiteral("SL"), grid::FooterKind::Sum, QStringLiteral("#"));
    DBG_Ldzllist->setFooterLabel(QStringLiteral("MC"), QStringLiteral("合计"));
    // Return and Enter in this grid are handled by eventFilter, which leads from quantity to
    // quantity.
    DBG_Ldzllist->installEventFilter(this);
    for (const char* f : {"SL", "DJ", "JE"}) DBG_qrnldzl->setDisplayFormat(QLatin1String(f), "0.##");
}

void Tfrmxszlsd::FormShow() {
    // A show event can come more than once in the life of the window; the set-up, with its date
    // defaults and closed data sets, must run only the first time.
    if (shown_) return;
    shown_ = true;
    if (const auto& f = customerhooks().applyright) f(this);
    installrightsclicks(this);
    resize(1024, 690);
    move(0, 48);
    Tfrmqrndm& m = dm();
    // The returned-bucket list looks its products and types up in the works' lists.
    m.CdsQrnldzllist.setLookupDataSet(QStringLiteral("SPCODE_DROP"), &m.cds_wzzdkt_gc);
    m.CdsQrnldzllist.setLookupDataSet(QStringLiteral("JYLX_DROP"), &m.cds_jylxkt_gc);
    // Rows left by an earlier user of the shared sets must not appear in the grids that are bound
    // below.
    for (ClientDataSet* d : {&trips(), &deliveries(), &returns(), &m.CdsQrntemp1}) d->close();
    // While this is 1 the order desk does not take calls; FormClose sets it back to 0.
    deskflags().xszlopen = 1;
    bindGrid(*DBG_cph, m.cds_clzl);
    bindGrid(*DBG_dd, trips());
    bindGrid(*DBG_qrnldzl, deliveries());
    bindGrid(*DBG_Yhzl, customers());
    bindGrid(*DBG_Ldzllist, returns());
    if (m.cds_clzl.active()) m.cds_clzl.first();
    // The operator types the quantities and dates and picks the kind of return; the rest comes
    // from the deliveries or the customer.
    QStringList kinds;
    // If the list of kinds is not open the loop ends at once and the pick list stays empty.
    for (int r = 0; m.cds_jylxkt_gc.active() && r < m.cds_jylxkt_gc.recordCount(); ++r)
        kinds << m.cds_jylxkt_gc.value(r, QStringLiteral("SM")).toString().trimmed();
    setgridpicklists(*DBG_Ldzllist, {{QStringLiteral("JYLX"), kinds}},
                     {QStringLiteral("MC"), QStringLiteral("SPNAME"), QStringLiteral("DJHM"),
                      QStringLiteral("XDHM"), QStringLiteral("SPHMFROM"), QStringLiteral("SPHMTO")});
    DBG_Ldzllist->setFooterVisible(true);
    const QDate today = QDate::currentDate();
    DTP_qrnldzl_from->setDate(today.addDays(-1));
    DTP_qrnldzl_to->setDate(today);
    DTP_htdate_from->setDate(today);
}

void Tfrmxszlsd::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void Tfrmxszlsd::openDeliveries(const QString& where, const QVariantMap& params) {
    // Loads all rows at once. groupdeliveries and the date change run up to recordCount(), and
    // rows not yet fetched would be missing from the proposed quantities.
    deliveries().setPacketRecords(-1);
    Openwithsql(deliveries(),
                QStringLiteral("SELECT * FROM QRNLDZL WHERE ") + where + QStringLiteral(" ORDER BY DJHM"),
                params);
}

void Tfrmxszlsd::openReturns(const QString& where, const QVariantMap& params) {
    // The mark belongs to the proposed lines that are being replaced. If it stayed, savereturns
    // would send the newly loaded lines through the conditional insert for the wrong trip. Whoever
    // proposes lines must therefore set it after this call.
    prefilled_.clear();
    returns().setPacketRecords(-1);
    Openwithsql(returns(),
                QStringLiteral("SELECT * FROM QRNLDZL WHERE ") + where + QStringLiteral(" ORDER BY DJHM, XH"),
                params);
}

void Tfrmxszlsd::DBG_cphCellClick() {
    ClientDataSet& v = dm().cds_clzl;
    if (!v.active() || v.isEmpty()) return;
    const QString plate = v.text(QStringLiteral("SM")).trimmed();
    QVariantMap p{{QStringLiteral("v"), plate}};
    const QString range = dayRange(cb_kdrq->isChecked(), DTP_qrnldzl_from->date(), DTP_qrnldzl_to->date(),
                                   QStringLiteral("f"), &p);
    trips().setPacketRecords(-1);
    // A trip is a dispatch line (调度). Its DJHM is the number that the trip's deliveries and
    // returns carry in XDHM.
    Openwithsql(trips(),
                QStringLiteral("SELECT DJHM, SPHMFROM, SPHMTO FROM QRNLDZL WHERE SPHMFROM = :v AND ") +
                    range + QStringLiteral(" AND JYLX = '调度' ORDER BY DJHM"),
                p);
    // Both lists are emptied first, because DBG_ddCellClick returns at once when the vehicle has
    // no trips, and the lines of the previous vehicle would stay on the screen.
    openDeliveries(kNone, {});
    openReturns(kNone, {});
    DBG_ddCellClick();
    if (const auto& show = customerhooks().cxyhzl)
        show(QStringLiteral("BZ1 LIKE :p"),
             {{QStringLiteral("p"), QStringLiteral("%") + plate + QStringLiteral("%")}});
}

void Tfrmxszlsd::DBG_ddCellClick() {
    if (!trips().active() || trips().isEmpty()) return;
    const QVariantMap trip{{QStringLiteral("v"), trips().text(QStringLiteral("SPHMFROM")).trimmed()},
                           {QStringLiteral("t"), trips().text(QStringLiteral("DJHM")).trimmed()}};
    // Only the deliveries are limited to the chosen days. The returns are looked up with the trip
    // alone, so returns entered under another date are found too and no second set is proposed.
    QVariantMap p = trip;
    const QString range = dayRange(cb_kdrq->isChecked(), DTP_qrnldzl_from->date(), DTP_qrnldzl_to->date(),
                                   QStringLiteral("f"), &p);
    openDeliveries(
        QStringLiteral("SPHMFROM = :v AND XDHM = :t AND ") + range + QStringLiteral(" AND ") + kDelivery, p);
    openReturns(QStringLiteral("SPHMFROM = :v AND XDHM = :t AND ") + kReturned, trip);
    // A failed read must not pass for a trip without returns, or lines would be proposed for
    // buckets that may already be entered.
    if (!deliveries().active() || !returns().active()) return;
    if (deliveries().isEmpty() || !returns().isEmpty()) return;
    // A trip without returns yet: one unsaved line per delivery note and product, the
    // delivered quantity proposed as returned.
    returns().disableControls();
    for (const ReturnGroup& g : groupdeliveries(deliveries())) appendReturn(g);
    returns().enableControls();
    // Marks the lines as proposed and remembers the vehicle and trip for the condition of the
    // insert. It stands after openReturns, which clears it. Nothing has been written to the
    // database at this point.
    prefilled_ = trip;
    focusQuantity(0);
}

// Stores the returns in one of two ways: changes to lines read from the server go through savecds,
// while proposed lines go in with one conditional insert. True means the server holds what the
// grid shows, and posting and printing rely on that. With no list open there is nothing to store
// and the answer is true.
bool Tfrmxszlsd::savereturns() {
    ClientDataSet& r = returns();
    if (!r.active()) return true;
    // Takes in a value still being edited in the current line before anything is written.
    r.post();
    if (prefilled_.isEmpty()) return savecds(r);
    const QVariantMap trip = prefilled_;
    prefilled_.clear();
    if (r.isEmpty()) {  // every proposed line deleted: nothing to store
        // The proposed lines no longer count as changes, so a later save through savecds does not
        // try to insert or delete them again.
        r.mergeChangeLog();
        return true;
    }
    // The write itself holds the condition, so two stations that save the same trip at the
    // same moment cannot both get their lines in; whose went in is read back by key.
    const QString answer = callexesql(prefillinsert(r, trip.value(QStringLiteral("v")).toString(),
                                                    trip.value(QStringLiteral("t")).toString()));
    if (answer != kResultYes) {
        // The lines are still unsaved proposals after an error, so the mark is put back and the
        // next save repeats the conditional insert.
        prefilled_ = trip;
        showmsg(answer, 5, kMsgNo);
        return false;
    }
    ClientDataSet t;
    // XH came from the genxh generator when the line was proposed. Finding the first line's XH in
    // the table therefore proves that this station's insert went in, and as the insert takes all
    // lines or none, one key is enough.
    const bool read = scratchquery(t, QStringLiteral("SELECT COUNT(*) AS N FROM QRNLDZL WHERE XH = :x"),
                                   {{QStringLiteral("x"), r.value(0, QStringLiteral("XH"))}});
    if (read && !t.isEmpty() && t.value(QStringLiteral("N")).toInt() > 0) {
        r.mergeChangeLog();
        return true;
    }
    // Another station stored this trip's returns first: showing theirs instead, so the buckets
    // are not counted twice.
    showmsg(read ? QStringLiteral("本车次的回桶已由其他工作站录入,已重新读取。") : t.lastError(), 5, kMsgNo);
    // Reads the trip again with the mark already cleared. The result is false although the grid
    // may now show stored lines, so that a posting or printing in progress stops and the operator
    // sees the changed list first.
    DBG_ddCellClick();
    return false;
}

// Adds the line to the data set only; saving is up to the caller. XH is drawn here and not by the
// database, which lets savereturns look for the line by its key afterwards.
void Tfrmxszlsd::appendReturn(const ReturnGroup& g) {
    ClientDataSet& r = returns();
    r.append();
    const QVariantMap v{{QStringLiteral("XH"), getnextval(QStringLiteral("genxh"))},
                        {QStringLiteral("DJHM"), g.djhm},
                        {QStringLiteral("XDHM"), g.xdhm},
                        {QStringLiteral("SPHMFROM"), g.sphmfrom},
                        {QStringLiteral("SPHMTO"), g.sphmto},
                        {QStringLiteral("DH"), g.dh},
                        {QStringLiteral("HH"), g.hh},
                        {QStringLiteral("GLHH"), g.glhh},
                        {QStringLiteral("DHHM"), g.dhhm},
                        {QStringLiteral("MC"), g.mc},
                        {QStringLiteral("DZ"), g.dz},
                        {QStringLiteral("SPCODE"), g.spcode},
                        {QStringLiteral("SPNAME"), g.spname},
                        {QStringLiteral("JYDATA"), g.jydata},
                        {QStringLiteral("TIM"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))},
                        {QStringLiteral("JYLX"), QStringLiteral("回桶")},
                        {QStringLiteral("DJLXSM"), QStringLiteral("回桶")},
                        {QStringLiteral("DJLX"), QStringLiteral("B")},
                        {QStringLiteral("SHFS"), QStringLiteral("送货")},
                        {QStringLiteral("FKFS"), QStringLiteral("现金")},
                        {QStringLiteral("SMSNUM"), QStringLiteral("下单")},
                        {QStringLiteral("JSR"), pstr_user.SM},
                        {QStringLiteral("SSY"), QString()},
                        {QStringLiteral("SPCODEH"), QString()},
                        {QStringLiteral("SPNAMEH"), QString()},
                        {QStringLiteral("SL"), g.sl}};
    // The map runs through its keys alphabetically, not in the order written above, so no field
    // may depend on another having been set before it.
    for (auto it = v.begin(); it != v.end(); ++it) r.setValue(it.key(), it.value());
    // RZBZ = 0 makes this an unposted line, which kReturned needs to find it again after a reload.
    for (const char* f : {"LOCKED", "JE", "SS", "RZBZ", "JSBZ", "DDBZ", "TC"})
        r.setValue(QLatin1String(f), 0);
    r.post();
}

// The row counts from 0. The record is moved before the cell is chosen, so that the grid and the
// data set stand on the same line when the operator starts typing.
void Tfrmxszlsd::focusQuantity(int row) {
    returns().setRecNo(row);
    const int col = DBG_Ldzllist->sectionOf(QStringLiteral("SL"));
    if (col < 0 || !DBG_Ldzllist->model()) return;
    DBG_Ldzllist->setCurrentIndex(DBG_Ldzllist->model()->index(returns().recNo(), col));
    DBG_Ldzllist->setFocus();
}

void Tfrmxszlsd::DBG_YhzlCellClick() {
    if (!customers().active() || customers().isEmpty()) return;
    openDeliveries(kNone, {});
    QVariantMap p{{QStringLiteral("hh"), customers().value(QStringLiteral("HH"))}};
    const QString day = dayRange(cb_htdate->isChecked(), DTP_htdate_from->date(), DTP_htdate_from->date(),
                                 QStringLiteral("h"), &p);
    // Works in two steps. The customer's returns of the day are only used to find a trip, that of
    // the first line in DJHM order; then all returns of this trip on that day are shown, including
    // those of other customers. With the date box off the first step finds nothing and the list
    // stays empty.
    openReturns(QStringLiteral("HH = :hh AND ") + day + QStringLiteral(" AND ") + kReturned, p);
    if (!returns().active() || returns().isEmpty()) return;
    // The second query has no :hh, so its parameter is taken out and the trip's put in; the two
    // day parameters are used again.
    p.remove(QStringLiteral("hh"));
    p.insert(QStringLiteral("t"), returns().value(0, QStringLiteral("XDHM")).toString().trimmed());
    openReturns(QStringLiteral("XDHM = :t AND ") + day + QStringLiteral(" AND ") + kReturned, p);
}

void Tfrmxszlsd::btnfhrefreshClick() {
    // Deliveries are searched over the range of opening days, returns on the single return date,
    // both by the same column and value. With both boxes ticked the card search runs second and
    // its result is the one that stays.
    const auto search = [this](const QString& column, const QString& value, const QString& deliveryKind) {
        QVariantMap p{{QStringLiteral("k"), value.trimmed()}};
        const QString range = dayRange(cb_kdrq->isChecked(), DTP_qrnldzl_from->date(), DTP_qrnldzl_to->date(),
                                       QStringLiteral("f"), &p);
        openDeliveries(column + QStringLiteral(" = :k AND ") + range + QStringLiteral(" AND ") + deliveryKind,
                       p);
        QVariantMap q{{QStringLiteral("k"), value.trimmed()}};
        const QString day = dayRange(cb_htdate->isChecked(), DTP_htdate_from->date(), DTP_htdate_from->date(),
                                     QStringLiteral("h"), &q);
        openReturns(column + QStringLiteral(" = :k AND ") + day + QStringLiteral(" AND ") + kReturned, q);
    };
    if (cb_djhm->isChecked()) search(QStringLiteral("DJHM"), edit_djhm->text(), kDelivery);
    // By card: the customer's deliveries of any posting state and product.
    if (cb_glhh->isChecked())
        search(QStringLiteral("GLHH"), edit_glhh->text(), QStringLiteral("JYLX IN ('出仓', '赠送', '补水')"));
}

void Tfrmxszlsd::btnyhzlcxClick() {
    const QString t = edit_mc->text().trimmed();
    const auto& show = customerhooks().cxyhzl;
    if (!show) return;
    // Shorter than 2 bytes (nothing, or one ASCII character): every customer.
    if (t.isEmpty() || (t.size() == 1 && t[0].unicode() < 0x80)) {
        show(QStringLiteral("1=1"), {});
        return;
    }
    // Only the first blank divides the text, and a customer matching either part is listed: "east
    // gate shop" looks for names containing "east" or "gate shop". The text is trimmed, so the
    // search can start at the second character.
    const int blank = int(t.indexOf(QLatin1Char(' '), 1));
    if (blank < 0) {
        show(QStringLiteral("MC LIKE :s1"),
             {{QStringLiteral("s1"), QStringLiteral("%") + t + QStringLiteral("%")}});
        return;
    }
    show(QStringLiteral("(MC LIKE :s1 OR MC LIKE :s2)"),
         {{QStringLiteral("s1"), QStringLiteral("%") + t.left(blank).trimmed() + QStringLiteral("%")},
          {QStringLiteral("s2"), QStringLiteral("%") + t.mid(blank + 1).trimmed() + QStringLiteral("%")}});
}

void Tfrmxszlsd::btnxdaddClick() {
    ClientDataSet& d = deliveries();
    ClientDataSet& c = customers();
    if (!d.active() || !c.active() || (d.isEmpty() && c.isEmpty())) return;
    if (!returns().active()) openReturns(kNone, {});
    if (!returns().active()) return;
    ReturnGroup g;
    // The current customer has precedence; a delivery line is copied only when the customer list
    // is empty. In both cases the quantity is not taken over and is left for the operator to type.
    if (c.isEmpty()) {
        g.djhm = d.text(QStringLiteral("DJHM"));
        g.spcode = d.text(QStringLiteral("SPCODE"));
        g.spname = d.text(QStringLiteral("SPNAME"));
        for (const auto& [v, f] : copiedFields(g)) *v = d.value(QLatin1String(f));
    } else {
        const auto fields = copiedFields(g);
        for (int i = 0; i < kCustomerFields; ++i)
            *fields[size_t(i)].first = c.value(QLatin1String(fields[size_t(i)].second));
        // The product is the one named in the customer's PP1; its name is looked up by that code.
        g.spcode = c.text(QStringLiteral("PP1")).trimmed();
        g.spname = getspname(g.spcode);
        const ClientDataSet& v = dm().cds_clzl;
        g.sphmfrom = v.active() && !v.isEmpty() ? v.text(QStringLiteral("SM")).trimmed() : QString();
        g.jydata = DTP_htdate_from->date();
        if (returns().isEmpty()) {
            // Collected by the customer himself: a document of its own.
            g.djhm = newdjhm(QStringLiteral("new"));
            g.xdhm = g.djhm;
            g.sphmto = QStringLiteral("自提");
        } else {
            // With returns already in the list the new line joins the document, trip and driver of
            // the current one. These must be read before appendReturn, which moves the set to the
            // new line.
            g.djhm = returns().text(QStringLiteral("DJHM"));
            g.xdhm = returns().value(QStringLiteral("XDHM"));
            g.sphmto = returns().value(QStringLiteral("SPHMTO"));
        }
    }
    appendReturn(g);
    focusQuantity(returns().recordCount() - 1);
    // The line is stored at once. If the list still holds proposed lines, they are all stored with
    // it by the same conditional insert.
    btnxdsaveClick();
}

bool Tfrmxszlsd::btnxdsaveClick() {
    bool ok = true;
    if (deliveries().active()) {
        deliveries().post();
        ok = savecds(deliveries());
    }
    // savereturns() stands first so that it also runs when saving the deliveries failed. The
    // result is true only if both succeeded.
    return savereturns() && ok;
}

void Tfrmxszlsd::btnxszldeleteClick() {
    ClientDataSet& r = returns();
    if (!r.active() || r.isEmpty()) return;
    r.deleteRecord();
    // Writes the deletion at once. For proposed lines this stores the ones that remain: of three,
    // deleting one inserts the other two. Deleting the last one writes nothing.
    savereturns();
}

void Tfrmxszlsd::btnxdprintClick() {
    ClientDataSet& doc = dm().CdsQrnldzl;
    // The print set is opened without rows and then filled with copies of the return lines, so the
    // printout shows exactly what stands in the grid, including an edit just finished.
    Openwithsql(doc, QStringLiteral("SELECT * FROM QRNLDZL WHERE 1=2"));
    if (!doc.active()) return;
    if (returns().active()) {
        returns().post();
        doc.appendRowsFrom(returns());
    }
    doc.first();
    // With Shift held the template opens in the editor with these rows as its data; nothing is
    // saved or printed.
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        if (frmreportqrn) {
            frmreportqrn->loadTemplate(QStringLiteral("ldzldj_ht.fr3"), QStringLiteral("ldzldj_ht.fr3"));
            frmreportqrn->frxReport1.openInEditor();
        }
        return;
    }
    // A printout must not show returns that the server does not hold, so a failed save ends the
    // command here.
    if (!btnxdsaveClick()) return;
    if (const auto& print = customerhooks().printdj) print();
}

void Tfrmxszlsd::bsSkinButton2Click() {
    ClientDataSet& d = deliveries();
    if (!d.active() || d.recordCount() <= 1) return;
    const QDate day = DTP_htdate_from->date();
    for (int r = 0; r < d.recordCount(); ++r) {
        d.setRecNo(r);
        d.setValue(QStringLiteral("JYDATA"), day);
        d.post();
        // Each line is saved before the next one is changed. After an error the loop stops: the
        // lines before it keep the new date, and those after it are untouched.
        if (!savecds(d)) return;
    }
}

void Tfrmxszlsd::btnxdxdClick() {
    ClientDataSet& r = returns();
    if (!r.active() || r.isEmpty()) return;
    // Posting with returns the server does not hold would book the deliveries alone.
    if (!savereturns()) return;
    // Taken from the current return line now, because the reloads at the end replace the rows. The
    // trip number selects what is posted, so one call covers the whole trip and not just this
    // customer.
    const QString hh = r.text(QStringLiteral("HH")).trimmed();
    const QString dh = r.text(QStringLiteral("DH")).trimmed();
    const QString trip = r.text(QStringLiteral("XDHM")).trimmed();
    const QString day = daytext(r.value(QStringLiteral("JYDATA")).toDate());
    {
        BusyCursor busy;
        callchangekc(hh, QString(), dh, QString(), QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("no"), QStringLiteral("A.XDHM = ") + sqlLiteral(trip), day);
    }
    // Posted lines drop out of both lists, which ask for RZBZ = 0. The customer's reload comes
    // second, so when a customer is listed its view is the one left on the screen.
    DBG_ddCellClick();
    DBG_YhzlCellClick();
}

// Return or Enter finishes the line and goes to the quantity below; on the last line it goes to
// the save button, so a whole trip can be entered from the number keys. The key is consumed, so
// neither the grid nor the dialog acts on it as well.
bool Tfrmxszlsd::eventFilter(QObject* o, QEvent* e) {
    if (o == DBG_Ldzllist && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && returns().active() && !returns().isEmpty()) {
            returns().post();
            if (returns().recNo() + 1 < returns().recordCount())
                focusQuantity(returns().recNo() + 1);
            else
                btnxdsave->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmxszlsd::closeEvent(QCloseEvent* e) {
    FormClose();
    QDialog::closeEvent(e);
}

// Esc (reject) ends the dialog without a close event: the same closing.
void Tfrmxszlsd::done(int r) {
    FormClose();
    QDialog::done(r);
}

void Tfrmxszlsd::FormClose() {
    // Closing the window runs this twice, since QDialog's close event itself calls reject and so
    // done(). The flag lets only the first pass through.
    if (!closed_) {
        closed_ = true;
        Tfrmqrndm& m = dm();
        // Closing the sets also drops proposed lines that were never saved; the trip will propose
        // them afresh the next time it is chosen.
        for (ClientDataSet* d : {&m.CdsQrnldzl, &returns(), &trips(), &deliveries(), &m.CdsQrntemp1})
            d->close();
        DBG_Ldzllist->setFooterVisible(false);
        // The order desk takes calls again.
        deskflags().xszlopen = 0;
    }
}

void showxszlsd(const QString& caption, QWidget* parent) {
    Tfrmxszlsd form(parent);
    if (!caption.isEmpty()) form.setWindowTitle(caption);
    // The form lives on the stack and exec() returns only once it is closed, so the shared sets
    // are released again when the caller goes on.
    form.exec();
}

}  // namespace qrn::client
