// Generating on the branch report form: the questions, one call per unit (and per deliverer on
// the commission panel) under a progress bar that cancels between units, then the query; and
// the cash journal's save, lock and unlock.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>

#include "cashjournal.h"
#include "dataaccess.h"
#include "definevar.h"
#include "fgscodes.h"
#include "frmqrnreportfgs.h"
#include "messenger.h"
#include "qrndm.h"
#include "reportgen.h"
#include "reportpanel.h"
#include "reportperiod.h"

namespace qrn::client {

namespace {
const QString kAskOne = QStringLiteral("真的生成吗?");
const QString kAskAll = QStringLiteral("真的生成所有店的报表吗?");
const QString kAskCaption = QStringLiteral("提示");

// The unit of a one-unit call: the chosen one, or the user's when there is no unit list.
QString oneUnit(const ReportPanel* p) {
    return frmqrndm->CdsQrnxtcs.isEmpty() ? pstr_user.DH.trimmed() : p->chosenUnit().trimmed();
}
}  // namespace

// Runs one generateunits() pass per entry of bzs, each over the whole unit list. A pass that
// reports a cancel returns false at once and skips the remaining entries. Both callers go on to
// query() either way, so the grid then shows the table as the run left it.
bool Tfrmqrnreportfgs::runUnits(const QStringList& units, const QStringList& bzs, const QString& from,
                                const QString& to) {
    // Three units and four deliverers make 12 steps. One unit with one entry makes 1, and then no
    // bar is built.
    const int total = int(units.size() * bzs.size());
    std::unique_ptr<QProgressDialog> bar;
    if (total > 1) {
        bar = std::make_unique<QProgressDialog>(QStringLiteral("正在生成报表..."), QStringLiteral("取消"), 0,
                                                total, this);
        bar->setObjectName("pgb_generate");
        bar->setWindowModality(Qt::WindowModal);
        // Without this Qt holds the dialog back until the work has lasted a while.
        bar->setMinimumDuration(0);
    }
    int done = 0;
    for (const QString& bz : bzs) {
        // i starts over with each entry of bzs, so done shifts it: with three units finished, i =
        // 0 of the second entry sets the bar to 3.
        const GenOutcome o = generateunits(units, {from, to, code_, bz}, [&](int i, int, const QString& dh) {
            if (!bar) return true;
            bar->setValue(done + i);
            bar->setLabelText(QStringLiteral("正在生成报表: ") + dh);
            // Lets the bar repaint and a click on 取消 arrive before wasCanceled() is read. The
            // window-modal bar keeps the form below from taking input meanwhile.
            QApplication::processEvents();
            return !bar->wasCanceled();
        });
        done += int(o.units.size());
        if (o.cancelled) return false;
    }
    return true;
}

void Tfrmqrnreportfgs::generate() {
    ReportPanel* p = current_;
    if (!p || rightshook(p->btnsc)) return;
    const QString& key = def_->key;
    if (key == "sstc") {
        generateSstc();
        return;
    }
    if (key == "dkhtjb") {
        const QString refusal = checkmonths(p->from->date(), p->to->date());
        if (!refusal.isEmpty()) {
            showmsg(refusal, 5, kMsgNo);
            return;
        }
    }
    // Panels not named here pass an empty text. It still goes on as a one-element list, because an
    // empty list would make runUnits() do nothing.
    QString bz;
    if (key == "skfkmx" && rb_skfkglhh->isChecked()) bz = edit_skfkglhh->text().trimmed();
    if (key == "yhxshz") bz = QStringLiteral("cc");
    if (key == "khxsrmxhz") bz = cb_spcode->isChecked() ? QStringLiteral("汇总") : QStringLiteral("cc");
    // skfkmx counts as a one-unit run whatever its box says, and below it takes the user's own
    // unit, not the chosen one.
    const bool one = p->unitBox->isChecked() || key == "skfkmx";
    if (!askyesno(one ? kAskOne : kAskAll, kAskCaption)) return;
    QStringList units;
    if (key == "skfkmx")
        units << pstr_user.DH.trimmed();
    else if (one)
        units << oneUnit(p);
    else
        units = unitlist();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runUnits(units, {bz}, fromText(), toText());
    QApplication::restoreOverrideCursor();
    query();
}

void Tfrmqrnreportfgs::generateSstc() {
    ReportPanel* p = current_;
    if (!askyesno(kAskOne, kAskCaption)) return;
    QStringList deliverers;
    if (cb_sstcssy->isChecked()) {
        deliverers << dbl_sstc_ssy->currentText();
    } else {
        // With no deliverers in the combo the list stays empty: nothing is generated and only the
        // query runs.
        for (int i = 0; i < dbl_sstc_ssy->count(); ++i) deliverers << dbl_sstc_ssy->itemText(i);
    }
    const QStringList units = p->unitBox->isChecked() ? QStringList{oneUnit(p)} : unitlist();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    runUnits(units, deliverers, fromText(), toText());
    QApplication::restoreOverrideCursor();
    query();
}

void Tfrmqrnreportfgs::btnxjrbbsaveClick() {
    if (rightshook(panel("xjrbb")->findChild<QPushButton*>("btnxjrbbsave"))) return;
    savecds(frmqrndm->Cdsbb_xjrbb);
}

void Tfrmqrnreportfgs::cb_xjrbbselectcdClick() {
    ReportPanel* p = panel("xjrbb");
    if (rightshook(p->unitBox)) return;
    const bool on = p->unitBox->isChecked();
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(p->btncx), static_cast<QWidget*>(p->btnprint),
                       static_cast<QWidget*>(p->btnexcel), static_cast<QWidget*>(p->unitLookup),
                       static_cast<QWidget*>(p->findChild<QPushButton*>("btnxjrbbsave"))})
        w->setEnabled(on);
    // query() works on current_, so this handler relies on the journal being the open panel.
    query();
}

void Tfrmqrnreportfgs::lockday(bool lock) {
    ReportPanel* p = panel("xjrbb");
    if (rightshook(p->findChild<QPushButton*>(lock ? "btnwzzdlocked" : "btnwzzdunlocked"))) return;
    const QString dh = p->unitBox->isChecked() ? oneUnit(p) : pstr_user.DH.trimmed();
    if (!lockjournalday(dh, daytext(p->from->date()), lock)) return;
    // The mark is not set from lock: query() rereads the day and afterQuery() shows the mark again
    // if the rows say it is locked.
    img_locked->hide();
    query();
}

}  // namespace qrn::client
