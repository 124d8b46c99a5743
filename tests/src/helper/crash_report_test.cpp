#include "helper/CrashMgr.h"
#include "helper/CrashReport.h"
#include "log/Log.h"
#include "platform/machine_facts.h"

#include "crash_info_tags.h"

#include <OrvEngine.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The engine's working root on a folder of its own for one test.
class WorkRoot {
public:
    WorkRoot() : m_old(OrvEngine::getWorkRootPath()) { OrvEngine::setWorkRootPath(m_dir.path()); }
    ~WorkRoot() { OrvEngine::setWorkRootPath(m_old); }
    QString dumpFolder() const { return OrvEngine::getDmpFilesPath(); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

class FakeFacts : public orv::platform::MachineFacts {
public:
    bool memoryOk = true;
    orv::platform::MemoryStatus memory;
    bool monitorOk = true;
    orv::platform::MonitorFacts monitor;
    bool diskOk = true;
    orv::platform::DiskSpace disk;

    bool globalMemoryStatus(orv::platform::MemoryStatus* out) const override
    {
        *out = memory;
        return memoryOk;
    }
    bool systemTimes(orv::platform::SystemTimes*) const override { return false; }
    bool diskFreeSpace(const QString&, orv::platform::DiskSpace* out) const override
    {
        *out = disk;
        return diskOk;
    }
    int windowsBuildNumber() const override { return 0; }
    QString processorName() const override { return {}; }
    orv::platform::AdapterMemory adapterMemory() const override { return {}; }
    bool monitorFacts(orv::platform::MonitorFacts* out) const override
    {
        *out = monitor;
        return monitorOk;
    }
};

class FactsInstalled {
public:
    explicit FactsInstalled(FakeFacts* facts) { orv::platform::setMachineFacts(facts); }
    ~FactsInstalled() { orv::platform::setMachineFacts(nullptr); }
};

constexpr quint64 kGiB = 1ULL << 30;

TEST(CrashReportName, UtcPlusEightStampAcrossDayAndLeapBoundaries)
{
    struct Case {
        qint64 unixSeconds;
        const char* stamp;
    };
    const Case cases[] = {
        {0, "19700101080000"},
        {1704067199, "20240101075959"},
        {1709222400, "20240301000000"}, // 2024-02-29 16:00 UTC
        {1735660800, "20250101000000"}, // 2024-12-31 16:00 UTC
        {951782400, "20000229080000"},
    };
    for (const Case& c : cases) {
        char out[15];
        orv::crash::formatUtc8Stamp(c.unixSeconds, out);
        EXPECT_STREQ(out, c.stamp) << c.unixSeconds;
        EXPECT_EQ(QString::fromLatin1(out),
                  QDateTime::fromSecsSinceEpoch(c.unixSeconds, Qt::OffsetFromUTC, 8 * 3600)
                      .toString(QStringLiteral("yyyyMMddHHmmss")));
    }
}

TEST(CrashReportName, DumpPathCarriesTimeVersionsAndSuffixInTheDumpFolder)
{
    WorkRoot root;
    const QString before = Log::currentTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString path = CrashMgr::makeDumpPath(QStringLiteral("_veh.dmp"));
    const QString after = Log::currentTime().toString(QStringLiteral("yyyyMMddHHmmss"));

    EXPECT_TRUE(QFileInfo(root.dumpFolder()).isDir());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(root.dumpFolder()).absoluteFilePath());
    const QString name = QFileInfo(path).fileName();
    static const QRegularExpression kName(
        QStringLiteral("^([0-9]{14})_app3\\.4\\.6_code462_eng_vc1_vn2026\\.10\\.18_build_20261018101841_veh\\.dmp$"));
    const QRegularExpressionMatch m = kName.match(name);
    ASSERT_TRUE(m.hasMatch()) << name.toStdString();
    EXPECT_GE(m.captured(1), before);
    EXPECT_LE(m.captured(1), after);
}

TEST(CrashReportName, CrashTimePathMatchesTheQtPath)
{
    WorkRoot root;
    orv::crash::prepareReport();
    char path[4096];
    ASSERT_TRUE(orv::crash::formatDumpPath(".dmp", path, sizeof(path)));
    const QString fromQt = CrashMgr::makeDumpPath(QStringLiteral(".dmp"));
    // Same folder and name apart from the time stamp, which may have moved on.
    const QFileInfo crashTime(QString::fromLocal8Bit(path));
    const QFileInfo qtTime(fromQt);
    EXPECT_EQ(crashTime.absolutePath(), qtTime.absolutePath());
    EXPECT_EQ(crashTime.fileName().mid(14), qtTime.fileName().mid(14));
    EXPECT_TRUE(crashTime.fileName().endsWith(QStringLiteral("_build_20261018101841.dmp")));
    char tiny[8];
    EXPECT_FALSE(orv::crash::formatDumpPath(".dmp", tiny, sizeof(tiny)));
}

TEST(CrashReportCleanup, RemovesOnlyOurReportFilesOlderThanThirtyDays)
{
    WorkRoot root;
    const QDir folder(root.dumpFolder());
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    struct Case {
        const char* name;
        int daysOld;
        bool removed;
    };
    const Case cases[] = {
        {"20240101080000_app3.4.6_code462_eng_vc1_vn2026.10.18_build_20261018101841.dmp.txt", 31, true},
        {"20240101080001_app3.4.6_code462_eng_vc1_vn2026.10.18_build_20261018101841.dmp.stack.txt", 45, true},
        {"20240101080002_app3.4.6_code462_eng_vc1_vn2026.10.18_build_20261018101841_hang.dmp", 31, true},
        {"20240101080003_app3.4.6_code462_eng_vc1_vn2026.10.18_build_20261018101841.dmp.TXT", 31, true},
        {"20240101080004_app3.4.6_code462_eng_vc1_vn2026.10.18_build_20261018101841.dmp.txt", 30, false},
        {"20240101080005_app3.4.6_code462_eng_vc1_vn2026.10.18_build_20261018101841.dmp.txt", 0, false},
        {"20240101080006_app3.4.6_code462_eng_vc1_vn2026.10.18_build_20261018101841.log", 90, false},
        {"notes.txt", 90, false},
        {"core.dmp", 90, false},
    };
    const QDateTime now = QDateTime::currentDateTime();
    for (const Case& c : cases) {
        QFile f(folder.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        ASSERT_TRUE(f.setFileTime(now.addDays(-c.daysOld), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("20240101080007_app_old.dmp"))));

    CrashMgr::deleteOldDumps();

    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(folder.filePath(QString::fromLatin1(c.name))), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("20240101080007_app_old.dmp"))).isDir());
}

