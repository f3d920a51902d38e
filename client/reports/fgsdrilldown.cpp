// The drill-downs of the branch report form and its opener.
#include <QDialog>
#include <QVBoxLayout>

#include "dataaccess.h"
#include "definevar.h"
#include "frmqrnreportfgs.h"
#include "gridhelpers.h"
#include "qrndm.h"
#include "qrngrid.h"
#include "reportpanel.h"

namespace qrn::client {

namespace {
// The hook sits in a function-local static, so it exists from the first use on, whichever caller
// comes first. It is empty until setPopqk fills it.
std::function<void(const QString&)>& popqkHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
}  // namespace

void setPopqk(std::function<void(const QString& hh)> popqk) { popqkHook() = std::move(popqk); }

void Tfrmqrnreportfgs::DBG_yjkhmxbDblClick() {
    ClientDataSet& ds = frmqrndm->Cdsbb_yjkhmxb;
    if (!ds.active() || ds.isEmpty()) return;
    const QString remembered = pstr_bbdm.BBDM;
    // The hook runs with BBDM set to yhzlpop. The former code is put back after it returns, so
    // later work on this form sees its own report code again.
    pstr_bbdm.BBDM = QStringLiteral("yhzlpop");
    const QString hh = ds.text(QStringLiteral("HH")).trimmed();
    // A blank HH is passed on as "0"; with no hook set the double click opens nothing.
    if (popqkHook()) popqkHook()(hh.isEmpty() ? QStringLiteral("0") : hh);
    pstr_bbdm.BBDM = remembered;
}

void Tfrmqrnreportfgs::DBG_dkhtjbDblClick() {
    ClientDataSet& ds = frmqrndm->Cdsbb_dkhtjb;
    // Without a row the query still runs with empty parameters, and the dialog opens only if lines
    // come back.
    const bool row = ds.active() && !ds.isEmpty();
    const QString glhh = row ? ds.text(QStringLiteral("GLHH")) : QString();
    const QString dh = row ? ds.text(QStringLiteral("DH")) : QString();
    ClientDataSet& lines = frmqrndm->CdsQrnldzlcx;
    if (!Openwithsql(
            lines,
            QStringLiteral("SELECT * FROM QRNLDZL WHERE GLHH = :glhh AND DH = :dh ORDER BY JYDATA DESC"),
            {{"glhh", glhh}, {"dh", dh}}) ||
        lines.isEmpty())
        return;
    // The dialog lives on the stack and owns its layout and grid, so all of them go when exec
    // returns; the dataset belongs to the data module.
    QDialog d(this);
    d.setObjectName("frmdkhtjbldzl");
    d.setWindowTitle(QStringLiteral("交易明细: ") + glhh);
    auto* box = new QVBoxLayout(&d);
    auto* g = new grid::QrnGrid(&d);
    g->setObjectName("DBG_ldzlcx");
    g->setReadOnly(true);
    bindGrid(*g, lines);
    box->addWidget(g);
    d.resize(900, 500);
    d.exec();
}

void openreportfgs(const QString& code, const QString& title, QWidget* parent) {
    execreportform<Tfrmqrnreportfgs>(code, title, parent);
}

}  // namespace qrn::client
