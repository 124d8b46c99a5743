// The paint bucket in a real view: the pot tool's press and release fill the
// active layer, checked against a CPU fill of the same source pixels, and
// every edit of these tools undoes and redoes byte for byte.
#include "FloodFill.h"
#include "TouchModule.h"
#include "stroke_fixture.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <utility>

namespace stroke_test {
namespace {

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
        savedPotAlpha = PaintEngine::getInstance()->potFillAlpha.load();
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

    // The fill of the CPU model over a top-down copy of the sampled pixels:
    // packed premultiplied fill per pixel, with the one-pixel soft edge
    // (the mean of the 3 x 3 neighbourhood where the fill left a pixel
    // empty) and scaled by the selected amount (0..255, top-down) if given.
    static std::vector<uint32_t> modelFill(const std::vector<uint32_t>& src, int seedX, int seedY, uint32_t argb,
                                           float opacity, int tolerance, bool antiAlias,
                                           const std::vector<uint8_t>* selected)
    {
        std::vector<uint32_t> result(src.size(), 0u);
        std::vector<uint8_t> visited(src.size(), 0u);
        const uint32_t a = uint32_t(opacity * 255.0f);
        const uint32_t r = (argb >> 16) & 0xffu, g = (argb >> 8) & 0xffu, b = argb & 0xffu;
        const uint32_t fillColor = (a << 24) | ((b * a / 255) << 16) | ((g * a / 255) << 8) | (r * a / 255);
        FloodFill fill(src[std::size_t(seedY) * kW + seedX], fillColor, kW, kH, 0, 0, kW, kH, 11, 0, false);
        fill.tolerance = uint32_t(tolerance);
        fill.fill(src.data(), result.data(), visited.data(), int64_t(visited.size()), seedX, seedY, false);
        if (antiAlias) {
            const std::vector<uint32_t> region = result;
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    if (region[std::size_t(y) * kW + x] != 0)
                        continue;
                    int sum[4] = {0, 0, 0, 0};
                    for (int ny = std::max(0, y - 1); ny <= std::min(kH - 1, y + 1); ++ny)
                        for (int nx = std::max(0, x - 1); nx <= std::min(kW - 1, x + 1); ++nx)
                            for (int c = 0; c < 4; ++c)
                                sum[c] += int(region[std::size_t(ny) * kW + nx] >> (8 * c)) & 0xff;
                    uint32_t v = 0;
                    for (int c = 0; c < 4; ++c)
                        v |= uint32_t(sum[c] / 9) << (8 * c);
                    result[std::size_t(y) * kW + x] = v;
                }
            }
        }
        if (selected) {
            for (std::size_t i = 0; i < result.size(); ++i) {
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c)
                    v |= ((((result[i] >> (8 * c)) & 0xffu) * (*selected)[i] + 127u) / 255u) << (8 * c);
                result[i] = v;
            }
        }
        return result;
    }

    // The layer as the CPU fill of the same pixels makes it.
    QByteArray referenceFill(int seedX, int seedY, uint32_t argb, float opacity, int tolerance, bool antiAlias = false,
                             const std::vector<uint8_t>* selected = nullptr)
    {
        const std::vector<uint32_t> result
            = modelFill(topDown(source), seedX, seedY, argb, opacity, tolerance, antiAlias, selected);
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

    static int mismatches(const QByteArray& a, const QByteArray& b)
    {
        int n = a.size() == b.size() ? 0 : 1;
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            n += std::abs(int(uchar(a[i])) - int(uchar(b[i]))) > 1;
        return n;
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

    void TearDown() override
    {
        StrokeViewTest::TearDown();
        PaintEngine::getInstance()->potFillAlpha = savedPotAlpha;
    }

    QByteArray source;
    float savedPotAlpha = 1.0f;
    DrawData draft; // outlives the view, which may point at it
};

struct FillCase {
    const char* name;
    float cx, cy;      // release point, canvas pixels
    uint32_t color;    // 0xAARRGGBB
    float opacity;
    int tolerance;
    bool antiAlias;
    bool fillsInside;  // the pale square changes
    bool fillsOther;   // the second pale square changes
};

const FillCase kFillCases[] = {
    {"inside_exact_colour_only", 20.5f, 20.5f, 0xFF1040E0u, 1.0f, 0, false, true, false},
    {"inside_wobble_tolerated", 20.5f, 20.5f, 0xFF1040E0u, 1.0f, 20, false, true, false},
    {"half_opacity", 30.5f, 25.5f, 0xFFE02010u, 0.5f, 20, false, true, false},
    {"white_field_stops_at_frame", 2.5f, 2.5f, 0xFF20C020u, 1.0f, 10, false, false, false},
    {"far_edge_counts_as_inside", float(kW), float(kH) - 0.5f, 0xFF20C020u, 1.0f, 10, false, false, false},
    {"soft_edge_inside", 20.5f, 20.5f, 0xFF1040E0u, 1.0f, 20, true, true, false},
    {"soft_edge_half_opacity", 30.5f, 25.5f, 0xFFE02010u, 0.5f, 20, true, true, false},
    {"soft_edge_white_field", 2.5f, 2.5f, 0xFF20C020u, 1.0f, 10, true, false, false},
};

TEST_F(PaintPotTest, FillMatchesTheReferenceFillOfTheSamePixels)
{
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->setTextureData(source.constData(), source.size(), 0, 0, kW, kH);
            PaintEngine::getInstance()->useForeColor = true;
            PaintEngine::getInstance()->foreColor = c.color;
            PaintEngine::getInstance()->potFillAlpha = c.opacity;
            view->paintPotSettings.tolerance = c.tolerance;
            view->paintPotSettings.antiAlias = c.antiAlias;
        }));
        const std::size_t stepsBefore = undoList().size();
        tapPot(c.cx, c.cy);
        const QByteArray after = layerPixels();
        const int seedX = std::min(int(c.cx), kW - 1), seedY = std::min(int(c.cy), kH - 1);
        const QByteArray expected = referenceFill(seedX, seedY, c.color, c.opacity, c.tolerance, c.antiAlias);
        EXPECT_EQ(mismatches(after, expected), 0);
        if (c.antiAlias) {
            // The soft edge shows: the hard fill differs from it.
            EXPECT_NE(mismatches(after, referenceFill(seedX, seedY, c.color, c.opacity, c.tolerance, false)), 0);
        }
        EXPECT_NE(after, source); // something was filled
        EXPECT_EQ(!isSame(after, 20, 20), c.fillsInside);
        EXPECT_EQ(!isSame(after, 70, 30), c.fillsOther);
        EXPECT_EQ(undoList().size(), stepsBefore + 1);
    }
}

