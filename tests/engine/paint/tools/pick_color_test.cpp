// The eyedropper in a real window: which events pick, the samples of the
// active layer, and a whole press-grab-release through the input entry.
#include "stroke_fixture.h"

#include "GLTexture.h"
#include "common/DisplayUnits.h"

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <cmath>
#include <memory>

namespace stroke_test {
namespace {

class PickColorTest : public StrokeViewTest {
protected:
    void SetUp() override
    {
        StrokeViewTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            view->pickColorHost.fromCurrentLayer = [] { return true; };
            view->pickColorHost.showSnapshot = [this] { ++shown; };
            view->pickColorHost.hideSnapshot = [this] { ++hidden; };
            view->pickColorHost.colorChanged = [this](uint32_t c) {
                reported = c;
                ++reports;
            };
        }));
    }
    void setTool(int tool, int shortcut)
    {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->currentToolId = tool;
            view->shortcutTool = shortcut;
        }));
    }
    OrvTouchEvent* buttonEvent(int action, float cx, float cy, EVENT_SOURCE source)
    {
        OrvTouchEvent* e = penEvent(action, cx, cy, 0.5f);
        e->source = source;
        return e;
    }

    std::atomic<int> shown{0};
    std::atomic<int> hidden{0};
    std::atomic<int> reports{0};
    std::atomic<uint32_t> reported{0};
};

TEST_F(PickColorTest, WhichEventsPick)
{
    struct Case {
        const char* name;
        int tool;
        int shortcut;
        EVENT_SOURCE source;
        bool picks;
    };
    const Case cases[] = {
        {"picker_left", TOOL_ID_Pick_Color, 0, EVENT_SOURCE_LEFT, true},
        {"brush_right", TOOL_ID_Brush, 0, EVENT_SOURCE_RIGHT, true},
        {"brush_left", TOOL_ID_Brush, 0, EVENT_SOURCE_LEFT, false},
        {"brush_left_pick_shortcut", TOOL_ID_Brush, 4, EVENT_SOURCE_LEFT, true},
        {"picker_with_pan_shortcut", TOOL_ID_Pick_Color, 1, EVENT_SOURCE_LEFT, false},
        {"picker_with_layer_shortcut", TOOL_ID_Pick_Color, 5, EVENT_SOURCE_LEFT, false},
        {"select_right", TOOL_ID_Select, 0, EVENT_SOURCE_RIGHT, false},
        {"gradient_right", TOOL_ID_GradientFill, 0, EVENT_SOURCE_RIGHT, false},
        {"pot_right", TOOL_ID_Pot, 0, EVENT_SOURCE_RIGHT, true},
        {"text_pick_shortcut", TOOL_ID_Text, 4, EVENT_SOURCE_LEFT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTool(c.tool, c.shortcut);
        std::unique_ptr<OrvTouchEvent> e(buttonEvent(ORV_ACTION_PRESS, 10, 10, c.source));
        EXPECT_EQ(view->eventPicksColor(*e), c.picks);
    }
}

TEST_F(PickColorTest, RightButtonOnAToolWithoutPickingIsToldOncePerEvent)
{
    const QString text = QStringLiteral("showInfo:当前操作不支持右键取色");
    struct Case {
        const char* name;
        int tool;
        int toasts;
    };
    const Case cases[] = {{"select", TOOL_ID_Select, 1}, {"gradient", TOOL_ID_GradientFill, 0},
                          {"perspective", TOOL_ID_Persp, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTool(c.tool, 0);
        const qsizetype before = callback.calls().filter(text).size();
        std::unique_ptr<OrvTouchEvent> e(buttonEvent(ORV_ACTION_PRESS, 10, 10, EVENT_SOURCE_RIGHT));
        view->handlePickColorOnUIThread(e.get());
        ASSERT_TRUE(orv::test::drainHostPosts(view));
        EXPECT_EQ(callback.calls().filter(text).size(), before + c.toasts);
        EXPECT_EQ(view->mPickColorTime.load(), 0);
    }
}

TEST_F(PickColorTest, LayerSamplesAreUnpremultipliedAndOpaque)
{
    struct Case {
        const char* name;
        uint8_t r, g, b, a; // premultiplied canvas bytes
        uint32_t expected;
    };
    const Case cases[] = {
        {"translucent_red", 51, 0, 0, 51, 0xFFFF0000u},
        {"opaque", 10, 20, 30, 255, 0xFF0A141Eu},
        {"half", 64, 32, 0, 128, 0xFF804000u},
        {"transparent", 0, 0, 0, 0, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t picked = 0, fore = 0;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            const uint8_t px[4] = {c.r, c.g, c.b, c.a};
            item->layer->getCanvas(false)->setTextureData(px, 4, 5, kH - 1 - 7, 1, 1);
            PaintEngine::getInstance()->useForeColor = true;
            view->samplePickColor(true, 5.2f, 6.6f); // rounds to (5, 7)
            picked = view->mPickColor.load();
            fore = PaintEngine::getInstance()->foreColor;
        }));
        EXPECT_EQ(picked, c.expected);
        EXPECT_EQ(fore, c.expected);
    }
}

