// The brush and colour panels on a live window, driven with the mouse: a
// brush row click makes its brush current, the size and opacity sliders
// change the brush, the picker and the hue ring set the engine colour to
// the colour shown under the pointer, and recent colours and the hex field
// set it again.
#include "main/QmlRegistration.h"
#include "main/qml_test_util.h"
#include "component/BrushPackage.h"
#include "manager/BrushStoreManager.h"
#include "manager/CommonSettingManager.h"
#include "manager/PaintCommonManager.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"

#include "quick_fixture.h"
#include "ApiServer.h"

#include "BrushManager.h"
#include "Database.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "IOrvBrush.h"
#include "IOrvBrushPackage.h"
#include "OrvEngine.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>
#include <mutex>

namespace brush_colour_panels_test {

namespace {

using AppBrushes = orv::app::BrushManager;
using orv::app::BrushModel;
using orv::app::PaintCommonManager;

constexpr int kWaitMs = 20000;
const QString kPkg = QStringLiteral("panelPkg-0000000000000");

QJsonObject brushJson(const QString& id, const QString& name, double width, double alpha)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("width"), width);
    o.insert(QStringLiteral("alpha"), alpha);
    o.insert(QStringLiteral("spacing"), 0.1);
    o.insert(QStringLiteral("buildin"), true);
    return o;
}

QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QColor engineColour()
{
    auto* common = PaintCommonManager::instance();
    return QColor::fromRgba(uint(common->getColor(common->getUseForeColor())));
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& c) { return c.name().toStdString(); }

// Waits, serving events, until the condition holds; false after the deadline.
template <typename Condition>
bool waitUntil(Condition condition)
{
    return QTest::qWaitFor(condition, kWaitMs);
}

// Every test's library, kept reachable for the process once its test has
// restored the services.
std::vector<::BrushManager*>& keptBrushColourPanelLibraries()
{
    static auto* kept = new std::vector<::BrushManager*>;
    return *kept;
}

class BrushColourPanelsTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
        orv::app::setupQmlEngine(*engine(), orv::app::StartMode::Normal);
        m_log = std::make_unique<orv::test::WarningLog>();

        ASSERT_TRUE(m_root.isValid());
        m_oldRoot = OrvEngine::getWorkRootPath();
        orv::paths::setWorkRootPath(m_root.path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        m_saved = engineServices();
        installLibrary();

        bm = AppBrushes::instance();
        bm->clearAllMap();
        bm->setIsInitBrushCompleted(false);
        bm->initBrushDataAsync();
        ASSERT_TRUE(QTest::qWaitFor([this] { return bm->isInitBrushCompleted(); }, kWaitMs));
        window()->resize(340, 820);
    }

    void TearDown() override
    {
        QuickTest::TearDown();
        m_log.reset();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !bm->importBusy() && !bm->loadBusy(); }, kWaitMs));
        bm->clearAllMap();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        engineServices() = m_saved;
        orv::paths::setWorkRootPath(m_oldRoot);
    }

    // A library of one package with three brushes, read from memory.
    void installLibrary()
    {
        QJsonObject pkg;
        pkg.insert(QStringLiteral("id"), kPkg);
        pkg.insert(QStringLiteral("folderName"), QStringLiteral("folder"));
        pkg.insert(QStringLiteral("name"), QStringLiteral("Sketching"));
        pkg.insert(QStringLiteral("version"), 1);
        pkg.insert(QStringLiteral("buildin"), true);
        pkg.insert(QStringLiteral("salixleaf"), false);
        pkg.insert(QStringLiteral("brushesDefaultJson"),
                   QJsonArray{brushJson(QStringLiteral("panelPencil"), QStringLiteral("Pencil"), 10, 1.0),
                              brushJson(QStringLiteral("panelInk"), QStringLiteral("Ink"), 20, 0.9),
                              brushJson(QStringLiteral("panelAir"), QStringLiteral("Airbrush"), 40, 0.5)});
        const QJsonDocument setting(pkg);
        const QJsonDocument selection(
            brushJson(QStringLiteral("panelSelection"), QStringLiteral("selection"), 10, 1.0));
        ::BrushManager::ResourceReader reader = [setting, selection](const QString& path) {
            if (path == QLatin1String("brushpkgs/pkg0/setting"))
                return setting;
            if (path == QLatin1String("brushpkgs/pkg0/selection_area_stroke_brush.txt"))
                return selection;
            return QJsonDocument();
        };
        ::BrushManager::IoPoster poster = [](int64_t, std::function<void()>) {};
        auto once = std::make_shared<std::once_flag>();
        auto made = std::make_shared<std::atomic<::BrushManager*>>(nullptr);
        engineServices().brushManager = [once, made, reader, poster]() -> IOrvBrushManager* {
            std::call_once(*once, [&] {
                // Left alive like the engine's own library.
                auto* m = new ::BrushManager(reader, poster);
                m->onInit();
                made->store(m);
                keptBrushColourPanelLibraries().push_back(m);
            });
            return made->load();
        };
    }

    QQuickItem* addPanel(const QByteArray& type)
    {
        QQuickItem* panel = addQmlItem("import QtQuick\nimport \"qrc:/draw/panels\"\n" + type
                                       + " { width: 320; height: 800 }\n");
        if (panel && !showAndWaitForFrame())
            ADD_FAILURE() << "the window never showed";
        return panel;
    }

    QQuickItem* waitForItem(QQuickItem* root, const QString& name)
    {
        QQuickItem* found = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (found = findItem(root, name)) != nullptr && found->isVisible(); }, kWaitMs);
        return shown ? found : nullptr;
    }

    void click(QQuickItem* item, QPointF local)
    {
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(local).toPoint());
    }

    // Drags along a slider's track from one fraction of its width to
    // another, in several steps as a hand would.
    void dragSlider(QQuickItem* slider, double from, double to)
    {
        const double y = slider->height() / 2;
        auto at = [&](double f) { return slider->mapToScene(QPointF(slider->width() * f, y)).toPoint(); };
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, at(from));
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(window(), at(from + (to - from) * step / 8.0));
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at(to));
    }

    // Keeps a picture of the window for a person to judge the look, when
    // ORV_SCREENSHOT_DIR names a folder.
    void saveShot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
        if (dir.isEmpty() || !waitForFrame())
            return;
        grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QStringList panelWarnings() const
    {
        QStringList out;
        const QStringList all = m_log->messages();
        for (const QString& m : all) {
            if (m.contains(QLatin1String("qrc:/draw/panels/")) || m.contains(QLatin1String("Binding loop")))
                out << m;
        }
        return out;
    }

    // Shows the brush panel with its settings open; the settings button
    // (which also closes them) goes to toggle. Null when either is missing.
    QQuickItem* panelWithSettings(QQuickItem** toggle)
    {
        QQuickItem* panel = addPanel("BrushPanel");
        QQuickItem* button = panel ? waitForItem(panel, QStringLiteral("brushSettingsButton")) : nullptr;
        if (!button)
            return nullptr;
        click(button, QPointF(button->width() / 2, button->height() / 2));
        *toggle = button;
        return panel;
    }

    AppBrushes* bm = nullptr;

private:
    std::unique_ptr<orv::test::WarningLog> m_log;
    QTemporaryDir m_root;
    QString m_oldRoot;
    EngineServices m_saved;
};

QString rowBrushId(QQuickItem* row)
{
    auto* brush = row->property("modelData").value<QObject*>();
    return brush ? brush->property("id").toString() : QString();
}

TEST_F(BrushColourPanelsTest, ClickingABrushRowMakesItsBrushCurrentAndRecent)
{
    bm->setCurrentBrush(bm->getBrushById(QStringLiteral("panelPencil"), 1));
    QQuickItem* panel = addPanel("BrushPanel");
    ASSERT_NE(panel, nullptr);

    QQuickItem* first = waitForItem(panel, QStringLiteral("brushRow_0"));
    QQuickItem* third = waitForItem(panel, QStringLiteral("brushRow_2"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    // The package of the current brush opens first, its brush marked.
    EXPECT_EQ(rowBrushId(first), QStringLiteral("panelPencil"));
    EXPECT_TRUE(first->property("current").toBool());
    const QString chosen = rowBrushId(third);
    ASSERT_EQ(chosen, QStringLiteral("panelAir"));

    click(third, QPointF(third->width() / 2, third->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return bm->getCurrentBrush() && bm->getCurrentBrush()->brushId() == chosen; }));
    ASSERT_TRUE(waitUntil([&] { return third->property("current").toBool(); }));
    EXPECT_FALSE(first->property("current").toBool());
    EXPECT_EQ(bm->lastBrushIdForBrush(), chosen);

    // The recently used brushes now start with it.
    QQuickItem* recentTab = waitForItem(panel, QStringLiteral("brushPackage_0"));
    ASSERT_NE(recentTab, nullptr);
    click(recentTab, QPointF(recentTab->width() / 2, recentTab->height() / 2));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* row = findItem(panel, QStringLiteral("brushRow_0"));
        return row && rowBrushId(row) == chosen;
    }));
    EXPECT_EQ(findItem(panel, QStringLiteral("brushRow_1")), nullptr);
    saveShot(QStringLiteral("brush_panel_recent"));

    QQuickItem* settings = waitForItem(panel, QStringLiteral("brushSettingsButton"));
    ASSERT_NE(settings, nullptr);
    click(settings, QPointF(settings->width() / 2, settings->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return panel->property("showSettings").toBool(); }));
    saveShot(QStringLiteral("brush_panel_settings"));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

