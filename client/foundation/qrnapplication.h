#pragma once
// The application object of the desk client: an exception that no handler caught is written to
// PCERRORLOG.INI (three entries) and never shown; the program goes on.
#include <QApplication>

namespace qrn::client {

class QrnApplication : public QApplication {
    Q_OBJECT
  public:
    QrnApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qrn::client
