// The drawing preferences the screens keep in "config/settings.ini": their
// keys and defaults, what the engine's settings hold after a start on a fresh
// or a kept file, and the Settings window's drawing page changing them with
// real mouse and key events.
#include "../window/screen_driver.h"

#include "helper/SettingsHelper.h"
#include "helper/settings_sandbox.h"
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"
#include "manager/CommonSettingManager.h"

#include <gtest/gtest.h>

#include <QJSValue>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

namespace {

using orv::app::CommonSettingManager;
using orv::test::callQml;
using orv::test::createQml;
using orv::test::ScreenDriver;

const QByteArray kDrawingDriver = R"(
    import QtQuick
    import orvina
    import "qrc:/component"
    QtObject {
        function table() { return DrawThemeManager.drawingSettings }
        function initialize() { DrawThemeManager.initialize() }
        function push(setter, value) { CommonSettingManager[setter](value) }
        function timeline(name) { return AnimTrackManager[name] }
        function setTimeline(name, value) { AnimTrackManager[name] = value }
    }
)";

// One preference: its key in the settings file, the engine's setter, the
// file's default, another value, and the engine's reading of it.
struct Preference {
    QString key;
    QString setter;
    QVariant fallback;
    QVariant other;
    std::function<QVariant(const CommonSettingManager&)> read;
};

#define ORV_PREF(key, setter, getter, fallback, other)                                                               \
    Preference                                                                                                         \
    {                                                                                                                  \
        QStringLiteral(key), QStringLiteral(setter), QVariant(fallback), QVariant(other),                            \
            [](const CommonSettingManager& s) { return QVariant(s.getter()); }                                        \
    }

// The settings file's keys and defaults, as the engine's setting table has
// them; "canDiscardWhenExit" is on so that "Don't save" can go back to the
// last save.
const std::vector<Preference>& pushedAtStart()
{
    static const std::vector<Preference> table = {
        ORV_PREF("stylusEraserEnabled", "setStylusEraserEnabled", stylusEraserEnabled, false, true),
        ORV_PREF("canvasCanRotate", "setCanvasCanRotate", canvasCanRotate, true, false),
        ORV_PREF("upInterpolation", "setUpInterpolation", upInterpolation, false, true),
        ORV_PREF("upShowGrid", "setUpShowGrid", upShowGrid, false, true),
        ORV_PREF("brushCusorType", "setBrushCusorType", brushCusorType, 3, 1),
        ORV_PREF("eraserCusorType", "setEraserCusorType", eraserCusorType, 3, 2),
        ORV_PREF("mouseCusorType", "setMouseCusorType", mouseCusorType, 0, 2),
        ORV_PREF("pickColorAndResetBrushOpacity", "setPickColorAndResetBrushOpacity", pickColorAndResetBrushOpacity,
                 false, true),
        ORV_PREF("pickColorAndIntoMemery", "setPickColorAndIntoMemery", pickColorAndIntoMemery, true, false),
        ORV_PREF("longPressPickColor", "setLongpressPickColor", longpressPickColor, true, false),
        ORV_PREF("penUpType", "setPenUpType", penUpType, 0, 3),
        ORV_PREF("penDownType", "setPenDownType", penDownType, 0, 2),
        ORV_PREF("touguangtaiOpacity", "setTouguangtaiOpacity", touguangtaiOpacity, 0.1, 0.35),
        ORV_PREF("isMagneticsEnable", "setMagneticsEnable", magneticsEnable, false, true),
        ORV_PREF("isSnappingEnable", "setSnappingEnable", snappingEnable, false, true),
        ORV_PREF("isOnionSkinEnable", "setOnionSkinEnable", onionSkinEnable, true, false),
        ORV_PREF("onionSkinBeforeCount", "setOnionSkinBeforeCount", onionSkinBeforeCount, 1, 3),
        ORV_PREF("onionSkinAfterCount", "setOnionSkinAfterCount", onionSkinAfterCount, 1, 4),
        ORV_PREF("onionSkinBeforeColor", "setOnionSkinBeforeColor", onionSkinBeforeColor, 0x0000FF, 0x00A050),
        ORV_PREF("onionSkinAfterColor", "setOnionSkinAfterColor", onionSkinAfterColor, 0xFF0000, 0xFF8000),
        ORV_PREF("onionSkinAlphaStart", "setOnionSkinAlphaStart", onionSkinAlphaStart, 0.5, 0.75),
        ORV_PREF("onionSkinAlphaAdd", "setOnionSkinAlphaAdd", onionSkinAlphaAdd, 0.2, 0.05),
        ORV_PREF("animLayerFrameCreateSize", "setAnimLayerFrameCreateSize", animLayerFrameCreateSize, 1, 4),
        ORV_PREF("animPlayCount", "setAnimPlayCount", animPlayCount, 0, -1),
        ORV_PREF("onionSkinLoop", "setOnionSkinLoop", onionSkinLoop, false, true),
        ORV_PREF("animAddFramePosCount", "setAnimAddFramePosCount", animAddFramePosCount, 1, 5),
        ORV_PREF("undoRedoCacheSize", "setUndoRedoCacheSize", undoRedoCacheSize, 2, 4),
        ORV_PREF("canDiscardWhenExit", "setCanDiscardWhenExit", canDiscardWhenExit, true, false),
        ORV_PREF("canUndoRedoWhenReopen", "setCanUndoRedoWhenReopen", canUndoRedoWhenReopen, true, false),
        ORV_PREF("openGifByNewAnim", "setOpenGifByNewAnim", openGifByNewAnim, true, false),
        ORV_PREF("isSystemCursorVisible", "setSystemCursorVisible", systemCursorVisible, false, true),
        ORV_PREF("pressureSensitive", "setPressureSensitive", pressureSensitive, true, false),
        ORV_PREF("line2Shape", "setLine2Shape", line2Shape, true, false),
        ORV_PREF("line2ShapeDelayMs", "setLine2ShapeDelayMs", line2ShapeDelayMs, 800, 1500),
        ORV_PREF("line2ShapeSupportPress", "setLine2ShapeSupportPress", line2ShapeSupportPress, true, false),
        ORV_PREF("singleFingerPaint", "setSingleFingerPaint", singleFingerPaint, false, true),
    };
    return table;
}

