// Dab placement features beyond the plain stroke: pen tilt, wiggly lines,
// ribbons, shape rects, the smudge pickup points and the first-generation
// layout.
#include "BrushModel.pb.h"
#include "StrokeDabLayout.h"
#include "dab_layout_test_util.h"
#include "stroke_test_brush.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv {
namespace {

using test::DabLayout;
using test::kDabSide;

// Lays the whole path out; shape is the texture size and content rect.
void layOutWithFeatures(DabLayout& out, OrvPath& path, const Brush& brush, bool wiggly = false, bool mix = false,
            const std::array<int, 6>* shape = nullptr)
{
    StrokeArgs args;
    args.path = &path;
    args.brush = &brush;
    args.wigglyMode = wiggly;
    args.brushType = mix ? 1 : 0; // mixing here means smudging
    beginStrokeRenderState(out.state, args, mix);
    out.state.step = path.step();
    out.state.pointCount = path.publishedCount();
    if (shape)
        setStrokeShapeRect(out.state, (*shape)[0], (*shape)[1], {(*shape)[2], (*shape)[3], (*shape)[4], (*shape)[5]});
    out.result = layoutStrokeBatch(out.state, path.publishedCount(), kDabSide, kDabSide, out.streams);
}

// Corner i (0..5) of dab d.
std::pair<float, float> corner(const DabVertexStreams& s, int d, int i)
{
    const size_t at = size_t((d * 6 + i) * 3);
    return {s.positions[at], s.positions[at + 1]};
}

float dabHeight(const DabVertexStreams& s, int d)
{
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 6; ++i) {
        lo = std::min(lo, corner(s, d, i).second);
        hi = std::max(hi, corner(s, d, i).second);
    }
    return hi - lo;
}

void tiltedStroke(OrvPath& path, float tilt)
{
    path.seed(7, false, 38);
    path.setStartPoint(10, 32, 100, 0, 1, tilt, -1.0f);
    path.addPoint(50, 32, 0, 0, 100, tilt, -1.0f);
}

TEST(StrokeLayoutFeatures, LeaningPenWidensAndThinsTheDabs)
{
    Brush brush = test::roundBrush(10);
    brush.set_tiltopened(true);
    brush.set_tiltactiveangle(30);
    brush.set_tiltwidth(1);
    brush.set_tiltflow(0.5f);
    brush.set_brushflow(1);
    brush.set_smallbrushflowpercent(0.2f);
    struct Case {
        float tilt;
        float minHalf, maxHalf;
        float minStrength, maxStrength;
    };
    // Up to the active angle nothing changes; flat, the dab widens by up to
    // three times its size (less the steeper the active angle) and flow is
    // halfway to its minimum.
    const Case cases[] = {{0, 5, 5, 1, 1}, {30, 5, 5, 1, 1}, {60, 10, 12, 0.75f, 0.85f}, {90, 17, 17.5f, 0.59f, 0.61f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilt);
        OrvPath path;
        tiltedStroke(path, c.tilt);
        DabLayout l;
        layOutWithFeatures(l, path, brush);
        ASSERT_GT(l.result.dabsPlaced, 2);
        EXPECT_GE(l.streams.halfSize[6], c.minHalf);
        EXPECT_LE(l.streams.halfSize[6], c.maxHalf);
        EXPECT_GE(l.streams.opacity[6], c.minStrength - 1e-4f);
        EXPECT_LE(l.streams.opacity[6], c.maxStrength + 1e-4f);
    }
}

TEST(StrokeLayoutFeatures, WigglyDabsTrembleRepeatablyExceptForErasers)
{
    Brush brush = test::roundBrush(10);
    auto centresY = [&](bool wiggly, int seed) {
        OrvPath path;
        test::straightStroke(path, 10, 50, 32, 100, seed);
        DabLayout l;
        layOutWithFeatures(l, path, brush, wiggly);
        std::vector<float> ys;
        for (size_t i = 1; i < l.streams.centres.size(); i += 12)
            ys.push_back(l.streams.centres[i]);
        return ys;
    };
    const auto still = centresY(false, 7);
    const auto shaken = centresY(true, 7);
    ASSERT_EQ(still.size(), shaken.size());
    int moved = 0;
    for (size_t i = 0; i < still.size(); ++i) {
        EXPECT_LE(std::fabs(shaken[i] - 32), 2.0f);
        moved += shaken[i] != still[i] ? 1 : 0;
    }
    EXPECT_GT(moved, int(still.size()) / 2);
    EXPECT_EQ(centresY(true, 7), shaken) << "same seed, same trembling";
    EXPECT_NE(centresY(true, 8), shaken);
    brush.set_eraser(true);
    EXPECT_EQ(centresY(true, 7), still);
}

