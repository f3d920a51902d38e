#pragma once
// The window's status pictures: 0 online or sent, 1 offline, 2 nobody there, 4 any other state.
// The call list marks each call's STATUS with one of them; the staff list its online flag.
#include <QPixmap>
#include <QString>

namespace qrn::client {

struct StatusBitmaps {
    QPixmap image0, image1, image2, image4;
    bool isNull() const { return image0.isNull(); }
};

StatusBitmaps makeStatusBitmaps();
// The picture of a call's STATUS: "送出" image 0, "无人" image 2, anything else image 4.
QPixmap callStatusPicture(const StatusBitmaps& b, const QString& status);
// The tooltip of a call's status picture: the state's word, "未标记" for a call without one.
QString callStatusTip(const QString& status);

}  // namespace qrn::client
