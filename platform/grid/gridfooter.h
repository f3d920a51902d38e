#pragma once
// The footer row under the grid's rows: one cell per visible column, aligned with the titles,
// showing the column's sum or count.
#include <QHeaderView>
#include <QWidget>
#include <functional>

namespace qrn::grid {

class GridFooter : public QWidget {
    Q_OBJECT
  public:
    // text: the footer text of a logical section ("" for none); color: its text colour (invalid
    // for the footer's own).
    GridFooter(QHeaderView* header, std::function<QString(int logical)> text,
               std::function<QColor(int logical)> color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QHeaderView* header_;
    std::function<QString(int)> text_;
    std::function<QColor(int)> color_;
};

}  // namespace qrn::grid
