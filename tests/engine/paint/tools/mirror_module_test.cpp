// The mirror guide's geometry without a view: the copies of a point under
// each mirror type (checked against the stroke renderer's copy helper), the
// dirty rectangles of a stroke's copies, the settings, and the editing of the
// centre and the rotation handle (view pixels are canvas pixels here).
#include "DrawModel.pb.h"
#include "MirrorModule.h"
#include "MirrorSymmetry.h"
#include "common/DisplayUnits.h"
#include "tool_geometry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using tools_test::kPi;

namespace {

MirrorInfo mirrorOf(int type, float cx, float cy, float angle, int sections = 6, int datura = 3)
{
    MirrorInfo m;
    m.set_mirrortype(type);
    m.set_centerx(cx);
    m.set_centery(cy);
    m.set_angle(angle);
    m.set_sectioncount(sections);
    m.set_daturacount(datura);
    return m;
}

// A module on a canvas of w x h with no view: view pixels are canvas pixels.
struct Editing {
    explicit Editing(int w = 1000, int h = 800) : module(nullptr)
    {
        module.canvasSize = [w, h](int* cw, int* ch) {
            *cw = w;
            *ch = h;
        };
        module.repaint = [this] { ++repaints; };
    }
    MirrorModule module;
    int repaints = 0;
};

struct CopyCase {
    const char* name;
    MirrorInfo mirror;
};

TEST(MirrorModuleGeometry, CopiesAgreeWithTheStrokeRenderersCopies)
{
    const CopyCase cases[] = {
        {"vert_level", mirrorOf(1, 50, 40, 0)},
        {"vert_turned", mirrorOf(1, 50, 40, 30)},
        {"hori_level", mirrorOf(2, 50, 40, 0)},
        {"hori_turned", mirrorOf(2, 12, 70, -75)},
        {"both_lines", mirrorOf(3, 50, 40, 20)},
        {"centre_6", mirrorOf(4, 50, 40, 0, 6)},
        {"centre_2", mirrorOf(4, 50, 40, 0, 2)},
        {"centre_8", mirrorOf(4, 31, 17, 0, 8)},
        {"datura_3", mirrorOf(5, 50, 40, 15, 6, 3)},
        {"datura_8", mirrorOf(5, 50, 40, -40, 6, 8)},
    };
    const QPointF points[] = {{10, 12}, {95.5, 3}, {50, 90}, {20, 40}, {77, 41.25}};
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorModule module(nullptr);
        const int n = MirrorModule::copyCount(&c.mirror);
        ASSERT_EQ(n, orv::schema::mirrorCopyCount(c.mirror));
        for (const QPointF& p : points) {
            const std::vector<QPointF> expected = orv::schema::mirrorCopies(c.mirror, p);
            ASSERT_EQ(int(expected.size()), n);
            for (int i = 1; i < n; ++i) {
                const OrvPoint got = module.transform(c.mirror.mirrortype(), i, float(p.x()), float(p.y()),
                                                      c.mirror.centerx(), c.mirror.centery(), &c.mirror);
                EXPECT_NEAR(got.x, expected[size_t(i)].x(), 1e-3) << "copy " << i << " of " << p.x() << "," << p.y();
                EXPECT_NEAR(got.y, expected[size_t(i)].y(), 1e-3) << "copy " << i << " of " << p.x() << "," << p.y();
            }
        }
    }
}

TEST(MirrorModuleGeometry, BothLinesGiveTheTwoReflectionsAndTheHalfTurnOfACorner)
{
    MirrorModule module(nullptr);
    const MirrorInfo m = mirrorOf(3, 50, 40, 0);
    const float x = 10, y = 5;
    const OrvPoint perp = module.transform(3, 1, x, y, 50, 40, &m);
    const OrvPoint axis = module.transform(3, 2, x, y, 50, 40, &m);
    const OrvPoint half = module.transform(3, 3, x, y, 50, 40, &m);
    EXPECT_NEAR(perp.x, 90, 1e-4);
    EXPECT_NEAR(perp.y, 5, 1e-4);
    EXPECT_NEAR(axis.x, 10, 1e-4);
    EXPECT_NEAR(axis.y, 75, 1e-4);
    EXPECT_NEAR(half.x, 90, 1e-4);
    EXPECT_NEAR(half.y, 75, 1e-4);
}

