// The master-data form: goods, staff, units and the unit choice of a new card number.
#include "wzzdmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "exportxls.h"
#include "fieldbinder.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "masterdata.h"
#include "messenger.h"
#include "picklist.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportprint.h"
#include "rights.h"
#include "sessionlists.h"
#include "settings.h"
#include "wzzdmodelbom.h"
#include "ygzldb.h"

namespace qrn::client {

namespace {

// Both readgridcol and writegridcol go through this name, so the widths written when the form
// closes are the ones read at the next opening.
const QString kGridFile = QStringLiteral("PCGRIDCOL.INI");

// The goods grid's stored widths: field and default.
const std::pair<const char*, const char*> kGoodsWidths[] = {{"SPCODE", "100"}, {"SPNAME", "200"}, {"UNIT", "50"},
                                                            {"LB", "50"},      {"MODEL", "50"},   {"TM", "100"},
                                                            {"BZ", "200"}};

// The report slots of the goods grid: slot number, group, report.
const struct {
    // Becomes the suffix of two dataset fields: slot 9 stands for BBCOL9 and BBTITLE9.
    int slot;
    // First part of the column title. applyreportgroups recognises a column by this text, so a new
    // or renamed group needs a matching branch there or its check box has no effect on it.
    const char* group;
    const char* report;
} kSlotColumns[] = {{1, "分店", "商品销售明细表"},     {2, "分店", "送水提成汇总表"},
                    {9, "水厂", "桶装水产销量月报表"}, {11, "水厂", "支装水产销量月报表"},
                    {12, "水厂", "注水车间日报表"},    {13, "水厂", "空桶进出统计"},
                    {14, "总部", "期间费用汇总表50"}};

// The literal letters 年, 月 and 日 are not format codes, so QDate::toString copies them unchanged: 5
// March 2024 prints as 打印日期:2024年03月05日.
QString printday() {
    return QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"));
}

// A leading '@' in the unit code of the user marks a works. FormShow uses the answer to show or
// hide the BOM button and to choose the goods class lists.
bool isWorks() { return pstr_user.DH.startsWith(QLatin1Char('@')); }

// The staff boxes: column, label, kind ('e' edit, 'd' date, 'l' lookup, 'c' fixed list), items.
struct StaffBox {
    // The dataset field, which is also the key of editors_ and labels_. In lower case it ends the
    // object names, so "DM" gives lab_ygzl_dm and ygzl_dm.
    const char* column;
    const char* label;
    char kind;
    // For kind 'l' this is a list name understood by staffList. For kind 'c' it holds the choices
    // separated by single spaces, so a choice cannot itself contain a space. The other kinds leave
    // it empty.
    const char* items;
};
// The order of the entries is the order on the form, four boxes to a row, so an entry inserted in
// the middle shifts all boxes after it.
const StaffBox kStaffBoxes[] = {
    {"DM", "代码", 'e', ""},          {"SM", "姓名", 'e', ""},          {"LX", "职务", 'l', "zw"},
    {"ZW", "部门", 'l', "bm"},        {"EM", "区域", 'l', "dy"},        {"DH", "所属水店", 'l', "xtcs"},
    {"SJ", "手机", 'e', ""},          {"TEL", "电话", 'e', ""},         {"DZ", "地址", 'e', ""},
    {"CSRQ", "出生日期", 'd', ""},    {"RZRQ", "入职日期", 'd', ""},    {"HTRQ", "合同日期", 'd', ""},
    {"ZZRQ", "转正日期", 'd', ""},    {"LZRQ", "离职日期", 'd', ""},    {"FF", "婚否", 'c', "未婚 已婚 离异"},
    {"XB", "性别", 'c', "男 女"},     {"XL", "学历", 'c', "初中 高中 中专 大专 本科"},
    {"ZT", "状态", 'c', "在职 兼职 离职 假期"},                           {"JG", "籍贯", 'e', ""},
    {"SFZ", "身份证号", 'e', ""},     {"HKDZ", "户口", 'e', ""},        {"ZC", "职称", 'e', ""},
    {"ZY", "专业", 'e', ""},          {"JJLXR", "紧急联系人", 'e', ""}, {"LXRTEL", "联系人电话", 'e', ""},
    {"GX", "内部信息权", 'e', ""},    {"GLFW", "管理范围", 'e', ""},    {"QQ", "删单权限", 'c', "有 无"},
    {"SHGJ", "送货工具", 'c', "单车 摩托"},                               {"LZYY", "离职原因", 'e', ""},
    {"BZ", "备注资料", 'e', ""},
};

const char* const kStaffGrid[][2] = {
    {"DM", "代码"},       {"SM", "姓名"},       {"LX", "职务"},         {"ZW", "部门"},       {"ZC", "职称"},
    {"DZ", "地址"},       {"TEL", "电话"},      {"SJ", "手机"},         {"EM", "区域"},       {"HKDZ", "户口"},
    {"CSRQ", "出生日期"}, {"RZRQ", "入职日期"}, {"ZZRQ", "转正日期"},   {"LZRQ", "离职日期"}, {"JJLXR", "紧急联系人"},
    {"GX", "关系"},       {"LXRTEL", "联系电话"}, {"ZY", "专业"},       {"DH", "水店"},       {"JG", "籍贯"},
    {"XL", "学历"},       {"XB", "性别"},       {"FF", "婚否"},         {"ZT", "状态"},       {"SFZ", "身份证号"},
    {"LZYY", "离职原因"}, {"BZ", "备注"}};

// Any name other than the first three falls through to the unit list. A new lookup list therefore
// needs its own test here, otherwise its box would silently offer the units.
ClientDataSet* staffList(const QString& name) {
    Tfrmqrndm& m = *frmqrndm;
    if (name == QLatin1String("zw")) return &m.cds_zw;
    if (name == QLatin1String("bm")) return &m.cds_bm;
    if (name == QLatin1String("dy")) return &m.cds_dy;
    return &m.cds_xtcs;
}

}  // namespace

// All three pages are built whatever the mode, because the mode is not read until FormShow, which
// then reveals a single page. The builders bind to datasets inside frmqrndm, so that data module
// must exist before the form is constructed.
Tfrmwzzdmodel::Tfrmwzzdmodel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmwzzdmodel"));
    auto* top = new QVBoxLayout(this);
    buildGoods();
    buildStaff();
    buildUnits();
    top->addWidget(pan_wzzdmodel);
    top->addWidget(pan_ygzl);
    top->addWidget(pan_xtcs);
    addescquit(this);
}

