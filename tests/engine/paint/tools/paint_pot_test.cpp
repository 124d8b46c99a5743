// The paint bucket in a real view: the pot tool's press and release fill the
// active layer, checked against a CPU fill of the same source pixels, and
// every edit of these tools undoes and redoes byte for byte.
#include "FloodFill.h"
#include "TouchModule.h"
#include "stroke_fixture.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstring>

namespace {

using namespace stroke_test;

// Layer pixels: a white field, a dark frame around a pale square whose
// colour wobbles a little, and a second pale square outside the frame.
QByteArray regionsBytes()
{
    QByteArray bytes(kW * kH * 4, Qt::Uninitialized);
    for (int gy = 0; gy < kH; ++gy) {
        const int y = kH - 1 - gy;
        for (int x = 0; x < kW; ++x) {
            uchar* p = reinterpret_cast<uchar*>(bytes.data()) + (gy * kW + x) * 4;
            uchar r = 255, g = 255, b = 255;
            const bool frame = x >= 8 && x < 48 && y >= 8 && y < 48;
            const bool inside = x >= 12 && x < 44 && y >= 12 && y < 44;
            if (inside) {
                const int wobble = (x * 7 + y * 3) % 9; // 0..8
                r = uchar(200 + wobble);
                g = uchar(180 + wobble);
                b = 140;
            } else if (frame) {
                r = g = b = 20;
            } else if (x >= 60 && x < 80 && y >= 20 && y < 40) {
                r = 204;
                g = 184;
                b = 140;
            }
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    return bytes;
}

// Top-down packed pixels (alpha high, red low) of GL-ordered RGBA rows.
std::vector<uint32_t> topDown(const QByteArray& glRows)
{
    std::vector<uint32_t> out(std::size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        std::memcpy(&out[std::size_t(y) * kW], glRows.constData() + std::size_t(kH - 1 - y) * kW * 4, kW * 4);
    return out;
}

// Premultiplied source-over of one channel, rounded.
uint8_t over(uint8_t d, uint8_t s, uint8_t a) { return uint8_t(std::min(255, s + (d * (255 - a) + 127) / 255)); }

class PaintPotTest : public StrokeViewTest {
protected:
    void SetUp() override
    {
        StrokeViewTest::SetUp();
        if (HasFatalFailure())
            return;
        source = regionsBytes();
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            OrvCanvas* canvas = item->layer->getCanvas(false);
            ASSERT_TRUE(canvas->setTextureData(source.constData(), source.size(), 0, 0, kW, kH));
            view->currentToolId = TOOL_ID_Pot;
        }));
    }

    // Press and release of the pot at a canvas point, through the tool dispatch.
    void tapPot(float cx, float cy)
    {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            dispatch(penEvent(ORV_ACTION_PRESS, cx, cy, 0.5f));
            dispatch(penEvent(ORV_ACTION_RELEASE, cx, cy, 0.5f));
        }));
    }

    // The layer as the CPU fill of the same pixels makes it.
    QByteArray referenceFill(int seedX, int seedY, uint32_t argb, float opacity, int tolerance)
    {
        const std::vector<uint32_t> src = topDown(source);
        std::vector<uint32_t> result(src.size(), 0u);
        std::vector<uint8_t> visited(src.size(), 0u);
        const uint32_t a = uint32_t(opacity * 255.0f);
        const uint32_t r = (argb >> 16) & 0xffu, g = (argb >> 8) & 0xffu, b = argb & 0xffu;
        const uint32_t fillColor = (a << 24) | ((b * a / 255) << 16) | ((g * a / 255) << 8) | (r * a / 255);
        FloodFill fill(src[std::size_t(seedY) * kW + seedX], fillColor, kW, kH, 0, 0, kW, kH, 11, 0, false);
        fill.tolerance = uint32_t(tolerance);
        fill.fill(src.data(), result.data(), visited.data(), int64_t(visited.size()), seedX, seedY, false);
        QByteArray out = source;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint32_t f = result[std::size_t(y) * kW + x];
                uchar* p = reinterpret_cast<uchar*>(out.data()) + ((kH - 1 - y) * kW + x) * 4;
                const uint8_t fa = uint8_t(f >> 24);
                for (int c = 0; c < 4; ++c)
                    p[c] = over(p[c], uint8_t(f >> (8 * c)), fa);
            }
        }
        return out;
    }

    // The pixel at canvas (x, y) is as the layer started.
    bool isSame(const QByteArray& glRows, int x, int y) const
    {
        const int at = ((kH - 1 - y) * kW + x) * 4;
        return glRows.mid(at, 4) == source.mid(at, 4);
    }
    bool waitIoIdle()
    {
        return QTest::qWaitFor([&] { return view->context->actionManager->unSavedActionCount->load() == 0; },
                               20000);
    }
    bool undoStep(bool isUndo)
    {
        if (!waitIoIdle())
            return false;
        bool result = false;
        runOnRenderThread(view, [&] { result = isUndo ? view->undo(0, false, false, true, false)
                                                      : view->redo(0, false, false, true, false); });
        return result && QTest::qWaitFor([&] { return view->mNormalUndoRedoCount.load() == 0; }, 20000);
    }

    QByteArray source;
};

struct FillCase {
    const char* name;
    float cx, cy;      // release point, canvas pixels
    uint32_t color;    // 0xAARRGGBB
    float opacity;
    int tolerance;
    bool fillsInside;  // the pale square changes
    bool fillsOther;   // the second pale square changes
};