TEST(MirrorModuleGeometry, DaturaOfThreeGivesSixCopiesAtTheSameDistance)
{
    MirrorModule module(nullptr);
    const MirrorInfo m = mirrorOf(5, 0, 0, 0, 6, 3);
    ASSERT_EQ(MirrorModule::copyCount(&m), 6);
    // Level with the centre on its left: turned from the angle pi.
    const float expected[6][2] = {{-10, 0},
                                  {float(10 * std::cos(kPi + 2 * kPi / 3)), float(10 * std::sin(kPi + 2 * kPi / 3))},
                                  {float(10 * std::cos(kPi + 4 * kPi / 3)), float(10 * std::sin(kPi + 4 * kPi / 3))},
                                  {10, 0},
                                  {float(10 * std::cos(2 * kPi / 3)), float(10 * std::sin(2 * kPi / 3))},
                                  {float(10 * std::cos(4 * kPi / 3)), float(10 * std::sin(4 * kPi / 3))}};
    for (int i = 0; i < 6; ++i) {
        const OrvPoint p = module.transform(5, i, -10, 0, 0, 0, &m);
        EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-4) << i;
        EXPECT_NEAR(p.x, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(p.y, expected[i][1], 1e-4) << i;
    }
}

TEST(MirrorModuleGeometry, ThePointOnTheCentreIsItsOwnCopy)
{
    MirrorModule module(nullptr);
    for (int type : {4, 5}) {
        const MirrorInfo m = mirrorOf(type, 30, 20, 10);
        for (int i = 0; i < MirrorModule::copyCount(&m); ++i) {
            const OrvPoint p = module.transform(type, i, 30, 20, 30, 20, &m);
            EXPECT_FLOAT_EQ(p.x, 30) << type << " copy " << i;
            EXPECT_FLOAT_EQ(p.y, 20) << type << " copy " << i;
        }
    }
}

TEST(MirrorModuleGeometry, DirtyRectsOfOverlappingCopiesAreOneUnion)
{
    MirrorModule module(nullptr);
    // A stroke around the centre: its six turns overlap almost entirely.
    const MirrorInfo m = mirrorOf(4, 100, 100, 0, 6);
    const OrvRect stroke(90, 90, 112, 111);
    const QList<OrvRect> rects = module.copyDirtyRects(&stroke, 200, 200, &m);
    ASSERT_EQ(rects.size(), 1);
    const OrvRect& u = rects[0];
    EXPECT_LE(u.left, 90);
    EXPECT_LE(u.top, 89);
    EXPECT_GE(u.right, 112);
    EXPECT_GE(u.bottom, 111);
    EXPECT_LT(u.right - u.left, 40);
}

TEST(MirrorModuleGeometry, DirtyRectsOfSeparateCopiesFillTheSixteenSlots)
{
    MirrorModule module(nullptr);
    struct Case {
        const char* name;
        MirrorInfo mirror;
        int copies;
    };
    const Case cases[] = {
        {"vert", mirrorOf(1, 200, 200, 0), 1},
        {"hori", mirrorOf(2, 200, 200, 0), 1},
        {"both", mirrorOf(3, 200, 200, 0), 3},
        {"centre_4", mirrorOf(4, 200, 200, 0, 4), 3},
        {"datura_3", mirrorOf(5, 200, 200, 0, 6, 3), 5},
        // Stored counts past the arrays are held at eight sections.
        {"centre_40", mirrorOf(4, 200, 200, 0, 40), 7},
        {"datura_20", mirrorOf(5, 200, 200, 0, 6, 20), 15},
    };
    const OrvRect stroke(120.5f, 110.25f, 130.5f, 120.75f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<OrvRect> rects = module.copyDirtyRects(&stroke, 400, 400, &c.mirror);
        ASSERT_EQ(rects.size(), MirrorModule::kCopyRectCount);
        int used = 0;
        for (int i = 0; i < rects.size(); ++i) {
            if (rects[i].isEmpty())
                continue;
            ++used;
            EXPECT_LT(i, c.copies) << "slot " << i;
            // Whole pixels that hold every transformed corner of the copy.
            const OrvRect& r = rects[i];
            EXPECT_EQ(r.left, std::trunc(r.left));
            EXPECT_EQ(r.bottom, std::ceil(r.bottom));
            const float xs[4] = {stroke.left, stroke.left, stroke.right, stroke.right};
            const float ys[4] = {stroke.top, stroke.bottom, stroke.top, stroke.bottom};
            for (int k = 0; k < 4; ++k) {
                const OrvPoint p = module.transform(c.mirror.mirrortype(), i + 1, xs[k], ys[k], 200, 200, &c.mirror);
                EXPECT_TRUE(r.contains(p.x, p.y)) << "slot " << i << " corner " << k;
            }
        }
        EXPECT_EQ(used, c.copies);
    }
    // Exact values of the left-right reflection.
    const MirrorInfo hori = mirrorOf(2, 200, 200, 0);
    const QList<OrvRect> rects = module.copyDirtyRects(&stroke, 400, 400, &hori);
    EXPECT_EQ(rects[0].left, 269);
    EXPECT_EQ(rects[0].top, 110);
    EXPECT_EQ(rects[0].right, 280);
    EXPECT_EQ(rects[0].bottom, 121);
}

