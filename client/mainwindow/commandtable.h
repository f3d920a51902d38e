#pragma once
// The command surface of the main window as data: the top menus, one row per menu command, the
// controls that forward to a command (tool buttons, navigation labels) and the function keys.
// The main window builds its menus, tool bars and the tab 功能导航 from these tables; what a
// command does is its row (the function code, the form opened and its caption) or, for the few
// commands with an algorithm of their own, a special handler named in the row.
#include <QList>
#include <QString>

namespace qrn::client {

// Which unit kind shows a component (shops: unit code without "@", works: with).
enum class CommandUnit { Both, Shop, Works };
// What runs after the form of a command closed.
enum class AfterStep {
    None,
    CellClick,       // DBG_YhzlCellClick, also after a failure
    CellClickIfOne,  // DBG_YhzlCellClick when the customer index holds exactly one row
};

// How a row is carried out.
enum class CommandKind {
    Form,         // writes txkind, the code and the title, opens the form named by `form`
    CodeTable,    // showbzdm(code, caption)
    ShopMode,     // setshopmode(code), marking the tool button `form`
    FactoryMode,  // setfactorymode(code), marking the tool button `form`
    Special,      // the handler named by `special` does the work
    Submenu,      // a sub-menu (N6, N8, qrnmain_other): holds the rows whose menu names it
    Separator,
};

struct CommandRow {
    const char* menu;  // object name of the menu that holds the item
    const char* name;  // component name: object name, rights key and USERMENU id
    const char* caption;
    int tag;      // 0, 4 hidden unless granted, 5 disabled unless granted
    bool hidden;  // designed invisible
    CommandKind kind;
    const char* code;         // function code, code-table category or mode ("" for none)
    const char* title;        // the title written into pstr_bbdm ("" for none)
    const char* txkind;       // the kind word of the reminder form ("" for none)
    const char* form;         // opener key of the form (a mode: the tool button it marks)
    const char* special;      // a handler of its own ("" for none); it may open `form` itself
    const char* formCaption;  // caption set on the form; nullptr keeps the form's own
    CommandUnit unit;
    AfterStep after;
    bool noHook;               // a Ctrl-click runs it like a plain click
    int width;                 // form width to set, 0 for the designed one
    const char* columnTitles;  // mode commands: the titles of JE and SS, "应收|实收"
};

// A top menu of mainmenusd in display order.
struct TopMenu {
    const char* name;
    const char* caption;
    CommandUnit unit;
    bool hidden;  // designed invisible (the function-key menu)
    bool hook;    // a Ctrl-click on its title opens the rights editor for it
};

// A control that forwards to a command (tool buttons, navigation labels).
struct Forwarder {
    const char* bar;  // "CoolBar_sd", "CoolBar_sc" or "tab_gndh"
    const char* name;
    const char* caption;
    int tag;
    const char* target;  // the command row it runs, a special handler ("@..."), "" for none
    bool modeButton;     // a checkable tool button that marks the desk's mode
};

// An item of the hidden function-key menu shortcut11.
struct FunctionKey {
    int key;  // Qt::Key
    const char* name;
    const char* caption;
    const char* target;   // the command row or special handler ("@...") it calls without a sender
    const char* rightOf;  // the button whose right the key needs ("" for none)
};

const QList<TopMenu>& topMenus();
const QList<CommandRow>& commandRows();
const QList<Forwarder>& forwarders();
const QList<FunctionKey>& functionKeys();

// The row of a component name, nullptr when there is none.
const CommandRow* commandRow(const QString& name);

}  // namespace qrn::client
