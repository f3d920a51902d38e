#pragma once
// The messenger of the running program: timed messages in the message window, questions in the
// standard question box.
#include <QPointer>

#include "chmessage.h"
#include "messenger.h"

namespace qrn::client {

class FormMessenger : public Messenger {
  public:
    // window: the message window of the main window; one of its own is made when it is gone.
    explicit FormMessenger(Tfrmmessage* window = nullptr) : window_(window) {}
    void setWindow(Tfrmmessage* w) { window_ = w; }

    void showmsg(const QString& text, int seconds, const QString& kind) override;
    bool askyesno(const QString& text, const QString& caption) override;
    Answer askyesnoesc(const QString& text, const QString& caption) override;
    void errorbox(const QString& text) override;
    void infobox(const QString& text) override;
    bool inputquery(const QString& caption, const QString& prompt, QString* value) override;
    bool inputsecret(const QString& caption, const QString& prompt, QString* value) override;

  private:
    QPointer<Tfrmmessage> window_;
};

}  // namespace qrn::client
