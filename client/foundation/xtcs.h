#pragma once
// The system-parameter form: one panel per maintenance function, chosen by the function code the
// opener puts into pstr_bbdm (modipassword, backup, djbh, glhh, jydata, skins, ycxz, xtcsbz,
// fetion, delzl, dataupgrate, dataconvert).
#include <QDialog>
#include <QList>

#include "rowtable.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class Tfrmxtcs : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmxtcs(QWidget* parent = nullptr);
    ~Tfrmxtcs() override;

    // The panel shown for the function code, nullptr for none.
    QWidget* shownPanel() const;

    void edit_renewpassEnter();
    void btnpasswordsaveClick();
    void bsSkinButton7Click();
    void btnbfClick();
    void btndjbhokClick();
    void btnglhhokClick();
    void BitBtn1Click();
    void bsSkinComboBox1Change();
    void bsSkinButton1Click();
    void bsSkinButton3Click();
    void bsSkinButton5Click();
    void BitBtn7Click();
    // 数据升级: load the older rows of the ticked kind, take them over, keep a grid edit.
    void bntdataupgraterefreshClick();
    void bntdataupgratestartClick();
    void BitBtn5Click();
    // 数据转换: pick a dBase table or a workbook, import its rows as customers.
    void BitBtn9Click();
    void BitBtn11Click();
    void BitBtn10Click();
    // Stops a running import after the batch it is saving.
    void btnconvertstopClick();
    // Reads the file of a format (an ImportFormat) into the grid, as the pickers do after OK.
    void showConvertFile(const QString& path, int format);

    QWidget *pan_modipassword, *pan_backup, *pan_djbh, *pan_glhh, *pan_jydata, *pan_skins, *pan_ycxz,
        *pan_xtcsbz, *pan_fetion, *pan_delzl, *pan_dataupgrate, *pan_dataconvert;
    QLineEdit *edit_oldpass, *edit_newpass, *edit_renewpass;
    QPushButton *btnpasswordsave, *btnpasswordexit;
    QLineEdit* edit_path;
    QLabel* Label10;
    QPushButton *bsSkinButton7, *btnbf;
    QLineEdit* edit_djbh;
    QPushButton* btndjbhok;
    QLineEdit* edit_glhh;
    QPushButton* btnglhhok;
    QDateEdit* DTP_jydata;
    QComboBox* bsSkinComboBox1;
    QPushButton* bsSkinButton1;
    grid::QrnGrid* DBG_dw;
    QTabWidget* page_xtcsbz;
    QList<QPlainTextEdit*> notes;  // 备注1 .. 备注10
    QPushButton* bsSkinButton3;
    QLineEdit *bde_FETIONHOSTID, *bde_FETIONPASS, *bde_FETIONSENDID;
    QPushButton* bsSkinButton5;
    QList<QCheckBox*> delBoxes;
    QPushButton* BitBtn7;
    grid::QrnGrid* DBG_dataupgrate;
    QRadioButton *rb_ver1, *rb_ver2;
    QCheckBox *cb_bzdm, *cb_yhzl, *cb_ldzl, *cb_ldls;
    QPushButton *bntdataupgraterefresh, *bntdataupgratestart, *BitBtn5;
    QLabel* lab_dataupgrate;  // the counts of the last take-over
    grid::QrnGrid* DBG_dataconvert;
    QRadioButton *rb_dbf, *rb_xls;
    QLineEdit *edit_dbffile, *edit_xlsfile, *edit_sheet, *edit_dh, *edit_hs;
    QPushButton *BitBtn9, *BitBtn11, *BitBtn10;
    // The code page of a dBase table that names none (local setting "dBase代码页").
    QComboBox* cb_dbfcodepage;
    QProgressBar* pb_dataconvert;
    QPushButton* btnconvertstop;
    QLabel* lab_dataconvert;  // the counts of the last import, or why it stopped

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void buildPanels();
    QWidget* buildDataUpgrate();
    QWidget* buildDataConvert();
    // The source rows in the grid; format is an ImportFormat, -1 for none.
    void showConvertTable(const sheet::RowTable& t, int format);
    void convertFault(const QString& error);
    // Picks a file for box and shows its rows; format is the ImportFormat that reads it.
    void openConvertFile(QLineEdit* box, const QString& filter, int format);
    // The checks of the password boxes, with their message and focus; true when they agree.
    bool passwordBoxesAgree();
    void loadNotes();
    void storeNotes();
    QString mode_;
    QStandardItemModel* oldModel_ = nullptr;  // the older rows, edits kept here only
    QStringList oldColumns_;
    bool oldCustomers_ = false;  // the grid holds customers (else goods or nothing)
    class ConvertModel* convertModel_ = nullptr;  // holds the rows of the open file
    int convertFormat_ = -1;  // the ImportFormat of the open file's rows, -1 when no file is open
    QString convertPath_;
    QString convertCodePage_;  // how the open dBase table was decoded
    bool convertStop_ = false;
    bool converting_ = false;
};

}  // namespace qrn::client
