/*
 * Opens the customer and document forms as modal dialogs on the stack. Openers that take a mode
 * write it to the shared pstr_bbdm, or the document class to curdjlx, before the form is
 * constructed. Each call returns only when the user has closed the form.
 */
#include "customerforms.h"

#include "definevar.h"
#include "jjtx.h"
#include "ldzllist.h"
#include "qrndm.h"
#include "qrnsdj.h"
#include "xszl.h"
#include "xszllist.h"
#include "yhzl.h"
#include "yhzllist.h"

namespace qrn::client {

namespace {

template <class Form>
void showModal(const QString& caption, QWidget* parent) {
    Form form(parent);
    form.setWindowTitle(caption);
    form.exec();
}

}  // namespace

void showxszl(const QString& caption, QWidget* parent) { showModal<Tfrmxszl>(caption, parent); }

void showqrnldzllist(const QString& mode, const QString& caption, const QString& title, QWidget* parent) {
    pstr_bbdm.BBDM = mode;
    // For the other modes BBMC keeps whatever an earlier caller left there.
    if (mode == QLatin1String("yhzlpop")) pstr_bbdm.BBMC = title;
    showModal<Tfrmqrnldzllist>(caption, parent);
}

void showqrnyhzllist(const QString& mode, const QString& caption, QWidget* parent) {
    pstr_bbdm.BBDM = mode;
    showModal<Tfrmqrnyhzllist>(caption, parent);
}

void showqrnyhzl(const QString& caption, QWidget* parent) { showModal<Tfrmqrnyhzl>(caption, parent); }
void showqrnpop(const QString& caption, QWidget* parent) { showModal<Tfrmqrnpop>(caption, parent); }
void showqrnsdj(const QString& caption, QWidget* parent) {
    showModal<Tfrmqrnsdj>(caption.isEmpty() ? QStringLiteral("收款登记") : caption, parent);
}

void showjjtx(const QString& caption, bool query, QWidget* parent) {
    Tfrmjjtx form(parent);
    form.setWindowTitle(caption);
    // exec() blocks until the form is closed, so the query has to run before it. Modes other than
    // "lstx" and "qkcx" run no query here.
    if (query) {
        form.FormShow();
        if (form.mode == QLatin1String("lstx")) form.btn_lsxjcxClick();
        if (form.mode == QLatin1String("qkcx")) form.btn_qkcxClick();
    }
    form.exec();
}

void showxszllist(const QString& mode, const QString& caption, QWidget* parent) {
    Tfrmqrndm& m = *frmqrndm;
    if (mode.isEmpty()) {
        curdjlx = QStringLiteral("X");
        curdjlxsm = QStringLiteral("录单");
        // Both datasets are closed and their filters switched off, so the form does not start on
        // rows or a filter from an earlier use.
        for (ClientDataSet* d : {&m.CdsQrnldzlcx, &m.CdsQrnldzlcx1}) {
            d->close();
            d->setFiltered(false);
        }
    } else {
        m.CdsQrnldzlcx1.close();
        pstr_bbdm.BBDM = mode;
    }
    showModal<Tfrmxszllist>(caption, parent);
}

}  // namespace qrn::client
