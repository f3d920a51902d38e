#pragma once
// The customer list and the call-log view: one form whose mode code in pstr_bbdm ("yhzlcx" or
// "ldls") decides the panel it shows. The customer list queries QRNYHZL by a dozen criteria, edits
// rows in the grid, cleans up phone numbers, prints and exports; the call log queries QRNLDLS,
// deletes calls and plays their recordings. Another mode shows the form without a panel.
#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

struct YhzlListInput;
struct LdlsListInput;

class Tfrmqrnyhzllist : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnyhzllist(QWidget* parent = nullptr);
    ~Tfrmqrnyhzllist() override;

    void FormShow();
    // The closing steps (also on Esc); once.
    void FormClose();

    // Customer list.
    QWidget* pan_yhzlcx;
    QPushButton *btnyhzlcx, *btnyhzlsave, *btnyhzlexcel, *btnxszlprint, *Button1;
    QAction *pop_qrnyhzlselfprint, *pop_qrnyhzlautoprint;
    QCheckBox *rb_all, *rb_glhh, *rb_mc, *rb_dz, *rb_dhhm, *rb_ywjl, *rb_xhbz, *rb_khlx, *rb_fkfs, *rb_khfs,
        *rb_dy, *rb_ld, *rb_spcode;
    QLineEdit *edit_glhh, *edit_mc, *edit_dz, *edit_dhhm, *edit_ywjl;
    QComboBox *edit_xhbz, *DBL_khlx, *DBL_khfs, *DBL_dy, *DBL_ld, *DBL_fkfs, *edit_ldzlcxrz_spcode;
    QCheckBox* cb_date;
    QDateEdit *DTP_yhzlcx_from, *DTP_yhzlcx_to;
    QCheckBox* cb_yhzldwselectcd;
    QComboBox* DBL_yhzldwselectcd;
    QCheckBox* cb_lx;
    grid::QrnGrid* DBG_Yhzl;

    // Call log.
    QWidget* pan_ldls;
    QPushButton *btnldlscx, *btnldlsdel, *btnldlsdelall, *btnldlsexcel;
    QRadioButton *rb_ldls_all, *rb_ldls_new, *rb_ldls_jsr, *rb_ldls_dhhm, *rb_ldls_glhh;
    QLineEdit *edit_ldlsdhhm, *edit_ldlsglhh;
    QComboBox* edit_ldzlcxrz_jsr;
    QCheckBox* rb_ldls_from;
    QDateEdit *DTP_ldls_from, *DTP_ldls_to;
    QCheckBox* cb_dwselectldls;
    QComboBox* DBL_xtcsldls;
    grid::QrnGrid* DBG_ldls;
    QMenu* pop_ldls;
    QAction *pop_play, *pop_stop, *pop_exit;

    QString mode;
    // Mode "ldzljd": the dispatch board.
    class Tldzljdboard* pan_ldzljd;

    // The commands (also called by tests).
    void btnyhzlcxClick();
    void btnyhzlsaveClick();
    void Button1Click();
    void DBG_YhzlEnter();
    void edit_xhbzCloseUp();
    void pop_qrnyhzlselfprintClick();
    void pop_qrnyhzlautoprintClick();
    void btnldlscxClick();
    void btnldlsdelClick();
    void btnldlsdelallClick();
    void pop_playClick();
    void pop_stopClick();
    // The query inputs the panels' controls give.
    YhzlListInput yhzlinput() const;
    LdlsListInput ldlsinput() const;
    // The PCGRIDCOL.INI key of a call-log column's width.
    static QString ldlswidthkey(const QString& field);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildCustomers();
    void buildCalls();
    void loadLdlsWidths();
    void saveLdlsWidths();
    bool shown_ = false;
    bool closed_ = false;
    int packet_ = -1;
};

}  // namespace qrn::client
