#pragma once
// The works report form: one panel per report of a works unit, of which it shows the one that
// serves the report code its opener put into pstr_bbdm. Every query and generation is for the
// user's own unit, except the goods-in report, which has a unit picker; the customer bucket
// statement reads the customer day book of the customer picked from a search.
#include <QDialog>
#include <QHash>

#include "gcpanels.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;
class ReportPanel;

class Tfrmqrnreportgc : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnreportgc(QWidget* parent = nullptr);
    ~Tfrmqrnreportgc() override;

    void FormShow();
    // The closing steps: footer sums off, the report datasets closed.
    void FormClose();

    ReportPanel* panel(const QString& key) const { return panels_.value(key); }
    ReportPanel* current() const { return current_; }

    void query();
    void generate();
    void printgrid();
    void excel();
    // The owed-bottle report's template print ("自定义格式"); design opens the designer.
    void pop_zidinggeshiClick(bool design);
    // The statement: the customer search, a customer's statement.
    void btnsearchokClick();
    void DBGgc_jxsjxcmxyhzlCellClick();
    void btnwzzdmodelsaveClick();

    // The filters of the customer panels, by panel key: the text box, its check box, the kind
    // picker and its check box.
    struct Filter {
        QCheckBox* byname = nullptr;
        QLineEdit* name = nullptr;
        QCheckBox* bykind = nullptr;
        QComboBox* kind = nullptr;
    };
    Filter filter(const QString& key) const { return filters_.value(key); }
    QCheckBox* cb_lrqcs = nullptr;      // 录入期初数
    QCheckBox* cb_yhxshbbdy = nullptr;  // 区域
    QComboBox* dbl_yhxshbbdy = nullptr;
    QComboBox* cb_search = nullptr;  // 卡号 / 名称 / 地址
    QLineEdit* Edit1 = nullptr;
    grid::QrnGrid* DBGgc_jxsjxcmxyhzl = nullptr;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildExtras();
    void addFilter(ReportPanel* p, const QString& textCaption);
    void openPanel();
    ClientDataSet* dataset() const;
    GcQueryInput queryInput() const;
    void cjrbbColumns();

    QHash<QString, ReportPanel*> panels_;
    QHash<QString, Filter> filters_;
    ReportPanel* current_ = nullptr;
    const GcPanelDef* def_ = nullptr;
    QString code_;
    bool shown_ = false;
};

void openreportgc(const QString& code, const QString& title, QWidget* parent = nullptr);

}  // namespace qrn::client
