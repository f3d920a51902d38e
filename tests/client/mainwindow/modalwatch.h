#pragma once
// Closes every modal dialog that opens while it lives, noting its class, caption, width and the
// function code in pstr_bbdm at that moment; act runs on each dialog first (to fill it in).
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "definevar.h"
#include "defright.h"

namespace qrn::client::test {

class ModalWatch {
  public:
    struct Seen {
        QString cls, caption, code;
        QString right;  // the rights editor's component name
        int width = 0;
    };
    QList<Seen> seen;
    std::function<void(QWidget*)> act;
    bool closeIt = true;  // false: act or the dialog itself ends it

    ModalWatch() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

  private:
    void poll() {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == last_) return;
        last_ = m;
        auto* editor = qobject_cast<Tfrmdefright*>(m);
        seen.append({QString::fromLatin1(m->metaObject()->className()), m->windowTitle(), pstr_bbdm.BBDM,
                     editor ? editor->model().menuid : QString(), m->width()});
        if (act) act(m);
        if (!closeIt) return;
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    }
    QTimer timer_;
    QPointer<QWidget> last_;
};

}  // namespace qrn::client::test
