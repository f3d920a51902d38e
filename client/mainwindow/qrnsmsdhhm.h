#pragma once
// Tfrmqrnsmsdhhm "发送短信": one text message to one number; the form stays open for the next.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace qrn::client {

class Tfrmqrnsmsdhhm : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnsmsdhhm(QWidget* parent = nullptr);
    void FormShow();
    void btnsendmsgClick();
    void N24Click() { close(); }

    QTextEdit* RecvEdit1;
    QLineEdit* edit_phone;
    QPushButton* btnsendmsg;

  protected:
    void showEvent(QShowEvent* e) override;
};

// Creates the form for the number, shows it modally and frees it.
void showqrnsmsdhhm(const QString& number, QWidget* parent = nullptr);

}  // namespace qrn::client
