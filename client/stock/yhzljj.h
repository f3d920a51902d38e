#pragma once
// A customer's lent goods and the brands beyond his five brand slots, with his own prices and the
// filter changes of lent machines (QRNYHZLJJ of the current customer of CdsQrnyhzl and the
// user's unit, through the data module's set CdsQrnyhzljj).
#include <QDialog>
#include <QHash>

class QComboBox;
class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class FieldBinder;

class Tfrmyhzljj : public QDialog {
    Q_OBJECT
  public:
    // kind: the kind word new rows take (JJBZ).
    explicit Tfrmyhzljj(const QString& kind, QWidget* parent = nullptr);

    void FormShow();
    QWidget* editor(const QString& column) const { return editors_.value(column); }
    grid::QrnGrid* DBG_yhzljj;
    QPushButton *btnyhzljjadd, *btnyhzljjdel, *btnyhzljjsave, *btnyhzljjprint, *btnyhzljjexit;
    void btnyhzljjaddClick();
    void btnyhzljjdelClick();
    void btnyhzljjsaveClick();
    void btnyhzljjprintClick();

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void takename();
    QString kind_;
    FieldBinder* binder_;
    QHash<QString, QWidget*> editors_;
    bool shown_ = false;
};

// Opens the form modally for the current customer with the caption and the kind word of new rows.
void showyhzljj(const QString& caption, const QString& kind, QWidget* parent = nullptr);

}  // namespace qrn::client
