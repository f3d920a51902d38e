/*
 * Keeps a second desk client from starting by holding a QLockFile. startupGuard() reads the
 * setting 重复启动 first and touches the lock only when its value is "0". The guard passed in must
 * live as long as the program, since destroying it releases the lock.
 */
#include "singleinstance.h"

#include <unistd.h>

#include <QDir>

#include "messenger.h"
#include "settings.h"

namespace qrn::client {

QString instanceLockPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/qrn.lock");
    // The temporary folder is shared between users, so the user id keeps their locks apart.
    return QDir::tempPath() + QStringLiteral("/qrn-%1.lock").arg(getuid());
}

SingleInstance::SingleInstance(QString path) : path_(path.isEmpty() ? instanceLockPath() : std::move(path)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    // A repeated call keeps the lock it has; replacing lock_ would destroy the held QLockFile and
    // release it.
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(path_);
    // A lock never goes stale by age: only the death of its holder frees it.
    lock_->setStaleLockTime(0);
    return lock_->tryLock(0);
}

}  // namespace qrn::client

namespace qrn::client {

bool startupGuard(SingleInstance& guard) {
    if (readini(QStringLiteral("重复启动"), QStringLiteral("0")).trimmed() != QLatin1String("0")) return true;
    if (guard.acquire()) return true;
    messenger().errorbox(kAlreadyRunning);
    return false;
}

}  // namespace qrn::client