// Kept when a person chose them, and given back at the next start; until
// then the engine keeps its own start values.
const std::vector<Preference>& pushedWhenKept()
{
    static const std::vector<Preference> table = {
        ORV_PREF("pickColorFromCurrentLayer", "setPickColorFromCurrentLayer", pickColorFromCurrentLayer, false, true),
        ORV_PREF("gifPreviewCount", "setGifPreviewCount", gifPreviewCount, -1, 2),
    };
    return table;
}

#undef ORV_PREF

bool sameSetting(const QVariant& engine, const QVariant& want)
{
    if (want.typeId() == QMetaType::Double)
        return std::abs(engine.toDouble() - want.toDouble()) < 1e-5;
    if (want.typeId() == QMetaType::Bool)
        return engine.typeId() == QMetaType::Bool && engine.toBool() == want.toBool();
    return engine.toInt() == want.toInt();
}

std::string settingText(const QVariant& v) { return v.toString().toStdString(); }

class DrawingSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
        log = std::make_unique<orv::test::WarningLog>();
        settings = box.start();
        ASSERT_FALSE(settings->rootDir().isEmpty());
        // The engine's settings live for the process: other tests find them
        // as they were.
        for (const auto* table : {&pushedAtStart(), &pushedWhenKept()})
            for (const Preference& p : *table)
                before.push_back({p.setter, p.read(*CommonSettingManager::instance())});
    }

    void TearDown() override
    {
        root.reset();
        if (qml) {
            for (const auto& [setter, value] : before)
                callQml(driver.get(), "push", {setter, value});
        }
        driver.reset();
        qml.reset();
        const QStringList screenWarnings = log->messages().filter(QStringLiteral("qrc:/"));
        EXPECT_TRUE(screenWarnings.isEmpty()) << screenWarnings.join('\n').toStdString();
        log.reset();
    }

    // A start of the screens' engine over the sandbox's data folder.
    void startEngine()
    {
        driver.reset();
        qml = std::make_unique<QQmlEngine>();
        orv::app::setupQmlEngine(*qml, orv::app::StartMode::Normal);
        qml->rootContext()->setContextProperty(QStringLiteral("SettingsHelper"), settings.get());
        QString errors;
        driver = createQml(*qml, kDrawingDriver, &errors);
        ASSERT_TRUE(driver) << errors.toStdString();
    }

    // Every preference of both tables at its other value in the engine.
    void scrambleEngine()
    {
        for (const auto* table : {&pushedAtStart(), &pushedWhenKept()})
            for (const Preference& p : *table) {
                callQml(driver.get(), "push", {p.setter, p.other});
                ASSERT_TRUE(sameSetting(p.read(*CommonSettingManager::instance()), p.other)) << p.key.toStdString();
            }
    }

    QString settingsFile() const { return settings->rootDir() + QStringLiteral("/config/settings.ini"); }
    QVariant stored(const QString& key) const { return QSettings(settingsFile(), QSettings::IniFormat).value(key); }
    QVariant engineValue(const QString& key) const
    {
        for (const auto* table : {&pushedAtStart(), &pushedWhenKept()})
            for (const Preference& p : *table)
                if (p.key == key)
                    return p.read(*CommonSettingManager::instance());
        return {};
    }

    std::unique_ptr<orv::test::WarningLog> log;
    orv::test::SettingsSandbox box;
    std::unique_ptr<SettingsHelper> settings;
    std::unique_ptr<QQmlEngine> qml;
    std::unique_ptr<QObject> driver;
    std::unique_ptr<QObject> root;
    std::vector<std::pair<QString, QVariant>> before;
};

