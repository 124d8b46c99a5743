// Where the self-test samples its grab and which colours pass.
#include "main/QmlLoadSelfTest.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using orv::app::selfTestColoursRight;
using orv::app::selfTestCompositionRight;
using orv::app::selfTestSamplePoints;

struct SampleCase {
    int width;
    QPoint page;
    QPoint overlay;
};

class SelfTestSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SelfTestSampling, ScalesFromTheFixtureAndRoundsHalvesAwayFromZero)
{
    const SampleCase c = GetParam();
    const auto points = selfTestSamplePoints(c.width);
    EXPECT_EQ(points.page, c.page);
    EXPECT_EQ(points.overlay, c.overlay);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, SelfTestSampling,
    ::testing::Values(SampleCase{640, {40, 40}, {550, 40}},  // 100 %
                      SampleCase{960, {60, 60}, {825, 60}},  // 150 %
                      SampleCase{800, {50, 50}, {688, 50}},  // 125 %: b = 687.5
                      SampleCase{1280, {80, 80}, {1100, 80}}, // 200 %
                      SampleCase{24, {2, 2}, {21, 2}},        // a = 1.5, b = 20.625
                      SampleCase{8, {1, 1}, {7, 1}},          // a = 0.5, b = 6.875
                      SampleCase{32, {2, 2}, {28, 2}},        // b = 27.5
                      SampleCase{672, {42, 42}, {578, 42}},   // b = 577.5
                      SampleCase{648, {41, 41}, {557, 41}}));  // a = 40.5, b = 556.875

struct ColourCase {
    const char* name;
    QColor page;
    QColor overlay;
    bool right;
};

class SelfTestColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(SelfTestColours, NeedARedPageAndAGreenOverlay)
{
    const ColourCase c = GetParam();
    EXPECT_EQ(selfTestColoursRight(c.page, c.overlay), c.right) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, SelfTestColours,
    ::testing::Values(ColourCase{"pure", QColor(255, 0, 0), QColor(0, 255, 0), true},
                      ColourCase{"at the limits", QColor(221, 39, 255), QColor(39, 221, 255), true},
                      ColourCase{"page red too weak", QColor(220, 0, 0), QColor(0, 255, 0), false},
                      ColourCase{"page too green", QColor(255, 40, 0), QColor(0, 255, 0), false},
                      ColourCase{"overlay green too weak", QColor(255, 0, 0), QColor(0, 220, 0), false},
                      ColourCase{"overlay too red", QColor(255, 0, 0), QColor(40, 255, 0), false},
                      ColourCase{"swapped", QColor(0, 255, 0), QColor(255, 0, 0), false},
                      ColourCase{"white page", QColor(255, 255, 255), QColor(0, 255, 0), false},
                      ColourCase{"black", QColor(0, 0, 0), QColor(0, 0, 0), false}),
    [](const ::testing::TestParamInfo<ColourCase>& info) { return std::to_string(info.index); });

// A grab of the fixture at the given scale: the page in one colour, the
// 100-by-100 square at (500, 0) in another.
QImage grab(double scale, const QColor& page, const QColor& overlay)
{
    QImage image(int(640 * scale), int(480 * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(page);
    QPainter painter(&image);
    painter.fillRect(QRectF(500 * scale, 0, 100 * scale, 100 * scale), overlay);
    return image;
}

// Images are made when the case runs, after the application exists.
struct GrabCase {
    const char* name;
    QImage (*make)();
    bool right;
};

class SelfTestComposition : public ::testing::TestWithParam<GrabCase> {};

TEST_P(SelfTestComposition, ReadsTheSamplePointsOfTheGrab)
{
    const GrabCase& c = GetParam();
    EXPECT_EQ(selfTestCompositionRight(c.make()), c.right) << c.name;
}

const QColor kGreen(0, 255, 0);

INSTANTIATE_TEST_SUITE_P(
    Grabs, SelfTestComposition,
    ::testing::Values(
        GrabCase{"red page, green square", [] { return grab(1.0, Qt::red, kGreen); }, true},
        GrabCase{"at 150 %", [] { return grab(1.5, Qt::red, kGreen); }, true},
        GrabCase{"at 125 %", [] { return grab(1.25, Qt::red, kGreen); }, true},
        GrabCase{"page not drawn", [] { return grab(1.0, Qt::white, kGreen); }, false},
        GrabCase{"square not drawn", [] { return grab(1.0, Qt::red, Qt::red); }, false},
        GrabCase{"all black", [] { return grab(1.0, Qt::black, Qt::black); }, false},
        GrabCase{"square over the page sample",
                 [] {
                     QImage image = grab(1.0, Qt::red, Qt::red);
                     QPainter(&image).fillRect(0, 0, 100, 100, kGreen);
                     return image;
                 },
                 false},
        GrabCase{"too short for the sample row",
                 [] {
                     QImage image(640, 20, QImage::Format_RGB32);
                     image.fill(Qt::red);
                     return image;
                 },
                 false},
        GrabCase{"null", [] { return QImage(); }, false}),
    [](const ::testing::TestParamInfo<GrabCase>& info) { return std::to_string(info.index); });

} // namespace
