#pragma once
// The rights model over the widgets of the forms. A widget takes part through its "tag" property:
// 5 disabled unless granted, 4 hidden unless granted. Grants are USERMENU rows keyed by the
// widget's objectName; column denials hide grid columns. Ctrl-clicking a widget (or a grid title)
// opens the rights editor for administrators; one event filter on the application does that for
// every form, so handlers never see the Ctrl-click.
#include <QString>

class QObject;
class QWidget;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

inline const char* const kRightsTagProperty = "tag";
// A component with this property set runs a Ctrl-click like a plain click (commands without the
// rights hook).
inline const char* const kNoRightsHookProperty = "qrnNoRightsHook";
inline constexpr int kTagDisabledUnlessGranted = 5;
inline constexpr int kTagHiddenUnlessGranted = 4;

// Applies the tag rules to one component (a widget or a QAction); nothing when the user's rights
// set CdsUsermenu is not open or the component is of no class the rules cover.
void applyright(QObject* component);
// applyright for every descendant of form (and its actions) whose tag is 4 or 5, in creation order.
void applyrights(QObject* form);
// The rights key of a component: name + ":" + caption (or name) by its class, a grid's name
// alone, empty for other classes.
QString ctrlname(QObject* component);
// Opens the rights editor for the control grant of key (administrators only).
void defmenuright(const QString& key);
// Hides (or, for administrators with 表头权限 "1", colours blue) the columns of grid denied for the
// function code.
void applycolright(grid::QrnGrid& grid, const QString& code);
// The title Ctrl-click of a grid: word "VK_CONTROL" opens the editor for the column (administrators)
// and applies the column rights again; any other word does nothing.
void defcolright(const QString& word, grid::QrnGrid& grid, const QString& field);
// The administrator-password prompt: true when an administrator's password was typed.
bool checkmodipass();

// Installs the one Ctrl-click event filter on the application (idempotent).
void installRightsHook();

}  // namespace qrn::client
