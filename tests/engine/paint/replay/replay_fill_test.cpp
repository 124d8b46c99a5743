// Fills, gradients, canvas size and flips, background and paper, and
// selections, each painted in a short session through the view interface:
// its replay at the fastest pace leaves the same layers, picture, canvas
// size, background and selection.
#include "replay_fixture.h"

#include "ReplayDispatch.h"

#include "BackgroundPaper.h"
#include "paint/resize/CanvasSizeChangeRet.h"
#include "ActionFragment.h"
#include "LayerAction.pb.h"
#include "OrvConstants.h"
#include "OrvPaint.h"

#include <ostream>

namespace {

using namespace replay_test;

// What a session leaves besides the layers' pixels.
struct ReplayFillScene {
    ReplayPicture picture;
    QByteArray composite; // at the canvas size of the time
    QByteArray selection;
    QStringList tree;
    int width = 0;
    int height = 0;
    uint32_t bgColor = 0;
    bool bgHidden = false;
    int paper = 0;
};

class ReplayFillTest : public ReplayFidelityTest {
public:
    using ReplayFidelityTest::activate;
    using ReplayFidelityTest::activeItem;
    using ReplayFidelityTest::brush;
    using ReplayFidelityTest::kWaitMs;
    using ReplayFidelityTest::paint;
    using ReplayFidelityTest::settleJobs;
    using ReplayFidelityTest::stroke;
    using ReplayFidelityTest::undoCount;
    using ReplayFidelityTest::view;

    void engineColor(uint32_t color) { PaintEngine::getInstance()->foreColor = color; }
    // A press, moves and a release of the current tool, canvas pixels; waits
    // until the view took them all.
    void fillDrag(float x0, float y0, float x1, float y1, int moves)
    {
        auto send = [&](int action, float x, float y) {
            paint->handleAllocatedEvent(orv::test::penEventAt(view, action, x, y, 0.6f));
        };
        send(ORV_ACTION_PRESS, x0, y0);
        for (int i = 1; i <= moves; ++i) {
            const float t = float(i) / float(moves);
            send(ORV_ACTION_MOVE, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        }
        send(ORV_ACTION_RELEASE, x1, y1);
        ASSERT_TRUE(settleJobs());
    }
    void fillPath(const QList<QPointF>& points)
    {
        auto send = [&](int action, const QPointF& p) {
            paint->handleAllocatedEvent(orv::test::penEventAt(view, action, float(p.x()), float(p.y()), 0.6f));
        };
        send(ORV_ACTION_PRESS, points.first());
        for (int i = 1; i < points.size(); ++i)
            send(ORV_ACTION_MOVE, points[i]);
        send(ORV_ACTION_RELEASE, points.last());
        ASSERT_TRUE(settleJobs());
    }
    void fillTool(TOOL_ID id)
    {
        paint->setCurrentToolId(id);
        ASSERT_TRUE(settleJobs());
    }
    // Waits until the undo history grew to count and a pot's reveal ended.
    void fillSteps(int count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            bool revealing = true;
            orv::test::runOnRenderThread(view, [&] { revealing = view->potReveal != nullptr; });
            return !revealing && undoCount() >= count;
        }, kWaitMs)) << "undo steps " << undoCount() << " of " << count;
        ASSERT_TRUE(settleJobs());
    }
    // The selection tool with one of its types (3 lasso, 4 rectangle, 5
    // ellipse, 6 wand, 1 brush).
    void fillSelectionTool(int type)
    {
        fillTool(TOOL_ID_Select);
        paint->beginSelectArea();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            bool on = false;
            orv::test::runOnRenderThread(view, [&] {
                on = view->getRenderAssist(0)->mode == RenderAssist::ModeLayerSelection;
            });
            return on;
        }, kWaitMs));
        paint->setSelectAreaParams(SelectType(type), false);
        ASSERT_TRUE(settleJobs());
    }

    // The change-canvas tool's frame set to w x h at the top-left corner and applied.
    void fillResize(int w, int h)
    {
        fillTool(TOOL_ID_Change_Canvas);
        paint->beginChangeCanvas();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->resizeActive.load(); }, kWaitMs));
        paint->setChangeCanvasParams(w, h, false, false);
        ASSERT_TRUE(settleJobs());
        paint->endChangeCanvas(true);
    }

    // The line of the last step filed, out of its envelope (render thread work).
    DrawLine lastFiledLine()
    {
        DrawLine line;
        orv::test::runOnRenderThread(view, [&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            ASSERT_TRUE(lists && !lists->undo.empty());
            PaintMsg envelope;
            ASSERT_TRUE(lists->undo.back()->action->UnpackTo(&envelope));
            ASSERT_TRUE(envelope.msg().UnpackTo(&line));
        });
        return line;
    }

    ReplayFillScene scene()
    {
        ReplayFillScene s;
        s.picture = picture();
        orv::test::runOnRenderThread(view, [&] {
            s.width = view->canvasWidth;
            s.height = view->canvasHeight;
            s.bgColor = view->backgroundColor();
            s.bgHidden = view->backgroundHidden();
            const BackgroundPaper* paper = view->currentBgPaper();
            s.paper = paper ? paper->index() : 0;
            OrvCanvas* mask = view->getRenderAssist(0)->selectionCanvas;
            if (mask && mask->hasTexture()) {
                s.selection = QByteArray(mask->getDataSize(nullptr), Qt::Uninitialized);
                if (!mask->getRectData(s.selection.data(), s.selection.size(), nullptr))
                    s.selection = "read failed";
            }
        });
        s.composite = orv::test::composeFrame(view, s.width, s.height);
        for (IOrvLayerOrGroup* item : items())
            s.tree << item->getId() + (item->isGroup() ? QStringLiteral("/") : QString());
        return s;
    }
};

