// The filter panel on an open draft: opening a filter previews it on the
// canvas, Cancel gives the layer back unchanged, Apply keeps the result,
// and a slider of the parameter panel reaches the engine's filter.
#include "layer_panel_fixture.h"

#include "paint/OrvPaintView.h"
#include "helper/SettingsHelper.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

using orv::app::DraftLayerManager;

namespace layer_panels_test {
namespace {

class FilterPanelTest : public PanelTest {
protected:
    bool openFilter(const char* name)
    {
        return orv::test::callQml(panel, "open", {QString::fromLatin1(name)}).toBool();
    }
    // The canvas part of the window, left of the panel.
    QImage canvasShot()
    {
        if (!waitForFrame())
            return {};
        return grab().copy(0, 0, kPanelX, kWindowH);
    }
    // Whether a shot shows the white paper of the canvas, not only the
    // surround.
    static bool showsPaper(const QImage& shot)
    {
        for (int y = 0; y < shot.height(); y += 8) {
            for (int x = 0; x < shot.width(); x += 8) {
                if (qGray(shot.pixel(x, y)) > 240)
                    return true;
            }
        }
        return false;
    }
    // The panel over a patterned block on the active layer, recording, with
    // the named filter open in the engine.
    bool openOverBlock(const char* name, LayerOrGroupItem** layer, QByteArray* before,
                       std::unique_ptr<QSignalSpy>* states)
    {
        if (!openWithPanel("FilterPanel") || !enableRecording() || !paintBlock())
            return false;
        *layer = activeEngineLayer();
        if (!*layer)
            return false;
        *before = layerBytes(*layer);
        *states = std::make_unique<QSignalSpy>(item, &orv::app::OrvPaintView::filterStateChanged);
        QSignalSpy& spy = **states;
        return openFilter(name)
            && QTest::qWaitFor([&] { return !spy.isEmpty() && spy.last().at(0).toBool(); }, kWaitMs);
    }
    // The slider inside a parameter row.
    QQuickItem* sliderOf(const char* row)
    {
        QQuickItem* setting = find(QString::fromLatin1(row));
        if (!setting)
            return nullptr;
        for (QQuickItem* child : setting->childItems()) {
            if (child->inherits("QQuickSlider"))
                return child;
        }
        return nullptr;
    }
    // Waits until the engine has left the filter mode it reported entering.
    bool engineLeftFilter(QSignalSpy& states)
    {
        return QTest::qWaitFor([&] {
            return !states.isEmpty() && !states.last().at(0).toBool();
        }, kWaitMs);
    }
};

TEST_F(FilterPanelTest, CancelRestoresTheLayerAndApplyKeepsTheFilter)
{
    orv::test::WarningLog log;
    ASSERT_TRUE(openWithPanel("FilterPanel"));
    ASSERT_TRUE(enableRecording());
    ASSERT_TRUE(paintBlock());
    LayerOrGroupItem* layer = activeEngineLayer();
    ASSERT_NE(layer, nullptr);
    const QByteArray before = layerBytes(layer);
    ASSERT_FALSE(before.isEmpty());
    const QImage shotBefore = canvasShot();
    ASSERT_FALSE(shotBefore.isNull());
    EXPECT_FALSE(panel->isVisible());

    QSignalSpy states(item, &orv::app::OrvPaintView::filterStateChanged);
    ASSERT_TRUE(openFilter("opposition"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->property("filterName").toString(), QStringLiteral("opposition"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty() && states.last().at(0).toBool(); }, kWaitMs));
    // The preview shows on the canvas while the panel is open.
    QImage preview;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        preview = canvasShot();
        return preview != shotBefore && showsPaper(preview);
    }, kWaitMs));
    saveShot(QStringLiteral("filter-panel"));

    ASSERT_TRUE(click(find(QStringLiteral("filterCancelButton"))));
    ASSERT_TRUE(engineLeftFilter(states));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(DraftLayerManager::instance()->isBeginFilter());
    EXPECT_EQ(layerBytes(layer), before);
    // The preview leaves the screen: the block shows its own colours again.
    const bool restored = QTest::qWaitFor([&] {
        const QImage shot = canvasShot();
        return showsPaper(shot) && shot != preview;
    }, kWaitMs);
    if (!restored) {
        preview.save(QDir::temp().filePath("orv-filter-preview.png"));
        canvasShot().save(QDir::temp().filePath("orv-filter-after-cancel.png"));
    }
    ASSERT_TRUE(restored);

    states.clear();
    ASSERT_TRUE(openFilter("opposition"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty() && states.last().at(0).toBool(); }, kWaitMs));
    ASSERT_TRUE(click(find(QStringLiteral("filterApplyButton"))));
    ASSERT_TRUE(engineLeftFilter(states));
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerBytes(layer) != before; }, kWaitMs));
    // Inverted colours: every opaque pixel of the block turned to 255 - v.
    const QByteArray after = layerBytes(layer);
    ASSERT_EQ(after.size(), before.size());
    int checked = 0;
    for (int i = 0; i < before.size(); i += 4) {
        if (uchar(before[i + 3]) != 255)
            continue;
        EXPECT_NEAR(uchar(after[i]), 255 - uchar(before[i]), 2) << "pixel " << i / 4;
        ++checked;
    }
    EXPECT_GT(checked, 0);

    EXPECT_TRUE(panelWarnings(log).isEmpty()) << panelWarnings(log).join(QLatin1Char('\n')).toStdString();
}

