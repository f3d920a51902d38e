#pragma once
// The works day-book viewer Tfrmwzzdgc: one read-only form of fourteen modes over what the
// server keeps for works units. The eight day-book modes show QRNWZZDDATA (one day, or a day
// range summed per product); the six ledger modes show the customer bucket and prepaid day books
// and the customer sales by month. The mode comes from pstr_bbdm when the form is shown.
#include <QColor>
#include <QDialog>

#include "wzzdgcdefs.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;

class Tfrmwzzdgc : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmwzzdgc(QWidget* parent = nullptr);
    ~Tfrmwzzdgc() override;

    void FormShow();
    void FormClose();
    const QString& mode() const { return mode_; }

    // The day-book panel.
    void btnwzzdrefreshClick();
    void btnwzzdlockedClick() { lockDaybook(true); }
    void btnwzzdunlockedClick() { lockDaybook(false); }
    void btnwzzddatachangeClick();
    void btnkccxprintClick();
    void btnwzzdxlsClick();

    // The ledger panels.
    void btnbbgc_khktjcbcxClick();
    void btnbbgc_khktjcbcxglhhClick();
    void cb_glhhClick();
    void btnkhktjcblockedClick() { lockLedger(true); }
    void btnkhktjcbunlockedClick() { lockLedger(false); }
    void btnwzzdmodeldeleClick();
    void pop_zidinggeshiClick(bool design);
    void pop_autogeshiClick();
    void btnbbgc_khktjcbexcelClick();
    void btnbbgc_khxsniancxClick();
    void btnbbgc_khxsnianprintClick();
    void btnbbgc_khxsnianexcelClick();
    // Footer text colour of the balance columns of DBG_khktjcb.
    void setbalfootcolor(const QColor& color);

    // Day-book panel
    QWidget* pan_wzzd;
    QDateEdit *DTP_gckccx_from, *DTP_gckccx_to;
    QLabel* lab_gckccx_to;
    QRadioButton *rb_wzzd_spcode, *rb_wzzd_lb;
    QLineEdit* cb_wzzd_spcode_edit;
    QComboBox* cb_wzzd_lb_edit;
    QCheckBox* cb_dyzero;
    QPushButton *btnwzzdrefresh, *btnwzzdlocked, *btnwzzddatachange, *btnwzzdunlocked, *btnwzpdprint,
        *btnwzzdxls;
    QLabel* img_locked;
    QCheckBox* cb_wzzddwselected;
    QComboBox* DBL_rzxtcscd;
    grid::QrnGrid *DBG_kccxgc_cl, *DBG_kccxgc_cp, *DBG_kccxgc_kt;

    // Ledger panel
    QWidget* pan_khktjcb;
    QDateEdit *DTP_khktjcb_from, *DTP_khktjcb_to;
    QLabel* lab_khktjcb_to;
    QPushButton *btnbbgc_khktjcbcx, *btnbbgc_khktjcbcxglhh, *btnbbgc_khktjcbexcel, *btnkhktjcblocked,
        *btnkhktjcbunlocked, *btnwzzdmodeldele, *btnbbgc_khktjcbprint;
    QMenu* pop_khktjcbprint;
    QCheckBox *cb_dyzero_khktjcb, *cb_glhh, *cb_gcldzlcxrz_ssy, *cb_ldzlcxrz_dy, *cb_khktjcbdwselected;
    QLineEdit* edit_glhh;
    QComboBox *edit_gcldzlcxrz_ssy, *yhzl_dy, *DBL_khktjcbdwselected;
    QLabel* Image1;
    grid::QrnGrid *DBG_khktjcb, *DBG_khktjcb_sp;

    // Monthly panel
    QWidget* pan_khxsnian;
    QCheckBox *cb_khxsniandwselected, *cb_dyzero_khxsnian;
    QComboBox *DBL_khxsniandwselected, *cb_khxsnian;
    QPushButton *btnbbgc_khxsniancx, *btnbbgc_khxsnianprint, *btnbbgc_khxsnianexcel;
    grid::QrnGrid* DBG_khxsnian;

  protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildDaybookPanel();
    void buildLedgerPanel();
    void buildMonthlyPanel();
    void layoutLedger();
    grid::QrnGrid* daybookGrid() const;
    grid::QrnGrid* ledgerGrid() const;
    QString daybookUnit() const;
    GcLedgerInput ledgerInput(QCheckBox* unitBox, QComboBox* lookup) const;
    void daybookRangeBalances();
    void ledgerRangeBalances(const GcLedgerInput& in);
    void lockDaybook(bool lock);
    void lockLedger(bool lock);

    QString mode_;
    GcMode view_;
    bool shown_ = false;
    bool closed_ = false;
};

// Helpers the stock forms share: a date picker, the unit lookup over cds_xtcs standing on the
// user's unit (text MCMC, data DH), and the balances of one day copied into the shown rows.
QDateEdit* stockpicker(QWidget* parent, const QString& name);
void fillunitlookup(QComboBox* box);
// For every row of ds, the row of day with the same key gives the columns; a row without one
// keeps its values, or has them emptied when empty is set. The copies are never applied.
void copydaybalances(ClientDataSet& ds, const ClientDataSet& day, const QString& key,
                     const QStringList& columns, bool empty);

// Opens the form in a mode (a day-book or ledger code) with its title as the caption, modally.
void showwzzdgc(const QString& code, const QString& caption, QWidget* parent = nullptr);

}  // namespace qrn::client
