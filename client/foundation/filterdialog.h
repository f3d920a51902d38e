#pragma once
// The filter dialog: a condition over one table composed term by term from the table's column
// descriptions (TABLECOLUMN), for the caller to put behind its WHERE.
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qrn::client {

class Tfrmfilter : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmfilter(QWidget* parent = nullptr);

    void SetTableName(const QString& list);
    QString GetTableName() const { return tables_; }
    QString GetWhereSyntax() const { return where_; }
    void SetWhereSyntax(const QString& w) { where_ = w; }
    int GetReturn() const { return return_; }
    void SetReturn(int r) { return_ = r; }

    // The steps the keys and boxes trigger (tests call them directly).
    void tableChanged();
    void columnChanged();
    // Enter in the logic box: builds the term and acts on the logic word.
    void logicEnter();
    void btnokClick();
    void btncancelClick();

    QComboBox* CB_Table;
    QComboBox* CB_Field;
    QComboBox* CB_Opertor;
    QLineEdit* Edit_Value;
    QComboBox* CB_Opertion;
    QPlainTextEdit* M_where;
    QPushButton* btnok;
    QPushButton* btncancel;

  protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // Sets the condition from the memo when it is a plain condition; false (with the message) if not.
    bool takeCondition();
    QString tables_;
    QString where_;
    void enterBox(QComboBox* c);
    void dropList(QComboBox* c);
    int return_ = 0;
    QPointer<QComboBox> pendingDrop_;
};

}  // namespace qrn::client
