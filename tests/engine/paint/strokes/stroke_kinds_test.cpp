// Stroke kinds beyond the plain pen through the tool dispatch of a view in a
// real window: smudge and colour-mixing strokes, salix leaves, dual brushes
// and tapers, each read back from the layer and undone and redone byte for
// byte.
#include "stroke_fixture.h"

#include <functional>

namespace stroke_test {

using orv::test::runOnRenderThread;

namespace {

struct CanvasPoint {
    float x, y;
};

class StrokeKindsTest : public StrokeViewTest {
protected:
    // Render thread: press at the first point, moves to the others in
    // steps of about two pixels, release at the last.
    void penPolyline(const std::vector<CanvasPoint>& points)
    {
        dispatch(penEvent(ORV_ACTION_PRESS, points[0].x, points[0].y, 0.8f));
        for (size_t i = 1; i < points.size(); ++i) {
            const CanvasPoint a = points[i - 1], b = points[i];
            const int steps = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / 2));
            for (int k = 1; k <= steps; ++k) {
                const float t = float(k) / float(steps);
                dispatch(penEvent(ORV_ACTION_MOVE, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.8f));
            }
        }
        dispatch(penEvent(ORV_ACTION_RELEASE, points.back().x, points.back().y, 0.8f));
    }

    void useLeafTool(int lineType, bool drawing)
    {
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->currentToolId = TOOL_ID_Leaf;
            view->leafDrawingMode = drawing;
            // The library's leaf brush: without one the press would find
            // the key's brush only if a frame had cached it already.
            brushes.firstOfType[4] = &pen;
            view->getRenderAssist(0)->lineType = lineType;
            brush.set_nousestroke(true);
            brush.set_fillalpha(1);
        }));
    }

    DrawLine recordedLine()
    {
        DrawLine line;
        const std::vector<ActionFragment*> undo = undoList();
        EXPECT_FALSE(undo.empty());
        if (!undo.empty())
            runOnRenderThread(view, [&] {
                undo.back()->visitAction([&](const google::protobuf::Any& any) { return any.UnpackTo(&line); });
            });
        return line;
    }

    // One undo (or redo) step, once the pending undo data files allow it.
    bool step(bool isUndo)
    {
        return QTest::qWaitFor(
            [&] {
                bool done = false;
                runOnRenderThread(view, [&] {
                    done = isUndo ? view->undo(0, false, false, false, false)
                                  : view->redo(0, false, false, false, false);
                });
                return done;
            },
            10000);
    }

    void undoTo(const QByteArray& before)
    {
        ASSERT_TRUE(step(true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return layerPixels() == before; }, 10000)) << "undo";
    }

    // Undo gives back the layer as it was, redo the stroke, byte for byte.
    void expectUndoRedoExact(const QByteArray& before, const QByteArray& painted)
    {
        undoTo(before);
        ASSERT_TRUE(step(false));
        EXPECT_TRUE(QTest::qWaitFor([&] { return layerPixels() == painted; }, 10000)) << "redo";
    }

    // Painted rows of column x within the rows of the stroke's band.
    int paintedRows(const QByteArray& pixels, int x, int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            n += isPattern(pixelOf(pixels, x, y), x, y) ? 0 : 1;
        return n;
    }
};

} // namespace

TEST_F(StrokeKindsTest, SmudgeDragsColourFromWhereItStarted)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->currentToolId = TOOL_ID_Tumo;
        brush = roundBrush(12);
        brush.set_smearstrength(1);
    }));
    const QByteArray before = layerPixels();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, 32, 50); }));
    const QByteArray after = layerPixels();
    // Red grows to the right on this layer: dragged from the left it is
    // lower along the path than the layer had it there.
    int dragged = 0;
    for (int x = 30; x <= 80; x += 2) {
        const Pixel p = pixelOf(after, x, 32);
        dragged += p.r < patternR(x) - 12 ? 1 : 0;
        EXPECT_LT(p.g, 200) << "no paint colour, x " << x << " " << p;
        EXPECT_EQ(p.a, 255) << x;
    }
    EXPECT_GT(dragged, 20);
    // Away from the dabs, also inside the saved rect, every pixel is as it
    // was: the copy through the stroke buffers loses nothing.
    for (int y = 0; y < kH; ++y) {
        if (y >= 24 && y <= 40)
            continue;
        for (int x = 0; x < kW; ++x)
            ASSERT_TRUE(isPattern(pixelOf(after, x, y), x, y)) << x << "," << y << " " << pixelOf(after, x, y);
    }
    const DrawLine line = recordedLine();
    EXPECT_EQ(line.brushtype(), DrawLine::BRU_SMEAR);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback.endsCopy().empty(); }, 10000));
    EXPECT_EQ(callback.endsCopy().front().kind, 3);
    expectUndoRedoExact(before, after);
}

