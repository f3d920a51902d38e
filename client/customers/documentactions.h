#pragma once
// The actions of the document form on the open document (CdsQrnldzl of the data module): the
// duplicate-order check, saving, posting, deleting a line, the proposal of ticket numbers and
// throwing away an untouched new line. The form calls them from its buttons and shows nothing
// but what they show.
#include <QDate>
#include <QString>

namespace qrn::client {

class ClientDataSet;

// The order desk's flags: which of the document form and the customer card is open and how.
struct DeskFlags {
    int yhzlnew = 0;
    int yhzlopen = 0;
    int yhzlsaved = 0;
    int xszlnew = 0;
    int xszlopen = 0;
    int xszlsaved = 0;
    int xszlfocusss = 0;
};
DeskFlags& deskflags();

// Rows of other documents of customer hh on day (class X only); 0 for other classes.
int countsameday(const QString& hh, const QString& djhm, const QString& djlx, const QDate& day);
// The check of save, post, print and forward: false (after its message) when the order repeats
// another one of that day and 允许重复下单提示 is not "1".
bool duplicateorderallowed(const QDate& pickedDay);

// What save and post found over the document's rows.
struct DocumentScan {
    bool ticketRows = false;  // a 收票 or 送货 line
    bool zeroSale = false;    // a 销售 or 月结 line with JE 0
};
DocumentScan scandocument();

// 保存: writes the current row's address into every row, saves, and warns about a zero sale or
// too little prepaid water. The first row's package line is handed to the package expansion.
// False when nothing was saved.
bool savedocument(const QDate& pickedDay);

enum class PostOutcome { NotPosted, Posted, Empty };
// 入帐: saves and posts the document; NotPosted after a refusal that keeps the form open.
PostOutcome postdocument(const QDate& pickedDay);

// 删除: deletes the current line when the rules allow it.
bool deletedocumentline();

// 增加: saves and appends a line to the current document; false without rows.
bool adddocumentline();

// The first and last ticket number proposed for selling qty tickets of spcode: after the
// highest number held (compared as a number, not as text).
struct TicketRange {
    qint64 from = 0;
    qint64 to = 0;
};
TicketRange proposetickets(const QString& spcode, int qty);

// Whether documents of class djlx take their returned buckets automatically (出仓自动回桶 for X,
// 进仓自动回桶 for J, 水厂自动回桶 for B; other classes do).
bool autoreturn(const QString& djlx);
// After leaving the quantity: the first returned brand defaults to the line's own bottled water.
void returnbucketdefault();

// Reopening the document of a listed line for change. mayreopenline: the password of a locked
// line, the refusal of a posted one, the receipt message and its password; true when it may be
// reopened. loadlinedocument: the desk flags of an opener, the line's document class and kind in
// curdjlx and curdjlxsm, and the line's document (HH, DJHM, DJLX, DH) in CdsQrnldzl in edit state.
bool mayreopenline(const ClientDataSet& line);
void loadlinedocument(const ClientDataSet& line);

// On closing: an untouched new document loses its single line; the datasets are closed.
void closedocument();

}  // namespace qrn::client
