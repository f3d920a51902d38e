#pragma once
// Choosing a file in the file dialog that a click opens, as the operator does.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace qrn::test {

// Clicks picker and, in the dialog it opens (which runs its own loop inside the click), types path
// into the name box and presses Enter there, again on every tick while the dialog is still up.
// The first ticks only look: a dialog opened at a file selects that file once it has read its
// folder, which would overwrite a name typed before. (selectFile would leave the box alone once it
// has the focus, and the dialog then stays open.) at: where the click lands (the middle if null).
inline void chooseFile(QAbstractButton* picker, const QString& path, QPoint at = {}) {
    QTimer poll;
    int seen = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = d ? d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || ++seen < 10) return;
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start(10);
    QTest::mouseClick(picker, Qt::LeftButton, {}, at);
}

}  // namespace qrn::test
