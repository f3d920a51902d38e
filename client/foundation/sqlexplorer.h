#pragma once
// The SQL window (administrators and holders of its grant only), its result windows over the
// data module's CdsResult, and the about box.
#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

class Tfrmsqlresult;

class Tfrmsqlexplorer : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmsqlexplorer(QWidget* parent = nullptr);
    ~Tfrmsqlexplorer() override;
    void sqlexplorer_btnrunClick();
    void sqlexplorer_btncommentClick();
    void sqlexplorer_btnuncommentClick();
    // The statement of the memo as it stands.
    QString sqlText() const;

    QPlainTextEdit* mem_sql;
    QToolButton* sqlexplorer_btnrun;
    QToolButton* sqlexplorer_btncomment;
    QToolButton* sqlexplorer_btnuncomment;
    QToolButton* sqlexplorer_btnexit;
    // The result windows this window opened (they outlive it).
    QList<Tfrmsqlresult*> results;
};

class Tfrmsqlresult : public QWidget {
    Q_OBJECT
  public:
    explicit Tfrmsqlresult(Tfrmsqlexplorer* explorer);
    void bsSkinButton1Click();  // 刷新
    void Button1Click();        // 增加
    void Button2Click();        // 删除
    void Button3Click();        // 保存
    void BitBtn1Click();        // 另存为

    grid::QrnGrid* DBG_result;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QPointer<Tfrmsqlexplorer> explorer_;
};

// Opens the SQL window modally when the user may use it, else says why not.
void opensqlexplorer(QWidget* parent);

class Tfrmabout : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmabout(QWidget* parent = nullptr);
    void Panel1DblClick();
    void btnjpsl1Click();

    QWidget* Panel1;
    QList<QLabel*> about;  // about_1 .. about_10
    QPushButton* btnjpsl1;
    QPushButton* btnok;

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace qrn::client