TEST_F(BrushColourPanelsTest, SizeAndOpacitySlidersChangeTheCurrentBrush)
{
    BrushModel* pencil = bm->getBrushById(QStringLiteral("panelPencil"), 1);
    ASSERT_NE(pencil, nullptr);
    bm->setCurrentBrush(pencil);
    QQuickItem* panel = addPanel("BrushPanel");
    ASSERT_NE(panel, nullptr);
    const float maxSize = bm->getMaxWidth1(pencil, 1);
    ASSERT_GT(maxSize, 100.0f);
    EXPECT_NEAR(bm->getWidth1(pencil, false, 1), 10.0f, 0.01f);

    auto sliderOf = [&](const char* name) {
        QQuickItem* row = waitForItem(panel, QString::fromLatin1(name));
        return row ? row->property("slider").value<QQuickItem*>() : nullptr;
    };
    QQuickItem* size = sliderOf("brushSizeSlider");
    QQuickItem* opacity = sliderOf("brushOpacitySlider");
    ASSERT_NE(size, nullptr);
    ASSERT_NE(opacity, nullptr);

    // Size runs along a square curve from 1 px to the brush's largest size.
    struct Case {
        double from, to;
    };
    for (const Case c : {Case{0.05, 0.8}, Case{0.8, 0.3}}) {
        const float before = bm->getWidth1(pencil, false, 1);
        dragSlider(size, c.from, c.to);
        ASSERT_TRUE(waitUntil([&] { return !size->property("pressed").toBool(); }));
        const double position = size->property("position").toDouble();
        EXPECT_NEAR(position, c.to, 0.05);
        const double expected = 1.0 + (maxSize - 1.0) * position * position;
        ASSERT_TRUE(waitUntil([&] { return std::abs(bm->getWidth1(pencil, false, 1) - expected) < 1.0; }));
        EXPECT_NE(bm->getWidth1(pencil, false, 1), before);
        EXPECT_NEAR(pencil->width(), expected, 1.0);
    }
    saveShot(QStringLiteral("brush_panel"));

    // Opacity follows the track directly.
    dragSlider(opacity, 0.9, 0.25);
    ASSERT_TRUE(waitUntil([&] { return std::abs(pencil->alpha() - 0.25f) < 0.03f; }));

    // A change made behind the panel shows on the sliders.
    bm->setBrushWidth(pencil, 1.0f + (maxSize - 1.0f) * 0.25f, 1, false);
    ASSERT_TRUE(waitUntil([&] { return std::abs(size->property("position").toDouble() - 0.5) < 0.01; }));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

QQuickItem* pageLoader(QQuickItem* panel, const char* page)
{
    return findItem(panel, QStringLiteral("brushSettingsPage_") + QLatin1String(page));
}

QObject* loadedPage(QQuickItem* loader)
{
    return loader ? loader->property("item").value<QObject*>() : nullptr;
}

TEST_F(BrushColourPanelsTest, SettingsPagesAreMadeWhenFirstShownAndKept)
{
    BrushModel* pencil = bm->getBrushById(QStringLiteral("panelPencil"), 1);
    ASSERT_NE(pencil, nullptr);
    bm->setCurrentBrush(pencil);
    QQuickItem* toggle = nullptr;
    QQuickItem* panel = panelWithSettings(&toggle);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return loadedPage(pageLoader(panel, "Size")) != nullptr; }));

    // Only the first page exists; the others wait until they are shown.
    for (const char* page : {"Basic", "DualBrush", "Line", "Texture", "Render", "Color", "Pressure", "Property",
                             "About"}) {
        QQuickItem* loader = pageLoader(panel, page);
        ASSERT_NE(loader, nullptr) << page;
        EXPECT_FALSE(loader->property("active").toBool()) << page;
    }
    QObject* sizePage = loadedPage(pageLoader(panel, "Size"));

    // A tab shows its page; the page left stays made, hidden.
    QQuickItem* lineTab = waitForItem(panel, QStringLiteral("brushSettingsTab_Line"));
    ASSERT_NE(lineTab, nullptr);
    click(lineTab, QPointF(lineTab->width() / 2, lineTab->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return loadedPage(pageLoader(panel, "Line")) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return pageLoader(panel, "Line")->isVisible(); }));
    EXPECT_FALSE(pageLoader(panel, "Size")->isVisible());
    EXPECT_EQ(loadedPage(pageLoader(panel, "Size")), sizePage);
    saveShot(QStringLiteral("brush_settings_line"));

    // Back on the first page, the same page object shows again, and its
    // sliders still write the brush.
    QQuickItem* sizeTab = waitForItem(panel, QStringLiteral("brushSettingsTab_Size"));
    ASSERT_NE(sizeTab, nullptr);
    click(sizeTab, QPointF(sizeTab->width() / 2, sizeTab->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return pageLoader(panel, "Size")->isVisible(); }));
    EXPECT_EQ(loadedPage(pageLoader(panel, "Size")), sizePage);
    QQuickItem* hardnessRow = waitForItem(panel, QStringLiteral("brushSetting_hardness"));
    ASSERT_NE(hardnessRow, nullptr);
    QQuickItem* hardnessItem = hardnessRow->property("item").value<QQuickItem*>();
    ASSERT_NE(hardnessItem, nullptr);
    QQuickItem* hardness = hardnessItem->property("slider").value<QQuickItem*>();
    ASSERT_NE(hardness, nullptr);
    ASSERT_TRUE(waitForFrame());
    dragSlider(hardness, 0.5, 0.2);
    ASSERT_TRUE(waitUntil([&] { return std::abs(pencil->hardness() - 0.2f) < 0.05f; }));

    // Closing the settings lets the pages go.
    click(toggle, QPointF(toggle->width() / 2, toggle->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return pageLoader(panel, "Size") == nullptr; }));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