// The pointer is tested because the data module may already be gone at this point. The staff
// dataset is closed in every mode, including the case where closeEvent has closed it before.
Tfrmwzzdmodel::~Tfrmwzzdmodel() {
    if (frmqrndm) frmqrndm->CdsQrnygzl.close();
}

// Builds the goods page from top to bottom: search bar, grid, note and buttons. The grid is filled
// later, by the query that FormShow starts.
void Tfrmwzzdmodel::buildGoods() {
    pan_wzzdmodel = new QWidget(this);
    pan_wzzdmodel->setObjectName(QStringLiteral("pan_wzzdmodel"));
    auto* v = new QVBoxLayout(pan_wzzdmodel);
    pan_search = new QWidget(pan_wzzdmodel);
    auto* s = new QHBoxLayout(pan_search);
    rb_lb = new QRadioButton(QStringLiteral("类别"), pan_search);
    rb_lb->setObjectName(QStringLiteral("rb_lb"));
    cb_lb = new QComboBox(pan_search);
    cb_lb->setObjectName(QStringLiteral("cb_lb"));
    rb_spname = new QRadioButton(QStringLiteral("说明"), pan_search);
    rb_spname->setObjectName(QStringLiteral("rb_spname"));
    edit_spname = new QLineEdit(pan_search);
    edit_spname->setObjectName(QStringLiteral("edit_spname"));
    rb_spcode = new QRadioButton(QStringLiteral("代码"), pan_search);
    rb_spcode->setObjectName(QStringLiteral("rb_spcode"));
    // Starts the form with the search by code. The three radio buttons share one parent, so Qt
    // keeps them exclusive and checking one clears the others.
    rb_spcode->setChecked(true);
    edit_spcode = new QLineEdit(pan_search);
    edit_spcode->setObjectName(QStringLiteral("edit_spcode"));
    for (QWidget* w : std::initializer_list<QWidget*>{rb_lb, cb_lb, rb_spname, edit_spname, rb_spcode, edit_spcode})
        s->addWidget(w);
    btnwzzdmodelcx = addbutton(pan_search, s, "btnwzzdmodelcx", "查询");
    cb_fd = new QCheckBox(QStringLiteral("分店"), pan_search);
    cb_fd->setObjectName(QStringLiteral("cb_fd"));
    cb_zgs = new QCheckBox(QStringLiteral("总公司"), pan_search);
    cb_zgs->setObjectName(QStringLiteral("cb_zgs"));
    cb_sc = new QCheckBox(QStringLiteral("水厂"), pan_search);
    cb_sc->setObjectName(QStringLiteral("cb_sc"));
    for (QCheckBox* c : {cb_fd, cb_zgs, cb_sc}) {
        s->addWidget(c);
        // The signal fires only when a box changes state, so this connection alone does not set
        // the columns when the form opens. FormShow makes that first call itself.
        connect(c, &QCheckBox::toggled, this, [this] { applyreportgroups(); });
    }
    v->addWidget(pan_search);
    // The filter lets eventFilter tick the radio button that belongs to the box receiving the
    // focus, so the user searches by the box last entered without choosing the button separately.
    for (QWidget* w : std::initializer_list<QWidget*>{cb_lb, edit_spname, edit_spcode}) w->installEventFilter(this);
    connect(btnwzzdmodelcx, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnwzzdmodelcxClick);
    connect(edit_spcode, &QLineEdit::returnPressed, this, &Tfrmwzzdmodel::btnwzzdmodelcxClick);
    connect(edit_spname, &QLineEdit::returnPressed, this, &Tfrmwzzdmodel::btnwzzdmodelcxClick);

    DBG_wzzdmodel = new grid::QrnGrid(pan_wzzdmodel);
    DBG_wzzdmodel->setObjectName(QStringLiteral("DBG_wzzdmodel"));
    grid::QrnGrid& g = *DBG_wzzdmodel;
    for (const auto& [f, t] : std::vector<std::pair<const char*, const char*>>{
             {"SPCODE", "代码"},
             {"BH", "序号"},
             {"SPNAME", "说明"},
             {"UNIT", "单位"},
             {"LB", "类别"},
             {"MODEL", "型号"},
             {"TM", "条码"},
             {"TYSPCODE", "共用代码编号"},
             {"DJ", "成本单价"},
             {"JJ", "零售单价"},
             {"PFJJ", "批发单价"},
             {"AQKC", "安全库存"},
             {"NQTCDC", "提成标准"}})
        g.addColumn(QLatin1String(f), QString::fromUtf8(t));
    // Each slot adds two neighbouring columns whose titles have three parts joined by '|'. Slot 9
    // gives BBCOL9 titled 水厂|桶装水产销量月报表|序号 and BBTITLE9 titled 水厂|桶装水产销量月报表|名称9. The group has to
    // stay in front because applyreportgroups tests the start of the title.
    for (const auto& c : kSlotColumns) {
        const QString head = QString::fromUtf8(c.group) + QLatin1Char('|') + QString::fromUtf8(c.report) + QLatin1Char('|');
        g.addColumn(QStringLiteral("BBCOL%1").arg(c.slot), head + QStringLiteral("序号"));
        g.addColumn(QStringLiteral("BBTITLE%1").arg(c.slot), head + QStringLiteral("名称%1").arg(c.slot));
    }
    g.addColumn(QStringLiteral("BZ"), QStringLiteral("备注"));
    g.setColumnVisible(QStringLiteral("TYSPCODE"), false);
    bindGrid(g, frmqrndm->CdsQrnwzzdmodel);
    // Routes key presses in the grid through eventFilter, which hands Enter to DBG_wzzdmodelEnter.
    g.installEventFilter(this);
    v->addWidget(DBG_wzzdmodel, 1);
    auto* note = new QLabel(QStringLiteral("注意：代码第一位为’1‘：桶装水；’2‘：支装水；’3‘：饮水机；’4‘：纸杯；’9‘：费用等；"
                                           "表头序号最大值20。"),
                            pan_wzzdmodel);
    v->addWidget(note);

    auto* b = new QHBoxLayout;
    // The tag passed here is a rule for the user's rights, and FormShow calls applyrights on the
    // whole form before it shows a page. Buttons added without a tag argument take the default of
    // addbutton.
    btnwzzdmodeladd = addbutton(pan_wzzdmodel, b, "btnwzzdmodeladd", "增加", kTagDisabledUnlessGranted);
    btnwzzdmodeldel = addbutton(pan_wzzdmodel, b, "btnwzzdmodeldel", "删除", kTagDisabledUnlessGranted);
    btnwzzdmodelsave = addbutton(pan_wzzdmodel, b, "btnwzzdmodelsave", "保存", kTagDisabledUnlessGranted);
    btnwzzdmodelprint = addbutton(pan_wzzdmodel, b, "btnwzzdmodelprint", "打印");
    btnwzzdmodelexcel = addbutton(pan_wzzdmodel, b, "btnwzzdmodelexcel", "Excel");
    btnwzzdmodelfy = addbutton(pan_wzzdmodel, b, "btnwzzdmodelfy", "默认费用代码");
    btnwzzdmodelbt = addbutton(pan_wzzdmodel, b, "btnwzzdmodelbt", "默认值表头");
    btnwzzdmodelbom = addbutton(pan_wzzdmodel, b, "btnwzzdmodelbom", "BOM");
    auto* quit = addbutton(pan_wzzdmodel, b, "btnwzzdmodelexit", "退出");
    v->addLayout(b);
    connect(btnwzzdmodeladd, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnwzzdmodeladdClick);
    connect(btnwzzdmodeldel, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnwzzdmodeldelClick);
    connect(btnwzzdmodelsave, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnwzzdmodelsaveClick);
    connect(btnwzzdmodelprint, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnwzzdmodelprintClick);
    connect(btnwzzdmodelexcel, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnwzzdmodelexcelClick);
    connect(btnwzzdmodelfy, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnwzzdmodelfyClick);
    connect(btnwzzdmodelbt, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnwzzdmodelbtClick);
    connect(btnwzzdmodelbom, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnwzzdmodelbomClick);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
}