TEST(StrokeLayoutFeatures, ShapeRectGivesTheDabItsAspect)
{
    Brush brush = test::roundBrush(16);
    // A content rect is a shape's; a shape's quad is its rect, ungrown.
    brush.set_useshape(true);
    OrvPath path;
    test::straightStroke(path, 10, 50, 32, 100);
    // A 64 x 64 texture whose visible part is the middle half of its rows.
    const std::array<int, 6> shape{64, 64, 0, 16, 64, 48};
    DabLayout l;
    layOutWithFeatures(l, path, brush, false, false, &shape);
    ASSERT_GT(l.result.dabsPlaced, 0);
    EXPECT_NEAR(dabHeight(l.streams, 0), 8, 1e-3);
    // The shape coordinates cover the visible rows only.
    float lo = 1, hi = 0;
    for (int i = 0; i < 6; ++i) {
        lo = std::min(lo, l.streams.corners2[size_t(i * 2 + 1)]);
        hi = std::max(hi, l.streams.corners2[size_t(i * 2 + 1)]);
    }
    EXPECT_FLOAT_EQ(lo, 0.25f);
    EXPECT_FLOAT_EQ(hi, 0.75f);
}

TEST(StrokeLayoutFeatures, RibbonDabsJoinEdgeToEdge)
{
    Brush brush = test::roundBrush(12);
    brush.set_ribbon(true);
    brush.set_rotation(100); // a quarter turn
    OrvPath path;
    path.seed(7, false, 38);
    path.setStartPoint(10, 20, 100, 0, 1, 0, -1.0f);
    path.addPoint(30, 30, 0, 0, 100, 0, -1.0f);
    path.addPoint(50, 20, 0, 0, 100, 0, -1.0f);
    const std::array<int, 6> shape{32, 32, 0, 0, 32, 8};
    DabLayout l;
    layOutWithFeatures(l, path, brush, false, false, &shape);
    EXPECT_EQ(l.state.ribbonQuadrant, 1);
    const int dabs = l.result.dabsPlaced;
    ASSERT_GT(dabs, 10);
    // Spacing 1 path step: about one dab per pixel of path.
    EXPECT_GT(dabs, 35);
    for (int d = 1; d < dabs; ++d) {
        int shared = 0;
        for (int i : {0, 1, 2, 5}) {
            const auto now = corner(l.streams, d, i);
            for (int j : {0, 1, 2, 5})
                if (std::hypot(now.first - corner(l.streams, d - 1, j).first,
                               now.second - corner(l.streams, d - 1, j).second) < 1e-3)
                    ++shared;
        }
        EXPECT_EQ(shared, 2) << "dab " << d;
    }
}

TEST(StrokeLayoutFeatures, SmudgeDabsPickUpWhereThePreviousDabLay)
{
    const Brush brush = test::roundBrush(10);
    OrvPath path;
    test::straightStroke(path, 10, 50, 32, 100);
    DabLayout l;
    layOutWithFeatures(l, path, brush, false, true);
    ASSERT_GT(l.result.dabsPlaced, 3);
    const auto& c = l.streams.centres;
    const auto& p = l.streams.centres2;
    EXPECT_EQ(p[0], c[0]) << "the first dab picks up where it lies";
    for (int d = 1; d < l.result.dabsPlaced; ++d) {
        EXPECT_EQ(p[size_t(d * 12)], c[size_t((d - 1) * 12)]);
        EXPECT_LT(p[size_t(d * 12)], c[size_t(d * 12)]) << "behind the dab";
    }
    // The ramp falls along a smudge batch.
    EXPECT_GT(l.streams.mixRamp.front(), l.streams.mixRamp.back());
}

TEST(StrokeLayoutFeatures, FirstGenerationDabsAreSquaresOfLinearPressure)
{
    Brush brush = test::roundBrush(20);
    brush.set_ver(5);
    brush.set_smallwidth(4);
    brush.set_pressusepercent(false);
    brush.set_roundness(0.3f); // the program applies it, not the quad
    for (float pressure : {25.0f, 100.0f}) {
        SCOPED_TRACE(pressure);
        OrvPath path;
        test::straightStroke(path, 10, 50, 32, pressure);
        StrokeArgs args;
        args.path = &path;
        args.brush = &brush;
        args.lineVersion = 7;
        DabLayout l;
        beginStrokeRenderState(l.state, args, false);
        beginLegacyStrokeState(l.state);
        l.state.step = path.step();
        double largest = 0;
        l.result = layoutLegacyStrokeBatch(l.state, path.publishedCount(), kDabSide, kDabSide, l.streams, largest);
        ASSERT_GT(l.result.dabsPlaced, 1);
        const float size = (20 - 4) * pressure / 100 + 4;
        EXPECT_NEAR(l.streams.halfSize[0], size / 2, 1e-4);
        // The quad reaches a pixel past the anti-aliased rim on each side;
        // the tip and the spacing keep the dab's size.
        EXPECT_NEAR(dabHeight(l.streams, 0), size + 2, 1e-3);
        EXPECT_NEAR(largest, size, 1e-4);
    }
}