// With a selection the fill is laid down only as far as it is selected: a
// hard rectangle and a soft-edged ellipse, each against the model.
TEST_F(PaintPotTest, FillIsClippedToTheSelection)
{
    struct Case {
        const char* name;
        int shape;
        QList<QPointF> corners;
        bool antiAlias;
    };
    const Case cases[] = {
        {"rectangle", OrvGLView::SelectRect, {{16, 16}, {30, 40}}, false},
        {"ellipse_soft_edge", OrvGLView::SelectEllipse, {{14, 10}, {40, 34}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> selected(std::size_t(kW) * kH);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->setTextureData(source.constData(), source.size(), 0, 0, kW, kH);
            ASSERT_TRUE(view->applySelectionShape(0, 7, 0, c.shape, OrvGLView::SelectReplace, c.corners, 16, false,
                                                  false));
            QByteArray mask(kW * kH * 4, 0);
            ASSERT_TRUE(view->getRenderAssist(0)->selectionCanvas->getTextureData(mask.data(), mask.size(), 0, 0, kW, kH));
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    selected[std::size_t(y) * kW + x] = uint8_t(255 - uchar(mask[((kH - 1 - y) * kW + x) * 4 + 3]));
            PaintEngine::getInstance()->foreColor = 0xFF1040E0u;
            PaintEngine::getInstance()->potFillAlpha = 1.0f;
            view->paintPotSettings.tolerance = 20;
            view->paintPotSettings.antiAlias = c.antiAlias;
        }));
        // Partly selected pixels exist only along the ellipse.
        EXPECT_EQ(std::any_of(selected.begin(), selected.end(), [](uint8_t v) { return v > 0 && v < 255; }),
                  c.shape == OrvGLView::SelectEllipse);
        tapPot(20.5f, 20.5f);
        const QByteArray after = layerPixels();
        EXPECT_EQ(mismatches(after, referenceFill(20, 20, 0xFF1040E0u, 1.0f, 20, c.antiAlias, &selected)), 0);
        EXPECT_FALSE(isSame(after, 20, 20));
        // The pale square outside the selection is as it was.
        EXPECT_TRUE(isSame(after, 42, 42));
        EXPECT_TRUE(isSame(after, 13, 42));
        ASSERT_TRUE(runOnRenderThread(view, [&] { view->clearSelectionArea(0, 7, false, false, false); }));
    }
}