struct FillRow {
    const char* name;
    std::function<void(ReplayFillTest&)> session; // after one stroke on the base layer
};

void PrintTo(const FillRow& r, std::ostream* os) { *os << r.name; }

using F = ReplayFillTest;

// A rectangle of the selection tool from (14, 10) to (70, 44), then a
// stroke across the whole canvas that the selection clips.
void selectThenStroke(F& t, int type, const std::function<void(F&)>& shape)
{
    const int before = t.undoCount();
    t.fillSelectionTool(type);
    shape(t);
    t.fillSteps(before + 1);
    t.fillTool(TOOL_ID_Brush);
    t.brush.set_width(16);
    t.stroke(2, 94, 30, 14);
}

const FillRow kFillRows[] = {
    {"paint_bucket_fill",
     [](F& t) {
         const int before = t.undoCount();
         t.paint->setPaintPotParams(0, true, true, 0, 24);
         t.fillTool(TOOL_ID_Pot);
         t.fillDrag(40, 52, 40, 52, 0);
         t.fillSteps(before + 1);
         t.fillTool(TOOL_ID_Brush);
     }},
    {"paint_bucket_sampling_the_reference_layer",
     [](F& t) {
         IOrvLayerOrGroup* base = t.activeItem();
         t.paint->changeReferLayer(base);
         ASSERT_TRUE(t.settleJobs());
         t.paint->createLayer();
         ASSERT_TRUE(t.settleJobs());
         ASSERT_NE(t.activeItem(), base);
         const int before = t.undoCount();
         t.paint->setPaintPotParams(1, true, false, 1, 10);
         t.fillTool(TOOL_ID_Pot);
         t.fillDrag(30, 8, 30, 8, 0);
         t.fillSteps(before + 1);
         t.fillTool(TOOL_ID_Brush);
     }},
    {"gradient_fill",
     [](F& t) {
         const int before = t.undoCount();
         t.fillTool(TOOL_ID_GradientFill);
         t.fillDrag(8, 40, 80, 20, 10);
         // Leaving the tool commits the open gradient.
         t.fillTool(TOOL_ID_Brush);
         t.fillSteps(before + 1);
     }},
    {"canvas_grown",
     [](F& t) {
         const int before = t.undoCount();
         t.fillResize(120, 80);
         ASSERT_TRUE(QTest::qWaitFor([&] { return t.view->canvasWidth == 120 && t.view->canvasHeight == 80; },
                                     F::kWaitMs));
         t.fillSteps(before + 1);
         t.fillTool(TOOL_ID_Brush);
         t.stroke(60, 116, 70);
     }},
    {"canvas_cropped",
     [](F& t) {
         const int before = t.undoCount();
         t.fillResize(60, 40);
         ASSERT_TRUE(QTest::qWaitFor([&] { return t.view->canvasWidth == 60 && t.view->canvasHeight == 40; },
                                     F::kWaitMs));
         t.fillSteps(before + 1);
         t.fillTool(TOOL_ID_Brush);
         t.stroke(4, 56, 30);
     }},
    {"canvas_flipped_horizontally",
     [](F& t) {
         const int before = t.undoCount();
         t.paint->flipCanvas(true);
         t.fillSteps(before + 1);
         t.stroke(10, 50, 50);
     }},
    {"canvas_flipped_vertically",
     [](F& t) {
         const int before = t.undoCount();
         t.paint->flipCanvas(false);
         t.fillSteps(before + 1);
         t.stroke(10, 50, 50);
     }},
    {"background_colour_and_visibility",
     [](F& t) {
         const int before = t.undoCount();
         t.paint->setBgColor(0xFF336699u, true);
         t.fillSteps(before + 1);
         t.paint->setBgVisible(false);
         t.fillSteps(before + 2);
     }},
    {"background_paper",
     [](F& t) {
         const int before = t.undoCount();
         t.paint->setBgPaper(backgroundPaperByIndex(2));
         t.paint->endBgPaper(true);
         t.fillSteps(before + 1);
     }},
    {"rectangle_selection_then_a_stroke",
     [](F& t) { selectThenStroke(t, 4, [](F& f) { f.fillDrag(14.3f, 10.6f, 70.2f, 44.4f, 6); }); }},
    {"ellipse_selection_then_a_stroke",
     [](F& t) { selectThenStroke(t, 5, [](F& f) { f.fillDrag(12, 8, 72, 50, 6); }); }},
    {"lasso_selection_then_a_stroke",
     [](F& t) {
         selectThenStroke(t, 3, [](F& f) {
             f.fillPath({{10, 8}, {50, 6}, {84, 20}, {70, 54}, {30, 58}, {8, 40}, {10, 8}});
         });
     }},
    {"selection_brush_then_a_stroke",
     [](F& t) { selectThenStroke(t, 1, [](F& f) { f.fillDrag(10, 30, 86, 34, 12); }); }},
    {"selection_inverted_then_a_stroke",
     [](F& t) {
         selectThenStroke(t, 4, [](F& f) { f.fillDrag(20, 12, 60, 44, 6); });
         const int before = t.undoCount();
         t.paint->selectReverse();
         t.fillSteps(before + 1);
         t.engineColor(0xFFE03020u);
         t.stroke(2, 94, 24, 14);
     }},
    {"selection_cleared_then_a_stroke",
     [](F& t) {
         selectThenStroke(t, 4, [](F& f) { f.fillDrag(20, 12, 60, 44, 6); });
         const int before = t.undoCount();
         t.paint->endSelectArea(false, false);
         t.fillSteps(before + 1);
         t.engineColor(0xFFE03020u);
         t.stroke(2, 94, 40, 14);
     }},
    {"selection_from_a_layer_then_a_stroke",
     [](F& t) {
         const int before = t.undoCount();
         t.paint->createSelectAreaFromLayer(t.activeItem());
         t.fillSteps(before + 1);
         t.brush.set_width(24);
         t.engineColor(0xFFE03020u);
         t.stroke(2, 94, 34, 14);
     }},
    {"magic_wand_selection_then_a_stroke",
     [](F& t) {
         t.paint->setSelectMagicParams(0, 10, 0, true, true);
         selectThenStroke(t, 6, [](F& f) { f.fillDrag(40, 52, 40, 52, 0); });
     }},
    {"lasso_fill_then_a_lasso_erased_inside_it",
     [](F& t) {
         const int before = t.undoCount();
         t.brush.set_fillalpha(1);
         t.brush.set_nousestroke(true);
         t.paint->setLeafType(true);
         t.fillTool(TOOL_ID_Leaf);
         t.fillPath({{12, 8}, {46, 6}, {82, 10}, {84, 52}, {40, 58}, {14, 56}, {12, 12}});
         t.fillSteps(before + 1);
         t.paint->setLeafType(false);
         t.fillPath({{30, 20}, {62, 20}, {62, 42}, {30, 42}, {30, 22}});
         t.fillSteps(before + 2);
         t.fillTool(TOOL_ID_Brush);
         // Filled between the outlines, cut out inside the second, and
         // untouched outside the first.
         uint32_t filled = 0, cut = 0xFFFFFFFFu, outside = 0xFFFFFFFFu;
         orv::test::runOnRenderThread(t.view, [&] {
             LayerOrGroupItem* active = t.view->context->layerManager->getActiveItem(0);
             OrvCanvas* canvas = active && active->layer ? active->layer->getCanvas(false) : nullptr;
             ASSERT_NE(canvas, nullptr);
             filled = canvas->pixelAt(20, 50, true) >> 24;
             cut = canvas->pixelAt(46, 31, true) >> 24;
             outside = canvas->pixelAt(4, 62, true) >> 24;
         });
         EXPECT_EQ(filled, 255u);
         EXPECT_EQ(cut, 0u);
         EXPECT_EQ(outside, 0u);
     }},
};

