// The component kit on a real display: router, window, theme and
// application object.
#include "qml_test_util.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <vector>

namespace {

using orv::test::callQml;
using orv::test::createQml;
using orv::test::WarningLog;

constexpr int kKitDeadlineMs = 20000;

// Reaches the kit's singletons of one engine.
const QByteArray kKitDriver = R"(
    import QtQuick
    import OrvKit
    QtObject {
        property int lastClosed: 0
        property Connections watcher: Connections {
            target: FluRouter
            function onLastWindowClosed() { lastClosed++ }
        }
        function setRoutes(routes) { FluRouter.routes = routes }
        function go(route, argument) { return FluRouter.navigate(route, argument) }
        function count() { return FluRouter.windows.length }
        function exitLater(code) { Qt.callLater(function() { FluRouter.exit(code) }) }
        function setIcon(url) { FluApp.windowIcon = url; return FluApp.windowIcon.toString() }
    }
)";

// Screens written into a temporary folder for the router to open.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeScreen("Counting.qml", R"(
            import OrvKit
            KitWindow {
                width: 160; height: 100
                property int inits: 0
                onInitArgument: (argument) => inits++
            }
        )");
        // A close handler that would end the loop with its own code.
        writeScreen("ExitOnClose.qml", R"(
            import OrvKit
            KitWindow { width: 160; height: 100; onClosing: Qt.exit(5) }
        )");
        writeScreen("Keep.qml", R"(
            import OrvKit
            KitWindow { width: 160; height: 100; onClosing: (close) => close.accepted = false }
        )");
        writeScreen("Broken.qml", "import OrvKit\nKitWindow { width: }\n");
        m_driver = createQml(m_engine, kKitDriver, &m_errors);
        ASSERT_TRUE(m_driver) << m_errors.toStdString();
        QVariantMap routes;
        for (const char* name : {"Counting", "ExitOnClose", "Keep", "Broken", "Missing"})
            routes.insert(QLatin1Char('/') + QLatin1String(name), screenUrl(QLatin1String(name) + ".qml"));
        callQml(m_driver.get(), "setRoutes", {routes});
    }

    void writeScreen(const QString& name, const QByteArray& qml)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(qml);
    }
    QString screenUrl(const QString& name) const { return QUrl::fromLocalFile(m_dir.filePath(name)).toString(); }

    QQuickWindow* go(const QString& route, const QVariantMap& argument = {})
    {
        return qobject_cast<QQuickWindow*>(callQml(m_driver.get(), "go", {route, argument}).value<QObject*>());
    }
    int openWindows() { return callQml(m_driver.get(), "count").toInt(); }

    QTemporaryDir m_dir;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_driver;
    QString m_errors;
};

TEST_F(KitTest, NavigateOpensOneWindowPerRouteAndHandsOverTheArgument)
{
    QQuickWindow* first = go("/Counting", {{"n", 1}});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->property("route").toString(), "/Counting");
    EXPECT_EQ(first->property("argument").toMap().value("n").toInt(), 1);
    EXPECT_EQ(first->property("inits").toInt(), 1);

    QQuickWindow* again = go("/Counting", {{"n", 2}});
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->property("argument").toMap().value("n").toInt(), 2);
    EXPECT_EQ(first->property("inits").toInt(), 2);
    EXPECT_EQ(openWindows(), 1);
}

TEST_F(KitTest, NavigateRefusesRoutesWithoutAScreen)
{
    struct Case {
        const char* route;
        const char* warning;
    };
    for (const Case& c : {Case{"/nowhere", "no route /nowhere"}, Case{"/Broken", "cannot open /Broken"},
                          Case{"/Missing", "cannot open /Missing"}}) {
        WarningLog log;
        EXPECT_EQ(go(c.route), nullptr) << c.route;
        EXPECT_TRUE(log.contains(c.warning)) << c.route << ": " << log.messages().join('\n').toStdString();
    }
    EXPECT_EQ(openWindows(), 0);
}

TEST_F(KitTest, ClosedWindowsLeaveTheRouterUnlessTheirScreenKeepsThem)
{
    QPointer<QQuickWindow> kept = go("/Keep");
    QPointer<QQuickWindow> counting = go("/Counting");
    ASSERT_TRUE(kept && counting);

    kept->close();
    counting->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return openWindows() == 1 && !counting; }, kKitDeadlineMs));
    EXPECT_TRUE(kept && kept->isVisible());
    EXPECT_EQ(m_driver->property("lastClosed").toInt(), 0);
}

// Going back and opening the same screen again at once, before the closed
// window is gone: the navigation opens a new window, never the closing one.
TEST_F(KitTest, ANavigationRightAfterAWindowClosedOpensANewWindow)
{
    QPointer<QQuickWindow> closing = go("/Counting", {{"n", 1}});
    ASSERT_TRUE(closing);
    closing->close();
    QPointer<QQuickWindow> opened = go("/Counting", {{"n", 2}});
    ASSERT_TRUE(opened);
    EXPECT_NE(opened.data(), closing.data());
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->property("inits").toInt(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing; }, kKitDeadlineMs));
    EXPECT_TRUE(opened && opened->isVisible());
    EXPECT_EQ(openWindows(), 1);
    EXPECT_EQ(m_driver->property("lastClosed").toInt(), 0);
}

