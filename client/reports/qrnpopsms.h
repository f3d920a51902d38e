#pragma once
// The order-received notice: shows who forwarded an order, prints it and records that this
// station received it.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace qrn::client {

class Tfrmqrnpopsms : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnpopsms(QWidget* parent = nullptr);
    ~Tfrmqrnpopsms() override;

    QTextEdit* RecvEdit1;
    QLineEdit *edit_xh, *edit_hh, *edit_glhh, *edit_djhm;
    QPushButton *btnpopmsgprint, *btnsd;

    void btnpopmsgprintClick();  // "打印"
    void btnsdClick();           // "收到"
    // True once an action asked the notice to close.
    bool closing() const { return closing_; }

  private:
    void finish();
    bool closing_ = false;
};

}  // namespace qrn::client
