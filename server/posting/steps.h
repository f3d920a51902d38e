#pragma once
// The step tables of the posting routines. A step is one line of a posting table: the document
// classes and transaction types it applies to, a further guard, up to four statements and an
// action that runs after them. A statement lists its changes in the tables' own notation:
//
//   "DQKC - SL, X_SKS + SL[2], X_XSJE + JE[c], SSDATE = day, XHDATA = NULL, XHBZ = '0'"
//
// C + v raises column C by the row's value v (SL, JE, SS, HTS, SL1), C - v lowers it; v[2] is v
// rounded to two decimals, JE[c] the amount rounded to whole cents (both halves to even).
// C = day sets a date column to the row's day; NULL and a quoted text are fixed words.
// C/n, C/h, C/k (bucket day book) change the total C and the slot column of the row's product
// (n), of SPCODEH (h) or of SPCODE1 (k) together. Column names and fixed words stay in the
// statement text; every value is bound.
#include <QString>
#include <QStringList>
#include <array>
#include <span>
#include <vector>

#include "booking.h"
#include "session.h"

namespace qrn::server {

// Where a statement writes.
enum class Target {
    DayBook,          // QRNWZZDDATA: the product's row of the booked unit and the day
    Receiving,        // the same in the receiving unit DRDH's day book, prepared first
    Customer,         // QRNYHZL: the customer's row
    PrepaidCustomer,  // the same, only when the customer's own FKFS is "预收"
    BrandSlots,       // QRNYHZL: five statements, slot n = 1..5 of the customer changes columns
                      // C1..C5 (Cn for C) where PPn holds the product
    CustomerGoods,    // QRNYHZLJJ: the customer's row of the product
    BucketRow,        // BBGC_KHKTJCB: the customer's row of the unit and day
    Balancing,        // BBGC_KHKTJCB: the unit's balancing row (card "000002") of the day,
                      // followed by the stored-bucket statement on the customer (CPSL)
};

// Which product row a day-book statement changes.
enum class Of { Spcode, Spcodeh, Spcode1 };

struct StepCtx {
    StepCtx(Session& session, const Booking& booking, QString set = {})
        : s(session), b(booking), setting(std::move(set)) {}
    Session& s;
    const Booking& b;
    QString setting;  // the setting the table reads (bill-of-material switch, bucket mode)
    QString khlx;     // customer kind (bucket day book)
    int n = 0;        // bucket slots of SPCODE, SPCODEH and SPCODE1
    int h = 0;
    int k = 0;
};

using Guard = bool (*)(const StepCtx&);
using Action = QString (*)(StepCtx&);

struct Stmt {
    Target target = Target::DayBook;
    const char* changes = nullptr;
    Of of = Of::Spcode;
    Guard only = nullptr;  // the statement runs only when this holds
};

struct Step {
    int no;
    const char* classes;  // "" any class, else the accepted DJLX letters ("XY")
    const char* types;    // "" any type, else the JYLX words separated by blanks
    Guard guard;          // further guard, nullptr for none
    std::array<Stmt, 4> stmts;
    Action action = nullptr;
};

constexpr Stmt book(const char* changes, Of of = Of::Spcode, Guard only = nullptr) {
    return {Target::DayBook, changes, of, only};
}
constexpr Stmt receiving(const char* changes, Of of = Of::Spcode, Guard only = nullptr) {
    return {Target::Receiving, changes, of, only};
}
constexpr Stmt cust(const char* changes, Guard only = nullptr) {
    return {Target::Customer, changes, Of::Spcode, only};
}
constexpr Stmt prepaidCust(const char* changes) { return {Target::PrepaidCustomer, changes}; }
constexpr Stmt brandSlots(const char* changes, Of of = Of::Spcode) {
    return {Target::BrandSlots, changes, of, nullptr};
}
constexpr Stmt custGoods(const char* changes) { return {Target::CustomerGoods, changes}; }
constexpr Stmt bucketRow(const char* changes) { return {Target::BucketRow, changes}; }
constexpr Stmt balancing(const char* changes) { return {Target::Balancing, changes}; }

// Guards used by several tables.
bool prod1(const StepCtx& c);      // SPCODE begins with "1"
bool prod2(const StepCtx& c);      // SPCODE begins with "2"
bool prod3(const StepCtx& c);      // SPCODE begins with "3"
bool returnedH(const StepCtx& c);  // SPCODEH begins with "1" and HTS is not 0
bool returnedK(const StepCtx& c);  // SPCODE1 begins with "1" and SL1 is not 0
bool notBIn(const StepCtx& c);     // any row except class B "进仓"
bool returnedHNotBIn(const StepCtx& c);
bool returnedKNotBIn(const StepCtx& c);
bool paidAlready(const StepCtx& c);  // payment method "已收"
bool htsSet(const StepCtx& c);       // HTS is not 0
bool sl1Set(const StepCtx& c);       // SL1 is not 0

// A table compiled once: notation parsed, type lists split.
class StepTable {
  public:
    explicit StepTable(std::span<const Step> steps);
    // Runs every step whose class, type and guard hold, in table order. "Y" or the first
    // answer that was not "Y". ran (when given) is set to whether any step's guard held.
    QString run(StepCtx& c, bool* ran = nullptr) const;
    // A fault in the table's notation; empty when every statement parsed.
    const QString& fault() const { return fault_; }

    // One parsed change of a statement.
    struct Change {
        enum Kind { Add, Sub, SetDay, SetFixed };
        QString column;
        char slot = 0;  // 0, 'n', 'h' or 'k'
        Kind kind = Add;
        char value = 0;  // 'L' SL, 'E' JE, 'S' SS, 'H' HTS, '1' SL1
        bool round2 = false;
        QString fixed;  // SetFixed: NULL or a quoted text, as written
    };
    struct CompiledStmt {
        const Stmt* stmt;
        std::vector<Change> changes;
    };
    struct Compiled {
        const Step* step;
        QStringList classes;
        QStringList types;
        std::vector<CompiledStmt> stmts;
    };

  private:
    QString exec(StepCtx& c, const CompiledStmt& st) const;
    QString execSlots(StepCtx& c, const CompiledStmt& st) const;
    std::vector<Compiled> steps_;
    QString fault_;
};

}  // namespace qrn::server
