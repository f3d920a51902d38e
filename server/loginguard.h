#pragma once
// Failed logins slow down the next attempts, per staff code and per client address, across every
// server process of the program folder: the counts live in the file "loginfail.dat" there (locked
// while read and written). The delay doubles with each failure from 250 ms up to 8 s; a success
// clears the code and the address, and a count is forgotten 15 minutes after its last failure.
#include <QString>
#include <chrono>

namespace qrn::server {

class LoginGuard {
  public:
    explicit LoginGuard(QString apppath);
    // How long an attempt for code from peer waits before it is checked.
    std::chrono::milliseconds delayFor(const QString& code, const QString& peer) const;
    void failed(const QString& code, const QString& peer);
    void succeeded(const QString& code, const QString& peer);

    // The delay after n failures.
    static std::chrono::milliseconds delayAfter(int n);

  private:
    QString file_;
};

}  // namespace qrn::server
