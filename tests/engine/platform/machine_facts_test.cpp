#include "platform/machine_facts.h"
#include "platform/monitor_profile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orv::platform;

namespace {

class FixedFacts : public MachineFacts {
public:
    bool globalMemoryStatus(MemoryStatus* out) const override { *out = {1000, 400}; return true; }
    bool systemTimes(SystemTimes*) const override { return false; }
    bool diskFreeSpace(const QString&, DiskSpace*) const override { return false; }
    int windowsBuildNumber() const override { return 22631; }
    QString processorName() const override { return QStringLiteral("Test CPU"); }
    AdapterMemory adapterMemory() const override { return {7, 8}; }
    bool monitorFacts(MonitorFacts*) const override { return false; }
};

} // namespace

TEST(MachineFacts, LinuxFactsDescribeThisMachine)
{
    const MachineFacts& facts = machineFacts();
    MemoryStatus mem;
    ASSERT_TRUE(facts.globalMemoryStatus(&mem));
    EXPECT_GT(mem.totalPhys, 0u);
    EXPECT_LE(mem.availPhys, mem.totalPhys);

    SystemTimes first;
    SystemTimes later;
    ASSERT_TRUE(facts.systemTimes(&first));
    ASSERT_TRUE(facts.systemTimes(&later));
    EXPECT_GE(first.kernel, first.idle); // kernel time includes idle time
    EXPECT_GE(later.kernel + later.user, first.kernel + first.user);

    DiskSpace disk;
    ASSERT_TRUE(facts.diskFreeSpace(QDir::rootPath(), &disk));
    EXPECT_GT(disk.total, 0u);
    EXPECT_LE(disk.freeToCaller, disk.totalFree);
    EXPECT_LE(disk.totalFree, disk.total);
    EXPECT_FALSE(facts.diskFreeSpace(QStringLiteral("/no/such/volume/here"), &disk));
    EXPECT_EQ(facts.windowsBuildNumber(), 0);
}

// The available figure is the kernel's MemAvailable (free memory plus the
// caches it can drop), not the much smaller free figure; the processor name
// is the one the kernel reports.
TEST(MachineFacts, LinuxFactsReadTheKernelsFigures)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(meminfo.readAll());
    const QRegularExpressionMatch available = QRegularExpression(QStringLiteral("MemAvailable:\\s+(\\d+) kB")).match(text);
    ASSERT_TRUE(available.hasMatch());
    const qint64 kernelBytes = available.captured(1).toLongLong() * 1024;
    MemoryStatus mem;
    ASSERT_TRUE(machineFacts().globalMemoryStatus(&mem));
    // Other processes come and go between the two reads.
    EXPECT_NEAR(double(mem.availPhys), double(kernelBytes), 512.0 * 1024 * 1024);

    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch model
        = QRegularExpression(QStringLiteral("model name\\s*:\\s*([^\\n]*)")).match(QString::fromUtf8(cpuinfo.readAll()));
    if (model.hasMatch())
        EXPECT_EQ(machineFacts().processorName(), model.captured(1).trimmed());
}

// Without an adapter figure the shared memory still gives the layer budget
// something real to work with.
TEST(MachineFacts, AdapterMemoryIsNeverUnknownOnLinux)
{
    MemoryStatus mem;
    ASSERT_TRUE(machineFacts().globalMemoryStatus(&mem));
    const AdapterMemory adapter = machineFacts().adapterMemory();
    EXPECT_EQ(adapter.maxSharedSystemMemory, mem.totalPhys / 2);
    noteGLDedicatedVideoMemory(quint64(1) << 40);
    EXPECT_EQ(machineFacts().adapterMemory().maxDedicatedVideoMemory, quint64(1) << 40);
    noteGLDedicatedVideoMemory(0);
}

TEST(MachineFacts, InstalledFactsReplaceTheMachineUntilRemoved)
{
    FixedFacts fake;
    setMachineFacts(&fake);
    EXPECT_EQ(machineFacts().windowsBuildNumber(), 22631);
    EXPECT_EQ(machineFacts().adapterMemory().maxSharedSystemMemory, 8u);
    setMachineFacts(nullptr);
    EXPECT_EQ(machineFacts().windowsBuildNumber(), 0);
}

TEST(MonitorProfile, NoWindowStopsAtTheFirstStage)
{
    const MonitorProfileLookup r = lookupMonitorIccProfile(nullptr);
    EXPECT_TRUE(r.path.isEmpty());
    EXPECT_EQ(r.failedStage, QStringLiteral("null-window"));
    EXPECT_FALSE(r.hasDevice);
}
