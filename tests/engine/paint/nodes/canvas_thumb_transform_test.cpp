#include "CanvasThumbTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CanvasThumbTransform fitted(int w, int h, float canvasW, float canvasH)
{
    CanvasThumbTransform t;
    t.setCanvasSize(canvasW, canvasH);
    t.setNodeSize(w, h);
    t.fit(3);
    return t;
}

void expectNear(const QPointF& actual, const QPointF& expected, double tolerance = 1e-3)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST(CanvasThumbTransform, FitShrinksIntoNinetyPercentButNeverEnlarges)
{
    struct Case {
        float canvasW, canvasH, zoom;
    } cases[] = {{2000, 1000, 0.09f}, {100, 100, 1.0f}, {400, 100, 0.45f}, {100, 400, 0.3375f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvasW << "x" << c.canvasH);
        const CanvasThumbTransform t = fitted(200, 150, c.canvasW, c.canvasH);
        EXPECT_NEAR(t.scale(), c.zoom, 1e-5);
        EXPECT_NEAR(t.rotationDegrees(), 0.0f, 1e-4);
        // Centred: the canvas centre on the node centre.
        expectNear(t.canvasToNode({c.canvasW / 2, c.canvasH / 2}), {100, 75});
    }
}

TEST(CanvasThumbTransform, NodeWithoutSizeDoesNotFit)
{
    CanvasThumbTransform t;
    t.setCanvasSize(2000, 1000);
    EXPECT_FALSE(t.fit(3));
    EXPECT_NEAR(t.scale(), 1.0f, 1e-6);
}

TEST(CanvasThumbTransform, RotationSurvivesFitModeOneAndModeZeroUndoesIt)
{
    CanvasThumbTransform t = fitted(200, 150, 2000, 1000);
    t.setRotationDegrees(30);
    EXPECT_NEAR(t.rotationDegrees(), 30.0f, 1e-3);
    t.setScale(0.5f);
    t.fit(1);
    EXPECT_NEAR(t.rotationDegrees(), 30.0f, 1e-3);
    EXPECT_NEAR(t.scale(), 0.09f, 1e-5); // mode 1 fits again
    t.setScale(0.5f);
    t.fit(0);
    EXPECT_NEAR(t.rotationDegrees(), 0.0f, 1e-3);
    EXPECT_NEAR(t.scale(), 0.5f, 1e-5); // mode 0 keeps the zoom
}

TEST(CanvasThumbTransform, PositiveRotationTurnsThePictureClockwiseOnScreen)
{
    CanvasThumbTransform t = fitted(100, 100, 50, 50);
    t.setRotationDegrees(90);
    // The middle of the right edge goes below the centre.
    expectNear(t.canvasToNode({50, 25}), {50, 75});
}

TEST(CanvasThumbTransform, ScaleIsClampedAndKeepsTheCentre)
{
    CanvasThumbTransform t = fitted(100, 100, 50, 50);
    t.setScale(1000.0f);
    EXPECT_NEAR(t.scale(), 100.0f, 1e-3);
    t.setScale(0.0f);
    EXPECT_NEAR(t.scale(), 0.01f, 1e-6);
    expectNear(t.canvasToNode({25, 25}), {50, 50});
}

TEST(CanvasThumbTransform, PanStopsOnceTheCanvasLeftTheNodeOnThatSide)
{
    CanvasThumbTransform t = fitted(100, 100, 50, 50);
    t.pan(10, 5);
    expectNear(t.canvasToNode({0, 0}), {35, 30});
    t.pan(200, 0); // now entirely right of the node
    const QPointF away = t.canvasToNode({0, 0});
    t.pan(30, 0);
    expectNear(t.canvasToNode({0, 0}), away);
    t.pan(-30, 0); // back towards the node is allowed
    expectNear(t.canvasToNode({0, 0}), away - QPointF(30, 0));
    t.pan(0, 200); // entirely below
    const QPointF below = t.canvasToNode({0, 0});
    t.pan(0, 10);
    expectNear(t.canvasToNode({0, 0}), below);
}

TEST(CanvasThumbTransform, ZoomAboutKeepsThePointUnderThePivot)
{
    CanvasThumbTransform t = fitted(100, 100, 50, 50);
    const QPointF under = t.nodeToCanvas({40, 30});
    t.zoomAbout(40, 30, 1.2f);
    EXPECT_NEAR(t.scale(), 1.2f, 1e-5);
    expectNear(t.canvasToNode(under), {40, 30});
    // Outside the canvas the pivot is the nearest canvas point.
    const QPointF corner = t.canvasToNode({0, 0});
    t.zoomAbout(float(corner.x()) - 20, float(corner.y()) - 20, 0.5f);
    expectNear(t.canvasToNode({0, 0}), corner);
}

TEST(CanvasThumbTransform, PinchMovesWithTheMidpointThenZooms)
{
    CanvasThumbTransform t = fitted(100, 100, 50, 50);
    t.zoomAbout(50, 50, 2.0f, 6, -4);
    // Moved by (6, -4) node pixels, then doubled about the pivot, the move
    // with it.
    expectNear(t.canvasToNode({25, 25}), {62, 42});
    expectNear(t.canvasToNode({35, 25}), {82, 42});
}

TEST(CanvasThumbTransform, CanvasZoomIsTheMappedWidthOverTheCanvasWidth)
{
    CanvasThumbTransform t = fitted(200, 150, 2000, 1000);
    t.setRotationDegrees(45);
    EXPECT_NEAR(t.canvasZoom(), 0.09f, 1e-5);
}

} // namespace
