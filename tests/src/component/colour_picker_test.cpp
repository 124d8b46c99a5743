// The colour picker's pixel maths: the three saturation/value shapes and
// their tables, the per-instance image cache and its reset when the display
// colour space changes, display conversion of images and colours, the hue
// ring colours, the circle's marker, and the CMYK sliders' conversions.
#include "component/DrawColorCMYK.h"
#include "component/DrawColorViewImpl.h"

#include "colour_fixture.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace colour_picker_test {

namespace {

using namespace orv::app;
using colourtest::EngineColourSpace;
using colourtest::FakeColourSpace;
using colourtest::ScopedColourSpace;

constexpr double kPi = 3.141592653589793;

// Captures warnings for the life of the object.
class WarningCapture {
public:
    WarningCapture()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines.clear();
        m_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines.append(message);
    }
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

QColor hsv(float hue, float s, float v) { return QColor::fromHsvF(hue, s, v, 1.0f); }

// --- Triangle ---

struct TriangleCase {
    int row, column;
    float saturation, value;
};
// Centre, next to each corner, and a pixel outside the triangle.
const TriangleCase kTriangleCases[] = {
    {75, 75, 0.5f, 0.6667f},      {140, 37, 0.00001f, 0.0038f}, {10, 37, 0.00001f, 1.0f},
    {75, 149, 0.9963f, 0.9956f}, {0, 0, 0.00001f, 1.0f},
};

picker::TriangleCorners cornersInDouble()
{
    picker::TriangleCorners c;
    c.ax = 75.0 * std::cos(2.0 * kPi / 3.0);
    c.ay = 75.0 * std::sin(2.0 * kPi / 3.0);
    c.bx = 75.0 * std::cos(4.0 * kPi / 3.0);
    c.by = 75.0 * std::sin(4.0 * kPi / 3.0);
    return c;
}

TEST(ColourTriangle, SamplesHoldWhetherTheCornersAreKeptAsFloatOrDouble)
{
    const picker::TriangleCorners stored = picker::storedTriangleCorners();
    const picker::TriangleCorners exact = cornersInDouble();
    // In double the side AB leans a hair left of vertical; kept as floats it
    // is exactly vertical. The samples must not care.
    ASSERT_EQ(stored.bx, stored.ax);
    ASSERT_LT(exact.bx, exact.ax);
    const struct {
        const char* name;
        picker::TriangleCorners corners;
    } variants[] = {{"float", stored}, {"double", exact}};
    for (const auto& variant : variants) {
        for (const TriangleCase& c : kTriangleCases) {
            const picker::SvSample s = picker::triangleSample(c.row, c.column, variant.corners);
            EXPECT_NEAR(s.saturation, c.saturation, 2e-4) << variant.name << " row " << c.row << " col " << c.column;
            EXPECT_NEAR(s.value, c.value, 2e-4) << variant.name << " row " << c.row << " col " << c.column;
        }
    }
    float worst = 0;
    for (int i = 0; i < picker::kTriangleSide; ++i) {
        for (int k = 0; k < picker::kTriangleSide; ++k) {
            const picker::SvSample a = picker::triangleSample(i, k, stored);
            const picker::SvSample b = picker::triangleSample(i, k, exact);
            worst = std::max({worst, std::fabs(a.saturation - b.saturation), std::fabs(a.value - b.value)});
        }
    }
    EXPECT_LT(worst, 1e-4f);
}

TEST(ColourTriangle, TableAndImageFollowTheSamples)
{
    const std::vector<picker::SvSample>& table = picker::triangleTable();
    ASSERT_EQ(table.size(), 22500u);
    EXPECT_EQ(&table, &picker::triangleTable()) << "built once";
    const float hue = 120.0f / 360.0f;
    const QImage image = picker::triangleImage(hue);
    ASSERT_EQ(image.size(), QSize(150, 150));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    for (const TriangleCase& c : kTriangleCases) {
        const picker::SvSample& s = table[std::size_t(c.row) * 150 + c.column];
        EXPECT_NEAR(s.saturation, c.saturation, 2e-4);
        EXPECT_NEAR(s.value, c.value, 2e-4);
        EXPECT_EQ(image.pixel(c.column, c.row), hsv(hue, s.saturation, s.value).rgb());
    }
    // A black, B white, C the pure hue.
    EXPECT_LE(qGray(image.pixel(38, 139)), 3);
    EXPECT_GE(qGray(image.pixel(38, 11)), 250);
    const QColor c = image.pixelColor(148, 75);
    EXPECT_LE(c.red(), 4);
    EXPECT_GE(c.green(), 250);
    EXPECT_LE(c.blue(), 4);
}

// --- Circle and square ---

TEST(ColourCircle, TableReachesEveryPixelOfTheDiscAndNoneOutside)
{
    const std::vector<picker::CircleEntry>& table = picker::circleTable();
    ASSERT_EQ(table.size(), 10000u);
    std::vector<bool> reached(10000, false);
    for (const picker::CircleEntry& e : table) {
        for (std::int32_t index : e.pixels) {
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 10000);
            reached[std::size_t(index)] = true;
        }
    }
    // The mapping fills a disc round (50, 50) reaching out to about the
    // image's edge: every pixel well inside it is painted, none in the corners.
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const double r = std::hypot(x + 0.5 - 50.0, y + 0.5 - 50.0);
            if (r < 40.0)
                EXPECT_TRUE(reached[std::size_t(y) * 100 + x]) << x << "," << y;
            if (r > 52.0)
                EXPECT_FALSE(reached[std::size_t(y) * 100 + x]) << x << "," << y;
        }
    }
    // Entries in order: saturation by the outer index, value by the inner.
    EXPECT_FLOAT_EQ(table[0].sample.saturation, 0.0f);
    EXPECT_FLOAT_EQ(table[0].sample.value, 0.0f);
    EXPECT_FLOAT_EQ(table[99].sample.value, 1.0f);
    EXPECT_FLOAT_EQ(table[9999].sample.saturation, 1.0f);
}