// Builds the staff page from the two tables above. Each box is created by its kind, bound to its
// column and registered in editors_, which later serves the key handling, the search and the save.
void Tfrmwzzdmodel::buildStaff() {
    pan_ygzl = new QWidget(this);
    pan_ygzl->setObjectName(QStringLiteral("pan_ygzl"));
    auto* v = new QVBoxLayout(pan_ygzl);
    auto* boxes = new QGridLayout;
    staffBinder_ = new FieldBinder(frmqrndm->CdsQrnygzl, this);
    int n = 0;
    for (const StaffBox& b : kStaffBoxes) {
        const QString column = QLatin1String(b.column);
        auto* l = new ClickLabel(QString::fromUtf8(b.label), pan_ygzl);
        l->setObjectName(QStringLiteral("lab_ygzl_") + column.toLower());
        QWidget* e = nullptr;
        if (b.kind == 'd') {
            auto* d = dateeditor(pan_ygzl);
            staffBinder_->bind(d, column);
            e = d;
        } else if (b.kind == 'l') {
            auto* c = new QComboBox(pan_ygzl);
            const bool unit = QLatin1String(b.items) == QLatin1String("xtcs");
            // The unit lookup works with two different fields, DH and MCMC, while the other
            // lookups use SM for both. searchstaff relies on this difference when it takes the
            // item data for DH and the visible text for other combo boxes.
            staffBinder_->bindLookup(c, column, staffList(QLatin1String(b.items)),
                                     unit ? QStringLiteral("DH") : QStringLiteral("SM"),
                                     unit ? QStringLiteral("MCMC") : QStringLiteral("SM"));
            e = c;
        } else if (b.kind == 'c') {
            auto* c = new QComboBox(pan_ygzl);
            c->addItems(QString::fromUtf8(b.items).split(QLatin1Char(' ')));
            staffBinder_->bind(c, column);
            e = c;
        } else {
            auto* le = new QLineEdit(pan_ygzl);
            staffBinder_->bind(le, column);
            e = le;
        }
        e->setObjectName(QStringLiteral("ygzl_") + column.toLower());
        e->installEventFilter(this);
        // eventFilter also searches this map backwards, from widget to column, so each editor must
        // be entered under exactly one column.
        editors_.insert(column, e);
        labels_.insert(column, l);
        // Label and editor take two neighbouring grid cells, with four pairs in a row. For n = 5,
        // the DH box, the row is 5 / 4 = 1, the label column is (5 % 4) * 2 = 2 and the editor
        // column is 3.
        boxes->addWidget(l, n / 4, (n % 4) * 2);
        boxes->addWidget(e, n / 4, (n % 4) * 2 + 1);
        ++n;
    }
    // Enter in 备注资料 saves (eventFilter), so the Enter-to-Tab filter leaves it alone.
    keepenter(editor(QStringLiteral("BZ")));
    for (const auto& [c, cat, title] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"LX", "ZWDM", "职务代码"}, {"ZW", "BMDM", "部门代码"}, {"EM", "DY", "区域代码"}}) {
        const QString category = QLatin1String(cat), caption = QString::fromUtf8(title);
        // The category and caption are captured by value because they are locals of the loop and
        // are gone when the label is clicked. The cast holds because each entry of labels_ is
        // created as a ClickLabel above.
        static_cast<ClickLabel*>(labels_.value(QLatin1String(c)))->onClick = [this, category, caption] {
            showbzdm(category, caption);
            // After the code dialog all three boxes are given their lists again, not just the one
            // whose label was clicked.
            for (const char* col : {"LX", "ZW", "EM"}) {
                auto* box = static_cast<QComboBox*>(editor(QLatin1String(col)));
                staffBinder_->setLookupList(box, staffBinder_->lookupList(box));
            }
        };
    }
    v->addLayout(boxes);
    DBG_ygzl = new grid::QrnGrid(pan_ygzl);
    DBG_ygzl->setObjectName(QStringLiteral("DBG_ygzl"));
    for (const auto& c : kStaffGrid) DBG_ygzl->addColumn(QLatin1String(c[0]), QString::fromUtf8(c[1]));
    // Staff rows are edited through the bound boxes only; the grid serves to show and select them.
    DBG_ygzl->setReadOnly(true);
    bindGrid(*DBG_ygzl, frmqrndm->CdsQrnygzl);
    v->addWidget(DBG_ygzl, 1);
    auto* b = new QHBoxLayout;
    btnygzladd = addbutton(pan_ygzl, b, "btnygzladd", "增加", kTagDisabledUnlessGranted);
    btnygzldelete = addbutton(pan_ygzl, b, "btnygzldelete", "删除", kTagDisabledUnlessGranted);
    btnygzlsave = addbutton(pan_ygzl, b, "btnygzlsave", "保存", kTagDisabledUnlessGranted);
    btnygzlprint = addbutton(pan_ygzl, b, "btnygzlprint", "打印");
    btnygzlexcel = addbutton(pan_ygzl, b, "btnygzlexcel", "Excel");
    btnygzldb = addbutton(pan_ygzl, b, "btnygzldb", "担保人资料", kTagHiddenUnlessGranted);
    btnygzlnodb = addbutton(pan_ygzl, b, "btnygzlnodb", "无担保人员工", kTagHiddenUnlessGranted);
    btnygzlright = addbutton(pan_ygzl, b, "btnygzlright", "默认权限", kTagHiddenUnlessGranted);
    btnygzlexit = addbutton(pan_ygzl, b, "btnygzlexit", "退出");
    v->addLayout(b);
    connect(btnygzladd, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnygzladdClick);
    connect(btnygzldelete, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnygzldeleteClick);
    connect(btnygzlsave, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnygzlsaveClick);
    connect(btnygzlprint, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnygzlprintClick);
    connect(btnygzlexcel, &QPushButton::clicked, this, [this] { exportxls(*DBG_ygzl); });
    connect(btnygzldb, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnygzldbClick);
    connect(btnygzlnodb, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnygzlnodbClick);
    connect(btnygzlright, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnygzlrightClick);
    connect(btnygzlexit, &QPushButton::clicked, this, &QDialog::close);
}

