// The settings window on a live window: the theme switch, the pressure curve
// and its test pad, the tablet interface and the data-folder move, driven
// with real mouse events and read back from the program's singletons and
// settings files.
#include "../window/screen_driver.h"

#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/settings_sandbox.h"
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"
#include "manager/CommonSettingManager.h"
#include "manager/TabletInputManager.h"
#include "paint/PressureTestPad.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QJSValue>
#include <QPainter>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWheelEvent>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>

#include <cmath>
#include <mutex>
#include <vector>

namespace {

using orv::app::CommonSettingManager;
using orv::app::TabletInputManager;
using orv::test::callQml;
using orv::test::createQml;
using orv::test::kScreenDeadlineMs;
using orv::test::ScreenDriver;

const QByteArray kThemeDriver = R"(
    import QtQuick
    import OrvKit
    import "qrc:/component"
    QtObject {
        function dark() { return KitTheme.dark }
        function windowColor() { return KitTheme.windowColor }
        function initialize() { DrawThemeManager.initialize() }
        function backgroundSource() { return DrawThemeManager.backgroundSource }
    }
)";

// Notes each paint of a canvas with how much of the pad's last stroke it had.
const QByteArray kPaintLog = R"(
    import QtQuick
    QtObject {
        property Item canvas
        property Item area
        property var log: []
        function samples() { return area.strokes.length ? area.strokes[area.strokes.length - 1].length : 0 }
        property Connections paints: Connections {
            target: canvas
            function onPaint(region) { log.push("paint " + region.width + "x" + region.height + " with " + samples()) }
            function onPainted() { log.push("painted") }
        }
    }
)";

void setFlatTable(float value)
{
    CommonSettingManager::PressTable table;
    table.fill(value);
    CommonSettingManager::instance()->setPressTable(table);
}

void setIdentityTable()
{
    CommonSettingManager::PressTable table;
    for (int i = 0; i < CommonSettingManager::kPressTableSize; ++i)
        table[i] = float(i) / 255.f;
    CommonSettingManager::instance()->setPressTable(table);
}

float tableAt(int i) { return CommonSettingManager::instance()->pressValues()[i]; }

// An engine as the program sets one up, over a settings store of the test's own.
class Engine {
public:
    explicit Engine(SettingsHelper& settings)
    {
        orv::app::setupQmlEngine(engine, orv::app::StartMode::Normal);
        engine.rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), &settings);
        QObject::connect(&engine, &QQmlEngine::exit, &engine, [this](int code) { codes.push_back(code); });
        QString errors;
        theme = createQml(engine, kThemeDriver, &errors);
        EXPECT_TRUE(theme) << errors.toStdString();
    }
    bool dark() { return callQml(theme.get(), "dark").toBool(); }

    QQmlEngine engine;
    std::unique_ptr<QObject> theme;
    std::vector<int> codes;
};

class SettingsScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
        log = std::make_unique<orv::test::WarningLog>();
        settings = box.start();
        ASSERT_FALSE(settings->rootDir().isEmpty());
        setIdentityTable();
        qml = std::make_unique<Engine>(*settings);
        QString errors;
        root = createQml(qml->engine, QUrl(QStringLiteral("qrc:/settings/SettingsWindow.qml")), &errors);
        ASSERT_TRUE(root) << errors.toStdString();
        screen.window = qobject_cast<QQuickWindow*>(root.get());
        ASSERT_TRUE(screen.window);
        screen.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.window.data(), kScreenDeadlineMs));
    }

    void TearDown() override
    {
        root.reset();
        qml.reset();
        setIdentityTable();
        // The screens' own complaints: warnings, binding loops, missing files.
        const QStringList screenWarnings = log->messages().filter(QStringLiteral("qrc:/"));
        EXPECT_TRUE(screenWarnings.isEmpty()) << screenWarnings.join('\n').toStdString();
        log.reset();
    }

    QString settingsFile() const { return settings->rootDir() + QStringLiteral("/config/settings.ini"); }
    QVariant stored(const QString& key) const
    {
        return QSettings(settingsFile(), QSettings::IniFormat).value(key);
    }

    void openPage(const char* key)
    {
        ASSERT_TRUE(screen.click(QStringLiteral("settingsNav_") + QLatin1String(key)));
    }

    std::unique_ptr<orv::test::WarningLog> log;
    orv::test::SettingsSandbox box;
    std::unique_ptr<SettingsHelper> settings;
    std::unique_ptr<Engine> qml;
    std::unique_ptr<QObject> root;
    ScreenDriver screen;
};

