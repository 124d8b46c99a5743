// The anti-aliased rim of hard round strokes, read back from Mesa: a one
// pixel ramp centred on the rim on both sides, steady along the stroke, and
// the stroke as wide as its brush.
#include "GLCapabilities.h"
#include "canvas_test_support.h"
#include "stroke_test_brush.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <algorithm>
#include <cmath>
#include <vector>

namespace orv {
namespace {

constexpr int kEdgeW = 160;
constexpr int kEdgeH = 128;

enum class Run { Down, Across, Diagonal };

struct EdgeCase {
    const char* name;
    Run run;
    float size;
    float at; // x of a downward stroke, y of an across one, start x of a diagonal
    float hardness = 1;
    int lineVersion = 38;
};

// Rims at several sub-pixel offsets, on a pixel centre, and a small brush.
const EdgeCase kEdgeCases[] = {
    {"down 70 px, rims at .3", Run::Down, 70, 80.3f},
    {"down 70 px, rims at .7", Run::Down, 70, 80.7f},
    {"down 70 px, rims just past pixel centres", Run::Down, 70, 80.55f},
    {"down 41 px, rims at .75", Run::Down, 41, 80.25f},
    {"across 40 px, rims at .4", Run::Across, 40, 64.4f},
    {"across 31 px, rims on pixel centres", Run::Across, 31, 64.0f},
    {"diagonal 30 px", Run::Diagonal, 30, 30.3f},
    {"down 3 px", Run::Down, 3, 80.3f},
    // The programs of earlier stroke formats, and the first-generation layout.
    {"down 70 px, format 12", Run::Down, 70, 80.55f, 1, 12},
    {"across 40 px, format 7", Run::Across, 40, 64.4f, 1, 7},
};

class CanvasStrokeEdgeTest : public test::CanvasGLTest {
protected:
    void SetUp() override
    {
        CanvasGLTest::SetUp();
        probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
        view->init(kEdgeW, kEdgeH, kEdgeW, kEdgeH, 0, 0);
    }

