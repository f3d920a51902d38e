#pragma once
// The application object of the desk client: an exception that no handler caught is written to
// PCERRORLOG.INI (three entries) and never shown; the program goes on. Esc that no control of a
// form took closes the form through close(), so its closing steps run as they do for 退出
// (QDialog's own Esc only hides the window).
#include <QApplication>

namespace qrn::client {

class QrnApplication : public QApplication {
    Q_OBJECT
  public:
    QrnApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qrn::client
