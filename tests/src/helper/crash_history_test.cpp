#include "helper/CrashMgr.h"
#include "helper/CrashReport.h"
#include "helper/SettingsHelper.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace {

using orv::crash::currentFileTime;
using orv::crash::kFileTimeHour;

constexpr std::uint64_t kMinute = kFileTimeHour / 60;

QByteArray records(const std::vector<std::uint64_t>& times)
{
    QByteArray data;
    for (const std::uint64_t t : times) {
        for (int i = 0; i < 8; ++i)
            data.append(char((t >> (8 * i)) & 0xFF));
    }
    return data;
}

using orv::test::readFile;

bool writeAllTo(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A data root of its own, with the history and flag paths pointing into it.
class CrashFilesRoot {
public:
    CrashFilesRoot()
    {
        CrashMgr::initGraphicsDriverCrashFlagPath(m_dir.path());
        CrashMgr::initFatalCrashHistoryPath(m_dir.path());
    }
    ~CrashFilesRoot()
    {
        // Leave no path into a folder that is about to go.
        CrashMgr::initGraphicsDriverCrashFlagPath(QString());
        CrashMgr::initFatalCrashHistoryPath(QString());
    }
    QString history() const { return m_dir.path() + QStringLiteral("/config/FatalCrashHistory.bin"); }
    QString flag() const { return m_dir.path() + QStringLiteral("/config/AmdDriverCrash.flag"); }

private:
    QTemporaryDir m_dir;
};

TEST(CrashHistoryTime, UnixTimeBecomesAWindowsFileTime)
{
    EXPECT_EQ(orv::crash::fileTimeFromUnix(0, 0), 116444736000000000ULL);
    EXPECT_EQ(orv::crash::fileTimeFromUnix(1704067200, 0), 133485408000000000ULL); // 2024-01-01 UTC
    EXPECT_EQ(orv::crash::fileTimeFromUnix(1, 999999999), 116444736000000000ULL + 19999999ULL);
}

TEST(CrashHistoryCount, KeepsOnlyTheLastHourAndCompactsTheFile)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> minutesAgo; // negative: in the future; 100000: a zero record
        int stray;                            // bytes of a broken trailing record
        int count;
        std::vector<std::int64_t> kept;
    };
    const Case cases[] = {
        {"within and beyond the hour", {30, 59, 61}, 0, 2, {30, 59}},
        {"two records and stray bytes", {10, 20}, 4, 2, {10, 20}},
        {"zero and future records", {100000, -5, 15}, 0, 1, {15}},
        {"nothing recent", {61, 120}, 0, 0, {}},
        {"only stray bytes", {}, 5, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrashFilesRoot root;
        const std::uint64_t now = currentFileTime();
        auto at = [now](std::int64_t minutes) {
            if (minutes == 100000)
                return std::uint64_t(0);
            return std::uint64_t(std::int64_t(now) - minutes * std::int64_t(kMinute));
        };
        std::vector<std::uint64_t> written;
        for (const std::int64_t m : c.minutesAgo)
            written.push_back(at(m));
        std::vector<std::uint64_t> expected;
        for (const std::int64_t m : c.kept)
            expected.push_back(at(m));
        ASSERT_TRUE(writeAllTo(root.history(), records(written) + QByteArray(c.stray, '\x7f')));

        EXPECT_EQ(CrashMgr::recentFatalCrashCount(), c.count);
        EXPECT_EQ(readFile(root.history()), records(expected));
    }
}

TEST(CrashHistoryCount, FileThatNeedsNoCompactionIsLeftAlone)
{
    CrashFilesRoot root;
    const QByteArray data = records({currentFileTime() - 5 * kMinute});
    ASSERT_TRUE(writeAllTo(root.history(), data));
    const QDateTime before = QFileInfo(root.history()).lastModified();
    EXPECT_EQ(CrashMgr::recentFatalCrashCount(), 1);
    EXPECT_EQ(readFile(root.history()), data);
    EXPECT_EQ(QFileInfo(root.history()).lastModified(), before);
}

TEST(CrashHistoryRecord, OneLittleEndianRecordPerProcess)
{
    CrashFilesRoot root;
    const std::uint64_t before = currentFileTime();
    CrashMgr::recordFatalCrash();
    CrashMgr::recordFatalCrash();
    const std::uint64_t after = currentFileTime();

    const QByteArray data = readFile(root.history());
    ASSERT_EQ(data.size(), 8);
    std::uint64_t value = 0;
    for (int b = 7; b >= 0; --b)
        value = (value << 8) | std::uint8_t(data[b]);
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
    EXPECT_EQ(CrashMgr::recentFatalCrashCount(), 1);
}

TEST(CrashHistoryRecord, NoValidPathDoesNothingAndClearingFails)
{
    CrashMgr::initGraphicsDriverCrashFlagPath(QString());
    CrashMgr::initFatalCrashHistoryPath(QString());
    CrashMgr::recordFatalCrash();
    EXPECT_EQ(CrashMgr::recentFatalCrashCount(), 0);
    EXPECT_FALSE(CrashMgr::graphicsDriverCrashLastRun());
    EXPECT_FALSE(CrashMgr::clearFatalCrashHistory());
    EXPECT_FALSE(CrashMgr::clearGraphicsDriverCrashFlag());
}

