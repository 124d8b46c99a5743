#include "main/StartupGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace orv::app {

SingleInstanceGuard::SingleInstanceGuard() : SingleInstanceGuard(defaultLockPath()) {}

SingleInstanceGuard::SingleInstanceGuard(const QString& lockPath) : m_lockPath(lockPath) {}

SingleInstanceGuard::~SingleInstanceGuard() { release(); }

QString SingleInstanceGuard::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QLatin1Char('/') + QLatin1String(kSingleInstanceKey) + QStringLiteral(".lock");
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    if (isHeld())
        return Result::Acquired;
    if (m_lockPath.isEmpty() || !QDir().mkpath(QFileInfo(m_lockPath).absolutePath()))
        return Result::Unavailable;

    auto lock = std::make_unique<QLockFile>(m_lockPath);
    // A file left by a dead owner is taken over at once; a live owner keeps
    // its advisory lock, so an old file of a running program is never taken.
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Result::Acquired;
    }
    return lock->error() == QLockFile::LockFailedError ? Result::AnotherInstance : Result::Unavailable;
}

void SingleInstanceGuard::release()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

bool SingleInstanceGuard::isHeld() const { return m_lock && m_lock->isLocked(); }

} // namespace orv::app
