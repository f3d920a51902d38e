#pragma once
// The branch report form: one panel per report table, of which it shows the one that serves the
// report code its opener put into pstr_bbdm. Generating asks the server to rebuild the report for
// the chosen unit or every unit (with a progress bar, cancellable between units), querying reads
// the report table, printing prints the grid or a template, "Excel" exports the grid.
#include <QDialog>
#include <QHash>
#include <functional>

#include "fgsqueries.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qrn::client {

class ClientDataSet;
class ReportPanel;
struct FgsPanelDef;

class Tfrmqrnreportfgs : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnreportfgs(QWidget* parent = nullptr);
    ~Tfrmqrnreportfgs() override;

    // The opening steps for the report code in pstr_bbdm (run by the first show).
    void FormShow();

    ReportPanel* panel(const QString& key) const { return panels_.value(key); }
    // The panel of the report code; nullptr when no panel serves it.
    ReportPanel* current() const { return current_; }

    // The family's actions on the current panel.
    void generate();
    void query();
    void printgrid();
    void printself(bool design);
    void excel();

    // The cash journal.
    void btnxjrbbsaveClick();
    void btnwzzdlockedClick() { lockday(true); }
    void btnwzzdunlockedClick() { lockday(false); }
    void cb_xjrbbselectcdClick();
    QLabel* img_locked = nullptr;

    // Drill-downs: a receivables row opens the customer's open debts (popqk), a large-customer
    // row the customer's transaction lines.
    void DBG_yjkhmxbDblClick();
    void DBG_dkhtjbDblClick();

    // Options of the panels (by their component names).
    QCheckBox* cb_spxshzkh = nullptr;
    QCheckBox* cb_sstcssy = nullptr;
    QComboBox* dbl_sstc_ssy = nullptr;
    QCheckBox* cb_sstchz = nullptr;
    QRadioButton* rb_skfkglhh = nullptr;
    QLineEdit* edit_skfkglhh = nullptr;
    QCheckBox* cb_locked = nullptr;
    QComboBox* cb_fkfs = nullptr;
    QCheckBox* cb_sks = nullptr;
    QLineEdit* edit_sks = nullptr;
    QCheckBox* cb_mks = nullptr;
    QLineEdit* edit_mks = nullptr;
    QCheckBox* cb_spxsmxcxhz = nullptr;
    QCheckBox* cb_spcode = nullptr;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Esc ends the dialog without a close event: the same closing steps.
    void done(int r) override;
    void FormClose();

  private:
    void buildExtras();
    void buildPrintMenu(ReportPanel* p, const QString& popPrefix);
    void connectFamily(ReportPanel* p);
    void openPanel();
    void setHeadings();
    ClientDataSet* dataset() const;
    FgsQueryInput queryInput() const;
    void afterQuery(ClientDataSet& ds);
    void spxshzColumns(bool summary);
    void sumLastDays(ClientDataSet& ds, const QString& key);
    void setmonthcols(int start);
    void setdaycols();
    bool runUnits(const QStringList& units, const QStringList& bzs, const QString& from, const QString& to);
    void generateSstc();
    void lockday(bool lock);
    QString fromText() const;
    QString toText() const;

    QHash<QString, ReportPanel*> panels_;
    ReportPanel* current_ = nullptr;
    const FgsPanelDef* def_ = nullptr;
    QString code_;
    bool shown_ = false;
};

// Sets the report code and title in pstr_bbdm, shows the form modally with the title as caption.
void openreportfgs(const QString& code, const QString& title, QWidget* parent = nullptr);

// The customer's open debts in the transaction list window (the main window's popqk); without
// one installed the receivables drill-down does nothing.
void setPopqk(std::function<void(const QString& hh)> popqk);

}  // namespace qrn::client