TEST_F(DrawingSettings, TheScreensKeepEveryPreferenceOfTheTableWithItsDefault)
{
    startEngine();
    const QVariantList table = callQml(driver.get(), "table").value<QJSValue>().toVariant().toList();
    QMap<QString, QVariantMap> kept;
    for (const QVariant& entry : table)
        kept.insert(entry.toMap().value("key").toString(), entry.toMap());
    EXPECT_EQ(kept.size(), table.size()) << "a key is kept twice";
    EXPECT_EQ(kept.size(), qsizetype(pushedAtStart().size() + pushedWhenKept().size()));
    for (const auto* list : {&pushedAtStart(), &pushedWhenKept()})
        for (const Preference& p : *list) {
            SCOPED_TRACE(p.key.toStdString());
            ASSERT_TRUE(kept.contains(p.key));
            const QVariantMap entry = kept.value(p.key);
            EXPECT_EQ(entry.value("setter").toString(), p.setter);
            EXPECT_TRUE(sameSetting(entry.value("fallback"), p.fallback)) << settingText(entry.value("fallback"));
            EXPECT_EQ(entry.value("pushedWhenKept").toBool(), list == &pushedWhenKept());
        }
}

TEST_F(DrawingSettings, AStartOnAFreshFileGivesTheEngineTheFilesDefaults)
{
    startEngine();
    scrambleEngine();
    ASSERT_FALSE(QFileInfo::exists(settingsFile()));
    callQml(driver.get(), "initialize");
    for (const Preference& p : pushedAtStart())
        EXPECT_TRUE(sameSetting(p.read(*CommonSettingManager::instance()), p.fallback))
            << p.key.toStdString() << ": the engine holds " << settingText(p.read(*CommonSettingManager::instance()));
    // Nothing chosen yet: the engine keeps what it has.
    for (const Preference& p : pushedWhenKept())
        EXPECT_TRUE(sameSetting(p.read(*CommonSettingManager::instance()), p.other)) << p.key.toStdString();
}

