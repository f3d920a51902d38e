#pragma once
// The code-table maintenance form: one category of QRNBZDM at a time in the data module's code
// set, the category being the mode in pstr_bbdm (every mode beginning "SMS" works on "SMS"). An
// empty category gets its default rows first; mode "SMSSELECT" picks an SMS phrase.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class Tfrmbzdmwh : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmbzdmwh(QWidget* parent = nullptr);

    void FormShow();
    QString mode;
    QString category;
    grid::QrnGrid* DBG_other;
    QListWidget* LB_sm;
    QPushButton *btnbzdmadd, *btnbzdmdel, *btnbzdmsave, *SpeedButton5, *btnldzlcxrzexcel;
    void btnbzdmaddClick();
    void btnbzdmdelClick();
    void btnbzdmsaveClick();
    void LB_smClick(const QString& item);
    void DBG_otherDblClick();
    // One default row: its name and note join the pick lists (not for SMS); with flag 1 it is
    // written through exesql.
    void insertjylx(const QString& qybz, const QString& fieldname, int flag, int bh, const QString& dm,
                    const QString& bm, const QString& sm, const QString& bz, double dj, double sstc);
    QStringList smPicks, bzPicks;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void fillGroups();
    void setPickLists();
    bool shown_ = false;
    bool closed_ = false;
};

// The insert of one default code row (DM kept as it is, the other texts trimmed and quoted).
QString bzdmInsertSql(qint64 xh, int bh, const QString& dm, const QString& bm, const QString& sm, const QString& bz,
                      const QString& fieldname, const QString& qybz, double dj, double sstc);

// Opens the form modally in the mode of pstr_bbdm with the caption (the code-table opener of
// showbzdm).
void showbzdmwh(const QString& caption, QWidget* parent = nullptr);

}  // namespace qrn::client