// Builds the one page shared by unit maintenance and the unit choice. FormShow hides the editing
// buttons when the form serves as a picker.
void Tfrmwzzdmodel::buildUnits() {
    pan_xtcs = new QWidget(this);
    pan_xtcs->setObjectName(QStringLiteral("pan_xtcs"));
    auto* v = new QVBoxLayout(pan_xtcs);
    DBG_xtcs = new grid::QrnGrid(pan_xtcs);
    DBG_xtcs->setObjectName(QStringLiteral("DBG_xtcs"));
    for (const auto& [f, t] : std::vector<std::pair<const char*, const char*>>{
             {"DH", "代号"}, {"MC", "名称"}, {"DZ", "地址"}, {"DHHM", "电话"}, {"SMSHM", "短信号码"}})
        DBG_xtcs->addColumn(QLatin1String(f), QString::fromUtf8(t));
    DBG_xtcs->setColumnVisible(QStringLiteral("SMSHM"), false);
    bindGrid(*DBG_xtcs, frmqrndm->CdsQrnxtcs);
    v->addWidget(DBG_xtcs, 1);
    auto* b = new QHBoxLayout;
    btnxtcsadd = addbutton(pan_xtcs, b, "btnxtcsadd", "增加", kTagDisabledUnlessGranted);
    btnxtcsdel = addbutton(pan_xtcs, b, "btnxtcsdel", "删除", kTagDisabledUnlessGranted);
    btnxtcssave = addbutton(pan_xtcs, b, "btnxtcssave", "保存");
    btnxtcsok = addbutton(pan_xtcs, b, "btnxtcsok", "确定", kTagDisabledUnlessGranted);
    btnxtcsexit = addbutton(pan_xtcs, b, "btnxtcsexit", "退出");
    v->addLayout(b);
    connect(btnxtcsadd, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnxtcsaddClick);
    connect(btnxtcsdel, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnxtcsdelClick);
    connect(btnxtcssave, &QPushButton::clicked, this, [] { savecds(frmqrndm->CdsQrnxtcs); });
    connect(btnxtcsok, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnxtcsexitClick);
    connect(btnxtcsexit, &QPushButton::clicked, this, &Tfrmwzzdmodel::btnxtcsexitClick);
}