// Fills of the older versions (replayed) keep their region inside the
// selection and refuse a seed outside it.
TEST_F(PaintPotTest, OlderFillsStayInsideTheSelection)
{
    struct Case {
        const char* name;
        int seedX, seedY;
        bool fills;
    };
    const Case cases[] = {{"seed_inside", 20, 20, true}, {"seed_outside", 40, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvRect filled;
        const qsizetype toastsBefore = callback.calls().filter(QStringLiteral("showInfo:选区外部无法填充")).size();
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->setTextureData(source.constData(), source.size(), 0, 0, kW, kH);
            ASSERT_TRUE(view->applySelectionShape(0, 7, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                                  {{16, 16}, {30, 40}}, 16, false, false));
            OrvGLView::PaintPotFill f;
            f.item = item;
            f.x = c.seedX;
            f.y = c.seedY;
            f.maxX = kW;
            f.maxY = kH;
            f.newColor = int32_t(0xFF1040E0u);
            f.ver = 5;
            f.record = false;
            filled = view->paintPotFillColor(f);
            view->clearSelectionArea(0, 7, false, false, false);
        }));
        const QByteArray after = layerPixels();
        EXPECT_EQ(!filled.isEmpty(), c.fills);
        EXPECT_EQ(!isSame(after, 20, 20), c.fills);
        EXPECT_TRUE(isSame(after, 35, 20)); // the pale square past the selection's edge
        EXPECT_TRUE(isSame(after, 20, 42));
        if (c.fills) {
            // The fill's rectangle keeps a margin of about 5 pixels around what it filled.
            EXPECT_GE(filled.left, 10.0f);
            EXPECT_LE(filled.right, 36.0f);
            EXPECT_GE(filled.top, 10.0f);
            EXPECT_LE(filled.bottom, 46.0f);
            int changed = 0, outside = 0;
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    if (isSame(after, x, y))
                        continue;
                    ++changed;
                    outside += x < 16 || x >= 30 || y < 16 || y >= 40;
                }
            }
            EXPECT_GT(changed, 0);
            EXPECT_EQ(outside, 0);
        } else {
            EXPECT_EQ(after, source);
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return callback.calls().filter(QStringLiteral("showInfo:选区外部无法填充")).size() == toastsBefore + 1;
            }, 5000));
        }
    }
}

