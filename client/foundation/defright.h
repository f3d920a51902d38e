#pragma once
// The rights editor: the staff list on the left, the rows of the right on the right, and the
// buttons that grant (">", ">>"), remove ("<", "<<"), save and leave.
#include <QDialog>

#include "rightsmodel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class Tfrmdefright : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdefright(QWidget* parent = nullptr);
    ~Tfrmdefright() override;
    void whichone(const QString& menuid, const QString& gridName, const QString& position,
                  const QString& field, const QString& mode);
    DefRight& model() { return model_; }

    grid::QrnGrid* DBGrid3;
    grid::QrnGrid* DBGrid2;
    QCheckBox* cb_rzdwselectcd;
    QComboBox* DBL_rzxtcscd;
    QLabel* lab_userright;
    QPushButton* btnright;
    QPushButton* btnallright;
    QPushButton* btnleft;
    QPushButton* btnallleft;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void unitClosed();
    DefRight model_;
};

}  // namespace qrn::client
