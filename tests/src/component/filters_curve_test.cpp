// The tone curve: the spline solver against known values, and the curve
// object's samples and the tables it writes by its name.
#include "component/ChannelData.h"
#include "component/DraftFilterParamModel.h"

#include "main/QmlRegistration.h"
#include "manager/CommonSettingManager.h"

#include "../main/qml_test_util.h"

#include "paint/view/OrvPaintView.h"

#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace filters_curve_test {

namespace {

using orv::app::buildCubicSpline;
using orv::app::ChannelData;
using orv::app::CubicSplineData;
using orv::app::evalCubicSpline;

const uint8_t* curveTable(int channel) { return orv::app::processFilterParams()->curves + channel * 256; }

CubicSplineData natural(std::initializer_list<std::pair<float, float>> knots)
{
    std::vector<float> xs;
    std::vector<float> ys;
    for (const auto& [x, y] : knots) {
        xs.push_back(x);
        ys.push_back(y);
    }
    CubicSplineData s;
    EXPECT_TRUE(buildCubicSpline(&s, xs.data(), ys.data(), int(xs.size()), 1, 0.f, 0.f));
    return s;
}

TEST(CubicSplineTest, NaturalSplineMatchesKnownValues)
{
    const CubicSplineData s = natural({{0, 0}, {128, 192}, {255, 255}});
    EXPECT_NEAR(evalCubicSpline(&s, 64), 108.0945f, 1e-3);
    EXPECT_NEAR(evalCubicSpline(&s, 192), 235.6223f, 1e-3);
    // Natural ends: no curvature at the first and last knot.
    EXPECT_EQ(s.secondDerivative[0], 0.f);
    EXPECT_EQ(s.secondDerivative[2], 0.f);
}

TEST(CubicSplineTest, KnotsAreMetExactlyAndAStraightLineStaysStraight)
{
    const CubicSplineData wavy = natural({{0, 10}, {30, 200}, {31, 5}, {100, 90}, {180, 255}, {255, 0}});
    const float xs[] = {0, 30, 31, 100, 180, 255};
    const float ys[] = {10, 200, 5, 90, 255, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(evalCubicSpline(&wavy, xs[i]), ys[i], 1e-3) << i;

    const CubicSplineData line = natural({{0, 20}, {40, 40}, {100, 70}, {255, 147.5f}});
    for (float x = -20; x <= 280; x += 7.5f)
        ASSERT_NEAR(evalCubicSpline(&line, x), 20 + x / 2, 1e-3) << x;

    // End slopes given: a line whose ends have its own slope stays a line.
    CubicSplineData sloped;
    const float lx[] = {0, 50, 255};
    const float ly[] = {0, 100, 510};
    ASSERT_TRUE(buildCubicSpline(&sloped, lx, ly, 3, 0, 2.f, 2.f));
    for (float x = 0; x <= 255; x += 5)
        ASSERT_NEAR(evalCubicSpline(&sloped, x), 2 * x, 1e-2) << x;
}

TEST(CubicSplineTest, EndSlopesAreHonoured)
{
    CubicSplineData s;
    const float xs[] = {0, 100, 200, 255};
    const float ys[] = {0, 150, 60, 255};
    ASSERT_TRUE(buildCubicSpline(&s, xs, ys, 4, 0, 3.f, -1.f));
    const float h = 0.01f;
    EXPECT_NEAR((evalCubicSpline(&s, h) - evalCubicSpline(&s, 0)) / h, 3.f, 0.05f);
    EXPECT_NEAR((evalCubicSpline(&s, 255) - evalCubicSpline(&s, 255 - h)) / h, -1.f, 0.1f);
}

TEST(CubicSplineTest, BadKnotsAreRefusedAndLeaveTheSplineAsItWas)
{
    CubicSplineData s = natural({{0, 0}, {100, 50}, {255, 255}});
    CubicSplineData before = s;
    const float xs[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float down[] = {0, 50, 40, 255};
    const float same[] = {0, 50, 50, 255};
    const float nan[] = {0, std::nanf(""), 200};
    EXPECT_FALSE(buildCubicSpline(&s, xs, xs, 2, 1, 0, 0));
    EXPECT_FALSE(buildCubicSpline(&s, xs, xs, 17, 1, 0, 0));
    EXPECT_FALSE(buildCubicSpline(&s, down, xs, 4, 1, 0, 0));
    EXPECT_FALSE(buildCubicSpline(&s, same, xs, 4, 1, 0, 0));
    EXPECT_FALSE(buildCubicSpline(&s, nan, xs, 3, 1, 0, 0));
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);

    // Another boundary kind copies the knots and keeps the curvature.
    const float kx[] = {10, 20, 30};
    const float ky[] = {1, 2, 3};
    ASSERT_TRUE(buildCubicSpline(&s, kx, ky, 3, 7, 0, 0));
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.x[2], 30.f);
    EXPECT_EQ(std::memcmp(s.secondDerivative, before.secondDerivative, sizeof s.secondDerivative), 0);
}

QList<QPointF> points(std::initializer_list<QPointF> list) { return QList<QPointF>(list); }

TEST(ChannelDataTest, StartsAsTheIdentityWithoutSamplesOrTables)
{
    ChannelData c;
    EXPECT_EQ(c.ctrlPts(), points({{0, 0}, {255, 255}}));
    EXPECT_TRUE(c.allPts().isEmpty());
    EXPECT_FALSE(c.changed());
    EXPECT_EQ(c.selectedCtrlPtIdx(), -1);
    EXPECT_NEAR(c.getValue(100), 100.f, 1e-3);
    EXPECT_EQ(c.spline().count, 3);
}

struct TableCase {
    const char* name;
    QList<QPointF> ctrlPts;
    bool changed;
    // Expected table entries, index -> value.
    std::vector<std::pair<int, int>> entries;
};

class ChannelTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(ChannelTable, WritesTheRedTableFromItsCurve)
{
    const TableCase& t = GetParam();
    orv::app::DraftFilterParamModel reset;
    ChannelData c;
    c.setObjectName(QStringLiteral("redChannel"));
    c.setCtrlPts(t.ctrlPts);
    c.buildSpline();
    EXPECT_EQ(c.changed(), t.changed);
    EXPECT_EQ(c.allPts().size(), 256);
    for (const auto& [index, value] : t.entries)
        EXPECT_EQ(curveTable(0)[index], value) << "entry " << index;
    // The other channels keep the identity.
    EXPECT_EQ(curveTable(1)[40], 40);
    EXPECT_EQ(curveTable(3)[200], 200);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, ChannelTable,
    ::testing::Values(
        TableCase{"identity", points({{0, 0}, {255, 255}}), false, {{0, 0}, {1, 1}, {77, 77}, {254, 254}, {255, 255}}},
        TableCase{"flat", points({{0, 64}, {255, 64}}), true, {{0, 64}, {128, 64}, {255, 64}}},
        TableCase{"bend", points({{0, 0}, {128, 192}, {255, 255}}), true, {{64, 108}, {128, 192}, {192, 235}}},
        TableCase{"inner ends",
                  points({{32, 10}, {128, 128}, {224, 250}}),
                  true,
                  {{0, 10}, {31, 10}, {32, 10}, {100, 93}, {128, 128}, {224, 250}, {255, 250}}},
        // Overshoots are cut at the table's range.
        TableCase{"undershoot", points({{0, 0}, {20, 250}, {40, 0}, {255, 0}}), true, {{20, 250}, {100, 0}, {150, 0}}},
        TableCase{"overshoot", points({{0, 255}, {20, 5}, {40, 255}, {255, 255}}), true, {{20, 5}, {100, 255}}},
        // Points outside the square are held on its edges, and unsorted
        // points are put in order of x.
        TableCase{"bounded", points({{300, 400}, {-10, -20}}), false, {{0, 0}, {128, 128}, {255, 255}}},
        TableCase{"sorted", points({{255, 255}, {128, 192}, {0, 0}}), true, {{64, 108}, {192, 235}}}),
    [](const ::testing::TestParamInfo<TableCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(ChannelDataTest, SamplesShowTheUnclampedCurveAndHoldTheEndsBeyondThePoints)
{
    ChannelData c;
    c.setCtrlPts(points({{32, 10}, {128, 128}, {224, 250}}));
    c.buildSpline();
    const QList<QPointF> all = c.allPts();
    ASSERT_EQ(all.size(), 256);
    for (int i = 0; i < 32; ++i) {
        ASSERT_FLOAT_EQ(float(all.at(i).x()), float(i));
        ASSERT_NEAR(all.at(i).y(), 10.0, 1e-3) << i;
    }
    EXPECT_NEAR(all.at(255).y(), 250.0, 1e-3);

    c.setCtrlPts(points({{0, 0}, {20, 250}, {40, 0}, {255, 0}}));
    c.buildSpline();
    EXPECT_LT(c.getValue(100), -100.f);
    EXPECT_LT(c.allPts().at(100).y(), -100.0);
}

TEST(ChannelDataTest, ChannelNamesChooseTheTableAndOtherNamesWriteNone)
{
    orv::app::DraftFilterParamModel reset;
    const QList<QPointF> flat = points({{0, 77}, {255, 77}});
    const char* names[] = {"redChannel", "greenChannel", "blueChannel", "rgbChannel"};
    for (int channel = 0; channel < 4; ++channel) {
        ChannelData c;
        c.setObjectName(QString::fromLatin1(names[channel]));
        c.setCtrlPts(flat);
        c.buildSpline();
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(curveTable(other)[10], other <= channel ? 77 : 10) << names[channel] << " " << other;
    }

    auto* settings = orv::app::CommonSettingManager::instance();
    const float* pressBefore = settings->pressValues();
    const std::vector<float> pressValuesBefore(pressBefore, pressBefore + 256);
    orv::app::DraftFilterParamModel resetAgain;
    ChannelData preview;
    preview.setObjectName(QStringLiteral("brushPressureCurvePreview"));
    preview.setCtrlPts(flat);
    preview.buildSpline();
    EXPECT_EQ(preview.allPts().size(), 256);
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(curveTable(channel)[10], 10);
    const float* pressAfter = settings->pressValues();
    EXPECT_EQ(std::vector<float>(pressAfter, pressAfter + 256), pressValuesBefore);
}

TEST(ChannelDataTest, ThePressureCurveWritesThePenTableAsFractions)
{
    auto* settings = orv::app::CommonSettingManager::instance();
    ChannelData c;
    c.setObjectName(QStringLiteral("pressCurves"));
    c.setCtrlPts(points({{0, 0}, {128, 192}, {255, 255}}));
    c.buildSpline();
    const float* table = settings->pressValues();
    EXPECT_NEAR(table[64], c.getValue(64) / 255.f, 1e-6);
    EXPECT_EQ(table[0], 0.f);
    EXPECT_EQ(table[255], 1.f);

    c.setCtrlPts(points({{0, 0}, {255, 255}}));
    c.buildSpline();
    for (int j = 0; j < 256; ++j)
        ASSERT_NEAR(settings->pressValues()[j], j / 255.f, 1e-6) << j;
}

TEST(ChannelDataTest, ASeventeenthPointKeepsTheSixteenPointShape)
{
    ChannelData c;
    QList<QPointF> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.append(QPointF(i * 17, (i % 2) ? 200 : 40));
    c.setCtrlPts(sixteen);
    c.buildSpline();
    const float before = c.getValue(100);
    QList<QPointF> seventeen = sixteen;
    seventeen.append(QPointF(255, 255));
    c.setCtrlPts(seventeen);
    c.buildSpline();
    EXPECT_EQ(c.spline().count, 16);
    EXPECT_EQ(c.getValue(100), before);
    // The table takes the new last point.
    EXPECT_EQ(c.allPts().size(), 256);
}

TEST(ChannelDataTest, InitDataBuildsFromThePointsAsTheyAre)
{
    orv::app::DraftFilterParamModel reset;
    ChannelData c;
    c.setObjectName(QStringLiteral("redChannel"));
    c.setCtrlPts(points({{0, 0}, {128, 192}, {255, 255}}));
    c.initData();
    EXPECT_NEAR(c.getValue(64), 108.0945f, 1e-3);
    // Nothing else: no samples and no table.
    EXPECT_TRUE(c.allPts().isEmpty());
    EXPECT_EQ(curveTable(0)[64], 64);
    // Two points are too few for the solver; the shape stays.
    c.setCtrlPts(points({{0, 50}, {255, 50}}));
    c.initData();
    EXPECT_NEAR(c.getValue(64), 108.0945f, 1e-3);
}

TEST(ChannelDataTest, MappingsBetweenPixelsAndTheSplineSquare)
{
    ChannelData c;
    c.setPadding(10);
    c.setContentWidthPx(255);
    c.setContentHeightPx(148);
    EXPECT_FLOAT_EQ(c.splineY2PtY(300), c.splineY2PtY(255));
    EXPECT_FLOAT_EQ(c.splineY2PtY(255), 10.f);
    EXPECT_FLOAT_EQ(c.splineY2PtY(-5), 158.f);
    EXPECT_FLOAT_EQ(c.ptY2SplineY(10), 255.f);
    EXPECT_FLOAT_EQ(c.ptY2SplineY(158), 0.f);
    EXPECT_FLOAT_EQ(c.ptX2SplineX(10), 0.f);
    EXPECT_FLOAT_EQ(c.ptX2SplineX(265), 255.f);
    EXPECT_FLOAT_EQ(c.ptX2SplineX(-245), -255.f); // unclamped
    EXPECT_FLOAT_EQ(c.splineX2PtX(127.5f), 137.5f);
}

TEST(ChannelDataTest, DegenerateInputNeitherCrashesNorWritesNonsense)
{
    orv::app::DraftFilterParamModel reset;
    ChannelData c;
    c.setObjectName(QStringLiteral("blueChannel"));
    // Too few points: nothing is rebuilt.
    c.setCtrlPts(points({{10, 10}}));
    c.buildSpline();
    EXPECT_TRUE(c.allPts().isEmpty());
    EXPECT_EQ(curveTable(2)[5], 5);
    // Points that are not numbers are dropped; an empty drawing area has
    // no columns, while the table is still written.
    c.setCtrlPts(points({{0, 30}, {std::nan(""), 5}, {255, 30}}));
    EXPECT_EQ(c.ctrlPts().size(), 2);
    c.setContentWidthPx(0);
    c.buildSpline();
    EXPECT_TRUE(c.allPts().isEmpty());
    EXPECT_EQ(curveTable(2)[5], 30);
    // Two points on one x: the previous shape stays, the ends are taken.
    c.setContentWidthPx(255);
    c.setCtrlPts(points({{100, 0}, {100, 255}}));
    c.buildSpline();
    EXPECT_EQ(curveTable(2)[0], 0);
    EXPECT_EQ(curveTable(2)[255], 255);
}

TEST(ChannelDataTest, ScreensEditThePointsFromQml)
{
    static std::once_flag once;
    std::call_once(once, [] { orv::app::registerQmlTypes(); });
    orv::app::DraftFilterParamModel reset;
    QQmlEngine engine;
    QString errors;
    auto root = orv::test::createQml(engine, R"(
        import QtQml
        import orvina 1.0
        ChannelData {
            objectName: "greenChannel"
            padding: 0
            contentWidthPx: 255
            contentHeightPx: 148
            property int notified: 0
            onAllPtsChanged: notified++
            function bend() {
                var pts = ctrlPts
                pts.splice(1, 0, Qt.point(128, 192))
                ctrlPts = pts
                buildSpline()
                return [ctrlPts.length, ctrlPts[1].y, allPts.length]
            }
        }
    )", &errors);
    ASSERT_TRUE(root) << errors.toStdString();
    EXPECT_EQ(orv::test::callQml(root.get(), "bend").toList(), (QVariantList{3, 192, 256}));
    EXPECT_EQ(root->property("notified").toInt(), 1);
    EXPECT_EQ(curveTable(1)[64], 108);
}

} // namespace

} // namespace filters_curve_test