// The bucket fills the layer's mask while it is edited: the mask's own
// values decide the region, the fill's coverage raises them (lowers them
// for the eraser end), and the layer's pixels stay.
TEST_F(PaintPotTest, FillIntoTheEditedLayerMask)
{
    // The mask: hidden (0) inside a square, shown (255) around it.
    std::vector<uint8_t> maskTopDown(std::size_t(kW) * kH, 255);
    for (int y = 20; y < 44; ++y)
        for (int x = 24; x < 60; ++x)
            maskTopDown[std::size_t(y) * kW + x] = 0;
    QByteArray maskGl(kW * kH, 0);
    for (int y = 0; y < kH; ++y)
        std::memcpy(maskGl.data() + (kH - 1 - y) * kW, &maskTopDown[std::size_t(y) * kW], kW);
    struct Case {
        const char* name;
        float opacity;
        bool eraser;
        bool antiAlias;
        int seedX, seedY;
    };
    const Case cases[] = {
        {"half_coverage_into_hidden_square", 0.5f, false, false, 30, 30},
        {"full_coverage_soft_edge", 1.0f, false, true, 30, 30},
        {"eraser_end_hides_the_shown_field", 0.8f, true, false, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            Layer* layer = item->layer;
            if (!layer->hasMask())
                ASSERT_TRUE(layer->createMask());
            layer->setMaskEditing(true);
            ASSERT_TRUE(layer->maskCanvas->setTextureData(maskGl.constData(), maskGl.size(), 0, 0, kW, kH));
            PaintEngine::getInstance()->foreColor = 0xFF808080u;
            PaintEngine::getInstance()->potFillAlpha = c.opacity;
            view->paintPotSettings.tolerance = 10;
            view->paintPotSettings.antiAlias = c.antiAlias;
            view->paintPotSettings.eraserEndOnly = true; // only the eraser end erases
        }));
        const QByteArray layerBefore = layerPixels();
        const std::size_t stepsBefore = undoList().size();
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            OrvTouchEvent* press = penEvent(ORV_ACTION_PRESS, c.seedX + 0.5f, c.seedY + 0.5f, 0.5f);
            OrvTouchEvent* release = penEvent(ORV_ACTION_RELEASE, c.seedX + 0.5f, c.seedY + 0.5f, 0.5f);
            // The eraser end: the press chooses the brush by the pointer.
            press->points[0].toolType = release->points[0].toolType = c.eraser ? 4 : 2;
            dispatch(press);
            dispatch(release);
        }));
        QByteArray mask(kW * kH, 0);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            ASSERT_TRUE(item->layer->maskCanvas->getTextureData(mask.data(), mask.size(), 0, 0, kW, kH));
        }));
        EXPECT_EQ(layerPixels(), layerBefore);
        EXPECT_EQ(undoList().size(), stepsBefore + 1);

        // The model: the mask's values as opaque greys, the fill's alpha laid over them.
        std::vector<uint32_t> greys(maskTopDown.size());
        for (std::size_t i = 0; i < greys.size(); ++i)
            greys[i] = 0xFF000000u | uint32_t(maskTopDown[i]) * 0x010101u;
        const std::vector<uint32_t> fill
            = modelFill(greys, c.seedX, c.seedY, 0xFF808080u, c.opacity, 10, c.antiAlias, nullptr);
        int wrong = 0, changed = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int d = maskTopDown[std::size_t(y) * kW + x];
                const int a = int(fill[std::size_t(y) * kW + x] >> 24);
                const int expected = c.eraser ? (d * (255 - a) + 127) / 255 : std::min(255, a + (d * (255 - a) + 127) / 255);
                const int actual = uchar(mask[(kH - 1 - y) * kW + x]);
                wrong += std::abs(actual - expected) > 1;
                changed += actual != d;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(changed, 0);
        ASSERT_TRUE(runOnRenderThread(view, [&] { item->layer->setMaskEditing(false); }));
    }
}

// A fill asked for with its reveal grows from the seed over several frames
// and ends as the plain fill; taps while it runs fill nothing.
TEST_F(PaintPotTest, RevealGrowsFromTheSeedAndEndsAsThePlainFill)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintEngine::getInstance()->foreColor = 0xFFE02010u;
        PaintEngine::getInstance()->potFillAlpha = 1.0f;
        view->paintPotSettings.tolerance = 20;
        view->paintPotSettings.antiAlias = true;
    }));
    const std::size_t stepsBefore = undoList().size();
    QByteArray first;
    bool running = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        // Seed near the square's top-left corner: its far corner shows last.
        OrvTouchEvent press, release;
        for (OrvTouchEvent* e : {&press, &release}) {
            e->pointCount = 1;
            e->source = EVENT_SOURCE_LEFT;
            const OrvPoint v = view->context->viewTransform->canvasToView(13.5f, 13.5f);
            e->points[0].x = v.x;
            e->points[0].y = v.y;
            e->points[0].pressure = 1.0f;
            e->points[0].toolType = 3;
        }
        press.action = ORV_ACTION_PRESS;
        release.action = ORV_ACTION_RELEASE;
        view->handlePaintPot(&press, true);
        view->handlePaintPot(&release, true);
        running = view->potReveal != nullptr;
        QByteArray bytes(kW * kH * 4, 0);
        item->layer->getCanvas(false)->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH);
        first = bytes;
        // A second tap while it runs is ignored.
        view->handlePaintPot(&press, true);
        view->handlePaintPot(&release, true);
    }));
    ASSERT_TRUE(running);
    EXPECT_FALSE(isSame(first, 13, 13));  // the seed is covered at once
    EXPECT_TRUE(isSame(first, 42, 42));   // the far corner is not yet
    EXPECT_EQ(undoList().size(), stepsBefore + 1); // recorded at the tap

    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool done = false;
        runOnRenderThread(view, [&] { done = view->potReveal == nullptr; });
        return done;
    }, 20000));
    EXPECT_EQ(mismatches(layerPixels(), referenceFill(13, 13, 0xFFE02010u, 1.0f, 20, true)), 0);
    EXPECT_EQ(undoList().size(), stepsBefore + 1);
}