TEST_F(BrushColourPanelsTest, DualBrushIsEditedOnTheSamePagesAndRemovedFromItsPage)
{
    BrushModel* ink = bm->getBrushById(QStringLiteral("panelInk"), 1);
    BrushModel* air = bm->getBrushById(QStringLiteral("panelAir"), 1);
    ASSERT_TRUE(ink && air);
    bm->setCurrentBrush(ink);
    ASSERT_TRUE(ink->setAssistBrush(air));
    const std::unique_ptr<BrushModel> dual(ink->getAssistBrush());
    ASSERT_TRUE(ink->hasDualBrush());
    const float inkHardness = ink->hardness();

    QQuickItem* toggle = nullptr;
    QQuickItem* panel = panelWithSettings(&toggle);
    ASSERT_NE(panel, nullptr);
    QQuickItem* view = waitForItem(panel, QStringLiteral("brushSettingsView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->property("hasDualBrush").toBool(); }));

    auto clickNamed = [&](const char* name) {
        QQuickItem* item = waitForItem(panel, QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(waitForFrame());
        click(item, QPointF(item->width() / 2, item->height() / 2));
    };

    // The dual brush's page switches the other pages over to it.
    clickNamed("brushSettingsTab_DualBrush");
    clickNamed("brushDualEditSwitch");
    ASSERT_TRUE(waitUntil([&] { return view->property("curIsDualBrush").toBool(); }));
    saveShot(QStringLiteral("brush_settings_dual"));
    clickNamed("brushSettingsTab_Size");
    QQuickItem* row = waitForItem(panel, QStringLiteral("brushSetting_hardness"));
    ASSERT_NE(row, nullptr);
    QQuickItem* slider = row->property("item").value<QQuickItem*>()->property("slider").value<QQuickItem*>();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(waitForFrame());
    dragSlider(slider, 0.5, 0.85);
    ASSERT_TRUE(waitUntil([&] { return std::abs(dual->hardness() - 0.85f) < 0.05f; }));
    EXPECT_FLOAT_EQ(ink->hardness(), inkHardness);

    // Removing it on its page goes back to the brush's own first page.
    clickNamed("brushSettingsTab_DualBrush");
    clickNamed("brushDualRemoveButton");
    ASSERT_TRUE(waitUntil([&] { return !ink->hasDualBrush(); }));
    ASSERT_TRUE(waitUntil([&] { return view->property("menuIndex").toString() == QLatin1String("Size"); }));
    EXPECT_FALSE(view->property("curIsDualBrush").toBool());
    EXPECT_FALSE(view->property("hasDualBrush").toBool());
    EXPECT_TRUE(pageLoader(panel, "Size")->isVisible());
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

// The brush's own pressure curve is drawn on its Pressure page and kept
// with the brush as points in 0..100; the pen's curve stays as it was.
TEST_F(BrushColourPanelsTest, ABrushsOwnPressureCurveIsDrawnOnItsPressurePageAndKeptWithIt)
{
    BrushModel* ink = bm->getBrushById(QStringLiteral("panelInk"), 1);
    ASSERT_NE(ink, nullptr);
    ink->setPressureCurvePoints({});
    ink->setSupportPressure(true);
    bm->setCurrentBrush(ink);
    const float* pen = orv::app::CommonSettingManager::instance()->pressValues();
    const std::vector<float> penBefore(pen, pen + orv::app::CommonSettingManager::kPressTableSize);

    QQuickItem* toggle = nullptr;
    QQuickItem* panel = panelWithSettings(&toggle);
    ASSERT_NE(panel, nullptr);
    QQuickItem* tab = waitForItem(panel, QStringLiteral("brushSettingsTab_Pressure"));
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitForFrame());
    click(tab, QPointF(tab->width() / 2, tab->height() / 2));
    QQuickItem* curve = waitForItem(panel, QStringLiteral("brushPressureCurve"));
    ASSERT_NE(curve, nullptr);
    ASSERT_TRUE(waitUntil([&] { return curve->isVisible() && curve->isEnabled(); }));
    // Scrolled into the page's view, as a person scrolls to it.
    QQuickItem* page = curve;
    while (page && !page->inherits("QQuickScrollView"))
        page = page->parentItem();
    ASSERT_NE(page, nullptr);
    QObject* flick = page->property("contentItem").value<QObject*>();
    ASSERT_NE(flick, nullptr);
    const QPointF top = curve->mapToItem(page, QPointF(0, 0));
    flick->setProperty("contentY", flick->property("contentY").toDouble() + top.y() - 8);
    ASSERT_TRUE(waitForFrame());
    saveShot(QStringLiteral("brush_pressure_curve"));

    // A press at 60 % pressure, 80 % strength adds a point there.
    const double inset = curve->property("inset").toDouble();
    const QPointF at(inset + 0.6 * (curve->width() - 2 * inset), inset + 0.2 * (curve->height() - 2 * inset));
    click(curve, at);
    ASSERT_TRUE(waitUntil([&] { return ink->pressureCurvePoints().size() == 3; }))
        << QJsonDocument(QJsonArray::fromVariantList(ink->pressureCurvePoints())).toJson().toStdString();
    const QVariantMap middle = ink->pressureCurvePoints().at(1).toMap();
    EXPECT_NEAR(middle.value(QStringLiteral("x")).toDouble(), 60, 2);
    EXPECT_NEAR(middle.value(QStringLiteral("y")).toDouble(), 80, 2);
    EXPECT_EQ(ink->pressureCurvePoints().last().toMap().value(QStringLiteral("x")).toDouble(), 100);
    const float* penAfter = orv::app::CommonSettingManager::instance()->pressValues();
    EXPECT_EQ(std::vector<float>(penAfter, penAfter + orv::app::CommonSettingManager::kPressTableSize), penBefore)
        << "the brush's curve changed the pen's";

    // The straight line again: no points kept.
    QQuickItem* reset = waitForItem(panel, QStringLiteral("brushPressureCurveReset"));
    ASSERT_NE(reset, nullptr);
    click(reset, QPointF(reset->width() / 2, reset->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return ink->pressureCurvePoints().isEmpty(); }));

    // A curve the brush already holds is shown as it is kept.
    ink->setPressureCurvePoints({QVariantMap{{QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}},
                                 QVariantMap{{QStringLiteral("x"), 40}, {QStringLiteral("y"), 70}},
                                 QVariantMap{{QStringLiteral("x"), 100}, {QStringLiteral("y"), 100}}});
    bm->setCurrentBrush(bm->getBrushById(QStringLiteral("panelPencil"), 1));
    bm->setCurrentBrush(ink);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* shown = findItem(panel, QStringLiteral("brushPressureCurve"));
        if (!shown)
            return false;
        QVariant points;
        QMetaObject::invokeMethod(shown, "points", Q_RETURN_ARG(QVariant, points));
        const QVariantList list = points.toList();
        return list.size() == 3 && list.at(1).toMap().value(QStringLiteral("x")).toInt() == 102
            && list.at(1).toMap().value(QStringLiteral("y")).toInt() == 179;
    }));
    ink->setPressureCurvePoints({});
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

// A leaf brush's outline is drawn with a pen brush chosen on its Basic
// page, attached as a copy whose own settings are edited there.
TEST_F(BrushColourPanelsTest, ALeafBrushsOutlineBrushIsChosenAndEditedOnItsBasicPage)
{
    BrushModel* ink = bm->getBrushById(QStringLiteral("panelInk"), 1);
    BrushModel* pencil = bm->getBrushById(QStringLiteral("panelPencil"), 1);
    ASSERT_TRUE(ink && pencil);
    bm->setCurrentBrush(ink);
    const float inkAlpha = ink->alpha();

    QQuickItem* panel = addPanel("BrushPanel");
    ASSERT_NE(panel, nullptr);
    panel->setProperty("leaf", true);
    QQuickItem* button = waitForItem(panel, QStringLiteral("brushSettingsButton"));
    ASSERT_NE(button, nullptr);
    click(button, QPointF(button->width() / 2, button->height() / 2));
    QQuickItem* choice = waitForItem(panel, QStringLiteral("brushOutlineChoice"));
    ASSERT_NE(choice, nullptr);
    int pencilAt = -1;
    ASSERT_TRUE(waitUntil([&] {
        const QVariantList candidates = choice->property("candidates").toList();
        for (int i = 0; i < candidates.size(); ++i)
            if (auto* b = qobject_cast<BrushModel*>(candidates.at(i).value<QObject*>()); b && b->brushId() == pencil->brushId())
                pencilAt = i;
        return pencilAt >= 0;
    }));
    choice->setProperty("currentIndex", pencilAt);
    QQuickItem* attach = waitForItem(panel, QStringLiteral("brushOutlineAttachButton"));
    ASSERT_NE(attach, nullptr);
    ASSERT_TRUE(waitForFrame());
    click(attach, QPointF(attach->width() / 2, attach->height() / 2));
    const auto outline = [&] { return std::unique_ptr<BrushModel>(ink->getStrokeBrush()); };
    ASSERT_TRUE(waitUntil([&] { return !outline()->brushId().isEmpty(); }));
    EXPECT_EQ(outline()->name(), pencil->name());

    // Its own opacity, the leaf brush's kept.
    QQuickItem* rows = waitForItem(panel, QStringLiteral("brushOutlineRows"));
    ASSERT_NE(rows, nullptr);
    QQuickItem* row = waitForItem(rows, QStringLiteral("brushSetting_alpha"));
    ASSERT_NE(row, nullptr);
    QQuickItem* slider = row->property("item").value<QQuickItem*>()->property("slider").value<QQuickItem*>();
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(waitForFrame());
    saveShot(QStringLiteral("brush_outline"));
    dragSlider(slider, 0.9, 0.3);
    ASSERT_TRUE(waitUntil([&] { return std::abs(outline()->alpha() - 0.3f) < 0.05f; }));
    EXPECT_FLOAT_EQ(ink->alpha(), inkAlpha);
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

struct PresetCase {
    const char* label;
    const char* tab;
    const char* button;
    const char* popup;
    const char* tile;
    bool shape;
    int index;
};

TEST_F(BrushColourPanelsTest, TipAndTexturePickersGiveTheBrushThePictureChosen)
{
    BrushModel* ink = bm->getBrushById(QStringLiteral("panelInk"), 1);
    ASSERT_NE(ink, nullptr);
    bm->setCurrentBrush(ink);
    QQuickItem* toggle = nullptr;
    QQuickItem* panel = panelWithSettings(&toggle);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return loadedPage(pageLoader(panel, "Size")) != nullptr; }));

    for (const PresetCase& c : {
             PresetCase{"tip", "brushSettingsTab_Size", "brushSettingsShapeButton", "brushSettingsShapePopup",
                        "brushShape_", true, 3},
             PresetCase{"texture", "brushSettingsTab_Texture", "brushSettingsTextureButton",
                        "brushSettingsTexturePopup", "brushTexture_", false, 1},
         }) {
        SCOPED_TRACE(c.label);
        QQuickItem* tab = waitForItem(panel, QString::fromLatin1(c.tab));
        ASSERT_NE(tab, nullptr);
        click(tab, QPointF(tab->width() / 2, tab->height() / 2));
        QQuickItem* button = waitForItem(panel, QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(waitForFrame());
        click(button, QPointF(button->width() / 2, button->height() / 2));

        // The pictures arrive from the background and fill the grid.
        const QString tileName = QLatin1String(c.tile) + QString::number(c.index);
        QQuickItem* tile = waitForItem(window()->contentItem(), tileName);
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(waitForFrame());
        saveShot(QStringLiteral("brush_settings_picker_") + QLatin1String(c.label));
        const QString expected = bm->getPresetPathByIndex(c.index, c.shape);
        ASSERT_FALSE(expected.isEmpty());
        click(tile, QPointF(tile->width() / 2, tile->height() / 2));

        ASSERT_TRUE(waitUntil([&] { return (c.shape ? ink->maskTexPath() : ink->texPath()) == expected; }));
        EXPECT_TRUE(c.shape ? ink->useShape() : ink->useTex());
        QObject* popup = panel->findChild<QObject*>(QString::fromLatin1(c.popup));
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }));
    }
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

