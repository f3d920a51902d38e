#pragma once
// The dispatch board of open orders (mode "ldzljd" of the customer list form): the unposted order
// lines of one day in CdsQrnldzlcx, refreshed every 10 minutes; status changes, 回单, 入帐 of the
// selected lines, and 打印 of a dispatch batch with its loading list.
#include <QDate>
#include <QSet>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;

// Shipped kinds of the loading list.
const QStringList& shippedkinds();
// The loading list of the batch rows in set: buckets (codes beginning "1") then, after a line of
// 46 blanks, the other goods, each numbered from 1 with its total line when above 0.
QString loadinglist(const ClientDataSet& batch);

class Tldzljdboard : public QWidget {
    Q_OBJECT
  public:
    explicit Tldzljdboard(QWidget* parent = nullptr);

    // Shows the board: column widths from PCGRIDCOL.INI, the day, the refresh timer.
    void start();
    // On closing: the timer stops and the widths are written.
    void stop();

    QPushButton *btnjdrefresh, *btnjdchange, *btnjdrz, *btnjdprint;
    QCheckBox *cb_ldzldjcx, *cb_qrnmain_ssy, *cb_dwselectcd;
    QDateEdit* DTP_djcx_from;
    QRadioButton *rb_qrnmain_glhh, *rb_qrnmain_jsr, *rb_qrnmain_glhh_mulit, *rb_qrnmain_djhm_mulit;
    QLineEdit* edit_qrnmain_glhh;
    QComboBox *DBLookupComboBox1, *edit_ldzlcxrz_ssy, *DBL_xtcscd;
    QPlainTextEdit *edit_qrnmain_glhh_mulit, *edit_qrnmain_djhm_mulit;
    grid::QrnGrid* DBG_ldzljd;
    QMenu* pop_jd;
    QAction *pop_sd, *pop_sc, *pop_wr, *pop_qx, *pop_line, *pop_bh;
    QTimer* Timer4;

    void btnjdrefreshClick();
    void btnjdchangeClick();
    void btnjdrzClick();
    // design: the template opens in the report designer and nothing is marked.
    void btnjdprintClick(bool design = false);
    // A status item of the pop-up on the current row.
    void setstatus(const QString& djlxsm, const QString& word, int code);

    // The rows selected in the grid, as row numbers of the board.
    QList<int> selectedRows() const;
    // The batch number of the last 打印 (0 before any).
    qint64 lastBatch = 0;
    // The loading list of the last 打印.
    QString lastList;

  private:
    void loadWidths();
    void saveWidths();
};

}  // namespace qrn::client
