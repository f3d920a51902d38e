#pragma once
// The forms and routines that one folder of the client opens or calls in another (the document
// form, the customer card, the transaction list, numbering, rights). The main window installs
// them when the program starts (installopeners.h); until one is installed the caller does
// without it: a form does not open, a routine gives its empty answer.
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

// What the message poll asks of the order notice: its caption and text, the hidden fields of the
// order, which of "打印" and "收到" it shows, whether its print command runs first, and whether
// it is shown modally (else it is created and freed unseen).
struct OrderNotice {
    QString caption, text;
    QString xh, hh, glhh, djhm;
    bool printShown = true, receivedShown = false;
    bool print = false, show = true;
};

struct FormOpeners {
    // Tfrmxszl, modal, over the document in CdsQrnldzl, with a caption (empty: its own).
    std::function<void(const QString& caption)> openDocumentForm;
    // Tfrmxszldd, modal, over the document in CdsQrnldzl.
    std::function<void()> openDispatchForm;
    // Tfrmqrnyhzl, modal, over the row in CdsQrnyhzl.
    std::function<void(const QString& caption)> openCustomerCard;
    // Tfrmqrnldzllist in mode "yhzlpop", modal, over the rows in CdsQrnldzlcx.
    std::function<void(const QString& caption)> openTransactionList;
    // Tfrmqrnpop (the customer notice over CdsQrnpop), modal.
    std::function<void(const QString& caption)> openCustomerNotice;
    // Tfrmqrnyhzlbmp "客户位置图" with the picture file, modal.
    std::function<void(const QString& file)> openLocationPicture;
    // Tfrmqrnsmsweb, modal, with a caption; a birthday ("mm.dd") selects the birthday choice.
    std::function<void(const QString& caption, const QString& birthday)> openSmsWeb;
    // Tfrmqrnldzllist in mode "ldzlrz" over the rows in CdsQrnldzlcx, modal, with a caption.
    std::function<void(const QString& caption)> openUnfinishedList;
    // Tfrmqrnldzllist in a mode, modal, with a caption and title over parent (the day book's
    // posting button).
    std::function<void(const QString& mode, const QString& caption, const QString& title, QWidget* parent)>
        openTransactionListIn;
    // Tfrmqrnworkdo, the schedule-handling list over CdsQrnldzlcx1, modal, with a caption.
    std::function<void(const QString& caption)> openWorkList;
    // The reminder list in the mode of pstr_bbdm, modal, with a caption; query: its query command
    // runs before it is shown (the lost-customer and debt lists).
    std::function<void(const QString& caption, bool query)> openReminderList;
    // Tfrmqrnpopsms, the order notice (see OrderNotice).
    std::function<void(const OrderNotice& notice)> openOrderNotice;
    // Tfrmfilter for a table: the condition built, empty when not confirmed.
    std::function<QString(const QString& table)> openFilter;

    // Numbering and new rows.
    std::function<QString(const QString& mode)> newdjhm;
    std::function<void(const QString& hh, const QString& dh, const QString& djlx, const QString& djlxsm,
                       const QString& mode)>
        newldzl;
    std::function<QString(const QString& hh, const QString& djhm, const QString& newdjhm,
                          const QString& note)>
        copydj;
    std::function<void(const QString& phone)> newyhzl;

    // Rights and the administrator password.
    std::function<void(QObject* component)> applyright;
    std::function<void(grid::QrnGrid& grid, const QString& code)> applycolright;
    std::function<int()> checkmodipass;

    // Lookups of the shared routines.
    std::function<QString(const QString& hh, const QString& dh)> returnqk;
    std::function<QString(const QString& spcode)> getspname;
    // The greeting SMS: the service's reply text (a leading "-" is a failure).
    std::function<QString(const QString& number, const QString& text)> sendSms;
};

// The one registry, filled on its first use by the installer that the main window registers.
FormOpeners& formOpeners();
using FormOpenersInstaller = FormOpeners (*)();
void setFormOpenersInstaller(FormOpenersInstaller installer);

}  // namespace qrn::client