TEST_F(BrushColourPanelsTest, ADualBrushIsAttachedFromItsPageAndSwappedWithTheMainBrush)
{
    // A brush of the painter's own: the program's brushes keep their main
    // brush.
    BrushModel* template_ = bm->getBrushById(QStringLiteral("panelPencil"), 1);
    ASSERT_NE(template_, nullptr);
    orv::app::BrushPackage* own = bm->createNewPkg(QStringLiteral("Own"), false);
    ASSERT_NE(own, nullptr);
    BrushModel* pencil = bm->createNewBrush(template_, own, QStringLiteral("My pencil"), QString());
    ASSERT_NE(pencil, nullptr);
    bm->setCurrentBrush(pencil);
    ASSERT_FALSE(pencil->hasDualBrush());
    const QString mineId = pencil->brushId();
    QQuickItem* toggle = nullptr;
    QQuickItem* panel = panelWithSettings(&toggle);
    ASSERT_NE(panel, nullptr);
    QQuickItem* tab = waitForItem(panel, QStringLiteral("brushSettingsTab_DualBrush"));
    ASSERT_NE(tab, nullptr);
    click(tab, QPointF(tab->width() / 2, tab->height() / 2));

    // The brushes of its kind are offered, itself left out.
    QQuickItem* choice = waitForItem(panel, QStringLiteral("brushDualChoice"));
    ASSERT_NE(choice, nullptr);
    const QStringList offered = choice->property("model").toStringList();
    EXPECT_FALSE(offered.contains(QStringLiteral("My pencil")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Pencil")));
    const int ink = int(offered.indexOf(QStringLiteral("Ink")));
    ASSERT_GE(ink, 0) << offered.join(',').toStdString();
    choice->setProperty("currentIndex", ink);
    QQuickItem* attach = waitForItem(panel, QStringLiteral("brushDualAttachButton"));
    ASSERT_NE(attach, nullptr);
    ASSERT_TRUE(waitForFrame());
    click(attach, QPointF(attach->width() / 2, attach->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return pencil->hasDualBrush(); }));
    {
        const std::unique_ptr<BrushModel> dual(pencil->getAssistBrush());
        ASSERT_NE(dual, nullptr);
        EXPECT_EQ(dual->name(), QStringLiteral("Ink"));
    }
    saveShot(QStringLiteral("brush_settings_dual_attached"));

    // The dual brush follows the main brush's pressure curve until told to
    // follow its own.
    QQuickItem* ownCurve = waitForItem(panel, QStringLiteral("brushSwitch_pressureCurveIndependent"));
    ASSERT_NE(ownCurve, nullptr);
    EXPECT_FALSE(ownCurve->property("checked").toBool());
    ASSERT_TRUE(waitForFrame());
    click(ownCurve, QPointF(ownCurve->width() / 2, ownCurve->height() / 2));
    ASSERT_TRUE(waitUntil([&] {
        const std::unique_ptr<BrushModel> dual(pencil->getAssistBrush());
        return dual && dual->pressureCurveIndependent();
    }));
    EXPECT_FALSE(pencil->pressureCurveIndependent());

    // Swapping makes the dual brush the main one and the other way round.
    QQuickItem* swap = waitForItem(panel, QStringLiteral("brushDualSwapButton"));
    ASSERT_NE(swap, nullptr);
    ASSERT_TRUE(waitForFrame());
    ASSERT_TRUE(swap->isEnabled());
    click(swap, QPointF(swap->width() / 2, swap->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return pencil->name() == QStringLiteral("Ink"); })) << pencil->name().toStdString();
    EXPECT_EQ(pencil->brushId(), mineId);
    // The panel's title names the brush in use as it is now.
    QQuickItem* title = waitForItem(panel, QStringLiteral("brushPanelTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(waitUntil([&] { return title->property("text").toString() == QStringLiteral("Ink"); }))
        << title->property("text").toString().toStdString();
    const std::unique_ptr<BrushModel> dual(pencil->getAssistBrush());
    ASSERT_NE(dual, nullptr);
    EXPECT_EQ(dual->name(), QStringLiteral("My pencil"));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

TEST_F(BrushColourPanelsTest, APictureOfThePaintersOwnBecomesTheTipAndTheLibraryKeepsACopy)
{
    BrushModel* ink = bm->getBrushById(QStringLiteral("panelInk"), 1);
    ASSERT_NE(ink, nullptr);
    bm->setCurrentBrush(ink);
    QTemporaryDir pictures;
    QImage star(64, 64, QImage::Format_ARGB32);
    star.fill(Qt::transparent);
    for (int i = 0; i < 64; ++i) {
        star.setPixel(i, 32, qRgba(0, 0, 0, 255));
        star.setPixel(32, i, qRgba(0, 0, 0, 255));
    }
    ASSERT_TRUE(star.save(pictures.filePath(QStringLiteral("star.png"))));
    ASSERT_TRUE(QFile(pictures.filePath(QStringLiteral("notes.png"))).open(QIODevice::WriteOnly));

    QQuickItem* toggle = nullptr;
    QQuickItem* panel = panelWithSettings(&toggle);
    ASSERT_NE(panel, nullptr);
    QQuickItem* button = waitForItem(panel, QStringLiteral("brushSettingsShapeButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(waitForFrame());
    click(button, QPointF(button->width() / 2, button->height() / 2));
    QQuickItem* own = waitForItem(window()->contentItem(), QStringLiteral("brushShapeOwnPicture"));
    ASSERT_NE(own, nullptr);
    // The picker's file dialog sits beside its button.
    auto* dialog = own->parentItem()->findChild<QObject*>(QStringLiteral("brushShapeFileDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(pictures.path()));

    // A file that is no picture is refused and changes nothing; the picture
    // becomes the tip.
    struct Pick {
        const char* file;
        bool taken;
    };
    for (const Pick p : {Pick{"notes.png", false}, Pick{"star.png", true}}) {
        SCOPED_TRACE(p.file);
        const QString before = ink->maskTexPath();
        ASSERT_TRUE(waitForFrame());
        click(own, QPointF(own->width() / 2, own->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
        auto* content = dialog->property("contentItem").value<QQuickItem*>();
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (entry = findItem(content, QStringLiteral("fileDialogEntry_") + QLatin1String(p.file))) != nullptr
                && entry->isVisible();
        }));
        ASSERT_TRUE(waitForFrame());
        click(entry, QPointF(entry->width() / 2, entry->height() / 2));
        QQuickItem* accept = findItem(content, QStringLiteral("fileDialogAccept"));
        ASSERT_NE(accept, nullptr);
        click(accept, QPointF(accept->width() / 2, accept->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
        if (!p.taken) {
            QQuickItem* problem = waitForItem(window()->contentItem(), QStringLiteral("brushPresetPickerProblem"));
            ASSERT_NE(problem, nullptr);
            EXPECT_FALSE(problem->property("text").toString().isEmpty());
            EXPECT_EQ(ink->maskTexPath(), before);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return ink->maskTexPath() != before; }));
        EXPECT_TRUE(ink->useShape());
        EXPECT_TRUE(bm->isCustomShapeTex(ink->maskTexPath()));
        // The brush reads its copy in the library's textures.
        const QString copy = ink->maskTexPath();
        EXPECT_TRUE(copy.startsWith(OrvEngine::getWorkRootPath() + QStringLiteral("/textures/"))) << copy.toStdString();
        const QImage kept(copy);
        ASSERT_FALSE(kept.isNull()) << copy.toStdString();
        EXPECT_EQ(kept.size(), star.size());
    }
    saveShot(QStringLiteral("brush_settings_own_tip"));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

// The share of an item's pixels on the window that pass the test.
template <typename Test>
double shareOn(const QImage& window, QQuickItem* item, Test test)
{
    const QRect r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect() & window.rect();
    if (r.isEmpty())
        return 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(QColor(window.pixel(x, y))) ? 1 : 0;
    return double(n) / (r.width() * r.height());
}

bool isReddish(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool isBluish(const QColor& c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }
bool isGreenish(const QColor& c) { return c.green() > 150 && c.red() < 90 && c.blue() < 90; }

// A disc of one colour on a clear ground, saved as a picture of the painter's.
QString savedDisc(const QTemporaryDir& dir, const char* name, QColor colour)
{
    QImage disc(64, 64, QImage::Format_ARGB32);
    disc.fill(Qt::transparent);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 28 * 28)
                disc.setPixelColor(x, y, colour);
    const QString path = dir.filePath(QString::fromLatin1(name));
    return disc.save(path) ? path : QString();
}

TEST_F(BrushColourPanelsTest, TheSettingsShowTheBrushsOwnTipAndTextureAndFollowTheirChanges)
{
    QTemporaryDir pictures;
    const QString red = savedDisc(pictures, "red.png", QColor(230, 20, 20));
    const QString blue = savedDisc(pictures, "blue.png", QColor(20, 20, 230));
    QImage field(64, 64, QImage::Format_RGB32);
    field.fill(QColor(20, 200, 40));
    const QString green = pictures.filePath(QStringLiteral("green.png"));
    ASSERT_TRUE(!red.isEmpty() && !blue.isEmpty() && field.save(green));

    BrushModel* ink = bm->getBrushById(QStringLiteral("panelInk"), 1);
    BrushModel* pencil = bm->getBrushById(QStringLiteral("panelPencil"), 1);
    ASSERT_TRUE(ink && pencil);
    ink->setMaskTexPath(red);
    ink->setTexPath(green);
    ASSERT_FALSE(ink->maskTexPath().isEmpty());
    ASSERT_FALSE(ink->texPath().isEmpty());
    bm->setCurrentBrush(ink);
    QQuickItem* toggle = nullptr;
    QQuickItem* panel = panelWithSettings(&toggle);
    ASSERT_NE(panel, nullptr);

    // The tip page shows the brush's tip, drawn from its picture.
    QQuickItem* tip = waitForItem(panel, QStringLiteral("brushTipPictureImage"));
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(waitUntil([&] { return waitForFrame() && shareOn(grab(), tip, isReddish) > 0.3; }))
        << shareOn(grab(), tip, isReddish);
    saveShot(QStringLiteral("brush_settings_tip_picture"));

    // A new tip shows at once.
    ink->setMaskTexPath(blue);
    ASSERT_TRUE(waitUntil([&] {
        return waitForFrame() && shareOn(grab(), tip, isBluish) > 0.3 && shareOn(grab(), tip, isReddish) < 0.01;
    }));

    // The texture page shows its texture.
    QQuickItem* textureTab = waitForItem(panel, QStringLiteral("brushSettingsTab_Texture"));
    ASSERT_NE(textureTab, nullptr);
    click(textureTab, QPointF(textureTab->width() / 2, textureTab->height() / 2));
    QQuickItem* texture = waitForItem(panel, QStringLiteral("brushTexturePictureImage"));
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(waitUntil([&] { return waitForFrame() && shareOn(grab(), texture, isGreenish) > 0.8; }));
    saveShot(QStringLiteral("brush_settings_texture_picture"));

    // Another brush in use, without a tip or texture picture: none shows.
    bm->setCurrentBrush(pencil);
    QQuickItem* textureFrame = waitForItem(panel, QStringLiteral("brushTexturePicture"));
    ASSERT_NE(textureFrame, nullptr);
    ASSERT_TRUE(waitUntil([&] { return waitForFrame() && shareOn(grab(), textureFrame, isGreenish) < 0.01; }));
    EXPECT_FALSE(texture->isVisible());

    // The new-brush question shows the tip the copy starts with.
    bm->setCurrentBrush(ink);
    click(toggle, QPointF(toggle->width() / 2, toggle->height() / 2));
    QQuickItem* newBrush = waitForItem(panel, QStringLiteral("brushNewButton"));
    ASSERT_NE(newBrush, nullptr);
    ASSERT_TRUE(waitForFrame());
    click(newBrush, QPointF(newBrush->width() / 2, newBrush->height() / 2));
    QQuickItem* newTip = waitForItem(window()->contentItem(), QStringLiteral("brushNewTipPictureImage"));
    ASSERT_NE(newTip, nullptr);
    ASSERT_TRUE(waitUntil([&] { return waitForFrame() && shareOn(grab(), newTip, isBluish) > 0.3; }));
    saveShot(QStringLiteral("brush_new_tip_picture"));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

TEST_F(BrushColourPanelsTest, TheHueSliderShowsTheHueStrip)
{
    QQuickItem* panel = addPanel("ColourPanel");
    ASSERT_NE(panel, nullptr);
    QQuickItem* hsv = waitForItem(panel, QStringLiteral("colourMode_HSV"));
    ASSERT_NE(hsv, nullptr);
    click(hsv, QPointF(hsv->width() / 2, hsv->height() / 2));
    QQuickItem* hue = waitForItem(panel, QStringLiteral("colourValue_H"));
    ASSERT_NE(hue, nullptr);
    QQuickItem* strip = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (strip = findItem(hue, QStringLiteral("sliderTrackPicture"))) && strip->isVisible(); }));
    // Green at a third, cyan half way, blue at two thirds, read off the
    // window where the track lies (the handle rests at the start).
    struct Stop {
        double at;
        QColor colour;
    };
    const auto matches = [&] {
        if (!waitForFrame())
            return false;
        const QImage shown = grab();
        for (const Stop s : {Stop{0.333, QColor(0, 255, 0)}, Stop{0.5, QColor(0, 255, 255)},
                             Stop{0.667, QColor(0, 0, 255)}}) {
            const QPoint p = strip->mapToScene(QPointF(strip->width() * s.at, strip->height() / 2)).toPoint();
            if (!near(QColor(shown.pixel(p)), s.colour, 60))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitUntil(matches));
    saveShot(QStringLiteral("colour_hue_strip"));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

struct PickCase {
    const char* label;
    int shape;     // 0 square, 1 triangle, 2 disc
    bool ring;     // on the hue ring rather than in the shape
    double fx, fy; // the point, as fractions of the shape's box or angle/radius
};

TEST_F(BrushColourPanelsTest, PickerAndRingSetTheColourShownUnderThePointer)
{
    QQuickItem* panel = addPanel("ColourPanel");
    ASSERT_NE(panel, nullptr);
    QQuickItem* picker = waitForItem(panel, QStringLiteral("colourPicker"));
    QQuickItem* ring = waitForItem(panel, QStringLiteral("hueRing"));
    QQuickItem* box = waitForItem(panel, QStringLiteral("colourShape"));
    ASSERT_TRUE(picker && ring && box);

    const PickCase cases[] = {
        {"square", 0, false, 0.72, 0.31},
        {"ring in square mode", 0, true, 35.0, 0},
        {"square again", 0, false, 0.25, 0.6},
        {"triangle", 1, false, 0.45, 0.5},
        {"disc", 2, false, 0.62, 0.4},
        {"ring in disc mode", 2, true, 200.0, 0},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.label);
        saveShot(QStringLiteral("colour_panel_before_") + QString::fromLatin1(c.label).replace(' ', '_'));
        panel->setProperty("pickerShape", c.shape);
        ASSERT_TRUE(waitUntil([&] { return picker->property("shape").toInt() == c.shape; }));
        ASSERT_TRUE(waitForFrame());
        QPointF local;
        QQuickItem* target = nullptr;
        if (c.ring) {
            const double r = ring->width() / 2 - picker->property("ringWidth").toDouble() / 2;
            const double a = c.fx * M_PI / 180.0;
            local = QPointF(ring->width() / 2 + r * std::cos(a), ring->height() / 2 + r * std::sin(a));
            target = ring;
        } else {
            local = QPointF(box->width() * c.fx, box->height() * c.fy);
            target = box;
        }
        const QPoint scene = target->mapToScene(local).toPoint();
        const QImage shot = grab();
        ASSERT_FALSE(shot.isNull());
        const QColor shown = shot.pixelColor(scene * shot.devicePixelRatio());
        // Each point shows a colour other than the one in use, so a click
        // that changes nothing fails.
        if (c.ring)
            ASSERT_GT(std::abs(engineColour().hsvHueF() - shown.hsvHueF()) * 360, 10.0);
        else
            ASSERT_FALSE(near(engineColour(), shown, 12)) << describe(shown);

        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, scene);
        if (c.ring) {
            // The ring shows pure hues: the colour takes the hue shown.
            EXPECT_TRUE(waitUntil([&] { return std::abs(engineColour().hsvHueF() - shown.hsvHueF()) * 360 < 3.0; }))
                << describe(engineColour()) << " shown " << describe(shown);
        } else {
            EXPECT_TRUE(waitUntil([&] { return near(engineColour(), shown, 12); }))
                << describe(engineColour()) << " shown " << describe(shown);
        }
        EXPECT_TRUE(near(panel->property("currentColour").value<QColor>(), engineColour(), 1))
            << describe(panel->property("currentColour").value<QColor>()) << " vs " << describe(engineColour())
            << " shown " << describe(shown);
    }
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

TEST_F(BrushColourPanelsTest, RecentColourAndHexFieldSetTheColour)
{
    QQuickItem* panel = addPanel("ColourPanel");
    ASSERT_NE(panel, nullptr);
    panel->setProperty("pickerShape", 0);
    QQuickItem* box = waitForItem(panel, QStringLiteral("colourShape"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(waitForFrame());

    click(box, QPointF(box->width() * 0.8, box->height() * 0.2));
    ASSERT_TRUE(waitUntil([&] { return findItem(panel, QStringLiteral("recentColour_0")) != nullptr; }));
    const QColor first = engineColour();
    click(box, QPointF(box->width() * 0.3, box->height() * 0.7));
    QQuickItem* older = waitForItem(panel, QStringLiteral("recentColour_1"));
    ASSERT_NE(older, nullptr);
    const QColor second = engineColour();
    ASSERT_NE(first.rgb(), second.rgb());
    EXPECT_EQ(older->property("swatch").value<QColor>().rgb(), first.rgb());

    ASSERT_TRUE(waitForFrame());
    click(older, QPointF(older->width() / 2, older->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return engineColour().rgb() == first.rgb(); }));
    // The colour used moves to the front.
    auto frontColour = [&] {
        QQuickItem* front = findItem(panel, QStringLiteral("recentColour_0"));
        return front ? front->property("swatch").value<QColor>().rgb() : QRgb(0);
    };
    ASSERT_TRUE(waitUntil([&] { return frontColour() == first.rgb(); }));

    // A hex value typed in sets the colour; text that is no colour changes
    // nothing.
    QQuickItem* hex = waitForItem(panel, QStringLiteral("colourHex"));
    ASSERT_NE(hex, nullptr);
    struct Typed {
        const char* text;
        QRgb expected;
    };
    for (const Typed t : {Typed{"3a7f1c", qRgb(0x3a, 0x7f, 0x1c)}, Typed{"12", qRgb(0x3a, 0x7f, 0x1c)}}) {
        SCOPED_TRACE(t.text);
        click(hex, QPointF(hex->width() / 2, hex->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return hex->hasActiveFocus(); }));
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        for (const char* k = t.text; *k; ++k)
            QTest::keyClick(window(), *k);
        QTest::keyClick(window(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return engineColour().rgb() == t.expected; })) << describe(engineColour());
        EXPECT_TRUE(waitUntil([&] { return hex->property("text").toString() == QStringLiteral("#3A7F1C"); }))
            << hex->property("text").toString().toStdString();
    }
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

// The colour card keeps its swatches in the configuration folder for the
// next panel and the next start; a card file that cannot be read is set
// aside, the card starts empty and the panel says so.
TEST_F(BrushColourPanelsTest, TheColourCardKeepsItsColoursForTheNextPanelAndSetsADamagedFileAside)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const orv::test::ScopedDataRoot root(data.path());
    const QString config = data.path() + QStringLiteral("/config");
    ASSERT_TRUE(QDir().mkpath(config));
    auto cardText = [&] {
        QFile f(config + QStringLiteral("/colorCard"));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    };
    {
        QFile damaged(config + QStringLiteral("/colorCard"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"version\": 1, \"colours\": [\"#12");
    }

    QQuickItem* panel = addPanel("ColourPanel");
    ASSERT_NE(panel, nullptr);
    QQuickItem* notice = waitForItem(panel, QStringLiteral("colourCardNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->property("text").toString().isEmpty());
    const QStringList kept = QDir(config).entryList({QStringLiteral("colorCard.damaged.*.bak")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << QDir(config).entryList().join(' ').toStdString();
    QFile backup(config + QLatin1Char('/') + kept.first());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("{\"version\": 1, \"colours\": [\"#12"));
    EXPECT_EQ(cardText().value(QStringLiteral("colours")).toArray().size(), 0);

    // Two colours put on the card, the first painted with again, then taken off.
    panel->setProperty("pickerShape", 0);
    QQuickItem* box = waitForItem(panel, QStringLiteral("colourShape"));
    QQuickItem* add = waitForItem(panel, QStringLiteral("colourCardAdd"));
    QQuickItem* remove = waitForItem(panel, QStringLiteral("colourCardRemove"));
    ASSERT_TRUE(box && add && remove);
    ASSERT_TRUE(waitForFrame());
    QList<QRgb> picked;
    for (const QPointF at : {QPointF(0.8, 0.2), QPointF(0.3, 0.7)}) {
        const QRgb before = engineColour().rgb();
        click(box, QPointF(box->width() * at.x(), box->height() * at.y()));
        ASSERT_TRUE(waitUntil([&] { return engineColour().rgb() != before; }));
        picked << engineColour().rgb();
        click(add, QPointF(add->width() / 2, add->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return findItem(panel, QStringLiteral("colourCard_%1").arg(picked.size() - 1)) != nullptr; }));
    }
    EXPECT_FALSE(notice->isVisible());
    const QJsonArray stored = cardText().value(QStringLiteral("colours")).toArray();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(QColor(stored.at(0).toString()).rgb(), picked.at(0));
    EXPECT_EQ(QColor(stored.at(1).toString()).rgb(), picked.at(1));

    QQuickItem* first = findItem(panel, QStringLiteral("colourCard_0"));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitForFrame());
    click(first, QPointF(first->width() / 2, first->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return engineColour().rgb() == picked.at(0); }));
    ASSERT_TRUE(waitUntil([&] { return remove->isEnabled(); }));
    click(remove, QPointF(remove->width() / 2, remove->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return cardText().value(QStringLiteral("colours")).toArray().size() == 1; }));
    EXPECT_EQ(QColor(cardText().value(QStringLiteral("colours")).toArray().at(0).toString()).rgb(), picked.at(1));

    // A panel made later, as on the next draft, shows the card as stored.
    QQuickItem* next = addPanel("ColourPanel");
    ASSERT_NE(next, nullptr);
    QQuickItem* kept0 = waitForItem(next, QStringLiteral("colourCard_0"));
    ASSERT_NE(kept0, nullptr);
    EXPECT_EQ(kept0->property("swatch").value<QColor>().rgb(), picked.at(1));
    EXPECT_EQ(findItem(next, QStringLiteral("colourCard_1")), nullptr);
    EXPECT_FALSE(findItem(next, QStringLiteral("colourCardNotice"))->isVisible());
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

// The library's own packages and brushes as the panel lists them.
QStringList brushNames(const QList<BrushModel*>& list)
{
    QStringList out;
    for (BrushModel* b : list)
        out << b->name();
    return out;
}

orv::app::BrushPackage* packageNamed(AppBrushes* bm, const QString& name)
{
    for (orv::app::BrushPackage* p : bm->getPackageListByType(1))
        if (p->name() == name)
            return p;
    return nullptr;
}

class BrushLibraryPanelTest : public BrushColourPanelsTest {
protected:
    void clickCentre(QQuickItem* item)
    {
        if (!item) {
            ADD_FAILURE() << "nothing to click";
            return;
        }
        click(item, QPointF(item->width() / 2, item->height() / 2));
    }

    void typeText(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    QQuickItem* openPanel()
    {
        BrushModel* pencil = bm->getBrushById(QStringLiteral("panelPencil"), 1);
        if (!pencil)
            return nullptr;
        bm->setCurrentBrush(pencil);
        m_panel = addPanel("BrushPanel");
        return m_panel;
    }

    // Items of the panel's popups and menus, which live in the window's
    // overlay.
    QQuickItem* overlayItem(const QString& name, QObject* owner = nullptr)
    {
        QQuickItem* found = nullptr;
        waitUntil([&] {
            found = owner ? owner->findChild<QQuickItem*>(name) : nullptr;
            if (!found)
                found = findItem(window()->contentItem(), name);
            return found && found->isVisible();
        });
        return found && found->isVisible() ? found : nullptr;
    }

    // Answers the panel's name question with the text typed over the
    // suggested one.
    void answerName(const QString& text)
    {
        auto* dialog = m_panel->findChild<QObject*>(QStringLiteral("brushLibraryDialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
        QQuickItem* field = overlayItem(QStringLiteral("brushLibraryNameField"));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        typeText(text);
        ASSERT_TRUE(waitUntil([&] { return field->property("text").toString() == text; }));
        clickCentre(overlayItem(QStringLiteral("brushLibraryAccept")));
        ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    }

    void confirm()
    {
        auto* dialog = m_panel->findChild<QObject*>(QStringLiteral("brushLibraryDialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
        clickCentre(overlayItem(QStringLiteral("brushLibraryAccept")));
        ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    }

    // A right click on the item, then the entry of the menu that opens.
    void fromMenu(QQuickItem* item, const char* menu, const char* entry)
    {
        auto* m = m_panel->findChild<QObject*>(QString::fromLatin1(menu));
        ASSERT_NE(m, nullptr);
        QTest::mouseClick(window(), Qt::RightButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return m->property("opened").toBool(); }));
        QQuickItem* e = overlayItem(QString::fromLatin1(entry), m);
        ASSERT_NE(e, nullptr) << entry;
        // Clicked once the menu has laid out its entries and stands still.
        QPointF last(-1, -1);
        int same = 0;
        ASSERT_TRUE(waitUntil([&] {
            const QPointF now = e->mapToScene(QPointF(0, 0));
            same = now == last ? same + 1 : 0;
            last = now;
            return same >= 3 && e->isVisible();
        }));
        ASSERT_TRUE(e->isEnabled()) << entry;
        clickCentre(e);
    }

    QQuickItem* tabNamed(const QString& name)
    {
        QQuickItem* found = nullptr;
        waitUntil([&] {
            for (int i = 0; i < 20 && !found; ++i) {
                QQuickItem* tab = findItem(m_panel, QStringLiteral("brushPackage_") + QString::number(i));
                if (tab && tab->property("text").toString() == name)
                    found = tab;
            }
            return found != nullptr;
        });
        return found;
    }

    QQuickItem* row(int index) { return waitForItem(m_panel, QStringLiteral("brushRow_") + QString::number(index)); }

    // Drags a row by its middle to a point of another item, in short moves.
    void dragTo(QQuickItem* from, QQuickItem* onto, QPointF at)
    {
        const QPoint start = from->mapToScene(QPointF(from->width() / 2, from->height() / 2)).toPoint();
        const QPoint end = onto->mapToScene(at).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, start);
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(window(), start + (end - start) * step / 12);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, end);
    }

    QQuickItem* m_panel = nullptr;
};

TEST_F(BrushLibraryPanelTest, ThePainterMakesReordersMovesAndDeletesBrushesAndPackages)
{
    ASSERT_NE(openPanel(), nullptr);
    BrushModel* pencil = bm->getBrushById(QStringLiteral("panelPencil"), 1);

    // A new package is shown at once, empty.
    clickCentre(waitForItem(m_panel, QStringLiteral("brushNewPackageButton")));
    answerName(QStringLiteral("Inks"));
    orv::app::BrushPackage* inks = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (inks = packageNamed(bm, QStringLiteral("Inks"))) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return m_panel->property("packageId").toString() == inks->id(); }));
    ASSERT_NE(tabNamed(QStringLiteral("Inks")), nullptr);

    // A new brush made from the one in use lands in it, in use, with the
    // settings of its template.
    clickCentre(waitForItem(m_panel, QStringLiteral("brushNewButton")));
    answerName(QStringLiteral("Fine pencil"));
    ASSERT_TRUE(waitUntil([&] { return inks->getBrushList(1).size() == 1; }));
    BrushModel* fine = inks->getBrushList(1).first();
    EXPECT_EQ(fine->name(), QStringLiteral("Fine pencil"));
    EXPECT_NE(fine->brushId(), pencil->brushId());
    EXPECT_FLOAT_EQ(fine->width(), pencil->width());
    EXPECT_FLOAT_EQ(fine->alpha(), pencil->alpha());
    ASSERT_TRUE(waitUntil([&] { return bm->getCurrentBrush() && bm->getCurrentBrush()->brushId() == fine->brushId(); }));
    clickCentre(waitForItem(m_panel, QStringLiteral("brushNewButton")));
    answerName(QStringLiteral("Bold pencil"));
    ASSERT_TRUE(waitUntil([&] { return inks->getBrushList(1).size() == 2; }));
    const QStringList made = brushNames(inks->getBrushList(1));
    ASSERT_TRUE(made.contains(QStringLiteral("Bold pencil"))) << made.join(',').toStdString();

    // Dragging the second row onto the first's lower half puts it after.
    ASSERT_TRUE(waitUntil([&] { return row(1) != nullptr; }));
    const QString second = rowBrushId(row(1));
    dragTo(row(0), row(1), QPointF(row(1)->width() / 2, row(1)->height() * 0.8));
    ASSERT_TRUE(waitUntil([&] { return inks->getBrushList(1).last()->name() == made.first(); }))
        << brushNames(inks->getBrushList(1)).join(',').toStdString();
    ASSERT_TRUE(waitUntil([&] { return rowBrushId(row(0)) == second; }));
    saveShot(QStringLiteral("brush_library_reordered"));

    // The row's menu renames it and moves it to another package.
    fromMenu(row(0), "brushMenu", "brushMenuRename");
    answerName(QStringLiteral("Heavy pencil"));
    ASSERT_TRUE(waitUntil([&] { return bm->getBrushById(second, 1)->name() == QStringLiteral("Heavy pencil"); }));
    clickCentre(waitForItem(m_panel, QStringLiteral("brushNewPackageButton")));
    answerName(QStringLiteral("Washes"));
    orv::app::BrushPackage* washes = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (washes = packageNamed(bm, QStringLiteral("Washes"))) != nullptr; }));
    clickCentre(tabNamed(QStringLiteral("Inks")));
    ASSERT_TRUE(waitUntil([&] { return m_panel->property("packageId").toString() == inks->id(); }));
    fromMenu(row(0), "brushMenu", "brushMenuMoveTo_1");
    ASSERT_TRUE(waitUntil([&] { return washes->getBrushList(1).size() == 1; }));
    EXPECT_EQ(washes->getBrushList(1).first()->brushId(), second);
    EXPECT_EQ(inks->getBrushList(1).size(), 1);

    // A row dragged onto a package's tab moves there too.
    ASSERT_TRUE(waitUntil([&] { return row(0) && rowBrushId(row(0)) != second; }));
    QQuickItem* washesTab = tabNamed(QStringLiteral("Washes"));
    ASSERT_NE(washesTab, nullptr);
    dragTo(row(0), washesTab, QPointF(washesTab->width() / 2, washesTab->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return washes->getBrushList(1).size() == 2; }));
    EXPECT_TRUE(inks->getBrushList(1).isEmpty());

    // Deleting asks first, and the brush in use gives way to another.
    clickCentre(washesTab);
    ASSERT_TRUE(waitUntil([&] { return m_panel->property("packageId").toString() == washes->id(); }));
    const QString gone = rowBrushId(row(0));
    fromMenu(row(0), "brushMenu", "brushMenuDelete");
    confirm();
    ASSERT_TRUE(waitUntil([&] { return washes->getBrushList(1).size() == 1; }));
    EXPECT_EQ(bm->getBrushById(gone, 1), nullptr);
    ASSERT_TRUE(bm->getCurrentBrush());
    EXPECT_NE(bm->getCurrentBrush()->brushId(), gone);

    // A package goes with its brushes.
    fromMenu(tabNamed(QStringLiteral("Inks")), "brushPackageMenu", "brushPackageMenuDelete");
    confirm();
    ASSERT_TRUE(waitUntil([&] { return packageNamed(bm, QStringLiteral("Inks")) == nullptr; }));
    EXPECT_NE(packageNamed(bm, QStringLiteral("Washes")), nullptr);
    saveShot(QStringLiteral("brush_library_after_delete"));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

TEST_F(BrushLibraryPanelTest, APackageIsRenamedFromItsTab)
{
    ASSERT_NE(openPanel(), nullptr);
    clickCentre(waitForItem(m_panel, QStringLiteral("brushNewPackageButton")));
    answerName(QStringLiteral("Studies"));
    orv::app::BrushPackage* studies = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (studies = packageNamed(bm, QStringLiteral("Studies"))) != nullptr; }));

    fromMenu(tabNamed(QStringLiteral("Studies")), "brushPackageMenu", "brushPackageMenuRename");
    answerName(QStringLiteral("Figure studies"));
    ASSERT_TRUE(waitUntil([&] { return studies->name() == QStringLiteral("Figure studies"); }));
    EXPECT_EQ(studies->getInternalPackage()->name(), QStringLiteral("Figure studies"));
    EXPECT_NE(tabNamed(QStringLiteral("Figure studies")), nullptr);
    saveShot(QStringLiteral("brush_library_renamed"));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

