#pragma once
// The administrator-password prompt shown before locked or receipt rows are changed.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qrn::client {

inline const QString kWrongAdminPassword = QStringLiteral("管理员密码错误,不能修改资料!");
inline const QString kWrongAdminCaption = QStringLiteral("修改提示");

class Tfrmmodiqrnpassword : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmmodiqrnpassword(QWidget* parent = nullptr);
    // OK or Enter: 1 when an administrator's password was typed, else the question box and 0.
    void btnokClick();

    QLineEdit* ed_password;
    QPushButton* btnok;
    int modipassbz = 0;
};

}  // namespace qrn::client
