#include "settings_sandbox.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

using orv::test::readFile;
using orv::test::SettingsSandbox;
using orv::test::writeFile;

QString iniValue(const QString& file, const QString& key)
{
    QSettings ini(file, QSettings::IniFormat);
    return ini.value(key).toString();
}

TEST(SettingsStore, ValuesWrittenByOneStartAreReadByTheNext)
{
    SettingsSandbox box;
    {
        auto first = box.start();
        first->saveLogLevel(5);
        first->saveFontDPI(QStringLiteral("144"));
        first->saveForceOpenSsl(0);
        first->saveFramelessMode(1);
        first->saveGLInfoForDictionary(QStringLiteral("llvmpipe"));
        first->saveIgnoredUpdateVersion(QStringLiteral("470"));
        first->saveMainWindowPosition(10, 20, 1300, 800);
        first->saveScreenData(QStringLiteral("{\"popup\":1}"));
        first->saveShownPopupIds(QStringLiteral("[1,2]"));
        first->saveCanvasTemplate(QStringLiteral("[{\"w\":100}]"));
        first->saveCloudImageDownloadPath(QStringLiteral("/tmp/云"));
        first->saveTabletInputApi(1);
        first->saveUser(QStringLiteral("{\"uid\":7}"));
    }
    const QString mainIni = box.defaultRoot() + QStringLiteral("/config/orvina.ini");
    // The values are on disk, not only in this process's settings cache.
    const QByteArray text = readFile(mainIni);
    EXPECT_TRUE(text.contains("logLevel=5")) << text.constData();
    EXPECT_TRUE(text.contains("[tabletInput]")) << text.constData();
    EXPECT_EQ(iniValue(box.bootstrapFile(), QStringLiteral("rootDir")), box.defaultRoot());

    auto second = box.start();
    EXPECT_EQ(second->settingsFilePath(), mainIni);
    EXPECT_EQ(second->getLogLevel(), 5);
    EXPECT_EQ(second->getFontDPI(), QStringLiteral("144"));
    EXPECT_EQ(second->getForceOpenSsl(), 0);
    EXPECT_EQ(second->getFramelessMode(), 1);
    EXPECT_EQ(second->getGLInfoForDictionary(), QStringLiteral("llvmpipe"));
    EXPECT_EQ(second->getIgnoredUpdateVersion(), QStringLiteral("470"));
    EXPECT_EQ(second->getMainWindowX(), 10);
    EXPECT_EQ(second->getMainWindowY(), 20);
    EXPECT_EQ(second->getMainWindowWidth(), 1300);
    EXPECT_EQ(second->getMainWindowHeight(), 800);
    EXPECT_EQ(second->getScreenData(), QStringLiteral("{\"popup\":1}"));
    EXPECT_EQ(second->getShownPopupIds(), QStringLiteral("[1,2]"));
    EXPECT_EQ(second->getCanvasTemplate(), QStringLiteral("[{\"w\":100}]"));
    EXPECT_EQ(second->getCloudImageDownloadPath(), QStringLiteral("/tmp/云"));
    EXPECT_EQ(second->getTabletInputApi(), 1);
    EXPECT_EQ(second->getUser(), QStringLiteral("{\"uid\":7}"));
}

TEST(SettingsStore, FreshStartAnswersDefaultsAndRecordsTheLogLevel)
{
    SettingsSandbox box;
    {
        auto helper = box.start();
        EXPECT_EQ(helper->rootDir(), box.defaultRoot());
        EXPECT_EQ(helper->getRootDir(), box.defaultRoot());
        EXPECT_EQ(OrvEngine::getWorkRootPath(), box.defaultRoot());
        EXPECT_EQ(helper->bootstrapFilePath(), box.bootstrapFile());
        EXPECT_EQ(helper->getLogLevel(), 3);
        EXPECT_EQ(helper->getForceOpenSsl(), 1);
        EXPECT_EQ(helper->getFramelessMode(), 0);
        EXPECT_EQ(helper->getMainWindowX(), -1);
        EXPECT_EQ(helper->getMainWindowHeight(), -1);
        EXPECT_EQ(helper->getTabletInputApi(), -1);
        EXPECT_EQ(helper->getFontDPI(), QStringLiteral("0")); // display unknown
        EXPECT_TRUE(helper->getUser().isEmpty());
        EXPECT_TRUE(helper->getScreenData().isEmpty());
        EXPECT_TRUE(helper->getApplicationData().isEmpty());
        EXPECT_TRUE(helper->getCrashFilePath().isEmpty());
    }
    EXPECT_EQ(iniValue(box.defaultRoot() + QStringLiteral("/config/orvina.ini"), QStringLiteral("logLevel")),
              QStringLiteral("3"));
}

TEST(SettingsStore, UnreadableValuesFallBackToDefaults)
{
    SettingsSandbox box;
    ASSERT_TRUE(writeFile(box.defaultRoot() + QStringLiteral("/config/orvina.ini"),
                          "[General]\nlogLevel=loud\nmainWindowX=\nforceOpenSsl=x1\n"));
    auto helper = box.start();
    EXPECT_EQ(helper->getLogLevel(), 3);
    EXPECT_EQ(helper->getMainWindowX(), -1);
    EXPECT_EQ(helper->getForceOpenSsl(), 1);
}

