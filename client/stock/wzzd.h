#pragma once
// The station day-book form: one day of the stock day book QRNWZZDDATA (kccx), a day range summed
// per product (kccxhz) or its empty-bucket columns (kccxhzkt), and the initial stock entry (pclr),
// chosen by the mode code its opener puts into pstr_bbdm. It queries, prints and exports the day
// book, locks and unlocks days on the server, and keeps the day book in order: the initial day,
// deleting a day, re-chaining the days after a day, saving and deleting rows.
#include <QDialog>
#include <QSet>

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
struct WzzdFilter;

class WzzdlrPanel;

class Tfrmwzzd : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmwzzd(QWidget* parent = nullptr);
    ~Tfrmwzzd() override;

    // The mode code the form serves (fixed when it is created).
    const QString mode;

    QWidget* pan_wzzd;
    QLabel* lbl_kccx_from;
    QDateEdit* DTP_kccx_from;
    QLabel* lbl_kccx_to;
    QDateEdit* DTP_kccx_to;
    QLabel* img_locked;
    QLabel* lab_initpcdata;
    QRadioButton* rb_wzzd_spcode;
    QLineEdit* cb_wzzd_spcode_edit;
    QRadioButton* rb_wzzd_lb;
    QComboBox* cb_wzzd_lb_edit;
    QCheckBox* cb_dyzero;
    QCheckBox* cb_jylx;
    QCheckBox* cb_rzdwselectcd;
    QComboBox* DBL_rzxtcscd;
    QPushButton *btnwzzdrefresh, *btnwzzdlocked, *btnwzzdunlocked, *btnwzpdprint, *btnwzzdmodelsave, *btnjylx,
        *btnwzzdxls, *btnwzzdmodelinit, *btnwzzdmodeldele, *btnwzzddeleteinit, *btnwzzddatachange;
    grid::QrnGrid* DBG_kccx;
    grid::QrnGrid* DBG_kccxhzkt;
    grid::QrnGrid* DBG_wzzd;
    // The stock and profit summary's panel; only in the mode "kccxhzlr".
    WzzdlrPanel* pan_wzzdlr = nullptr;
    QMenu* pop_wzzd;

    // The layout of the mode (run by the first show).
    void FormShow();
    // Totals off, the day-book datasets closed (however the form closes).
    void FormClose();

    // Handlers.
    void btnwzzdrefreshClick();
    void btnwzzdsaveClick();
    void btnkccxprintClick();
    void btnwzzdxlsClick();
    void btnwzzdlockedClick() { lockdays(true); }
    void btnwzzdunlockedClick() { lockdays(false); }
    void btnwzzdmodelinitClick();
    void btnwzzdmodeldeleClick();
    void btnwzzddeleteinitClick();
    void btnwzzddatachangeClick();
    void btnjylxClick();
    void cb_rzdwselectcdClick();
    void DBG_wzzdKeyPress();
    void N3Click();

    // The unit the day-book panel chooses: the trimmed DH of the unit list's current row when
    // "单位选择" is ticked and the list holds rows; empty otherwise (every unit).
    QString chosenunit() const;
    // The grid of the mode (nullptr in a mode without one).
    grid::QrnGrid* modegrid() const;

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildPanel();
    void buildGrids();
    WzzdFilter filter() const;
    void daybookquery();
    bool rangesums(const WzzdFilter& f);
    void afterquery(grid::QrnGrid& g);
    void pclrquery();
    void lockdays(bool lock);
    bool unitlisted() const;
    // The shown/hidden state of the mode, keeping what the rights hid hidden.
    void setshown(QWidget* w, bool shown);
    void editable(grid::QrnGrid& g, bool cells);

    QSet<QWidget*> rightsHidden_;
    bool shown_ = false;
};

// Opens the form modally in a mode ("kccx", "pclr", "kccxhz", "kccxhzkt") with a caption; from
// the transaction list (fromList) its 交易 button is disabled.
void showwzzd(const QString& mode, const QString& caption, QWidget* parent = nullptr, bool fromList = false);

}  // namespace qrn::client