TEST_F(SettingsScreen, TheThemeSwitchRecolorsTheWindowAndIsKeptForTheNextStart)
{
    ASSERT_TRUE(qml->dark());
    const QColor darkWindow = callQml(qml->theme.get(), "windowColor").value<QColor>();

    ASSERT_TRUE(screen.click("themeSwitch"));
    ASSERT_TRUE(screen.waitFor([&] { return !qml->dark(); }));
    EXPECT_FALSE(screen.item("themeSwitch")->property("checked").toBool());
    const QColor lightWindow = callQml(qml->theme.get(), "windowColor").value<QColor>();
    EXPECT_NE(lightWindow, darkWindow);
    // The pixels follow, not only the property.
    EXPECT_TRUE(screen.waitFor([&] {
        const QImage shot = screen.window->grabWindow();
        return !shot.isNull() && shot.pixelColor(shot.width() - 4, shot.height() - 4) == lightWindow;
    }));
    screen.screenshot("settings-light");
    EXPECT_EQ(stored("theme").toString(), "light");

    // The next start applies the kept choice before any screen shows.
    {
        Engine next(*settings);
        ASSERT_TRUE(next.dark());
        callQml(next.theme.get(), "initialize");
        EXPECT_FALSE(next.dark());
    }

    ASSERT_TRUE(screen.click("themeSwitch"));
    ASSERT_TRUE(screen.waitFor([&] { return qml->dark(); }));
    EXPECT_EQ(stored("theme").toString(), "dark");
}