TEST(SettingsStore, StoredRootIsUsedAndOldMisspeltRootIsDiscarded)
{
    struct Case {
        const char* stored;
        bool keep;
    };
    const Case cases[] = {{"/srv/art/Orvina", true}, {"/srv/art/OrvnaPro", false}, {"", false}};
    for (const Case& c : cases) {
        SettingsSandbox box;
        ASSERT_TRUE(writeFile(box.bootstrapFile(), QByteArray("[General]\nrootDir=") + c.stored + "\n"));
        auto helper = box.start();
        const QString expected = c.keep ? QString::fromUtf8(c.stored) : box.defaultRoot();
        EXPECT_EQ(helper->rootDir(), expected) << c.stored;
        EXPECT_EQ(helper->getRootDir(), expected) << c.stored;
        EXPECT_EQ(OrvEngine::getWorkRootPath(), expected) << c.stored;
        EXPECT_EQ(helper->settingsFilePath(), expected + QStringLiteral("/config/orvina.ini"));
    }
}

// Which bootstrap file a start uses, and what becomes of the files found.
TEST(SettingsStore, BootstrapMigrationTakesOverOnlyOurOwnFiles)
{
    enum class Product { None, File, Folder };
    struct Case {
        const char* name;
        const char* program;
        const char* legacyName; // in the home folder, empty for none
        QByteArray legacy;
        Product product;
        const char* used;            // file name chosen
        bool legacyRemains;
        const char* root;            // expected root, empty for the default
    };
    const QByteArray own = "[General]\nrootDir=/srv/legacy-root\n";
    const QByteArray foreign = "[General]\nrootDir=/srv/their-root\ntheme=dark\n";
    const Case cases[] = {
        {"same name", "/opt/orvina", "", {}, Product::None, ".orvina.ini", false, ""},
        {"case only", "/opt/Orvina.bin", ".Orvina.ini", own, Product::None, ".orvina.ini", true, ""},
        {"own legacy moves", "/opt/paint.exe", ".paint.ini", own, Product::None, ".orvina.ini", false,
         "/srv/legacy-root"},
        {"own legacy replaces", "/opt/paint.exe", ".paint.ini", own, Product::File, ".orvina.ini", false,
         "/srv/legacy-root"},
        {"product not removable", "/opt/paint.exe", ".paint.ini", own, Product::Folder, ".paint.ini", true,
         "/srv/legacy-root"},
        {"foreign file kept", "/usr/bin/app", ".app.ini", foreign, Product::None, ".orvina.ini", true, ""},
        {"foreign file kept beside ours", "/usr/bin/app", ".app.ini", foreign, Product::File, ".orvina.ini",
         true, "/srv/product-root"},
        {"empty file kept", "/usr/bin/app", ".app.ini", QByteArray(), Product::None, ".orvina.ini", true, ""},
    };
    for (const Case& c : cases) {
        SettingsSandbox box;
        const QString legacyPath = box.home() + QLatin1Char('/') + QString::fromUtf8(c.legacyName);
        if (*c.legacyName)
            ASSERT_TRUE(writeFile(legacyPath, c.legacy)) << c.name;
        if (c.product == Product::File)
            ASSERT_TRUE(writeFile(box.bootstrapFile(), "[General]\nrootDir=/srv/product-root\n")) << c.name;
        if (c.product == Product::Folder)
            ASSERT_TRUE(writeFile(box.bootstrapFile() + QStringLiteral("/keep"), "x")) << c.name;

        auto helper = box.start(QString::fromUtf8(c.program));
        EXPECT_EQ(helper->bootstrapFilePath(), box.home() + QLatin1Char('/') + QString::fromUtf8(c.used))
            << c.name;
        if (*c.legacyName) {
            EXPECT_EQ(QFileInfo::exists(legacyPath), c.legacyRemains) << c.name;
            if (c.legacyRemains && c.legacy != own)
                EXPECT_EQ(readFile(legacyPath), c.legacy) << c.name; // untouched
        }
        const QString root = *c.root ? QString::fromUtf8(c.root) : box.defaultRoot();
        EXPECT_EQ(helper->rootDir(), root) << c.name;
    }
}

TEST(SettingsStore, MissingProgramPathUsesTheProductFiles)
{
    SettingsSandbox box;
    ASSERT_TRUE(writeFile(box.home() + QStringLiteral("/..ini"), "[General]\nrootDir=/srv/x\n"));
    SettingsHelper helper(-1);
    helper.init(0, nullptr);
    EXPECT_EQ(helper.bootstrapFilePath(), box.bootstrapFile());
    EXPECT_EQ(helper.rootDir(), box.defaultRoot());
    EXPECT_TRUE(QFileInfo::exists(box.home() + QStringLiteral("/..ini")));
}

