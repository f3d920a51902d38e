#pragma once
// Delivery-slip returns: the day's unposted transaction lines, on which the operator types the
// empty buckets taken back, fills in the default returns, reopens a line's document in the
// document form and posts every listed line.
#include <QDate>
#include <QDialog>
#include <QStringList>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;

// The criteria of the list query.
struct SlipQueryInput {
    bool dayOn = true;
    QDate day;
    enum class By { Card, Number, Cards, Numbers } by = By::Card;
    QString text;       // the card or document number (Card, Number)
    QStringList lines;  // the lines of the multi-line edit (Cards, Numbers)
    QString unit;       // empty: every unit
};

struct SlipQuery {
    QString sql;
    QVariantMap params;
};

// The unposted lines of the day under the filter and the unit, newest first; typed values are
// parameters.
SlipQuery buildslipquery(const SlipQueryInput& in);

// True when a line gets the default return: barrel water (product code "1..."), a delivering
// transaction type, and no first-brand return entered yet.
bool needsdefaultreturn(const QString& spcode, const QString& jylx, double hts);

class Tfrmxszllist : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmxszllist(QWidget* parent = nullptr);
    ~Tfrmxszllist() override;

    void FormShow();

    // The commands (also called by tests).
    void btnjdrefreshClick();
    void btnjdchangeClick();
    void DBG_ldzllistDblClick();
    // Posts every listed line; false when a posting was refused (the lines after it are left).
    bool btnjdrzClick();
    void bsSkinButton1Click();  // 默认回桶
    void btnjdprintClick();     // 打印: the list through the grid print
    void bsSkinButton2Click();  // 保存

    QWidget* pan_ldzljd;
    QPushButton *btnjdrefresh, *btnjdchange, *btnjdrz, *bsSkinButton1, *btnjdprint, *bsSkinButton2,
        *btnxszlxdexit;
    QCheckBox* cb_ldzldjcx;
    QDateEdit* DTP_djcx_from;
    QRadioButton *rb_qrnmain_glhh, *rb_qrnmain_djhm, *rb_qrnmain_glhh_mulit, *rb_qrnmain_djhm_mulit;
    QLineEdit *edit_qrnmain_glhh, *edit_qrnmain_djhm;
    QPlainTextEdit *edit_qrnmain_glhh_mulit, *edit_qrnmain_djhm_mulit;
    QCheckBox* cb_dwselectcd;
    QComboBox* DBL_xtcscd;
    grid::QrnGrid* DBG_ldzllist;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void FormClose();
    SlipQueryInput queryinput() const;
    void reopen();
    bool shown_ = false;
    bool closed_ = false;
};

}  // namespace qrn::client