TEST(ColourCircle, SaturationGrowsRightwardsAndValueUpwards)
{
    const QImage image = picker::circleImage(0.25f);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    const QColor left = image.pixelColor(8, 50), right = image.pixelColor(91, 50);
    const QColor top = image.pixelColor(50, 8), bottom = image.pixelColor(50, 91);
    EXPECT_LT(left.hsvSaturationF(), 0.15);
    EXPECT_GT(right.hsvSaturationF(), 0.85);
    EXPECT_GT(top.valueF(), 0.85);
    EXPECT_LT(bottom.valueF(), 0.15);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << "pixels outside the disc are defined";
}

TEST(ColourSquare, CornersAndInteriorFollowSaturationAndValue)
{
    const float hue = 200.0f / 360.0f;
    const QImage image = picker::squareImage(hue);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(99, 99), hsv(hue, 0.99f, 0.01f).rgb());
    EXPECT_EQ(image.pixel(70, 25), hsv(hue, 0.70f, 0.75f).rgb());
    EXPECT_EQ(image.pixel(99, 0), hsv(hue, 0.99f, 1.0f).rgb());
}

// --- Cache ---

class ColourPickerCache : public ::testing::Test {
protected:
    FakeColourSpace fake;
    ScopedColourSpace scope{&fake};
    DrawColorViewImpl view;
};

TEST_F(ColourPickerCache, HuesOfOneWholeDegreeShareAnImage)
{
    const qint64 key = view.getSVImage(0.0f).cacheKey();
    EXPECT_EQ(view.getSVImage(1.0f).cacheKey(), key);
    EXPECT_EQ(view.getSVImage(0.001f).cacheKey(), key);
    EXPECT_NE(view.getSVImage(1.0f / 360.0f).cacheKey(), key);
    // One shape's image never answers for another's.
    EXPECT_NE(view.getTriangleSVImage(0.0f).cacheKey(), key);
    EXPECT_NE(view.getCircleSVImage(0.0f).cacheKey(), key);
    EXPECT_EQ(picker::cacheKey(picker::Shape::Triangle, 0.5f), (quint64(1) << 32) | 180u);
    EXPECT_EQ(picker::cacheKey(picker::Shape::Circle, 1.0f), quint64(2) << 32);
}

