// Packages: the form over QRNTC and the expansion of a package line.
#include "qrntc.h"

#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "datasetmodel.h"
#include "definevar.h"
#include "formparts.h"
#include "gbktext.h"
#include "gridhelpers.h"
#include "messenger.h"
#include "numbering.h"
#include "picklist.h"
#include "pricerule.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportprint.h"
#include "scratchquery.h"
#include "sessionlists.h"
#include "settings.h"

namespace qrn::client {

// Maintains the package table QRNTC in a grid and turns a sold package into ordinary entry lines.
// The two halves meet only in the table: the form writes package lines, each with a product, a
// kind, a quantity and a price, and expandtc reads them back in BH order and fills one sales
// record per line. In the form, Enter drives the work: it saves the row, checks the cell and moves
// to the next column. The form's dataset is shared through frmqrndm and closed with the form.
QString tclinetype(const QString& kind, const QString& spcode, const QString& ywsp) {
    // A product code starting with 1 counts as water. A bought line with code 1001 becomes 售票 if
    // tickets are in use and 预收 if not; with code 2001 it is 销售 either way.
    const bool water = spcode.startsWith(QLatin1Char('1'));
    // Tickets count as in use for any setting other than 无.
    const bool tickets = ywsp != QStringLiteral("无");
    if (kind == QStringLiteral("买"))
        return !water ? QStringLiteral("销售") : tickets ? QStringLiteral("售票") : QStringLiteral("预收");
    if (kind == QStringLiteral("送"))
        return !water ? QStringLiteral("赠送") : tickets ? QStringLiteral("送票") : QStringLiteral("预赠");
    // A kind other than 买 or 送 is passed through unchanged.
    return kind;
}

// The first package line goes into the current record of CdsQrnldzl, overwriting its fields; the
// newldzl hook provides the record for each further line. The caller must therefore stand on the
// record meant for the package. sl is the number of packages sold.
void expandtc(const QString& glhh, const QString& hh, const QString& mc, const QString& fkfs,
              const QString& tcbh, double sl) {
    ClientDataSet lines;
    if (!scratchquery(lines, QStringLiteral("SELECT * FROM QRNTC WHERE TCBH = :t ORDER BY BH"),
                      {{QStringLiteral("t"), tcbh.trimmed()}}))
        return;
    // All rows must be in before the loop, since recordCount sets both its end and the test for
    // the last line.
    lines.fetchAll();
    ClientDataSet& d = frmqrndm->CdsQrnldzl;
    // Without a current record there is nothing to fill, so the package is not expanded.
    if (!d.active() || d.isEmpty()) return;
    const QString ywsp = setting(QStringLiteral("有无水票"));
    for (int i = 0; i < lines.recordCount(); ++i) {
        const QString spcode = lines.value(i, QStringLiteral("SPCODE")).toString().trimmed();
        const QString kind = lines.value(i, QStringLiteral("JYLX")).toString().trimmed();
        const QString note = lines.value(i, QStringLiteral("BZ")).toString().trimmed();
        const double lsl = lines.value(i, QStringLiteral("SL")).toDouble();
        const double ldj = lines.value(i, QStringLiteral("DJ")).toDouble();
        const double lje = lines.value(i, QStringLiteral("JE")).toDouble();
        d.edit();
        d.setValue(QStringLiteral("GLHH"), glhh);
        d.setValue(QStringLiteral("HH"), keyvalue(hh));
        d.setValue(QStringLiteral("MC"), mc);
        d.setValue(QStringLiteral("FKFS"), fkfs);
        d.setValue(QStringLiteral("SPHMFROM"), tcbh.trimmed());
        d.setValue(QStringLiteral("SPCODE"), spcode);
        d.setValue(QStringLiteral("SPNAME"), getspname(spcode));
        d.setValue(QStringLiteral("JYLX"), tclinetype(kind, spcode, ywsp));
        d.setValue(QStringLiteral("DJ"), ldj);
        // Quantity and amounts grow with the number of packages: for 2 packages of a line with SL
        // 3, DJ 10 and JE 30, this gives SL 6, JE 60, SS 60 and TC 60. DJ stays the unit price.
        d.setValue(QStringLiteral("SL"), sl * lsl);
        d.setValue(QStringLiteral("JE"), sl * lje);
        d.setValue(QStringLiteral("SS"), sl * lje);
        // Worked out from price and quantity, whereas JE comes from the line's own JE. For a free
        // line with JE 0 and DJ 10, JE stays 0 while TC still holds the value.
        d.setValue(QStringLiteral("TC"), ldj * (sl * lsl));
        d.setValue(QStringLiteral("BZ"), QStringLiteral("套餐:") + tcbh.trimmed() + QLatin1Char(':') + note);
        d.post();
        // Saved before the hook runs, so the finished line is stored before another record is
        // begun.
        savecds(d);
        // Skipped after the last line, which would otherwise leave an empty record behind. The
        // hook has to make its new record the current one, because the next pass edits whatever
        // record is current.
        if (i + 1 < lines.recordCount())
            if (const auto& f = customerhooks().newldzl)
                f(d.text(QStringLiteral("HH")), d.text(QStringLiteral("DH")), curdjlx, QString(), curdjlxsm);
    }
}

namespace {

ClientDataSet& tc() { return frmqrndm->CdsQrntc; }

// The columns whose widths are remembered, with the default for each. btnqrntccxClick reads them
// and FormClose writes them, both through widthKey, so the keys cannot drift apart.
struct WidthKey {
    const char* field;
    int width;
};
constexpr WidthKey kWidths[] = {{"TCBH", 72}, {"BH", 57}, {"SPCODE_DROP", 194}, {"BZ", 480}};
// The field name is appended directly, as in qrntc_DBG_qrntcBZ. Changing the prefix would orphan
// the widths already stored.
QString widthKey(const char* f) { return QStringLiteral("qrntc_DBG_qrntc") + QLatin1String(f); }

// Upper-cased so that DBG_qrntcEnter can compare with plain literals. Empty when no cell is
// current or the grid has no model, and then no branch there matches.
QString currentField(const grid::QrnGrid& g) {
    const QModelIndex at = g.currentIndex();
    if (!at.isValid() || !g.model()) return {};
    return g.model()->headerData(at.column(), Qt::Horizontal, kFieldNameRole).toString().toUpper();
}

}  // namespace

// Builds the form and its connections only; the data comes with the first show.
Tfrmqrntc::Tfrmqrntc(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrntc"));
    auto* top = new QVBoxLayout(this);
    auto* query = new QHBoxLayout;
    rb_tcbh = named(new QRadioButton(QStringLiteral("套餐编号"), this), "rb_tcbh");
    rb_tcbh->setChecked(true);
    edit_tcbh = named(new QLineEdit(this), "edit_tcbh");
    const auto btn = [this](const char* name, const char* text, int tag) {
        auto* b = named(new QPushButton(QString::fromUtf8(text), this), name);
        b->setProperty("tag", tag);
        // Keeps Enter in the code field from also pressing a button, as it is connected to the
        // query itself.
        b->setAutoDefault(false);
        return b;
    };
    btnqrntccx = btn("btnqrntccx", "查询", 4);
    btnqrntcadd = btn("btnqrntcadd", "增加", 5);
    btnqrntcdel = btn("btnqrntcdel", "删除", 5);
    btnqrntcsave = btn("btnqrntcsave", "保存", 5);
    btnqrntcprint = btn("btnqrntcprint", "打印", 4);
    btnqrntcexit = btn("btnqrntcexit", "退出", 0);
    query->addWidget(rb_tcbh);
    query->addWidget(edit_tcbh);
    for (QPushButton* b : {btnqrntccx, btnqrntcadd, btnqrntcdel, btnqrntcsave, btnqrntcprint, btnqrntcexit})
        query->addWidget(b);
    query->addStretch(1);
    top->addLayout(query);

    DBG_qrntc = named(new grid::QrnGrid(this), "DBG_qrntc");
    struct C {
        const char *f, *t;
    };
    // SPCODE_DROP and SPCODE both stand for the product, and DBG_qrntcEnter treats them alike.
    // SPNAME is hidden but filled from the product list.
    for (const C& c : {C{"TCBH", "套餐编号"}, C{"BH", "序号"}, C{"SPCODE_DROP", "品名"}, C{"JYLX", "类型"},
                       C{"SL", "数量"}, C{"DJ", "单价"}, C{"JE", "金额"}, C{"BZ", "备注"},
                       C{"SPNAME", "SPNAME"}, C{"SPCODE", "SPCODE"}})
        DBG_qrntc->addColumn(QLatin1String(c.f), QString::fromUtf8(c.t));
    DBG_qrntc->setColumnVisible(QStringLiteral("SPNAME"), false);
    DBG_qrntc->setFooter(QStringLiteral("SL"), grid::FooterKind::Sum);
    DBG_qrntc->setFooterVisible(true);
    top->addWidget(DBG_qrntc, 1);
    // Enter in a cell editor reaches the grid once the grid stored the value (QrnGrid).
    DBG_qrntc->installEventFilter(this);

    connect(btnqrntccx, &QPushButton::clicked, this, &Tfrmqrntc::btnqrntccxClick);
    connect(edit_tcbh, &QLineEdit::returnPressed, this, &Tfrmqrntc::btnqrntccxClick);
    connect(btnqrntcadd, &QPushButton::clicked, this, &Tfrmqrntc::btnqrntcaddClick);
    connect(btnqrntcdel, &QPushButton::clicked, this, &Tfrmqrntc::btnqrntcdelClick);
    connect(btnqrntcsave, &QPushButton::clicked, this, &Tfrmqrntc::btnqrntcsaveClick);
    connect(btnqrntcprint, &QPushButton::clicked, this, &Tfrmqrntc::btnqrntcprintClick);
    connect(btnqrntcexit, &QPushButton::clicked, this, &QDialog::close);
    addescquit(this);
    installrightsclicks(this);
}

// Runs once, however often the window is shown again. Its closing query lists all packages, as the
// code field is still empty.
void Tfrmqrntc::FormShow() {
    if (shown_) return;
    shown_ = true;
    if (const auto& f = customerhooks().applyright) f(this);
    pstr_bbdm.BBDM = QStringLiteral("qrntc");
    placewide(this);
    setWindowTitle(QStringLiteral("套餐录入"));
    btnqrntccxClick();
}

void Tfrmqrntc::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

void Tfrmqrntc::btnqrntccxClick() {
    ClientDataSet& d = tc();
    const QString code = edit_tcbh->text().trimmed();
    QString where = QStringLiteral(" 1=1 ");
    QVariantMap params;
    // A code is matched as a prefix: A1 becomes A1% and finds A1, A10 and A1B. A blank field lists
    // everything.
    if (rb_tcbh->isChecked() && !code.isEmpty()) {
        where = QStringLiteral("TCBH LIKE :t");
        params.insert(QStringLiteral("t"), code + QLatin1Char('%'));
    }
    Openwithsql(d,
                QStringLiteral("SELECT * FROM QRNTC WHERE ") + where + QStringLiteral(" ORDER BY TCBH, BH"),
                params);
    // Binding comes first; the pick lists and widths below are then set on the bound grid, and are
    // renewed with each query.
    bindGrid(*DBG_qrntc, d);
    QStringList codes;
    ClientDataSet& products = frmqrndm->cds_wzzdss;
    // The choices are the products loaded in cds_wzzdss at this moment; one added later appears
    // after the next query.
    for (int r = 0; r < products.recordCount(); ++r)
        codes << products.value(r, QStringLiteral("SPCODE")).toString().trimmed();
    setgridpicklists(*DBG_qrntc,
                     {{QStringLiteral("JYLX"), {QStringLiteral("买"), QStringLiteral("送")}},
                      {QStringLiteral("SPCODE"), codes}},
                     {QStringLiteral("SPCODE_DROP")});
    for (const WidthKey& w : kWidths) {
        bool ok = false;
        // A stored value that is no number falls back to the default width.
        const int n = readini(widthKey(w.field), QString::number(w.width), kGridColIni).toInt(&ok);
        DBG_qrntc->setFieldWidth(QLatin1String(w.field), ok ? n : w.width);
    }
}

// The row is stored at once with a fresh XH, before the operator fills it in. Its product code 0
// is too short for the check in DBG_qrntcEnter, so Enter there will not pass until a real product
// is chosen.
void Tfrmqrntc::btnqrntcaddClick() {
    ClientDataSet& d = tc();
    if (!d.active() || !d.append()) return;
    d.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    for (const char* f : {"BH", "TCBH", "JYLX", "BZ"}) d.setValue(QLatin1String(f), QVariant());
    d.setValue(QStringLiteral("SPCODE"), QStringLiteral("0"));
    d.setValue(QStringLiteral("SPNAME"), QStringLiteral("0"));
    for (const char* f : {"SL", "DJ", "JE"}) d.setValue(QLatin1String(f), 0);
    d.post();
    savecds(d);
    focusColumn(QStringLiteral("TCBH"), false);
}

void Tfrmqrntc::btnqrntcdelClick() {
    ClientDataSet& d = tc();
    if (d.active() && !d.isEmpty()) d.deleteRecord();
}

void Tfrmqrntc::btnqrntcsaveClick() {
    ClientDataSet& d = tc();
    if (!d.active()) return;
    // Ends a pending edit first, so that savecds also gets the cell typed last.
    d.post();
    savecds(d);
}

void Tfrmqrntc::btnqrntcprintClick() {
    printgridreport(*DBG_qrntc, QStringLiteral("套餐清单"),
                    QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), false);
}