TEST_F(BrushLibraryPanelTest, ChosenBrushesAreExportedToOneFileThatTheImportReadsBack)
{
    ASSERT_NE(openPanel(), nullptr);
    clickCentre(waitForItem(m_panel, QStringLiteral("brushNewPackageButton")));
    answerName(QStringLiteral("Travel"));
    orv::app::BrushPackage* travel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (travel = packageNamed(bm, QStringLiteral("Travel"))) != nullptr; }));
    for (const QString& name : {QStringLiteral("Dry"), QStringLiteral("Wet"), QStringLiteral("Left home")}) {
        clickCentre(waitForItem(m_panel, QStringLiteral("brushNewButton")));
        answerName(name);
    }
    ASSERT_TRUE(waitUntil([&] { return travel->getBrushList(1).size() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return row(2) != nullptr; }));

    // Two rows ticked with Ctrl; the menu on one of them exports both.
    QStringList ticked;
    for (int i : {0, 2}) {
        QQuickItem* r = row(i);
        ticked << rowBrushId(r);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::ControlModifier,
                          r->mapToScene(QPointF(r->width() / 2, r->height() / 2)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return r->property("ticked").toBool(); }));
    }
    QTemporaryDir out;
    auto* dialog = m_panel->findChild<QObject*>(QStringLiteral("brushExportDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(out.path()));
    fromMenu(row(2), "brushMenu", "brushMenuExport");
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    QQuickItem* name = findItem(content, QStringLiteral("fileDialogName"));
    ASSERT_NE(name, nullptr);
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("travel"));
    ASSERT_TRUE(waitUntil([&] { return name->property("text").toString() == QStringLiteral("travel"); }));
    clickCentre(findItem(content, QStringLiteral("fileDialogAccept")));
    const QString file = out.filePath(QStringLiteral("travel.bru"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(file).size() > 0; }));

    // The import reads back the two brushes, each as it was.
    bm->beginImportBrush();
    ASSERT_TRUE(bm->importBrushes(file));
    const QStringList ids = bm->brushIds();
    ASSERT_EQ(ids.size(), 2);
    for (int i = 0; i < 2; ++i) {
        BrushModel* original = bm->getBrushById(ticked[i], 1);
        BrushModel* back = bm->getBrushById(ids[i], 1);
        ASSERT_TRUE(original && back);
        EXPECT_EQ(back->name(), original->name());
        EXPECT_FLOAT_EQ(back->width(), original->width());
        EXPECT_FLOAT_EQ(back->alpha(), original->alpha());
        EXPECT_FLOAT_EQ(back->spacing(), original->spacing());
    }
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

