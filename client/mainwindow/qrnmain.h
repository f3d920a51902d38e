#pragma once
// The main window: its creation (data module, message window, login), the start-up when it is
// first shown, the shop and works interfaces, the unit switch, the grid layouts, the order desk
// and the call list with the caller display, and the shutdown. The desk's and the call handler's
// work lives in OrderDesk and CallHandler; the window shows what they leave in the datasets.
#include <QMainWindow>
#include <memory>

#include "callhandler.h"
#include "deskview.h"
#include "orderdesk.h"
#include "skins.h"
#include "statusbitmaps.h"

class QAction;
class QKeyEvent;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QDateEdit;
class QTextEdit;
class QListWidget;

namespace qrn::callerid {
class CallerIdPaths;
}
namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class Assistant;
class ClientDataSet;
class MainCommands;
class Reminders;
class StationMessages;
class FormMessenger;
class Tfrmlogin;
class Tfrmmessage;
class Tfrmqrndm;

class Tfrmqrnmain : public QMainWindow, public DeskView {
    Q_OBJECT
  public:
    explicit Tfrmqrnmain(QWidget* parent = nullptr);
    ~Tfrmqrnmain() override;

    // The creation steps up to and including the login. False when the login failed: the window
    // is closed, the connection dropped and the end of the program requested.
    bool FormCreate();
    // The start-up; returns at once once the window was shown by it (mainshown 1).
    void FormShow();
    // The shutdown: timers, datasets, the caller-ID path, then the connection, then the layouts.
    void closemain();
    // A data module of the caller's (tests); the window then does not create its own.
    void useDataModule(Tfrmqrndm* dm);

    void setunitui(const QString& unit);
    // The unit box's close-up with the unit of the picked row.
    void DBL_xtcsCloseUp(const QString& pickedUnit);
    bool loadgridcol();
    bool savegridcol();
    void saveviewstate();

    // Window commands: the tray and its menu, the full-panel view, the help line, the panel
    // toggle, the hidden tools, the reconnect and the seat button.
    void pop_minClick();
    void pop_maxClick();
    void pop_mpClick();
    void N17Click();
    void ahmmx1Click();
    void togglehiddentools();
    void N25Click();
    void btntelonlineClick();
    // Before the tray's menu opens: its window items shown, the customer-grid items hidden.
    void TrayIcon1PopupMenu();
    // The tray icon with the program icon, when the desktop has a tray (FormCreate, after login).
    void buildTray();

    // 来电调试 shows the caller-ID device log (reopening a closed serial or modem path), 来电解调
    // hides and clears it.
    void qrnmain_help6Click();
    void qrnmain_help7Click();
    QListWidget* ListBox1;

    // Commands.
    void btnsearchokClick();
    void btnsearchClick();
    void btnqrnmainrefreshyhzlClick();
    void qrnmain_file21Click() { calls_->simulateCall(); }
    void setshopmode(const QString& mode);
    void setfactorymode(const QString& mode);

    Tfrmqrndm* dataModule() const { return dm_; }
    Tfrmmessage* frmmessage() const { return message_; }
    Tfrmlogin* frmlogin() const { return login_; }
    OrderDesk& desk() { return *desk_; }
    // The menus, tool bars, navigation labels and function keys (maincommands.h).
    MainCommands& commands() { return *commands_; }
    CallHandler& calls() { return *calls_; }
    callerid::CallerIdPaths* callerIdPaths() const { return paths_; }
    QLabel* statusPanel(int i) const { return panels_[i]; }
    // The status bar's panel of the cached customer index (StatusBar1_index).
    QLabel* indexPanel() const { return indexPanel_; }

    // DeskView.
    void showCaller(const QString& number, bool known) override;
    void raiseWindow() override;
    void trayBalloon(const QString& title, const QString& text, int seconds) override;
    void showCallCount(int count) override;
    QDate callListDay() const override;
    bool orderPageShown() const override;
    QString activeTab() const override;
    bool historyRowSelected() const override;
    bool postedRowsShown() const override;
    QString pressedTool() const override;
    void showWalkIn(bool walkIn) override;
    void maskAmounts(bool mask) override;
    void setDebt(const QString& text) override;
    void showCustomerCount(int count) override;
    void focusSearch() override;
    void focusCustomerGrid() override;
    void setForwardText(const QString& text) override;
    void showIndexProgress(qint64 rows, bool done) override;
    bool modalShowing() const override;

