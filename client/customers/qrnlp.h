#pragma once
// The water-ticket form: issues numbered tickets to a station, sells them to the customer of the
// open document, collects them, and queries, changes and checks the register QRNSP. The mode code
// in pstr_bbdm ("lp", "mp", "sp", "pc") decides the panel.
#include <QDialog>
#include <functional>

#include "customerhooks.h"

class QAction;
class QDate;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;
struct TicketQueryInput;

class Tfrmqrnlp : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnlp(QWidget* parent = nullptr);
    ~Tfrmqrnlp() override;

    // What the opener hands over: the start and end numbers, the quantity, the issue date.
    void takecall(const TicketCall& call);
    void FormShow();
    // Esc closes the form the way 退出 does.
    void reject() override;
    QString mode() const { return mode_; }

    // Issue.
    QWidget* pan_lp;
    QComboBox* DBL_lpdw;
    QLineEdit *editlp_begin, *editlp_end, *editlp_sl, *editlp_pch, *editlp_xym, *editlp_sphm;
    QDateEdit* DTP_lpdate;
    QComboBox* DBL_lpr;
    QPushButton *btnlplp, *btnlpfp, *btnlpcx, *btnlpsave, *btnlpprint, *btnlppreview, *btnlpexit;
    grid::QrnGrid* DBG_lp;
    // Sale and collection.
    QWidget *pan_mp, *pan_sp;
    QLineEdit *editmp_sphm, *editmp_pch, *editmp_begin, *editmp_end;
    QLineEdit *editsp_sphm, *editsp_pch, *editsp_begin, *editsp_end;
    QDateEdit *DTP_mpdate, *DTP_spdate;
    QComboBox *DBL_mpr, *DBL_spr;
    QPushButton *btnmpmp, *btnmpsave, *btnmpprint, *btnmpexit, *btnspsp, *btnspsave, *btnspexit;
    grid::QrnGrid* DBG_mpsp;
    QMenu* pop_mpsp;
    QAction *N5, *N10, *Nzds, *Nall, *Nexit;
    // Query.
    QWidget* pan_pc;
    QRadioButton *rb_lpdate, *rb_mpdate, *rb_spdate, *rb_fpdate, *rb_glhh, *rb_sphm, *rb_pch, *rb_dpdjhm,
        *rb_lpr, *rb_mpr, *rb_spr;
    QDateEdit *DTP_lpfrom, *DTP_lpto, *DTP_mpfrom, *DTP_mpto, *DTP_spfrom, *DTP_spto, *DTP_fpfrom, *DTP_fpto;
    QLineEdit *editpc_glhh, *editpc_sphm, *editpc_pch, *editpc_dpdjhm;
    QComboBox *DBL_pclpr, *DBL_pcmpr, *DBL_pcspr;
    QCheckBox *cb_lprdate, *cb_mprdate, *cb_sprdate;
    QComboBox* cb_stat;
    QPushButton *btnpccx, *btnpcchange, *btnpcdelete, *btnpcprint, *btnpcpreview, *btnpcexit;
    QGroupBox* gb_check;
    QLineEdit *edit_checksphm, *edit_checkxym, *edit_checkresult;
    QPushButton* BitBtn2;
    grid::QrnGrid *DBG_pc, *DBG_dw;
    QDateEdit* DTP_dwdate;
    QRadioButton *rb_dwmp, *rb_dwsp;

    // Handlers.
    void btnlplpClick();
    void btnlpfpClick();
    void btnlpcxClick();
    void btnlpsaveClick();
    void btnmpmpClick();
    void btnmpsaveClick();
    void btnspspClick();
    void btnspsaveClick();
    void btnpccxClick();
    void btnpcchangeClick();
    void btnpcdeleteClick();
    void BitBtn2Click();
    void btnlpprintClick();
    void btnmpprintClick();
    void btnlppreviewClick();
    void DBG_dwCellClick();
    // The end number of the issue from start and quantity.
    void editlpRangeChange();
    // Enter in the number, batch and end-number edits of the sale and collection panels.
    void editmpSphmEnter();
    void editmpPchEnter();
    void editmpEndEnter();
    void editmpEndEnterFocus();
    void editspSphmEnter();
    void editspPchEnter();
    void editspEndEnter();
    // The query panel's input as its controls give it.
    TicketQueryInput queryinput() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildIssue();
    void buildSaleAndCollection();
    void buildQuery();
    grid::QrnGrid* ticketGrid(const QString& name, bool query);
    // Adds the tickets of a condition to the list (replace: the list becomes them); false when
    // there is none.
    bool addtickets(const QString& where, const QVariantMap& params, bool replace);
    bool addbynumber(QLineEdit* edit, const QString& stat);
    void markselected(const std::function<void(ClientDataSet&)>& mark);
    void directsale(const QString& seller);
    void choosePerson(QRadioButton* rb);
    void print(const QString& title, bool previewOnly);
    QString mode_;
    QString title_;
    bool shown_ = false;
    bool closed_ = false;
};

// The automatic collection of the current ticket of tickets on day: a posted QRNLDZL row of type
// 收票 for the ticket's customer and product. The answer of exesql.
QString autocollectsp(ClientDataSet& tickets, const QDate& day);

// Opens the water-ticket form modally in a mode ("sp" collection, "pc" query from the menus)
// with a title; the caption is the form's own unless one is given.
void showqrnlp(const QString& mode, const QString& title, const QString& caption = {},
               QWidget* parent = nullptr);
// The form as the document form opens it.
void showqrnlp(const TicketCall& call, QWidget* parent = nullptr);

}  // namespace qrn::client