TEST_F(ColourPickerCache, HoldsTwelveImagesAcrossShapesLeastRecentlyUsedFirstOut)
{
    std::vector<qint64> keys;
    for (int degree = 0; degree < 12; ++degree) {
        const float hue = float(degree * 10) / 360.0f;
        const QImage image = degree % 3 == 0   ? view.getSVImage(hue)
                             : degree % 3 == 1 ? view.getTriangleSVImage(hue)
                                               : view.getCircleSVImage(hue);
        keys.push_back(image.cacheKey());
    }
    // Touch the oldest so the second oldest leaves first.
    EXPECT_EQ(view.getSVImage(0.0f).cacheKey(), keys[0]);
    const int built = fake.pixelCalls;
    view.getSVImage(300.0f / 360.0f);
    EXPECT_EQ(fake.pixelCalls, built + 1);
    EXPECT_EQ(view.getSVImage(0.0f).cacheKey(), keys[0]);
    EXPECT_EQ(view.getSVImage(90.0f / 360.0f).cacheKey(), keys[9]);
    EXPECT_EQ(fake.pixelCalls, built + 1) << "hits convert nothing";
    EXPECT_NE(view.getTriangleSVImage(10.0f / 360.0f).cacheKey(), keys[1]) << "evicted, so built again";
}

TEST_F(ColourPickerCache, ClearingOrANewRevisionBuildsAgain)
{
    const qint64 first = view.getSVImage(0.5f).cacheKey();
    view.clearImageCache();
    const qint64 second = view.getSVImage(0.5f).cacheKey();
    EXPECT_NE(second, first);
    EXPECT_EQ(view.getSVImage(0.5f).cacheKey(), second);
    fake.revision = 7;
    EXPECT_NE(view.getSVImage(0.5f).cacheKey(), second);
}

TEST_F(ColourPickerCache, ACircleHitRestoresItsRawImageForThePick)
{
    // The display conversion darkens every pixel; the pick reads the image
    // before conversion.
    fake.pixels = [](const QByteArray& in) {
        QByteArray out = in;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (i % 4 != 3)
                out[i] = char(uchar(out[i]) / 2);
        }
        return out;
    };
    const QImage shown = view.getCircleSVImage(0.0f);
    EXPECT_LT(qGray(shown.pixel(50, 8)), 140);
    const float top = view.getV(0.5f, 0.08f);
    EXPECT_GT(top, 0.85f);
    view.getCircleSVImage(0.5f);
    view.getCircleSVImage(0.0f);
    EXPECT_FLOAT_EQ(view.getV(0.5f, 0.08f), top);
    EXPECT_GT(view.getS(0.91f, 0.5f), 0.85f);
}

// --- Conversion for display ---

TEST(ColourPickerConversion, ImagesGoToTheSurfaceThroughTheEnginesManager)
{
    EngineColourSpace engine;
    ASSERT_TRUE(engine.valid());
    DrawColorViewImpl view;
    const float hue = 0.0f;
    const QImage plain = view.getSVImage(hue);
    ASSERT_TRUE(engine.installP3Surface());
    const QImage shown = view.getSVImage(hue);
    EXPECT_NE(shown.cacheKey(), plain.cacheKey()) << "a new revision rebuilds";
    EXPECT_EQ(shown.format(), QImage::Format_RGB32);
    // Pure red lies outside what P3 needs to express sRGB red at full
    // strength: the surface form is less saturated.
    const QRgb raw = picker::squareImage(hue).pixel(99, 0);
    const QRgb converted = shown.pixel(99, 0);
    EXPECT_NE(converted, raw);
    const uint surface = engine.manager().toSurfaceColor(uint(qRed(raw)) << 24 | uint(qGreen(raw)) << 16 |
                                                          uint(qBlue(raw)) << 8 | 0xFFu);
    EXPECT_NEAR(qRed(converted), int(surface >> 24), 1);
    EXPECT_NEAR(qGreen(converted), int(surface >> 16 & 0xFF), 1);
    EXPECT_NEAR(qBlue(converted), int(surface >> 8 & 0xFF), 1);
    const QColor single = view.applyColorSpaceToColor(QColor(raw));
    EXPECT_NEAR(single.red(), qRed(converted), 1);
    EXPECT_NEAR(single.green(), qGreen(converted), 1);
    EXPECT_NEAR(single.blue(), qBlue(converted), 1);
}