TEST_F(DrawingSettings, AStartGivesTheEngineTheKeptValues)
{
    {
        QSettings file(settingsFile(), QSettings::IniFormat);
        for (const auto* table : {&pushedAtStart(), &pushedWhenKept()})
            for (const Preference& p : *table)
                file.setValue(p.key, p.other);
    }
    startEngine();
    for (const auto* table : {&pushedAtStart(), &pushedWhenKept()})
        for (const Preference& p : *table)
            callQml(driver.get(), "push", {p.setter, p.fallback});
    callQml(driver.get(), "initialize");
    for (const auto* table : {&pushedAtStart(), &pushedWhenKept()})
        for (const Preference& p : *table)
            EXPECT_TRUE(sameSetting(p.read(*CommonSettingManager::instance()), p.other))
                << p.key.toStdString() << ": the engine holds " << settingText(p.read(*CommonSettingManager::instance()));
}

// A value the file holds in a form that is no value of its kind gives the
// default, and the start goes on.
TEST_F(DrawingSettings, AKeptValueThatIsNoValueOfItsKindGivesTheDefault)
{
    {
        QSettings file(settingsFile(), QSettings::IniFormat);
        file.setValue("canUndoRedoWhenReopen", "maybe");
        file.setValue("line2ShapeDelayMs", "soon");
        file.setValue("touguangtaiOpacity", "");
    }
    startEngine();
    scrambleEngine();
    callQml(driver.get(), "initialize");
    EXPECT_TRUE(CommonSettingManager::instance()->canUndoRedoWhenReopen());
    EXPECT_EQ(CommonSettingManager::instance()->line2ShapeDelayMs(), 800);
    EXPECT_NEAR(CommonSettingManager::instance()->touguangtaiOpacity(), 0.1, 1e-6);
    EXPECT_TRUE(CommonSettingManager::instance()->canvasCanRotate());
}

// The timeline's onion-skin and playback settings are the animation
// defaults: a change there is kept, a change on the page reaches it.
TEST_F(DrawingSettings, TheTimelinesSettingsAndTheAnimationDefaultsAreOne)
{
    startEngine();
    callQml(driver.get(), "initialize");
    const int keptCount = callQml(driver.get(), "timeline", {"unionFrontFrameCount"}).toInt();
    const bool keptLoop = callQml(driver.get(), "timeline", {"onionSkinLoop"}).toBool();
    callQml(driver.get(), "setTimeline", {"unionFrontFrameCount", 4});
    callQml(driver.get(), "setTimeline", {"onionSkinLoop", true});
    EXPECT_EQ(stored("onionSkinBeforeCount").toInt(), 4);
    EXPECT_EQ(stored("onionSkinLoop").toString(), "true");

    startEngine();
    callQml(driver.get(), "setTimeline", {"unionFrontFrameCount", keptCount});
    callQml(driver.get(), "setTimeline", {"onionSkinLoop", keptLoop});
    callQml(driver.get(), "initialize");
    EXPECT_EQ(CommonSettingManager::instance()->onionSkinBeforeCount(), 4);
    EXPECT_TRUE(CommonSettingManager::instance()->onionSkinLoop());
    EXPECT_EQ(callQml(driver.get(), "timeline", {"unionFrontFrameCount"}).toInt(), 4);
}