TEST(CrashReportCleanup, MissingFolderIsNotCreated)
{
    WorkRoot root;
    CrashMgr::deleteOldDumps();
    EXPECT_FALSE(QFileInfo::exists(root.dumpFolder()));
}

TEST(CrashReportTexts, MemoryScreenAndDiskLines)
{
    FakeFacts facts;
    facts.memory.availPhys = 8 * kGiB + kGiB / 4;
    facts.memory.totalPhys = 16 * kGiB;
    facts.monitor.rectWidth = 2560;
    facts.monitor.rectHeight = 1440;
    facts.monitor.pixelWidth = 3840;
    facts.monitor.pixelHeight = 2160;
    facts.disk.totalFree = quint64(10.5 * double(kGiB));
    facts.disk.total = 100 * kGiB;
    FactsInstalled installed(&facts);

    EXPECT_EQ(CrashMgr::memoryText(), QStringLiteral("可用 8.25 GB / 共 16.00 GB"));
    EXPECT_EQ(CrashMgr::screenText(), QStringLiteral("逻辑 2560 1440  物理宽度 3840 2160 缩放 1.5"));
    // The one drive here is "/", which loses its only character.
    EXPECT_EQ(CrashMgr::diskText(), QStringLiteral("  10.5G/100.0G       "));

    facts.monitor.rectWidth = 0;
    EXPECT_EQ(CrashMgr::screenText(), QString());
    facts.monitor.rectWidth = 2560;
    facts.monitorOk = false;
    EXPECT_EQ(CrashMgr::screenText(), QString());
    facts.diskOk = false;
    EXPECT_EQ(CrashMgr::diskText(), QString());
}

using orv::test::kInfoTags;

TEST(CrashReportTexts, InformationTextHasItsFifteenLinesInOrder)
{
    WorkRoot root;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.dmp.txt"));
    CrashMgr::writeCrashInfo(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();

    qsizetype pos = 0;
    for (const char* tag : kInfoTags) {
        const QByteArray needle = (pos == 0 ? QByteArray() : QByteArray("\r\n")) + tag;
        const qsizetype at = text.indexOf(needle, pos);
        ASSERT_GE(at, pos) << tag;
        if (pos == 0) {
            ASSERT_EQ(at, 0);
        }
        pos = at + needle.size();
    }
    EXPECT_EQ(text.count("\r\n"), 15);
    EXPECT_TRUE(text.startsWith("[AppVersion]3.4.6\r\n"));
    EXPECT_TRUE(text.contains("\r\n[QtVersion]" + QByteArray(qVersion()) + "\r\n"));
    EXPECT_TRUE(text.contains("\r\n[eng]\r\n[vc]1\r\n[vn]2026.10.18\r\n[build]2026-10-18 10:18:41\r\n[runtime]\r\n"));
    // Free memory and disk space move between two readings on a busy
    // machine: numbers are compared as numbers, the rest as it stands.
    const auto numbersOut = [](QString t) { return t.replace(QRegularExpression("[0-9]+(\\.[0-9]+)?"), "N"); };
    const qsizetype device = text.indexOf("\r\n[DeviceInfo]");
    ASSERT_GE(device, 0);
    const qsizetype start = device + qsizetype(sizeof("\r\n[DeviceInfo]") - 1);
    const qsizetype end = text.indexOf("\r\n", start);
    ASSERT_GT(end, start);
    EXPECT_EQ(numbersOut(QString::fromUtf8(text.mid(start, end - start))), numbersOut(OrvEngine::getDeviceInfo()));
    EXPECT_TRUE(text.endsWith("\r\n"));
}

// Deep enough that the frames the trace leaves out are all below it.
__attribute__((noinline)) QByteArray orvTraceProbe(int depth)
{
    if (depth > 0) {
        const QByteArray text = orvTraceProbe(depth - 1);
        return text;
    }
    return CrashMgr::stackTraceText();
}

TEST(CrashReportTexts, StackTraceNamesTheFunctionsOnTheStack)
{
    const QByteArray trace = orvTraceProbe(12);
    EXPECT_TRUE(trace.startsWith("Stack trace (most recent call last)")) << trace.constData();
    EXPECT_TRUE(trace.contains("orvTraceProbe")) << trace.constData();
    EXPECT_FALSE(trace.contains("\x1b[")) << "no colours in a file";
}

} // namespace