TEST_F(KitTest, ClosingTheLastWindowIsAnnounced)
{
    QPointer<QQuickWindow> window = go("/Counting");
    ASSERT_TRUE(window);
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_driver->property("lastClosed").toInt() == 1; }, kKitDeadlineMs));
    EXPECT_EQ(openWindows(), 0);
}

class KitRouterExit : public KitTest, public ::testing::WithParamInterface<int> {};

TEST_P(KitRouterExit, EndsTheLoopWithItsCodeWithoutRunningCloseHandlers)
{
    const int code = GetParam();
    QPointer<QQuickWindow> window = go("/ExitOnClose");
    ASSERT_TRUE(window);

    std::vector<int> codes;
    QEventLoop loop;
    QObject::connect(&m_engine, &QQmlEngine::exit, &loop, [&](int exitCode) {
        codes.push_back(exitCode);
        loop.exit(exitCode);
    });
    QTimer::singleShot(kKitDeadlineMs, &loop, [&] { loop.exit(-424242); });
    callQml(m_driver.get(), "exitLater", {code});

    EXPECT_EQ(loop.exec(), code);
    EXPECT_EQ(codes, std::vector<int>{code});
    EXPECT_EQ(openWindows(), 0);
    EXPECT_TRUE(!window || !window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(RestartAndPlainCodes, KitRouterExit, ::testing::Values(0, 931, 932, 777, -1));

struct WindowLook {
    bool dark;
    bool frameless;
};

class KitWindowLook : public ::testing::TestWithParam<WindowLook> {};

TEST_P(KitWindowLook, ShowsTheThemeColoursAndTheTitleBarOfItsMode)
{
    const WindowLook look = GetParam();
    QQmlEngine engine;
    QString errors;
    const QByteArray qml = QByteArray(R"(
        import QtQuick
        import OrvKit
        KitWindow {
            width: 240; height: 160
            title: "Look"
            framelessHelper.useQtFrameless: FRAMELESS
            property color windowColour: KitTheme.windowColor
            property color barColour: KitTheme.appBarColor
            property int barHeight: KitTheme.appBarHeight
            Component.onCompleted: KitTheme.dark = DARK
        }
    )").replace("FRAMELESS", look.frameless ? "true" : "false").replace("DARK", look.dark ? "true" : "false");
    auto object = createQml(engine, qml, &errors);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    ASSERT_TRUE(window) << errors.toStdString();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kKitDeadlineMs));

    const QImage frame = window->grabWindow();
    ASSERT_FALSE(frame.isNull());
    const QColor windowColour = window->property("windowColour").value<QColor>();
    const QColor barColour = window->property("barColour").value<QColor>();
    const int barMiddle = window->property("barHeight").toInt() / 2;

    const QColor body = frame.pixelColor(frame.width() / 2, frame.height() - 20);
    EXPECT_EQ(body.rgb(), windowColour.rgb()) << body.name().toStdString();
    EXPECT_EQ(body.lightness() < 128, look.dark) << body.name().toStdString();
    // Left of the title text: the title bar only a frameless window draws.
    const QColor top = frame.pixelColor(4, barMiddle);
    EXPECT_EQ(top.rgb(), (look.frameless ? barColour : windowColour).rgb()) << top.name().toStdString();
    EXPECT_NE(barColour.rgb(), windowColour.rgb());
}

INSTANTIATE_TEST_SUITE_P(DarkLightFramedFrameless, KitWindowLook,
                         ::testing::Values(WindowLook{true, true}, WindowLook{false, true}, WindowLook{true, false},
                                           WindowLook{false, false}));

TEST(KitWindowInput, ReportsReleasesTakenByControlsAndTitleBarPresses)
{
    QQmlEngine engine;
    QString errors;
    auto object = createQml(engine, R"(
        import QtQuick
        import OrvKit
        KitWindow {
            width: 240; height: 160
            framelessHelper.useQtFrameless: true
            property int releases: 0
            property int barPresses: 0
            property int clicks: 0
            property int barHeight: KitTheme.appBarHeight
            onGlobalClickRelese: releases++
            onAppBarDown: barPresses++
            KitButton { anchors.fill: parent; text: "Take"; onClicked: clicks++ }
        }
    )", &errors);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    ASSERT_TRUE(window) << errors.toStdString();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kKitDeadlineMs));

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(120, 110));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("releases").toInt() == 1; }, kKitDeadlineMs));
    EXPECT_EQ(window->property("clicks").toInt(), 1);
    EXPECT_EQ(window->property("barPresses").toInt(), 0);

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(4, window->property("barHeight").toInt() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("releases").toInt() == 2; }, kKitDeadlineMs));
    EXPECT_EQ(window->property("barPresses").toInt(), 1);
    EXPECT_EQ(window->property("clicks").toInt(), 1);
}