const FillCase kFillCases[] = {
    {"inside_exact_colour_only", 20.5f, 20.5f, 0xFF1040E0u, 1.0f, 0, true, false},
    {"inside_wobble_tolerated", 20.5f, 20.5f, 0xFF1040E0u, 1.0f, 20, true, false},
    {"half_opacity", 30.5f, 25.5f, 0xFFE02010u, 0.5f, 20, true, false},
    {"white_field_stops_at_frame", 2.5f, 2.5f, 0xFF20C020u, 1.0f, 10, false, false},
    {"far_edge_counts_as_inside", float(kW), float(kH) - 0.5f, 0xFF20C020u, 1.0f, 10, false, false},
};

TEST_F(PaintPotTest, FillMatchesTheReferenceFillOfTheSamePixels)
{
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->setTextureData(source.constData(), source.size(), 0, 0, kW, kH);
            PaintEngine::getInstance()->useForeColor = true;
            PaintEngine::getInstance()->foreColor = c.color;
            view->paintPotSettings.opacity = c.opacity;
            view->paintPotSettings.tolerance = c.tolerance;
        }));
        const std::size_t stepsBefore = undoList().size();
        tapPot(c.cx, c.cy);
        const QByteArray after = layerPixels();
        const int seedX = std::min(int(c.cx), kW - 1), seedY = std::min(int(c.cy), kH - 1);
        const QByteArray expected = referenceFill(seedX, seedY, c.color, c.opacity, c.tolerance);
        int mismatches = 0;
        for (int i = 0; i < after.size(); ++i)
            mismatches += std::abs(int(uchar(after[i])) - int(uchar(expected[i]))) > 1;
        EXPECT_EQ(mismatches, 0);
        EXPECT_NE(after, source); // something was filled
        EXPECT_EQ(!isSame(after, 20, 20), c.fillsInside);
        EXPECT_EQ(!isSame(after, 70, 30), c.fillsOther);
        EXPECT_EQ(undoList().size(), stepsBefore + 1);
    }
}

TEST_F(PaintPotTest, FillOfALockedOrHiddenLayerIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(LayerOrGroupItem*)> make;
        QString toast;
    };
    const Case cases[] = {
        {"locked", [](LayerOrGroupItem* i) { i->setLock(true); }, QStringLiteral("当前图层已锁定")},
        {"hidden", [](LayerOrGroupItem* i) { i->setVisible(false); }, QStringLiteral("不能在隐藏图层上绘画")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->setLock(false);
            item->setVisible(true);
            c.make(item);
        }));
        const std::size_t stepsBefore = undoList().size();
        const qsizetype toastsBefore = callback.calls().filter("showInfo:" + c.toast).size();
        tapPot(20.5f, 20.5f);
        EXPECT_EQ(layerPixels(), source);
        EXPECT_EQ(undoList().size(), stepsBefore);
        // Told once, at the release.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return callback.calls().filter("showInfo:" + c.toast).size() == toastsBefore + 1; }, 5000));
        int touchMode = -1;
        runOnRenderThread(view, [&] { touchMode = view->touchMode; });
        EXPECT_EQ(touchMode, 0);
    }
}

TEST_F(PaintPotTest, FillOfAGroupIsRefused)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        NewGroupParams p;
        p.key = 0;
        LayerOrGroupItem* group = view->context->layerManager->createGroup(p);
        ASSERT_NE(group, nullptr);
        view->context->layerManager->setActiveItem(0, group);
    }));
    const QString toast = QStringLiteral("showInfo:不能在图层组上绘画");
    tapPot(20.5f, 20.5f);
    EXPECT_EQ(layerPixels(), source);
    EXPECT_TRUE(undoList().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.calls().filter(toast).size() == 1; }, 5000));
}

TEST_F(PaintPotTest, ReleaseOffTheCanvasFillsNothing)
{
    tapPot(float(kW) + 3.0f, 10.0f);
    EXPECT_EQ(layerPixels(), source);
    EXPECT_TRUE(undoList().empty());
}

// Every edit of these tools: recorded, undone to the byte and redone to the byte.
TEST_F(PaintPotTest, EditsUndoAndRedoByteForByte)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"paint_pot", [&] { tapPot(20.5f, 20.5f); }},
        {"paint_pot_white_field", [&] { tapPot(2.5f, 60.5f); }},
        {"smoothed_stroke", [&] {
             ASSERT_TRUE(runOnRenderThread(view, [&] {
                 view->currentToolId = TOOL_ID_Brush;
                 view->setLineSmoothInGLThread(0.5f);
                 penStroke(10, 80, 30, 12);
                 view->currentToolId = TOOL_ID_Pot;
             }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = layerPixels();
        const std::size_t stepsBefore = undoList().size();
        c.edit();
        ASSERT_EQ(undoList().size(), stepsBefore + 1);
        const QByteArray after = layerPixels();
        ASSERT_NE(after, before);
        ASSERT_TRUE(undoStep(true));
        EXPECT_TRUE(layerPixels() == before);
        ASSERT_TRUE(undoStep(false));
        EXPECT_TRUE(layerPixels() == after);
    }
}

// The smoothed stroke as the view draws it: the same input twice gives the
// same pixels.
TEST_F(PaintPotTest, SmoothedStrokeDrawsTheSamePixelsEveryTime)
{
    QByteArray drawn[2];
    for (QByteArray& out : drawn) {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->setTextureData(source.constData(), source.size(), 0, 0, kW, kH);
            view->currentToolId = TOOL_ID_Brush;
            view->setLineSmoothInGLThread(1.0f);
            penStroke(10, 80, 30, 20);
        }));
        out = layerPixels();
    }
    EXPECT_NE(drawn[0], source);
    EXPECT_TRUE(drawn[0] == drawn[1]);
}

} // namespace
