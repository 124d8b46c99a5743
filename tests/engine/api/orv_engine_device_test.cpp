#include "api/OrvEngine.h"

#include "EngineInfo.h"
#include "GLCapabilities.h"
#include "common/GpuHelper.h"
#include "fake_machine_facts.h"
#include "../paint_engine/log_capture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

QString secondLine(const QString& report) { return report.section(QLatin1Char('\n'), 1, 1); }

} // namespace

TEST(OrvEngineDevice, WindowsLineByBuildNumber)
{
    FakeMachineFacts facts;
    struct Case {
        int build;
        const char* line;
    } cases[] = {{9199, "Windows 7 build 9199"}, {9200, "Windows 8 build 9200"}, {10239, "Windows 8 build 10239"},
                 {10240, "Windows 10 build 10240"}, {21999, "Windows 10 build 21999"}, {22000, "Windows 11 build 22000"}};
    for (const Case& c : cases) {
        facts.build = c.build;
        EXPECT_EQ(secondLine(OrvEngine::getBaseDeviceInfo()), QString::fromLatin1(c.line));
    }
    facts.build = 0;
    EXPECT_EQ(secondLine(OrvEngine::getBaseDeviceInfo()), QSysInfo::prettyProductName());
}

TEST(OrvEngineDevice, BaseReportLines)
{
    FakeMachineFacts facts;
    facts.build = 22631;
    OrvEngine::setApp(462, QStringLiteral("3.4.6"));
    const QStringList lines = OrvEngine::getBaseDeviceInfo().split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("APP 3.4.6(462) engine build 2026-10-18 10:18:41"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("CPU_ABI") + QSysInfo::currentCpuArchitecture() + QStringLiteral("  logic-core")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("  Test CPU @ 3GHz")));
    EXPECT_EQ(lines[3], QStringLiteral("内存 3.00G / 8.00G"));
    EXPECT_EQ(lines[4], QStringLiteral("屏幕逻辑尺寸 1280 720  物理尺寸 2560 1440  2"));
    EXPECT_EQ(lines[5], QStringLiteral("系统缩放 150% "));
    EXPECT_EQ(lines[6], QStringLiteral("硬盘 / 1.5G / 10.0G")); // the Linux root keeps its name
}

TEST(OrvEngineDevice, DeviceInfoEndsWithTheOpenDraft)
{
    FakeMachineFacts facts;
    orv::info::setOpenDraftId(QStringLiteral("abc123"));
    EXPECT_TRUE(OrvEngine::getDeviceInfo().endsWith(QStringLiteral("draft: abc123")));
    orv::info::setOpenDraftId(QString());
    EXPECT_EQ(OrvEngine::getDeviceInfo(), OrvEngine::getBaseDeviceInfo()); // no GL node has reported yet
}

TEST(OrvEngineDevice, RuntimeInfoMeasuresProcessorTimeBetweenCalls)
{
    FakeMachineFacts facts;
    facts.times = {1000, 1500, 500}; // idle, kernel (with idle), user
    auto cpu = [] {
        return QJsonDocument::fromJson(OrvEngine::getRuntimeSystemInfo().toUtf8()).object()[QStringLiteral("cpuUsagePercent")].toDouble();
    };
    EXPECT_EQ(cpu(), 0.0); // first sample only
    facts.times = {1300, 1900, 700}; // 600 elapsed, 300 idle
    EXPECT_DOUBLE_EQ(cpu(), 50.0);
    facts.timesOk = false;
    EXPECT_EQ(cpu(), 0.0);
    facts.timesOk = true;
    facts.times = {1300, 1900, 700}; // nothing elapsed since the stored sample
    EXPECT_EQ(cpu(), 0.0);

    const QJsonObject o = QJsonDocument::fromJson(OrvEngine::getRuntimeSystemInfo().toUtf8()).object();
    EXPECT_EQ(o[QStringLiteral("memory")][QStringLiteral("usedBytes")].toDouble(), double(5ULL << 30));
    EXPECT_EQ(o[QStringLiteral("memory")][QStringLiteral("totalBytes")].toDouble(), double(8ULL << 30));
    EXPECT_EQ(o[QStringLiteral("disk")][QStringLiteral("path")].toString(), QStringLiteral("/"));
    EXPECT_EQ(o[QStringLiteral("openGL")][QStringLiteral("supportMemoryBarrier")].toInt(), 0);
    EXPECT_FALSE(OrvEngine::getRuntimeSystemInfo().contains(QLatin1Char('\n'))); // compact

    facts.memoryOk = false;
    const QJsonObject failed = QJsonDocument::fromJson(OrvEngine::getRuntimeSystemInfo().toUtf8()).object();
    EXPECT_EQ(failed[QStringLiteral("memory")][QStringLiteral("totalBytes")].toDouble(), 0.0);
}

