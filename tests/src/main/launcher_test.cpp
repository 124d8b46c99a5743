// The launchers "qrc:/App.qml" and "qrc:/App2.qml", their route tables and
// the main window, loaded from the program's resource tree.
#include "main/QmlRegistration.h"

#include "helper/SettingsHelper.h"
#include "qml_test_util.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <mutex>
#include <utility>
#include <vector>

namespace {

using orv::test::callQml;
using orv::test::createQml;
using orv::test::WarningLog;

constexpr int kLauncherDeadlineMs = 20000;

const QByteArray kLauncherDriver = R"(
    import QtQuick
    import OrvKit
    QtObject {
        function routes() { return FluRouter.routes }
        function windowAt(i) { return FluRouter.windows[i] }
        function count() { return FluRouter.windows.length }
        function dark() { return KitTheme.dark }
        function launcher() { return FluApp.launcher }
        function icon() { return FluApp.windowIcon.toString() }
    }
)";

// Records the codes the engine's screens end the program with.
struct ExitRecorder {
    explicit ExitRecorder(QQmlEngine& engine)
    {
        QObject::connect(&engine, &QQmlEngine::exit, &loop, [this](int code) {
            codes.push_back(code);
            loop.exit(code);
        });
    }
    int wait()
    {
        if (codes.empty()) {
            QTimer::singleShot(kLauncherDeadlineMs, &loop, [this] { loop.exit(-424242); });
            return loop.exec();
        }
        return codes.front();
    }
    QEventLoop loop;
    std::vector<int> codes;
};

// Points the home and data folders at a folder of the test's own for its
// lifetime, so the settings files it writes meet no other test's.
class OwnHome {
public:
    OwnHome()
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            m_saved.push_back({name, qgetenv(name)});
            qputenv(name, QFile::encodeName(m_dir.path()));
        }
    }
    ~OwnHome()
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

// The screens import the program's module.
void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
}

QString baseUrlOf(QObject* object)
{
    QQmlContext* context = qmlContext(object);
    return context ? context->baseUrl().toString() : QString();
}

TEST(LauncherResources, TheTreeHoldsTheLaunchersTheMainWindowAndTheIcon)
{
    for (const char* path : {":/App.qml", ":/App2.qml", ":/main.qml", ":/logo.ico", ":/js/Launch.js"})
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(path))) << path;
}

TEST(LauncherFirstRoute, FollowsArgumentOne)
{
    struct Case {
        QStringList args;
        QString route;
        QVariantMap argument;
        QString unansweredCrash;
    };
    const std::vector<Case> cases = {
        {{}, "/", {}},
        {{"orvina"}, "/", {}},
        {{"orvina", "-newFolder=/data/new root"}, "/folderTransfer", {{"newFolder", "/data/new root"}}},
        {{"orvina", "-newFolder="}, "/folderTransfer", {{"newFolder", ""}}},
        {{"orvina", "-fixData"}, "/fixData", {}},
        {{"orvina", "-fixData2"}, "/", {}},
        {{"orvina", "-crashed=/dmp/a.dmp"}, "/crash", {{"crashFilePath", "/dmp/a.dmp"}}},
        {{"orvina", "x-crashed=/dmp/a.dmp"}, "/", {}},
        {{"orvina", "drawing.png", "-fixData"}, "/", {}},
        {{"orvina", "-developer"}, "/developer", {}},
        {{"orvina", "-developers"}, "/", {}},
        // A report the crash handler stored and nobody answered is asked
        // about before a plain start's main window, and only then.
        {{"orvina"}, "/crash", {}, "/dmp/b.dmp"},
        {{"orvina", "drawing.png"}, "/crash", {}, "/dmp/b.dmp"},
        {{"orvina", "-fixData"}, "/fixData", {}, "/dmp/b.dmp"},
        {{"orvina", "-crashed=/dmp/a.dmp"}, "/crash", {{"crashFilePath", "/dmp/a.dmp"}}, "/dmp/b.dmp"},
    };
    QQmlEngine engine;
    QString errors;
    auto launch = createQml(engine, R"(
        import QtQuick
        import "qrc:/js/Launch.js" as Launch
        QtObject { function first(args, unanswered) { return Launch.firstRoute(args, unanswered) } }
    )", &errors);
    ASSERT_TRUE(launch) << errors.toStdString();
    for (const Case& c : cases) {
        const QVariantMap first = callQml(launch.get(), "first", {c.args, c.unansweredCrash}).toMap();
        EXPECT_EQ(first.value("route").toString(), c.route) << c.args.join(' ').toStdString();
        EXPECT_EQ(first.value("argument").toMap(), c.argument) << c.args.join(' ').toStdString();
    }
}