TEST_F(StrokeKindsTest, MixingBrushMixesItsColourWithTheLayer)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        brush = roundBrush(12);
        brush.set_mixcolopen(true);
        // All paint colour, none carried along: the mix shows plainly.
        brush.set_mixcolstren(1);
        brush.set_mixcollen(0);
    }));
    const QByteArray before = layerPixels();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, 32, 50); }));
    const QByteArray after = layerPixels();
    int mixed = 0;
    for (int x = 20; x <= 76; x += 4) {
        const Pixel p = pixelOf(after, x, 32);
        // Greener than the layer, but not the brush's pure green.
        if (p.g > patternG(32) + 10 && !isPaint(p))
            ++mixed;
    }
    EXPECT_GT(mixed, 10);
    for (int x = 0; x < kW; x += 3)
        EXPECT_TRUE(isPattern(pixelOf(after, x, 4), x, 4)) << x;
    EXPECT_EQ(recordedLine().brushtype(), DrawLine::BRU_NORMAL);
    expectUndoRedoExact(before, after);
}

TEST_F(StrokeKindsTest, SolidLeafFillsWhatItsOutlineEncloses)
{
    useLeafTool(DrawLine::SALIXLEAF_SOLID, true);
    const QByteArray before = layerPixels();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penPolyline({{20, 12}, {76, 12}, {76, 52}, {20, 52}, {20, 14}}); }));
    const QByteArray after = layerPixels();
    for (CanvasPoint c : {CanvasPoint{48, 32}, CanvasPoint{30, 20}, CanvasPoint{66, 44}})
        EXPECT_TRUE(isPaint(pixelOf(after, int(c.x), int(c.y)))) << c.x << "," << c.y << " "
                                                                 << pixelOf(after, int(c.x), int(c.y));
    for (CanvasPoint c : {CanvasPoint{5, 5}, CanvasPoint{90, 60}, CanvasPoint{48, 60}, CanvasPoint{10, 32}})
        EXPECT_TRUE(isPattern(pixelOf(after, int(c.x), int(c.y)), int(c.x), int(c.y))) << c.x << "," << c.y;
    const DrawLine line = recordedLine();
    EXPECT_EQ(line.linetype(), DrawLine::SALIXLEAF_SOLID);
    EXPECT_EQ(line.brushtype(), DrawLine::BRU_NORMAL);
    expectUndoRedoExact(before, after);
}

// Outside the leaf drawing mode, and with the pen's eraser end, the leaf
// tool cuts the leaf out of the layer.
TEST_F(StrokeKindsTest, LeafToolCutsOutsideTheDrawingMode)
{
    useLeafTool(DrawLine::SALIXLEAF_SOLID, false);
    ASSERT_TRUE(runOnRenderThread(view, [&] { penPolyline({{20, 12}, {76, 12}, {76, 52}, {20, 52}, {20, 14}}); }));
    const QByteArray after = layerPixels();
    EXPECT_LT(pixelOf(after, 48, 32).a, 20) << pixelOf(after, 48, 32);
    EXPECT_TRUE(isPattern(pixelOf(after, 5, 5), 5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback.endsCopy().empty(); }, 10000));
    EXPECT_EQ(callback.endsCopy().front().kind, 5);
}

// The dual brush's narrow coverage limits the wide main brush to it.
TEST_F(StrokeKindsTest, DualBrushLimitsTheStrokeToItsCoverage)
{
    struct Case {
        bool dual;
        int minRows, maxRows;
    };
    for (Case c : {Case{false, 12, 20}, Case{true, 1, 7}}) {
        SCOPED_TRACE(c.dual);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            brush = roundBrush(16);
            brush.set_usedualbrush(c.dual);
            if (c.dual)
                *brush.mutable_dualbrush() = orv::test::roundBrush(4);
        }));
        const QByteArray before = layerPixels();
        const size_t steps = undoList().size();
        ASSERT_TRUE(runOnRenderThread(view, [&] { penPolyline({{10, 32}, {86, 32}}); }));
        ASSERT_EQ(undoList().size(), steps + 1);
        const QByteArray after = layerPixels();
        for (int x : {30, 48, 66}) {
            const int rows = paintedRows(after, x, 16, 48);
            EXPECT_GE(rows, c.minRows) << "x " << x;
            EXPECT_LE(rows, c.maxRows) << "x " << x;
        }
        EXPECT_FALSE(isPattern(pixelOf(after, 48, 32), 48, 32));
        expectUndoRedoExact(before, after);
        undoTo(before);
    }
}