class ReplayFillRun : public ReplayFillTest, public ::testing::WithParamInterface<FillRow> {};

TEST_P(ReplayFillRun, TheReplayLeavesWhatTheSessionLeft)
{
    const FillRow& row = GetParam();
    startView();
    DraftEntity* draft = newDraft(QString::fromLatin1(row.name));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    // A wave across the middle splits the canvas into an upper and a lower part.
    brush.set_width(6);
    stroke(0, 96, 30, 16);
    row.session(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleJobs());
    const ReplayFillScene live = scene();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    const ReplayFillScene replayed = scene();
    // A replay of a saved draft shows the edits; it files none of them.
    EXPECT_EQ(undoCount(), 0) << "the replay filed steps in the undo history";

    EXPECT_EQ(replayed.width, live.width);
    EXPECT_EQ(replayed.height, live.height);
    EXPECT_EQ(replayed.tree, live.tree);
    EXPECT_EQ(replayed.bgColor, live.bgColor);
    EXPECT_EQ(replayed.bgHidden, live.bgHidden);
    EXPECT_EQ(replayed.paper, live.paper);
    int most = compareLayers(live.picture.layers, replayed.picture.layers);
    const int composed = largestChannelDifference(live.composite, replayed.composite);
    EXPECT_LE(composed, 1) << "composite";
    most = std::max(most, composed);
    const int selected = largestChannelDifference(live.selection, replayed.selection);
    EXPECT_LE(selected, 1) << "selection";
    most = std::max(most, selected);
    std::printf("[ replay fill ] %s: largest channel difference %d of 255\n", row.name, most);
    ASSERT_TRUE(closeAndDrop());
}