TEST_F(SettingsScreen, DraggingTheCurveReshapesTheEnginePressureTableAndItIsPushedAgainAtStart)
{
    openPage("pen");
    ASSERT_TRUE(screen.waitShows("pressureCurve"));
    ASSERT_NEAR(tableAt(128), 128.f / 255.f, 1e-4);

    // Press on the straight line's middle, pull the new point up.
    ASSERT_TRUE(screen.drag("pressureCurve", {0.5, 0.5}, {0.5, 0.15}));
    ASSERT_TRUE(screen.waitFor([&] { return tableAt(128) > 0.8f; })) << tableAt(128);
    EXPECT_NEAR(tableAt(0), 0.f, 1e-4);
    EXPECT_NEAR(tableAt(255), 1.f, 1e-4);
    for (int i = 1; i < CommonSettingManager::kPressTableSize; ++i)
        EXPECT_GE(tableAt(i) + 1e-4f, tableAt(i - 1)) << i;
    screen.screenshot("settings-pen-curve");

    const QJsonArray points = QJsonDocument::fromJson(stored("pressCtrls").toString().toUtf8()).array();
    ASSERT_EQ(points.size(), 3);
    EXPECT_GT(points[1].toObject()["y"].toDouble(), 200.0);
    const QStringList values = stored("pressValues").toString().split(',');
    ASSERT_EQ(values.size(), 256);
    EXPECT_NEAR(values[128].toFloat(), tableAt(128), 1e-4);

    // Another start: the engine's table comes back from the settings.
    setFlatTable(0.3f);
    {
        Engine next(*settings);
        callQml(next.theme.get(), "initialize");
        EXPECT_NEAR(tableAt(128), values[128].toFloat(), 1e-4);
        EXPECT_NEAR(tableAt(0), 0.f, 1e-4);
    }

    // A double-click on the point takes it away again.
    const QPoint point = screen.at(screen.item("pressureCurve"), 0.5, 0.15);
    QTest::mouseDClick(screen.window.data(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(screen.waitFor([&] { return std::abs(tableAt(128) - 128.f / 255.f) < 1e-3f; })) << tableAt(128);
    EXPECT_EQ(QJsonDocument::fromJson(stored("pressCtrls").toString().toUtf8()).array().size(), 2);
}

TEST_F(SettingsScreen, TheStraightLineButtonResetsAnEditedCurve)
{
    openPage("pen");
    ASSERT_TRUE(screen.drag("pressureCurve", {0.5, 0.5}, {0.5, 0.85}));
    ASSERT_TRUE(screen.waitFor([&] { return tableAt(128) < 0.3f; })) << tableAt(128);

    ASSERT_TRUE(screen.click("pressureCurveReset"));
    ASSERT_TRUE(screen.waitFor([&] { return std::abs(tableAt(128) - 128.f / 255.f) < 1e-3f; }));
    EXPECT_EQ(QJsonDocument::fromJson(stored("pressCtrls").toString().toUtf8()).array().size(), 2);
}

TEST_F(SettingsScreen, TheTestPadFollowsAPressAndDrawsTheTrail)
{
    openPage("pen");
    ASSERT_TRUE(screen.waitShows("pressureTestPad"));
    QQuickItem* pad = screen.item("pressureTestPad");
    QQuickItem* area = pad->parentItem();
    ASSERT_EQ(area->property("strokeCount").toInt(), 0);

    // Each paint the pad's canvas makes, for a failure's message: under load
    // the trail has once failed to show with the stroke counted.
    QString errors;
    std::unique_ptr<QObject> paints = createQml(qml->engine, kPaintLog, &errors);
    ASSERT_TRUE(paints) << errors.toStdString();
    paints->setProperty("area", QVariant::fromValue(area));
    for (QQuickItem* child : area->childItems()) {
        if (child->inherits("QQuickCanvasItem"))
            paints->setProperty("canvas", QVariant::fromValue(child));
    }
    ASSERT_TRUE(paints->property("canvas").value<QQuickItem*>());

    const QPoint start = screen.at(pad, 0.2, 0.4);
    const QPoint end = screen.at(pad, 0.8, 0.4);
    QTest::mousePress(screen.window.data(), Qt::LeftButton, {}, start);
    ASSERT_TRUE(screen.waitFor([&] { return pad->property("pressed").toBool(); }));
    EXPECT_EQ(pad->property("pressure").toInt(), 100);
    EXPECT_EQ(pad->property("deviceType").toString(), "Mouse");
    EXPECT_EQ(screen.text("pressureReadout"), "Mouse 100%");
    for (int s = 1; s <= 10; ++s)
        QTest::mouseMove(screen.window.data(), start + (end - start) * s / 10);
    QTest::mouseRelease(screen.window.data(), Qt::LeftButton, {}, end);
    ASSERT_TRUE(screen.waitFor([&] { return !pad->property("pressed").toBool(); }));
    EXPECT_EQ(pad->property("pressure").toInt(), 0);
    EXPECT_EQ(screen.text("pressureReadout"), "Pressure 0%");
    EXPECT_EQ(area->property("strokeCount").toInt(), 1);

    // The pad followed the pointer across.
    const QJSValue stroke = area->property("strokes").value<QJSValue>().property(0);
    const int samples = stroke.property("length").toInt();
    ASSERT_GE(samples, 3);
    const auto sampleAt = [&](int i) {
        return QPointF(stroke.property(i).property("x").toNumber(), stroke.property(i).property("y").toNumber());
    };
    EXPECT_GT(sampleAt(samples - 1).x() - sampleAt(0).x(), pad->width() / 2);

    // The trail shows in the text colour across the pad's background, at a
    // point it went through, wherever the laid-out page put the pad by now.
    const QPointF through = sampleAt(samples / 2);
    const auto middle = [&] { return pad->mapToScene(through).toPoint(); };
    ASSERT_TRUE(screen.waitFor([&] {
        const QImage shot = screen.window->grabWindow();
        return !shot.isNull() && shot.pixelColor(middle()).lightness() > 160;
    })) << "at " << through.x() << "," << through.y() << ": " << [&] {
        screen.screenshot("settings-pen-pad-failed");
        const QImage shot = screen.window->grabWindow();
        QStringList seen{QStringLiteral("pixel %1 of a %2x%3 grab").arg(shot.pixelColor(middle()).name())
                             .arg(shot.width()).arg(shot.height())};
        QStringList pressures;
        for (int i = 0; i < samples; ++i)
            pressures << stroke.property(i).property("p").toString();
        seen << QStringLiteral("pressures ") + pressures.join(',');
        seen << paints->property("log").value<QJSValue>().toVariant().toStringList();
        return seen.join("; ").toStdString();
    }();
    screen.screenshot("settings-pen-pad");

    ASSERT_TRUE(screen.click("pressureTestClear"));
    EXPECT_EQ(area->property("strokeCount").toInt(), 0);
    EXPECT_TRUE(screen.waitFor([&] {
        const QImage shot = screen.window->grabWindow();
        return !shot.isNull() && shot.pixelColor(middle()).lightness() < 100;
    }));
}

// The pen page's drawings follow a theme switch made while they show a
// trail and a curve, not only at the next stroke: the trail in the new text
// colour, the curve's points filled with the new input colour.
TEST_F(SettingsScreen, TheTestPadAndTheCurveRepaintInTheNewTheme)
{
    openPage("pen");
    ASSERT_TRUE(screen.waitShows("pressureTestPad"));
    QQuickItem* pad = screen.item("pressureTestPad");
    QQuickItem* curve = screen.item("pressureCurve");
    ASSERT_TRUE(screen.drag("pressureTestPad", {0.2, 0.4}, {0.8, 0.4}));
    ASSERT_TRUE(screen.waitFor([&] { return !pad->property("pressed").toBool(); }));
    const QJSValue stroke = pad->parentItem()->property("strokes").value<QJSValue>().property(0);
    const int samples = stroke.property("length").toInt();
    ASSERT_GE(samples, 3);
    const QPointF through(stroke.property(samples / 2).property("x").toNumber(),
                          stroke.property(samples / 2).property("y").toNumber());
    // The curve's end point at no pressure, filled with the input colour.
    const qreal inset = curve->property("inset").toReal();
    const QPointF endPoint(inset, curve->height() - inset);
    const auto lightness = [&](QQuickItem* item, QPointF at) {
        const QImage shot = screen.window->grabWindow();
        const QPoint p = item->mapToScene(at).toPoint();
        return shot.isNull() || !shot.rect().contains(p) ? -1 : shot.pixelColor(p).lightness();
    };
    ASSERT_TRUE(screen.waitFor([&] { return lightness(pad, through) > 160; }));
    ASSERT_TRUE(screen.waitFor([&] { return lightness(curve, endPoint) >= 0 && lightness(curve, endPoint) < 60; }));

    openPage("appearance");
    ASSERT_TRUE(screen.waitShows("themeSwitch"));
    ASSERT_TRUE(screen.click("themeSwitch"));
    ASSERT_TRUE(screen.waitFor([&] { return !qml->dark(); }));
    openPage("pen");
    ASSERT_TRUE(screen.waitShows("pressureTestPad"));
    EXPECT_TRUE(screen.waitFor([&] { return lightness(pad, through) >= 0 && lightness(pad, through) < 60; }))
        << lightness(pad, through);
    EXPECT_TRUE(screen.waitFor([&] { return lightness(curve, endPoint) > 200; })) << lightness(curve, endPoint);
    screen.screenshot("settings-pen-light");
}

// A pen's mouse event as the window gets it, with the pen's pressure.
void sendPen(QQuickWindow* window, QEvent::Type type, QPointF pos, double pressure)
{
    // Kept for the process: Qt's device registry may still point at it.
    static QPointingDevice* pen = new QPointingDevice(
        QStringLiteral("settings pen"), 9501, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPointF global = window->mapToGlobal(pos);
    QMouseEvent event(type, pos, pos, global, button, buttons, Qt::NoModifier, pen);
    QTabletEvent tablet(QEvent::TabletMove, pen, pos, global, pressure, 0, 0, 0, 0, 0, Qt::NoModifier, button,
                        buttons);
    event.point(0) = tablet.points().first();
    QCoreApplication::sendEvent(window, &event);
}

TEST_F(SettingsScreen, APenOnTheTestPadFeelsTheCurveJustDrawn)
{
    openPage("pen");
    ASSERT_TRUE(screen.waitShows("pressureTestPad"));
    // A softer curve: half pressure gives a light stroke.
    ASSERT_TRUE(screen.drag("pressureCurve", {0.5, 0.5}, {0.5, 0.85}));
    ASSERT_TRUE(screen.waitFor([&] { return tableAt(128) < 0.3f; })) << tableAt(128);
    const int expected = int(std::lround(orv::app::PressureTestPad::curvedPressure(0.5) * 100.0));
    ASSERT_LT(expected, 35);

    QQuickItem* pad = screen.item("pressureTestPad");
    const QPointF centre = pad->mapToScene(QPointF(pad->width() / 2, pad->height() / 2));
    sendPen(screen.window.data(), QEvent::MouseButtonPress, centre, 0.5);
    ASSERT_TRUE(screen.waitFor([&] { return pad->property("pressed").toBool(); }));
    EXPECT_EQ(pad->property("deviceType").toString(), "Stylus");
    EXPECT_EQ(pad->property("pressure").toInt(), expected);
    EXPECT_EQ(screen.text("pressureReadout"), QStringLiteral("Pen %1%").arg(expected));
    sendPen(screen.window.data(), QEvent::MouseButtonRelease, centre, 0.0);
    EXPECT_TRUE(screen.waitFor([&] { return !pad->property("pressed").toBool(); }));
}

TEST_F(SettingsScreen, ChoosingTheOtherTabletInterfaceIsRecordedForTheNextStart)
{
    TabletInputManager* tablet = TabletInputManager::instance();
    tablet->requestPreferredApi(TabletInputManager::WindowsInk);
    openPage("pen");
    ASSERT_TRUE(screen.waitShows("tabletPreference"));
    QQuickItem* combo = screen.item("tabletPreference");
    EXPECT_EQ(combo->property("currentIndex").toInt(), 0);

    ASSERT_TRUE(screen.click("tabletPreference"));
    auto* popup = combo->property("popup").value<QObject*>();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(screen.waitFor([&] { return popup->property("opened").toBool(); }));
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(list);
    QQuickItem* winTab = nullptr;
    ASSERT_TRUE(screen.waitFor([&] {
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, winTab), Q_ARG(int, 1));
        return winTab != nullptr && winTab->isVisible();
    }));
    QTest::mouseClick(screen.window.data(), Qt::LeftButton, {}, screen.at(winTab, 0.5, 0.5));

    ASSERT_TRUE(screen.waitFor([&] { return tablet->preferredApi() == TabletInputManager::WinTab; }));
    EXPECT_EQ(combo->property("currentIndex").toInt(), 1);
    EXPECT_TRUE(tablet->restartRequired());
    EXPECT_EQ(screen.text("tabletHint"), "The new choice takes effect when Orvina starts again.");
    tablet->requestPreferredApi(TabletInputManager::WindowsInk);
    EXPECT_EQ(combo->property("currentIndex").toInt(), 0);
}

// The smallest window, as a 200% scale on a small screen leaves it: the pen
// page scrolls, and every control can still be reached.
TEST_F(SettingsScreen, TheSmallestWindowScrollsThePenPageToEveryControl)
{
    screen.window->resize(screen.window->minimumSize());
    ASSERT_TRUE(screen.waitFor([&] { return screen.window->size() == screen.window->minimumSize(); }));
    openPage("pen");
    ASSERT_TRUE(screen.waitShows("penPageScrollBar"));
    QQuickItem* combo = screen.item("tabletPreference");
    QQuickItem* page = combo->parentItem();
    while (page && !page->inherits("QQuickFlickable"))
        page = page->parentItem();
    ASSERT_TRUE(page);
    // Seen whole inside the page, not under its margin where the page clips it.
    const auto inView = [&](QQuickItem* item) {
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return page->mapRectToScene(QRectF(0, 0, page->width(), page->height())).contains(r);
    };
    EXPECT_FALSE(inView(combo));

    const QPoint over = screen.at(screen.item("pressureCurve"), 0.5, 0.5);
    ASSERT_TRUE(screen.waitFor([&] {
        QWheelEvent wheel(over, screen.window->mapToGlobal(QPointF(over)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(screen.window.data(), &wheel);
        return inView(combo);
    }));
    screen.screenshot("settings-pen-small");
    auto* popup = combo->property("popup").value<QObject*>();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(screen.clickUntil("tabletPreference", [&] { return popup->property("opened").toBool(); }));
}

// A data folder of the program in a folder, with its database and some
// entries beside it.
void makeWorkspace(const QString& folder, int entries)
{
    ASSERT_TRUE(orv::test::writeFile(folder + "/OrvinaPro/db/orvina.db", "db"));
    for (int i = 1; i < entries; ++i)
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/OrvinaPro/entry%1").arg(i)));
}

TEST_F(SettingsScreen, APlaceThatCannotTakeTheDataIsRefusedWithItsReason)
{
    makeWorkspace(box.path("crowded"), 21);
    struct Case {
        QString folder;
        QString message;
    };
    const std::vector<Case> cases = {
        {settings->rootDir(), "请选择当前目录之外的文件夹作为保存位置!"},
        {settings->rootDir() + "/drafts", "请选择当前目录之外的文件夹作为保存位置!"},
        {box.path("crowded"), "目标目录已存在，请选择其他位置"},
    };
    const QString keptRoot = settings->getRootDir();
    openPage("data");
    ASSERT_TRUE(screen.waitShows("dataFolderButton"));
    EXPECT_EQ(screen.text("dataFolderPath"), settings->rootDir());
    QObject* section = screen.item("dataFolderSection");
    for (const Case& c : cases) {
        callQml(section, "chooseFolder", {QUrl::fromLocalFile(c.folder)});
        ASSERT_TRUE(screen.waitShows("dataFolderMessage")) << c.folder.toStdString();
        EXPECT_EQ(screen.text("dataFolderMessage"), c.message) << c.folder.toStdString();
        EXPECT_FALSE(screen.shows("dataFolderConfirm"));
        EXPECT_TRUE(screen.item("dataFolderButton")->isEnabled());
    }
    EXPECT_TRUE(qml->codes.empty());
    EXPECT_EQ(settings->getRootDir(), keptRoot);
}

TEST_F(SettingsScreen, APlaceThatHoldsDataAlreadyIsUsedAfterAskingAndThePlainRestart)
{
    makeWorkspace(box.path("ready"), 3);
    openPage("data");
    callQml(screen.item("dataFolderSection"), "chooseFolder", {QUrl::fromLocalFile(box.path("ready"))});
    ASSERT_TRUE(screen.waitShows("dataFolderConfirm"));
    EXPECT_EQ(screen.text("dataFolderQuestion"), "检测到目标位置已存在有效数据，是否直接应用该路径并重启？");
    screen.screenshot("settings-data-use");

    ASSERT_TRUE(screen.click("dataFolderApply"));
    ASSERT_TRUE(screen.waitFor([&] { return !qml->codes.empty(); }));
    EXPECT_EQ(qml->codes, std::vector<int>{777});
    EXPECT_EQ(settings->getRootDir(), box.path("ready") + "/OrvinaPro");
    EXPECT_FALSE(QFileInfo::exists(box.path("ready") + "/OrvinaPro/config"));
}

TEST_F(SettingsScreen, ANewPlaceIsCheckedForSpaceThenTheProgramClosesToMoveTheData)
{
    AppInfo* info = AppInfo::instance();
    info->setNewFolder(QUrl());
    const QString keptRoot = settings->getRootDir();
    openPage("data");
    const QUrl chosen = QUrl::fromLocalFile(box.path("fresh"));

    // Cancelling the question keeps everything as it was.
    callQml(screen.item("dataFolderSection"), "chooseFolder", {chosen});
    ASSERT_TRUE(screen.waitShows("dataFolderConfirm"));
    EXPECT_TRUE(screen.text("dataFolderQuestion").contains(box.path("fresh") + "/OrvinaPro"));
    ASSERT_TRUE(screen.click("dataFolderCancel"));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.shows("dataFolderConfirm"); }));
    EXPECT_TRUE(qml->codes.empty());
    EXPECT_EQ(info->newFolder(), QUrl());

    callQml(screen.item("dataFolderSection"), "chooseFolder", {chosen});
    ASSERT_TRUE(screen.waitShows("dataFolderConfirm"));
    screen.screenshot("settings-data-move");
    ASSERT_TRUE(screen.click("dataFolderApply"));
    ASSERT_TRUE(screen.waitFor([&] { return !qml->codes.empty(); }));
    EXPECT_EQ(qml->codes, std::vector<int>{931});
    EXPECT_EQ(info->newFolder().toLocalFile(), box.path("fresh"));
    // The copy itself belongs to the next start.
    EXPECT_EQ(settings->getRootDir(), keptRoot);
    info->setNewFolder(QUrl());
}

