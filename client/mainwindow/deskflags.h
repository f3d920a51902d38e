#pragma once
// The order-desk flags of the main window, shared by the call handler, the customer card and the
// document forms: which form of the desk is open and how it was opened.
#include <QString>

namespace qrn::client {

struct DeskFlags {
    int callerfound = 0;  // the last call matched a customer
    int yhzlnew = 0;      // the customer card was opened by "增加客户"
    int yhzlopen = 0;     // a customer card opened from the desk is showing
    int yhzlsaved = 0;    // the open customer card saved its row
    int xszlnew = 0;      // the document form shows a new document from an empty line
    int xszlopen = 0;     // a document form is open
    int xszlsaved = 0;    // the open document was saved, printed, sent or given tickets
    int xszlfocusss = 0;  // the document form focuses the received amount SS
    bool noticeshowing = false;

    void clearOrderFlags() { *this = DeskFlags{}; }
    bool deskFormOpen() const { return yhzlopen != 0 || xszlopen != 0; }
};

// The flags of the one main window.
DeskFlags& deskflags();
// 1 while newcall runs its lookup, log and forwarding steps.
extern int callbusy;
// Product name of the next new transaction line (with newsl and newspcode).
extern QString newspname;

}  // namespace qrn::client