TEST_F(FilterPanelTest, TheMosaicSliderReachesTheEnginesFilter)
{
    orv::test::WarningLog log;
    LayerOrGroupItem* layer = nullptr;
    QByteArray before;
    std::unique_ptr<QSignalSpy> states;
    ASSERT_TRUE(openOverBlock("mosaic", &layer, &before, &states));
    ASSERT_TRUE(waitForFrame());
    QQuickItem* track = sliderOf("filter_mosaicSize");
    ASSERT_NE(track, nullptr);
    // The right end of the slider: the largest cells.
    QTest::mouseClick(window(), Qt::LeftButton, {},
                      track->mapToScene(QPointF(track->width() - 1, track->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return track->property("value").toDouble() > 59; }, kWaitMs));

    ASSERT_TRUE(click(find(QStringLiteral("filterApplyButton"))));
    ASSERT_TRUE(engineLeftFilter(*states));
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerBytes(layer) != before; }, kWaitMs));
    // The patterned block now lies in one cell: one colour throughout.
    const QByteArray after = layerBytes(layer);
    const int w = 64;
    const int first = (20 * w + 20) * 4;
    int same = 0;
    for (int y = 12; y < 52; y += 3) {
        for (int x = 12; x < 52; x += 3) {
            const int i = (y * w + x) * 4;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(uchar(after[i + ch]), uchar(after[first + ch]), 2) << x << "," << y;
            ++same;
        }
    }
    EXPECT_GT(same, 0);
    EXPECT_TRUE(panelWarnings(log).isEmpty()) << panelWarnings(log).join(QLatin1Char('\n')).toStdString();
}

// The gradient map's own list: a map stored earlier is offered when the
// filter opens, Save keeps the two colours shown in "gradientMap.json", and
// a click on a kept map gives the filter its colours again.
TEST_F(FilterPanelTest, KeptGradientMapsAreOfferedSavedAndTakenAgain)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const orv::test::ScopedDataRoot root(data.path());
    const QString file = data.path() + QStringLiteral("/config/gradientMap.json");
    ASSERT_TRUE(QDir().mkpath(data.path() + QStringLiteral("/config")));
    {
        QFile stored(file);
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write(R"({"version": 1, "maps": [{"dark": "#203040", "light": "#F0E0A0"}]})");
    }
    auto storedMaps = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object().value("maps").toArray()
                                           : QJsonArray();
    };

    orv::test::WarningLog log;
    LayerOrGroupItem* layer = nullptr;
    QByteArray before;
    std::unique_ptr<QSignalSpy> states;
    ASSERT_TRUE(openOverBlock("gradient", &layer, &before, &states));
    ASSERT_TRUE(waitForFrame());
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("gradientMap_0")) != nullptr; }, kWaitMs));
    QQuickItem* start = find(QStringLiteral("filterGradientStart"));
    QQuickItem* end = find(QStringLiteral("filterGradientEnd"));
    ASSERT_TRUE(start && end);

    // The colours shown, as the colour dialog leaves them, saved.
    start->setProperty("color", QColor(QStringLiteral("#C01010")));
    ASSERT_TRUE(click(find(QStringLiteral("gradientMapSave"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedMaps().size() == 2; }, kWaitMs));
    EXPECT_EQ(storedMaps().at(1).toObject().value("dark").toString(), QStringLiteral("#C01010"));
    EXPECT_EQ(storedMaps().at(1).toObject().value("light").toString(), QStringLiteral("#FFFFFF"));

    ASSERT_TRUE(waitForFrame());
    ASSERT_TRUE(click(find(QStringLiteral("gradientMap_0"))));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return start->property("color").value<QColor>() == QColor(QStringLiteral("#203040"))
            && end->property("color").value<QColor>() == QColor(QStringLiteral("#F0E0A0"));
    }, kWaitMs));
    // The filter takes the map's dark end for the darkest tone.
    QList<float> lookup;
    for (QObject* child : panel->findChildren<QObject*>()) {
        if (child->metaObject()->indexOfProperty("gradientLookup") >= 0)
            lookup = child->property("gradientLookup").value<QList<float>>();
    }
    ASSERT_EQ(lookup.size(), 1024);
    EXPECT_NEAR(lookup.at(0), 0x20 / 255.0, 0.01);
    EXPECT_NEAR(lookup.at(2), 0x40 / 255.0, 0.01);

    ASSERT_TRUE(click(find(QStringLiteral("gradientMapRemove"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedMaps().size() == 1; }, kWaitMs));
    EXPECT_EQ(storedMaps().at(0).toObject().value("dark").toString(), QStringLiteral("#C01010"));
    EXPECT_TRUE(panelWarnings(log).isEmpty()) << panelWarnings(log).join(QLatin1Char('\n')).toStdString();
}

