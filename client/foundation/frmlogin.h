#pragma once
// The login dialog: server address, staff code and password, "记住密码", three attempts a run.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qrn::client {

class Tfrmlogin : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmlogin(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* lab_login1;
    QLabel* lab_login2;
    QLabel* lab_ip;
    QComboBox* ed_ip;
    QLabel* lab_user;
    QLineEdit* ed_user;
    QLabel* lab_password;
    QLineEdit* ed_password;
    QCheckBox* cb_password;
    QLabel* lab_login;
    QPushButton* btnok;
    QPushButton* btncancel;
    QLabel* statuspanel;

    // The OK button's steps (also what Enter in the password box does).
    void btnokClick();

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void setStatus(const QString& text);
};

}  // namespace qrn::client
