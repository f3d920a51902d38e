#pragma once
// The customer's location picture "客户位置图": one image file shown in a scrolling view.
#include <QDialog>

class QLabel;

namespace qrn::client {

class Tfrmqrnyhzlbmp : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnyhzlbmp(QWidget* parent = nullptr);
    // Loads the picture into Image1; false when the file holds no picture.
    bool loadPicture(const QString& file);

    QLabel* Image1;
};

// Creates the form, loads file, shows it modally and frees it.
void showqrnyhzlbmp(const QString& file, QWidget* parent = nullptr);

}  // namespace qrn::client
