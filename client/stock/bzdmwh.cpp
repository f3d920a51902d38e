// The code-table maintenance form.
#include "bzdmwh.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "dataaccess.h"
#include "defaultcodes.h"
#include "definevar.h"
#include "exportxls.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "masterdata.h"
#include "picklist.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "rights.h"
#include "sessionlists.h"
#include "settings.h"
#include "sqltext.h"

namespace qrn::client {

namespace {

// Edits one code list of QRNBZDM at a time, chosen by pstr_bbdm.BBDM, which must be set before the
// form is shown. On the first show FormShow reads that value, lays out the grid for it, loads the
// rows into the shared CdsQrnbzdm and writes the default codes if there are none. Adding and
// deleting change only this dataset; the save button sends the changes to the database. For the
// SMS phrases a group list narrows the rows, and a double click can hand a phrase to another form.
const QStringList kTypeModes = {"GCJYLXCL", "GCJYLXCP", "GCJYLXKT", "GCJYLXQT", "JYLXJH", "JYLX", "JYLXQT", "FKFS"};

// Without a screen the width counts as 800, which also selects the small layouts in FormShow.
int screenWidth() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 800;
}

const QString kOpenSql = QStringLiteral("SELECT * FROM QRNBZDM WHERE BM = :bm ORDER BY XH, BH, SM");

}  // namespace