// A resize record read at half scale: every field halved toward zero, the
// kind kept; read unscaled it is the record itself.
TEST(ReplayFillCanvasSize, ARecordIsReadScaledAndTruncated)
{
    ChangeCanvasSize r;
    r.set_oldwidth(96);
    r.set_oldheight(64);
    r.set_newwidth(1001);
    r.set_newheight(801);
    r.set_srcstartx(3);
    r.set_srcstarty(5);
    r.set_imgwidth(93);
    r.set_imgheight(59);
    r.set_dststartx(7);
    r.set_dststarty(9);
    r.set_image(true);
    const CanvasSizeChangeRet half = canvasSizeChangeOf(r, 0.5f);
    EXPECT_EQ(half.oldWidth, 48);
    EXPECT_EQ(half.oldHeight, 32);
    EXPECT_EQ(half.newWidth, 500);
    EXPECT_EQ(half.newHeight, 400);
    EXPECT_EQ(half.srcStartX, 1);
    EXPECT_EQ(half.srcStartY, 2);
    EXPECT_EQ(half.imgWidth, 46);
    EXPECT_EQ(half.imgHeight, 29);
    EXPECT_EQ(half.dstStartX, 3);
    EXPECT_EQ(half.dstStartY, 4);
    EXPECT_TRUE(half.image);
    const CanvasSizeChangeRet whole = canvasSizeChangeOf(r);
    EXPECT_EQ(whole.newWidth, 1001);
    EXPECT_EQ(whole.newHeight, 801);
    EXPECT_EQ(whole.imgHeight, 59);
    EXPECT_EQ(whole.dstStartY, 9);
}

