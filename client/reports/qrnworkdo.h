#pragma once
// The schedule reminder pop-up: today's open items of CdsQrnldzlcx1, marked done or to be
// reminded again.
#include <QDialog>

class QMenu;
class QPlainTextEdit;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class FieldBinder;

class Tfrmqrnworkdo : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmqrnworkdo(QWidget* parent = nullptr);
    ~Tfrmqrnworkdo() override;

    grid::QrnGrid* DBG_Ldzl;
    QPlainTextEdit* memo_bz;
    QMenu* PopupMenu1;

    void pop_knowClick();     // "知道了，不要提醒了。"
    void pop_notknowClick();  // "现在不处理，继续提醒。"

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void setstate(int jsbz);
    FieldBinder* binder_;
    bool closed_ = false;
};

// The columns of a schedule item grid over ds (titles of the due date and the note), with the
// JSBZ pictures.
void buildworkgrid(grid::QrnGrid& grid, class ClientDataSet& ds, const QString& dueTitle,
                   const QString& noteTitle);
// The JSBZ cell pictures of the schedule grids, from the main window's status pictures.
void setworkpictures(grid::QrnGrid& grid, class ClientDataSet& ds);

}  // namespace qrn::client
