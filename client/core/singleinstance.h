#pragma once
// One running desk client per user session when 重复启动 is "0": a lock file of our own in the
// user's runtime folder, held for the whole run and released by the system when the program ends.
#include <QLockFile>
#include <QString>
#include <memory>

namespace qrn::client {

class SingleInstance {
  public:
    // path: the lock file; by default instanceLockPath().
    explicit SingleInstance(QString path = {});
    ~SingleInstance();
    // True when this is the only running client (the lock is now held); false when another
    // client holds it.
    bool acquire();
    const QString& path() const { return path_; }

  private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

// The start-up check: when 重复启动 is "0" and another client holds the lock, shows
// "系统已在运行！" in an error box and answers false (the program ends).
bool startupGuard(SingleInstance& guard);
inline const QString kAlreadyRunning = QStringLiteral("系统已在运行！");

// $XDG_RUNTIME_DIR/qrn.lock, else qrn-<user>.lock in the temporary folder.
QString instanceLockPath();

}  // namespace qrn::client
