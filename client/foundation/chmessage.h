#pragma once
// The message window: a text over the "确认" button and a picture on the left, coloured by kind,
// closed by the button or after a number of seconds. Created once and reused.
#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

namespace qrn::client {

class Tfrmmessage : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmmessage(QWidget* parent = nullptr);

    // Shows text modally; seconds 0 waits for the button. kind "yes" blue, "no" red, else green.
    void showmsg(const QString& text, int seconds, const QString& kind);
    // The same without waiting (the window stays open until it closes itself); for the screens.
    void prepare(const QString& text, int seconds, const QString& kind);

    QTextEdit* MessageEdit;
    QPushButton* Button1;
    QLabel* img_yes;
    QLabel* img_no;
    QTimer* Timer1;
};

}  // namespace qrn::client