// The hue and saturation panel's saturation slider at the left end leaves
// each pixel's own grey: the engine reads the hue, contrast and brightness
// the panel opens with as changing nothing.
TEST_F(FilterPanelTest, SaturationAtZeroTurnsTheLayerIntoItsOwnGreys)
{
    orv::test::WarningLog log;
    LayerOrGroupItem* layer = nullptr;
    QByteArray before;
    std::unique_ptr<QSignalSpy> states;
    ASSERT_TRUE(openOverBlock("hsvc", &layer, &before, &states));
    QQuickItem* track = sliderOf("filter_hsvcSaturation");
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(waitForFrame());
    QTest::mouseClick(window(), Qt::LeftButton, {}, track->mapToScene(QPointF(0, track->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return track->property("value").toDouble() < 0.01; }, kWaitMs));
    ASSERT_TRUE(click(find(QStringLiteral("filterApplyButton"))));
    ASSERT_TRUE(engineLeftFilter(*states));
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerBytes(layer) != before; }, kWaitMs));
    const QByteArray after = layerBytes(layer);
    ASSERT_EQ(after.size(), before.size());
    int checked = 0;
    for (int i = 0; i < before.size(); i += 4) {
        if (uchar(before[i + 3]) != 255)
            continue;
        const double grey = 0.299 * uchar(before[i]) + 0.587 * uchar(before[i + 1]) + 0.114 * uchar(before[i + 2]);
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_NEAR(uchar(after[i + ch]), grey, 3) << "pixel " << i / 4 << " channel " << ch;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(panelWarnings(log).isEmpty()) << panelWarnings(log).join(QLatin1Char('\n')).toStdString();
}

TEST_F(FilterPanelTest, AnUnknownFilterOpensNothingAndEveryEngineKindIsListed)
{
    ASSERT_TRUE(openWithPanel("FilterPanel"));
    EXPECT_FALSE(openFilter("no such filter"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(DraftLayerManager::instance()->isBeginFilter());
    // Every listed filter has a type the engine knows.
    const QVariantList filters = panel->property("filters").toList();
    EXPECT_EQ(filters.size(), 22);
    QSet<int> types;
    for (const QVariant& f : filters)
        types.insert(f.toMap().value("type").toInt());
    EXPECT_EQ(types.size(), 22);
    for (int type = 0; type <= 21; ++type)
        EXPECT_TRUE(types.contains(type)) << type;
}

TEST_F(FilterPanelTest, WritingAFilterNameOpensItAndClearingItCancels)
{
    ASSERT_TRUE(openWithPanel("FilterPanel"));
    ASSERT_TRUE(paintBlock());
    LayerOrGroupItem* layer = activeEngineLayer();
    const QByteArray before = layerBytes(layer);
    QSignalSpy states(item, &orv::app::OrvPaintView::filterStateChanged);
    QSignalSpy finished(panel, SIGNAL(finished(bool)));

    panel->setProperty("filterName", QStringLiteral("opposition"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(DraftLayerManager::instance()->isBeginFilter());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty() && states.last().at(0).toBool(); }, kWaitMs));

    panel->setProperty("filterName", QString());
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(engineLeftFilter(states));
    EXPECT_EQ(layerBytes(layer), before);

    // A name nobody knows leaves the panel closed even when shown by hand.
    panel->setProperty("filterName", QStringLiteral("no such filter"));
    panel->setVisible(true);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->property("filterName").toString(), QString());
}

} // namespace
} // namespace layer_panels_test
