#include "large_pages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace orv::platform {
namespace {
constexpr char kTunablesVariable[] = "GLIBC_TUNABLES";
constexpr char kHugePages[] = "glibc.malloc.hugetlb=1";
// VIRTIO_BALLOON_F_REPORTING: the balloon reports free pages to the host.
constexpr int kFreePageReportingBit = 5;

QByteArray readSys(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A virtio balloon device's features file holds one '0' or '1' per
// feature bit, lowest first.
bool freeMemoryGoesToTheHost(const QString& sysRoot)
{
    const QDir balloons(sysRoot + QStringLiteral("/bus/virtio/drivers/virtio_balloon"));
    for (const QString& device : balloons.entryList({QStringLiteral("virtio*")}, QDir::AllEntries | QDir::System)) {
        const QByteArray features = readSys(balloons.filePath(device) + QStringLiteral("/features"));
        if (features.size() > kFreePageReportingBit && features.at(kFreePageReportingBit) == '1')
            return true;
    }
    return false;
}

// The tunables to run with; empty when the start already says how.
QByteArray largePageTunables(const QByteArray& current)
{
    if (current.contains("glibc.malloc.hugetlb="))
        return {};
    return current.isEmpty() ? QByteArray(kHugePages) : current + ':' + kHugePages;
}
} // namespace

bool largePagesPayOff(const QString& sysRoot)
{
    return readSys(sysRoot + QStringLiteral("/kernel/mm/transparent_hugepage/enabled")).contains("[madvise]")
        && !freeMemoryGoesToTheHost(sysRoot);
}

void restartWithLargePages(char** argv, const char* sysRoot)
{
    const char* started = std::getenv(kTunablesVariable);
    const QByteArray startedValue = started ? QByteArray(started) : QByteArray();
    const QByteArray wanted = largePageTunables(startedValue);
    if (wanted.isEmpty() || !argv || !argv[0] || !sysRoot || !largePagesPayOff(QString::fromLocal8Bit(sysRoot)))
        return;
    if (::setenv(kTunablesVariable, wanted.constData(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Not restarted: go on as started, and leave the children the same.
    if (started)
        ::setenv(kTunablesVariable, startedValue.constData(), 1);
    else
        ::unsetenv(kTunablesVariable);
}

} // namespace orv::platform