// A tapered brush starts and ends thinner than the same stroke without the
// taper; its middle keeps the full width.
TEST_F(StrokeKindsTest, TaperNarrowsBothEnds)
{
    int rows[2][3] = {};
    for (bool taper : {false, true}) {
        SCOPED_TRACE(taper);
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            brush = roundBrush(16);
            brush.set_opentaper(taper);
            brush.set_taperheadlength(8);
            brush.set_tapertaillength(8);
            brush.set_tapersize(1);
        }));
        const QByteArray before = layerPixels();
        ASSERT_TRUE(runOnRenderThread(view, [&] { penPolyline({{10, 32}, {86, 32}}); }));
        const QByteArray after = layerPixels();
        rows[taper][0] = paintedRows(after, 12, 16, 48);
        rows[taper][1] = paintedRows(after, 48, 16, 48);
        rows[taper][2] = paintedRows(after, 82, 16, 48);
        expectUndoRedoExact(before, after);
        undoTo(before);
    }
    EXPECT_GE(rows[0][1], 12);
    EXPECT_EQ(rows[1][1], rows[0][1]) << "the middle is not tapered";
    EXPECT_LE(rows[1][0], rows[0][0] - 3) << "head";
    EXPECT_LE(rows[1][2], rows[0][2] - 4) << "tail";
}

// The pen's eraser end draws with the host's eraser brush, falling back to
// the built-in one, and the tool's brush is back after the release; a brush
// that already erases, or an inner brush, is kept.
TEST_F(StrokeKindsTest, EraserEndSwitchesToAnEraserForTheStroke)
{
    struct Case {
        const char* name;
        const char* hostEraserId; // the host's eraser brush id
        const char* brushId;      // the pen brush's id
        bool penErases;
        bool erases; // the stroke takes paint away
    };
    const Case cases[] = {
        {"host eraser", "eraser-id", "pen-id", false, true},
        {"built-in eraser", "missing", "pen-id", false, true},
        {"brush already erases", "eraser-id", "pen-id", true, true},
        {"inner brush", "eraser-id", "_runtime_inner_pen", false, false},
    };
    Brush eraserBrush = roundBrush(12);
    eraserBrush.set_eraser(true);
    FakeBrushWraper eraser{&eraserBrush, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BrushWraper* usedDuringStroke = nullptr;
        const Brush* afterRelease = nullptr;
        bool switchedAfter = true;
        const QByteArray before = layerPixels();
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            brush = roundBrush(12);
            brush.set_id(c.brushId);
            brush.set_eraser(c.penErases);
            view->toolBrushLookup.currentId = [&](int type) {
                return QString::fromUtf8(type == 2 ? c.hostEraserId : "pen-id");
            };
            view->toolBrushLookup.byId = [&](const QString& id, int) -> BrushWraper* {
                if (id == QStringLiteral("pen-id"))
                    return engineWrapper(&pen);
                const bool builtIn = id == QStringLiteral("GZqo0vtmSpmXsgW8vWrIiQ");
                return id == QStringLiteral("eraser-id") || (builtIn && QByteArray(c.hostEraserId) == "missing")
                    ? engineWrapper(&eraser)
                    : nullptr;
            };
            auto event = [&](int action, float x) {
                OrvTouchEvent* e = penEvent(action, x, 32, 0.8f);
                e->points[0].toolType = 4;
                return e;
            };
            dispatch(event(ORV_ACTION_PRESS, 10));
            usedDuringStroke = PaintEngine::getInstance()->brushByKey[0];
            for (int i = 1; i <= 30; ++i)
                dispatch(event(ORV_ACTION_MOVE, 10 + 76.0f * float(i) / 30.0f));
            dispatch(event(ORV_ACTION_RELEASE, 86));
            afterRelease = PaintEngine::getInstance()->getCurrentBrush(0);
            switchedAfter = view->eraserSwitched;
        }));
        const bool switched = !c.penErases && c.erases;
        EXPECT_EQ(usedDuringStroke, switched ? engineWrapper(&eraser) : engineWrapper(&pen));
        EXPECT_EQ(afterRelease, &brush) << "the pen's brush is back";
        EXPECT_FALSE(switchedAfter);
        const Pixel p = pixelOf(layerPixels(), 48, 32);
        if (c.erases)
            EXPECT_LT(p.a, 200) << p;
        else
            EXPECT_TRUE(isPaint(p)) << p;
        undoTo(before);
    }
}