// A width of 0 means the full screen width, while a positive width is taken as it is. On a screen
// 1920 wide, placeForm(0) gives 1920 by 700 and placeForm(343) gives 343 by 700. A screen 800 wide
// gets the lower height of 510, and a missing screen is treated as 800 wide.
void Tfrmwzzdmodel::placeForm(int width) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int sw = screen ? screen->geometry().width() : 800;
    const int w = width > 0 ? width : (sw == 800 ? 800 : sw);
    resize(w, sw == 800 ? 510 : 700);
    move(0, 38);
}

// Prepares the form for its mode and opens the data. It is driven by showEvent, which can come
// more than once, so shown_ limits it to the first time; a repeat would run the queries again and
// replace the rows on display.
void Tfrmwzzdmodel::FormShow() {
    if (shown_) return;
    shown_ = true;
    // The mode is copied because pstr_bbdm is global and can change while the form is open.
    // closeEvent decides from this copy which list to reload.
    mode = pstr_bbdm.BBDM;
    // The rights are applied before the mode branches, so the hiding and showing done there has
    // the last word, for example on the BOM button and on the buttons of the picker.
    applyrights(this);
    installentermoves(this);
    pan_wzzdmodel->hide();
    pan_ygzl->hide();
    pan_xtcs->hide();
    if (mode == QLatin1String("wzzdmodel")) {
        placeForm(0);
        btnwzzdmodelbom->hide();
        pan_wzzdmodel->show();
        readgridcol();
        setWindowTitle(QStringLiteral("物资编码"));
        const bool works = isWorks();
        btnwzzdmodelbom->setVisible(works);
        cb_lb->clear();
        cb_lb->addItems(goodsClassBox(works));
        setgridpicklists(*DBG_wzzdmodel,
                         {{QStringLiteral("UNIT"),
                           QString::fromUtf8("个 箱 瓶 支 台 张 桶 条 件 盒 本 对 包 套 卷 KG 把 双 顶 份").split(QLatin1Char(' '))
                               << QString() << QString()},
                          {QStringLiteral("LB"), goodsClassPickList(works)},
                          {QStringLiteral("MODEL"), QString::fromUtf8("立冰机 立温机 台冰机 台温机 压缩机 330ml*15 330ml*24 "
                                                                      "550ml*15 550ml*24 580ml*15 580ml*24")
                                                        .split(QLatin1Char(' '))}});
        // Fills the grid through the same handler as the search button, using whatever the search
        // bar holds at this moment.
        btnwzzdmodelcxClick();
        for (QCheckBox* c : {cb_fd, cb_zgs, cb_sc}) c->setChecked(false);
        // Clearing boxes that are already clear emits no toggled signal, so without this direct
        // call the slot columns would stay visible at the start.
        applyreportgroups();
        applycolright(*DBG_wzzdmodel, mode);
    } else if (mode == QLatin1String("ygzl")) {
        placeForm(0);
        pan_ygzl->show();
        setWindowTitle(QStringLiteral("员工资料"));
        editor(QStringLiteral("DM"))->setFocus();
        QVariantMap params;
        const QString sql = staffOpenSql(&params);
        Openwithsql(frmqrndm->CdsQrnygzl, sql, params);
        applycolright(*DBG_ygzl, mode);
    } else {
        // This branch takes every mode other than goods and staff. Only "glhhdw" turns the page
        // into a picker with a confirm button; anything else gets the maintenance page.
        placeForm(343);
        pan_xtcs->show();
        const bool picker = mode == QLatin1String("glhhdw");
        btnxtcsok->setVisible(picker);
        if (picker) {
            btnxtcsadd->hide();
            btnxtcsdel->hide();
            btnxtcssave->hide();
        }
        setWindowTitle(picker ? QStringLiteral("增加客户单位选择") : QStringLiteral("单位资料"));
        Openwithsql(frmqrndm->CdsQrnxtcs, QStringLiteral("SELECT * FROM QRNXTCS ORDER BY DH"));
        // The column rights are looked up under the mode code and are applied for maintenance
        // only, not for the picker.
        if (!picker) applycolright(*DBG_xtcs, mode);
    }
}