TEST_F(SettingsScreen, TheMoveButtonOpensAFolderChooser)
{
    openPage("data");
    ASSERT_TRUE(screen.waitShows("dataFolderButton"));
    QObject* dialog = screen.item("dataFolderSection")->findChild<QObject*>(QStringLiteral("dataFolderDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->property("visible").toBool());
    ASSERT_TRUE(screen.click("dataFolderButton"));
    ASSERT_TRUE(screen.waitFor([&] { return dialog->property("visible").toBool(); }));
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_TRUE(screen.waitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(qml->codes.empty());
}

// The interface scale: the six choices, the one made kept for the next
// start, and the restart offered while the run still shows the old one.
TEST_F(SettingsScreen, AnInterfaceScaleIsKeptForTheNextStartAndTheRestartIsOffered)
{
    // Never chosen, on a screen of unknown height: the run follows the system.
    ASSERT_EQ(settings->getFontDPI(), QStringLiteral("0"));
    ASSERT_TRUE(screen.waitShows("interfaceScale_0"));
    for (const char* value : {"0", "96", "120", "144", "168", "192"})
        EXPECT_TRUE(screen.shows(QStringLiteral("interfaceScale_") + QLatin1String(value))) << value;
    EXPECT_EQ(screen.item("interfaceScale_0")->property("text").toString(), QStringLiteral("跟随系统"));
    EXPECT_EQ(screen.item("interfaceScale_144")->property("text").toString(), QStringLiteral("150%"));
    EXPECT_TRUE(screen.item("interfaceScale_0")->property("highlighted").toBool());
    EXPECT_FALSE(screen.shows("scaleRestart"));

    ASSERT_TRUE(screen.click("interfaceScale_144"));
    ASSERT_TRUE(screen.waitFor([&] { return settings->getFontDPI() == QStringLiteral("144"); }));
    EXPECT_TRUE(screen.item("interfaceScale_144")->property("highlighted").toBool());
    EXPECT_FALSE(screen.item("interfaceScale_0")->property("highlighted").toBool());
    ASSERT_TRUE(screen.waitShows("scaleRestart"));
    EXPECT_EQ(screen.text("scaleRestartText"), "The new scale takes effect when Orvina starts again.");
    screen.screenshot("settings-scale-restart");

    // Back to the scale the run has: nothing waits for a start.
    ASSERT_TRUE(screen.click("interfaceScale_0"));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.shows("scaleRestart"); }));
    EXPECT_EQ(settings->getFontDPI(), QStringLiteral("0"));

    ASSERT_TRUE(screen.click("interfaceScale_192"));
    ASSERT_TRUE(screen.waitShows("scaleRestart"));
    EXPECT_EQ(settings->getFontDPI(), QStringLiteral("192"));
    ASSERT_TRUE(screen.reveal("scaleRestartButton"));
    ASSERT_TRUE(screen.click("scaleRestartButton"));
    ASSERT_TRUE(screen.waitFor([&] { return !qml->codes.empty(); }));
    EXPECT_EQ(qml->codes, std::vector<int>{777});
}

