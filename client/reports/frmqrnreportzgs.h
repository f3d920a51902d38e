#pragma once
// The head-office report form: one panel per cross-branch report, of which it shows the one that
// serves the report code its opener put into pstr_bbdm. 生成 asks the server to rebuild the report
// (for the user's unit, the picked unit or every unit), 查询 reads the report table, 打印 prints
// the grid, "Excel" exports it and 删除 removes one report row.
#include <QDialog>
#include <QHash>

#include "zgspanels.h"

class QCheckBox;
class QLineEdit;

namespace qrn::client {

class ClientDataSet;
class ReportPanel;

class Tfrmqrnreportzgs : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnreportzgs(QWidget* parent = nullptr);
    ~Tfrmqrnreportzgs() override;

    // The opening steps for the report code in pstr_bbdm (run by the first show).
    void FormShow();
    // The closing steps: footer sums off, the report datasets closed.
    void FormClose();

    ReportPanel* panel(const QString& key) const { return panels_.value(key); }
    // The panel of the report code; nullptr when no panel serves it.
    ReportPanel* current() const { return current_; }

    // 查询, 生成, 打印, Excel and 删除 of the current panel.
    void query();
    void generate();
    void printgrid();
    void excel();
    void deleterow();

    QCheckBox* cb_lhtjbnb = nullptr;        // 年报汇总
    QCheckBox* cb_xjxslrbspcode = nullptr;  // 代码
    QLineEdit* edit_xjxslrbspcode = nullptr;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

  private:
    void openPanel();
    void setHeadings();
    ClientDataSet* dataset() const;
    ZgsQueryInput queryInput() const;
    QString oneUnit() const;
    void runUnits(const QStringList& units, const QString& bz);

    QHash<QString, ReportPanel*> panels_;
    ReportPanel* current_ = nullptr;
    const ZgsPanelDef* def_ = nullptr;
    QString code_;
    bool shown_ = false;
};

// Sets the report code and title in pstr_bbdm, shows the form modally with the title as caption.
void openreportzgs(const QString& code, const QString& title, QWidget* parent = nullptr);

}  // namespace qrn::client