TEST(SettingsStore, MainFileMigrationLeavesOtherFilesInConfigAlone)
{
    struct Case {
        const char* program;
        QByteArray legacy;
        bool migrated;
    };
    const Case cases[] = {
        {"/opt/paint", "[General]\nlogLevel=1\nfontDPI=120\n", true},
        // The screens keep their own settings.ini in the same folder.
        {"/opt/settings", "[General]\nlogLevel=1\nlastTool=brush\n", false},
    };
    for (const Case& c : cases) {
        SettingsSandbox box;
        const QString config = box.defaultRoot() + QStringLiteral("/config/");
        const QString legacy = config + QFileInfo(QString::fromUtf8(c.program)).completeBaseName() + ".ini";
        ASSERT_TRUE(writeFile(legacy, c.legacy));
        auto helper = box.start(QString::fromUtf8(c.program));
        EXPECT_EQ(helper->settingsFilePath(), config + QStringLiteral("orvina.ini")) << c.program;
        EXPECT_EQ(QFileInfo::exists(legacy), !c.migrated) << c.program;
        EXPECT_EQ(helper->getLogLevel(), c.migrated ? 1 : 3) << c.program;
        if (!c.migrated)
            EXPECT_EQ(readFile(legacy), c.legacy) << c.program;
    }
}

TEST(SettingsStore, UserRecordThatDoesNotDecipherReadsAsNoUser)
{
    SettingsSandbox box;
    ASSERT_TRUE(writeFile(box.defaultRoot() + QStringLiteral("/config/orvina.ini"),
                          "[General]\nuser=@ByteArray(bm90IGEgY2lwaGVyIHRleHQ=)\n"));
    auto helper = box.start();
    EXPECT_TRUE(helper->getUser().isEmpty());
}

TEST(SettingsStore, HandOffRecordCarriesArgumentsAndAGrowingTimeStamp)
{
    SettingsSandbox box;
    auto helper = box.start();
    helper->saveApplicationData();
    const QString first = helper->getApplicationData();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(QStringLiteral("{\"args\":["))) << first.toStdString();
    EXPECT_FALSE(first.contains(QLatin1Char('\n')));
    const QJsonObject one = QJsonDocument::fromJson(first.toUtf8()).object();
    ASSERT_EQ(one.value(QStringLiteral("args")).toArray().size(), QCoreApplication::arguments().size());
    EXPECT_EQ(one.value(QStringLiteral("args")).toArray().at(0).toString(), QCoreApplication::arguments().at(0));
    const qint64 t1 = qint64(one.value(QStringLiteral("timestamp")).toDouble());

    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentMSecsSinceEpoch() > t1; }, 5000));
    helper->saveApplicationData();
    const QString second = helper->getApplicationData();
    const qint64 t2 = qint64(QJsonDocument::fromJson(second.toUtf8()).object().value("timestamp").toDouble());
    EXPECT_GT(t2, t1);
    EXPECT_EQ(readFile(box.defaultRoot() + QStringLiteral("/config/application.data")), second.toUtf8());
    helper.reset();
    EXPECT_EQ(iniValue(box.defaultRoot() + QStringLiteral("/config/orvina.ini"), QStringLiteral("application")),
              second);
}

TEST(SettingsStore, CrashFileRecordAnswersOnlyDumpsOfThisVersion)
{
    struct Case {
        const char* stored;
        bool answered;
    };
    const Case cases[] = {
        {"/data/dmp/orvina_app3.4.6_20261018_1.dmp", true},
        {"C:\\Users\\a\\dmp\\orvina_app3.4.6_x_hang.dmp", true},
        {"/data/dmp/orvina_app3.4.5_20261018_1.dmp", false},
        {"/data/dmp/orvina_20261018.dmp", false},
        {"/data/_app3.4.6_/orvina.dmp", false},
        {"", false},
    };
    SettingsSandbox box;
    auto helper = box.start();
    QDir().mkpath(box.defaultRoot() + QStringLiteral("/config"));
    for (const Case& c : cases) {
        helper->saveCrashFilePath(QString::fromUtf8(c.stored));
        EXPECT_EQ(readFile(box.defaultRoot() + QStringLiteral("/config/CrashFile.data")), QByteArray(c.stored));
        EXPECT_EQ(helper->getCrashFilePath(), c.answered ? QString::fromUtf8(c.stored) : QString()) << c.stored;
    }
}

TEST(SettingsStore, PropertiesNotifyOnlyOnChange)
{
    SettingsHelper helper(-1);
    QSignalSpy rootSpy(&helper, &SettingsHelper::rootDirChanged);
    QSignalSpy progressSpy(&helper, &SettingsHelper::transferFolderProgressChanged);
    helper.setProperty("rootDir", QStringLiteral("/a"));
    helper.setProperty("rootDir", QStringLiteral("/a"));
    helper.setProperty("transferFolderProgress", 40);
    helper.setProperty("transferFolderProgress", 40);
    EXPECT_EQ(rootSpy.count(), 1);
    EXPECT_EQ(progressSpy.count(), 1);
    EXPECT_EQ(helper.rootDir(), QStringLiteral("/a"));
    EXPECT_EQ(helper.transferFolderProgress(), 40);
}

} // namespace