    QSystemTrayIcon* TrayIcon1 = nullptr;
    QTimer *timeworkxj, *timeworkls, *timeworkdo, *timeworkqk, *timcomm, *timusb, *timquanovausb, *timemsg;
    QTimer *timerzbz0, *timubox, *timswind, *timtma4, *timgxusb;
    QMenu *qrnmain_file, *qrnmain_help, *qrnmain_other, *qrnmain_fxbb, *pop_minmax;
    QAction *N25, *qrnmain_exit, *qrnmain_help1, *qrnmain_help3, *qrnmain_help4, *qrnmain_help10, *N26;
    QAction *pop_exit, *pop_about, *pop_minmaxsep1, *pop_minmaxsep2, *pop_min, *pop_max, *pop_minmaxmap,
        *pop_minmaxmsg, *pop_fkfsqk, *pop_fkfsyj;
    QAction *pop_mp, *N14, *N16, *N17;
    QWidget* pal_yhzl;
    QSplitter* spl_yhzl;  // in pal_yhzl: the search panel beside the customer's tabs
    QLabel* StatusBar2;
    QPushButton* btntelonline;
    QStackedWidget* Notebook1;
    QLabel *lab_wait, *lab_dhhm, *lab_cs, *qrnyhzl_hs, *LL_QK, *ahmmx1;
    QLineEdit *Edit1, *edit_spcode;
    QComboBox *ComboBox1, *DBL_xtcs;
    QCheckBox *cb_rzbz, *cb_sptm;
    QTabWidget *bsSkinPageControl1, *pagecontrol_ldls;
    QWidget* tab_gndh;  // 功能导航, beside the call list
    QWidget *tab_ldzl, *tab_lshz, *tab_spmx, *tab_brxd, *tab_brtj, *tab_brsz, *tab_ldls;
    QWidget *pan_yhzl, *pal_pop, *Pan_DBG_ldls, *Pan_DBG_ldlscs, *pan_ldzladddelechange;
    grid::QrnGrid *DBG_Yhzl, *DBG_ldls, *DBG_ldlscs, *DBG_Ldzl, *DBG_qrnjylxhz, *DBG_qrnjylxhzlist, *DBG_pc,
        *DBG_ldzlhz, *DBG_ldzlhzlist, *DBG_kccx, *DBG_xjrbb;
    QToolBar *CoolBar_sd, *CoolBar_sc;
    QPushButton *btnqrnmainaddyhzl, *btnqrnmainaddcjzl, *btnqrnmainchangeyhzl, *btnqrnmaindeleteyhzl,
        *btnqrnmainrefreshyhzl, *btnsearch, *btnsearchok, *btnqrnmainaddxszl, *btnqrnmainchangexszl,
        *btnqrnmaindeletexszl, *btnqrnmainfkfsxszl, *btnqrnmainhdxszl;
    QDateEdit *DTP_ldls_from, *DTP_jrxd_from, *DTP_kccx_from, *DTP_xjrbb_from;
    QTextEdit* SendMsgToClient;

    // The call list's commands, the balance panel, the map and the today tabs (qrnmain_commands.cpp).
    void DBG_ldlsDblClick();
    void bsSkinPageControl1Change();
    void bsSkinButton1Click();
    void DBG_ldzlhzCellClick();
    void btnwzzdrefreshClick();
    void btnxjrbbcxClick();
    QMenu* pop_dhhmrefresh;
    QAction *pop_refresh, *pop_pastedhhm, *pop_play, *pop_stop, *setsc, *setwr, *setqx, *F8pastedhhm,
        *pop_dial;
    QCheckBox *CB_ldzlrzcxxtcs, *cb_ldzlcxrz_jsr, *rb_wzzd_spcode;
    QComboBox *bsSkinDBLookupComboBox1, *wwDBLookupCombo2;
    QLineEdit* cb_wzzd_spcode_edit;
    QLabel *lab_dccsmx, *dbl_pp1, *dbl_pp2;
    QPushButton *bsSkinButton1, *btnwzzdrefresh, *btnxjrbbcx;

