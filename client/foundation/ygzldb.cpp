/*
 * Two modal dialogs show rows of the one shared set CdsQrnygzldb through grids bound to it. The
 * guarantor form fills the set itself when first shown, adds and deletes rows in it, hands it to
 * savecds on 保存 and closes it again when it closes. The picker neither opens nor closes the set:
 * its caller fills it beforehand and afterwards reads the choice from the set's current row. As
 * both use the same set, its contents belong to one dialog at a time, and frmqrndm must exist
 * before either is built.
 */
#include "ygzldb.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "dataaccess.h"
#include "definevar.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "qrndm.h"
#include "qrngrid.h"

namespace qrn::client {

namespace {

// Each pair is a field name and its caption; only the caption is read as UTF-8, so field names
// must stay plain Latin-1. The grid belongs to parent and is bound to the shared set, not to one
// of its own.
grid::QrnGrid* staffGrid(QWidget* parent, const char* name,
                         std::initializer_list<std::pair<const char*, const char*>> columns) {
    auto* g = new grid::QrnGrid(parent);
    g->setObjectName(QLatin1String(name));
    for (const auto& [f, t] : columns) g->addColumn(QLatin1String(f), QString::fromUtf8(t));
    bindGrid(*g, frmqrndm->CdsQrnygzldb);
    return g;
}

}  // namespace

Tfrmygzldb::Tfrmygzldb(const QString& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmygzldb"));
    setWindowTitle(QStringLiteral("担保人资料"));
    auto* v = new QVBoxLayout(this);
    DBG_ygzldb = staffGrid(this, "DBG_ygzldb",
                           {{"DM", "代码"}, {"SM", "姓名"}, {"SFZ", "身份证号"}, {"DZ", "地址"}, {"TEL", "电话"}, {"GX", "关系"}});
    v->addWidget(DBG_ygzldb, 1);
    auto* b = new QHBoxLayout;
    btnygzldbadd = addbutton(this, b, "btnygzldbadd", "增加");
    btnygzldbdel = addbutton(this, b, "btnygzldbdel", "删除");
    btnygzldbsave = addbutton(this, b, "btnygzldbsave", "保存");
    btnygzldbprint = addbutton(this, b, "btnygzldbprint", "打印");
    // The guarantors' 打印 has no print of its own: it stays in its place, disabled, so that no
    // enabled button of the desk does nothing.
    btnygzldbprint->setEnabled(false);
    btnygzldbexit = addbutton(this, b, "btnygzldbexit", "退出");
    v->addLayout(b);
    connect(btnygzldbadd, &QPushButton::clicked, this, &Tfrmygzldb::btnygzldbaddClick);
    connect(btnygzldbdel, &QPushButton::clicked, this, &Tfrmygzldb::btnygzldbdelClick);
    connect(btnygzldbsave, &QPushButton::clicked, this, &Tfrmygzldb::btnygzldbsaveClick);
    connect(btnygzldbexit, &QPushButton::clicked, this, &QDialog::close);
    resize(640, 400);
}

// Qt sends a show event each time the window reappears, and shown_ keeps that from running the
// query again over rows being edited. It is never reset, so a closed form does not load a second
// time; showygzldb builds a new one for each call.
void Tfrmygzldb::FormShow() {
    if (shown_) return;
    shown_ = true;
    Openwithsql(frmqrndm->CdsQrnygzldb, QStringLiteral("SELECT * FROM YGZL WHERE LB = 1 AND DM = :dm"),
                {{QStringLiteral("dm"), dm_}});
}

void Tfrmygzldb::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// 退出 is connected to close(), not reject(), so it comes through here and the shared set is closed.
void Tfrmygzldb::closeEvent(QCloseEvent* e) {
    frmqrndm->CdsQrnygzldb.close();
    QDialog::closeEvent(e);
}

void Tfrmygzldb::btnygzldbaddClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnygzldb;
    if (!ds.active()) return;
    // No password: a guarantor row is never a login.
    ds.append();
    // The row gets its number from the genxh generator before it is posted. A double holds whole
    // numbers exactly up to 2 to the power of 53.
    ds.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    ds.setValue(QStringLiteral("DH"), pstr_user.DH);
    // LB and DM repeat the conditions of the query in FormShow; with other values the saved row
    // would not appear the next time the form opens.
    ds.setValue(QStringLiteral("LB"), 1);
    ds.setValue(QStringLiteral("DM"), dm_);
    ds.post();
}

void Tfrmygzldb::btnygzldbdelClick() {
    ClientDataSet& ds = frmqrndm->CdsQrnygzldb;
    // Deletes the set's current row; a closed or empty set has none, so the click then does
    // nothing.
    if (ds.active() && !ds.isEmpty()) ds.deleteRecord();
}

void Tfrmygzldb::btnygzldbsaveClick() { savecds(frmqrndm->CdsQrnygzldb); }

void showygzldb(const QString& dm, QWidget* parent) {
    Tfrmygzldb form(dm, parent);
    form.exec();
}

Tfrmygzlselect::Tfrmygzlselect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmygzlselect"));
    auto* v = new QVBoxLayout(this);
    DBG_ygzlselect = staffGrid(this, "DBG_ygzlselect", {{"DM", "代码"}, {"SM", "姓名"}, {"LX", "职务"}, {"TEL", "电话"}});
    // The choice is the set's current row, so the grid allows one selected row and no edits.
    DBG_ygzlselect->setReadOnly(true);
    DBG_ygzlselect->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(DBG_ygzlselect, 1);
    auto* b = new QHBoxLayout;
    btnygzlselectok = addbutton(this, b, "btnygzlselectok", "确定");
    btnygzlselectexit = addbutton(this, b, "btnygzlselectexit", "退出");
    v->addLayout(b);
    connect(btnygzlselectok, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnygzlselectexit, &QPushButton::clicked, this, &QDialog::reject);
    setGeometry(400, 100, 400, 455);
}

// Closing the window counts as 退出 and gives false; the set may still have moved to another row, so
// callers should use it only after true.
bool showygzlselect(const QString& caption, QWidget* parent) {
    Tfrmygzlselect form(parent);
    form.setWindowTitle(caption);
    return form.exec() == QDialog::Accepted;
}

}  // namespace qrn::client
