#pragma once
// The bill of material of one finished product of a works unit: its materials and the quantity
// of each per unit of product (QRNWZZDMODELBOM, through the data module's BOM set).
#include <QDialog>

class QComboBox;
class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class FieldBinder;

class Tfrmwzzdmodelbom : public QDialog {
    Q_OBJECT
  public:
    Tfrmwzzdmodelbom(const QString& spcode, const QString& spname, QWidget* parent = nullptr);

    void FormShow();
    QComboBox* dbl_spcodebom;  // the material of the current row
    grid::QrnGrid* DBG_wzzdmodelbom;
    QPushButton *btnbomadd, *btnbomdel, *btnbomsave, *btnbomexit;
    void btnbomaddClick();
    void btnbomdelClick();
    void btnbomsaveClick();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    QString spcode_, spname_;
    FieldBinder* binder_;
    bool shown_ = false;
};

// Opens the bill of material of the product modally, captioned code + name + "物料清单".
void showwzzdmodelbom(const QString& spcode, const QString& spname, QWidget* parent = nullptr);

}  // namespace qrn::client
