#pragma once
// The transaction list: finds rows of QRNLDZL of a branch or a works unit, opens a document for
// change, prints and exports the list and, in the posting modes, posts, cancels, deletes and
// locks days. The mode code in pstr_bbdm decides the panel.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;
class LdzlDataupPanel;
struct LdzlQueryInput;

// One query and posting panel, branch ("") or works ("gc").
struct LdzlPanel {
    QWidget* pan = nullptr;
    bool works = false;
    struct Group {
        QCheckBox* box;
        QListWidget* list;
        QString letter;
        QString category;
    };
    QVector<Group> groups;  // the class groups, then the payment group last
    QCheckBox* cb_all;
    QCheckBox *cb_ssy, *cb_jsr, *cb_spname, *cb_spcode, *cb_djhm, *cb_glhh, *cb_ht, *cb_drdh = nullptr,
                                                                                    *cb_ywy, *cb_khlx, *cb_dy;
    QComboBox *dbl_ssy, *dbl_jsr, *dbl_spname, *dbl_ywy, *dbl_khlx, *dbl_dy, *dbl_dw;
    QLineEdit *ed_spcode, *ed_djhm, *ed_glhh, *ed_ht, *ed_drdh = nullptr;
    QCheckBox* cb_jydata;
    QDateEdit *dtp_from, *dtp_to;
    QLabel* lbl_to;
    QCheckBox* cb_dw;
    QRadioButton *rb_wrz, *rb_yrz;
    QPushButton *btncx, *btnrzdb, *btnrzsy, *btnqxdb, *btnqxsy, *btndelete, *btnlock, *btnunlock, *btnwzzd,
        *btnexcel, *btnprint;
    QLabel* img_locked;
};

class Tfrmqrnldzllist : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnldzllist(QWidget* parent = nullptr);
    ~Tfrmqrnldzllist() override;

    void FormShow();

    LdzlPanel branch;
    LdzlPanel works;
    QWidget* pan_ldzldelete;
    QRadioButton* rb_deldate;
    QRadioButton* rb_delcard;
    QDateEdit *dtp_delfrom, *dtp_delto;
    QLineEdit* ed_delcard;
    QCheckBox* cb_delerzbz;
    QPushButton *btnldzldeletecx, *btnldzldelete, *btnldzldeleteall, *BitBtn3;
    QWidget* pan_popyhzl;
    LdzlDataupPanel* pan_dataup;  // the upload pages of mode "ldzldataup"
    grid::QrnGrid* DBG_Ldzl;
    QString mode;

    // The queries and actions (also called by tests).
    void btnldzlcxrzcxClick();
    void btngcldzlcxrzcxClick();
    void DBG_LdzlDblClick();
    void btnldzldeletecxClick();
    // The query input a panel's controls give.
    LdzlQueryInput queryinput(const LdzlPanel& p) const;

  protected:
    void closeEvent(QCloseEvent* e) override;
    // Esc ends the dialog without a close event: the same closing steps.
    void done(int r) override;
    void closesteps();
    void showEvent(QShowEvent* e) override;

  private:
    void buildPanel(LdzlPanel& p, bool works);
    void buildDeletion();
    void buildGrid();
    void fillChecklists(LdzlPanel& p);
    void runQuery(LdzlPanel& p);
    void requeryFor(const QString& dh);
    void lockDays(LdzlPanel& p, bool lock);
    void openDaybook(LdzlPanel& p);
    bool shown_ = false;
    bool closed_ = false;
};

// True when the user holds every right or the rights key among his rights rows.
bool hasrightkey(const QString& key);

}  // namespace qrn::client
