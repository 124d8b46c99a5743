#include "large_pages.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace orv::platform {
namespace {
constexpr char kTunablesVariable[] = "GLIBC_TUNABLES";
constexpr char kHugePages[] = "glibc.malloc.hugetlb=1";

// "always" gives huge pages unasked and "never" not at all: only "madvise"
// needs the allocator to ask.
bool hugePagesOnlyWhenAsked()
{
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return mode.open(QIODevice::ReadOnly) && mode.readAll().contains("[madvise]");
}

// The tunables to run with; empty when the start already says how.
QByteArray largePageTunables(const QByteArray& current)
{
    if (current.contains("glibc.malloc.hugetlb="))
        return {};
    return current.isEmpty() ? QByteArray(kHugePages) : current + ':' + kHugePages;
}
} // namespace

void restartWithLargePages(char** argv)
{
    const char* started = std::getenv(kTunablesVariable);
    const QByteArray startedValue = started ? QByteArray(started) : QByteArray();
    const QByteArray wanted = largePageTunables(startedValue);
    if (wanted.isEmpty() || !argv || !argv[0] || !hugePagesOnlyWhenAsked())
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