QStringList packageNames(AppBrushes* bm)
{
    QStringList out;
    for (orv::app::BrushPackage* p : bm->getPackageListByType(1))
        out << p->name();
    return out;
}

TEST_F(BrushLibraryPanelTest, APackageTabDraggedOntoAnotherTakesItsPlace)
{
    ASSERT_NE(openPanel(), nullptr);
    for (const QString& name : {QStringLiteral("Firsts"), QStringLiteral("Seconds")}) {
        clickCentre(waitForItem(m_panel, QStringLiteral("brushNewPackageButton")));
        answerName(name);
        ASSERT_TRUE(waitUntil([&] { return packageNamed(bm, name) != nullptr; }));
    }
    const auto before = [&](const QString& a, const QString& b) {
        const QStringList names = packageNames(bm);
        return names.indexOf(a) >= 0 && names.indexOf(a) < names.indexOf(b);
    };
    ASSERT_TRUE(before(QStringLiteral("Firsts"), QStringLiteral("Seconds"))) << packageNames(bm).join(',').toStdString();

    // Dragged onto the other's tab, either way round, and onto the recent
    // list, which keeps its place.
    struct Drag {
        const char* moved;
        const char* onto;
        const char* first;
        const char* second;
    };
    for (const Drag d : {Drag{"Seconds", "Firsts", "Seconds", "Firsts"}, Drag{"Seconds", "Firsts", "Firsts", "Seconds"},
                         Drag{"Firsts", "Sketching", "Firsts", "Sketching"}}) {
        SCOPED_TRACE(d.moved);
        QQuickItem* moved = tabNamed(QString::fromLatin1(d.moved));
        QQuickItem* onto = tabNamed(QString::fromLatin1(d.onto));
        ASSERT_TRUE(moved && onto);
        ASSERT_TRUE(waitForFrame());
        dragTo(moved, onto, QPointF(onto->width() / 2, onto->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return before(QString::fromLatin1(d.first), QString::fromLatin1(d.second)); }))
            << packageNames(bm).join(',').toStdString();
        // The tabs follow, the recent list first.
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem* a = tabNamed(QString::fromLatin1(d.first));
            QQuickItem* b = tabNamed(QString::fromLatin1(d.second));
            return a && b && a->x() < b->x();
        }));
        QQuickItem* recent = findItem(m_panel, QStringLiteral("brushPackage_0"));
        ASSERT_NE(recent, nullptr);
        EXPECT_EQ(recent->property("text").toString(), QStringLiteral("Recent"));
    }
    saveShot(QStringLiteral("brush_library_package_moved"));

    // A drag that ends on the recent list moves nothing.
    const QStringList kept = packageNames(bm);
    QQuickItem* recent = findItem(m_panel, QStringLiteral("brushPackage_0"));
    dragTo(tabNamed(QStringLiteral("Seconds")), recent, QPointF(recent->width() / 2, recent->height() / 2));
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(packageNames(bm), kept);
    // The library keeps the order.
    EXPECT_TRUE(before(QStringLiteral("Firsts"), QStringLiteral("Sketching")));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

