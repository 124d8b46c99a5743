#include "platform/large_pages.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A made-up sysfs: the kernel's huge-page mode and, when given, a virtio
// balloon device with that features string.
class SysTree {
public:
    SysTree(const char* mode, const char* balloonFeatures)
    {
        write(QStringLiteral("kernel/mm/transparent_hugepage/enabled"), mode);
        if (balloonFeatures)
            write(QStringLiteral("bus/virtio/drivers/virtio_balloon/virtio0/features"), balloonFeatures);
    }
    QString root() const { return m_dir.path(); }

private:
    void write(const QString& path, const char* text)
    {
        const QString full = m_dir.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(text) + '\n');
    }
    QTemporaryDir m_dir;
};

constexpr char kMadvise[] = "always [madvise] never";
// Bits 1, 2 and 5 (free page reporting), as a reporting guest's balloon.
constexpr char kReportingBalloon[] = "01100101000000000000000000000000100000000000";
// The same balloon without free page reporting.
constexpr char kQuietBalloon[] = "01100001000000000000000000000000100000000000";

} // namespace

TEST(LargePages, PayWhereTheKernelGivesThemWhenAskedAndFreeMemoryStaysTheMachines)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* balloon; // null: no balloon
        bool pay;
    };
    for (const Case& c : {Case{"madvise, no balloon", kMadvise, nullptr, true},
                          Case{"madvise, a balloon that does not report", kMadvise, kQuietBalloon, true},
                          Case{"madvise, a balloon reporting free pages", kMadvise, kReportingBalloon, false},
                          Case{"always", "[always] madvise never", nullptr, false},
                          Case{"never", "always madvise [never]", nullptr, false},
                          Case{"a short features string", kMadvise, "0110", true}}) {
        SCOPED_TRACE(c.name);
        const SysTree sys(c.mode, c.balloon);
        EXPECT_EQ(orv::platform::largePagesPayOff(sys.root()), c.pay);
    }
    EXPECT_FALSE(orv::platform::largePagesPayOff(QStringLiteral("/nonexistent-sys")));
}

// The restart itself, in a process of its own: the tunables it runs with.
TEST(LargePages, RestartAsksForThemOnlyWhereTheyPayAndKeepsWhatTheStartGave)
{
    const SysTree pays(kMadvise, kQuietBalloon);
    const SysTree reports(kMadvise, kReportingBalloon);
    struct Case {
        const char* given; // null: unset
        const SysTree& sys;
        const char* running;
    };
    for (const Case& c : {Case{nullptr, pays, "glibc.malloc.hugetlb=1"},
                          Case{"glibc.malloc.arena_max=4", pays, "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1"},
                          Case{"glibc.malloc.hugetlb=0", pays, "glibc.malloc.hugetlb=0"},
                          Case{nullptr, reports, ""},
                          Case{"glibc.malloc.arena_max=4", reports, "glibc.malloc.arena_max=4"}}) {
        SCOPED_TRACE(testing::Message() << (c.given ? c.given : "unset") << " on " << c.sys.root().toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (c.given)
            env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(c.given));
        else
            env.remove(QStringLiteral("GLIBC_TUNABLES"));
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(orv::test::builtFile(ORV_LARGE_PAGES_PROBE), {c.sys.root()});
        ASSERT_TRUE(probe.waitForFinished(60000));
        ASSERT_EQ(probe.exitCode(), 0);
        EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray("tunables=") + c.running);
    }
}