void Tfrmwzzdmodel::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Reloads the list that belongs to the mode, so the rest of the program sees the edited master
// data. closed_ keeps a second close event from repeating the work, and shown_ skips it for a form
// that never learned its mode. Nothing is saved here; that is left to the save buttons.
void Tfrmwzzdmodel::closeEvent(QCloseEvent* e) {
    if (!closed_ && shown_) {
        closed_ = true;
        if (mode == QLatin1String("wzzdmodel")) {
            frmqrndm->CdsQrnwzzdmodel.close();
            loadwzzd();
            // The widths are read from the grid itself, so they can still be written after the
            // dataset has been closed.
            writegridcol();
        } else if (mode == QLatin1String("ygzl")) {
            frmqrndm->CdsQrnygzl.close();
            loadygzl();
        } else if (mode == QLatin1String("dw")) {
            loadxtcs();
        }
    }
    QDialog::closeEvent(e);
}

// Handles focus and Enter for the search boxes, the goods grid and the staff editors. Returning
// true consumes the key; returning false lets the widget and the other filters have it. Focus
// events are always passed on, since they only trigger side effects here.
bool Tfrmwzzdmodel::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (o == cb_lb) rb_lb->setChecked(true);
        if (o == edit_spname) rb_spname->setChecked(true);
        if (o == edit_spcode) rb_spcode->setChecked(true);
        // These are the six boxes with a fixed list, which is why the cast to QComboBox holds.
        // They drop open on entry. When the popup closes, Qt returns the focus with
        // PopupFocusReason, and without the exception the list would open again at once.
        for (const char* c : {"XL", "XB", "FF", "ZT", "QQ", "SHGJ"})
            if (o == editor(QLatin1String(c)) && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
                static_cast<QComboBox*>(o)->showPopup();
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both
    // are accepted.
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    if (o == DBG_wzzdmodel) {
        DBG_wzzdmodelEnter();
        return true;
    }
    // Finds the column by searching the map for the widget. Widgets outside the staff page, such
    // as edit_spcode, give an empty name, and their Enter passes on to the returnPressed
    // connection.
    const QString column = editors_.key(qobject_cast<QWidget*>(o));
    if (column.isEmpty()) return false;
    // Tested before the BZ case, so Ctrl+Enter in the remarks box searches and plain Enter there
    // saves.
    if (k->modifiers() & Qt::ControlModifier) {
        searchstaff(column);
        return true;
    }
    if (column == QLatin1String("BZ")) {
        btnygzlsaveClick();
        return true;
    }
    return false;
}

// --- goods

void Tfrmwzzdmodel::btnwzzdmodelcxClick() {
    DBG_wzzdmodel->setFieldWidth(QStringLiteral("BZ"), 170);
    QVariantMap params;
    QString sql;
    // The checked radio button picks the kind of search and the box its text comes from. The
    // search by code is the fallback when neither of the other two is checked.
    if (rb_lb->isChecked())
        sql = goodsSearchSql(GoodsSearch::ByClass, cb_lb->currentText(), &params);
    else if (rb_spname->isChecked())
        sql = goodsSearchSql(GoodsSearch::ByName, edit_spname->text(), &params);
    else
        sql = goodsSearchSql(GoodsSearch::ByCode, edit_spcode->text(), &params);
    Openwithsql(frmqrndm->CdsQrnwzzdmodel, sql, params);
}