// The appearance page at the smallest window: it scrolls, and the scale's
// last choice and the restart offered below it can be reached.
TEST_F(SettingsScreen, TheSmallestWindowScrollsTheAppearancePageToTheScaleAndItsRestart)
{
    screen.window->resize(screen.window->minimumSize());
    ASSERT_TRUE(screen.waitFor([&] { return screen.window->size() == screen.window->minimumSize(); }));
    ASSERT_TRUE(screen.waitShows("interfaceScale_192"));
    auto* page = qobject_cast<QQuickItem*>(root->findChild<QObject*>(QStringLiteral("appearancePage")));
    ASSERT_TRUE(page);
    const auto inView = [&](QQuickItem* item) {
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return page->mapRectToScene(QRectF(0, 0, page->width(), page->height())).contains(r);
    };
    ASSERT_TRUE(screen.click("interfaceScale_192"));
    ASSERT_TRUE(screen.waitShows("scaleRestart"));
    QQuickItem* restart = screen.item("scaleRestartButton");
    ASSERT_TRUE(restart);
    EXPECT_FALSE(inView(restart));

    const QPoint over = screen.at(page, 0.5, 0.3);
    ASSERT_TRUE(screen.waitFor([&] {
        QWheelEvent wheel(over, screen.window->mapToGlobal(QPointF(over)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(screen.window.data(), &wheel);
        return inView(restart);
    }));
    screen.screenshot("settings-appearance-small");
    ASSERT_TRUE(screen.click("scaleRestartButton"));
    ASSERT_TRUE(screen.waitFor([&] { return !qml->codes.empty(); }));
    EXPECT_EQ(qml->codes, std::vector<int>{777});
}

// A tablet interface that waits for the next start offers that start.
TEST_F(SettingsScreen, ATabletInterfaceWaitingForTheNextStartOffersTheRestart)
{
    TabletInputManager* tablet = TabletInputManager::instance();
    tablet->requestPreferredApi(TabletInputManager::WindowsInk);
    openPage("pen");
    ASSERT_TRUE(screen.waitShows("tabletPreference"));
    EXPECT_FALSE(screen.shows("tabletRestart"));

    tablet->requestPreferredApi(TabletInputManager::WinTab);
    ASSERT_TRUE(tablet->restartRequired());
    ASSERT_TRUE(screen.waitShows("tabletRestart"));
    ASSERT_TRUE(screen.reveal("tabletRestartButton"));
    screen.screenshot("settings-tablet-restart");
    ASSERT_TRUE(screen.click("tabletRestartButton"));
    ASSERT_TRUE(screen.waitFor([&] { return !qml->codes.empty(); }));
    EXPECT_EQ(qml->codes, std::vector<int>{777});
    tablet->requestPreferredApi(TabletInputManager::WindowsInk);
    EXPECT_TRUE(screen.waitFor([&] { return !screen.shows("tabletRestart"); }));
}

// The theme switch opens the new theme in a growing disc from the switch:
// half-way the far corner still shows the old look, the switch the new one,
// and the reveal goes once the new look is everywhere.
TEST_F(SettingsScreen, TheThemeSwitchRevealsTheNewThemeInAGrowingCircle)
{
    ASSERT_TRUE(qml->dark());
    QObject* loader = root->findChild<QObject*>(QStringLiteral("themeReveal"));
    ASSERT_TRUE(loader);
    EXPECT_FALSE(loader->property("active").toBool());
    const QPoint switchAt = screen.at(screen.item("themeSwitch"), 0.5, 0.5);
    const QImage before = screen.window->grabWindow();
    const qreal dpr = before.devicePixelRatio();
    // The far corner from the switch (at the right, near the top).
    const QPoint corner(int(4 * dpr), before.height() - int(4 * dpr));

    ASSERT_TRUE(screen.click("themeSwitch"));
    QQuickItem* reveal = nullptr;
    int finalRadius = 0;
    ASSERT_TRUE(screen.waitFor([&] {
        reveal = loader->property("item").value<QQuickItem*>();
        return reveal && reveal->isVisible() && reveal->property("radius").toInt() > 0;
    }));
    const QImage half = screen.window->grabWindow();
    const int radiusThen = reveal->property("radius").toInt();
    finalRadius = int(std::ceil(std::hypot(std::max(switchAt.x(), screen.window->width() - switchAt.x()),
                                           std::max(switchAt.y(), screen.window->height() - switchAt.y()))));
    // The old look was captured before the theme changed under it.
    EXPECT_FALSE(qml->dark());
    if (radiusThen < finalRadius * 0.9) {
        const QColor lightWindow = callQml(qml->theme.get(), "windowColor").value<QColor>();
        EXPECT_EQ(half.pixelColor(corner), before.pixelColor(corner));
        // Beside the switch, inside the disc: the new window colour.
        const QPoint beside = (switchAt + QPoint(0, 24)) * dpr;
        EXPECT_EQ(half.pixelColor(beside), lightWindow) << radiusThen;
    }
    half.save(qEnvironmentVariable("ORV_TEST_SCREENSHOTS", QDir::tempPath()) + "/settings-theme-reveal.png");
    ASSERT_TRUE(screen.waitFor([&] { return !loader->property("active").toBool(); }));
    EXPECT_FALSE(qml->dark());
    EXPECT_EQ(stored("theme").toString(), "light");
    // Gone, the reveal leaves the new look everywhere.
    EXPECT_TRUE(screen.waitFor([&] {
        const QImage after = screen.window->grabWindow();
        return after.pixelColor(corner) != before.pixelColor(corner);
    }));
    ASSERT_TRUE(screen.click("themeSwitch"));
    ASSERT_TRUE(screen.waitFor([&] { return qml->dark() && !loader->property("active").toBool(); }));
}

// Pictures for the theme's background, written as the person would have them.
QString writeImage(const QString& path, QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(200, 40, 40));
    gradient.setColorAt(1, QColor(40, 40, 200));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}

class SettingsThemeImage : public SettingsScreen {
protected:
    void SetUp() override
    {
        SettingsScreen::SetUp();
        // The program's folders follow the one store of the program.
        m_oldRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(settings->rootDir());
    }
    void TearDown() override
    {
        SettingsHelper::instance()->setRootDir(m_oldRoot);
        SettingsScreen::TearDown();
    }
    QString themeFile() const { return settings->rootDir() + QStringLiteral("/config/personal_themes.json"); }
    QJsonObject storedTheme() const
    {
        QFile file(themeFile());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    QString m_oldRoot;
};

// A picked photograph is shrunk into the theme file, shown in the page and
// read back, checked, at the next start; a picture of another kind is
// refused with its reason and changes nothing.
TEST_F(SettingsThemeImage, APickedPictureBecomesTheThemesBackgroundAndIsKeptForTheNextStart)
{
    ASSERT_TRUE(screen.waitShows("themeBackgroundChoose"));
    EXPECT_FALSE(screen.item("themeBackgroundRemove")->isEnabled());
    const QString bmp = writeImage(box.path("picture.bmp"), QSize(64, 48), "BMP");
    callQml(root.get(), "chooseBackground", {QUrl::fromLocalFile(bmp)});
    ASSERT_TRUE(screen.waitShows("themeBackgroundMessage"));
    EXPECT_EQ(screen.text("themeBackgroundMessage"), "Only PNG and JPEG background images are supported.");
    EXPECT_FALSE(QFileInfo::exists(themeFile()));

    const QString photo = writeImage(box.path("photo.jpg"), QSize(4000, 3000), "JPEG");
    // Chosen in the file dialog the button opens.
    ASSERT_TRUE(screen.click("themeBackgroundChoose"));
    QObject* dialog = root->findChild<QObject*>(QStringLiteral("themeBackgroundDialog"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(screen.waitFor([&] { return dialog->property("opened").toBool(); }));
    QMetaObject::invokeMethod(dialog, "enterFolder", Q_ARG(QVariant, QUrl::fromLocalFile(box.path(""))));
    ASSERT_TRUE(screen.waitShows("fileDialogEntry_photo.jpg"));
    QQuickItem* entry = screen.item("fileDialogEntry_photo.jpg");
    QTest::mouseDClick(screen.window.data(), Qt::LeftButton, {}, screen.at(entry, 0.5, 0.5));
    ASSERT_TRUE(screen.waitFor([&] { return QFileInfo::exists(themeFile()); }));
    EXPECT_FALSE(screen.shows("themeBackgroundMessage"));
    EXPECT_TRUE(screen.item("themeBackgroundRemove")->isEnabled());

    const QJsonObject image = storedTheme().value("backgroundImage").toObject();
    EXPECT_EQ(image.value("mime").toString(), "image/jpeg");
    EXPECT_EQ(image.value("width").toInt(), 2560);
    EXPECT_EQ(image.value("height").toInt(), 1920);
    EXPECT_TRUE(image.value("source").toString().startsWith("data:image/jpeg;base64,"));
    EXPECT_LE(image.value("byteSize").toInteger(), 786432);
    EXPECT_EQ(callQml(qml->theme.get(), "backgroundSource").toString(), image.value("source").toString());
    // The page shows it: the gradient's red at the preview's top left.
    QQuickItem* preview = screen.item("themeBackgroundPreviewImage");
    ASSERT_TRUE(preview);
    ASSERT_TRUE(screen.waitFor([&] {
        const QImage shot = screen.window->grabWindow();
        const QColor c = shot.pixelColor(screen.at(preview, 0.05, 0.1) * shot.devicePixelRatio());
        return c.red() > 150 && c.blue() < 110;
    }));
    screen.screenshot("settings-background-picture");

    // The next start shows the picture the file holds.
    {
        Engine next(*settings);
        callQml(next.theme.get(), "initialize");
        EXPECT_EQ(callQml(next.theme.get(), "backgroundSource").toString(), image.value("source").toString());
    }
    // A file changed by hand is not trusted: one byte off, no picture.
    {
        QJsonObject changed = image;
        changed.insert("byteSize", image.value("byteSize").toInteger() + 1);
        QFile file(themeFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{"backgroundImage", changed}}).toJson());
        file.close();
        Engine next(*settings);
        callQml(next.theme.get(), "initialize");
        EXPECT_EQ(callQml(next.theme.get(), "backgroundSource").toString(), QString());
    }

    ASSERT_TRUE(screen.click("themeBackgroundRemove"));
    ASSERT_TRUE(screen.waitFor([&] { return callQml(qml->theme.get(), "backgroundSource").toString().isEmpty(); }));
    EXPECT_FALSE(storedTheme().contains("backgroundImage"));
}

// Every list of each settings page shows the row under the pointer in
// colours that can be read.
TEST_F(SettingsScreen, EveryPopupListShowsTheRowUnderThePointerReadably)
{
    for (const char* page : {"appearance", "pen", "data"}) {
        SCOPED_TRACE(page);
        openPage(page);
        orv::test::expectReadablePopupLists(qml->engine, screen.window.data(),
                                            QStringLiteral("settings-popups-") + QLatin1String(page), 0);
    }
}

} // namespace
