// The decisions of the program's start: mode, tools, restarts, environment,
// TLS, translations and the web view plug-in's library.
#include "main/StartupOptions.h"
#include "main/StartupProgram.h"
#include "main/StartupWebView.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLibraryInfo>
#include <QEventLoop>
#include <QTimer>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QTranslator>

#include <optional>

namespace {

using namespace orv::app;

QStringList args(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* a : list)
        result << QString::fromUtf8(a);
    return result;
}

TEST(StartupOptions, ModeComesFromArgumentOneOnly)
{
    struct Case {
        QStringList arguments;
        StartMode mode;
    };
    const Case cases[] = {
        {args({"orvina"}), StartMode::Normal},
        {args({}), StartMode::Normal},
        {args({"orvina", "-crashed=/tmp/dump"}), StartMode::CrashPrompt},
        // "contains", not "starts with".
        {args({"orvina", "x-crashed=/tmp/dump"}), StartMode::CrashPrompt},
        {args({"orvina", "-crashed="}), StartMode::CrashPrompt},
        {args({"orvina", "-fixData", "-crashed=/tmp/dump"}), StartMode::Normal},
        {args({"-crashed=/tmp/dump"}), StartMode::Normal},
        // Case-sensitive.
        {args({"orvina", "-CRASHED=/tmp/dump"}), StartMode::Normal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseStartMode(c.arguments), c.mode) << c.arguments.join(' ').toStdString();
}

TEST(StartupOptions, ToolSwitchesCountOnlyAsWholeArguments)
{
    struct Case {
        QStringList arguments;
        StartTool tool;
    };
    const Case cases[] = {
        {args({"orvina"}), StartTool::Launcher},
        {args({"orvina", "--verify-orvwebview"}), StartTool::QmlLoadSelfTest},
        {args({"orvina", "-fixData", "x", "--verify-orvwebview"}), StartTool::QmlLoadSelfTest},
        {args({"orvina", "--benchmark-brush-settings", "a.qml", "r.json"}), StartTool::BrushSettingsBenchmark},
        // Both: only the benchmark runs, whatever the order.
        {args({"orvina", "--verify-orvwebview", "--benchmark-brush-settings"}), StartTool::BrushSettingsBenchmark},
        {args({"orvina", "--verify-orvwebview=1"}), StartTool::Launcher},
        {args({"orvina", "x--benchmark-brush-settings"}), StartTool::Launcher},
        {args({"orvina", "--VERIFY-ORVWEBVIEW"}), StartTool::Launcher},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseStartTool(c.arguments), c.tool) << c.arguments.join(' ').toStdString();
}

TEST(StartupOptions, RestartArgumentsPerExitCode)
{
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/data/新的 folder"));
    struct Case {
        int code;
        QUrl newFolder;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {931, folder, QStringList{QStringLiteral("-newFolder=/data/新的 folder")}},
        // An empty folder still restarts, with an empty path.
        {931, QUrl(), QStringList{QStringLiteral("-newFolder=")}},
        {932, folder, QStringList{QStringLiteral("-fixData")}},
        {777, folder, QStringList{}},
        {0, folder, std::nullopt},
        {1, folder, std::nullopt},
        {-1, folder, std::nullopt},
        {930, folder, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restartArguments(c.code, c.newFolder), c.expected) << c.code;
}


TEST(StartupOptions, OnlyTheMoveAndTheRepairOfTheDataFolderAreDataMovingStarts)
{
    struct Case {
        QStringList arguments;
        bool moves;
    };
    const Case cases[] = {
        {args({"orvina", "-newFolder=/data/x"}), true},
        {args({"orvina", "-newFolder="}), true},
        {args({"orvina", "-fixData"}), true},
        {args({"orvina"}), false},
        {args({"orvina", "/drafts/picture.png"}), false},
        // Argument 1 only, and the repair as a whole argument.
        {args({"orvina", "x", "-fixData"}), false},
        {args({"orvina", "-fixData2"}), false},
        {args({"orvina", "x-newFolder=/data"}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startMovesData(c.arguments), c.moves) << c.arguments.join(' ').toStdString();
}
TEST(StartupOptions, EnvironmentTablesInOrderWithoutWindowsPlatformHere)
{
    const EnvironmentTable early = earlyEnvironment();
    QList<QByteArray> names;
    for (const auto& entry : early)
        names << entry.first;
    EXPECT_EQ(names, (QList<QByteArray>{"QT_ENABLE_ACCESSIBILITY", "QSG_NO_VSYNC", "QV4_JIT_CALL_THRESHOLD",
                                        "QML_DISABLE_DISK_CACHE", "QT_QUICK_FLICKABLE_WHEEL_DECELERATION",
                                        "QT_IMAGEIO_MAXALLOC", "QT_MAX_IMAGE_SIZE"}));

    const EnvironmentTable display = displayEnvironment(QStringLiteral("120"));
    ASSERT_FALSE(display.isEmpty());
    EXPECT_EQ(display.front(), qMakePair(QByteArray("QT_FONT_DPI"), QByteArray("120")));
    EXPECT_EQ(display.back(), qMakePair(QByteArray("QT_QUICK_CONTROLS_STYLE"), QByteArray("Basic")));
    for (const auto& entry : display)
        EXPECT_NE(entry.first, QByteArray("QT_QPA_PLATFORM"));

    // Applying the tables leaves the platform choice of the session alone.
    const QByteArray platformBefore = qgetenv("QT_QPA_PLATFORM");
    const bool platformWasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray dpiBefore = qgetenv("QT_FONT_DPI");
    applyEnvironment(displayEnvironment(QStringLiteral("144")));
    EXPECT_EQ(qgetenv("QT_FONT_DPI"), QByteArray("144"));
    EXPECT_EQ(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), platformWasSet);
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), platformBefore);
    qputenv("QT_FONT_DPI", dpiBefore);
    qunsetenv("QT_QUICK_CONTROLS_STYLE");
}

TEST(StartupOptions, OpenSslAndHeicChoices)
{
    const QStringList both{QStringLiteral("openssl"), QStringLiteral("cert-only")};
    EXPECT_TRUE(wantsOpenSsl(true, both));
    EXPECT_FALSE(wantsOpenSsl(false, both));
    EXPECT_FALSE(wantsOpenSsl(true, {QStringLiteral("cert-only")}));
    EXPECT_FALSE(wantsOpenSsl(true, {QStringLiteral("OpenSSL")}));

    EXPECT_TRUE(heicSupported({"png", "heif", "heic"}));
    EXPECT_FALSE(heicSupported({"png", "heic"}));
    EXPECT_FALSE(heicSupported({"HEIC", "HEIF"}));
    EXPECT_FALSE(heicSupported({}));
}

// The smallest file QTranslator accepts: the magic number, no messages.
void writeTranslation(const QString& path)
{
    static const unsigned char kMagic[] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                           0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(kMagic), sizeof(kMagic));
}

