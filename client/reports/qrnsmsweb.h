#pragma once
// The web SMS console "短信群发": recipients from the customer master, the queue of text and voice
// messages with its batch sends and receipt check, single sends, faxes, net-phone calls and the
// account, all through the program's SMS object.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class ClickLabel;
class SmsObject;

class Tfrmqrnsmsweb : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnsmsweb(QWidget* parent = nullptr);
    ~Tfrmqrnsmsweb() override;

    void FormShow();
    // Closes the queue and the customer list and writes the local settings back (once).
    void FormClose();

    // Recipients.
    QCheckBox *cb_dw, *cb_all, *cb_glhh, *cb_sjhm, *cb_dz, *cb_dy, *cb_srrq, *cb_vip, *cb_ls;
    QComboBox *DBL_xtcs, *DBL_dy, *cb_vipbz, *cb_lsfs;
    QLineEdit *ed_glhh, *ed_sjhm, *ed_dz, *ed_srrq, *ed_lsts;
    QPushButton *btnyhzlcx, *btnyhzlexcel;
    grid::QrnGrid* DBG_Yhzl;
    // Queue.
    QPushButton *btnoasingal, *btnoaall, *btnoacancelsingal, *btnoacancelaoo, *btnldzlcxrzcx;
    QCheckBox *cb_smsdate, *cb_df, *cb_cw, *cb_cg, *cb_jscg, *cb_jssb;
    QDateEdit *DTP_from, *DTP_to;
    grid::QrnGrid* DBG_Ldzl;
    // Compose.
    QTabWidget* cxPageControl1;
    QPlainTextEdit *mem_sms, *mem_record, *mem_code;
    ClickLabel *Label6, *Label2;
    QLabel *lab_zs, *lab_device;
    QCheckBox* cb_single;
    QLineEdit *ed_phone1, *ed_phone2, *ed_phone3, *ed_kfdh, *ed_wavfile;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QPushButton *btnsendsms, *btnsendvoice, *bt8, *btnwavtest;
    // A batch's row, and its stop.
    QProgressBar* pb_send;
    QPushButton* btnsendstop;
    // Account and state.
    QLineEdit *ed_uid, *ed_pwd, *ed_newpwd, *ed_state;
    QPushButton *Button1, *Button4, *BitBtn4;
    QGroupBox* GroupBox5;
    QWidget* pan_state;
    // Fax and net phone.
    QLineEdit *ed_faxno, *ed_faxto, *ed_subject, *ed_faxfile, *ed_hostcall, *ed_caller;
    QPushButton *btnsendfax, *BitBtn2, *Button3, *btntel;

    void btnyhzlcxClick();
    void btnyhzlexcelClick();
    void DBG_YhzlCellClick();
    void btnoasingalClick();
    void btnoaallClick();
    void btnoacancelsingalClick();
    void btnoacancelaooClick();
    void btnldzlcxrzcxClick();
    void cb_smsdateClick();
    void btnsendsmsClick();
    void btnsendvoiceClick();
    void btnsendfaxClick();
    void btntelClick();
    void Button1Click();
    void Button4Click();
    void BitBtn4Click();
    void Label6Click();
    void mem_smsChange();
    void cxPageControl1Change();
    void GroupBox5DblClick();
    void RadioButtonClick();
    void bt8Click();
    void btnwavtestClick();
    void Button3Click();
    void Label2Click();
    // The voice mode "1", "2" or "3".
    QString voicemode() const;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    QString getsmsstate();
    // The common checks before a call: false (with the message shown) when it must stop.
    bool precheck(bool deviceTest, const QString& wrongPassword);
    QString uid() const;
    QString pwd() const;
    SmsObject* sms() const;
    void showreply(const QString& reply);
    void refreshhistory();
    QStringList sendStates() const;
    QStringList receiveStates() const;
    // Deletes the current queue row when it is pending, else shows the refusal; true when deleted.
    bool removerow();
    // The four add/remove buttons are on in queue mode on the tab "短信服务" only.
    void setlistmode();
    // A batch over the queue with the button and the queue grid disabled meanwhile.
    void runbatch(QPushButton* button, bool voice, const QString& text,
                  const std::function<QString(const QString&, const QString&)>& send);

    // Runs one call to the SMS object on a thread of its own and waits for it with the window
    // answering (停止 is heard; the console does not close meanwhile).
    QString offthread(const std::function<QString()>& call);

    bool shown_ = false;
    bool closed_ = false;
    bool busy_ = false;
    bool stop_ = false;
};

// Captions the console; a birthday ("mm.dd") unticks "所有", ticks "生日" and fills its box.
void preparesmsweb(Tfrmqrnsmsweb& form, const QString& caption, const QString& birthday);
// The console, modal, with a caption; a birthday ("mm.dd") unticks "所有", ticks "生日" and fills
// its box before the first customer query.
void showqrnsmsweb(const QString& caption, const QString& birthday = {}, QWidget* parent = nullptr);

}  // namespace qrn::client