// The Settings window's drawing page as a person uses it.
class DrawingPage : public DrawingSettings {
protected:
    void SetUp() override
    {
        DrawingSettings::SetUp();
        ASSERT_NO_FATAL_FAILURE(startEngine());
        callQml(driver.get(), "initialize");
        QString errors;
        root = createQml(*qml, QUrl(QStringLiteral("qrc:/settings/SettingsWindow.qml")), &errors);
        ASSERT_TRUE(root) << errors.toStdString();
        screen.window = qobject_cast<QQuickWindow*>(root.get());
        ASSERT_TRUE(screen.window);
        screen.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.window.data(), orv::test::kScreenDeadlineMs));
        ASSERT_TRUE(screen.click(QStringLiteral("settingsNav_drawing")));
        ASSERT_TRUE(screen.waitShows(QStringLiteral("drawingPage")));
    }

    // Scrolled into view with the wheel, as a person does.
    bool scrollTo(const QString& name)
    {
        QQuickItem* page = screen.item(QStringLiteral("drawingPage"));
        QQuickItem* target = screen.item(name);
        if (!page || !target)
            return false;
        const auto inView = [&] {
            const QRectF r = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
            return page->mapRectToScene(QRectF(0, 0, page->width(), page->height())).contains(r);
        };
        return screen.waitFor([&] {
            if (inView())
                return true;
            const QRectF r = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
            const QRectF view = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
            const QPoint over = view.center().toPoint();
            QWheelEvent wheel(over, screen.window->mapToGlobal(QPointF(over)), QPoint(),
                              QPoint(0, r.top() < view.top() ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(screen.window.data(), &wheel);
            return inView();
        });
    }

    // Opens the list and takes its row.
    bool choose(const QString& name, int row)
    {
        if (!scrollTo(name) || !screen.click(name))
            return false;
        QQuickItem* combo = screen.item(name);
        auto* popup = combo->property("popup").value<QObject*>();
        if (!popup || !screen.waitFor([&] { return popup->property("opened").toBool(); }))
            return false;
        auto* list = popup->property("contentItem").value<QQuickItem*>();
        QQuickItem* entry = nullptr;
        if (!list || !screen.waitFor([&] {
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, row));
                return entry != nullptr && entry->isVisible();
            }))
            return false;
        QTest::mouseClick(screen.window.data(), Qt::LeftButton, {}, screen.at(entry, 0.5, 0.5));
        return screen.waitFor([&] { return !popup->property("visible").toBool(); });
    }

    // Types a number into the field and takes it with Enter.
    bool typeInto(const QString& name, const QString& number)
    {
        if (!scrollTo(name))
            return false;
        QQuickItem* spin = screen.item(name);
        auto* field = spin->property("contentItem").value<QQuickItem*>();
        if (!field)
            return false;
        QTest::mouseClick(screen.window.data(), Qt::LeftButton, {}, screen.at(field, 0.5, 0.5));
        if (!screen.waitFor([&] { return field->hasActiveFocus(); }))
            return false;
        QTest::keyClick(screen.window.data(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : number)
            QTest::keyClick(screen.window.data(), c.toLatin1());
        QTest::keyClick(screen.window.data(), Qt::Key_Return);
        return true;
    }

    ScreenDriver screen;
};

TEST_F(DrawingPage, ShowsTheDefaultsOfAFreshFile)
{
    for (const char* key : {"canvasCanRotate", "canUndoRedoWhenReopen", "canDiscardWhenExit", "pressureSensitive",
                            "line2Shape", "isOnionSkinEnable", "openGifByNewAnim"}) {
        ASSERT_TRUE(screen.item(QStringLiteral("drawing_") + key)) << key;
        EXPECT_TRUE(screen.item(QStringLiteral("drawing_") + key)->property("checked").toBool()) << key;
    }
    for (const char* key : {"stylusEraserEnabled", "upShowGrid", "isSystemCursorVisible", "onionSkinLoop"})
        EXPECT_FALSE(screen.item(QStringLiteral("drawing_") + key)->property("checked").toBool()) << key;
    EXPECT_EQ(screen.item("drawing_brushCusorType")->property("currentText").toString(), "Drawing and hovering");
    EXPECT_EQ(screen.item("drawing_eraserCusorType")->property("currentText").toString(), "Drawing and hovering");
    EXPECT_EQ(screen.item("drawing_line2ShapeDelayMs")->property("value").toInt(), 800);
    EXPECT_EQ(screen.item("drawing_undoRedoCacheSize")->property("value").toInt(), 2);
    EXPECT_EQ(screen.item("drawing_onionSkinAlphaStart")->property("value").toInt(), 50);
    EXPECT_EQ(screen.item("drawing_onionSkinAlphaAdd")->property("value").toInt(), 20);
    EXPECT_NEAR(screen.item("drawing_touguangtaiOpacity")->property("value").toDouble(), 0.1, 1e-6);
    EXPECT_EQ(screen.item("drawing_gifPreviewCount")->property("currentText").toString(), "Loop");
    screen.screenshot("settings-drawing");
}

