#include "settings_sandbox.h"

#include "helper/SysInfo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

namespace {

using orv::test::SettingsSandbox;
using orv::test::writeFile;

TEST(SettingsFontDpi, AutomaticScaleFollowsThePrimaryDisplayHeight)
{
    struct Case {
        int height;
        const char* dpi;
    };
    const Case cases[] = {
        {-1, "0"},   {0, "0"},     {900, "0"},    {944, "0"},    {945, "96"},   {1080, "96"},
        {1215, "96"}, // target exactly 108: the tie keeps the smaller step
        {1229, "120"}, {1440, "120"}, {1620, "144"}, {2160, "192"}, {4320, "192"},
    };
    SettingsSandbox box;
    for (const Case& c : cases) {
        auto helper = box.start(QStringLiteral("/opt/orvina"), c.height);
        EXPECT_EQ(helper->getFontDPI(), QString::fromLatin1(c.dpi)) << c.height;
    }
}

TEST(SettingsFontDpi, ChosenScaleIsReturnedUnchanged)
{
    SettingsSandbox box;
    for (const char* saved : {"0", "96", "168", "-1"}) {
        auto helper = box.start(QStringLiteral("/opt/orvina"), 2160);
        helper->saveFontDPI(QString::fromLatin1(saved));
        const QString expected = QByteArray(saved) == "-1" ? QStringLiteral("192") : QString::fromLatin1(saved);
        EXPECT_EQ(helper->getFontDPI(), expected) << saved;
    }
}

class BuildNumberOverride {
public:
    explicit BuildNumberOverride(std::optional<int> build) { SysInfo::overrideCurrentBuildNumber(build); }
    ~BuildNumberOverride() { SysInfo::overrideCurrentBuildNumber(std::nullopt); }
};

TEST(SettingsFrameless, QtDrawsFramelessWindowsBelowWindows11OrWhenChosen)
{
    struct Case {
        std::optional<int> build;
        int framelessMode; // -1: never saved
        bool windows11;
        bool useQt;
    };
    const Case cases[] = {
        {std::nullopt, -1, false, true}, {std::nullopt, 0, false, true}, {19045, 0, false, true},
        {21999, 0, false, true},         {22000, -1, true, false},       {22000, 0, true, false},
        {22000, 1, true, true},          {22631, 2, true, false},
    };
    for (const Case& c : cases) {
        SettingsSandbox box;
        BuildNumberOverride build(c.build);
        auto helper = box.start();
        if (c.framelessMode >= 0)
            helper->saveFramelessMode(c.framelessMode);
        EXPECT_EQ(helper->windowBuildNumber(), c.build.value_or(-1));
        EXPECT_EQ(helper->isWindows11OrGreater(), c.windows11) << c.build.value_or(-1);
        EXPECT_EQ(helper->useQtFrameless(), c.useQt) << c.build.value_or(-1) << " mode " << c.framelessMode;
    }
}

TEST(SettingsFrameless, Windows11AnswerIsKeptForTheRun)
{
    SettingsSandbox box;
    auto helper = box.start();
    {
        BuildNumberOverride build(22000);
        EXPECT_TRUE(helper->isWindows11OrGreater());
    }
    EXPECT_TRUE(helper->isWindows11OrGreater());
    EXPECT_FALSE(helper->useQtFrameless());
}

TEST(SysInfoBios, ReadsFirmwareTextsAndAnswersEmptyWhenUnknown)
{
    QTemporaryDir dmi;
    ASSERT_TRUE(writeFile(dmi.filePath(QStringLiteral("sys_vendor")), "Example Computers Ltd.\n"));
    ASSERT_TRUE(writeFile(dmi.filePath(QStringLiteral("product_name")), QByteArray("Studio 15", 9) + '\0' + "junk\n"));
    SysInfo::setBiosFolder(dmi.path());
    EXPECT_EQ(SysInfo::systemManufacturer(), QStringLiteral("Example Computers Ltd."));
    EXPECT_EQ(SysInfo::systemProductName(), QStringLiteral("Studio 15"));
    EXPECT_TRUE(SysInfo::readBiosString(QStringLiteral("BIOSVersion")).isEmpty());

    SysInfo::setBiosFolder(dmi.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(SysInfo::systemManufacturer().isEmpty());
    EXPECT_TRUE(SysInfo::systemProductName().isEmpty());
    SysInfo::setBiosFolder(QString());
    EXPECT_EQ(SysInfo::currentBuildNumber(), -1);
}

struct CrashFiles {
    int recent = 0;
    bool driverFlag = false;
    int historyCleared = 0;
    int flagCleared = 0;

    SettingsHelper::CrashHistoryHooks hooks()
    {
        return {[this] { return recent; }, [this] { return driverFlag; },
                [this] {
                    ++historyCleared;
                    return true;
                },
                [this] {
                    ++flagCleared;
                    driverFlag = false;
                    return true;
                }};
    }
};

TEST(SettingsCrashPrompt, PromptFollowsTheCrashHistory)
{
    struct Case {
        int recent;
        bool driverFlag;
        SettingsHelper::CrashPromptType prompt;
    };
    const Case cases[] = {
        {0, false, SettingsHelper::NoCrashPrompt},
        {2, false, SettingsHelper::NoCrashPrompt},
        {2, true, SettingsHelper::GraphicsDriverPrompt},
        {3, false, SettingsHelper::CustomerServicePrompt},
        {5, true, SettingsHelper::CustomerServicePrompt},
    };
    for (const Case& c : cases) {
        SettingsHelper helper(-1);
        CrashFiles files{c.recent, c.driverFlag};
        helper.setCrashHistoryHooks(files.hooks());
        EXPECT_EQ(helper.crashPromptType(), c.prompt) << c.recent << " " << c.driverFlag;
        EXPECT_EQ(helper.graphicsCrashLastRun(), c.driverFlag);
    }
}

TEST(SettingsCrashPrompt, AcknowledgingClearsWhatThePromptWasAbout)
{
    struct Case {
        SettingsHelper::CrashPromptType prompt;
        int historyCleared;
        int flagCleared;
    };
    const Case cases[] = {
        {SettingsHelper::CustomerServicePrompt, 1, 1},
        {SettingsHelper::GraphicsDriverPrompt, 0, 1},
        {SettingsHelper::NoCrashPrompt, 0, 0},
    };
    for (const Case& c : cases) {
        SettingsHelper helper(-1);
        CrashFiles files{3, true};
        helper.setCrashHistoryHooks(files.hooks());
        helper.acknowledgeCrashPrompt(c.prompt);
        EXPECT_EQ(files.historyCleared, c.historyCleared) << int(c.prompt);
        EXPECT_EQ(files.flagCleared, c.flagCleared) << int(c.prompt);
    }
}

TEST(SettingsCrashPrompt, WithoutCrashManagerNothingIsOnRecord)
{
    SettingsHelper helper(-1);
    EXPECT_EQ(helper.crashPromptType(), SettingsHelper::NoCrashPrompt);
    EXPECT_FALSE(helper.graphicsCrashLastRun());
    helper.acknowledgeCrashPrompt(SettingsHelper::CustomerServicePrompt);
    helper.clearGraphicsCrashFlags();
}

} // namespace
