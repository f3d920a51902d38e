#pragma once
// Small helpers of the forms built in code: every component carries its name, the key of the
// rights model and of the tests.
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QGuiApplication>
#include <QLatin1String>
#include <QPushButton>
#include <QScreen>
#include <QString>
#include <functional>

namespace qrn::client {

template <typename W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// The same with a name built at run time and, when tag is not 0, the rights tag (rights.h: 5
// disabled, 4 hidden unless granted).
template <typename W>
W* named(W* w, const QString& name, int tag = 0) {
    w->setObjectName(name);
    if (tag) w->setProperty("tag", tag);
    return w;
}

// A named button added to row; a rights tag (4 or 5) when tag is not 0. It is never the
// dialog's default button, so Enter in a box does not press it.
inline QPushButton* addbutton(QWidget* parent, QBoxLayout* row, const char* name, const char* caption,
                              int tag = 0) {
    auto* b = named(new QPushButton(QString::fromUtf8(caption), parent), name);
    b->setAutoDefault(false);
    if (tag) b->setProperty("tag", tag);
    row->addWidget(b);
    return b;
}

// A date box of the forms: "yyyy.MM.dd" with its calendar.
inline QDateEdit* dateeditor(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    d->setCalendarPopup(true);
    return d;
}

// The place of the report forms and the forms sized like them: 800 x 510 on a screen 800 pixels
// wide, else the screen's width x 700, at left 0, top 38.
inline void placeasreportform(QWidget* w) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->geometry().width() : 800;
    if (width == 800)
        w->setGeometry(0, 38, 800, 510);
    else
        w->setGeometry(0, 38, width, 700);
}

// The pop-up item "退出" with the shortcut Esc, which closes the dialog.
inline void addescquit(QDialog* d) {
    auto* quit = new QAction(QStringLiteral("退出"), d);
    quit->setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(quit, &QAction::triggered, d, &QDialog::close);
    d->addAction(quit);
}

// A label that acts on a click (the labels that open a code table or a list).
class ClickLabel : public QLabel {
  public:
    using QLabel::QLabel;
    std::function<void()> onClick;

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        if (onClick) onClick();
    }
};

// The size of the wide list forms: 800 x 510 on a screen 800 pixels wide, else the screen's width
// x 700, at left 0, top 38.
inline void placewide(QWidget* w) {
    const QScreen* s = QGuiApplication::primaryScreen();
    const int sw = s ? s->geometry().width() : 800;
    if (sw == 800)
        w->resize(800, 510);
    else
        w->resize(sw, 700);
    w->move(0, 38);
}

// The wait cursor for the scope of a long step (nothing without a widget application).
struct BusyCursor {
    BusyCursor() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace qrn::client