// Before the release the frame already shows the smudged and mixed pixels
// in place of the layer's, while the layer itself is untouched.
TEST_F(StrokeKindsTest, SmudgeAndMixingShowInTheFrameBeforeRelease)
{
    struct Case {
        const char* name;
        int tool;
        bool mixing;
    };
    for (const Case& c : {Case{"smudge", TOOL_ID_Tumo, false}, Case{"mixing", TOOL_ID_Brush, true}}) {
        SCOPED_TRACE(c.name);
        const QByteArray before = layerPixels();
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->currentToolId = c.tool;
            brush = roundBrush(12);
            brush.set_smearstrength(1);
            brush.set_mixcolopen(c.mixing);
            brush.set_mixcolstren(1);
            penStroke(10, 86, 32, 50, false);
        }));
        OrvPoint at{};
        runOnRenderThread(view, [&] { at = view->context->viewTransform->canvasToView(60, 32); });
        ASSERT_TRUE(waitForFrame());
        const QImage frame = grab();
        const QRgb shown = frame.pixel(int(at.x), int(at.y));
        EXPECT_TRUE(layerPixels() == before) << "merged before the release";
        if (c.mixing)
            EXPECT_GT(qGreen(shown), patternG(32) + 10) << std::hex << shown;
        else
            EXPECT_LT(qRed(shown), patternR(60) - 12) << std::hex << shown;
        EXPECT_LT(qGreen(shown), 230) << "not the brush colour over the layer " << std::hex << shown;
        ASSERT_TRUE(runOnRenderThread(view, [&] { dispatch(penEvent(ORV_ACTION_RELEASE, 86, 32, 0.5f)); }));
        undoTo(before);
    }
}

// A blurred leaf spreads beyond its outline: the saved rect grows by the
// blur, so undo still gives the layer back byte for byte.
TEST_F(StrokeKindsTest, BlurredLeafSavesTheAreaItsBlurReaches)
{
    useLeafTool(DrawLine::SALIXLEAF_SOLID, true);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        brush.set_blurstep(1);
        brush.set_blursize(1);
    }));
    const QByteArray before = layerPixels();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penPolyline({{36, 24}, {60, 24}, {60, 40}, {36, 40}, {36, 26}}); }));
    const QByteArray after = layerPixels();
    const std::vector<ActionFragment*> undo = undoList();
    ASSERT_EQ(undo.size(), 1u);
    OrvRect rect;
    runOnRenderThread(view, [&] { rect = undo.front()->rect; });
    // The outline spans 36..60 x 24..40; a blur of one step of size 1
    // reaches 10 pixels further.
    EXPECT_LE(rect.left, 27);
    EXPECT_GE(rect.right, 69);
    EXPECT_LE(rect.top, 15);
    EXPECT_GE(rect.bottom, 49);
    int changedOutside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= 36 && x < 60 && y >= 24 && y < 40;
            if (!inside && !isPattern(pixelOf(after, x, y), x, y)) {
                ++changedOutside;
                EXPECT_TRUE(x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) << x << "," << y;
            }
        }
    }
    EXPECT_GT(changedOutside, 0) << "the blur spread the leaf";
    expectUndoRedoExact(before, after);
}

// A smudge with a selection changes nothing outside the selection.
TEST_F(StrokeKindsTest, SmudgeStaysInsideTheSelection)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->currentToolId = TOOL_ID_Tumo;
        brush = roundBrush(12);
        brush.set_smearstrength(1);
        // The left half of the canvas is selected. The mask keeps what is
        // left out in its alpha, as the view's selection tools write it.
        RenderAssist* assist = view->getRenderAssist(0);
        QByteArray selected(kW * kH * 4, 0);
        for (int i = 0; i < kW * kH; ++i)
            selected[i * 4 + 3] = char(i % kW < kW / 2 ? 0 : 0xff);
        ASSERT_TRUE(assist->selectionCanvas->setTextureData(selected.constData(), selected.size(), 0, 0, kW, kH));
        assist->selectionBounds = OrvRect(0, 0, float(kW / 2), float(kH));
    }));
    const QByteArray before = layerPixels();
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, 32, 50); }));
    const QByteArray after = layerPixels();
    int dragged = 0;
    for (int x = 20; x < kW / 2; x += 2)
        dragged += pixelOf(after, x, 32).r < patternR(x) - 8 ? 1 : 0;
    EXPECT_GT(dragged, 5);
    for (int y = 0; y < kH; ++y) {
        for (int x = kW / 2; x < kW; ++x)
            ASSERT_TRUE(isPattern(pixelOf(after, x, y), x, y)) << x << "," << y << " " << pixelOf(after, x, y);
    }
    expectUndoRedoExact(before, after);
}

} // namespace stroke_test