// An inverted selection's rectangle replayed at another scale: outward to
// whole pixels, kept on the selection layer; at the recorded scale, and when
// empty, it is passed as recorded.
TEST(ReplayFillReverseSelection, ARectangleIsScaledOutwardAndKeptOnTheSelectionLayer)
{
    const struct {
        const char* name;
        OrvRect rect;
        float current, recorded;
        OrvRect expected;
    } cases[] = {
        {"halved outward", OrvRect(1, 1, 3, 3), 0.5f, 1.0f, OrvRect(0, 0, 2, 2)},
        {"doubled, cut at the edge", OrvRect(40, 10, 60, 30), 2.0f, 1.0f, OrvRect(80, 20, 100, 60)},
        {"outside the layer", OrvRect(300, 300, 400, 400), 0.5f, 1.0f, OrvRect(0, 0, 0, 0)},
        {"recorded scale", OrvRect(1.5f, 1.5f, 3.5f, 3.5f), 0.5f, 0.5f, OrvRect(1.5f, 1.5f, 3.5f, 3.5f)},
        {"empty", OrvRect(5, 5, 5, 9), 0.5f, 1.0f, OrvRect(5, 5, 5, 9)},
    };
    for (const auto& c : cases) {
        const OrvRect got = orv::replay::reverseSelectionRect(c.rect, c.current, c.recorded, 100, 80);
        EXPECT_EQ(got.left, c.expected.left) << c.name;
        EXPECT_EQ(got.top, c.expected.top) << c.name;
        EXPECT_EQ(got.right, c.expected.right) << c.name;
        EXPECT_EQ(got.bottom, c.expected.bottom) << c.name;
    }
}

