// Pen strokes under the mirror guide in a real view over a patterned layer:
// a kept left-right mirror paints the stroke's reflection onto the other
// half, symmetric within a pixel, and one undo takes both away; while the
// guide is only being edited strokes are not mirrored.
#include "MirrorModule.h"
#include "MirrorSymmetry.h"
#include "common/TaskQueueThread.h"
#include "strokes/stroke_fixture.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace stroke_test {
namespace {

class MirrorStrokeTest : public StrokeViewTest {
protected:
    // The slots' render-thread work: a left-right mirror about the canvas
    // centre, begun and then kept (or left in editing).
    void setLeftRightMirror(bool keep)
    {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->beginMirrorInGLThread();
            view->setMirrorParamsInGLThread(MirrorModule::Hori, 0);
            if (keep)
                view->endMirrorInGLThread(true);
        }));
    }
    // A slanted stroke within the left half.
    void slantedStroke()
    {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            dispatch(penEvent(ORV_ACTION_PRESS, 10, 12, 0.7f));
            for (int i = 1; i <= 20; ++i) {
                const float t = float(i) / 20;
                dispatch(penEvent(ORV_ACTION_MOVE, 10 + 26 * t, 12 + 38 * t, 0.7f));
            }
            dispatch(penEvent(ORV_ACTION_RELEASE, 36, 50, 0.7f));
        }));
    }
    void drainIo()
    {
        std::promise<void> done;
        view->context->ioThread->post([&done] { done.set_value(); });
        done.get_future().wait();
    }
    // Painted pixels in the left and the right half.
    std::pair<int, int> paintedHalves(const QByteArray& pixels)
    {
        int left = 0, right = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (isPaint(pixelOf(pixels, x, y)))
                    ++(x < kW / 2 ? left : right);
            }
        }
        return {left, right};
    }
};

} // namespace

TEST_F(MirrorStrokeTest, AKeptMirrorPaintsTheReflectionAndOneUndoRemovesBoth)
{
    setLeftRightMirror(true);
    const QByteArray before = layerPixels();
    slantedStroke();
    drainIo();
    ASSERT_EQ(undoList().size(), 1u);
    const QByteArray after = layerPixels();
    const auto [left, right] = paintedHalves(after);
    ASSERT_GT(left, 60) << "the stroke was painted";
    EXPECT_GT(right, left * 9 / 10) << "and its reflection";
    EXPECT_LT(right, left * 11 / 10);
    // Paint at (x, y) is paint at (W - 1 - x, y), within a pixel: the edges
    // of the two copies are antialiased at slightly different positions.
    int unmatched = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (!isPaint(pixelOf(after, x, y)))
                continue;
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy) {
                for (int dx = -1; dx <= 1 && !matched; ++dx)
                    matched = isPaint(pixelOf(after, std::clamp(kW - 1 - x + dx, 0, kW - 1), std::clamp(y + dy, 0, kH - 1)));
            }
            unmatched += matched ? 0 : 1;
        }
    }
    EXPECT_EQ(unmatched, 0);

    bool undone = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] { undone = view->undo(0, true, false, false, false); }));
    ASSERT_TRUE(undone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mNormalUndoRedoCount.load() == 0; }, 20000));
    EXPECT_TRUE(layerPixels() == before) << "undo takes the stroke and its reflection away";
}

TEST_F(MirrorStrokeTest, WhileTheGuideIsEditedStrokesAreNotMirrored)
{
    setLeftRightMirror(false);
    slantedStroke();
    drainIo();
    const auto [left, right] = paintedHalves(layerPixels());
    EXPECT_GT(left, 60);
    EXPECT_EQ(right, 0);
}

namespace {

struct MirrorCase {
    const char* name;
    int type;
    int count;
};

class MirrorTypeStrokeTest : public MirrorStrokeTest, public ::testing::WithParamInterface<MirrorCase> {};

} // namespace

// Every kind of mirror: each painted pixel has paint at each of its copies
// (within a pixel) wherever a copy lands on the canvas.
TEST_P(MirrorTypeStrokeTest, EveryCopyOfTheStrokeIsPainted)
{
    const MirrorCase c = GetParam();
    MirrorInfo info;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->beginMirrorInGLThread();
        view->setMirrorParamsInGLThread(c.type, c.count);
        view->endMirrorInGLThread(true);
        if (const MirrorInfo* kept = view->mirrorModule->getMirrorInfo(true))
            info = *kept;
    }));
    ASSERT_EQ(info.mirrortype(), c.type);
    slantedStroke();
    drainIo();
    const QByteArray after = layerPixels();
    const int copies = orv::schema::mirrorCopyCount(info);
    ASSERT_GT(copies, 1);
    int painted = 0, checked = 0, unmatched = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (!isPaint(pixelOf(after, x, y)))
                continue;
            ++painted;
            const std::vector<QPointF> at = orv::schema::mirrorCopies(info, QPointF(x + 0.5, y + 0.5));
            ASSERT_EQ(int(at.size()), copies);
            for (size_t i = 1; i < at.size(); ++i) {
                const int cx = int(std::floor(at[i].x()));
                const int cy = int(std::floor(at[i].y()));
                if (cx < 1 || cy < 1 || cx > kW - 2 || cy > kH - 2)
                    continue;
                ++checked;
                bool matched = false;
                for (int dy = -1; dy <= 1 && !matched; ++dy)
                    for (int dx = -1; dx <= 1 && !matched; ++dx)
                        matched = isPaint(pixelOf(after, cx + dx, cy + dy));
                unmatched += matched ? 0 : 1;
            }
        }
    }
    ASSERT_GT(painted, 60);
    ASSERT_GT(checked, painted / 2) << "copies land on the canvas";
    // Turned copies are rasterised apart; their edges may differ by a pixel.
    EXPECT_LE(unmatched, checked / 100) << unmatched << " of " << checked;
}

INSTANTIATE_TEST_SUITE_P(Types, MirrorTypeStrokeTest,
                         ::testing::Values(MirrorCase{"up_down", MirrorModule::Vert, 0},
                                           MirrorCase{"left_right", MirrorModule::Hori, 0},
                                           MirrorCase{"four_quarters", MirrorModule::Hori_Vert, 0},
                                           MirrorCase{"three_sections", MirrorModule::Center, 3},
                                           MirrorCase{"six_sections", MirrorModule::Center, 6},
                                           MirrorCase{"datura_five", MirrorModule::Datura, 5}),
                         [](const ::testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

} // namespace stroke_test
