#pragma once
// The forms and routines the main window opens or calls that live in other folders (the document
// form, the customer card, the transaction list, numbering, rights). Their owners install them
// here when the program starts; until one is installed the desk does without it: a form does not
// open, a routine gives its empty answer.
#include <QString>
#include <functional>

class QObject;

namespace qrn::grid {
class QrnGrid;
}

namespace qrn::client {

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

// The one registry; owners assign its members.
FormOpeners& formOpeners();

}  // namespace qrn::client
