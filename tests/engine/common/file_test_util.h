#pragma once

#include "test_env.h"
#include "test_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QUuid>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::test {

// A fresh folder of the test's own below the work folder.
inline QString freshDir(const QString& tag)
{
    const QString path = workDir() + QLatin1Char('/') + tag + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(path);
    return path;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(gen.bounded(256));
    return bytes;
}

inline dev_t deviceOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(-1);
}

// A writable folder on another volume than dir, or empty when there is none.
inline QString otherVolumeDir(const QString& dir)
{
    for (const char* candidate : {"/dev/shm", "/run/shm", "/var/tmp", "/tmp"}) {
        const dev_t device = deviceOf(candidate);
        if (QFileInfo(candidate).isDir() && ::access(candidate, W_OK) == 0 && device != dev_t(-1)
            && device != deviceOf(dir))
            return QString::fromLatin1(candidate);
    }
    return {};
}

// Runs job in a child process whose files cannot grow past limit bytes, a
// full disk of its own: a write past the limit fails (EFBIG) instead of
// raising SIGXFSZ, and the test process keeps writing freely. The job's
// answer, or nullopt when the child did not finish by itself.
inline std::optional<bool> runOnFullDisk(rlim_t limit, const std::function<bool()>& job)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0)
            ::_exit(2);
        ::_exit(job() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

} // namespace orv::test