// An undo that comes while the reveal still runs finds the whole fill, so
// the redo gives back the whole fill and not the part shown so far.
TEST_F(PaintPotTest, UndoDuringTheRevealRedoesTheWholeFill)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        PaintEngine::getInstance()->foreColor = 0xFFE02010u;
        PaintEngine::getInstance()->potFillAlpha = 1.0f;
        view->paintPotSettings.tolerance = 20;
        view->paintPotSettings.antiAlias = true;
    }));
    const QByteArray before = layerPixels();
    bool undone = false;
    bool revealRunning = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        OrvTouchEvent press, release;
        for (OrvTouchEvent* e : {&press, &release}) {
            e->pointCount = 1;
            e->source = EVENT_SOURCE_LEFT;
            const OrvPoint v = view->context->viewTransform->canvasToView(13.5f, 13.5f);
            e->points[0].x = v.x;
            e->points[0].y = v.y;
            e->points[0].pressure = 1.0f;
            e->points[0].toolType = 3;
        }
        press.action = ORV_ACTION_PRESS;
        release.action = ORV_ACTION_RELEASE;
        view->handlePaintPot(&press, true);
        view->handlePaintPot(&release, true);
        // The reveal's next steps wait for this job, so the undo below comes
        // while it runs; only the record's files are waited for.
        QDeadlineTimer deadline(20000);
        while (view->context->actionManager->unSavedActionCount->load() > 0 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        revealRunning = view->potReveal != nullptr;
        undone = view->undo(0, false, false, true, false);
    }, 30000));
    ASSERT_TRUE(revealRunning);
    ASSERT_TRUE(undone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mNormalUndoRedoCount.load() == 0; }, 20000));
    EXPECT_TRUE(layerPixels() == before);
    ASSERT_TRUE(undoStep(false));
    EXPECT_EQ(mismatches(layerPixels(), referenceFill(13, 13, 0xFFE02010u, 1.0f, 20, true)), 0);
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


// Alpha of the pixel at canvas (x, y) of GL-ordered RGBA rows.
int alphaAt(const QByteArray& glRows, int x, int y) { return uchar(glRows[((kH - 1 - y) * kW + x) * 4 + 3]); }

// The erase option: off, every tap erases; on, only the pen's eraser end
// does. Erasing clears the region and undoes to the byte.
TEST_F(PaintPotTest, EraseOptionClearsTheRegionAndUndoes)
{
    struct Case {
        const char* name;
        bool eraserEndOnly;
        int toolType; // 2 pen tip, 4 eraser end
        bool erases;
    };
    const Case cases[] = {
        {"option_off_pen_tip_erases", false, 2, true},
        {"option_on_eraser_end_erases", true, 4, true},
        {"option_on_pen_tip_fills", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->setTextureData(source.constData(), source.size(), 0, 0, kW, kH);
            PaintEngine::getInstance()->foreColor = 0xFF1040E0u;
            PaintEngine::getInstance()->potFillAlpha = 1.0f;
            view->paintPotSettings.tolerance = 20;
            view->paintPotSettings.antiAlias = false;
            view->paintPotSettings.eraserEndOnly = c.eraserEndOnly;
        }));
        const QByteArray before = layerPixels();
        const std::size_t stepsBefore = undoList().size();
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            OrvTouchEvent* press = penEvent(ORV_ACTION_PRESS, 20.5f, 20.5f, 0.5f);
            OrvTouchEvent* release = penEvent(ORV_ACTION_RELEASE, 20.5f, 20.5f, 0.5f);
            press->points[0].toolType = release->points[0].toolType = c.toolType;
            dispatch(press);
            dispatch(release);
        }));
        const QByteArray after = layerPixels();
        ASSERT_EQ(undoList().size(), stepsBefore + 1);
        // The pale square is the region; the frame and the field stay.
        EXPECT_EQ(alphaAt(after, 20, 20), c.erases ? 0 : 255);
        EXPECT_EQ(alphaAt(after, 40, 40), c.erases ? 0 : 255);
        EXPECT_FALSE(isSame(after, 20, 20));
        EXPECT_TRUE(isSame(after, 10, 10));
        EXPECT_TRUE(isSame(after, 2, 2));
        EXPECT_TRUE(isSame(after, 70, 30));
        ASSERT_TRUE(undoStep(true));
        EXPECT_TRUE(layerPixels() == before);
        ASSERT_TRUE(undoStep(false));
        EXPECT_TRUE(layerPixels() == after);
    }
}