    // The tab 内部信息 and the station messages (qrnmain_msg.cpp).
    void btnsendmsgClick();
    void DBG_ygzlDblClick();
    void LB_ygzlDblClick();
    void bsSkinButton2Click();
    void bsSkinButton3Click();
    void MenuItem1Click();
    void pop_sendsmsClick();
    void pop_minmaxmsgClick();
    void setshzt(ClientDataSet& set, const QString& djlxsm, const QString& status, int code);
    Reminders& reminders() { return *reminders_; }
    StationMessages& stationMessages() { return *msgs_; }
    QWidget* tab_nbxx;
    grid::QrnGrid* DBG_ygzl;
    QListWidget* LB_ygzl;
    QTextEdit *sendmsg, *frommsg;
    QPushButton *btnsendmsg, *bsSkinButton2, *bsSkinButton3;
    QDateEdit* DTP_msg_from;
    QMenu* pop_frommsg;
    QAction *MenuItem1, *pop_sendsms;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void buildDesk();
    QWidget* buildSearchPanel();
    QWidget* buildTabs();
    QWidget* buildCallList();
    void buildToolBars();
    void buildTodayTabs();
    void buildCallCommands();
    void buildMenus();
    // Start-up steps after the order desk is loaded: the day lock, the assistant, the birthday
    // prompt and the reminder and message timers.
    void autolockday();
    void showAssistant();
    void birthdayPrompt();
    void startTimers();
    void wireDesk();
    // The history's returned-bucket columns for the mode, its column rights, the focus on the search.
    void showReturnColumns();
    void buildMsgTab();
    void wireMessages();
    void startMessages();
    bool sendKeyFilter(QObject* o, QEvent* e);
    bool deskKeyFilter(QObject* o, QEvent* e);
    void bindDataSets();
    void openCallerId();
    QList<grid::QrnGrid*> layoutGrids() const;
    void pressTool(const QString& tool);

    std::unique_ptr<Tfrmqrndm> ownDm_;
    QObject* deskHook_ = nullptr;
    Tfrmqrndm* dm_ = nullptr;
    std::unique_ptr<FormMessenger> messenger_;
    std::unique_ptr<OrderDesk> desk_;
    std::unique_ptr<CallHandler> calls_;
    callerid::CallerIdPaths* paths_ = nullptr;
    Tfrmmessage* message_ = nullptr;
    Tfrmlogin* login_ = nullptr;
    QLabel* panels_[3] = {};
    QLabel* indexPanel_ = nullptr;
    QList<QToolButton*> tools_;
    QList<QPair<QLabel*, QString>> balanceBoxes_;  // box of the balance panel, field it shows
    std::unique_ptr<Assistant> assistant_;
    MainCommands* commands_ = nullptr;
    std::unique_ptr<Reminders> reminders_;
    std::unique_ptr<StationMessages> msgs_;
    StatusBitmaps statusBitmaps_;
    QString unitBefore_;
};

// The online mark of a staff row: image 0 for DMONLINE 1, else (empty too) image 1.
QPixmap onlinePicture(const StatusBitmaps& b, const QVariant& dmonline);

// Heights of the customer panel pal_yhzl: as designed, and in the full-panel view (满屏) with
// and without the help line.
inline constexpr int kCustomerPanelHeight = 250;
inline constexpr int kFullPanelHeight = 570;
inline constexpr int kFullPanelHeightWithHelp = 550;
// The help line StatusBar2: the function keys of the main window.
inline const QString kHelpLine = QStringLiteral(
    "F1:显示帮助  F2:入账查询  F3:日报查询  F4:窗口最小  F5:刷新来电  F6:满屏转换  F8:粘贴电话  "
    "F9:修改客户  F10:增加客户  F11:修改交易  F12:增加交易  Esc:退出系统");
inline const QString kReconnectMessage =
    QStringLiteral("套接字错误,系统尝试重新连接系统,可能需要较长时间...");
inline const QString kQuitQuestion = QStringLiteral("真的退出吗?选择'是(Y)'退出,选择'否(N)'最小化");

// The caption of the main window for a unit name.
QString mainCaption(const QString& unitName);

}  // namespace qrn::client