TEST(MirrorModuleGeometry, DirtyRectsAreClippedAndEmptyWithoutMirroring)
{
    MirrorModule module(nullptr);
    const OrvRect stroke(10, 10, 20, 20);
    EXPECT_TRUE(module.copyDirtyRects(&stroke, 200, 200, nullptr).isEmpty());
    const MirrorInfo none = mirrorOf(0, 100, 100, 0);
    EXPECT_TRUE(module.copyDirtyRects(&stroke, 200, 200, &none).isEmpty());
    // The copy falls past the right edge on a canvas narrower than the mirror.
    const MirrorInfo hori = mirrorOf(2, 100, 100, 0);
    const QList<OrvRect> clipped = module.copyDirtyRects(&stroke, 185, 200, &hori);
    ASSERT_EQ(clipped.size(), MirrorModule::kCopyRectCount);
    EXPECT_EQ(clipped[0].right, 185);
    const QList<OrvRect> gone = module.copyDirtyRects(&stroke, 150, 200, &hori);
    ASSERT_EQ(gone.size(), MirrorModule::kCopyRectCount);
    for (const OrvRect& r : gone)
        EXPECT_TRUE(r.isEmpty());
}

// The host reads the settings on its own thread while the render thread
// applies a new type and count: a reader never sees the one without the
// other. Each call switches type and gives the count a new value.
TEST(MirrorModuleSettings, AReaderSeesATypeOnlyWithTheCountGivenWithIt)
{
    Editing e(300, 200);
    MirrorModule& m = e.module;
    struct Step {
        int type, count;
    };
    const Step cycle[] = {{MirrorModule::Datura, 4}, {MirrorModule::Center, 6}, {MirrorModule::Datura, 5},
                          {MirrorModule::Center, 7}};
    for (const Step& step : cycle)
        m.setMirrorParams(step.type, step.count);
    // What each whole call leaves: a Datura type with its own count and the
    // Center count before it, and the other way round.
    const auto whole = [](const MirrorInfo& i) {
        if (i.mirrortype() == MirrorModule::Datura)
            return (i.daturacount() == 4 && i.sectioncount() == 7) || (i.daturacount() == 5 && i.sectioncount() == 6);
        return i.mirrortype() == MirrorModule::Center
            && ((i.sectioncount() == 6 && i.daturacount() == 4) || (i.sectioncount() == 7 && i.daturacount() == 5));
    };
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; round < 50000; ++round)
            for (const Step& step : cycle)
                m.setMirrorParams(step.type, step.count);
        done = true;
    });
    int torn = 0, reads = 0;
    MirrorInfo first;
    while (!done.load()) {
        const MirrorInfo i = m.infoSnapshot();
        ++reads;
        if (!whole(i) && torn++ == 0)
            first = i;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads; the first: type " << first.mirrortype() << ", sections "
                       << first.sectioncount() << ", datura " << first.daturacount();
}

