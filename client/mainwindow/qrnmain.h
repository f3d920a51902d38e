#pragma once
// The main window. This part holds its start-up: the creation that builds the data module, the
// message window and the login dialog and shows the login, and the first show that sets the
// session's function code, the status panels and the caption and maximises the window. The
// desk itself (menus, tool bars, grids, caller-ID paths, timers' work) joins it later.
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QLabel;
class QSystemTrayIcon;
class QTimer;

namespace qrn::client {

class FormMessenger;
class Tfrmlogin;
class Tfrmmessage;
class Tfrmqrndm;

class Tfrmqrnmain : public QMainWindow {
    Q_OBJECT
  public:
    explicit Tfrmqrnmain(QWidget* parent = nullptr);
    ~Tfrmqrnmain() override;

    // The creation steps up to and including the login. False when the login failed: the window
    // is closed, the connection dropped and the end of the program requested.
    bool FormCreate();

    Tfrmqrndm* dataModule() const { return dm_.get(); }
    Tfrmmessage* frmmessage() const { return message_; }
    Tfrmlogin* frmlogin() const { return login_; }

    QLabel* statusPanel(int i) const { return panels_[i]; }
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QTimer* timeworkxj;
    QTimer* timeworkls;
    QTimer* timeworkdo;
    QTimer* timeworkqk;
    QTimer* timcomm;
    QTimer* timusb;
    QTimer* timquanovausb;
    QTimer* timemsg;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void FormShow();
    void applySkinSetting();

    std::unique_ptr<Tfrmqrndm> dm_;
    std::unique_ptr<FormMessenger> messenger_;
    Tfrmmessage* message_ = nullptr;
    Tfrmlogin* login_ = nullptr;
    QLabel* panels_[3] = {};
};

// Loads the skin file (a Qt style sheet) into the application, applied to every form at once, and
// stores its name as 皮肤文件; a missing file changes nothing. True when it was loaded.
bool setskin(const QString& path, const QString& name);

// The caption of the main window for a unit name.
QString mainCaption(const QString& unitName);

}  // namespace qrn::client
