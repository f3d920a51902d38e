/*
 * Keeps a set of editors and the current row of a dataset in step in both directions. Signals of
 * the dataset run load, which fills the editors; signals of an editor run store, which writes its
 * value into the row. Either step may set off the other, so both hold loading_ while they work and
 * do nothing when they find it set. finishediting stands apart: it emits the signal that store
 * waits for when a command runs without the focus moving.
 */
#include "fieldbinder.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "clientdataset.h"

namespace qrn::client {

void finishediting(QWidget* form) {
    QWidget* w = QApplication::focusWidget();
    if (!w || !form || !form->isAncestorOf(w)) return;
    // A spin box's inner line edit has the focus; the spin box owns the signal.
    for (QWidget* p = w; p && p != form; p = p->parentWidget()) {
        if (auto* s = qobject_cast<QAbstractSpinBox*>(p)) {
            // Typed text becomes the box's value only when it is interpreted, and the slots of
            // editingFinished read the value, so this must come first.
            s->interpretText();
            emit s->editingFinished();
            return;
        }
    }
    // A plain text edit needs nothing here, as it is bound to textChanged and has stored each
    // change already.
    if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly()) emit e->editingFinished();
}

FieldBinder::FieldBinder(ClientDataSet& ds, QObject* parent) : QObject(parent), ds_(ds) {
    connect(&ds_, &ClientDataSet::currentChanged, this, [this] { load(); });
    connect(&ds_, &ClientDataSet::dataReset, this, [this] { load(); });
    // Changes to other rows are ignored, since the editors show only the current one.
    connect(&ds_, &ClientDataSet::rowChanged, this, [this](int row) {
        if (row == ds_.recNo()) load();
    });
}

// The pointer leads into the vector and holds only until the next bind adds an entry.
FieldBinder::Binding* FieldBinder::find(QWidget* w) {
    for (auto& b : bindings_)
        if (b.w == w) return &b;
    return nullptr;
}

void FieldBinder::bind(QLineEdit* e, const QString& field) {
    bindings_.push_back({e, field});
    connect(e, &QLineEdit::editingFinished, this, [this, e] { store(e); });
}

void FieldBinder::bind(QPlainTextEdit* e, const QString& field) {
    bindings_.push_back({e, field});
    connect(e, &QPlainTextEdit::textChanged, this, [this, e] { store(e); });
}

void FieldBinder::bind(QDoubleSpinBox* e, const QString& field) {
    bindings_.push_back({e, field});
    connect(e, &QDoubleSpinBox::editingFinished, this, [this, e] { store(e); });
}

void FieldBinder::bind(QDateEdit* e, const QString& field) {
    bindings_.push_back({e, field});
    connect(e, &QDateEdit::dateChanged, this, [this, e] { store(e); });
}

void FieldBinder::bind(QComboBox* c, const QString& field) {
    bindings_.push_back({c, field});
    connect(c, &QComboBox::activated, this, [this, c] { store(c); });
}

// The items are copied from the list now. The binder does not listen to the list, so rows it gains
// later appear only after setLookupList.
void FieldBinder::bindLookup(QComboBox* c, const QString& field, ClientDataSet* list, const QString& key,
                             const QString& shown) {
    bindings_.push_back({c, field, list, key, shown});
    fillLookup(bindings_.back());
    connect(c, &QComboBox::activated, this, [this, c] { store(c); });
}

void FieldBinder::setLookupList(QComboBox* c, ClientDataSet* list) {
    if (Binding* b = find(c)) {
        // Refilling clears the combo's selection, so load must follow to pick the current row's
        // key again. A combo that was never bound is ignored.
        b->list = list;
        fillLookup(*b);
        load();
    }
}

ClientDataSet* FieldBinder::lookupList(QComboBox* c) const {
    for (const auto& b : bindings_)
        if (b.w == c) return b.list;
    return nullptr;
}

void FieldBinder::fillLookup(Binding& b) {
    auto* c = static_cast<QComboBox*>(b.w);
    // The old flag is put back, not simply cleared, so that a refill made during a load does not
    // end the protection early.
    const bool was = loading_;
    loading_ = true;
    c->clear();
    if (b.list && b.list->active())
        for (int r = 0; r < b.list->recordCount(); ++r)
            c->addItem(b.list->value(r, b.shown).toString(), b.list->value(r, b.key));
    loading_ = was;
}

void FieldBinder::load() {
    if (loading_) return;
    loading_ = true;
    // Without a row the editors are blanked: empty text, 0, no combo choice, and for dates today
    // or the minimum date.
    const bool row = ds_.active() && !ds_.isEmpty();
    for (auto& b : bindings_) {
        const QVariant v = row ? ds_.value(b.field) : QVariant();
        if (auto* e = qobject_cast<QLineEdit*>(b.w))
            e->setText(row ? ds_.text(b.field) : QString());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(b.w))
            p->setPlainText(row ? ds_.text(b.field) : QString());
        else if (auto* s = qobject_cast<QDoubleSpinBox*>(b.w))
            s->setValue(v.toDouble());
        else if (auto* d = qobject_cast<QDateEdit*>(b.w))
            d->setDate(v.toDate().isValid()                       ? v.toDate()
                       : d->property(kEmptyDateProperty).toBool() ? d->minimumDate()
                                                                  : QDate::currentDate());
        else if (auto* c = qobject_cast<QComboBox*>(b.w)) {
            const QString t = v.toString().trimmed();
            // Lookup combos are searched by key, fixed ones by text. A value not found gives -1,
            // which leaves nothing selected and the list's current row where it was.
            const int i = b.list ? c->findData(t) : c->findText(t);
            c->setCurrentIndex(i);
            if (b.list && i >= 0) b.list->locate(b.key, {t});
        }
    }
    loading_ = false;
}

// Does nothing during a load, without a current row, or for a widget that was never bound.
void FieldBinder::store(QWidget* w) {
    if (loading_ || !ds_.active() || ds_.isEmpty()) return;
    Binding* b = find(w);
    if (!b) return;
    QVariant v;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->isReadOnly()) return;
        const int i = ds_.fieldIndex(b->field);
        // Numeric fields get a number and not the typed text; text that does not parse, such as
        // "12a", becomes 0.
        const QString type = i >= 0 ? ds_.field(i).type : QString();
        v = (type == QLatin1String("float") || type == QLatin1String("integer"))
                ? QVariant(e->text().toDouble())
                : QVariant(e->text());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        v = p->toPlainText();
    } else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
        v = s->value();
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        // An editor that shows an empty date as its minimum stores it as no date.
        if (!(d->property(kEmptyDateProperty).toBool() && d->date() == d->minimumDate())) v = d->date();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (b->list) {
            v = c->currentData();
            if (c->currentIndex() >= 0) b->list->locate(b->key, {v});
        } else {
            v = c->currentText();
        }
    }
    // editingFinished also comes when an editor is merely left, so an equal value stops here and
    // the row is not written.
    if (ds_.value(b->field) == v) return;
    // Holds back the load that a rowChanged from setValue would start, which would reset the
    // editor while it is in use.
    loading_ = true;
    ds_.setValue(b->field, v);
    loading_ = false;
}

}  // namespace qrn::client