TEST(ColourPickerConversion, AnAnswerOfTheWrongLengthLeavesTheImageAndStillCaches)
{
    FakeColourSpace fake;
    fake.revision = 3;
    fake.pixels = [](const QByteArray& in) { return in.left(in.size() - 4); };
    ScopedColourSpace scope(&fake);
    DrawColorViewImpl view;
    WarningCapture warnings;
    const QImage image = view.getTriangleSVImage(0.25f);
    EXPECT_EQ(image, picker::triangleImage(0.25f));
    const QStringList lines = warnings.lines().filter(QStringLiteral("[ColorSurface]"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[ColorSurface] color picker batch transform failed")));
    for (const char* field : {"width=150", "height=150", "inputBytes=90000", "outputBytes=89996", "revision=3"})
        EXPECT_TRUE(lines[0].contains(QLatin1String(field))) << lines[0].toStdString();
    EXPECT_EQ(view.getTriangleSVImage(0.25f).cacheKey(), image.cacheKey());
    EXPECT_EQ(fake.pixelCalls, 1);
}

TEST(ColourPickerConversion, ColoursCrossAsRgbaAndComeBackAsArgb)
{
    FakeColourSpace fake;
    uint seen = 0;
    fake.toSurface = [&seen](uint rgba) {
        seen = rgba;
        return 0x44332211u;
    };
    DrawColorViewImpl view;
    const QColor colour(0x11, 0x22, 0x33, 0x44);
    {
        ScopedColourSpace scope(&fake);
        EXPECT_EQ(view.applyColorSpaceToColor(colour), QColor(0x44, 0x33, 0x22, 0x11));
        EXPECT_EQ(seen, 0x11223344u);
        fake.supported = false;
        EXPECT_EQ(view.applyColorSpaceToColor(colour), colour);
    }
    ScopedColourSpace none(nullptr);
    EXPECT_EQ(view.applyColorSpaceToColor(colour), colour);
    EXPECT_EQ(view.getSVImage(0.3f), picker::squareImage(0.3f));
}

TEST(ColourPickerConversion, HueRingColoursStartWithCyanAtTheRight)
{
    ScopedColourSpace none(nullptr);
    DrawColorViewImpl view;
    const QList<QColor> colours = view.getHueRingColors(360);
    ASSERT_EQ(colours.size(), 360);
    const struct {
        int index, hue;
    } cases[] = {{0, 180}, {90, 270}, {180, 0}, {270, 90}, {359, 179}};
    for (const auto& c : cases) {
        EXPECT_EQ(colours[c.index].rgb(), QColor::fromHsv(c.hue, 255, 255).rgb()) << c.index;
    }
    EXPECT_TRUE(view.getHueRingColors(0).isEmpty());
    EXPECT_TRUE(view.getHueRingColors(-4).isEmpty());
    EXPECT_EQ(view.getHueRingColors(4).size(), 4);

    FakeColourSpace fake;
    fake.toSurface = [](uint rgba) { return rgba & 0x00FFFFFFu; }; // drops red
    ScopedColourSpace scope(&fake);
    for (const QColor& c : view.getHueRingColors(12))
        EXPECT_EQ(c.red(), 0) << "every colour passes through the conversion";
}

// --- Marker and pick ---

TEST(ColourCircleMarker, PointsOfKnownColours)
{
    DrawColorViewImpl view;
    const struct {
        float s, v, d;
        double x, y;
    } cases[] = {
        {0.5f, 0.5f, 100.0f, 50.0, 50.0},
        {0.5f, 0.5f, 37.0f, 18.5, 18.5},
        {0.0f, 1.0f, 100.0f, (1.0 - std::sqrt(0.5)) * 50.0, (1.0 - std::sqrt(0.5)) * 50.0},
        {1.0f, 0.0f, 100.0f, (1.0 + std::sqrt(0.5)) * 50.0, (1.0 + std::sqrt(0.5)) * 50.0},
        {1.0f, 0.5f, 100.0f, 100.0, 50.0},
    };
    for (const auto& c : cases) {
        const QPointF p = view.getPoint(c.s, c.v, c.d);
        EXPECT_NEAR(p.x(), c.x, 1e-3) << c.s << "," << c.v;
        EXPECT_NEAR(p.y(), c.y, 1e-3) << c.s << "," << c.v;
    }
}

TEST(ColourCircleMarker, TheMarkerSitsOnThePixelOfItsColour)
{
    ScopedColourSpace none(nullptr);
    DrawColorViewImpl view;
    view.getCircleSVImage(0.6f);
    for (float s = 0.1f; s < 0.95f; s += 0.2f) {
        // Dark pixels hold too few levels to give back their saturation.
        for (float v = 0.3f; v < 0.95f; v += 0.2f) {
            const QPointF p = view.getPoint(s, v, 100.0f);
            EXPECT_NEAR(view.getS(float(p.x()) / 100.0f, float(p.y()) / 100.0f), s, 0.03) << s << "," << v;
            EXPECT_NEAR(view.getV(float(p.x()) / 100.0f, float(p.y()) / 100.0f), v, 0.03) << s << "," << v;
        }
    }
}

TEST(ColourCircleMarker, PicksOutsideTheImageOrBeforeOneReadZero)
{
    DrawColorViewImpl view;
    EXPECT_EQ(view.getS(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(view.getV(0.5f, 0.5f), 0.0f);
    view.getCircleSVImage(0.0f);
    EXPECT_GT(view.getV(0.5f, 0.2f), 0.0f);
    const float outside[][2] = {{1.0f, 0.5f}, {-0.01f, 0.5f}, {0.5f, 1.2f}, {NAN, 0.5f}, {0.5f, INFINITY}};
    for (const auto& p : outside) {
        EXPECT_EQ(view.getS(p[0], p[1]), 0.0f) << p[0] << "," << p[1];
        EXPECT_EQ(view.getV(p[0], p[1]), 0.0f) << p[0] << "," << p[1];
    }
}

TEST(ColourPickerHue, HuesOutsideTheRangeWrapInsteadOfTurningBlack)
{
    ScopedColourSpace none(nullptr);
    DrawColorViewImpl view;
    const QImage wrapped = view.getSVImage(1.5f);
    EXPECT_EQ(wrapped.pixel(99, 0), hsv(0.5f, 0.99f, 1.0f).rgb());
    EXPECT_EQ(view.getSVImage(0.5f).pixel(99, 0), hsv(0.5f, 0.99f, 1.0f).rgb());
    EXPECT_EQ(view.getSVImage(-0.25f).pixel(99, 0), hsv(0.75f, 0.99f, 1.0f).rgb());
}

// --- CMYK ---

TEST(ColourCmyk, OutsideCmykModeQtsFormulaHolds)
{
    DrawColorCMYK cmyk;
    FakeColourSpace rgbMode;
    const struct {
        const char* name;
        OrvColorSpaceManager* manager;
    } variants[] = {{"no manager", nullptr}, {"RGB working space", &rgbMode}};
    const QColor colour(200, 80, 40);
    for (const auto& variant : variants) {
        ScopedColourSpace scope(variant.manager);
        EXPECT_FLOAT_EQ(cmyk.getC(colour), colour.cyanF()) << variant.name;
        EXPECT_FLOAT_EQ(cmyk.getM(colour), colour.magentaF()) << variant.name;
        EXPECT_FLOAT_EQ(cmyk.getY(colour), colour.yellowF()) << variant.name;
        EXPECT_FLOAT_EQ(cmyk.getK(colour), colour.blackF()) << variant.name;
        EXPECT_EQ(cmyk.cmykColor(0, 0, 0, 0).rgba(), qRgba(255, 255, 255, 255)) << variant.name;
        EXPECT_EQ(cmyk.cmykColor(0.2f, 0.4f, 0.6f, 0.1f).rgba(), QColor::fromCmykF(0.2f, 0.4f, 0.6f, 0.1f).rgba())
            << variant.name;
    }
}

TEST(ColourCmyk, InCmykModeTheEnginesProfileAnswers)
{
    EngineColourSpace engine;
    ASSERT_TRUE(engine.valid());
    ::ColorSpaceManager& m = engine.manager();
    ASSERT_TRUE(m.setColorSpace(QString::fromLatin1(::ColorSpaceManager::kCmykName)));
    ASSERT_TRUE(m.isCurrentCmyk());
    DrawColorCMYK cmyk;
    const QColor colour(30, 120, 210);
    const QByteArray percent = m.rgbaToCmykPercent(30, 120, 210, 255);
    ASSERT_EQ(percent.size(), 4);
    EXPECT_FLOAT_EQ(cmyk.getC(colour), float(uchar(percent[0])) / 100.0f);
    EXPECT_FLOAT_EQ(cmyk.getM(colour), float(uchar(percent[1])) / 100.0f);
    EXPECT_FLOAT_EQ(cmyk.getY(colour), float(uchar(percent[2])) / 100.0f);
    EXPECT_FLOAT_EQ(cmyk.getK(colour), float(uchar(percent[3])) / 100.0f);
    // The profile's inks are not Qt's formula.
    const float apart = std::fabs(cmyk.getC(colour) - colour.cyanF()) +
                        std::fabs(cmyk.getM(colour) - colour.magentaF()) +
                        std::fabs(cmyk.getY(colour) - colour.yellowF()) +
                        std::fabs(cmyk.getK(colour) - colour.blackF());
    EXPECT_GT(apart, 0.02f);

    // Fractions become whole percent, halves away from zero, then 0..100.
    const struct {
        float c, m, y, k;
        int pc, pm, py, pk;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0.125f, 0.455f, 0.5f, 1.0f, 13, 46, 50, 100},
        {1.5f, -0.2f, 0.994f, 0.006f, 100, 0, 99, 1},
    };
    for (const auto& c : cases) {
        const QByteArray rgb = m.cmykPercentToRgba(c.pc, c.pm, c.py, c.pk);
        ASSERT_EQ(rgb.size(), 4);
        EXPECT_EQ(cmyk.cmykColor(c.c, c.m, c.y, c.k), QColor(uchar(rgb[0]), uchar(rgb[1]), uchar(rgb[2]), 255))
            << c.c << "," << c.m << "," << c.y << "," << c.k;
    }
}

TEST(ColourCmyk, MalformedEngineAnswersFallBackToQtsFormula)
{
    FakeColourSpace fake;
    fake.cmyk = true;
    ScopedColourSpace scope(&fake);
    DrawColorCMYK cmyk;
    const QColor colour(10, 200, 90);

    fake.cmykPercent = QByteArray("\x0a\x14\x1e", 3);
    EXPECT_FLOAT_EQ(cmyk.getC(colour), colour.cyanF()) << "three bytes";
    fake.cmykPercent = QByteArray("\x0a\x65\x1e\xc8", 4); // 10, 101, 30, 200
    EXPECT_FLOAT_EQ(cmyk.getC(colour), 0.10f);
    EXPECT_FLOAT_EQ(cmyk.getM(colour), colour.magentaF()) << "101 %";
    EXPECT_FLOAT_EQ(cmyk.getY(colour), 0.30f);
    EXPECT_FLOAT_EQ(cmyk.getK(colour), colour.blackF()) << "read unsigned, 200 %";

    fake.rgbFromCmyk.clear();
    EXPECT_EQ(cmyk.cmykColor(0.1f, 0.2f, 0.3f, 0.4f).rgba(), QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f).rgba());
    fake.rgbFromCmyk = QByteArray("\xf0\x80\x10\x00", 4);
    EXPECT_EQ(cmyk.cmykColor(0.1f, 0.2f, 0.3f, 0.4f), QColor(0xf0, 0x80, 0x10, 255)) << "fourth byte ignored";
}

} // namespace

} // namespace colour_picker_test
