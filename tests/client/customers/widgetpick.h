#pragma once
// Driving forms as an operator does: a pick from a combo's list is made by opening the list,
// moving to the entry and pressing Enter on it; typing a quantity selects the box's text first.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

namespace qrn::client::test {

// Opens c's list and activates the first entry whose key (item data) or text is entry, or
// whose text begins with entry followed by " : ". False when the list holds no such entry or
// the entry was not activated.
inline bool pickFromList(QComboBox* c, const QString& entry) {
    int at = c->findData(entry);
    for (int i = 0; at < 0 && i < c->count(); ++i)
        if (c->itemText(i) == entry || c->itemText(i).startsWith(entry + QStringLiteral(" : "))) at = i;
    if (at < 0) return false;
    QSignalSpy activated(c, &QComboBox::activated);
    c->setFocus();
    c->showPopup();
    QAbstractItemView* v = c->view();
    v->setCurrentIndex(c->model()->index(at, c->modelColumn()));
    QTest::keyClick(v, Qt::Key_Return);
    // The offscreen platform does not hand activation back from a closed popup as a desktop's
    // window manager does: give it back, and the focus goes where the form put it.
    QApplication::processEvents();
    if (QApplication::activeWindow() != c->window()) {
        QApplication::setActiveWindow(c->window());
        QApplication::processEvents();
    }
    return activated.size() == 1 && activated[0][0].toInt() == at;
}

// Shows form, makes it the active window and waits until it is.
inline bool showActive(QWidget* form) {
    form->show();
    QApplication::setActiveWindow(form);
    return QTest::qWaitForWindowActive(form);
}

}  // namespace qrn::client::test
