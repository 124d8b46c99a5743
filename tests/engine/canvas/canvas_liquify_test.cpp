#include "BrushModel.pb.h"
#include "GLCapabilities.h"
#include "OrvPath.h"
#include "canvas_test_support.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace orv {
namespace {

constexpr int kLiquifySide = 32;

// A red stripe over columns 14..17.
std::array<int, 4> stripe(int x, int)
{
    return x >= 14 && x <= 17 ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{};
}

class CanvasLiquifyTest : public test::CanvasGLTest {
protected:
    void SetUp() override
    {
        CanvasGLTest::SetUp();
        probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
        view->init(kLiquifySide, kLiquifySide, kLiquifySide, kLiquifySide, 0, 0);
        auto texture = makeTexture(kLiquifySide, kLiquifySide, stripe);
        picture = makeCanvas(kLiquifySide, kLiquifySide);
        view->setImageFit(kLiquifySide, kLiquifySide, false);
        PlacedDraw d;
        d.texture = texture.get();
        picture->drawTexturePlaced(d);
        target = makeCanvas(kLiquifySide, kLiquifySide, RGBA16F);
        source = makeCanvas(kLiquifySide, kLiquifySide, RGBA16F);
        target->clear();
        source->clear();
    }

    OrvRect stroke(int brushType, float width, float x0, float x1, float y)
    {
        Brush brush;
        brush.set_width(width);
        brush.set_smearstrength(1);
        OrvPath path;
        path.seed(1, false, 38);
        path.setStartPoint(x0, y, 100, 0, 1, 0, -1.0f);
        path.addPoint(x1, y, 0, 0, 100, 0, -1.0f);
        StrokeArgs args;
        args.sourceCanvas = source.get();
        args.path = &path;
        args.brush = &brush;
        args.brushType = brushType;
        args.liquifyVersion = 4;
        return target->drawStroke(args, {});
    }

    // Red-weighted mean column of a canvas row after drawing the picture
    // through the map.
    float stripeCentre(int row)
    {
        auto out = makeCanvas(kLiquifySide, kLiquifySide);
        out->clear();
        EXPECT_TRUE(out->texture->bindFbo(0, 0));
        WarpedDraw d;
        d.matrix = view->getCanvasMvp();
        d.vertices = view->canvasVertices();
        d.texcoords = view->canvasTexcoords();
        d.premultiplied = true;
        d.liquifyMap = target.get();
        picture->drawCanvasWarped(d);
        float sum = 0, weighted = 0;
        for (int x = 0; x < kLiquifySide; ++x) {
            const float red = float(at(*out, x, row)[0]);
            sum += red;
            weighted += red * float(x);
        }
        return sum > 0 ? weighted / sum : -1;
    }

    std::unique_ptr<OrvCanvas> picture, target, source;
};

TEST_F(CanvasLiquifyTest, PushMovesThePictureAlongTheDragAndRestoreBringsItBack)
{
    EXPECT_NEAR(stripeCentre(16), 15.5f, 0.3f);
    const OrvRect dirty = stroke(2, 16, 6, 22, 16);
    EXPECT_EQ(dirty.left, 0) << "clipped to the canvas";
    EXPECT_GE(dirty.right, 22 + 8);
    EXPECT_LE(dirty.top, 16 - 8);
    EXPECT_GE(dirty.bottom, 16 + 8);
    EXPECT_GT(stripeCentre(16), 17.0f) << "pushed to the right";
    EXPECT_NEAR(stripeCentre(29), 15.5f, 0.3f) << "outside the radius";
    stroke(7, 24, 0, 31, 16);
    EXPECT_NEAR(stripeCentre(16), 15.5f, 0.3f);
}

TEST_F(CanvasLiquifyTest, OnePointRendersNothingAndMarksItsPointRendered)
{
    Brush brush;
    brush.set_width(10);
    brush.set_smearstrength(1);
    OrvPath path;
    path.seed(1, false, 38);
    path.setStartPoint(10, 10, 100, 0, 1, 0, -1.0f);
    StrokeArgs args;
    args.sourceCanvas = source.get();
    args.path = &path;
    args.brush = &brush;
    args.brushType = 2;
    args.liquifyVersion = 4;
    EXPECT_TRUE(target->drawStroke(args, {}).isEmpty());
    EXPECT_EQ(path.firstUnrendered(true), 1);
    EXPECT_NEAR(stripeCentre(10), 15.5f, 0.3f);
}

struct MapPassCase {
    const char* name;
    int pass; // 0 reset, 1 relax
    float value;
    int expectedRed;
};

TEST_F(CanvasLiquifyTest, WholeMapPassesScaleTheDisplacements)
{
    // Red 128 stands for a displacement of about 0.5.
    const MapPassCase cases[] = {{"reset replaces", 0, 1.0f, 0}, {"reset keeps 30%", 0, 0.3f, 38},
                                 {"relax halves", 1, 0.5f, 64}};
    for (const MapPassCase& c : cases) {
        SCOPED_TRACE(c.name);
        target->fillColor(0xFF800000u);
        if (c.pass == 0)
            target->resetLiquifyMap(4, c.value);
        else
            target->relaxLiquifyMap(c.value, *source, 4);
        EXPECT_TRUE(test::nearBytes(at(*target, 5, 9), {c.expectedRed, 0, 0, 255}, 2));
        EXPECT_FALSE(QOpenGLContext::currentContext()->functions()->glIsEnabled(GL_BLEND));
    }
    EXPECT_TRUE(test::nearBytes(at(*source, 5, 9), {0, 0, 0, 0}, 0)) << "scratch cleared";
}

} // namespace
} // namespace orv
