#pragma once
// The works' bucket-return desk: a vehicle, one of its trips, the trip's unposted barrel-water
// deliveries and the returned-bucket lines recorded per delivery note (or per customer), printed
// and posted with the whole trip.
#include <QDialog>
#include <QVector>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClientDataSet;

// One returned-bucket line pre-filled from the deliveries of one delivery note and product.
struct ReturnGroup {
    QString djhm, spcode, spname;
    QVariant hh, dh, glhh, mc, dz, sphmfrom, sphmto, xdhm, dhhm, jydata;
    double sl = 0;
};

// The delivery lines grouped by DJHM and SPCODE in the order they come: the lowest SPNAME, the
// highest of the other fields, the sum of SL.
QVector<ReturnGroup> groupdeliveries(const ClientDataSet& deliveries);

// One statement that stores every row of a pre-filled return list, and only while the trip
// (vehicle, trip number) has no returned-bucket line yet, of whatever station or posting state:
// of two stations saving the same trip, exactly one gets its lines in.
QString prefillinsert(const ClientDataSet& rows, const QString& vehicle, const QString& trip);

class Tfrmxszlsd : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmxszlsd(QWidget* parent = nullptr);
    ~Tfrmxszlsd() override;

    void FormShow();

    // The handlers (also called by tests).
    void DBG_cphCellClick();
    void DBG_ddCellClick();
    void DBG_YhzlCellClick();
    void btnfhrefreshClick();
    void btnyhzlcxClick();
    void btnxdaddClick();
    bool btnxdsaveClick();
    void btnxszldeleteClick();
    void btnxdprintClick();
    void bsSkinButton2Click();
    void btnxdxdClick();

    grid::QrnGrid *DBG_cph, *DBG_dd, *DBG_qrnldzl, *DBG_Yhzl, *DBG_Ldzllist;
    QCheckBox *cb_kdrq, *cb_htdate, *cb_djhm, *cb_glhh;
    QDateEdit *DTP_qrnldzl_from, *DTP_qrnldzl_to, *DTP_htdate_from;
    QLineEdit *edit_djhm, *edit_glhh, *edit_mc;
    QPushButton *btnfhrefresh, *btnyhzlcx, *btnxdadd, *btnxdsave, *btnxszldelete, *btnxdprint, *bsSkinButton2,
        *btnxdxd, *btnxszlxdexit;
    QMenu* pm_dlsz;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void FormClose();
    void buildGrids();
    void openReturns(const QString& where, const QVariantMap& params);
    void openDeliveries(const QString& where, const QVariantMap& params);
    void appendReturn(const ReturnGroup& g);
    void focusQuantity(int row);
    // Applies the return list; a pre-filled list goes in through prefillinsert. False when the
    // save was refused, or (the trip read again, with the other station's lines) when another
    // station stored returns of the trip first.
    bool savereturns();
    QVariantMap prefilled_;  // the trip (v, t) whose unsaved return lines the list proposes
    bool shown_ = false;
    bool closed_ = false;
};

// Opens the desk modally with its caption ("回单" when empty) and frees it.
void showxszlsd(const QString& caption = {}, QWidget* parent = nullptr);

}  // namespace qrn::client