// Walks over the columns and sets the visibility of those whose title starts with a group name.
// Note that cb_zgs governs the titles starting with 总部, although the box itself reads 总公司.
void Tfrmwzzdmodel::applyreportgroups() {
    grid::QrnGrid& g = *DBG_wzzdmodel;
    const QStringList fields = g.fieldOrder();
    // Skips the leading goods columns. Counted as buildGoods adds them, index 10 is PFJJ and the
    // first slot column, BBCOL1, is index 13. PFJJ, AQKC, NQTCDC and the final BZ are visited too,
    // but their titles match no group and they are left alone.
    for (int i = 10; i < fields.size(); ++i) {
        const grid::GridColumn* c = g.column(fields[i]);
        const QString title = c ? c->title.trimmed() : QString();
        if (title.startsWith(QStringLiteral("分店")))
            g.setColumnVisible(fields[i], cb_fd->isChecked());
        else if (title.startsWith(QStringLiteral("总部")))
            g.setColumnVisible(fields[i], cb_zgs->isChecked());
        else if (title.startsWith(QStringLiteral("水厂")))
            g.setColumnVisible(fields[i], cb_sc->isChecked());
    }
}

void Tfrmwzzdmodel::btnwzzdmodeladdClick() { addgoods(frmqrndm->CdsQrnwzzdmodel); }

void Tfrmwzzdmodel::btnwzzdmodeldelClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnwzzdmodel;
    // A closed or empty dataset has no current row to delete, so the click is ignored.
    if (ds.active() && !ds.isEmpty()) ds.deleteRecord();
}

void Tfrmwzzdmodel::btnwzzdmodelsaveClick() { savecds(frmqrndm->CdsQrnwzzdmodel); }

void Tfrmwzzdmodel::btnwzzdmodelprintClick() {
    printgridreport(*DBG_wzzdmodel, QStringLiteral("物资编码"), printday(), false);
}

void Tfrmwzzdmodel::btnwzzdmodelexcelClick() { exportxls(*DBG_wzzdmodel); }

void Tfrmwzzdmodel::btnwzzdmodelfyClick() {
    if (frmqrndm->CdsQrnwzzdmodel.active()) defaultexpensecodes(frmqrndm->CdsQrnwzzdmodel);
}

void Tfrmwzzdmodel::btnwzzdmodelbtClick() { defaultbbtitle(frmqrndm->CdsQrnwzzdmodel); }

void Tfrmwzzdmodel::btnwzzdmodelbomClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnwzzdmodel;
    // The BOM dialog is opened for the code and name of the current row, so there must be one.
    if (!ds.active() || ds.isEmpty()) return;
    showwzzdmodelbom(ds.text(QStringLiteral("SPCODE")), ds.text(QStringLiteral("SPNAME")), this);
}

void Tfrmwzzdmodel::DBG_wzzdmodelEnter() {
    ClientDataSet& ds = frmqrndm->CdsQrnwzzdmodel;
    if (!ds.active() || ds.isEmpty()) return;
    // A unit found for the code replaces the one in the row, even if the user had chosen another.
    // With no unit found the row is left untouched, and the cursor moves on in both cases.
    const QString unit = unitOfCode(ds.text(QStringLiteral("SPCODE")));
    if (!unit.isEmpty()) {
        ds.setValue(QStringLiteral("UNIT"), unit);
        // The row is posted before the cursor moves, so the new unit is complete before next()
        // leaves the row.
        ds.post();
    }
    ds.next();
}

void Tfrmwzzdmodel::readgridcol() {
    for (const auto& [field, def] : kGoodsWidths) {
        bool ok = false;
        const int w = readini(QStringLiteral("Wzzdmodel_DBG_wzzdmodel_") + QLatin1String(field), QLatin1String(def),
                              kGridFile)
                          .toInt(&ok);
        // The first value that is not a number ends the whole loop. If the entry for LB is
        // unreadable, SPCODE, SPNAME and UNIT already have their stored widths, while LB, MODEL,
        // TM and BZ keep what they had.
        if (!ok) return;
        DBG_wzzdmodel->setFieldWidth(QLatin1String(field), w);
    }
}

void Tfrmwzzdmodel::writegridcol() {
    for (const auto& [field, def] : kGoodsWidths) {
        Q_UNUSED(def);
        // The key must be built exactly as in readgridcol, for example
        // Wzzdmodel_DBG_wzzdmodel_SPCODE, otherwise the width is not found again and the default
        // applies.
        writeini(QStringLiteral("Wzzdmodel_DBG_wzzdmodel_") + QLatin1String(field),
                 QString::number(DBG_wzzdmodel->fieldWidth(QLatin1String(field))), kGridFile);
    }
}

// --- staff

void Tfrmwzzdmodel::btnygzladdClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnygzl;
    if (!ds.active()) return;
    editor(QStringLiteral("DM"))->setFocus();
    const QString password = initialpassword();
    // The number drawn from the sequence identifies the row and is also the key of its pending
    // password. It is kept as a double so that the value read back from the XH field finds the
    // same entry.
    const double xh = double(getnextval(QStringLiteral("genxh")));
    ds.append();
    ds.setValue(QStringLiteral("XH"), xh);
    // A new member of staff starts in the unit of the logged-in user; the bound lookup box can
    // change that afterwards.
    ds.setValue(QStringLiteral("DH"), pstr_user.DH);
    ds.setValue(QStringLiteral("LB"), 0);
    ds.post();
    // The password is held here instead of being written to the row. An empty one leaves no entry,
    // so the save makes no password call for that row.
    if (!password.isEmpty()) newPasswords_.insert(xh, password);
}

