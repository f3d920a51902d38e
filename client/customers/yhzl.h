#pragma once
// The customer card: one row of QRNYHZL in CdsQrnyhzl, every control bound to it; saving with its
// warnings, new customers with their card numbers, browsing the desk's customer index, deleting,
// printing and the balance-detail lists. Tfrmqrnpop is its read-only copy shown on a call.
#include <QDialog>
#include <QMap>

class QLabel;
class QPushButton;

namespace qrn::client {

class FieldBinder;

class Tfrmqrnyhzl : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnyhzl(QWidget* parent = nullptr);
    ~Tfrmqrnyhzl() override;

    void FormShow();
    void btnyhzlsaveClick();
    void btnyhzladdClick();
    void btnqrnmaindeleteyhzlClick();
    void btnqrnmainprintyhzlClick();
    void btnyhzlpriorClick();
    void btnyhzlnextClick();
    void pastedhhmClick();
    // The editor of a column (its objectName is "qrnyhzl_" + the column in lower case).
    QWidget* editor(const QString& column) const { return editors_.value(column); }

    QPushButton *btnyhzlsave, *btnyhzladd, *btnqrnmaindeleteyhzl, *btnqrnmainprintyhzl, *btnyhzlprior,
        *btnyhzlnext, *SpeedButton2;
    QLabel* ahmmx1;
    bool saved = false;  // the card's save mark

  protected:
    void closeEvent(QCloseEvent* e) override;
    // Esc ends the dialog without a close event: the same closing steps.
    void done(int r) override;
    void showEvent(QShowEvent* e) override;

  private:
    void browse(int step);
    void closesteps();
    FieldBinder* bind_;
    QMap<QString, QWidget*> editors_;
    QMap<QString, QLabel*> labels_;
    bool shown_ = false;
    bool closed_ = false;
};

class Tfrmqrnpop : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnpop(QWidget* parent = nullptr);
    QWidget* editor(const QString& column) const { return editors_.value(column); }

  protected:
    void closeEvent(QCloseEvent* e) override;
    // Esc ends the dialog without a close event: the same closing steps.
    void done(int r) override;

  private:
    QMap<QString, QWidget*> editors_;
};

}  // namespace qrn::client
