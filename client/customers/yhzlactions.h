#pragma once
// The customer card's work on CdsQrnyhzl without its window: saving with the card-number and
// address warnings, giving an unused card number back, and the initial-balance rows of a
// customer's balance-detail list.
#include <QString>

namespace qrn::client {

// Quotes replaced by "/" in the free texts of a customer.
QString noquotes(const QString& text);

// 保存: stores the card row (texts cleaned of quotes) and then warns about an empty, repeated
// card number and, with 地址重复 "1", a repeated address. Returns the fields to focus after a
// warning ("GLHH", "DZ") or empty; nothing when the dataset is closed.
QString saveyhzl(const QString& glhh, const QString& dz);

// The give-back of an automatic card number glhh of unit dh when the card closes unsaved: the
// unit's counter is lowered only while it still stands right after that number, so a number that
// another station drew since is never issued twice. True when the counter was lowered.
bool givebackglhh(const QString& dh, const QString& glhh);

// The initial-balance row kinds of the balance-detail lists, by the list's title.
struct InitialKind {
    QString jylx;
    QString bz;
    bool machine = false;  // product "3001" instead of the first brand
};
bool initialkind(const QString& title, InitialKind* kind);

// 增加 of a balance-detail list: a posted initial-balance row for the card's customer appended to
// CdsQrnldzlcx and left in edit state. False without a customer.
bool addinitialbalance(const QString& title);
// 保存: stores the list and writes its totals into the customer's counter for the title.
bool saveinitialbalances(const QString& title);
// 删除: the server keeps posted rows, so a posted row is refused with a message.
bool deleteinitialbalance();

}  // namespace qrn::client
