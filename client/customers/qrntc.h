#pragma once
// Packages (QRNTC): the maintenance form Tfrmqrntc over CdsQrntc, and the expansion of a package
// line of the open document into one document line per package line.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

// The transaction type of a package line: kind "买" or "送", product code, setting 有无水票.
QString tclinetype(const QString& kind, const QString& spcode, const QString& ywsp);

// Replaces the document's current line (a 套餐 line of package tcbh, quantity sl) by the lines
// of the package, each saved; a package without lines writes nothing. The lines are numbered in
// BH order; the first one overwrites the package line.
void expandtc(const QString& glhh, const QString& hh, const QString& mc, const QString& fkfs,
              const QString& tcbh, double sl);

class Tfrmqrntc : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrntc(QWidget* parent = nullptr);

    void FormShow();
    QLineEdit* edit_tcbh;
    QRadioButton* rb_tcbh;
    grid::QrnGrid* DBG_qrntc;
    QPushButton *btnqrntccx, *btnqrntcadd, *btnqrntcdel, *btnqrntcsave, *btnqrntcprint, *btnqrntcexit;
    void btnqrntccxClick();
    void btnqrntcaddClick();
    void btnqrntcdelClick();
    void btnqrntcsaveClick();
    void btnqrntcprintClick();
    // Enter in the grid: the checks of the column the cursor is in, then the next cell.
    void DBG_qrntcEnter();

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // The closing steps, once.
    void FormClose();
    void focusColumn(const QString& field, bool openList);
    bool shown_ = false;
    bool closed_ = false;
};

// The package form, modal, captioned "套餐录入".
void showqrntc(QWidget* parent = nullptr);

}  // namespace qrn::client
