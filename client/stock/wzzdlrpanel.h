#pragma once
// The stock and profit summary: the panel pan_wzzdlr over QRNWZZDDATALR, which the server's
// "kccxhzlr" generation fills per product of a unit and period. It generates (one unit or every
// unit of the unit list), reads one unit's rows or the sum over all units, prints and exports.
// The station day-book form shows it in its mode "kccxhzlr"; showkccxhzlr opens that form.
#include <QDate>
#include <QDialog>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

#include "fgscolumns.h"
#include "fgsqueries.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;

QVector<ColDef> kccxlrcolumns();

struct KccxlrInput {
    QDate from;
    QDate to;
    bool oneunit = true;  // "单位选择" ticked
    bool units = true;    // the unit list has rows
    QString unit;
    bool byclass = false;  // radio "类别"
    QString lb;
    QString spcode;  // radio "代码": the code box
};
FgsQuery kccxlrquery(const KccxlrInput& in);
// The two ratios of the all-units rows, computed again on the client (never saved):
// X_SPJJ = X_SPJE / X_SPS and LR = ML / X_XSZJE × 100, in cents halves to even, 0 over 0.
double kccxlrratio(double amount, double base, double factor);
void kccxlrratios(ClientDataSet& ds);

class WzzdlrPanel : public QWidget {
    Q_OBJECT
  public:
    explicit WzzdlrPanel(QWidget* parent = nullptr);

    // What the form does when it shows: the business month, the unit list, the rights.
    void FormShow();
    void FormClose();

    void btnkccxlrscClick();
    void btnkccxlrcxClick();
    void btnkccxlrprintClick();
    void btnkccxlrexcelClick();

    QDateEdit *DTP_kccxlr_from, *DTP_kccxlr_to;
    QCheckBox* cb_kccxlrselect;
    QComboBox* DBL_kccxlrselect;
    QRadioButton *rb_wzzd_spcodelr, *rb_wzzd_lblr;
    QLineEdit* cb_wzzd_spcode_editlr;
    QComboBox* cb_wzzd_lb_editlr;
    QPushButton *btnkccxlrcx, *btnkccxlrprint, *btnkccxlrexcel, *btnkccxlrsc;
    grid::QrnGrid* DBG_kccxlr;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    QString chosenUnit() const;
};

// The station day-book form in the mode "kccxhzlr" with the caption, modal.
void showkccxhzlr(const QString& caption, QWidget* parent = nullptr);

}  // namespace qrn::client