TEST_F(PickColorTest, PressGrabsAndReleaseReportsThePickedColour)
{
    setTool(TOOL_ID_Pick_Color, 0);
    // The pattern's pixel: red 2x, green 3y, blue 0x40.
    const uint32_t expected = 0xFF000000u | uint32_t(patternR(30)) << 16 | uint32_t(patternG(20)) << 8 | kPatternB;
    view->handleAllocatedEvent(penEvent(ORV_ACTION_PRESS, 30.2f, 20.2f, 0.5f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mPickHeld.load() && shown.load() == 1; }, 10000));
    EXPECT_FALSE(view->mPickGrabPending.load());
    view->handleAllocatedEvent(penEvent(ORV_ACTION_RELEASE, 30.2f, 20.2f, 0.5f));
    ASSERT_EQ(reports.load(), 1);
    EXPECT_EQ(reported.load(), expected);
    EXPECT_EQ(hidden.load(), 1);
    EXPECT_EQ(PaintEngine::getInstance()->foreColor, expected);
    EXPECT_FALSE(view->mIsTouchDown.load());
    // The grab goes with the pick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->mPickHeld.load(); }, 10000));
}

// While the pointer is down the snapshot shows the frozen window picture,
// with the loupe over it: outside the loupe's circle the picture, texel for
// pixel; on its ring the old colour above and the picked one below.
TEST_F(PickColorTest, TheLoupeLiesOverTheFrozenPicture)
{
    setTool(TOOL_ID_Pick_Color, 0);
    ASSERT_TRUE(runOnRenderThread(view, [&] { PaintEngine::getInstance()->foreColor = 0xFF2050F0u; }));
    const uint32_t picked = 0xFF000000u | uint32_t(patternR(30)) << 16 | uint32_t(patternG(20)) << 8 | kPatternB;
    view->handleAllocatedEvent(penEvent(ORV_ACTION_PRESS, 30.2f, 20.2f, 0.5f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mPickHeld.load() && !view->mPickGrabPending.load(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mPickColorShow.load() == picked; }, 10000));

    QImage grab;
    QByteArray drawn;
    int w = 0, h = 0;
    float cx = 0, cy = 0, r = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        grab = view->mPickColorImage->convertToFormat(QImage::Format_ARGB32);
        w = grab.width();
        h = grab.height();
        std::unique_ptr<Layer> target(Layer::create(view->context, false));
        ASSERT_TRUE(target->resize(w, h, 0));
        target->clear();
        ASSERT_TRUE(target->canvas->texture->bindFbo(w, h));
        view->renderPickColorSnapshot(w, h);
        drawn.resize(w * h * 4);
        ASSERT_TRUE(target->canvas->getTextureData(drawn.data(), drawn.size(), 0, 0, w, h));
        EXPECT_TRUE(view->mPickSnapshotDrawn.load());
        QPointF c(view->pickTouchPos[0].load(), view->pickTouchPos[1].load());
        c = view->quickItem->mapToScene(c);
        const qreal ratio = view->window.load()->effectiveDevicePixelRatio();
        cx = float(c.x() * ratio);
        cy = float(c.y() * ratio);
        r = dp2px(120);
    }));
    // Target rows are bottom-up.
    const auto at = [&](int x, int y) {
        const uchar* p = reinterpret_cast<const uchar*>(drawn.constData()) + ((h - 1 - y) * w + x) * 4;
        return qRgba(p[0], p[1], p[2], p[3]);
    };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1
            && std::abs(qBlue(a) - qBlue(b)) <= 1 && std::abs(qAlpha(a) - qAlpha(b)) <= 1;
    };
    int outside = 0, mismatched = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r + 1.5f)
                continue;
            ++outside;
            mismatched += !near(at(x, y), grab.pixel(x, y));
        }
    }
    EXPECT_GT(outside, 0);
    EXPECT_EQ(mismatched, 0);
    // The ring: upper half the colour before the pick, lower half the picked one.
    const float ringMid = r - 7.5f;
    const int ux = int(cx), uy = int(cy - ringMid), ly = int(cy + ringMid);
    if (uy >= 0)
        EXPECT_TRUE(near(at(ux, uy), 0xFF2050F0u)) << std::hex << at(ux, uy);
    if (ly < h)
        EXPECT_TRUE(near(at(ux, ly), picked)) << std::hex << at(ux, ly);
    const int rx = int(cx + ringMid);
    if (rx < w)
        EXPECT_TRUE(near(at(rx, int(cy) + 1), picked)) << std::hex << at(rx, int(cy) + 1);
    view->handleAllocatedEvent(penEvent(ORV_ACTION_RELEASE, 30.2f, 20.2f, 0.5f));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->mPickHeld.load(); }, 10000));
}

TEST_F(PickColorTest, ReleaseWithoutAGrabReportsNothing)
{
    setTool(TOOL_ID_Pick_Color, 0);
    std::unique_ptr<OrvTouchEvent> e(penEvent(ORV_ACTION_RELEASE, 10, 10, 0.5f));
    view->handlePickColorOnUIThread(e.get());
    EXPECT_EQ(reports.load(), 0);
    EXPECT_EQ(hidden.load(), 0);
}

} // namespace
} // namespace stroke_test
