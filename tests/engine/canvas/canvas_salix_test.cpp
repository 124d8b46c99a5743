#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "GLCapabilities.h"
#include "OrvCanvasSalix.h"
#include "OrvPath.h"
#include "canvas_test_support.h"
#include "stroke_test_brush.h"

#include <QOpenGLContext>
#include <cmath>
#include <vector>

namespace orv {
namespace {

constexpr int kSalixSide = 32;

struct Pt {
    float x, y;
};

// Five points of a star drawn in one closed line: its centre pentagon is
// enclosed twice.
std::vector<Pt> pentagram()
{
    std::vector<Pt> pts;
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        pts.push_back({float(16 + 14 * std::cos(a)), float(16 + 14 * std::sin(a))});
    }
    return pts;
}

void fillPath(OrvPath& path, const std::vector<Pt>& pts)
{
    path.seed(3, false, 38);
    for (const Pt& p : pts)
        path.appendPoint(p.x, p.y, 100.0f, 0, 0, -1.0f);
}

class CanvasSalixTest : public test::CanvasGLTest {
protected:
    void SetUp() override
    {
        CanvasGLTest::SetUp();
        probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
        view->init(kSalixSide, kSalixSide, kSalixSide, kSalixSide, 0, 0);
        target = makeCanvas(kSalixSide, kSalixSide);
        outline = makeCanvas(kSalixSide, kSalixSide);
        target->clear();
        outline->clear();
        brush = test::roundBrush(4);
        brush.set_nousestroke(true);
        *brush.mutable_strokebrush() = test::roundBrush(2);
        brush.mutable_strokebrush()->set_isvisible(true);
    }

    OrvRect draw(OrvPath& path, int lineType, const MirrorInfo* mirror = nullptr)
    {
        SalixLeafParams p;
        p.lineType = lineType;
        p.brush = &brush;
        p.path = &path;
        p.strokeBrush = &brush.strokebrush();
        p.outlineCanvas = outline.get();
        p.mirror = mirror;
        return target->drawMirroredStroke(p, {});
    }

    int alpha(OrvCanvas& c, int x, int y) { return at(c, x, y)[3]; }
    // The square drawn at once and as its points arrive fills the same pixels.
    void checkSquareFill();

