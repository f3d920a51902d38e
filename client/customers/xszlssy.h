#pragma once
// Split delivery: the dialog Tfrmxszlssy ("多人送水分配表") shares the delivery of a document among
// several delivery staff, each with a commission row (QRNLDZL, DJHM + "_tc", JYLX "提成"), kept in
// the data module's CdsQrnldzlcx1; the staff who can deliver are in CdsQrnygzldb.
#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

// One share of an even split: quantity and commission.
struct SplitShare {
    double sl = 0;
    double tc = 0;
};
// q (rounded to a whole number) over n rows at rate: n-1 equal shares rounded half to even, the
// remainder on the last row.
QList<SplitShare> evensplit(double q, int n, double rate);

// The quantity total and product names a split shares: the one row's, or over several rows those
// of the delivered kinds (分销, 销售, 补漏, 补水, 月结, 出仓, 收票, 送货, 调出).
struct SplitTotal {
    double sl = 0;
    QString names;
};
SplitTotal splittotal();

// The commission rate of a delivery person of kind lx.
double splitrate(const QString& lx);

class Tfrmxszlssy : public QDialog {
    Q_OBJECT
  public:
    // sszsl: the quantity total offered to each person added.
    explicit Tfrmxszlssy(double sszsl, QWidget* parent = nullptr);

    void FormShow();
    grid::QrnGrid* DBG_ssy;
    QPushButton *btnssyadd, *btnssydel, *btnssyavg, *btnssyok, *btnssyexit;
    void btnssyaddClick();
    void btnssydelClick();
    void btnssyavgClick();
    void btnssyokClick();
    // Appends a split row for the document's current line (the table of split rows).
    void newtcldzl();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    double sszsl_;
    bool shown_ = false;
};

// The label 送货人员 of the document form: saves the document, opens the dialog over its current
// line and marks the line "多人送货" when it closes with OK and split rows. sszsl receives the
// total. False when nothing was opened.
bool opensplit(double* sszsl, QWidget* parent = nullptr);

}  // namespace qrn::client