TEST(CrashHistoryFlag, FlagHoldsItsFixedBytesAndClearsAlsoWhenMissing)
{
    CrashFilesRoot root;
    EXPECT_FALSE(CrashMgr::graphicsDriverCrashLastRun());
    EXPECT_TRUE(CrashMgr::clearGraphicsDriverCrashFlag());
    EXPECT_TRUE(CrashMgr::clearFatalCrashHistory());

    CrashMgr::writeGraphicsDriverCrashFlag();
    EXPECT_EQ(readFile(root.flag()), QByteArray("graphics-driver"));
    EXPECT_TRUE(CrashMgr::graphicsDriverCrashLastRun());
    EXPECT_TRUE(CrashMgr::clearGraphicsDriverCrashFlag());
    EXPECT_FALSE(QFile::exists(root.flag()));
    EXPECT_FALSE(CrashMgr::graphicsDriverCrashLastRun());
}

TEST(CrashHistoryFlag, FolderOfTheFlagNameIsNotAFlag)
{
    CrashFilesRoot root;
    ASSERT_TRUE(QDir().mkpath(root.flag()));
    EXPECT_FALSE(CrashMgr::graphicsDriverCrashLastRun());
}

TEST(CrashPrompt, DecisionFollowsTheLastHourAndTheDriverFlag)
{
    struct Case {
        int recentCrashes;
        int oldCrashes;
        bool flag;
        SettingsHelper::CrashPromptType prompt;
        // After acknowledging: history records left, flag left.
        int historyAfter;
        bool flagAfter;
    };
    const Case cases[] = {
        {0, 0, false, SettingsHelper::NoCrashPrompt, 0, false},
        {2, 0, false, SettingsHelper::NoCrashPrompt, 2, false},
        {2, 3, false, SettingsHelper::NoCrashPrompt, 2, false},
        {2, 0, true, SettingsHelper::GraphicsDriverPrompt, 2, false},
        {0, 0, true, SettingsHelper::GraphicsDriverPrompt, 0, false},
        {3, 0, false, SettingsHelper::CustomerServicePrompt, 0, false},
        {3, 0, true, SettingsHelper::CustomerServicePrompt, 0, false},
        {5, 2, false, SettingsHelper::CustomerServicePrompt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recentCrashes << " recent, " << c.oldCrashes << " old, flag " << c.flag);
        CrashFilesRoot root;
        std::vector<std::uint64_t> times;
        const std::uint64_t now = currentFileTime();
        for (int i = 0; i < c.recentCrashes; ++i)
            times.push_back(now - std::uint64_t(i + 1) * kMinute);
        for (int i = 0; i < c.oldCrashes; ++i)
            times.push_back(now - kFileTimeHour - std::uint64_t(i + 1) * kMinute);
        if (!times.empty()) {
            ASSERT_TRUE(writeAllTo(root.history(), records(times)));
        }
        if (c.flag)
            CrashMgr::writeGraphicsDriverCrashFlag();

        SettingsHelper helper(-1);
        helper.setCrashHistoryHooks(CrashMgr::crashHistoryHooks());
        const SettingsHelper::CrashPromptType prompt = helper.crashPromptType();
        EXPECT_EQ(prompt, c.prompt);
        helper.acknowledgeCrashPrompt(prompt);

        EXPECT_EQ(CrashMgr::recentFatalCrashCount(), c.historyAfter);
        EXPECT_EQ(CrashMgr::graphicsDriverCrashLastRun(), c.flagAfter);
        // Shown once: the next start asks nothing more.
        EXPECT_EQ(helper.crashPromptType(), SettingsHelper::NoCrashPrompt);
    }
}

TEST(CrashDriverModules, DriverNamesAreMatchedAtTheStartIgnoringCase)
{
    struct Case {
        const char* name;
        bool driver;
    };
    const Case cases[] = {
        {"nvoglv64.dll", true},         {"NVOGLV64.DLL", true},           {"atio6axx.dll", true},
        {"libnvidia-glcore.so.535", true}, {"radeonsi_dri.so", true},     {"iris_dri.so", true},
        {"swrast_dri.so", false},       {"my_nvoglv64.dll", false},       {"libQt6Gui.so.6", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashMgr::isGraphicsDriverModuleName(c.name), c.driver) << c.name;
    EXPECT_FALSE(CrashMgr::isGraphicsDriverModuleName(nullptr));
}

TEST(CrashDriverModules, AddressIsLookedUpInItsModule)
{
    const void* inQtCore = reinterpret_cast<const void*>(&QCoreApplication::applicationDirPath);
    EXPECT_TRUE(CrashMgr::moduleNameStartsWith(inQtCore, "libqt6core", 10));
    EXPECT_FALSE(CrashMgr::moduleNameStartsWith(inQtCore, "libQt6Gui", 9));
    EXPECT_FALSE(CrashMgr::isGraphicsDriverAddress(inQtCore));
    EXPECT_FALSE(CrashMgr::moduleNameStartsWith(nullptr, "lib", 3));
}

} // namespace
