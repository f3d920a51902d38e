#pragma once
// Vehicle dispatch: the form Tfrmxszldd ("车辆调度") over a dispatch note (class Q, kind 调度) in
// CdsQrnldzl. It lists the unit's pending delivery orders (CdsQrnldzlcx), loads chosen orders onto
// the run (CdsQrnldzlcx1), releases them, prints the loading sheet and sends the note on.
#include <QDate>
#include <QDialog>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;
class FieldBinder;

inline const QString kDispatchTypes =
    QStringLiteral("(jylx='出仓' or jylx='赠送'  or jylx='补水' or  jylx='换水')");

// The loading sheet text of run djhm under the date condition: bottled water, a blank line,
// then the other goods, each with its total line when above 0.
QString ldzlddsheet(const QString& djhm, const QString& dateWhere, const QVariantMap& dateParams);

class Tfrmxszldd : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmxszldd(QWidget* parent = nullptr);
    ~Tfrmxszldd() override;

    void FormShow();
    QLineEdit *xszldd_djhm, *xszldd_tim;
    QComboBox *xszldd_sphmfrom, *xszldd_sphmto, *xszldd_ssy, *xszldd_spcodeh, *xszldd_spnameh, *xszldd_jsr;
    QDateEdit* xszldd_jydata;
    QPlainTextEdit* DBMemo2;
    QCheckBox* cb_ldzldjcx;
    QDateEdit *DTP_djcx_from, *DTP_djcx_to;
    grid::QrnGrid *DBG_ldzl_ddd, *DBG_ldzl_ydd;
    QPushButton *btnxszlddcx, *btnxszlddadd, *btnxszldddele, *btnxszlddprint, *btnxszlddrz, *btnxszlddsave,
        *btnxszlddexit;
    void btnxszlddcxClick();
    void btnxszlddaddClick();
    void btnxszldddeleClick();
    void btnxszlddprintClick();
    void btnxszlddrzClick();
    void btnxszlddsaveClick();

    // The date condition on JYDATA ("1=1" when the box is not ticked) and its parameters.
    QString dateWhere(QVariantMap* params) const;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

  private:
    // The closing steps, once.
    void FormClose();
    void storeAll();
    FieldBinder* bind_;
    bool shown_ = false;
    bool closed_ = false;
};

// The dispatch form over the note in CdsQrnldzl, modal.
void showxszldd(QWidget* parent = nullptr);

}  // namespace qrn::client
