#pragma once
// The master-data form of several modes, chosen by the mode code in pstr_bbdm: the goods
// ("wzzdmodel"), the staff of the user's unit ("ygzl"), the units ("dw") and the unit choice of a
// new card number ("glhhdw").
#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class FieldBinder;

class Tfrmwzzdmodel : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmwzzdmodel(QWidget* parent = nullptr);
    ~Tfrmwzzdmodel() override;

    void FormShow();
    QString mode;

    // Goods.
    QWidget* pan_wzzdmodel;
    QWidget* pan_search;
    QRadioButton *rb_lb, *rb_spname, *rb_spcode;
    QComboBox* cb_lb;
    QLineEdit *edit_spname, *edit_spcode;
    QCheckBox *cb_fd, *cb_zgs, *cb_sc;
    grid::QrnGrid* DBG_wzzdmodel;
    QPushButton *btnwzzdmodelcx, *btnwzzdmodeladd, *btnwzzdmodeldel, *btnwzzdmodelsave, *btnwzzdmodelprint,
        *btnwzzdmodelexcel, *btnwzzdmodelfy, *btnwzzdmodelbt, *btnwzzdmodelbom;
    void btnwzzdmodelcxClick();
    void btnwzzdmodeladdClick();
    void btnwzzdmodeldelClick();
    void btnwzzdmodelsaveClick();
    void btnwzzdmodelprintClick();
    void btnwzzdmodelexcelClick();
    void btnwzzdmodelfyClick();
    void btnwzzdmodelbtClick();
    void btnwzzdmodelbomClick();
    // Enter in the goods grid: the unit by the code, then the next row.
    void DBG_wzzdmodelEnter();
    // Shows the report-slot columns of the ticked groups only.
    void applyreportgroups();
    void readgridcol();
    void writegridcol();

    // Staff.
    QWidget* pan_ygzl;
    grid::QrnGrid* DBG_ygzl;
    QPushButton *btnygzladd, *btnygzldelete, *btnygzlsave, *btnygzlprint, *btnygzlexcel, *btnygzlexit,
        *btnygzldb, *btnygzlnodb, *btnygzlright;
    QWidget* editor(const QString& column) const { return editors_.value(column); }
    QLabel* label(const QString& column) const { return labels_.value(column); }
    void btnygzladdClick();
    void btnygzldeleteClick();
    void btnygzlsaveClick();
    void btnygzlprintClick();
    void btnygzldbClick();
    void btnygzlnodbClick();
    void btnygzlrightClick();
    // Ctrl+Enter in the box of a column: the staff of every unit that match it.
    void searchstaff(const QString& column);

    // Units.
    QWidget* pan_xtcs;
    grid::QrnGrid* DBG_xtcs;
    QPushButton *btnxtcsadd, *btnxtcsdel, *btnxtcssave, *btnxtcsexit, *btnxtcsok;
    void btnxtcsaddClick();
    void btnxtcsdelClick();
    void btnxtcsexitClick();

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void buildGoods();
    void buildStaff();
    void buildUnits();
    void placeForm(int width);
    QHash<QString, QWidget*> editors_;
    QHash<QString, QLabel*> labels_;
    FieldBinder* staffBinder_ = nullptr;
    // Initial passwords of staff rows added but not yet saved, by XH; the server stores them after
    // the rows are saved.
    QHash<double, QString> newPasswords_;
    bool shown_ = false;
    bool closed_ = false;
};

// Openers: each puts the mode into pstr_bbdm and shows the form modally with the caption.
void showwzzdmodel(const QString& mode, const QString& caption, QWidget* parent = nullptr);

}  // namespace qrn::client
