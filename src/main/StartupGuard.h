#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace orv::app {

// The key every start of the program shares.
inline constexpr char kSingleInstanceKey[] = "C524A0BF-FFF1-2594-D22C-A8A9FBFD6786";

// Keeps a second start of the program from running beside the first. A lock
// file with the owner's process id and an advisory lock: unlike a shared
// memory segment on this platform, a guard whose owner was killed counts as
// free, so a crash never blocks the next start.
class SingleInstanceGuard {
public:
    enum class Result {
        Acquired,
        // A running process holds the guard.
        AnotherInstance,
        // The guard cannot be made (no folder, no rights): start without it.
        Unavailable,
    };

    // The per-user guard file of the program.
    SingleInstanceGuard();
    explicit SingleInstanceGuard(const QString& lockPath);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    Result acquire();
    // Gives the guard up; nothing when it is not held.
    void release();
    bool isHeld() const;
    QString lockPath() const { return m_lockPath; }

    // "<runtime folder>/<key>.lock"; the temporary folder when the user has
    // no runtime folder.
    static QString defaultLockPath();

private:
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace orv::app
