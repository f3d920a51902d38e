#pragma once
// The schedule form "日常业务": to-do items with a due date, a time and a note, attached to
// customers found in the main window's customer index.
#include <QDialog>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

struct DeskCondition;
class FieldBinder;

class Tfrmqrnwork : public QDialog {
    Q_OBJECT
  public:
    // cxyhzl fills the customer index by a condition (the main window's customer search).
    explicit Tfrmqrnwork(std::function<void(const DeskCondition&)> cxyhzl, QWidget* parent = nullptr);
    ~Tfrmqrnwork() override;

    void FormShow();

    QCheckBox *cb_glhh, *cb_mc, *cb_dz;
    QLineEdit *ed_glhh, *ed_mc, *ed_dz;
    QPushButton *btnyhzlcx, *btnoasingal, *btnoacancelsingal, *btnsmssave, *btnldzlcxrzcx;
    QCheckBox* cb_jydata;  // "安排日期:"
    QDateEdit *DTP_jydata, *DTP_xddata;
    QTimeEdit* DTP_tim;
    QCheckBox *cb_done, *cb_open;  // "已处理", "未处理"
    QLineEdit* edit_interval;
    QPlainTextEdit* memo_bz;
    grid::QrnGrid *DBG_Yhzl, *DBG_Ldzl;

    void btnyhzlcxClick();
    void btnoasingalClick();
    void btnoacancelsingalClick();
    void btnsmssaveClick();
    void btnldzlcxrzcxClick();
    // The reminder interval in minutes as typed.
    int interval() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    std::function<void(const DeskCondition&)> cxyhzl_;
    FieldBinder* binder_ = nullptr;
    bool shown_ = false;
    bool closed_ = false;
};

}  // namespace qrn::client
