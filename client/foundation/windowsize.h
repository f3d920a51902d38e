#pragma once
// Window sizes of the desk's forms: a form opens at its designed size, larger when its content
// needs more room, or at the size the operator last gave it, never beyond the screen. The size is
// remembered in PC.INI (section "窗口大小" + the form's class, value "width,height") when the form
// is hidden.
#include <QSize>
#include <QString>

class QWidget;

namespace qrn::client {

// Sizes w (a top-level form) as above and remembers it from now on.
void fitwindow(QWidget* w, QSize designed);
// The PC.INI section that holds the remembered size of w.
QString windowsizekey(const QWidget* w);

}  // namespace qrn::client