TEST(StartupOptions, TranslationsFoundBesideTheProgramInLanguageOrder)
{
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(program.isValid() && elsewhere.isValid());
    const QString folder = translationFolder(program.path());
    EXPECT_EQ(folder, program.path() + QStringLiteral("/i18n"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeTranslation(folder + QStringLiteral("/orvina_zh_CN.qm"));
    writeTranslation(folder + QStringLiteral("/orvina_de.qm"));

    // The working folder has nothing to do with it.
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());

    struct Case {
        QStringList languages;
        QString expectedFile; // empty: nothing loads
    };
    const Case cases[] = {
        {{QStringLiteral("zh-CN"), QStringLiteral("de-DE")}, QStringLiteral("orvina_zh_CN.qm")},
        {{QStringLiteral("fr-FR"), QStringLiteral("de-DE")}, QStringLiteral("orvina_de.qm")},
        // Cut back at "_": de_AT falls back to de.
        {{QStringLiteral("de-AT")}, QStringLiteral("orvina_de.qm")},
        {{QStringLiteral("zh-Hans-CN")}, QStringLiteral("orvina_zh_CN.qm")},
        {{QStringLiteral("fr-FR"), QStringLiteral("en-US")}, QString()},
        {{}, QString()},
    };
    for (const Case& c : cases) {
        QTranslator translator;
        const QString loaded = loadTranslation(translator, c.languages, folder);
        if (c.expectedFile.isEmpty())
            EXPECT_TRUE(loaded.isEmpty()) << loaded.toStdString();
        else
            EXPECT_EQ(QDir::cleanPath(loaded), QDir::cleanPath(folder + QLatin1Char('/') + c.expectedFile))
                << c.languages.join(',').toStdString();
    }

    // A relative "./i18n" from the working folder is not where they are.
    QTranslator translator;
    EXPECT_TRUE(loadTranslation(translator, {QStringLiteral("zh-CN")}, translationFolder(QStringLiteral("."))).isEmpty());
    QDir::setCurrent(before);

    // With the screens' own English there, a system whose languages have no
    // file gets it (the English of the engine's Chinese texts); one whose
    // language has a file still gets that.
    writeTranslation(folder + QStringLiteral("/orvina_en.qm"));
    const Case screens[] = {
        {{QStringLiteral("fr-FR")}, QStringLiteral("orvina_en.qm")},
        {{QStringLiteral("C")}, QStringLiteral("orvina_en.qm")},
        {{}, QStringLiteral("orvina_en.qm")},
        {{QStringLiteral("de-DE")}, QStringLiteral("orvina_de.qm")},
    };
    for (const Case& c : screens) {
        QTranslator again;
        bool own = true;
        const QString loaded = loadTranslation(again, c.languages, folder, &own);
        EXPECT_EQ(QDir::cleanPath(loaded), QDir::cleanPath(folder + QLatin1Char('/') + c.expectedFile))
            << c.languages.join(',').toStdString();
        EXPECT_EQ(own, c.expectedFile == QLatin1String("orvina_en.qm")) << c.languages.join(',').toStdString();
    }
}

TEST(StartupOptions, WebViewLibrarySitsInTheProgramFolder)
{
    EXPECT_EQ(webViewLibraryPath(QStringLiteral("/opt/orvina")), QStringLiteral("/opt/orvina/liborvwebview.so"));
}

TEST(StartupWebView, FailuresCarryTheLibraryError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QLibrary library;
        QString error;
        EXPECT_FALSE(loadWebViewPlugin(library, dir.path() + QStringLiteral("/liborvwebview.so"), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(error, library.errorString());
    }
    {
        // A file that is no library at all.
        const QString fake = dir.path() + QStringLiteral("/liborvwebview.so");
        QFile file(fake);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library");
        file.close();
        QLibrary library;
        QString error;
        EXPECT_FALSE(loadWebViewPlugin(library, fake, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    {
        // A real library without the plug-in's exports (already mapped).
        const QString core = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
        QLibrary library;
        QString error;
        EXPECT_FALSE(loadWebViewPlugin(library, core, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("rovuziv_initialize"))) << error.toStdString();
    }
}

TEST(StartupProgram, ContextMenuEventsAreSwallowedOthersPass)
{
    ContextMenuEventFilter filter;
    QObject target;
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1));
    QEvent other(QEvent::MouseButtonPress);
    QEvent close(QEvent::Close);
    EXPECT_TRUE(filter.eventFilter(&target, &menu));
    EXPECT_TRUE(filter.eventFilter(nullptr, &menu));
    EXPECT_FALSE(filter.eventFilter(&target, &other));
    EXPECT_FALSE(filter.eventFilter(&target, &close));
}

// The check's exit is queued; a marker queued by the same signal after it
// ends the loop otherwise, without waiting on a clock. The first exit wins.
int loopCodeAfterLoading(const QByteArray& launcher, const QByteArray& other)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return -2;
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(dir.path() + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return QUrl::fromLocalFile(file.fileName());
    };
    const QUrl launcherUrl = write(QStringLiteral("Launcher.qml"), launcher);
    const QUrl otherUrl = write(QStringLiteral("Other.qml"), other);
    QQmlApplicationEngine engine;
    QEventLoop loop;
    bool ended = false;
    auto end = [&](int code) {
        if (!ended)
            loop.exit(code);
        ended = true;
    };
    // The loop of the test stands for the program's; ending the application's
    // loops here would end every later loop of the test binary.
    watchLauncherRoot(engine, launcherUrl, end);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &loop,
        [&](QObject*, const QUrl& url) {
            if (url == launcherUrl)
                end(42);
        },
        Qt::QueuedConnection);
    QTimer::singleShot(60000, &loop, [&] { end(-3); });
    engine.load(otherUrl);
    engine.load(launcherUrl);
    return loop.exec();
}

TEST(StartupProgram, LauncherWithoutRootObjectEndsTheLoopWithMinusOne)
{
    const QByteArray good = "import QtQml\nQtObject {}\n";
    const QByteArray broken = "import QtQml\nQtObject { this is not qml }\n";
    EXPECT_EQ(loopCodeAfterLoading(broken, good), -1);
    // Another file failing does not end the program; the launcher does not fail.
    EXPECT_EQ(loopCodeAfterLoading(good, broken), 42);
    EXPECT_EQ(loopCodeAfterLoading(good, good), 42);
}

} // namespace
