// Where the renderer starts again after a taper pass: back to the first
// point whose taper changed, never past points it has not drawn yet.
#include "OrvPath.h"
#include "path_test_util.h"

#include <gtest/gtest.h>

namespace {

using orv::test::straightStrokeOfInputs;

TEST(TaperRestart, PointsNotDrawnYetAreNeverSkipped)
{
    // Tapers written twice with no drawing in between: the second pass must
    // not move the renderer past the points it has still to draw.
    for (bool dual : {false, true}) {
        SCOPED_TRACE(dual ? "dual state" : "main state");
        OrvPath path;
        straightStrokeOfInputs(path, 10);
        path.selectBrushState(!dual);
        path.applyTaper({0, 2, true, false, false});
        path.addPoint(110, 0, 0, 0, 100, 0, -1);
        path.addPoint(120, 0, 0, 0, 100, 0, -1);
        path.applyTaper({0, 2, true, false, false});
        EXPECT_GT(path.brushState(!dual).restartIndex, 0);
        EXPECT_EQ(path.firstUnrendered(!dual), 0);
    }
}

TEST(TaperRestart, DrawnPointsAreDrawnAgainFromTheRestartIndex)
{
    OrvPath path;
    straightStrokeOfInputs(path, 10);
    path.applyTaper({0, 2, true, false, false});
    path.setFirstUnrendered(path.publishedCount());
    path.addPoint(110, 0, 0, 0, 100, 0, -1);
    path.setFirstUnrendered(path.publishedCount());
    path.applyTaper({0, 2, true, false, false});
    EXPECT_EQ(path.firstUnrendered(true), path.brushState(true).restartIndex);
    EXPECT_EQ(path.firstUnrendered(true), 80);
}

} // namespace