struct RimCase {
    const char* name;
    void (*setUp)(Brush&);
    int lineVersion;
    bool pixelCanvas;
    bool smudge;
    float tipHeight; // of a 20 px tip
    bool grown;
};

// Anti-aliased round tips draw their edge ramp half a pixel past the rim, so
// their quad reaches a pixel further on each side while the stamp
// coordinates run on with it: the tip (stamp 0..1) lies where it did. Tips
// without that ramp keep the quad that is the tip.
TEST(StrokeLayoutFeatures, AntiAliasedRoundQuadsReachAPixelPastTheTip)
{
    const RimCase cases[] = {
        {"round", [](Brush&) {}, 38, false, false, 20, true},
        {"roundness 0.5",
         [](Brush& b) {
             b.set_roundness(0.5f);
             b.set_roundnessmin(0.1f);
         },
         38, false, false, 10, true},
        {"soft", [](Brush& b) { b.set_hardness(0.3f); }, 38, false, false, 20, true},
        {"smudge", [](Brush&) {}, 38, false, true, 20, true},
        {"format 12", [](Brush&) {}, 12, false, false, 20, true},
        {"first generation", [](Brush& b) { b.set_roundness(0.5f); }, 7, false, false, 20, true},
        {"square", [](Brush& b) { b.set_square(true); }, 38, false, false, 20, false},
        {"no anti-aliasing", [](Brush& b) { b.set_noaa(true); }, 38, false, false, 20, false},
        {"pixel canvas", [](Brush&) {}, 38, true, false, 20, false},
        {"shape", [](Brush& b) { b.set_useshape(true); }, 38, false, false, 20, false},
    };
    for (const RimCase& c : cases) {
        SCOPED_TRACE(c.name);
        Brush brush = test::roundBrush(20);
        c.setUp(brush);
        OrvPath path;
        test::straightStroke(path, 20, 44, 32, 100);
        StrokeArgs args;
        args.path = &path;
        args.brush = &brush;
        args.lineVersion = c.lineVersion;
        args.pixelCanvas = c.pixelCanvas;
        args.brushType = c.smudge ? 1 : 0;
        DabLayout l;
        beginStrokeRenderState(l.state, args, c.smudge);
        l.state.step = path.step();
        l.state.pointCount = path.publishedCount();
        if (c.lineVersion < 8) {
            beginLegacyStrokeState(l.state);
            double largest = 0;
            l.result = layoutLegacyStrokeBatch(l.state, path.publishedCount(), kDabSide, kDabSide, l.streams, largest);
        } else {
            l.result = layoutStrokeBatch(l.state, path.publishedCount(), kDabSide, kDabSide, l.streams);
        }
        ASSERT_GT(l.result.dabsPlaced, 0);
        const float pad = c.grown ? 1.0f : 0.0f;
        const float cx = l.streams.centres[0], cy = l.streams.centres[1];
        // The first dab runs along x: its quad's corners, their stamp
        // coordinates, and where stamp 0 and 1 fall.
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (int i = 0; i < 6; ++i) {
            const auto [x, y] = corner(l.streams, 0, i);
            const float u = l.streams.corners[size_t(i * 2)], v = l.streams.corners[size_t(i * 2 + 1)];
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            EXPECT_NEAR(x, cx + (u - 0.5f) * 20, 1e-3) << "vertex " << i;
            EXPECT_NEAR(y, cy + (v - 0.5f) * c.tipHeight, 1e-3) << "vertex " << i;
        }
        EXPECT_NEAR(right - left, 20 + 2 * pad, 1e-3);
        EXPECT_NEAR(bottom - top, c.tipHeight + 2 * pad, 1e-3);
        EXPECT_FLOAT_EQ(l.streams.halfSize[0], 10);
        // The batch's rect holds the whole quad.
        EXPECT_LE(l.result.rect.left, left);
        EXPECT_GE(l.result.rect.bottom, bottom);
    }
}

} // namespace
} // namespace orv