// The values must stay in the order of the column list. The texts are quoted through sqlLiteral,
// all but dm trimmed first. The 15 digits keep 0.1 as "0.1" instead of showing its binary
// remainder, and QString::number writes a point in every locale, as SQL needs.
QString bzdmInsertSql(qint64 xh, int bh, const QString& dm, const QString& bm, const QString& sm, const QString& bz,
                      const QString& fieldname, const QString& qybz, double dj, double sstc) {
    QStringList v{QString::number(xh), QString::number(bh), sqlLiteral(dm)};
    for (const QString& t : {bm, sm, bz, fieldname, qybz}) v << sqlLiteral(t.trimmed());
    v << QString::number(dj, 'g', 15) << QString::number(sstc, 'g', 15);
    return QStringLiteral("insert into qrnbzdm (xh,bh,dm,bm,sm,bz,fieldname,qybz,dj,sstc) values (") +
           v.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Builds the widgets only; the columns depend on the mode and come in FormShow. The group list
// stays hidden until fillGroups shows it.
Tfrmbzdmwh::Tfrmbzdmwh(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmbzdmwh"));
    setWindowTitle(QStringLiteral("代码维护"));
    auto* v = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    LB_sm = named(new QListWidget(this), "LB_sm");
    LB_sm->hide();
    LB_sm->setMaximumWidth(120);
    connect(LB_sm, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { LB_smClick(i->text()); });
    body->addWidget(LB_sm);
    DBG_other = named(new grid::QrnGrid(this), "DBG_other");
    body->addWidget(DBG_other, 1);
    v->addLayout(body, 1);
    auto* b = new QHBoxLayout;
    btnbzdmadd = addbutton(this, b, "btnbzdmadd", "增加", kTagDisabledUnlessGranted);
    btnbzdmdel = addbutton(this, b, "btnbzdmdel", "删除", kTagDisabledUnlessGranted);
    btnbzdmsave = addbutton(this, b, "btnbzdmsave", "保存", kTagDisabledUnlessGranted);
    SpeedButton5 = addbutton(this, b, "SpeedButton5", "退出");
    btnldzlcxrzexcel = addbutton(this, b, "btnldzlcxrzexcel", "Excel");
    v->addLayout(b);
    connect(btnbzdmadd, &QPushButton::clicked, this, &Tfrmbzdmwh::btnbzdmaddClick);
    connect(btnbzdmdel, &QPushButton::clicked, this, &Tfrmbzdmwh::btnbzdmdelClick);
    connect(btnbzdmsave, &QPushButton::clicked, this, &Tfrmbzdmwh::btnbzdmsaveClick);
    connect(SpeedButton5, &QPushButton::clicked, this, &QDialog::close);
    connect(btnldzlcxrzexcel, &QPushButton::clicked, this, [this] { exportxls(*DBG_other); });
    connect(DBG_other, &QAbstractItemView::doubleClicked, this, [this] { DBG_otherDblClick(); });
    addescquit(this);
}

// Has to run after the insertjylx calls, which collect the SM and BZ choices.
void Tfrmbzdmwh::setPickLists() {
    setgridpicklists(*DBG_other, {{QStringLiteral("SM"), smPicks},
                                  {QStringLiteral("BZ"), bzPicks},
                                  {QStringLiteral("QYBZ"), {QStringLiteral("启用"), QStringLiteral("停用")}}});
}

// Does two jobs for one default code: it offers its texts as grid choices, and with flag 1 also
// inserts it as a row. SMS phrases are left out of the choices. A number from genxh is drawn only
// for a real insert.
void Tfrmbzdmwh::insertjylx(const QString& qybz, const QString& fieldname, int flag, int bh, const QString& dm,
                            const QString& bm, const QString& sm, const QString& bz, double dj, double sstc) {
    if (bm != QLatin1String("SMS")) {
        smPicks << sm;
        bzPicks << bz;
    }
    if (flag == 1)
        callexesql(bzdmInsertSql(getnextval(QStringLiteral("genxh")), bh, dm, bm, sm, bz, fieldname, qybz, dj, sstc));
}

void Tfrmbzdmwh::FormShow() {
    // Show events can come more than once; a second pass would add the columns again and reload
    // the rows over the user's edits.
    if (shown_) return;
    shown_ = true;
    mode = pstr_bbdm.BBDM;
    // "SMS" and "SMSSELECT" work on the same rows, stored under BM "SMS": category picks the rows,
    // mode the layout and what is allowed.
    category = mode.startsWith(QLatin1String("SMS")) ? QStringLiteral("SMS") : mode;
    applyrights(this);
    setGeometry(0, 100, 504, 635);
    grid::QrnGrid& g = *DBG_other;
    // The two rated lists put the bounds DJ and SSTC before the text. The widths set for them
    // further down are matched to this order by position.
    const bool rated = mode == QLatin1String("JF") || mode == QLatin1String("LSDJ");
    const QStringList order = rated ? QStringList{"DM", "BH", "DJ", "SSTC", "QYBZ", "SM", "BZ"}
                                    : QStringList{"DM", "SM", "BH", "BZ", "QYBZ", "DJ", "SSTC"};
    const QHash<QString, QString> titles = {{"DM", "代码"}, {"SM", "说明"}, {"BH", "序号"}, {"BZ", "备注"},
                                            {"QYBZ", "启用"}, {"DJ", "价格"},  {"SSTC", "提成"}};
    for (const QString& f : order) g.addColumn(f, titles.value(f));
    for (const auto& [f, w] : std::vector<std::pair<const char*, int>>{
             {"DM", 55}, {"SM", 80}, {"BH", 55}, {"BZ", 260}, {"QYBZ", 60}})
        g.setFieldWidth(QLatin1String(f), w);
    // Hidden for every mode at first; the branches below show the ones they need.
    for (const char* f : {"QYBZ", "DJ", "SSTC"}) g.setColumnVisible(QLatin1String(f), false);
    smPicks.clear();
    bzPicks.clear();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    ClientDataSet& ds = frmqrndm->CdsQrnbzdm;
    ds.setPacketRecords(-1);
    Openwithsql(ds, kOpenSql, {{QStringLiteral("bm"), category}});
    // Defaults are written only when the query opened and found nothing. A failed open leaves the
    // dataset inactive and gives 0, as inserting then could double a list that exists.
    const int seed = ds.active() && ds.isEmpty() ? 1 : 0;
    if (kTypeModes.contains(mode)) {
        g.setColumnVisible(QStringLiteral("QYBZ"), true);
        for (const auto& [f, w] : std::vector<std::pair<const char*, int>>{
                 {"DM", 40}, {"SM", 50}, {"BH", 40}, {"BZ", 260}, {"QYBZ", 60}, {"DJ", 40}})
            g.setFieldWidth(QLatin1String(f), w);
    }
    // Runs with seed 0 too, since the grid's choices come from the same defaults.
    for (const schema::DefaultCode& c : schema::defaultCodes(category))
        insertjylx(c.qybz, c.fieldname, seed, c.bh, c.dm, c.bm, c.sm, c.bz, c.dj, c.sstc);
    setPickLists();

    if (mode == QLatin1String("JYLX")) {
        g.setColumnVisible(QStringLiteral("DJ"), true);
        g.setColumnVisible(QStringLiteral("SSTC"), true);
    } else if (mode == QLatin1String("ZX")) {
        g.setFieldWidth(QStringLiteral("BZ"), 100);
        g.setFieldWidth(QStringLiteral("QYBZ"), 60);
        g.setColumnVisible(QStringLiteral("QYBZ"), true);
        g.setColumnVisible(QStringLiteral("SSTC"), true);
        g.setTitle(QStringLiteral("SSTC"), QStringLiteral("次数"));
    } else if (mode == QLatin1String("PC.INI")) {
        const int w = screenWidth();
        resize(w, height());
        for (const QString& f : order) g.setColumnVisible(f, false);
        g.moveFieldTo(QStringLiteral("SM"), 0);
        g.moveFieldTo(QStringLiteral("DM"), 1);
        // BZ takes what the other two columns leave, less 50 for the frame: on a screen 1024 wide
        // it gets 674 beside 200 and 100.
        for (const auto& [f, cw] : std::vector<std::pair<const char*, int>>{{"SM", 200}, {"DM", 100}, {"BZ", w - 350}}) {
            g.setColumnVisible(QLatin1String(f), true);
            g.setFieldWidth(QLatin1String(f), cw);
        }
    } else if (rated) {
        const bool jf = mode == QLatin1String("JF");
        // By position in order: DM, BH, DJ and SSTC 50 each, QYBZ 60 (hidden here), SM 50, BZ 200.
        // A change to the order above needs the same change here.
        const int widths[] = {50, 50, 50, 50, 60, 50, 200};
        for (int i = 0; i < order.size(); ++i) {
            g.setColumnVisible(order[i], order[i] != QLatin1String("QYBZ"));
            g.setFieldWidth(order[i], widths[i]);
        }
        // Each row is a half-open range: DJ 100 with SSTC 200 reads as from 100 up to but not
        // including 200, so the next row can begin at 200 without overlap.
        g.setTitle(QStringLiteral("DJ"), jf ? QStringLiteral("消费>=") : QStringLiteral("桶数>="));
        g.setTitle(QStringLiteral("SSTC"), jf ? QStringLiteral("消费<") : QStringLiteral("桶数<"));
        g.setTitle(QStringLiteral("SM"), jf ? QStringLiteral("积分%") : QStringLiteral("单价"));
    } else if (mode == QLatin1String("SMS")) {
        const bool narrow = screenWidth() == 800;
        setGeometry(0, 38, narrow ? 800 : screenWidth(), narrow ? 510 : 700);
    } else if (mode == QLatin1String("SMSSELECT")) {
        // Picking a phrase must not change it. This comes after applyrights, which could otherwise
        // enable the buttons again for a user with the rights.
        for (QPushButton* p : {btnbzdmadd, btnbzdmdel, btnbzdmsave}) p->setEnabled(false);
        setGeometry(680, 38, 343, screenWidth() == 800 ? 510 : 700);
    }
    // Applies to both SMS modes, on top of the layout set for each of them above.
    if (category == QLatin1String("SMS")) {
        fillGroups();
        g.setColumnVisible(QStringLiteral("DM"), false);
        g.setColumnVisible(QStringLiteral("BH"), false);
        g.setTitle(QStringLiteral("SM"), QStringLiteral("分类"));
        g.setFieldWidth(QStringLiteral("BZ"), 882);
    }
    // The defaults went straight to the database, past the dataset, which is still empty; it is
    // read again before the grid is bound to it.
    if (seed == 1) Openwithsql(ds, kOpenSql, {{QStringLiteral("bm"), category}});
    bindGrid(g, ds);
    QApplication::restoreOverrideCursor();
}

void Tfrmbzdmwh::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void Tfrmbzdmwh::closeEvent(QCloseEvent* e) {
    // The settings are read again only once, even if the form gets a second close event, and only
    // after the PC.INI list, whose rows may have changed them.
    if (!closed_) {
        closed_ = true;
        if (mode == QLatin1String("PC.INI")) readsettings();
    }
    QDialog::closeEvent(e);
}

// Called again after each save, so the list is cleared first. It reads through the shared
// CdsQrntemp1 and leaves the edited rows in CdsQrnbzdm alone.
void Tfrmbzdmwh::fillGroups() {
    LB_sm->clear();
    LB_sm->show();
    LB_sm->addItem(QStringLiteral("所有"));
    ClientDataSet& t = frmqrndm->CdsQrntemp1;
    if (Openwithsql(t, QStringLiteral("SELECT SM FROM QRNBZDM WHERE BM = 'SMS' GROUP BY SM")))
        for (t.first(); !t.eof(); t.next()) LB_sm->addItem(t.text(QStringLiteral("SM")));
    t.close();
}

// The new row exists only in the dataset until it is saved, though its XH is drawn now. BM must be
// set here: the rows are loaded by it, so a row without it would be missing the next time the list
// opens.
void Tfrmbzdmwh::btnbzdmaddClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnbzdm;
    if (!ds.active()) return;
    ds.append();
    ds.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    ds.setValue(QStringLiteral("BH"), 0);
    ds.setValue(QStringLiteral("DM"), QStringLiteral("0"));
    ds.setValue(QStringLiteral("BM"), category);
    ds.post();
}

