#pragma once
// The document form: the lines of one document of one customer in CdsQrnldzl, entered with
// their prices and commissions, saved, printed and posted. The opener loads the document and
// sets curdjlx/curdjlxsm; the form closes the dataset when it closes.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;
class FieldBinder;

class Tfrmxszl : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmxszl(QWidget* parent = nullptr);
    ~Tfrmxszl() override;

    // Set-up on showing (also called by tests without a screen).
    void FormShow();

    QLineEdit* qrnldzl_glhh;
    QLineEdit* qrnldzl_mc;
    QPlainTextEdit* qrnldzl_dz;
    QComboBox* xszlxdjylx;
    QComboBox* xszlxdspcode;
    QComboBox* xszlxdspcodeh_tc;
    QDoubleSpinBox* xszlxdsl;
    QLineEdit* xszlxddj;
    QLineEdit* xszlxdje;
    QLineEdit* xszlxdss;
    QLineEdit* xszlxdtc;
    QComboBox* xszlxdsmsnum;
    QComboBox* xszlxdssy;
    QComboBox* xszlxdfkfs;
    QDateEdit* xszlxdjydata;
    QComboBox* xszlxdshfs;
    QPlainTextEdit* xszlxdbz;
    QPlainTextEdit* xszlxdbz1;
    QComboBox* xszlxddrdh;
    QGroupBox* gb_hd1;
    QComboBox* xszlxdspcodeh;
    QDoubleSpinBox* xszlxdhts;
    QGroupBox* gb_hd2;
    QComboBox* xszlxdspcode1;
    QDoubleSpinBox* xszlxdsl1;
    QLabel* lbl_sl;
    QLabel* lbl_spcode;
    QLabel* lbl_jydata;
    QLabel* lbl_je;
    QLabel* lbl_ss;
    QLabel* lbl_ssy;
    grid::QrnGrid* DBG_ldzl;
    QPushButton* btnxdadd;
    QPushButton* btnxddelete;
    QPushButton* btnxdsave;
    QPushButton* btnxdprint;
    QPushButton* btnxdxd;
    QPushButton* btnxszlxdexit;
    QPushButton* btnxdspmx;
    QPushButton* btnxddpmx;
    QPushButton* btnxdmpmx;
    QPushButton* btnxdhd;
    QPushButton* btnsendcar;
    // Forwarding to another unit: 发送 with its options.
    QPushButton* btnsendmsg;
    QCheckBox* cb_xszlxtcs;
    QComboBox* DBL_xtcs;
    QCheckBox* cb_smstodw;
    void btnsendmsgClick();

    // Button handlers.
    void btnxdaddClick();
    void btnxddeleteClick();
    void btnxdsaveClick();
    void btnxdprintClick();
    void btnxdxdClick();
    void btnxdhdClick();
    void btnxdspmxClick();
    void btnxdmpmxClick();
    void btnxddpmxClick();
    void btnsendcarClick();
    // The label 送货人员: the split delivery of the document.
    void lbl_ssyClick();
    // The quantity total handed to the split delivery.
    double sszsl = 0;
    // Field events.
    void xszlxdjylxCloseUp();
    void xszlxdspcodeCloseUp();
    void xszlxdslExit();
    void xszlxddjExit();
    void xszlxdssExit();
    void xszlxdsmsnumCloseUp();
    void xszlxdspcodehCloseUp();
    void xszlxdspcode1CloseUp();
    // Focus entering the quantity and the price editors.
    void xszlxdslEnter();
    void xszlxddjEnter();
    // The line display rule on the current row.
    void showline();

    // The type and product lists in force.
    ClientDataSet* typeList() const;
    ClientDataSet* productList() const;
    // The type word of the type list's current row.
    QString currentType() const;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

  private:
    void build();
    void chooseLists();
    void showforwarding();
    void showTicketButtons(const QString& jylx);
    void setOnEveryLine(const QString& field, const QVariant& value);
    void setEditorsEnabled(bool on);
    FieldBinder* bind_;
    ClientDataSet* xszlwzzd_ = nullptr;  // the product list at the end of set-up
    bool masked_ = false;                // amounts of an important customer are hidden
    bool shown_ = false;
    bool closed_ = false;
};

}  // namespace qrn::client