// Looks the column up by field name, so moved or hidden columns do no harm. Nothing happens if
// there is no current record or no such field; openList also opens the cell's editor.
void Tfrmqrntc::focusColumn(const QString& field, bool openList) {
    ClientDataSet& d = tc();
    auto* m = DBG_qrntc->model();
    if (!m || d.recNo() < 0) return;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, kFieldNameRole).toString().compare(field, Qt::CaseInsensitive) ==
            0) {
            const QModelIndex at = m->index(d.recNo(), c);
            DBG_qrntc->setCurrentIndex(at);
            DBG_qrntc->setFocus();
            if (openList) DBG_qrntc->edit(at);
            return;
        }
}

// Enter in the grid: the row is saved, the cell checked, and the focus moves on. A failed check
// returns early with the focus back on the faulty cell, so the operator cannot go on by Enter.
void Tfrmqrntc::DBG_qrntcEnter() {
    ClientDataSet& d = tc();
    if (!d.active() || d.isEmpty()) return;
    const QString f = currentField(*DBG_qrntc);
    const auto save = [&] {
        d.post();
        savecds(d);
    };
    if (f == QLatin1String("TCBH")) {
        save();
        // A code shorter than 4 by gbkLength gets the same message as an empty one. The row was
        // saved above, so the short code stays in it until overtyped.
        if (gbkLength(d.text(QStringLiteral("TCBH"))) < 4) {
            showmsg(QStringLiteral("套餐编号不能为空"), 2, kMsgNo);
            focusColumn(f, false);
            return;
        }
    } else if (f == QLatin1String("BH")) {
        save();
    } else if (f == QLatin1String("SPCODE_DROP") || f == QLatin1String("SPCODE")) {
        save();
        const QString code = d.text(QStringLiteral("SPCODE")).trimmed();
        if (gbkLength(code) < 4) {
            showmsg(QStringLiteral("品名不能为空"), 2, kMsgNo);
            // Goes to SPCODE with its editor open, also when Enter was pressed in SPCODE_DROP.
            focusColumn(QStringLiteral("SPCODE"), true);
            return;
        }
        ClientDataSet& products = frmqrndm->cds_wzzdss;
        // locate moves the shared product list to the match, and the name is read from there. If
        // the code is not found, SPNAME keeps its old value.
        if (products.locate(QStringLiteral("SPCODE"), {code})) {
            d.edit();
            d.setValue(QStringLiteral("SPNAME"), products.value(QStringLiteral("SPNAME")));
            d.post();
        }
    } else if (f == QLatin1String("JYLX")) {
        save();
        const QString t = d.text(QStringLiteral("JYLX")).trimmed();
        // Only these two kinds are translated by tclinetype; any other would reach the sales
        // record as typed.
        if (t != QStringLiteral("买") && t != QStringLiteral("送")) {
            showmsg(QStringLiteral("类型只能为买/送"), 2, kMsgNo);
            focusColumn(f, true);
            return;
        }
    }
    // The next column; from 单价 the first column of the next line (a new one at the end).
    if (f == QLatin1String("DJ")) {
        // On the last row a new one is appended, otherwise the next row becomes current; this lets
        // a whole package be typed with Enter alone.
        if (d.recNo() + 1 >= d.recordCount())
            btnqrntcaddClick();
        else
            d.setRecNo(d.recNo() + 1);
        focusColumn(QStringLiteral("TCBH"), false);
    } else {
        const QStringList order{QStringLiteral("TCBH"), QStringLiteral("BH"), QStringLiteral("SPCODE_DROP"),
                                QStringLiteral("JYLX"), QStringLiteral("SL"), QStringLiteral("DJ")};
        // SPCODE takes the place of SPCODE_DROP, so both lead to JYLX. JE and BZ are not in the
        // order, so Enter there saves the row and stays.
        const int at = order.indexOf(f == QLatin1String("SPCODE") ? QStringLiteral("SPCODE_DROP") : f);
        if (at >= 0 && at + 1 < order.size()) focusColumn(order[at + 1], false);
    }
    // Also needed for the product name, which was posted after the first save of its branch.
    save();
}