TEST(Launcher, NormalModeInstallsTheRouteTableAndOpensTheMainWindow)
{
    registerTypes();
    QQmlEngine engine;
    orv::app::setupQmlEngine(engine, orv::app::StartMode::Normal);
    WarningLog log;
    QString errors;
    auto app = createQml(engine, orv::app::launcherUrl(orv::app::StartMode::Normal), &errors);
    ASSERT_TRUE(app) << errors.toStdString();
    auto driver = createQml(engine, kLauncherDriver, &errors);
    ASSERT_TRUE(driver) << errors.toStdString();

    const QVariantMap expected = {
        {"/", "qrc:/main.qml"},
        {"/web", "qrc:/window/WebWindow.qml"},
        {"/course/detail", "qrc:/window/CourseDetailWindow.qml"},
        {"/draw", "qrc:/draw/Draw.qml"},
        {"/paintVideo", "qrc:/window/PaintVideoWindow.qml"},
        {"/product/detail", "qrc:/window/ProductDetailWindow.qml"},
        {"/product/home", "qrc:/window/ProductDetailWindow.qml"},
        {"/product/mine", "qrc:/window/ProductDetailWindow.qml"},
        {"/product/help", "qrc:/window/ProductDetailWindow.qml"},
        {"/product/usageguide", "qrc:/window/ProductDetailWindow.qml"},
        {"/web5", "qrc:/window/ProductDetailWindow.qml"},
        {"/folderTransfer", "qrc:/window/FolderTransferWindow.qml"},
        {"/fixData", "qrc:/window/FixDataWindow.qml"},
        {"/developer", "qrc:/window/DeveloperWindow.qml"},
        {"/test", "qrc:/window/TestWindow.qml"},
        {"/crash", "qrc:/window/CrashWindow.qml"},
        {"/phoneBind", "qrc:/window/PhoneBindWindow.qml"},
    };
    EXPECT_EQ(callQml(driver.get(), "routes").toMap(), expected);
    EXPECT_TRUE(callQml(driver.get(), "dark").toBool());
    EXPECT_EQ(callQml(driver.get(), "launcher").value<QObject*>(), app.get());
    EXPECT_EQ(callQml(driver.get(), "icon").toString(), "qrc:/logo.ico");

    ASSERT_EQ(callQml(driver.get(), "count").toInt(), 1);
    auto* mainWindow = qobject_cast<QQuickWindow*>(callQml(driver.get(), "windowAt", {0}).value<QObject*>());
    ASSERT_TRUE(mainWindow);
    EXPECT_EQ(baseUrlOf(mainWindow), "qrc:/main.qml");
    EXPECT_EQ(mainWindow->property("route").toString(), "/");
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();

    // Every screen of the table compiles. The web pages' screens need the
    // web view's module, which this binary never loads: they may fail only
    // for its lack (the screen-file test compiles them with the plug-in).
    const QSet<QString> webScreens{QStringLiteral("qrc:/window/WebWindow.qml"),
                                   QStringLiteral("qrc:/window/CourseDetailWindow.qml")};
    QSet<QString> screens;
    for (const QVariant& url : expected)
        screens.insert(url.toString());
    for (const QString& url : screens) {
        QQmlComponent screen(&engine, QUrl(url));
        const bool lacksOnlyTheWebView =
            webScreens.contains(url) && screen.errorString().contains(QStringLiteral("module \"ROvuZiv\" is not installed"));
        EXPECT_TRUE(screen.isReady() || lacksOnlyTheWebView)
            << url.toStdString() << ": " << screen.errorString().toStdString();
    }
}

