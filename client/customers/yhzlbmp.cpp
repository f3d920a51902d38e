/*
 * Shows one image file in a modal dialog: a label holds the picture inside a scroll area, so a
 * picture larger than the window can be scrolled.
 */
#include "yhzlbmp.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qrn::client {

Tfrmqrnyhzlbmp::Tfrmqrnyhzlbmp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmqrnyhzlbmp"));
    setWindowTitle(QStringLiteral("客户位置图"));
    auto* scroll = new QScrollArea(this);
    Image1 = new QLabel(scroll);
    Image1->setObjectName(QStringLiteral("Image1"));
    scroll->setWidget(Image1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(scroll);
    resize(640, 480);
}

bool Tfrmqrnyhzlbmp::loadPicture(const QString& file) {
    const QPixmap picture(file);
    Image1->setPixmap(picture);
    // The scroll area leaves its widget's size alone, so the label itself must grow to the new
    // picture.
    Image1->adjustSize();
    return !picture.isNull();
}

void showqrnyhzlbmp(const QString& file, QWidget* parent) {
    Tfrmqrnyhzlbmp form(parent);
    form.loadPicture(file);
    form.exec();
}

}  // namespace qrn::client