TEST(OrvEngineDevice, MemoryQueries)
{
    FakeMachineFacts facts;
    quint64 total = 0;
    quint64 avail = 0;
    ASSERT_TRUE(OrvEngine::getMemAvailPhys(&total, &avail));
    EXPECT_EQ(total, 8ULL << 30);
    EXPECT_EQ(avail, 3ULL << 30);
    EXPECT_TRUE(OrvEngine::getMemAvailPhys(nullptr, &avail));
    facts.memoryOk = false;
    total = 7;
    EXPECT_FALSE(OrvEngine::getMemAvailPhys(&total, nullptr));
    EXPECT_EQ(total, 7u);
}

TEST(OrvEngineDevice, OpenGLDeviceChecks)
{
    struct Case {
        const char* renderer;
        const char* vendor;
        int major;
        int minor;
        bool accepted;
    } cases[] = {
        {"GLENFLY ARISE1020 (0x3D00)", "Glenfly", 4, 6, false},
        {"ZX C-960", "ZX", 4, 0, false},
        {"Some GPU", "zhaoxin", 4, 0, false},
        {"Some GPU", "Zhaoxin", 4, 1, true},
        {"MTT S80", "Moore Threads", 3, 3, false},
        {"MTT S80", "Moore Threads", 4, 5, true},
        {"GeForce GTX 1060", "NVIDIA Corporation", 3, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orv::info::acceptOpenGLDevice(QString::fromLatin1(c.renderer), QString::fromLatin1(c.vendor), c.major, c.minor),
                  c.accepted)
            << c.renderer << " " << c.major << "." << c.minor;
}

TEST(OrvEngineDevice, GLDictionaryFallsBackToAdapterMemory)
{
    FakeMachineFacts facts;
    facts.adapter = {2ULL << 30, 0};
    const QJsonObject o = QJsonDocument::fromJson(orv::info::buildGLDictionaryText().toUtf8()).object();
    EXPECT_EQ(o[QStringLiteral("glMem")].toDouble(), double(GpuHelper::maxDedicatedVideoMemory() >> 10));
    EXPECT_GT(o[QStringLiteral("glMem")].toDouble(), 0.0);
    EXPECT_EQ(o[QStringLiteral("totalMem")].toInt(), 8192);
    EXPECT_EQ(o[QStringLiteral("availMem")].toInt(), 3072);
    EXPECT_FALSE(o[QStringLiteral("glUseLock")].toBool());
}

TEST(OrvEngineDevice, MemoryLogInMebibytes)
{
    FakeMachineFacts facts;
    LogCapture log;
    OrvEngine::printMemLog();
    EXPECT_TRUE(log.contains(QStringLiteral("总物理内存: 8192 MB")));
    EXPECT_TRUE(log.contains(QStringLiteral("可用物理内存: 3072 MB")));
    facts.memoryOk = false;
    LogCapture quiet;
    const int before = int(LogCapture::lines().size());
    OrvEngine::printMemLog();
    EXPECT_EQ(int(LogCapture::lines().size()), before);
}