void Tfrmwzzdmodel::btnygzldeleteClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnygzl;
    if (!ds.active() || ds.isEmpty()) return;
    // The pending password goes first, while XH can still be read from the row. Left behind, it
    // would be sent at the next save for a row that no longer exists. For a row saved earlier
    // there is no entry and the call does nothing.
    newPasswords_.remove(ds.value(QStringLiteral("XH")).toDouble());
    ds.deleteRecord();
}

void Tfrmwzzdmodel::btnygzlsaveClick() {
    // A typed box that still has the focus has not written its text yet.
    for (QWidget* w : editors_)
        if (qobject_cast<QLineEdit*>(w)) staffBinder_->store(w);
    // When the rows cannot be saved the passwords stay in newPasswords_, so the next successful
    // save still sends them.
    if (!savecds(frmqrndm->CdsQrnygzl)) return;
    // The passwords of the rows just saved go to the server's password routine.
    bool ok = true;
    // The call stands to the left of && so that it runs for each entry even after an earlier one
    // has failed. With the operands swapped, the first failure would skip all the remaining
    // passwords.
    for (auto it = newPasswords_.begin(); it != newPasswords_.end(); ++it)
        ok = setstaffpassword(it.key(), it.value()) && ok;
    newPasswords_.clear();
    if (!ok) messenger().showmsg(QStringLiteral("新员工的初始密码保存错误! "), 2, kMsgNo);
}

void Tfrmwzzdmodel::btnygzlprintClick() {
    printgridreport(*DBG_ygzl, QStringLiteral("员工资料"), printday(), true);
}

void Tfrmwzzdmodel::btnygzldbClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnygzl;
    if (!ds.active() || ds.isEmpty()) return;
    showygzldb(ds.text(QStringLiteral("DM")), this);
}

// The result replaces the rows in the staff dataset, so both the grid and the boxes show this
// selection until another query is run.
void Tfrmwzzdmodel::btnygzlnodbClick() { Openwithsql(frmqrndm->CdsQrnygzl, staffWithoutGuarantorSql()); }

void Tfrmwzzdmodel::btnygzlrightClick() {
    const int written = defaultrights(frmqrndm->CdsQrnygzl);
    // A positive result is the number of rights written and is reported, so 12 reads 共 12 项. Zero
    // means that nothing could be set and brings up the hint about the code and the unit.
    if (written > 0)
        showmsg(QStringLiteral("默认权限已设置,共 %1 项").arg(written), 2, kMsgYes);
    else if (written == 0)  // below zero: the server's refusal is shown already
        showmsg(QStringLiteral("没有设置默认权限: 员工的代码和单位不能为空"), 2, kMsgNo);
}

void Tfrmwzzdmodel::searchstaff(const QString& column) {
    // Takes the search text from the editor according to its type. For DH it uses the item data
    // rather than the visible name; an editor that is neither a line edit nor a combo box leaves
    // the text empty.
    QWidget* w = editor(column);
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        text = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        text = column == QLatin1String("DH") ? c->currentData().toString() : c->currentText();
    QVariantMap params;
    const QString sql = staffSearchSql(column, text, &params);
    // An empty statement means there is nothing to search for, and the rows on display stay as
    // they are.
    if (!sql.isEmpty()) Openwithsql(frmqrndm->CdsQrnygzl, sql, params);
}

// --- units

void Tfrmwzzdmodel::btnxtcsaddClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnxtcs;
    if (!ds.active()) return;
    ds.append();
    // Units draw their XH from the same sequence as the staff rows.
    ds.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    ds.post();
}

void Tfrmwzzdmodel::btnxtcsdelClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnxtcs;
    if (ds.active() && !ds.isEmpty()) ds.deleteRecord();
}

// Leaves the current unit in pstr_xtcs for the caller before the form closes. With a closed or
// empty dataset pstr_xtcs keeps its earlier contents.
void Tfrmwzzdmodel::btnxtcsexitClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnxtcs;
    if (ds.active() && !ds.isEmpty()) {
        pstr_xtcs.MC = ds.text(QStringLiteral("MC"));
        pstr_xtcs.DZ = ds.text(QStringLiteral("DZ"));
        pstr_xtcs.DH = ds.text(QStringLiteral("DH"));
    }
    close();
}

// The mode has to be in pstr_bbdm before exec(), because the show event it causes makes FormShow
// read it. exec() returns only after the form has closed, so a caller using the unit choice can
// read pstr_xtcs straight after this call.
void showwzzdmodel(const QString& mode, const QString& caption, QWidget* parent) {
    pstr_bbdm.BBDM = mode;
    Tfrmwzzdmodel form(parent);
    form.setWindowTitle(caption);
    form.exec();
}

}  // namespace qrn::client
