#pragma once
// The reminder list: holdings of lent or deposited goods by kind, lost customers, dispensers due
// for washing, filters due for a change, promotion gifts, delivery commissions and open debts.
// The mode code in pstr_bbdm (and the kind word txkind for holdings) decides the panel on showing.
#include <QDialog>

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

struct DayRange;

// The controls every panel has: the date range, the unit choice and the four buttons.
struct JjtxPanel {
    QWidget* pan = nullptr;
    QCheckBox* cb_jydata = nullptr;
    QDateEdit *dtp_from = nullptr, *dtp_to = nullptr;
    QCheckBox* cb_dw = nullptr;
    QComboBox* dbl_dw = nullptr;
    QPushButton *btncx = nullptr, *btnprint = nullptr, *btnexcel = nullptr, *btnexit = nullptr;
};

class Tfrmjjtx : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmjjtx(QWidget* parent = nullptr);
    ~Tfrmjjtx() override;

    void FormShow();

    JjtxPanel tx, lstx, mssj, sstcmx, qkcx;
    // Lost, wash and filter lists.
    QRadioButton *rb_all, *rb_ls, *rb_xh;
    QRadioButton *rb_csdy, *rb_csxy, *rb_yxxy;  // "超时>=", "超时<=", "有效<="
    QLineEdit* ed_days;
    QCheckBox *cb_locked, *cb_unlocked, *cb_tz;
    QCheckBox* cb_dy;
    QComboBox* dbl_dy;
    QPushButton *btn_lslocked, *btn_lsunlocked, *btn_tz, *btn_untz, *btnyhzlcxqssjs1;
    // Commissions.
    QCheckBox *cb_ssy, *cb_spcode;
    QComboBox* dbl_ssy;
    QLineEdit* ed_spcode;
    // Debts.
    QCheckBox *cb_glhh, *cb_jcqk, *cb_qkcs;
    QLineEdit* ed_glhh;

    grid::QrnGrid *DBG_lsxjtx, *DBG_Ldzl, *DBG_ldzlmssj;
    QString mode;

    void jjtxcx_txClick();
    void btn_lsxjcxClick();
    void btn_lslockedClick();
    void btn_lsunlockedClick();
    void btn_tzClick();
    void btn_untzClick();
    void btnyhzlcxqssjs1Click();
    void btn_mssjcxClick();
    void btnsstcmxcxClick();
    void btn_qkcxClick();
    // The five print handlers.
    void jjtxprint_txClick();
    void btn_lsxjprintClick();
    void btn_mssjprintClick();
    void btnsstcmxprintClick();
    void btn_qkprintClick();

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void buildPanel(JjtxPanel& p, const QString& name, const QString& key, bool dated);
    void buildGrids();
    void showPanel(JjtxPanel& p, QWidget* grid);
    // The unit of a panel's choice; empty (every unit) or fallback when it is off.
    QString unitOf(const JjtxPanel& p, const QString& fallback) const;
    DayRange daysOf(const JjtxPanel& p) const;
    void printGrid(grid::QrnGrid& grid, const QString& today);
    QString periodOf(const JjtxPanel& p) const;
    bool shown_ = false;
    bool closed_ = false;
};

}  // namespace qrn::client