// The fill's opacity is the engine's pot opacity, read at each tap.
TEST_F(PaintPotTest, FillOpacityIsTheEnginePotOpacity)
{
    struct Case {
        float potFillAlpha;
        int alpha;
    };
    const Case cases[] = {{0.5f, 128}, {1.0f, 255}, {0.25f, 64}};
    const QByteArray clear(kW * kH * 4, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.potFillAlpha);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->setTextureData(clear.constData(), clear.size(), 0, 0, kW, kH);
            PaintEngine::getInstance()->foreColor = 0xFF1040E0u;
            PaintEngine::getInstance()->potFillAlpha = c.potFillAlpha;
            view->paintPotSettings.antiAlias = false;
        }));
        tapPot(20.5f, 20.5f);
        const QByteArray after = layerPixels();
        for (const auto& [x, y] : {std::pair{20, 20}, std::pair{0, 0}, std::pair{kW - 1, kH - 1}})
            EXPECT_NEAR(alphaAt(after, x, y), c.alpha, 1) << x << "," << y;
    }
}

// Reference mode samples the draft's reference layer: the region bounded by
// its lines is filled on the active layer; the own layer mode fills all of
// the empty layer.
TEST_F(PaintPotTest, ReferenceModeFillsTheRegionBoundedByTheReferenceLayer)
{
    LayerOrGroupItem* reference = nullptr;
    const QByteArray clear(kW * kH * 4, 0);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        NewLayerParams p;
        p.key = 0;
        reference = view->context->layerManager->createLayer(p);
        ASSERT_NE(reference, nullptr);
        ASSERT_TRUE(reference->layer->getCanvas(false)->setTextureData(source.constData(), source.size(), 0, 0, kW, kH));
        view->context->layerManager->setActiveItem(0, item);
        draft.set_referlayerid(reference->getId().toStdString());
        view->openDraftData = &draft;
        PaintEngine::getInstance()->potFillAlpha = 1.0f;
        view->paintPotSettings.tolerance = 20;
        view->paintPotSettings.antiAlias = false;
    }));
    struct Case {
        const char* name;
        int referMode;
        bool fillsOutside;
    };
    const Case cases[] = {{"reference_layer", 1, false}, {"active_layer", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->layer->getCanvas(false)->setTextureData(clear.constData(), clear.size(), 0, 0, kW, kH);
            view->paintPotSettings.referMode = c.referMode;
        }));
        tapPot(20.5f, 20.5f);
        const QByteArray after = layerPixels();
        EXPECT_EQ(alphaAt(after, 20, 20), 255);
        EXPECT_EQ(alphaAt(after, 43, 43), 255);
        EXPECT_EQ(alphaAt(after, 10, 10), c.fillsOutside ? 255 : 0); // the frame
        EXPECT_EQ(alphaAt(after, 2, 2), c.fillsOutside ? 255 : 0);
        EXPECT_EQ(alphaAt(after, 70, 30), c.fillsOutside ? 255 : 0);
    }
    QByteArray referencePixels(kW * kH * 4, 0);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        reference->layer->getCanvas(false)->getTextureData(referencePixels.data(), referencePixels.size(), 0, 0, kW, kH);
        view->openDraftData = nullptr;
    }));
    EXPECT_TRUE(referencePixels == source);
}

} // namespace
} // namespace stroke_test