    std::unique_ptr<OrvCanvas> target, outline;
    Brush brush;
};

TEST_F(CanvasSalixTest, EvenOddFillLeavesDoublyEnclosedCentreEmpty)
{
    OrvPath path;
    fillPath(path, pentagram());
    const OrvRect rect = draw(path, kSalixLeaf);
    EXPECT_EQ(alpha(*target, 16, 16), 0) << "centre is enclosed twice";
    EXPECT_EQ(alpha(*target, 16, 4), 255) << "top arm";
    EXPECT_EQ(alpha(*target, 1, 1), 0);
    EXPECT_EQ(alpha(*target, 30, 30), 0);
    EXPECT_LE(rect.left, 3.0f);
    EXPECT_GE(rect.right, 29.0f);
    EXPECT_LE(rect.top, 2.0f);
}

// A solid leaf fills everything its outline encloses, whether the fill is
// written through framebuffer fetch or accumulated in the outline canvas.
TEST_F(CanvasSalixTest, SolidFillCoversTheWholeStarOnBothRoutes)
{
    for (bool fetch : {true, false}) {
        SCOPED_TRACE(fetch);
        test::DriverFlagsOverride flags(fetch, false, false);
        target->clear();
        outline->clear();
        OrvPath path;
        fillPath(path, pentagram());
        draw(path, kSalixLeafSolid);
        EXPECT_EQ(alpha(*target, 16, 16), 255);
        EXPECT_EQ(alpha(*target, 16, 4), 255);
        EXPECT_EQ(alpha(*target, 1, 1), 0);
        EXPECT_EQ(alpha(*target, 30, 30), 0);
    }
}

TEST_F(CanvasSalixTest, SquareLeafFillsInsideOnlyAndKeepsItAcrossCalls)
{
    for (bool outlined : {false, true}) {
        SCOPED_TRACE(outlined);
        brush.set_nousestroke(!outlined);
        target->clear();
        checkSquareFill();
    }
}

void CanvasSalixTest::checkSquareFill()
{
    OrvPath whole;
    fillPath(whole, {{4, 4}, {28, 4}, {28, 28}, {4, 28}});
    draw(whole, kSalixLeaf);
    const QImage once = test::readTextureRows(*target->texture);
    // The same leaf drawn as its points arrive.
    target->clear();
    OrvPath growing;
    growing.seed(3, false, 38);
    for (Pt p : {Pt{4, 4}, Pt{28, 4}, Pt{28, 28}, Pt{4, 28}}) {
        growing.appendPoint(p.x, p.y, 100.0f, 0, 0, -1.0f);
        draw(growing, kSalixLeaf);
    }
    const QImage incremental = test::readTextureRows(*target->texture);
    for (int y = 0; y < kSalixSide; ++y)
        for (int x = 0; x < kSalixSide; ++x) {
            const bool inside = x >= 4 && x < 28 && y >= 4 && y < 28;
            ASSERT_EQ(test::bytesAt(once, x, kSalixSide - 1 - y)[3], inside ? 255 : 0) << x << "," << y;
            ASSERT_EQ(test::bytesAt(incremental, x, kSalixSide - 1 - y)[3], inside ? 255 : 0) << x << "," << y;
        }
}

TEST_F(CanvasSalixTest, OutlineIsStrokedUnlessTheBrushSaysNot)
{
    for (bool noStroke : {true, false}) {
        SCOPED_TRACE(noStroke);
        brush.set_nousestroke(noStroke);
        target->clear();
        outline->clear();
        OrvPath path;
        // The outline brush stamps at the path's points, so they come close.
        std::vector<Pt> square;
        for (int i = 0; i < 12; ++i)
            square.push_back({4.0f + 2 * i, 4});
        for (int i = 0; i < 12; ++i)
            square.push_back({28, 4.0f + 2 * i});
        for (int i = 0; i < 12; ++i)
            square.push_back({28.0f - 2 * i, 28});
        fillPath(path, square);
        draw(path, kSalixLeaf);
        EXPECT_EQ(alpha(*target, 16, 16), 255);
        // On the top edge, between two points.
        EXPECT_EQ(alpha(*outline, 16, 4) > 0, !noStroke);
        EXPECT_EQ(alpha(*outline, 16, 16), 0);
    }
}

TEST_F(CanvasSalixTest, DaturaMirrorFillsEverySixCopies)
{
    MirrorInfo mirror;
    mirror.set_mirrortype(5);
    mirror.set_daturacount(3);
    mirror.set_centerx(16);
    mirror.set_centery(16);
    OrvPath path;
    // A small triangle to the right of the centre.
    fillPath(path, {{24, 14}, {30, 16}, {24, 18}});
    draw(path, kSalixLeaf, &mirror);
    EXPECT_EQ(alpha(*target, 25, 16), 255);
    // Rotations by a third of a turn put copies up-left and down-left.
    const double turn = 2 * M_PI / 3;
    for (int c = 1; c < 3; ++c) {
        const double a = turn * c;
        const int x = int(std::lround(16 + 10 * std::cos(a))), y = int(std::lround(16 + 10 * std::sin(a)));
        EXPECT_EQ(alpha(*target, x, y), 255) << c;
    }
    EXPECT_EQ(alpha(*target, 16, 16), 0);
}

TEST(SalixCopyMirrorTest, MirrorFlagOfEachCopy)
{
    MirrorInfo datura;
    datura.set_mirrortype(5);
    datura.set_daturacount(3);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(salixCopyMirrored(c, 38, &datura), c >= 3) << c;
    MirrorInfo both;
    both.set_mirrortype(3);
    const bool bothWant[] = {false, true, true, false};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(salixCopyMirrored(c, 38, &both), bothWant[c]) << c;
    MirrorInfo axis;
    axis.set_mirrortype(1);
    EXPECT_FALSE(salixCopyMirrored(0, 38, &axis));
    EXPECT_TRUE(salixCopyMirrored(1, 38, &axis));
    EXPECT_FALSE(salixCopyMirrored(0, 38, nullptr));
    // Older lines mirror every copy but the first; version 12 the first too.
    EXPECT_FALSE(salixCopyMirrored(0, 11, &axis));
    EXPECT_TRUE(salixCopyMirrored(1, 11, &axis));
    EXPECT_TRUE(salixCopyMirrored(0, 12, nullptr));
}

} // namespace
} // namespace orv
