#pragma once
// Payment registration: money received from a customer settles his open posted items, money
// paid to a supplier his open purchases. The operator finds the customer, types the amount, lets
// the form spread it over the ticked items and saves; the server's yjsf books each settled item
// under one batch number. The form also lists earlier receipts, cancels a batch and prints.
#include <QDialog>

#include "statusbitmaps.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;

// The batch number a receipt voucher drew for the next save; empty at start and after a save.
extern QString sdjpch;

class Tfrmqrnsdj : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnsdj(QWidget* parent = nullptr);
    ~Tfrmqrnsdj() override;

    void FormShow();

    QRadioButton *rb_glhh, *rb_dz, *rb_mc;
    QLineEdit *edit_glhh, *edit_dz, *edit_mc;
    QPushButton* btnqrnsfdjok;
    QRadioButton *rb_xd, *rb_jh;
    QCheckBox* cb_data;
    QDateEdit *DTP_qrnsdj_from, *DTP_qrnsdj_to;
    grid::QrnGrid* DBG_Yhzldj;
    grid::QrnGrid* DBG_ldzldj;
    QLabel *lab_jke, *lab_bcyj, *pp_qjzj, *lab_ye;
    QLineEdit* edit_ssje;
    QDateEdit* DTP_jydata;
    QComboBox* CB_fkfs;
    QPushButton *qrnsdjsave, *btnsdjqx, *btnsdjcx, *btnxszlprint, *qrnsdjexit;
    QMenu* pop_print;
    QAction *pop_selfprint, *pop_autoprint, *pop_receiptprint;
    QStatusBar* StatusBar1;

    // The handlers (also called by tests).
    void btnqrnsfdjokClick();
    void rb_jhClick();
    void DBG_YhzldjCellClick();
    void edit_ssjeEnter();
    void edit_ssjeKeyPress();
    void DBG_ldzldjDblClick();
    void qrnsdjsaveClick();
    void btnsdjqxClick();
    void btnsdjcxClick();
    void printauto();
    void printlist();
    void printreceipt();

    // Query mode lists the customer's receipts; entry mode his open items.
    bool querymode() const;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildGrids();
    void closesteps();
    void setitemcolumns(bool query);
    void setmode(bool query);
    double receivedamount() const;
    void setreceivedamount(double v);
    void setclosing(const QString& caption, double v);
    void setreportvars();
    QString yjsf(const QStringList& args);
    bool shown_ = false;
    bool allocating_ = false;
    bool saveGranted_ = true;
    bool cancelGranted_ = true;
    bool closed_ = false;
    double receivable_ = 0;  // sum of the open amounts at loading
    StatusBitmaps marks_;
};

}  // namespace qrn::client
