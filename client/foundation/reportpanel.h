#pragma once
// One panel of the report forms' family: period pickers, the unit choice, the buttons 生成, 查询,
// 打印 and "Excel", room for the panel's own options, and its grid. Components are named after
// the panel's key (pan_spxshz, DTP_spxshz_from, btnspxshzsc, ...), as the rights model keys them.
#include <QWidget>
#include <functional>

#include "definevar.h"
#include "fgscolumns.h"
#include "rights.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

// Rights tags of the rights model: 5 disables and 4 hides a component unless the user holds
// its right.
inline const char* const kTagProperty = kRightsTagProperty;
inline constexpr int kTagDisable = kTagDisabledUnlessGranted;
inline constexpr int kTagHide = kTagHiddenUnlessGranted;

struct PanelNames {
    QString unitBox;  // the unit check box
    QString lookup;   // the unit lookup
    QString hint;     // the hint label
};

class ReportPanel : public QWidget {
    Q_OBJECT
  public:
    // withTo: a second picker (the cash journal has one day only).
    ReportPanel(const QString& key, const PanelNames& names, const QString& hint, bool withTo,
                QWidget* parent);

    const QString key;
    QWidget* options;  // the row of the panel's own options
    QDateEdit* from;
    QDateEdit* to = nullptr;
    QCheckBox* unitBox;
    QComboBox* unitLookup;
    QLabel* hint;
    QPushButton* btnsc;
    QPushButton* btncx;
    QPushButton* btnprint;
    QPushButton* btnexcel;
    grid::QrnGrid* grid;

    // Adds a named widget to the options row (and returns it).
    template <class W>
    W* addOption(W* w, const QString& name) {
        w->setObjectName(name);
        addOptionWidget(w);
        return w;
    }
    QPushButton* addButton(const QString& name, const QString& caption, int tag);

    // The grid's design columns.
    void setColumns(const QVector<ColDef>& cols);
    // Headings and visibility as the changes say.
    void applyChanges(const QVector<ColChange>& changes);
    // Fills the unit lookup from cds_xtcs and stands on dh.
    void fillUnits(const QString& dh);
    QString chosenUnit() const;
    // A panel without a unit choice: the unit box, its picker and the hint stay hidden whatever
    // the user's rights.
    void dropUnitChoice();

  private:
    void addOptionWidget(QWidget* w);
    QHBoxLayout* optionRow_;
};

// The heading rows of a slot-heading SELECT read into CdsQrntemp1: BH and SM when the rows
// have them, else the slot from the second column and the heading from the first.
QVector<SlotTitle> readslottitles(const QString& sql);

// Sets the report code and title in pstr_bbdm and shows a new Form modally with the title as
// its caption (the openers of the report forms).
template <class Form>
void execreportform(const QString& code, const QString& title, QWidget* parent) {
    pstr_bbdm.BBDM = code;
    pstr_bbdm.BBMC = title;
    Form f(parent);
    f.setWindowTitle(title);
    f.exec();
}

// Sizes and places a report form: 800 x 510 on an 800-pixel-wide screen, else the screen's
// width x 700, at left 0, top 38.
void placereportform(QWidget* form);

// The Ctrl-key rights hook of the handlers: with Ctrl held it opens the rights editor for the
// component (administrators) and answers true, and the handler does nothing else.
bool rightshook(QWidget* w);

// The rights of a form's tagged components (applyright on each) and a grid's column rights
// under a report code (applycolright).
void applyformrights(QWidget* form);
void applygridrights(grid::QrnGrid* grid, const QString& code);

}  // namespace qrn::client
