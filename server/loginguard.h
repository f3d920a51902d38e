#pragma once
// Failed logins slow down the next attempts, per staff code and per client address, across every
// server process of the program folder: the counts live in the file "loginfail.dat" there (locked
// while read and written). An attempt is counted as a failure when it begins, before its password
// is checked, so that no number of parallel tries gets past the count; a success clears the code
// and the address. While an attempt of the code or the address is being checked, or while the
// delay after the last failure runs (250 ms after the first, doubling up to 8 s), another attempt
// is refused at once, not kept waiting. A count is forgotten 15 minutes after its last failure.
//
// The checks themselves take a slot of a few (setting "同时验证密码上限", default 4) shared by the
// processes of the folder, so that parallel attempts cannot take more memory than those slots'
// verifications need.
#include <QString>
#include <chrono>

#include "logintexts.h"

namespace qrn::server {

class LoginGuard {
  public:
    explicit LoginGuard(QString apppath);

    // Begins an attempt for code from peer (either may be empty): empty text when it may be
    // checked now (it is counted already), else the refusal text.
    QString begin(const QString& code, const QString& peer);
    // Ends the attempt begun: a success clears code and peer, a failure starts the delay.
    void end(const QString& code, const QString& peer, bool ok);

    // The delay after n failures.
    static std::chrono::milliseconds delayAfter(int n);
    // The highest count kept for a key.
    static constexpr int kMaxCount = 64;

  private:
    QString file_;
};

// One of the folder's slots for a password verification, held for the object's life. Waits up to
// a few seconds for a free slot; acquired() is false when none came free.
class VerifySlot {
  public:
    explicit VerifySlot(const QString& apppath);
    ~VerifySlot();
    VerifySlot(const VerifySlot&) = delete;
    VerifySlot& operator=(const VerifySlot&) = delete;
    bool acquired() const { return fd_ >= 0; }

    // The number of slots of the folder (setting "同时验证密码上限").
    static int slotCount(const QString& apppath);

  private:
    int fd_ = -1;
};

// Empty when code may be a staff code at all (no control character, fits YGZL.DM), else why not.
QString checkLoginCode(const QString& code);

}  // namespace qrn::server