// Returning true consumes Enter, so neither the grid nor the dialog acts on it after
// DBG_qrntcEnter has moved the focus.
bool Tfrmqrntc::eventFilter(QObject* o, QEvent* e) {
    if (o == DBG_qrntc && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            DBG_qrntcEnter();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// The order matters: the widths are read while the grid still has its columns, and the model is
// detached before its dataset closes. closed_ is needed since QDialog::closeEvent ends in done,
// which calls this again.
void Tfrmqrntc::FormClose() {
    if (!closed_) {
        closed_ = true;
        for (const WidthKey& w : kWidths)
            writeini(widthKey(w.field), QString::number(DBG_qrntc->fieldWidth(QLatin1String(w.field))),
                     kGridColIni);
        DBG_qrntc->setModel(nullptr);
        tc().close();
        loadtc();
    }
}

void Tfrmqrntc::closeEvent(QCloseEvent* e) {
    FormClose();
    QDialog::closeEvent(e);
}

// Esc reaches done without a close event, so the closing steps have to hang here too.
void Tfrmqrntc::done(int r) {
    FormClose();
    QDialog::done(r);
}

// Blocks until the form is closed; the form lives on the stack and is gone when this returns.
void showqrntc(QWidget* parent) {
    Tfrmqrntc f(parent);
    f.exec();
}

}  // namespace qrn::client