    // Renders the case's stroke and returns canvas alpha, rows top-down, and
    // the stroke's dirty rect.
    std::vector<int> render(const EdgeCase& c, OrvRect& dirty)
    {
        Brush brush = test::roundBrush(c.size);
        brush.set_hardness(c.hardness);
        OrvPath path;
        path.seed(7, false, 38);
        if (c.run == Run::Down) {
            path.setStartPoint(c.at, 8, 100, 0, 1, 0, -1.0f);
            path.addPoint(c.at, kEdgeH - 8, 0, 0, 100, 0, -1.0f);
        } else if (c.run == Run::Across) {
            path.setStartPoint(8, c.at, 100, 0, 1, 0, -1.0f);
            path.addPoint(kEdgeW - 8, c.at, 0, 0, 100, 0, -1.0f);
        } else {
            path.setStartPoint(c.at, 10, 100, 0, 1, 0, -1.0f);
            path.addPoint(c.at + 108, 118, 0, 0, 100, 0, -1.0f);
        }
        auto canvas = makeCanvas(kEdgeW, kEdgeH);
        canvas->clear();
        StrokeArgs args;
        args.path = &path;
        args.brush = &brush;
        args.lineVersion = c.lineVersion;
        dirty = canvas->drawStroke(args, {});
        std::vector<uint8_t> bytes(size_t(kEdgeW * kEdgeH * 4));
        EXPECT_TRUE(canvas->getTextureData(bytes.data(), int64_t(bytes.size()), 0, 0, kEdgeW, kEdgeH));
        std::vector<int> alpha(size_t(kEdgeW * kEdgeH));
        for (int y = 0; y < kEdgeH; ++y)
            for (int x = 0; x < kEdgeW; ++x)
                alpha[size_t(y * kEdgeW + x)] = bytes[size_t(((kEdgeH - 1 - y) * kEdgeW + x) * 4 + 3)];
        return alpha;
    }
};

// One line of pixels across the stroke: alpha along it, the stroke's centre
// on it in pixels and the half width the brush gives there.
struct Section {
    std::vector<int> alpha;
    double centre = 0, half = 0;
};

std::vector<Section> sections(const EdgeCase& c, const std::vector<int>& alpha)
{
    const double radius = c.size / 2.0;
    std::vector<Section> out;
    auto at = [&](int x, int y) { return alpha[size_t(y * kEdgeW + x)]; };
    // Lines well clear of the stroke's round ends.
    if (c.run == Run::Down) {
        for (int y = 8 + int(radius) + 4; y < kEdgeH - 8 - int(radius) - 4; ++y) {
            Section s{{}, c.at, radius};
            for (int x = 0; x < kEdgeW; ++x)
                s.alpha.push_back(at(x, y));
            out.push_back(s);
        }
    } else if (c.run == Run::Across) {
        for (int x = 8 + int(radius) + 4; x < kEdgeW - 8 - int(radius) - 4; ++x) {
            Section s{{}, c.at, radius};
            for (int y = 0; y < kEdgeH; ++y)
                s.alpha.push_back(at(x, y));
            out.push_back(s);
        }
    } else {
        // At 45 degrees a row crosses the band over sqrt(2) times its width.
        for (int y = 10 + int(radius) + 8; y < 118 - int(radius) - 8; ++y) {
            Section s{{}, c.at + (y + 0.5 - 10), radius * std::sqrt(2.0)};
            for (int x = 0; x < kEdgeW; ++x)
                s.alpha.push_back(at(x, y));
            out.push_back(s);
        }
    }
    return out;
}

// Coverage on each side of the centre, in pixels.
void halves(const Section& s, double& left, double& right)
{
    const int middle = int(std::floor(s.centre));
    left = s.centre - middle;
    right = middle + 1 - s.centre;
    for (int i = 0; i < int(s.alpha.size()); ++i) {
        if (i < middle)
            left += s.alpha[size_t(i)] / 255.0;
        else if (i > middle)
            right += s.alpha[size_t(i)] / 255.0;
    }
}

TEST_F(CanvasStrokeEdgeTest, HardRoundStrokesRampOverOnePixelAtBothRimsAndKeepTheirSize)
{
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        OrvRect dirty;
        const std::vector<int> alpha = render(c, dirty);
        const std::vector<Section> lines = sections(c, alpha);
        ASSERT_GT(lines.size(), 20u);
        int lowEdge[2] = {255, 255}, highEdge[2] = {0, 0};
        int reported = 0;
        for (const Section& s : lines) {
            double left = 0, right = 0;
            halves(s, left, right);
            // Overlapping dabs build a partly covered pixel up a little, on
            // both sides alike.
            const bool matched = std::fabs(left - right) <= 0.2;
            const bool sized = std::fabs(left + right - 2 * s.half) <= 1.0;
            const int edge[2] = {s.alpha[size_t(std::floor(s.centre - s.half))],
                                 s.alpha[size_t(std::floor(s.centre + s.half))]};
            // At 45 degrees the ramp spreads over two pixels of a row, and
            // the one holding the rim may be the solid one.
            const bool ramped =
                c.run == Run::Diagonal || (edge[0] > 0 && edge[0] < 255 && edge[1] > 0 && edge[1] < 255);
            if ((!matched || !sized || !ramped) && reported++ < 3)
                ADD_FAILURE() << "centre " << s.centre << ": left " << left << " right " << right << " wanted "
                              << s.half << " each; rim pixels " << edge[0] << ", " << edge[1];
            for (int side = 0; side < 2; ++side) {
                lowEdge[side] = std::min(lowEdge[side], edge[side]);
                highEdge[side] = std::max(highEdge[side], edge[side]);
            }
        }
        // A straight rim keeps its coverage from line to line.
        for (int side = 0; side < 2; ++side) {
            EXPECT_LE(highEdge[side] - lowEdge[side], 32) << (side ? "right" : "left") << " rim pixel runs from "
                                                          << lowEdge[side] << " to " << highEdge[side];
            EXPECT_GT(highEdge[side], 0) << (side ? "right" : "left") << " rim left bare";
        }
        // The dirty rect holds the ramp's outer half too.
        for (int y = 0; y < kEdgeH; ++y)
            for (int x = 0; x < kEdgeW; ++x)
                if (alpha[size_t(y * kEdgeW + x)] > 0 &&
                    !(x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom) && reported++ < 3)
                    ADD_FAILURE() << x << "," << y << " painted outside the dirty rect";
    }
}

// Soft tips have faded out by the rim: their edge does not move outward.
TEST_F(CanvasStrokeEdgeTest, SoftRoundStrokesStayInsideTheirRim)
{
    for (int lineVersion : {38, 12, 7}) {
        for (float hardness : {0.0f, 0.5f, 0.9f}) {
            SCOPED_TRACE(testing::Message() << "format " << lineVersion << ", hardness " << hardness);
            const EdgeCase c{"down 40 px", Run::Down, 40, 80.3f, hardness, lineVersion};
            OrvRect dirty;
            const std::vector<int> alpha = render(c, dirty);
            int outside = 0;
            for (const Section& s : sections(c, alpha))
                outside += s.alpha[size_t(std::floor(s.centre - s.half)) - 1] +
                           s.alpha[size_t(std::floor(s.centre + s.half)) + 1];
            EXPECT_EQ(outside, 0);
        }
    }
}

} // namespace
} // namespace orv