// Settings that keep a main screen's size and place, as SettingsHelper does.
const QByteArray kPlaceSettings = R"(
    import QtQuick
    QtObject {
        property rect stored: Qt.rect(STORED)
        property int saves: 0
        function getMainWindowX() { return stored.x }
        function getMainWindowY() { return stored.y }
        function getMainWindowWidth() { return stored.width }
        function getMainWindowHeight() { return stored.height }
        function saveMainWindowPosition(x, y, width, height) { stored = Qt.rect(x, y, width, height); saves++ }
    }
)";

const QByteArray kMainScreen = R"(
    import OrvKit
    KitWindow { sharesMainPlace: true; width: 320; height: 240 }
)";

// The home and the drawing window open where the other was last, at its
// size, from what the settings kept at the last start; a change to either
// is kept for the next start.
TEST(KitMainPlace, TheMainScreensOpenAtTheLastSizeAndPlaceAndTheSettingsKeepIt)
{
    QQmlEngine engine;
    QString errors;
    auto settings = createQml(engine, QByteArray(kPlaceSettings).replace("STORED", "200, 150, 1000, 700"), &errors);
    ASSERT_TRUE(settings) << errors.toStdString();
    engine.rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), settings.get());
    // Placed, and the window's own handlers have seen it.
    const auto placed = [](QWindow* window, const QRect& want) {
        return QTest::qWaitFor([&] {
            return window->geometry() == want && window->property("normalGeometry").toRectF().toRect() == want;
        }, kKitDeadlineMs);
    };

    auto homeObject = createQml(engine, kMainScreen, &errors);
    auto* home = qobject_cast<QQuickWindow*>(homeObject.get());
    ASSERT_TRUE(home) << errors.toStdString();
    home->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(home, kKitDeadlineMs));
    EXPECT_TRUE(placed(home, QRect(200, 150, 1000, 700))) << home->x() << "," << home->y() << " " << home->width()
                                                         << "x" << home->height();

    // Moved and resized on the home, the drawing window opens there.
    const QRect moved(260, 180, 1100, 760);
    home->setGeometry(moved);
    ASSERT_TRUE(placed(home, moved));
    auto drawObject = createQml(engine, kMainScreen, &errors);
    auto* draw = qobject_cast<QQuickWindow*>(drawObject.get());
    ASSERT_TRUE(draw) << errors.toStdString();
    draw->show();
    home->hide();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(draw, kKitDeadlineMs));
    EXPECT_TRUE(placed(draw, moved)) << draw->x() << "," << draw->y() << " " << draw->width() << "x" << draw->height();

    // Changed there, the home comes back so, and the settings have it.
    const QRect drawn(300, 120, 1240, 820);
    draw->setGeometry(drawn);
    ASSERT_TRUE(placed(draw, drawn));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->property("stored").toRectF().toRect() == drawn; },
                                kKitDeadlineMs))
        << "the settings keep the last size and place";
    home->show();
    draw->hide();
    EXPECT_TRUE(placed(home, drawn)) << home->x() << "," << home->y() << " " << home->width() << "x" << home->height();
}

// Where nothing was kept yet, a main screen opens at the size the drawing
// needs, whatever size its own file gives.
TEST(KitMainPlace, WithoutAKeptPlaceAMainScreenOpensAtTheDefaultSize)
{
    QQmlEngine engine;
    QString errors;
    auto settings = createQml(engine, QByteArray(kPlaceSettings).replace("STORED", "-1, -1, -1, -1"), &errors);
    ASSERT_TRUE(settings) << errors.toStdString();
    engine.rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), settings.get());
    auto object = createQml(engine, kMainScreen, &errors);
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    ASSERT_TRUE(window) << errors.toStdString();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kKitDeadlineMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1440, 900); }, kKitDeadlineMs))
        << window->width() << "x" << window->height();
}

TEST(KitAppIcon, TakesOurIconAndRefusesFilesThatAreNoImage)
{
    QQmlEngine engine;
    QString errors;
    auto driver = createQml(engine, kKitDriver, &errors);
    ASSERT_TRUE(driver) << errors.toStdString();
    QGuiApplication::setWindowIcon(QIcon());

    for (const char* bad : {"qrc:/no-such-icon.ico", "qrc:/App.qml"}) {
        WarningLog log;
        EXPECT_EQ(callQml(driver.get(), "setIcon", {QString::fromLatin1(bad)}).toString(), QString()) << bad;
        EXPECT_TRUE(log.contains("cannot read window icon")) << bad;
        EXPECT_TRUE(QGuiApplication::windowIcon().isNull()) << bad;
    }

    EXPECT_EQ(callQml(driver.get(), "setIcon", {QStringLiteral("qrc:/logo.ico")}).toString(), "qrc:/logo.ico");
    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(16, 8)), 255);
    EXPECT_EQ(QColor(image.pixel(16, 8)).name(), "#00a2ff");
    EXPECT_EQ(QColor(image.pixel(17, 12)).name(), "#ffffff");
    QGuiApplication::setWindowIcon(QIcon());
}

} // namespace