// Selection shapes drawn with the selection brush and recorded without a
// shape record: a rectangle and an ellipse are filled whole in one step, a
// straight line selects nothing.
TEST_F(ReplayFillTest, BrushedSelectionShapesFillTheirAreaInOneStep)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("brushed selection shapes"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    stroke(4, 90, 56);
    struct Shape {
        DrawLine::LineType type;
        float x0, y0, x1, y1;
    };
    const Shape shapes[] = {{DrawLine::RECTANGLE, 6, 4, 30, 20},
                            {DrawLine::ELLIPSE, 40, 4, 80, 44},
                            {DrawLine::LINE, 4, 40, 30, 60}};
    const DrawLine stroked = lastFiledLine();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(stroked.penid().empty());
    orv::test::runOnRenderThread(view, [&] {
        for (const Shape& shape : shapes) {
            DrawLine line;
            line.set_layerid(OrvConst::SelectionLayerId.toStdString());
            line.set_penid(stroked.penid());
            line.set_linetype(shape.type);
            line.set_ver(stroked.ver());
            for (const auto& [x, y] : {std::pair{shape.x0, shape.y0}, std::pair{shape.x1, shape.y1}}) {
                DrawPoint* p = line.add_points();
                p->set_x(x);
                p->set_y(y);
                p->set_pressure(1);
            }
            const OrvRect area(shape.x0, shape.y0, shape.x1, shape.y1);
            ASSERT_NE(view->context->actionManager->addPackedAction(0, 0, 0, line, &area, false), nullptr);
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    auto selectedAt = [&](int x, int y) {
        int v = -1;
        orv::test::runOnRenderThread(view, [&] {
            v = 255 - int(view->getRenderAssist(0)->selectionCanvas->pixelAt(x, y, true) >> 24);
        });
        return v;
    };
    // The rectangle, corner to corner.
    EXPECT_EQ(selectedAt(7, 5), 255);
    EXPECT_EQ(selectedAt(29, 19), 255);
    EXPECT_EQ(selectedAt(18, 12), 255);
    EXPECT_EQ(selectedAt(4, 12), 0);
    EXPECT_EQ(selectedAt(18, 22), 0);
    // The ellipse: its middle, not the corners of its box.
    EXPECT_EQ(selectedAt(60, 24), 255);
    EXPECT_EQ(selectedAt(42, 6), 0);
    EXPECT_EQ(selectedAt(78, 42), 0);
    // The straight line has no area.
    EXPECT_EQ(selectedAt(17, 50), 0);
    ASSERT_TRUE(closeAndDrop());
}

// A magic-wand pick filed without its tap point keeps the seed in its own
// record: the replay picks from there the same area the live pick did.
TEST_F(ReplayFillTest, AWandPickWithoutItsPointPicksFromTheRecordedSeed)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("wand pick without its point"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    brush.set_width(6);
    stroke(0, 96, 30, 16);
    paint->setSelectMagicParams(0, 10, 0, true, true);
    int before = undoCount();
    fillSelectionTool(6);
    fillDrag(40, 52, 40, 52, 0);
    fillSteps(before + 1);
    const QByteArray picked = scene().selection;

    DrawLine pick = lastFiledLine();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pick.has_magicstick());
    pick.clear_points();
    // Cleared live, then the pick filed again without its point.
    before = undoCount();
    paint->endSelectArea(false, false);
    fillSteps(before + 1);
    ASSERT_NE(scene().selection, picked);
    orv::test::runOnRenderThread(view, [&] {
        const OrvRect whole(0, 0, float(view->canvasWidth), float(view->canvasHeight));
        ASSERT_NE(view->context->actionManager->addPackedAction(0, 0, 0, pick, &whole, false), nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    const QByteArray replayed = scene().selection;
    ASSERT_EQ(replayed.size(), picked.size());
    EXPECT_LE(largestChannelDifference(picked, replayed), 1);
    ASSERT_TRUE(closeAndDrop());
}

// One kind of selection, laid down four times, each joining the selection
// in its own way: replace, add, subtract, intersect.
struct SelectionModeRow {
    const char* name;
    int type; // the selection tool's type
    // The shape of the n-th selection (0 to 3), dragged or tapped.
    std::function<void(F&, int n)> shape;
};

void PrintTo(const SelectionModeRow& r, std::ostream* os) { *os << r.name; }

// Four overlapping boxes: what each mode leaves differs from a replacement.
const float kModeBoxes[4][4] = {{8, 6, 56, 40}, {40, 24, 88, 58}, {30, 14, 66, 50}, {20, 10, 76, 54}};

QList<QPointF> boxOutline(int n)
{
    const float* b = kModeBoxes[n];
    return {{b[0], b[1]}, {b[2], b[1] + 3}, {b[2], b[3]}, {(b[0] + b[2]) / 2, b[3] - 2}, {b[0], b[3]}, {b[0], b[1]}};
}

const SelectionModeRow kSelectionModeRows[] = {
    {"rectangle", 4, [](F& f, int n) { f.fillDrag(kModeBoxes[n][0], kModeBoxes[n][1], kModeBoxes[n][2], kModeBoxes[n][3], 6); }},
    {"ellipse", 5, [](F& f, int n) { f.fillDrag(kModeBoxes[n][0], kModeBoxes[n][1], kModeBoxes[n][2], kModeBoxes[n][3], 6); }},
    {"polygon", 3, [](F& f, int n) { f.fillPath(boxOutline(n)); }},
    {"lasso", 2, [](F& f, int n) { f.fillPath(boxOutline(n)); }},
    {"brush", 1,
     [](F& f, int n) {
         const float* b = kModeBoxes[n];
         f.fillDrag(b[0], (b[1] + b[3]) / 2, b[2], (b[1] + b[3]) / 2 + 4, 12);
     }},
    // The base's two waves part the canvas into three bands and a tap picks
    // one: the top, then the bottom added, the top taken away, and the
    // middle, which the selection lacks, intersected.
    {"magic_wand", 6,
     [](F& f, int n) {
         const float y[4] = {4, 60, 4, 30};
         f.fillDrag(48, y[n], 48, y[n], 0);
     }},
};

class ReplaySelectionModes : public ReplayFillTest, public ::testing::WithParamInterface<SelectionModeRow> {};

// Every selection kind in every combining mode: after each selection a
// wide stroke on a layer of its own shows the selection of that moment, and
// the replay leaves the same layers, picture and selection as the session.
TEST_P(ReplaySelectionModes, TheReplayJoinsEachSelectionAsTheSessionDid)
{
    const SelectionModeRow& row = GetParam();
    startView();
    DraftEntity* draft = newDraft(QString::fromLatin1(row.name));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    brush.set_width(4);
    stroke(0, 96, 20, 16);
    stroke(0, 96, 44, 16);
    IOrvLayerOrGroup* base = activeItem();
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* marks = activeItem();
    ASSERT_NE(base, marks);
    if (row.type == 6)
        paint->setSelectMagicParams(0, 10, 0, true, true);
    const uint32_t colours[4] = {0xFFE03020u, 0xFF30C040u, 0xFF2060F0u, 0xFFF0C020u};
    const int modes[4] = {OrvGLView::SelectReplace, OrvGLView::SelectAdd, OrvGLView::SelectSubtract,
                          OrvGLView::SelectIntersect};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        if (row.type == 6)
            activate(base); // the wand picks from the layer it samples
        const int before = undoCount();
        fillSelectionTool(row.type);
        paint->setSelectAreaParams(SelectType(row.type), modes[n] == OrvGLView::SelectAdd);
        ASSERT_TRUE(settleJobs());
        // The screens offer replace and add; the view combines in all four ways.
        ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] { view->selectCombine = modes[n]; }));
        row.shape(*this, n);
        fillSteps(before + 1);
        fillTool(TOOL_ID_Brush);
        activate(marks);
        engineColor(colours[n]);
        brush.set_width(80);
        stroke(2, 94, 32, 8);
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(settleJobs());
    const ReplayFillScene live = scene();
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    const ReplayFillScene replayed = scene();
    EXPECT_EQ(replayed.tree, live.tree);
    int most = compareLayers(live.picture.layers, replayed.picture.layers);
    const int composed = largestChannelDifference(live.composite, replayed.composite);
    EXPECT_LE(composed, 1) << "composite";
    const int selected = largestChannelDifference(live.selection, replayed.selection);
    EXPECT_LE(selected, 1) << "selection";
    most = std::max({most, composed, selected});
    std::printf("[ replay selection modes ] %s: largest channel difference %d of 255\n", row.name, most);
    ASSERT_TRUE(closeAndDrop());
}

// A magic-stick line on a layer (a fill recorded as a stroke) replays as the
// fill of its region in its brush's colour: the same pixels as the paint
// bucket's fill of that region in that colour.
TEST_F(ReplayFillTest, AMagicStickLineOnALayerFillsItsRegionInItsBrushColour)
{
    const uint32_t colour = 0xFF2080E0u;
    const auto painted = [&](const QString& title) {
        DraftEntity* draft = newDraft(title);
        EXPECT_NE(draft, nullptr);
        EXPECT_EQ(open(draft), 0) << callback->all().toStdString();
        engineColor(colour);
        brush.set_width(6);
        stroke(0, 96, 30, 16);
        return draft;
    };
    // The paint bucket's fill of the lower part, live.
    startView();
    ASSERT_NE(painted(QStringLiteral("bucket")), nullptr);
    int before = undoCount();
    paint->setPaintPotParams(0, true, true, 0, 10);
    fillTool(TOOL_ID_Pot);
    fillDrag(40, 52, 40, 52, 0);
    fillSteps(before + 1);
    const ReplayPicture bucket = picture();
    ASSERT_TRUE(closeAndDrop());

    // The same region filed as a magic-stick line of the stroke's brush.
    startView();
    DraftEntity* draft = painted(QStringLiteral("magic stick"));
    ASSERT_NE(draft, nullptr);
    const DrawLine stroked = lastFiledLine();
    ASSERT_FALSE(HasFatalFailure());
    IOrvLayerOrGroup* base = activeItem();
    ASSERT_NE(base, nullptr);
    MagicStickInfo info;
    info.set_layerid(base->getId().toStdString());
    info.set_minx(0);
    info.set_miny(0);
    info.set_maxx(kW);
    info.set_maxy(kH);
    info.set_tolerance(10);
    info.set_ver(11);
    info.set_potx(40);
    info.set_poty(float(kH - 52));
    info.set_antialias(true);
    DrawLine line;
    line.set_layerid(info.layerid());
    line.set_penid(stroked.penid());
    line.set_linetype(DrawLine::PAINT_POT);
    line.set_ver(stroked.ver());
    line.mutable_magicstick()->PackFrom(info);
    orv::test::runOnRenderThread(view, [&] {
        const OrvRect whole(0, 0, float(kW), float(kH));
        ASSERT_NE(view->context->actionManager->addPackedAction(0, 0, 0, line, &whole, false), nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    const ReplayPicture replayed = picture();
    ASSERT_EQ(replayed.layers.size(), 1u);
    const int d = largestChannelDifference(bucket.layers.begin()->second, replayed.layers.begin()->second);
    EXPECT_LE(d, 1) << "the magic stick did not fill the bucket's region";
    std::printf("[ replay magic stick ] largest channel difference %d of 255\n", d);
    ASSERT_TRUE(closeAndDrop());
}

// A selection shape of an older record, which does not say how it joined
// the selection, replaces it as it always did.
TEST_F(ReplayFillTest, AnOlderSelectionShapeReplacesTheSelection)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("older selection shape"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->all().toStdString();
    stroke(4, 90, 56);
    const int before = undoCount();
    fillSelectionTool(4);
    fillDrag(6, 4, 30, 20, 6);
    fillSteps(before + 1);
    DrawLine older = lastFiledLine();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(older.has_selectcombine());
    older.clear_selectcombine();
    older.mutable_points(0)->set_x(50);
    older.mutable_points(0)->set_y(30);
    older.mutable_points(1)->set_x(80);
    older.mutable_points(1)->set_y(50);
    orv::test::runOnRenderThread(view, [&] {
        const OrvRect area(50, 30, 80, 50);
        ASSERT_NE(view->context->actionManager->addPackedAction(0, 0, 0, older, &area, false), nullptr);
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_TRUE(replay(draft)) << replayMessage.toStdString() << "\n" << callback->all().toStdString();
    auto selectedAt = [&](int x, int y) {
        int v = -1;
        orv::test::runOnRenderThread(view, [&] {
            v = 255 - int(view->getRenderAssist(0)->selectionCanvas->pixelAt(x, y, true) >> 24);
        });
        return v;
    };
    EXPECT_EQ(selectedAt(60, 40), 255);
    EXPECT_EQ(selectedAt(18, 12), 0) << "the older shape was added to the selection";
    ASSERT_TRUE(closeAndDrop());
}

INSTANTIATE_TEST_SUITE_P(ReplayFill, ReplaySelectionModes, ::testing::ValuesIn(kSelectionModeRows),
                         [](const ::testing::TestParamInfo<SelectionModeRow>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(ReplayFill, ReplayFillRun, ::testing::ValuesIn(kFillRows),
                         [](const ::testing::TestParamInfo<FillRow>& info) { return std::string(info.param.name); });

} // namespace
