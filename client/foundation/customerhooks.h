#pragma once
// What the customer and document forms call in other parts of the client that are built
// elsewhere: the data-change password prompt, printing a document, the numbering of new lines,
// the remaining prepaid water, package expansion, the rights of a form. Each is a hook that the
// owner installs; until then a safe default stands (the prompt refuses, the rest do nothing).
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace qrn::client {

// What the document form hands to the water-ticket form.
struct TicketCall {
    QString mode;     // "sp" take back, "mp" sell, "lp" issue
    QString title;    // title of the function
    QString caption;  // the form's caption, empty for its own
    QString djhm;     // the document
    double sl = 0;    // the line's quantity
    QString jydata;   // the line's date (issue date)
    QString first;    // proposed or written first and last ticket numbers
    QString last;
};

struct CustomerHooks {
    // The data-change password prompt: true when an EDITOR or ADMIN password was typed.
    std::function<bool()> checkmodipass;
    // Prints the current document of CdsQrnldzl (true when it was printed, or previewed where the
    // preview is chosen); marks it printed.
    std::function<bool()> printdj;
    std::function<void()> setprintbz;
    // A new line of document (hh, dh, class, mode, kind) appended to CdsQrnldzl.
    std::function<void(const QString& hh, const QString& dh, const QString& djlx, const QString& mode,
                       const QString& djlxsm)>
        newldzl;
    // Remaining prepaid water of the customer after the document; negative when short.
    std::function<double(const QString& hh, const QString& dh, const QString& djhm)> getydsl;
    // Expands a package line into the package's lines.
    std::function<void(const QString& glhh, const QString& hh, const QString& mc, const QString& fkfs,
                       const QString& tcbh, double sl)>
        expandtc;
    // The day-book forms, opened with a function code ("kccx", "khktjcb") and a caption.
    std::function<void(const QString& code, const QString& caption)> opendaybook;
    // The vehicle dispatch form for the document in CdsQrnldzl.
    std::function<void()> opendispatch;
    // Prints a list through a report template with the report variables ver1 and ver2.
    std::function<void(const QString& templateFile, const QString& ver1, const QString& ver2)> printtemplate;
    // Prints a grid's current view with a title and the period text.
    std::function<void(QWidget* grid, const QString& title, const QString& period)> printgrid;
    // Appends a new customer row to CdsQrnyhzl with the phone number (new key, unit, card number).
    std::function<void(const QString& dhhm)> newyhzl;
    // Deletes customer hh with his rows after its own question: "Y", "No" or a message.
    std::function<QString(const QString& hh)> deleteyhzl;
    // A balance-detail list (popqp, popjt, ...) of customer hh.
    std::function<void(const QString& routine, const QString& hh, const QString& dh, const QString& lx,
                       const QString& khlx)>
        popbalance;
    // The main window's customer search (cxyhzl) with a condition and its parameters: shows those
    // customers in the desk's customer index.
    std::function<void(const QString& condition, const QVariantMap& params)> cxyhzl;
    // The caller number in the main window's number display.
    std::function<QString()> callernumber;
    // The lent-items form with a caption and the kind word (txkind) of the rows it adds.
    std::function<void(const QString& caption, const QString& txkind)> openyhzljj;
    // The water-ticket form; the document form shows its ticket buttons only once this is set.
    std::function<void(const TicketCall& call)> openticketform;
    // The rights editor for a control clicked with Ctrl held (its objectName is the rights key).
    std::function<void(QWidget* control)> rightseditor;
    // Applies the user's rights to the components of a form with rights tags.
    std::function<void(QWidget* form)> applyright;
    // Stops (false) or starts again (true) the main window's station-message timer timemsg.
    std::function<void(bool on)> messagetimer;
    // The dispatch state of the order on the current row of a list (the station messages' setshzt):
    // the DJLXSM word, the QRNLDLS status word, the status code.
    std::function<void(class ClientDataSet& set, const QString& djlxsm, const QString& status, int code)> setshzt;
    // Shows customer hh in the main window's customer index (cxyhzl with the condition HH = hh).
    std::function<void(const QString& hh)> showcustomer;
};

// The hooks, filled on first use with the foundation's routines and then by the installer that
// the main window registers (the forms of the other folders).
CustomerHooks& customerhooks();
using FolderHooksInstaller = void (*)(CustomerHooks&);
void setFolderHooksInstaller(FolderHooksInstaller installer);

// Makes a Ctrl-click on any named control of form open the rights editor instead of acting,
// once the rights editor is installed.
void installrightsclicks(QWidget* form);
// Enter in an editor of form (not in a memo or on a button) moves the focus to the next control.
// It leaves alone the keys the form handles itself: Enter with Ctrl (or another modifier), Enter in
// a line edit whose returnPressed the form connected, and Enter in a box marked with keepenter.
void installentermoves(QWidget* form);
// Marks box as one whose Enter the form handles itself (its own event filter).
void keepenter(QWidget* box);

// The hooks with their defaults where none is installed.
// The data-change password prompt through the hook (the rights model's checkmodipass unless replaced).
bool modipassok();
double getydsl(const QString& hh, const QString& dh, const QString& djhm);

}  // namespace qrn::client
