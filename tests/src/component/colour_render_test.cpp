// The colour picker on screen, rendered in a real window and read back: a
// picked point of each shape gives the colour the picker shows there; the
// hue ring's colours by angle, its fringes and when it draws nothing; the
// window eyedropper's colour, patch and refusals.
#include "component/DrawColorViewImpl.h"
#include "component/DrawHueRing.h"
#include "component/ImageItem.h"
#include "main/QmlRegistration.h"

#include "colour_fixture.h"
#include "quick_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <mutex>

namespace colour_render_test {

namespace {

using namespace orv::app;
using colourtest::EngineColourSpace;
using colourtest::FakeColourSpace;
using colourtest::ScopedColourSpace;

constexpr int kWaitMs = 10000;

class ColourWindow : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        static std::once_flag once;
        std::call_once(once, [] { registerQmlTypes(); });
        window()->resize(200, 200);
    }

    template <typename T>
    T* add(const char* qml)
    {
        QQuickItem* item = addQmlItem(QByteArray("import QtQuick\nimport orvina 1.0\n") + qml);
        return qobject_cast<T*>(item);
    }
};

::testing::AssertionResult near(QRgb actual, QColor expected, int tolerance)
{
    const int d = std::max({std::abs(qRed(actual) - expected.red()), std::abs(qGreen(actual) - expected.green()),
                            std::abs(qBlue(actual) - expected.blue())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown " << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual)
                                         << " picked " << expected.red() << "," << expected.green() << ","
                                         << expected.blue();
}

// --- Picker images ---

TEST_F(ColourWindow, APickedPointGivesTheColourThePickerShowsThere)
{
    EngineColourSpace engine;
    ASSERT_TRUE(engine.valid());
    ASSERT_TRUE(engine.installP3Surface()) << "the picker must convert for the surface";
    DrawColorViewImpl view;
    const float hue = 200.0f / 360.0f;

    auto* square = add<ImageItem>("ImageItem { width: 100; height: 100 }");
    auto* triangle = add<ImageItem>("ImageItem { width: 150; height: 150 }");
    auto* circle = add<ImageItem>("ImageItem { width: 100; height: 100 }");
    ASSERT_TRUE(square && triangle && circle);
    square->setSource(view.getSVImage(hue));
    triangle->setSource(view.getTriangleSVImage(hue));
    circle->setSource(view.getCircleSVImage(hue));

    // The screens turn a position into saturation and value: the square
    // directly, the triangle through its table, the circle through getS/getV.
    struct Pick {
        int x, y;
        QColor picked;
    };
    std::vector<Pick> squarePicks;
    const std::pair<int, int> squarePoints[] = {{10, 10}, {50, 50}, {80, 30}, {30, 85}, {95, 5}};
    for (const auto& [column, row] : squarePoints)
        squarePicks.push_back({column, row, QColor::fromHsvF(hue, column / 100.0f, 1.0f - row / 100.0f)});
    std::vector<Pick> trianglePicks;
    const std::vector<picker::SvSample>& table = picker::triangleTable();
    const std::pair<int, int> trianglePoints[] = {{75, 75}, {100, 60}, {50, 100}, {75, 120}, {120, 50}};
    for (const auto& [row, column] : trianglePoints) {
        const picker::SvSample& s = table[std::size_t(row) * 150 + column];
        trianglePicks.push_back({column, row, QColor::fromHsvF(hue, s.saturation, s.value)});
    }
    std::vector<Pick> circlePicks;
    const std::pair<float, float> circlePoints[] = {
        {0.5f, 0.5f}, {0.3f, 0.3f}, {0.7f, 0.4f}, {0.4f, 0.75f}, {0.85f, 0.5f}};
    for (const auto& [x, y] : circlePoints) {
        const QColor picked = QColor::fromHsvF(hue, view.getS(x, y), view.getV(x, y));
        circlePicks.push_back({int(std::lround(x * 100)), int(std::lround(y * 100)), picked});
    }
    const struct {
        const char* name;
        ImageItem* item;
        const std::vector<Pick>& picks;
    } shapes[] = {
        {"square", square, squarePicks}, {"triangle", triangle, trianglePicks}, {"circle", circle, circlePicks}};

    // One shape at a time in the window's corner.
    ASSERT_TRUE(showAndWaitForFrame(kWaitMs));
    for (const auto& shape : shapes) {
        for (const auto& other : shapes)
            other.item->setVisible(other.item == shape.item);
        ASSERT_TRUE(waitForFrame(kWaitMs));
        const QImage shown = grab();
        int converted = 0;
        for (const Pick& p : shape.picks) {
            const QColor expected = view.applyColorSpaceToColor(p.picked);
            EXPECT_TRUE(near(shown.pixel(p.x, p.y), expected, 3)) << shape.name << " at " << p.x << "," << p.y;
            if (!near(shown.pixel(p.x, p.y), p.picked, 1))
                ++converted;
        }
        // Without the conversion the picks would be visibly off.
        EXPECT_GT(converted, 0) << shape.name;
    }
}

// --- Hue ring ---

struct RingPixel {
    int x, y;
    QColor expected; // invalid: background
    int tolerance;
};

void expectRing(const QImage& shown, const std::vector<RingPixel>& pixels, const char* name)
{
    for (const RingPixel& p : pixels) {
        const QRgb actual = shown.pixel(p.x, p.y);
        if (!p.expected.isValid())
            EXPECT_EQ(actual & 0xFFFFFFu, 0u) << name << " at " << p.x << "," << p.y;
        else
            EXPECT_TRUE(near(actual, p.expected, p.tolerance)) << name << " at " << p.x << "," << p.y;
    }
}

TEST_F(ColourWindow, HueRingShowsEachColourAtItsAngleWithFadedEdges)
{
    ScopedColourSpace none(nullptr);
    auto* ring = add<DrawHueRing>("DrawHueRing {\n"
                                  "  width: 100; height: 100\n"
                                  "  property DrawColorViewImpl picker: DrawColorViewImpl {}\n"
                                  "  colors: picker.getHueRingColors(360)\n"
                                  "}");
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->colors().size(), 360);
    EXPECT_EQ(ring->ringWidth(), 20.0);
    ASSERT_TRUE(showAndWaitForFrame(kWaitMs));
    ASSERT_TRUE(waitForFrame(kWaitMs));
    const QImage shown = grab();
    const QColor halfCyan(0, 128, 128);
    expectRing(shown,
               {
                   // Solid band, radius 40: cyan right, violet below, red left,
                   // yellow-green above (clockwise on screen).
                   {90, 50, QColor::fromHsv(180, 255, 255), 8},
                   {50, 90, QColor::fromHsv(270, 255, 255), 8},
                   {9, 50, QColor::fromHsv(0, 255, 255), 8},
                   {50, 9, QColor::fromHsv(90, 255, 255), 8},
                   // Inside the solid band next to either fringe.
                   {98, 50, QColor::fromHsv(180, 255, 255), 8},
                   {80, 50, QColor::fromHsv(180, 255, 255), 8},
                   // Half way through the one-pixel fringes.
                   {99, 50, halfCyan, 40},
                   {79, 50, halfCyan, 40},
                   // Beyond them and in the middle: nothing.
                   {100, 50, QColor(), 0},
                   {78, 50, QColor(), 0},
                   {50, 50, QColor(), 0},
               },
               "ring");

    // A band wider than the radius fills the disc.
    ring->setRingWidth(60);
    ASSERT_TRUE(waitForFrame(kWaitMs));
    const QImage disc = grab();
    EXPECT_GT(qMax(qMax(qRed(disc.pixel(52, 50)), qGreen(disc.pixel(52, 50))), qBlue(disc.pixel(52, 50))), 100);
    expectRing(disc, {{90, 50, QColor::fromHsv(180, 255, 255), 8}}, "disc");
}

TEST_F(ColourWindow, HueRingDrawsNothingWithoutEnoughColoursWidthOrRoom)
{
    ScopedColourSpace none(nullptr);
    DrawColorViewImpl view;
    const QList<QColor> colours = view.getHueRingColors(360);
    auto* ring = add<DrawHueRing>("DrawHueRing { width: 100; height: 100 }");
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(showAndWaitForFrame(kWaitMs));
    const struct {
        const char* name;
        int colours;
        double width;
        double side;
    } cases[] = {{"two colours", 2, 20, 100}, {"zero width", 360, 0, 100}, {"two by two", 360, 20, 2}};
    for (const auto& c : cases) {
        // Drawn first, so the node has to go.
        ring->setSize(QSizeF(100, 100));
        ring->setRingWidth(20);
        ring->setColors(colours);
        ASSERT_TRUE(waitForFrame(kWaitMs));
        expectRing(grab(), {{90, 50, QColor::fromHsv(180, 255, 255), 8}}, c.name);
        ring->setColors(colours.mid(0, c.colours));
        ring->setRingWidth(c.width);
        ring->setSize(QSizeF(c.side, c.side));
        ASSERT_TRUE(waitForFrame(kWaitMs));
        expectRing(grab(), {{90, 50, QColor(), 0}, {50, 9, QColor(), 0}, {0, 0, QColor(), 0}, {1, 1, QColor(), 0}},
                   c.name);
    }
}

TEST_F(ColourWindow, HueRingIgnoresEqualWrites)
{
    auto* ring = add<DrawHueRing>("DrawHueRing { width: 100; height: 100 }");
    ASSERT_NE(ring, nullptr);
    QSignalSpy colours(ring, &DrawHueRing::colorsChanged);
    QSignalSpy width(ring, &DrawHueRing::ringWidthChanged);
    const QList<QColor> list{Qt::red, Qt::green, Qt::blue};
    ring->setColors(list);
    ring->setColors(QList<QColor>{Qt::red, Qt::green, Qt::blue});
    ring->setRingWidth(20.0);
    EXPECT_EQ(colours.count(), 1);
    EXPECT_EQ(width.count(), 0);
    ring->setColors(QList<QColor>{Qt::red, Qt::green, Qt::yellow});
    ring->setRingWidth(12.5);
    EXPECT_EQ(colours.count(), 2);
    EXPECT_EQ(width.count(), 1);
}

// --- Eyedropper ---

class ColourEyedropper : public ColourWindow {
protected:
    void SetUp() override
    {
        ColourWindow::SetUp();
        source = add<QQuickItem>("Item {\n"
                                 "  width: 100; height: 100\n"
                                 "  Rectangle { width: 50; height: 100; color: '#336699' }\n"
                                 "  Rectangle { x: 50; width: 50; height: 100; color: '#cc3311' }\n"
                                 "}");
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(showAndWaitForFrame(kWaitMs));
        ASSERT_TRUE(waitForFrame(kWaitMs));
    }

    QQuickItem* source = nullptr;
    DrawColorViewImpl view;
};

TEST_F(ColourEyedropper, SamplesTheColourUnderThePointWithAMagnifiedPatch)
{
    FakeColourSpace fake; // the surface's red and blue swapped back
    fake.fromSurface = [](uint rgba) {
        return (rgba >> 8 & 0xFFu) << 24 | (rgba & 0x00FF0000u) | (rgba >> 24) << 8 | 0x11u;
    };
    ScopedColourSpace scope(&fake);
    ASSERT_TRUE(view.beginWindowSampling(source));
    const QVariantMap sample = view.sampleWindowColor(source, QPointF(20, 40));
    ASSERT_EQ(sample.size(), 9);
    EXPECT_EQ(sample.value(QStringLiteral("surfaceColor")).value<QColor>().rgb(), qRgb(0x33, 0x66, 0x99));
    const QColor colour = sample.value(QStringLiteral("color")).value<QColor>();
    EXPECT_EQ(colour.rgb(), qRgb(0x99, 0x66, 0x33));
    EXPECT_EQ(colour.alpha(), 255);

    const double t = double(OrvEngine::dp2px(120));
    const int d = std::max(1, int(std::lround(2 * t)));
    const double ratio = window()->devicePixelRatio();
    const QImage patch = sample.value(QStringLiteral("image")).value<QImage>();
    EXPECT_EQ(patch.size(), QSize(d, d));
    EXPECT_EQ(patch.pixel(d / 2, d / 2) & 0xFFFFFFu, 0x336699u);
    const struct {
        const char* key;
        double value;
    } sizes[] = {{"previewSize", d / ratio}, {"ringWidth", 15 / ratio},   {"crossSize", 20 / ratio},
                 {"crossGapRadius", 3 / ratio}, {"crossWidth", 2 / ratio}, {"outlineWidth", 1 / ratio}};
    for (const auto& s : sizes)
        EXPECT_DOUBLE_EQ(sample.value(QLatin1String(s.key)).toDouble(), s.value) << s.key;

    // On the border of the two halves the patch shows both; in the window's
    // corner the part beyond the snapshot is empty.
    const auto patchAt = [&](QPointF p) { return view.sampleWindowColor(source, p).value(QStringLiteral("image")); };
    const QImage border = patchAt(QPointF(49.5, 40)).value<QImage>();
    ASSERT_EQ(border.size(), QSize(d, d));
    EXPECT_EQ(border.pixel(1, d / 2) & 0xFFFFFFu, 0x336699u);
    EXPECT_EQ(border.pixel(d - 2, d / 2) & 0xFFFFFFu, 0xcc3311u);
    const QImage corner = patchAt(QPointF(0.5, 0.5)).value<QImage>();
    ASSERT_EQ(corner.size(), QSize(d, d));
    EXPECT_EQ(corner.pixel(0, 0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(corner.pixel(d - 1, d - 1) & 0xFFFFFFu, 0x336699u);
}

TEST_F(ColourEyedropper, RefusesWithoutASnapshotOutsideTheItemOrAfterAResize)
{
    ScopedColourSpace none(nullptr);
    EXPECT_TRUE(view.sampleWindowColor(source, QPointF(20, 40)).isEmpty()) << "no snapshot yet";
    EXPECT_FALSE(view.beginWindowSampling(nullptr));
    ASSERT_TRUE(view.beginWindowSampling(source));
    EXPECT_EQ(view.sampleWindowColor(source, QPointF(20, 40)).value(QStringLiteral("color")).value<QColor>().rgb(),
              qRgb(0x33, 0x66, 0x99));
    EXPECT_TRUE(view.sampleWindowColor(source, QPointF(120, 40)).isEmpty()) << "outside the item";
    EXPECT_TRUE(view.sampleWindowColor(nullptr, QPointF(20, 40)).isEmpty());
    source->setVisible(false);
    EXPECT_TRUE(view.sampleWindowColor(source, QPointF(20, 40)).isEmpty()) << "hidden";
    EXPECT_FALSE(view.beginWindowSampling(source)) << "hidden";
    source->setVisible(true);

    ASSERT_TRUE(view.beginWindowSampling(source));
    view.endWindowSampling();
    EXPECT_TRUE(view.sampleWindowColor(source, QPointF(20, 40)).isEmpty()) << "ended";

    ASSERT_TRUE(view.beginWindowSampling(source));
    window()->resize(220, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->size() == QSize(220, 200); }, kWaitMs));
    EXPECT_TRUE(view.sampleWindowColor(source, QPointF(20, 40)).isEmpty()) << "resized";
}

} // namespace

} // namespace colour_render_test
