/*
 * Edits the goods lent to the current customer in a modal dialog: bound editors on top, a
 * read-only grid of the same rows below. Both use the data module's set CdsQrnyhzljj, which the
 * first show event fills for the customer's HH and the user's DH. The customer comes from the
 * current row of CdsQrnyhzl, so that set must be positioned before the dialog opens. Choosing
 * goods also copies their name into the row through takename(). The save button writes the set,
 * and adding a row does so too.
 */
#include "yhzljj.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "clientdataset.h"
#include "customerhooks.h"
#include "dataaccess.h"
#include "definevar.h"
#include "fieldbinder.h"
#include "formparts.h"
#include "gridhelpers.h"
#include "masterdata.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportprint.h"

namespace qrn::client {

Tfrmyhzljj::Tfrmyhzljj(const QString& kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    setObjectName(QStringLiteral("frmyhzljj"));
    setWindowTitle(QStringLiteral("借机资料"));
    ClientDataSet& jj = frmqrndm->CdsQrnyhzljj;
    binder_ = new FieldBinder(jj, this);
    auto* v = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    int n = 0;
    // Each column gets a caption and an editor, three pairs to a line. The fifth entry, SSTC, has
    // n = 4 and so lands in grid row 1, with its caption in column 2 and its editor in column 3.
    for (const auto& [c, cap] : std::vector<std::pair<const char*, const char*>>{{"SPCODE", "品名"},
                                                                                 {"DJ", "单价"},
                                                                                 {"ZTDJ", "自提单价"},
                                                                                 {"YDSL", "欠水"},
                                                                                 {"SSTC", "送水提成"},
                                                                                 {"QPSL", "欠瓶"},
                                                                                 {"HXDATE", "换芯"},
                                                                                 {"HXPD", "频度"},
                                                                                 {"BZ", "备注"}}) {
        const QString column = QLatin1String(c);
        QWidget* e = nullptr;
        if (column == QLatin1String("SPCODE")) {
            auto* box = new QComboBox(this);
            binder_->bindLookup(box, column, &frmqrndm->cds_wzzd, QStringLiteral("SPCODE"), QStringLiteral("SM"));
            // Qt emits activated only for a choice made by the user, so moving to another row does
            // not trigger the name copy.
            connect(box, &QComboBox::activated, this, [this] { takename(); });
            box->installEventFilter(this);
            e = box;
        } else if (column == QLatin1String("HXDATE")) {
            auto* d = dateeditor(this);
            binder_->bind(d, column);
            e = d;
        } else {
            auto* le = new QLineEdit(this);
            binder_->bind(le, column);
            e = le;
        }
        e->setObjectName(QStringLiteral("yhzljj_") + column.toLower());
        // Keyed by the column name as spelled in the list above; editor() returns null for a name
        // that is not there.
        editors_.insert(column, e);
        boxes->addWidget(new QLabel(QString::fromUtf8(cap), this), n / 3, (n % 3) * 2);
        boxes->addWidget(e, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    boxes->addWidget(new QLabel(QStringLiteral("天"), this), n / 3, (n % 3) * 2);
    v->addLayout(boxes);
    DBG_yhzljj = new grid::QrnGrid(this);
    DBG_yhzljj->setObjectName(QStringLiteral("DBG_yhzljj"));
    for (const auto& [f, t] : std::vector<std::pair<const char*, const char*>>{
             {"SPCODE", "代码"}, {"SPNAME", "名称"}, {"DJ", "单价"}, {"SL", "数量"}})
        DBG_yhzljj->addColumn(QLatin1String(f), QString::fromUtf8(t));
    // Values are changed through the editors above; the grid serves for choosing and viewing rows.
    DBG_yhzljj->setReadOnly(true);
    bindGrid(*DBG_yhzljj, jj);
    // The lambda outlives the constructor, but jj refers to the data module's set and not to a
    // local object. Rows that filterdue reports as due are drawn in black on yellow if the code
    // starts with 5, otherwise on red; the rest keep the default style.
    DBG_yhzljj->setRowStyler([&jj](int row) {
        grid::RowStyle s;
        if (!filterdue(jj.value(row, QStringLiteral("HXDATE")), jj.value(row, QStringLiteral("HXPD")),
                       QDate::currentDate()))
            return s;
        s.font = Qt::black;
        s.background = jj.value(row, QStringLiteral("SPCODE")).toString().startsWith(QLatin1Char('5')) ? Qt::yellow
                                                                                                        : Qt::red;
        return s;
    });
    v->addWidget(DBG_yhzljj, 1);
    auto* b = new QHBoxLayout;
    btnyhzljjadd = addbutton(this, b, "btnyhzljjadd", "增加");
    btnyhzljjdel = addbutton(this, b, "btnyhzljjdel", "删除");
    btnyhzljjsave = addbutton(this, b, "btnyhzljjsave", "保存");
    btnyhzljjprint = addbutton(this, b, "btnyhzljjprint", "打印");
    btnyhzljjexit = addbutton(this, b, "btnyhzljjexit", "退出");
    v->addLayout(b);
    connect(btnyhzljjadd, &QPushButton::clicked, this, &Tfrmyhzljj::btnyhzljjaddClick);
    connect(btnyhzljjdel, &QPushButton::clicked, this, &Tfrmyhzljj::btnyhzljjdelClick);
    connect(btnyhzljjsave, &QPushButton::clicked, this, &Tfrmyhzljj::btnyhzljjsaveClick);
    connect(btnyhzljjprint, &QPushButton::clicked, this, &Tfrmyhzljj::btnyhzljjprintClick);
    connect(btnyhzljjexit, &QPushButton::clicked, this, &QDialog::close);
    resize(620, 480);
}

void Tfrmyhzljj::FormShow() {
    // Later show events must not rerun the query, which would reload the set over unsaved edits.
    if (shown_) return;
    shown_ = true;
    installentermoves(this);
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    // With no current customer HH is bound as 0, so the query still has a value for its
    // placeholder.
    const QVariant hh = y.active() && !y.isEmpty() ? y.value(QStringLiteral("HH")) : QVariant(0);
    // The cast relies on the constructor having made a QComboBox for SPCODE.
    binder_->setLookupList(static_cast<QComboBox*>(editor(QStringLiteral("SPCODE"))), &frmqrndm->cds_wzzd);
    Openwithsql(frmqrndm->CdsQrnyhzljj,
                QStringLiteral("SELECT * FROM QRNYHZLJJ WHERE HH = :hh AND DH = :dh ORDER BY SPCODE"),
                {{QStringLiteral("hh"), hh}, {QStringLiteral("dh"), pstr_user.DH}});
}

void Tfrmyhzljj::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Opens the goods list as soon as the box gets focus and takes over the name when it loses it.
// Returning false lets the box handle these events itself as well.
bool Tfrmyhzljj::eventFilter(QObject* o, QEvent* e) {
    auto* box = static_cast<QComboBox*>(editor(QStringLiteral("SPCODE")));
    // Closing the list gives focus back with PopupFocusReason; without this test the list would
    // open again at once.
    if (o == box && e->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
        box->showPopup();
    if (o == box && e->type() == QEvent::FocusOut) takename();
    return false;
}

void Tfrmyhzljj::takename() {
    ClientDataSet& jj = frmqrndm->CdsQrnyhzljj;
    if (!jj.active() || jj.isEmpty()) return;
    const QVariant name = frmqrndm->cds_wzzd.lookup(QStringLiteral("SPCODE"), {jj.value(QStringLiteral("SPCODE"))},
                                                    QStringLiteral("SPNAME"));
    // An unknown code keeps the old name. Writing only a differing name avoids marking the row as
    // changed each time the box loses focus.
    if (!name.isNull() && name != jj.value(QStringLiteral("SPNAME"))) jj.setValue(QStringLiteral("SPNAME"), name);
}

void Tfrmyhzljj::btnyhzljjaddClick() {
    ClientDataSet& jj = frmqrndm->CdsQrnyhzljj;
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    // The new row takes its HH from the customer, so without a customer row nothing is added.
    if (!jj.active() || !y.active() || y.isEmpty()) return;
    // Pending edits and deletions of other rows are saved first, so adding a row also makes an
    // earlier delete final.
    savecds(jj);
    jj.append();
    jj.setValue(QStringLiteral("DH"), pstr_user.DH);
    jj.setValue(QStringLiteral("XH"), double(getnextval(QStringLiteral("genxh"))));
    // HH and DH are the columns the query in FormShow selects by; with them set, the row is found
    // again at the next load.
    jj.setValue(QStringLiteral("HH"), y.value(QStringLiteral("HH")));
    jj.setValue(QStringLiteral("JJBZ"), kind_);
    jj.setValue(QStringLiteral("JJDATA"), QDate::currentDate());
    jj.post();
    savecds(jj);
    // Unless the box already has focus, this makes eventFilter open the list, so the user can pick
    // the goods straight away.
    editor(QStringLiteral("SPCODE"))->setFocus();
}

void Tfrmyhzljj::btnyhzljjdelClick() {
    ClientDataSet& jj = frmqrndm->CdsQrnyhzljj;
    // Only the set changes; the deletion is sent by the next save or add.
    if (jj.active() && !jj.isEmpty()) jj.deleteRecord();
}

void Tfrmyhzljj::btnyhzljjsaveClick() {
    // Text still being typed in a line edit may not have reached the row yet, so each one is
    // stored before the set is saved. std::as_const keeps the loop from detaching the hash.
    for (QWidget* w : std::as_const(editors_))
        if (qobject_cast<QLineEdit*>(w)) binder_->store(w);
    savecds(frmqrndm->CdsQrnyhzljj);
}

void Tfrmyhzljj::btnyhzljjprintClick() {
    ClientDataSet& y = frmqrndm->CdsQrnyhzl;
    // Without a customer row the header is printed with its labels and blank values.
    const bool row = y.active() && !y.isEmpty();
    const QString header = QStringLiteral("卡号：") + (row ? y.text(QStringLiteral("GLHH")) : QString()) +
                           QStringLiteral("名称：") + (row ? y.text(QStringLiteral("MC")) : QString());
    printgridreport(*DBG_yhzljj, header,
                    QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")), true);
}

void showyhzljj(const QString& caption, const QString& kind, QWidget* parent) {
    txkind = kind;
    // Closes the set before the form binds to it, so rows of the customer shown before do not
    // appear; FormShow opens it again.
    frmqrndm->CdsQrnyhzljj.close();
    Tfrmyhzljj form(kind, parent);
    // Replaces the title set in the constructor.
    form.setWindowTitle(caption);
    form.exec();
}

}  // namespace qrn::client