// Takes the current row out of the dataset; the database keeps it until the save button is used.
void Tfrmbzdmwh::btnbzdmdelClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnbzdm;
    if (ds.active() && !ds.isEmpty()) ds.deleteRecord();
}

void Tfrmbzdmwh::btnbzdmsaveClick() {
    savecds(frmqrndm->CdsQrnbzdm);
    // A saved phrase may have brought a new SM or removed the last one of a group.
    if (category == QLatin1String("SMS")) fillGroups();
}

void Tfrmbzdmwh::LB_smClick(const QString& item) {
    // The entry is known by its text alone, so it must read exactly as fillGroups adds it.
    if (item == QStringLiteral("所有")) {
        Openwithsql(frmqrndm->CdsQrnbzdm, QStringLiteral("SELECT * FROM QRNBZDM WHERE BM = 'SMS' ORDER BY BH, SM"));
        return;
    }
    Openwithsql(frmqrndm->CdsQrnbzdm, QStringLiteral("SELECT * FROM QRNBZDM WHERE BM = 'SMS' AND SM = :sm ORDER BY BH, SM"),
                {{QStringLiteral("sm"), item.trimmed()}});
}

// Hands over the phrase's BZ text and leaves the form open, so several can be picked in a row.
// Nothing happens in the other modes or while no target is set.
void Tfrmbzdmwh::DBG_otherDblClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnbzdm;
    if (mode != QLatin1String("SMSSELECT") || !ds.active() || ds.isEmpty()) return;
    if (const auto& target = smsPhraseTarget()) target(ds.text(QStringLiteral("BZ")));
}

// Blocks until the form is closed. The caption replaces the title the constructor set, but does
// not choose the list; that comes from pstr_bbdm.BBDM alone.
void showbzdmwh(const QString& caption, QWidget* parent) {
    Tfrmbzdmwh form(parent);
    form.setWindowTitle(caption);
    form.exec();
}

}  // namespace qrn::client
