#include "helper/CrashMgr.h"
#include "helper/CrashReport.h"
#include "log/Log.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kGraphicsFlagContent[] = "graphics-driver";

// Resolved at installation; crash-time code reads them without allocating.
char s_fatal_history_path[CrashMgr::kPathCap] = {};
std::atomic<bool> s_fatal_history_valid{false};
char s_graphics_flag_path[CrashMgr::kPathCap] = {};
std::atomic<bool> s_graphics_flag_valid{false};
std::atomic<bool> s_fatal_history_recorded{false};

// Crash-time failures go to standard error: the log is not safe to call.
void debugOutput(const char* text)
{
    orv::crash::writeText(STDERR_FILENO, text);
}

bool resolvePath(const QString& rootDir, const char* fileName, char* buffer, std::atomic<bool>& valid,
                 const char* folderError, const char* pathError)
{
    valid.store(false);
    const QString folder = rootDir + QStringLiteral("/config");
    if (rootDir.isEmpty() || !QDir().mkpath(folder)) {
        Log::writeRawLine(folderError);
        return false;
    }
    const QByteArray path =
        QFile::encodeName(QDir::toNativeSeparators(folder + QLatin1Char('/') + QLatin1String(fileName)));
    if (path.isEmpty() || std::size_t(path.size()) >= CrashMgr::kPathCap) {
        Log::writeRawLine(pathError);
        return false;
    }
    std::memcpy(buffer, path.constData(), std::size_t(path.size()) + 1);
    valid.store(true);
    return true;
}

QString currentRootDir()
{
    return SettingsHelper::instance()->rootDir();
}

bool removeFile(const char* path, const char* warning)
{
    if (::unlink(path) == 0)
        return true;
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return true;
    qWarning() << warning << error;
    return false;
}

} // namespace

void CrashMgr::initGraphicsDriverCrashFlagPath()
{
    initGraphicsDriverCrashFlagPath(currentRootDir());
}

void CrashMgr::initGraphicsDriverCrashFlagPath(const QString& rootDir)
{
    resolvePath(rootDir, "AmdDriverCrash.flag", s_graphics_flag_path, s_graphics_flag_valid,
                "[CrashMgr] Failed to create graphics driver crash flag directory",
                "[CrashMgr] Invalid graphics driver crash flag path");
}

void CrashMgr::initFatalCrashHistoryPath()
{
    initFatalCrashHistoryPath(currentRootDir());
}

void CrashMgr::initFatalCrashHistoryPath(const QString& rootDir)
{
    s_fatal_history_recorded.store(false);
    resolvePath(rootDir, "FatalCrashHistory.bin", s_fatal_history_path, s_fatal_history_valid,
                "[CrashMgr] Failed to create fatal crash history directory",
                "[CrashMgr] Invalid fatal crash history path");
}

void CrashMgr::recordFatalCrash()
{
    if (!s_fatal_history_valid.load() || s_fatal_history_recorded.exchange(true))
        return;
    const std::uint64_t now = orv::crash::currentFileTime();
    unsigned char record[8];
    for (int i = 0; i < 8; ++i)
        record[i] = static_cast<unsigned char>((now >> (8 * i)) & 0xFF);
    const int fd = ::open(s_fatal_history_path, O_WRONLY | O_APPEND | O_CREAT | O_SYNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        debugOutput("[CrashMgr] Failed to open fatal crash history\n");
        return;
    }
    const ssize_t written = ::write(fd, record, sizeof(record));
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    if (written != ssize_t(sizeof(record)) || !flushed)
        debugOutput("[CrashMgr] Failed to write fatal crash history\n");
}

void CrashMgr::writeGraphicsDriverCrashFlag()
{
    bool ok = false;
    if (s_graphics_flag_valid.load()) {
        const int fd = ::open(s_graphics_flag_path, O_WRONLY | O_CREAT | O_TRUNC | O_SYNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const std::size_t size = sizeof(kGraphicsFlagContent) - 1;
            const ssize_t written = ::write(fd, kGraphicsFlagContent, size);
            ok = written == ssize_t(size) && ::fsync(fd) == 0;
            ::close(fd);
        }
    }
    debugOutput(ok ? "[CrashMgr] Graphics driver crash flag written\n"
                   : "[CrashMgr] Failed to write graphics driver crash flag\n");
}

int CrashMgr::recentFatalCrashCount()
{
    if (!s_fatal_history_valid.load())
        return 0;
    const QString path = QFile::decodeName(s_fatal_history_path);
    if (!QFileInfo::exists(path))
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "[CrashMgr] Failed to read fatal crash history:" << file.errorString();
        return 0;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "[CrashMgr] Failed to read complete fatal crash history:" << file.errorString();
        return 0;
    }
    file.close();

    const orv::crash::HistoryScan scan = orv::crash::scanFatalCrashHistory(data, orv::crash::currentFileTime());
    if (scan.needsRewrite) {
        QSaveFile out(path);
        const bool ok = out.open(QIODevice::WriteOnly) && out.write(scan.kept) == scan.kept.size() && out.commit();
        if (!ok)
            qWarning() << "[CrashMgr] Failed to compact fatal crash history:" << out.errorString();
    }
    return scan.count;
}

bool CrashMgr::clearFatalCrashHistory()
{
    if (!s_fatal_history_valid.load())
        return false;
    return removeFile(s_fatal_history_path, "[CrashMgr] Failed to clear fatal crash history, error:");
}

bool CrashMgr::clearGraphicsDriverCrashFlag()
{
    if (!s_graphics_flag_valid.load())
        return false;
    return removeFile(s_graphics_flag_path, "[CrashMgr] Failed to clear graphics driver crash flag, error:");
}

bool CrashMgr::graphicsDriverCrashLastRun()
{
    if (!s_graphics_flag_valid.load())
        return false;
    struct stat st {};
    return ::stat(s_graphics_flag_path, &st) == 0 && !S_ISDIR(st.st_mode);
}

SettingsHelper::CrashHistoryHooks CrashMgr::crashHistoryHooks()
{
    SettingsHelper::CrashHistoryHooks hooks;
    hooks.recentFatalCrashCount = &CrashMgr::recentFatalCrashCount;
    hooks.graphicsDriverCrashLastRun = &CrashMgr::graphicsDriverCrashLastRun;
    hooks.clearFatalCrashHistory = &CrashMgr::clearFatalCrashHistory;
    hooks.clearGraphicsDriverCrashFlag = &CrashMgr::clearGraphicsDriverCrashFlag;
    return hooks;
}
