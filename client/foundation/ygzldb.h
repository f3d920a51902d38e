#pragma once
// The guarantors of one staff member (YGZL rows of LB 1 carrying the member's code) and the
// small staff picker of the split delivery; both work on the data module's picker set
// CdsQrnygzldb.
#include <QDialog>

class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class Tfrmygzldb : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmygzldb(const QString& dm, QWidget* parent = nullptr);

    void FormShow();
    grid::QrnGrid* DBG_ygzldb;
    QPushButton *btnygzldbadd, *btnygzldbdel, *btnygzldbsave, *btnygzldbprint, *btnygzldbexit;
    void btnygzldbaddClick();
    void btnygzldbdelClick();
    void btnygzldbsaveClick();

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    QString dm_;
    bool shown_ = false;
};

// The guarantors of staff member dm, modal, captioned "担保人资料".
void showygzldb(const QString& dm, QWidget* parent = nullptr);

class Tfrmygzlselect : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmygzlselect(QWidget* parent = nullptr);
    grid::QrnGrid* DBG_ygzlselect;
    QPushButton *btnygzlselectok, *btnygzlselectexit;
};

// The staff picker over the rows the caller put into CdsQrnygzldb, modal with the caption; true
// for "确定", with the set on the chosen row.
bool showygzlselect(const QString& caption, QWidget* parent = nullptr);

}  // namespace qrn::client