TEST_F(DrawingPage, EachKindOfControlPutsItsChangeInForceAndKeepsItForTheNextStart)
{
    ASSERT_TRUE(scrollTo("drawing_canvasCanRotate"));
    ASSERT_TRUE(screen.clickUntil("drawing_canvasCanRotate", [] { return !CommonSettingManager::instance()->canvasCanRotate(); }));
    EXPECT_EQ(stored("canvasCanRotate").toString(), "false");

    ASSERT_TRUE(choose("drawing_brushCusorType", 0));
    ASSERT_TRUE(screen.waitFor([] { return CommonSettingManager::instance()->brushCusorType() == 0; }));
    EXPECT_EQ(stored("brushCusorType").toInt(), 0);

    ASSERT_TRUE(typeInto("drawing_line2ShapeDelayMs", "2000"));
    ASSERT_TRUE(screen.waitFor([] { return CommonSettingManager::instance()->line2ShapeDelayMs() == 2000; }));
    EXPECT_EQ(stored("line2ShapeDelayMs").toInt(), 2000);

    // The onion skin's tints: a click on the green.
    ASSERT_TRUE(scrollTo("drawing_onionSkinBeforeColor_2"));
    ASSERT_TRUE(screen.click("drawing_onionSkinBeforeColor_2"));
    ASSERT_TRUE(screen.waitFor([] { return CommonSettingManager::instance()->onionSkinBeforeColor() == 0x00A050; }));

    // A percent field keeps its fraction.
    ASSERT_TRUE(typeInto("drawing_onionSkinAlphaStart", "70"));
    ASSERT_TRUE(screen.waitFor([] { return std::abs(CommonSettingManager::instance()->onionSkinAlphaStart() - 0.7f) < 1e-5f; }));

    // The slider, dragged to its far end.
    ASSERT_TRUE(scrollTo("drawing_touguangtaiOpacity"));
    ASSERT_TRUE(screen.drag("drawing_touguangtaiOpacity", {0.1, 0.5}, {1.0, 0.5}));
    ASSERT_TRUE(screen.waitFor([] { return CommonSettingManager::instance()->touguangtaiOpacity() > 0.95f; }));
    EXPECT_NEAR(stored("touguangtaiOpacity").toDouble(), 1.0, 1e-6);

    // An animation default reaches the open draft's timeline too.
    ASSERT_TRUE(typeInto("drawing_onionSkinAfterCount", "3"));
    ASSERT_TRUE(screen.waitFor([] { return CommonSettingManager::instance()->onionSkinAfterCount() == 3; }));
    EXPECT_EQ(callQml(driver.get(), "timeline", {"unionBackFrameCount"}).toInt(), 3);

    ASSERT_TRUE(choose("drawing_gifPreviewCount", 2));
    ASSERT_TRUE(screen.waitFor([] { return CommonSettingManager::instance()->gifPreviewCount() == 2; }));
    screen.screenshot("settings-drawing-changed");

    // The next start gives them back.
    root.reset();
    scrambleEngine();
    startEngine();
    callQml(driver.get(), "initialize");
    EXPECT_FALSE(CommonSettingManager::instance()->canvasCanRotate());
    EXPECT_EQ(CommonSettingManager::instance()->brushCusorType(), 0);
    EXPECT_EQ(CommonSettingManager::instance()->line2ShapeDelayMs(), 2000);
    EXPECT_EQ(CommonSettingManager::instance()->onionSkinBeforeColor(), 0x00A050);
    EXPECT_NEAR(CommonSettingManager::instance()->onionSkinAlphaStart(), 0.7f, 1e-5f);
    EXPECT_NEAR(CommonSettingManager::instance()->touguangtaiOpacity(), 1.0f, 1e-5f);
    EXPECT_EQ(CommonSettingManager::instance()->gifPreviewCount(), 2);
    // What was not changed is at its default.
    EXPECT_TRUE(CommonSettingManager::instance()->canUndoRedoWhenReopen());
    EXPECT_EQ(CommonSettingManager::instance()->eraserCusorType(), 3);
}

TEST_F(DrawingPage, EveryListShowsTheRowUnderThePointerReadably)
{
    orv::test::expectReadablePopupLists(*qml, screen.window.data(), QStringLiteral("settings-popups-drawing"), 5);
}

} // namespace
