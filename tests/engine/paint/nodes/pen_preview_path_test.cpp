#include "OrvBrushPreview.h"

#include "BrushModel.pb.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PenPreviewPath, PreviewSizeIsTheRectRoundedUpPlusOne)
{
    EXPECT_EQ(OrvBrushPreview::previewSizeFor(QRectF(3, 4, 199.2, 59.6)), QSize(201, 61));
    EXPECT_EQ(OrvBrushPreview::previewSizeFor(QRectF(0, 0, 100, 40)), QSize(101, 41));
}

TEST(PenPreviewPath, WideBrushesShrinkToAThirdOfTheHeight)
{
    struct Case {
        float width, maxWidth;
        int height;
        float scale;
    } cases[] = {{100, 500, 60, 0.21f}, {500, 100, 60, 0.21f}, {20, 500, 60, 1.0f}, {21, 500, 60, 1.0f}};
    for (const Case& c : cases) {
        Brush brush;
        brush.set_width(c.width);
        brush.set_maxwidth(c.maxWidth);
        EXPECT_NEAR(OrvBrushPreview::sizeScaleFor(brush, c.height), c.scale, 1e-5) << c.width << " " << c.maxWidth;
    }
}

struct PathExtent {
    float minX, maxX, minY, maxY;
    float firstPressure, middlePressure, lastPressure;
};

PathExtent extentOf(int w, int h, bool leaf)
{
    OrvPath path;
    path.seed(1, false, 38);
    OrvBrushPreview::fillPath(path, w, h, leaf);
    PathExtent e{1e9f, -1e9f, 1e9f, -1e9f, 0, 0, 0};
    const int n = path.pointCount();
    EXPECT_GT(n, 60);
    float middleDistance = 1e9f;
    for (int i = 0; i < n; ++i) {
        const OrvPoint& p = path.point(i);
        e.minX = std::min(e.minX, p.x);
        e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxY = std::max(e.maxY, p.y);
        if (std::abs(p.x - w / 2.0f) < middleDistance) {
            middleDistance = std::abs(p.x - w / 2.0f);
            e.middlePressure = p.pressure;
        }
    }
    e.firstPressure = path.point(0).pressure;
    e.lastPressure = path.point(n - 1).pressure;
    return e;
}

TEST(PenPreviewPath, WaveSpansTheWidthInsideTheMarginsWithItsAmplitude)
{
    // 201 x 61: margin 20.1, amplitude min(0.1 x 160.8, 0.16 x 61) = 9.76.
    const PathExtent e = extentOf(201, 61, false);
    EXPECT_NEAR(e.minX, 20.1f, 0.5f);
    EXPECT_NEAR(e.maxX, 180.9f, 0.5f);
    EXPECT_NEAR(e.minY, 30.5f - 9.76f, 0.6f);
    EXPECT_NEAR(e.maxY, 30.5f + 9.76f, 0.6f);
    EXPECT_NEAR(e.firstPressure, 20.0f, 0.5f);
    EXPECT_NEAR(e.middlePressure, 100.0f, 0.5f);
    EXPECT_NEAR(e.lastPressure, 20.0f, 0.5f);
}

TEST(PenPreviewPath, LeafLayoutUsesTheWideAmplitudeAndTheRamp)
{
    // Amplitude 101 x 12 / 41 = 29.6 about the centre line 20.5, over 1.16
    // periods from -0.08.
    const PathExtent e = extentOf(101, 41, true);
    EXPECT_NEAR(e.maxY, 20.5f + 29.56f, 1.0f);
    EXPECT_NEAR(e.minY, 20.5f - 29.56f, 1.0f);
    EXPECT_NEAR(e.firstPressure, 20.0f, 0.5f);
    EXPECT_NEAR(e.middlePressure, 100.0f, 0.5f);
    EXPECT_NEAR(e.lastPressure, 24.0f, 0.5f); // 4 x (60 - 59) + 20
}

} // namespace
