// Split delivery among several delivery staff.
#include "xszlssy.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <cmath>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "gridhelpers.h"
#include "numtext.h"
#include "picklist.h"
#include "postingactions.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "ygzldb.h"

namespace qrn::client {

namespace {

// The dialog works on two datasets shared through the data module: the open document and its split
// rows. Moving the current row here moves it for everything else using them.
ClientDataSet& doc() { return frmqrndm->CdsQrnldzl; }
ClientDataSet& splits() { return frmqrndm->CdsQrnldzlcx1; }
// Split rows sit in the same table as the document, told apart by this suffix: document 1001 has
// its splits under 1001_tc. Creating and finding them must both use this function.
QString tcdjhm() { return doc().text(QStringLiteral("DJHM")).trimmed() + QStringLiteral("_tc"); }

// The transaction types that splittotal counts when a document has several rows.
const QStringList kDeliveredKinds{"分销", "销售", "补漏", "补水", "月结", "出仓", "收票", "送货", "调出"};
// Offered in the rate column only while cds_sstc is closed or empty.
const QStringList kDefaultRates{"0.1", "0.09", "0.135", "0.14", "0.145", "0.28", "0.07", "0.033"};

}  // namespace

// Everyone gets the rounded share and the last one takes what remains, so the shares add up to the
// rounded total. For 10 among 3 the shares are 3, 3 and 4; for 11 they are 4, 4 and 3. Halves
// round to even, so 5 between 2 gives 2 and 3. Fewer than one person gives an empty list.
QList<SplitShare> evensplit(double q, int n, double rate) {
    QList<SplitShare> out;
    if (n < 1) return out;
    const double whole = roundHalfEven(q, 0);
    const double share = roundHalfEven(whole / n, 0);
    for (int i = 0; i < n - 1; ++i) out.append({share, share * rate});
    const double rest = whole - share * (n - 1);
    out.append({rest, rest * rate});
    return out;
}

double splitrate(const QString& lx) { return lx.trimmed() == QStringLiteral("司机") ? 0.1 : 0.09; }

// Moves the document's current row as it adds up, so a caller that depends on the position must
// set it again afterwards, as opensplit does.
SplitTotal splittotal() {
    SplitTotal t;
    ClientDataSet& d = doc();
    if (!d.active() || d.isEmpty()) return t;
    // A single row counts whatever its transaction type; the filter below applies only from two
    // rows on.
    if (d.recordCount() == 1) {
        d.first();
        return {d.value(QStringLiteral("SL")).toDouble(), d.text(QStringLiteral("SPNAME")).trimmed()};
    }
    QStringList names;
    for (int r = 0; r < d.recordCount(); ++r) {
        d.setRecNo(r);
        if (!kDeliveredKinds.contains(d.text(QStringLiteral("JYLX")).trimmed())) continue;
        t.sl += d.value(QStringLiteral("SL")).toDouble();
        names << d.text(QStringLiteral("SPNAME")).trimmed();
    }
    // Names are not merged, so a product on two counted rows is listed twice.
    t.names = names.join(QLatin1Char('\\'));
    return t;
}

// Only builds the widgets and keeps the quantity to share; the grid has no data until FormShow
// opens and binds the split rows.
Tfrmxszlssy::Tfrmxszlssy(double sszsl, QWidget* parent) : QDialog(parent), sszsl_(sszsl) {
    setObjectName(QStringLiteral("frmxszlssy"));
    auto* top = new QVBoxLayout(this);
    DBG_ssy = new grid::QrnGrid(this);
    DBG_ssy->setObjectName(QStringLiteral("DBG_ssy"));
    DBG_ssy->addColumn(QStringLiteral("SSY"), QStringLiteral("送水员"));
    DBG_ssy->addColumn(QStringLiteral("SPNAMEH"), QStringLiteral("职务"));
    DBG_ssy->addColumn(QStringLiteral("SL"), QStringLiteral("数量"));
    DBG_ssy->addColumn(QStringLiteral("TC"), QStringLiteral("提成"));
    DBG_ssy->addColumn(QStringLiteral("SSTC"), QStringLiteral("提成标准"));
    DBG_ssy->setDisplayFormat(QStringLiteral("TC"), QStringLiteral("0.00"));
    DBG_ssy->setFooter(QStringLiteral("SL"), grid::FooterKind::Sum);
    DBG_ssy->setFooter(QStringLiteral("TC"), grid::FooterKind::Sum, QStringLiteral("0.00"));
    DBG_ssy->setFooterVisible(true);
    top->addWidget(DBG_ssy, 1);
    auto* row = new QHBoxLayout;
    const auto btn = [&](QPushButton*& b, const char* name, const char* text) {
        b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default, so without this Enter could press one of them
        // while the operator is typing in the grid.
        b->setAutoDefault(false);
        row->addWidget(b);
    };
    btn(btnssyadd, "btnssyadd", "增加");
    btn(btnssydel, "btnssydel", "删除");
    btn(btnssyavg, "btnssyavg", "平均分配");
    btn(btnssyok, "btnssyok", "确定");
    btn(btnssyexit, "btnssyexit", "退出");
    top->addLayout(row);
    connect(btnssyadd, &QPushButton::clicked, this, &Tfrmxszlssy::btnssyaddClick);
    connect(btnssydel, &QPushButton::clicked, this, &Tfrmxszlssy::btnssydelClick);
    connect(btnssyavg, &QPushButton::clicked, this, &Tfrmxszlssy::btnssyavgClick);
    connect(btnssyok, &QPushButton::clicked, this, &Tfrmxszlssy::btnssyokClick);
    connect(btnssyexit, &QPushButton::clicked, this, &QDialog::reject);
    installrightsclicks(this);
}

void Tfrmxszlssy::FormShow() {
    // opensplit calls this before exec and showEvent calls it again; the flag keeps the second
    // call from reopening the dataset and resetting the grid.
    if (shown_) return;
    shown_ = true;
    ClientDataSet& d = doc();
    // Loads splits stored earlier for this document, so reopening the dialog continues with them.
    Openwithsql(splits(),
                QStringLiteral("SELECT * FROM QRNLDZL WHERE HH = :hh AND DH = :dh AND DJHM = :djhm"),
                {{QStringLiteral("hh"), d.value(QStringLiteral("HH"))},
                 {QStringLiteral("dh"), d.text(QStringLiteral("DH")).trimmed()},
                 {QStringLiteral("djhm"), tcdjhm()}});
    resize(550, 278);
    move(100, 276);
    QStringList rates = kDefaultRates;
    ClientDataSet& standards = frmqrndm->cds_sstc;
    if (standards.active() && !standards.isEmpty()) {
        // Rates kept in the table replace the built-in ones entirely; the two lists are not mixed.
        rates.clear();
        for (int r = 0; r < standards.recordCount(); ++r)
            rates << standards.value(r, QStringLiteral("SM")).toString().trimmed();
    }
    bindGrid(*DBG_ssy, splits());
    setgridpicklists(*DBG_ssy, {{QStringLiteral("SSTC"), rates}},
                     {QStringLiteral("SSY"), QStringLiteral("SPNAMEH")});
}

void Tfrmxszlssy::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Appends a split row and leaves it unposted; btnssyaddClick fills in the person, quantity and
// rate and then posts it. Customer and product come from the document's current row, which
// opensplit has set to the last one.
void Tfrmxszlssy::newtcldzl() {
    ClientDataSet& d = doc();
    ClientDataSet& s = splits();
    if (!s.active() || !s.append()) return;
    const auto copy = [&](const char* f) { s.setValue(QLatin1String(f), d.value(QLatin1String(f))); };
    s.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    s.setValue(QStringLiteral("DJHM"), tcdjhm());
    for (const char* f : {"DH", "HH", "GLHH", "MC", "SPCODE", "SPNAME", "JYDATA", "JSR"}) copy(f);
    s.setValue(QStringLiteral("TIM"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    s.setValue(QStringLiteral("JYLX"), QStringLiteral("提成"));
    s.setValue(QStringLiteral("SHFS"), QStringLiteral("送货"));
    s.setValue(QStringLiteral("FKFS"), QStringLiteral("现金"));
    s.setValue(QStringLiteral("DJLX"), QStringLiteral("Y"));
    s.setValue(QStringLiteral("DJLXSM"), QStringLiteral("其它"));
    s.setValue(QStringLiteral("SL"), d.value(QStringLiteral("SL")));
    s.setValue(QStringLiteral("JE"), d.value(QStringLiteral("SL")));
    // The commission starts at 0 and is worked out by the even split or on 确定.
    for (const char* f : {"LOCKED", "SS", "XDHM", "TC", "SSTC", "JSBZ", "DDBZ"})
        s.setValue(QLatin1String(f), 0);
    s.setValue(QStringLiteral("RZBZ"), 3);
}

void Tfrmxszlssy::btnssyaddClick() {
    ClientDataSet& staff = frmqrndm->CdsQrnygzldb;
    if (!showygzlselect(QStringLiteral("送水员选择"), this)) return;
    const QString sm = staff.text(QStringLiteral("SM")).trimmed();
    const QString lx = staff.text(QStringLiteral("LX")).trimmed();
    newtcldzl();
    ClientDataSet& s = splits();
    s.setValue(QStringLiteral("SSY"), sm);
    s.setValue(QStringLiteral("SPNAMEH"), lx);
    // Each added person starts with the whole quantity, replacing the line quantity set by
    // newtcldzl. With a total of 10, two people show 10 each and a footer of 20 until the operator
    // edits them or 平均分配 makes it 5 and 5.
    s.setValue(QStringLiteral("SL"), sszsl_);
    s.setValue(QStringLiteral("SSTC"), splitrate(lx));
    s.post();
    // Stored at once, so leaving with 退出 does not take the row back.
    savecds(s);
}

// A split row is created posted: deleting it cancels its posting first, as for any posted row,
// and a refused cancel keeps the row and says so.
void Tfrmxszlssy::btnssydelClick() {
    ClientDataSet& s = splits();
    if (!s.active() || s.isEmpty()) return;
    // Pending edits in the grid are posted and stored before the row is handed over for deletion.
    s.post();
    savecds(s);
    deletelistedrow(s, true);
}

// The quantity being shared (the total handed to the dialog) is divided, not the current line's.
void Tfrmxszlssy::btnssyavgClick() {
    ClientDataSet& s = splits();
    if (!s.active() || s.isEmpty()) return;
    s.post();
    // One share per listed row, in grid order, at the rate of the document's current row rather
    // than each split row's own.
    const QList<SplitShare> shares =
        evensplit(sszsl_, s.recordCount(), doc().value(QStringLiteral("SSTC")).toDouble());
    for (int r = 0; r < s.recordCount(); ++r) {
        s.setRecNo(r);
        s.edit();
        s.setValue(QStringLiteral("SL"), shares[r].sl);
        // A provisional figure: 确定 recalculates it from the row's own SSTC. A share of 5 at a
        // document rate of 0.1 shows 0.5, and becomes 0.45 if the row's rate is 0.09. This loop
        // posts to the dataset only; storing is left to a later save.
        s.setValue(QStringLiteral("TC"), shares[r].tc);
        s.post();
    }
}

// Recalculates every commission as rate times quantity, so hand-edited quantities and rates count,
// then stores all rows together. An empty list is accepted too; opensplit checks for that itself.
void Tfrmxszlssy::btnssyokClick() {
    ClientDataSet& s = splits();
    if (s.active() && !s.isEmpty()) {
        s.post();
        for (int r = 0; r < s.recordCount(); ++r) {
            s.setRecNo(r);
            s.edit();
            s.setValue(QStringLiteral("TC"),
                       s.value(QStringLiteral("SSTC")).toDouble() * s.value(QStringLiteral("SL")).toDouble());
            s.post();
        }
        savecds(s);
    }
    accept();
}

bool opensplit(double* sszsl, QWidget* parent) {
    *sszsl = 0;
    ClientDataSet& d = doc();
    if (!d.active() || d.isEmpty()) return false;
    // The document's pending edits must be stored first, since the total and the copied fields are
    // taken from its rows.
    d.post();
    savecds(d);
    const SplitTotal t = splittotal();
    *sszsl = t.sl;
    // splittotal has moved the current row. Going to the last one fixes which row supplies the
    // fields of new splits and which receives the delivery staff entry below.
    d.last();
    // Has to be open before the dialog runs, as 增加 picks from it; it is closed again once the
    // dialog is gone.
    Openwithsql(frmqrndm->CdsQrnygzldb,
                QStringLiteral(
                    "SELECT DM, SM, LX, TEL FROM YGZL WHERE LX IN ('送水员', '维修员', '驾驶员', '业务员', "
                    "'司机') ORDER BY DM"));
    const QString total = numtostr(t.sl);
    {
        // The inner block destroys the dialog, and the grid bound to the split rows, before that
        // dataset is closed.
        Tfrmxszlssy dlg(t.sl, parent);
        dlg.setWindowTitle(QStringLiteral("多人送水分配表") + t.names + QStringLiteral("总数:") + total);
        dlg.FormShow();
        dlg.DBG_ssy->setTitle(QStringLiteral("SL"), t.names + QStringLiteral("总数:") + total);
        // The staff field is changed only after 确定 with at least one split row left; after 退出 it
        // keeps its value, even if splits were stored.
        if (dlg.exec() == QDialog::Accepted && splits().active() && !splits().isEmpty()) {
            d.edit();
            d.setValue(QStringLiteral("SSY"), QStringLiteral("多人送货"));
        }
    }
    splits().close();
    frmqrndm->CdsQrnygzldb.close();
    // The document is handed back in edit state, and the staff change made above is not saved
    // here.
    if (d.active() && !d.isEmpty()) d.edit();
    // True says that the dialog was shown, not that it was confirmed.
    return true;
}

}  // namespace qrn::client