TEST(MirrorModuleSettings, TypeCountAngleAndStoredSettings)
{
    Editing e(300, 200);
    MirrorModule& m = e.module;
    const MirrorInfo* info = m.getMirrorInfo(false);
    EXPECT_EQ(info->mirrortype(), 0);
    EXPECT_EQ(info->sectioncount(), 6);
    EXPECT_EQ(info->daturacount(), 3);

    m.setCenter(10, 20);
    m.setMirrorParams(MirrorModule::Vert, 0);
    EXPECT_FLOAT_EQ(info->centerx(), 150) << "from none to a type: the canvas centre";
    EXPECT_FLOAT_EQ(info->centery(), 100);
    m.setCenter(40, 50);
    m.setMirrorParams(MirrorModule::Center, 6);
    EXPECT_FLOAT_EQ(info->centerx(), 40) << "between types the centre stays";

    m.setMirrorParams(MirrorModule::Center, 5);
    EXPECT_EQ(info->sectioncount(), 5);
    m.setMirrorParams(MirrorModule::Center, 30);
    EXPECT_EQ(info->sectioncount(), 8);
    m.setMirrorParams(MirrorModule::Datura, 1);
    EXPECT_EQ(info->daturacount(), 3);
    EXPECT_EQ(info->sectioncount(), 8);
    m.setMirrorParams(MirrorModule::Hori, 4);
    EXPECT_EQ(info->sectioncount(), 8) << "ignored for other types";
    EXPECT_EQ(info->daturacount(), 3);

    m.setAngle(30);
    EXPECT_FLOAT_EQ(info->angle(), -30);
    EXPECT_FLOAT_EQ(m.getHandleAngle(), 120);
    m.setAngle(0);
    EXPECT_FLOAT_EQ(m.getHandleAngle(), 90);

    MirrorInfo stored = mirrorOf(5, 7, 8, 25, 99, 50);
    stored.set_sectionindex(3);
    m.fromMirrorInfo(&stored);
    EXPECT_EQ(info->mirrortype(), 5);
    EXPECT_FLOAT_EQ(info->centerx(), 7);
    EXPECT_EQ(info->sectionindex(), 3);
    EXPECT_EQ(info->sectioncount(), 8) << "a stored count is held to the arrays";
    EXPECT_EQ(info->daturacount(), 8);
    EXPECT_FLOAT_EQ(m.getHandleAngle(), 65);
    m.fromMirrorInfo(nullptr);
    EXPECT_EQ(info->mirrortype(), 5);

    m.moveCenter(2, 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(info->centerx(), 14);
    EXPECT_FLOAT_EQ(info->centery(), 4);
    m.moveCenter(1, 1, -4, 6);
    EXPECT_FLOAT_EQ(info->centerx(), 10);
    EXPECT_FLOAT_EQ(info->centery(), 10);
}

TEST(MirrorModuleSettings, StrokesGetTheSettingsOnlyWhileKeptAndShown)
{
    MirrorModule m(nullptr);
    EXPECT_EQ(m.getMirrorInfo(true), nullptr) << "off";
    m.setState(true, false);
    EXPECT_EQ(m.getMirrorInfo(true), nullptr) << "editing";
    m.setState(true, true);
    EXPECT_NE(m.getMirrorInfo(true), nullptr) << "kept";
    m.setHidden(true);
    EXPECT_EQ(m.getMirrorInfo(true), nullptr) << "hidden";
    m.setHidden(false);
    EXPECT_NE(m.getMirrorInfo(true), nullptr);
    m.setState(false, false);
    EXPECT_EQ(m.getMirrorInfo(true), nullptr);
    EXPECT_NE(m.getMirrorInfo(false), nullptr);
}

TEST(MirrorModuleEditing, TouchesPassOnOutsideEditing)
{
    Editing e;
    MirrorModule& m = e.module;
    m.setMirrorParams(MirrorModule::Vert, 0);
    m.layoutHandles();
    EXPECT_FALSE(m.touchBegin(500, 400)) << "off";
    EXPECT_FALSE(m.touchMove(520, 400));
    EXPECT_FALSE(m.touchEnd());
    m.setState(true, true);
    EXPECT_FALSE(m.touchBegin(500, 400)) << "kept";
    EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->centerx(), 500);
}

