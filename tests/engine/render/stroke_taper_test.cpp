#include "OrvPath.h"
#include "path_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using orv::test::straightStrokeOfInputs;

std::vector<float> mainTapers(const OrvPath& path)
{
    std::vector<float> out;
    for (int i = 0; i < path.publishedCount(); ++i)
        out.push_back(path.point(i).mainTaper);
    return out;
}

TEST(Taper, RampsUpAtTheStartAndDownAtTheEnd)
{
    OrvPath path;
    straightStrokeOfInputs(path, 20);
    path.applyTaper({3, 2, true, false, false});
    const std::vector<float> t = mainTapers(path);
    ASSERT_EQ(t.size(), 200u);
    EXPECT_EQ(t[0], 0.0f);
    for (std::size_t i = 1; i < 30; ++i)
        EXPECT_GE(t[i], t[i - 1]) << i;
    EXPECT_NEAR(t[29], 1.0f, 0.1f);
    for (std::size_t i = 30; i < 180; ++i)
        EXPECT_EQ(t[i], 1.0f) << i;
    for (std::size_t i = 181; i < 200; ++i)
        EXPECT_LE(t[i], t[i - 1]) << i;
    EXPECT_EQ(t[199], 0.0f);
    EXPECT_EQ(path.brushState(true).tailStart, 180);
    EXPECT_EQ(path.brushState(true).tailLength, 20);
    // The dual state's tapers are untouched.
    EXPECT_EQ(path.point(0).assistTaper, 1.0f);
}

TEST(Taper, AGrowingStrokeRestoresItsOldTail)
{
    OrvPath path;
    straightStrokeOfInputs(path, 10);
    path.applyTaper({0, 2, true, false, false});
    EXPECT_LT(path.point(95).mainTaper, 1.0f);
    path.addPoint(200, 0, 0, 0, 100, 0, -1);
    path.addPoint(300, 0, 0, 0, 100, 0, -1);
    path.applyTaper({0, 2, true, false, false});
    EXPECT_EQ(path.point(95).mainTaper, 1.0f);
    EXPECT_LT(path.point(path.publishedCount() - 1).mainTaper, 0.1f);
}

TEST(Taper, RenderingRestartsWhereTapersChanged)
{
    OrvPath path;
    straightStrokeOfInputs(path, 10);
    path.setFirstUnrendered(100);
    path.applyTaper({0, 2, true, false, false});
    EXPECT_EQ(path.firstUnrendered(true), 0) << "no tail was written before";
    path.setFirstUnrendered(100);
    path.addPoint(110, 0, 0, 0, 100, 0, -1);
    path.addPoint(120, 0, 0, 0, 100, 0, -1);
    path.applyTaper({0, 2, true, false, false});
    EXPECT_EQ(path.firstUnrendered(true), 80) << "from the start of the old tail";
    EXPECT_EQ(path.brushState(true).tailStart, 100);
}

TEST(Taper, WithoutTheSwitchesTheTailStaysFull)
{
    OrvPath path;
    straightStrokeOfInputs(path, 10);
    path.applyTaper({0, 3, false, false, false});
    for (float t : mainTapers(path))
        EXPECT_EQ(t, 1.0f);
}

TEST(Taper, TwoInputPointsTakeTheCompressedRamp)
{
    OrvPath path;
    straightStrokeOfInputs(path, 2);
    path.applyTaper({3, 3, true, false, false});
    const std::vector<float> t = mainTapers(path);
    ASSERT_EQ(t.size(), 20u);
    for (float v : t) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_LT(t[19], t[9]);
}

TEST(Taper, SelectedStateOnly)
{
    OrvPath path;
    straightStrokeOfInputs(path, 20);
    path.selectBrushState(false);
    path.applyTaper({3, 3, true, false, false});
    EXPECT_EQ(path.point(0).mainTaper, 1.0f);
    EXPECT_EQ(path.point(0).assistTaper, 0.0f);
}

TEST(Taper, NonsenseCountsGiveFiniteTapers)
{
    OrvPath path;
    straightStrokeOfInputs(path, 4);
    path.applyTaper({std::nanf(""), -5, true, true, true});
    for (float t : mainTapers(path))
        EXPECT_TRUE(std::isfinite(t) && t >= 0.0f && t <= 1.0f) << t;
}

TEST(PreviewTaper, RampsBothEndsAndRefusesOverlappingFractions)
{
    OrvPath path;
    straightStrokeOfInputs(path, 6);
    path.applyPreviewTaper({true, 0.5f, 0.5f, 1.0f / 3.0f, 1.0f / 3.0f});
    std::vector<float> t = mainTapers(path);
    EXPECT_LT(t.front(), 0.3f);
    EXPECT_EQ(t[30], 1.0f);
    EXPECT_LT(t.back(), 0.2f);

    straightStrokeOfInputs(path, 6);
    path.applyPreviewTaper({true, 0.7f, 0.7f, 1.0f, 1.0f});
    for (float v : mainTapers(path))
        EXPECT_EQ(v, 1.0f);
}

} // namespace