TEST(Launcher, CrashPromptModeIsLightAndEndsWithItsLastWindow)
{
    QQmlEngine engine;
    orv::app::setupQmlEngine(engine, orv::app::StartMode::CrashPrompt);
    ExitRecorder exits(engine);
    QString errors;
    auto app = createQml(engine, orv::app::launcherUrl(orv::app::StartMode::CrashPrompt), &errors);
    ASSERT_TRUE(app) << errors.toStdString();
    auto driver = createQml(engine, kLauncherDriver, &errors);
    ASSERT_TRUE(driver) << errors.toStdString();

    const QVariantMap expected = {
        {"/", "qrc:/window/EmptyWindow.qml"},
        {"/folderTransfer", "qrc:/window/FolderTransferWindow.qml"},
        {"/fixData", "qrc:/window/FixDataWindow.qml"},
        {"/crash", "qrc:/window/CrashWindow.qml"},
    };
    EXPECT_EQ(callQml(driver.get(), "routes").toMap(), expected);
    EXPECT_FALSE(callQml(driver.get(), "dark").toBool());
    EXPECT_EQ(callQml(driver.get(), "icon").toString(), "qrc:/logo.ico");
    ASSERT_EQ(callQml(driver.get(), "count").toInt(), 1);
    auto* window = qobject_cast<QQuickWindow*>(callQml(driver.get(), "windowAt", {0}).value<QObject*>());
    ASSERT_TRUE(window);
    EXPECT_EQ(baseUrlOf(window), "qrc:/window/EmptyWindow.qml");

    window->close();
    EXPECT_EQ(exits.wait(), 0);
    EXPECT_EQ(exits.codes, std::vector<int>{0});
}

TEST(Launcher, MainWindowKeepsItsGeometryInTheSettingsAcrossStarts)
{
    char program[] = "orvina";
    char* argv[] = {program, nullptr};
    const QRect placed(100, 80, 900, 600);
    registerTypes();
    OwnHome home;
    ASSERT_TRUE(home.isValid());
    {
        SettingsHelper settings(-1);
        settings.init(1, argv);
        ASSERT_FALSE(settings.settingsFilePath().isEmpty());
        // Without AppInfo the close ends the loop with the same code, 1.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), &settings);
        ExitRecorder exits(engine);
        QString errors;
        auto app = createQml(engine, orv::app::launcherUrl(orv::app::StartMode::Normal), &errors);
        ASSERT_TRUE(app) << errors.toStdString();
        auto driver = createQml(engine, kLauncherDriver, &errors);
        auto* mainWindow = qobject_cast<QQuickWindow*>(callQml(driver.get(), "windowAt", {0}).value<QObject*>());
        ASSERT_TRUE(mainWindow);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow, kLauncherDeadlineMs));
        mainWindow->setGeometry(placed);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return mainWindow->property("normalGeometry").toRectF().toRect() == placed; }, kLauncherDeadlineMs));

        mainWindow->close();
        EXPECT_EQ(exits.wait(), 1);
        EXPECT_EQ(exits.codes, std::vector<int>{1});
    }
    SettingsHelper next(-1);
    next.init(1, argv);
    EXPECT_EQ(QRect(next.getMainWindowX(), next.getMainWindowY(), next.getMainWindowWidth(),
                    next.getMainWindowHeight()),
              placed);

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), &next);
    QString errors;
    auto app = createQml(engine, orv::app::launcherUrl(orv::app::StartMode::Normal), &errors);
    ASSERT_TRUE(app) << errors.toStdString();
    auto driver = createQml(engine, kLauncherDriver, &errors);
    auto* mainWindow = qobject_cast<QQuickWindow*>(callQml(driver.get(), "windowAt", {0}).value<QObject*>());
    ASSERT_TRUE(mainWindow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mainWindow->geometry() == placed; }, kLauncherDeadlineMs))
        << mainWindow->x() << "," << mainWindow->y() << " " << mainWindow->width() << "x" << mainWindow->height();
}

} // namespace