TEST(MirrorModuleEditing, CentreDragSnapsToTheCanvasCentreWithinFivePixels)
{
    struct Case {
        float releaseX;
        float expectedX;
    };
    // Released 4 pixels away jumps to the centre, 5 pixels away stays.
    for (const Case c : {Case{496, 500}, Case{504, 500}, Case{495, 495}, Case{505, 505}, Case{470, 470}}) {
        SCOPED_TRACE(c.releaseX);
        Editing e;
        MirrorModule& m = e.module;
        m.setMirrorParams(MirrorModule::Vert, 0);
        m.setCenter(450, 400);
        m.setState(true, false);
        m.layoutHandles();
        ASSERT_TRUE(m.touchBegin(451, 401));
        EXPECT_EQ(m.grabbed(), 0);
        ASSERT_TRUE(m.touchMove(c.releaseX + 1, 401));
        EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->centerx(), c.releaseX);
        ASSERT_TRUE(m.touchEnd());
        EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->centerx(), c.expectedX);
        EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->centery(), 400);
        EXPECT_GT(e.repaints, 0);
    }
}

TEST(MirrorModuleEditing, SmallMovesAfterThePressMoveNothing)
{
    Editing e;
    MirrorModule& m = e.module;
    m.setMirrorParams(MirrorModule::Hori, 0);
    m.setCenter(300, 300);
    m.setState(true, false);
    m.layoutHandles();
    ASSERT_TRUE(m.touchBegin(300, 300));
    ASSERT_TRUE(m.touchMove(301.5f, 300));
    EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->centerx(), 300);
    EXPECT_EQ(e.repaints, 0);
    // The press is still the reference: the next move counts from it.
    ASSERT_TRUE(m.touchMove(303, 300));
    EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->centerx(), 303);
    // Once moving, small steps count.
    ASSERT_TRUE(m.touchMove(304, 300));
    EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->centerx(), 304);
}

TEST(MirrorModuleEditing, APressThatMissesTheHandlesIsUsedAndMovesNothing)
{
    Editing e;
    MirrorModule& m = e.module;
    m.setMirrorParams(MirrorModule::Vert, 0);
    m.setState(true, false);
    m.layoutHandles();
    const float far = 500 + 3 * dp2px(20);
    EXPECT_TRUE(m.touchBegin(far, 700));
    EXPECT_EQ(m.grabbed(), -1);
    EXPECT_TRUE(m.touchMove(far + 50, 650));
    EXPECT_TRUE(m.touchEnd());
    EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->centerx(), 500);
    EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->angle(), 0);
    EXPECT_EQ(e.repaints, 0);
}

TEST(MirrorModuleEditing, RotationHandleTurnsTheAxisAndSnapsToRightAngles)
{
    struct Case {
        float turn;     // degrees, counter-clockwise on screen
        float expected; // handle angle after the release
    };
    // Less than a degree from a right angle snaps; a degree and more stays.
    const Case cases[] = {{89.5f, 180},      {90.8f, 180},      {269.5f, 360},     {-89.5f, 0},  {-89.05f, 0},
                          {-88.95f, 1.05f}, {-1.05f, 88.95f}, {1.05f, 91.05f}, {45, 135}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        Editing e;
        MirrorModule& m = e.module;
        m.setMirrorParams(MirrorModule::Hori, 0);
        m.setState(true, false);
        m.layoutHandles();
        // Handle angle 90: the rotation handle straight above the centre.
        const OrvPoint h = m.handle(1);
        ASSERT_NEAR(h.x, 500, 1e-3);
        ASSERT_NEAR(h.y, 400 - 160, 1e-3);
        ASSERT_TRUE(m.touchBegin(h.x, h.y));
        ASSERT_EQ(m.grabbed(), 1);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const double a = (90.0 + c.turn * i / steps) * kPi / 180.0;
            ASSERT_TRUE(m.touchMove(float(500 + 160 * std::cos(a)), float(400 - 160 * std::sin(a))));
        }
        ASSERT_TRUE(m.touchEnd());
        EXPECT_NEAR(m.getHandleAngle(), c.expected, 1e-3);
        EXPECT_NEAR(m.getMirrorInfo(false)->angle(), 90 - c.expected, 1e-3);
        EXPECT_FLOAT_EQ(m.getMirrorInfo(false)->centerx(), 500) << "the centre stays";
        EXPECT_EQ(m.grabbed(), -1);
    }
}

} // namespace