TEST_F(BrushLibraryPanelTest, BrushesTheMarketHandsOverLandInTheLibraryAndThePanelShowsThem)
{
    orv::test::ApiServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const QString oldSite = AppInfo::instance()->h5Url();
    AppInfo::instance()->setH5Url(server.baseUrl());
    struct SiteBack {
        QString site;
        ~SiteBack() { AppInfo::instance()->setH5Url(site); }
    } siteBack{oldSite};

    // The bought brushes: a brush file as the market serves it.
    BrushModel* pencil = bm->getBrushById(QStringLiteral("panelPencil"), 1);
    ASSERT_NE(pencil, nullptr);
    orv::app::BrushPackage* shop = bm->createNewPkg(QStringLiteral("Shop"), false);
    ASSERT_NE(shop, nullptr);
    BrushModel* sold = bm->createNewBrush(pencil, shop, QStringLiteral("Market pen"), QString());
    ASSERT_NE(sold, nullptr);
    sold->setAlpha(0.35f);
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("sold.bru"));
    ASSERT_TRUE(bm->exportUserBrushes({sold}, file));
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    ASSERT_TRUE(server.serveFile(QStringLiteral("/files/sold.bru"), read.readAll()));
    ASSERT_TRUE(bm->deletePkg(shop));

    ASSERT_NE(openPanel(), nullptr);
    QQuickItem* holder = addQmlItem("import QtQuick\nimport \"qrc:/product\"\n"
                                    "Item { property alias page: page\n PageBrushes { id: page } }\n");
    ASSERT_NE(holder, nullptr);
    QObject* page = holder->property("page").value<QObject*>();
    ASSERT_NE(page, nullptr);
    QSignalSpy taken(page, SIGNAL(taken(int, bool, QString)));
    const auto take = [&](const QString& pageUrl, const QString& url) {
        QVariantMap config{{QStringLiteral("url"), url}, {QStringLiteral("name"), QStringLiteral("Bought pens")}};
        QVariant id;
        QMetaObject::invokeMethod(page, "take", Q_RETURN_ARG(QVariant, id), Q_ARG(QVariant, config),
                                  Q_ARG(QVariant, pageUrl));
        return id.toInt();
    };

    // A page of another site is refused; nothing is fetched.
    const int refused = take(QStringLiteral("http://example.invalid/product"), server.url(QStringLiteral("/files/sold.bru")));
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 1; }));
    EXPECT_EQ(taken.at(0).at(0).toInt(), refused);
    EXPECT_FALSE(taken.at(0).at(1).toBool());
    EXPECT_TRUE(server.requests(QStringLiteral("/files/sold.bru")).isEmpty());

    // The market's page: the file is fetched and taken in as the market's.
    const QStringList packagesBefore = packageNames(bm);
    const int asked = take(server.url(QStringLiteral("/product/detail")), server.url(QStringLiteral("/files/sold.bru")));
    ASSERT_TRUE(waitUntil([&] { return taken.size() == 2; }));
    EXPECT_EQ(taken.at(1).at(0).toInt(), asked);
    ASSERT_TRUE(taken.at(1).at(1).toBool()) << taken.at(1).at(2).toString().toStdString();
    EXPECT_FALSE(server.requests(QStringLiteral("/files/sold.bru")).isEmpty());
    orv::app::BrushPackage* bought = packageNamed(bm, QStringLiteral("Bought pens"));
    ASSERT_NE(bought, nullptr) << packageNames(bm).join(',').toStdString();
    EXPECT_EQ(packageNames(bm).size(), packagesBefore.size() + 1);
    const QList<BrushModel*> arrived = bought->getBrushList(1);
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived.first()->name(), QStringLiteral("Market pen"));
    EXPECT_FLOAT_EQ(arrived.first()->alpha(), 0.35f);

    // The panel shows the package that received it, with its row.
    ASSERT_TRUE(waitUntil([&] { return m_panel->property("packageId").toString() == bought->id(); }));
    ASSERT_TRUE(waitUntil([&] { return row(0) && rowBrushId(row(0)) == arrived.first()->brushId(); }));
    saveShot(QStringLiteral("brush_library_market_brushes"));
    EXPECT_TRUE(panelWarnings().isEmpty()) << panelWarnings().join('\n').toStdString();
}

} // namespace

} // namespace brush_colour_panels_test
