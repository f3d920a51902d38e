#pragma once
// The application object of the desk client: an exception that no handler caught is written to
// PCERRORLOG.INI (three entries) and never shown; the program goes on. Esc that no control of a
// form took closes the form through close(), so its closing steps run as they do for 退出
// (QDialog's own Esc only hides the window). The program speaks Chinese whatever the machine's
// locale: Qt's own texts (standard buttons, date pickers, context menus) come from Qt's Chinese
// translations, and the program icon is set for every window and the tray.
#include <QApplication>
#include <QIcon>

namespace qrn::client {

class QrnApplication : public QApplication {
    Q_OBJECT
  public:
    QrnApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The program's own icon, drawn in code so that it exists without any file beside the program.
    static QIcon programIcon();
};

}  // namespace qrn::client
