#pragma once
// The command surface of the main window built from the command tables (commandtable.h): the
// menus of mainmenusd, the shop and works tool bars, the labels of the tab 功能导航 and the
// hidden function-key menu, the visibility rules (unit kind, rights tag 4, forms not yet
// installed) and the running of a command with its rights hook. The commands with an algorithm
// of their own are the special handlers, one function each.
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

#include "commandtable.h"
#include "runreport.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace qrn::client {

class Tfrmqrnmain;

class MainCommands : public QObject {
    Q_OBJECT
  public:
    explicit MainCommands(Tfrmqrnmain& w);

    void buildMenus(QMenuBar* bar);
    // The buttons of a tool bar ("CoolBar_sd", "CoolBar_sc"); the mode buttons are appended to
    // modeButtons (they show the desk's mode checked).
    void buildToolBar(QToolBar* bar, QList<QToolButton*>* modeButtons);
    // The tab 功能导航 with its labels.
    QWidget* buildNavigation(QWidget* parent);

    // Runs the command of a row (or the special handler "@name") as clicked by sender;
    // nullptr: called by another handler or a function key.
    void run(const QString& name, QObject* sender = nullptr);
    // A forwarding control (tool button, navigation label) was clicked.
    void forward(const QString& control);

    // Shows and hides the components for the unit kind, the rights tag 4 and the forms that are
    // installed; called after the rights were applied and after every unit switch.
    void applyVisibility(bool works);
    // Flips the hidden tools (其它工具 with its items) and 〖分析报表〗.
    void toggleHiddenTools();
    // True when the row's command can run: its form, if it names one, is installed.
    static bool available(const CommandRow& row);
    // True when the rights let the user see a tag-4 component (always for other tags).
    static bool rightsShown(const QString& name, int tag, bool designedHidden);

    QAction* action(const QString& name) const { return actions_.value(name); }
    QMenu* menu(const QString& name) const { return menus_.value(name); }
    QWidget* control(const QString& name) const { return controls_.value(name); }
    QListWidget* deviceLog() const { return ListBox1; }
    // Shows the caller-ID device log beside the desk's number display and customer list.
    void showDeviceLog();

    // Whether Ctrl is down at the moment of a command (the rights hook); tests replace it.
    std::function<bool()> ctrlDown;

  protected:
    // Ctrl-clicks on the titles of the top menus that carry the rights hook.
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    using Special = std::function<void(const CommandRow&)>;
    void installSpecials();
    // Writes the kind word, code and title, opens the row's form and runs its after-step.
    void openForm(const CommandRow& row);
    void modeCommand(const CommandRow& row);
    void afterStep(const CommandRow& row, bool normal);
    void functionKey(const FunctionKey& key);
    // 数据优化 and 修改结构 over the wire, with their report as the message.
    using MaintenanceRun = schema::RunReport (*)(schema::SchemaEngine, const schema::ExecFn&,
                                                 const schema::QueryFn&);
    // serverPart: the server first does the part that needs its own rights (the schema upgrade:
    // older plain passwords, the extension of the phone index).
    void maintain(MaintenanceRun runFn, QString (*messageFn)(const schema::RunReport&),
                  bool serverPart = false);
    void editpcini();
    void work(const CommandRow& row);
    void devices();
    void closelists();
    void slipentry(const CommandRow& row);
    void slipreturn(const CommandRow& row);
    void update(const CommandRow& row);
    void homepage();
    void onlinehelp();

    Tfrmqrnmain& w_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QAction*> toolActions_;  // the tool bar's action of each tool button
    QHash<QString, Special> specials_;
    QListWidget* ListBox1 = nullptr;
    bool hiddenToolsShown_ = false;
};

// Texts of the commands.
inline const QString kOptimised = QStringLiteral("优化成功! ");
inline const QString kUpdatedQuit = QStringLiteral("升级成功,退出系统! ");
inline const QString kNoNotepad = QStringLiteral("不存在备忘录");
inline const QString kNoHelpFile = QStringLiteral("无法打开帮助文件: ");
inline const QString kNoHomePage = QStringLiteral("公司主页未设置(配置设置:公司主页)");
inline const QString kFormMissing = QStringLiteral("此功能的窗口尚未安装");

}  // namespace qrn::client
