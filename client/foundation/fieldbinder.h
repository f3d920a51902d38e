#pragma once
// Editors bound to fields of the current row of a client dataset: they show the row's values
// when the row changes and write what the operator typed or picked back into the row. Lookup
// combos list one column of another dataset and keep that dataset's current row on the pick.
#include <QObject>
#include <QString>
#include <vector>

class QWidget;
class QLineEdit;
class QComboBox;
class QPlainTextEdit;
class QDoubleSpinBox;
class QDateEdit;

namespace qrn::client {

class ClientDataSet;

// A date editor with this property set true shows a row without a date empty (its minimum date
// with a blank special text) instead of today, and stores its minimum back as no date.
inline constexpr char kEmptyDateProperty[] = "qrnEmptyDate";

// Finishes the editor of form that has the keyboard focus as if it had been left: a line edit,
// spin box or date box signals editingFinished, so the binder stores it and the form's rules for
// leaving it run. Commands reached by a key (F11, Alt+P) call it before they write the row, since
// the focus stays where it was.
void finishediting(QWidget* form);

class FieldBinder : public QObject {
    Q_OBJECT
  public:
    explicit FieldBinder(ClientDataSet& ds, QObject* parent = nullptr);

    void bind(QLineEdit* e, const QString& field);
    void bind(QPlainTextEdit* e, const QString& field);
    void bind(QDoubleSpinBox* e, const QString& field);
    void bind(QDateEdit* e, const QString& field);
    // A fixed-item combo.
    void bind(QComboBox* c, const QString& field);
    // A lookup combo: items are the shown field of list's rows, the key goes into field.
    void bindLookup(QComboBox* c, const QString& field, ClientDataSet* list, const QString& key,
                    const QString& shown);
    // Points a lookup combo at another list (the type or product list of a document class).
    void setLookupList(QComboBox* c, ClientDataSet* list);
    ClientDataSet* lookupList(QComboBox* c) const;
    // Shows the current row's values in every editor.
    void load();
    // Writes one editor's value into the row.
    void store(QWidget* w);

  private:
    struct Binding {
        QWidget* w;
        QString field;
        ClientDataSet* list = nullptr;
        QString key = {};
        QString shown = {};
    };
    Binding* find(QWidget* w);
    void fillLookup(Binding& b);
    ClientDataSet& ds_;
    std::vector<Binding> bindings_;
    bool loading_ = false;
};

}  // namespace qrn::client
