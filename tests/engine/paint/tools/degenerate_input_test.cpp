// Degenerate input across the drawing tools, through a real view: a gradient
// whose ends coincide, vanishing points on top of each other or under the
// pen, a shape dragged down to nothing, a stroke of one point handed to the
// recogniser, a recorded gradient with a position that is not a number.
// Nothing crashes, what is recorded holds only finite numbers, what is
// committed is the clamped result (or nothing), and a brush stroke right
// after still lands as one step.
#include "AssistLineModule.h"
#include "AssistLineParams.h"
#include "DrawModel.pb.h"
#include "GradientModule.h"
#include "LayerAction.pb.h"
#include "ShapeModule.h"
#include "tools_fixture.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using tools_test::PaintingLibrary;
using tools_test::ToolsUndoTest;

class DegenerateInputTest;

struct DegenerateRow {
    const char* name;
    std::function<void(DegenerateInputTest&)> setup; // before the snapshot
    std::function<void(DegenerateInputTest&)> act;
    size_t recorded; // steps the input leaves: its clamped result, or none
    std::function<void(DegenerateInputTest&)> check;
};

void PrintTo(const DegenerateRow& r, std::ostream* os) { *os << r.name; }

class DegenerateInputTest : public ToolsUndoTest, public ::testing::WithParamInterface<DegenerateRow> {
public:
    using ToolsUndoTest::waitForFrame;
    void SetUp() override
    {
        ToolsUndoTest::SetUp();
        if (HasFatalFailure())
            return;
        painting.firstOfType[1] = &pen;
        engineServices().brushLibrary = [this] { return &painting; };
        onRender([&] { view->setLineSmoothInGLThread(0.0f); });
    }

    // --- Gradients ---
    // A transparent layer: the bucket region is the whole canvas.
    void clearLayer()
    {
        onRender([&] { layer->layer->getCanvas(false)->clear(); });
    }
    void gradientTool(int type)
    {
        onRender([&] {
            view->currentToolId = TOOL_ID_GradientFill;
            view->gradientState().setParams(type, GradientModule::SampleLayer, 0, 100, false);
        });
    }
    // A line, then its end dragged back onto its start, then confirmed.
    void collapsedGradient(int type)
    {
        gradientTool(type);
        drag(4, 12, 24, 12, 10);
        drag(24, 12, 4, 12, 10);
        onRender([&] {
            GradientModule& g = view->gradientState();
            ASSERT_EQ(g.ctrlPts.size(), 2u);
            EXPECT_FLOAT_EQ(g.ctrlPts.front().pos.x, g.ctrlPts.back().pos.x);
            EXPECT_FLOAT_EQ(g.ctrlPts.front().pos.y, g.ctrlPts.back().pos.y);
            const OrvPoint ok = g.okPos();
            EXPECT_TRUE(std::isfinite(ok.x) && std::isfinite(ok.y));
        });
        // The overlay of a line without a direction is drawn.
        ASSERT_TRUE(waitForFrame());
        onRender([&] {
            const OrvPoint ok = view->gradientState().okPos();
            const OrvPoint c = view->context->viewTransform->viewToCanvas(ok.x, ok.y);
            send(ORV_ACTION_PRESS, c.x, c.y, 0.5f);
            send(ORV_ACTION_RELEASE, c.x, c.y, 0.5f);
        });
    }
    void expectWholeLayer(uint32_t premultiplied)
    {
        int off = 0;
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    off += canvas->pixelAt(x, y, false) != premultiplied;
        });
        EXPECT_EQ(off, 0);
    }

    // --- Perspective guides ---
    void showGuides(int type, std::initializer_list<OrvPoint> points)
    {
        onRender([&] {
            AssistLineModule* g = view->assistLineModule.get();
            ASSERT_NE(g, nullptr);
            AssistLineParams p;
            p.type = type;
            p.openAssist = true;
            g->setParams(&p);
            int i = type == AssistLineModule::OnePoint ? 0 : type == AssistLineModule::TwoPoint ? 1 : 3;
            for (const OrvPoint& at : points)
                g->points[i++].canvasPt = at;
            g->changeState(true, true);
        });
    }
    // The newest stroke lies on one straight line through its first point.
    void expectNewestStrokeOnOneLine()
    {
        const DrawLine line = newestLine();
        EXPECT_TRUE(line.has_persplineinfo());
        ASSERT_GE(line.points_size(), 3);
        const DrawPoint& a = line.points(0);
        const DrawPoint& b = line.points(line.points_size() - 1);
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        ASSERT_GT(len, 1.0);
        for (const DrawPoint& p : line.points()) {
            const double off = ((p.x() - a.x()) * (b.y() - a.y()) - (p.y() - a.y()) * (b.x() - a.x())) / len;
            EXPECT_NEAR(off, 0.0, 0.05) << p.x() << "," << p.y();
        }
    }

    // --- Shapes ---
    void shapeTool(ShapeType type)
    {
        onRender([&] {
            ShapeModule* module = view->shapeModuleState();
            ASSERT_NE(module, nullptr);
            const int old = view->currentToolId;
            view->currentToolId = TOOL_ID_Shape;
            view->shapeToolChanged(old, TOOL_ID_Shape);
            module->setShapeParams(type, 6);
            view->getRenderAssist(0)->lineType = OrvGLView::shapeLineType(type);
        });
    }
    bool shapeOpen()
    {
        bool open = false;
        onRender([&] { open = view->shapeModuleState()->isShapeOpen(); });
        return open;
    }

    // --- Records ---
    DrawLine newestLine()
    {
        DrawLine line;
        onRender([&] {
            const KeyActionLists* lists = manager->listsOf(0);
            ASSERT_TRUE(lists && !lists->undo.empty());
            PaintMsg msg;
            ASSERT_TRUE(lists->undo.back()->action->UnpackTo(&msg));
            ASSERT_TRUE(msg.msg().UnpackTo(&line));
        });
        return line;
    }
    // Every number of the strokes and gradients recorded since step `from`.
    void expectFiniteRecords(size_t from)
    {
        onRender([&] {
            const KeyActionLists* lists = manager->listsOf(0);
            ASSERT_NE(lists, nullptr);
            for (size_t i = from; i < lists->undo.size(); ++i) {
                lists->undo[i]->visitAction([&](const google::protobuf::Any& any) {
                    PaintMsg msg;
                    DrawLine line;
                    GradientFill gradient;
                    if (any.UnpackTo(&msg) && msg.msg().UnpackTo(&line)) {
                        for (const DrawPoint& p : line.points())
                            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.pressure()));
                    } else if (any.UnpackTo(&gradient)) {
                        for (const GradientFill::CtrlPtInfo& c : gradient.ctrlpts())
                            EXPECT_TRUE(std::isfinite(c.posx()) && std::isfinite(c.posy())
                                        && std::isfinite(c.percent()));
                    }
                    return false;
                });
            }
        });
    }
    // Back to the brush with every tool closed, guides off.
    void backToTheBrush()
    {
        onRender([&] {
            const int old = view->currentToolId;
            view->currentToolId = TOOL_ID_Brush;
            view->shapeToolChanged(old, TOOL_ID_Brush);
            view->cancelGradientEdit();
            if (AssistLineModule* g = view->assistLineModule.get())
                g->changeState(false, false);
        });
    }

    PaintingLibrary painting;
};

using D = DegenerateInputTest;

const DegenerateRow kRows[] = {
    {"zero_length_linear_gradient_fills_with_its_first_stop", [](D& t) { t.clearLayer(); },
     [](D& t) { t.collapsedGradient(GradientModule::Linear); }, 1,
     [](D& t) { t.expectWholeLayer(0xFF000000u); }},
    {"zero_length_radial_gradient_fills_with_its_last_stop", [](D& t) { t.clearLayer(); },
     [](D& t) { t.collapsedGradient(GradientModule::Radial); }, 1,
     [](D& t) { t.expectWholeLayer(0xFFFFFFFFu); }},
    {"gradient_tap_without_a_line_leaves_nothing", [](D& t) { t.clearLayer(); },
     [](D& t) {
         t.gradientTool(GradientModule::Linear);
         t.drag(10, 10, 10, 10, 0);
     },
     0, [](D& t) { t.onRender([&] { EXPECT_FALSE(t.view->gradientState().isOpen()); }); }},
    {"recorded_gradient_with_a_position_not_a_number_is_refused", nullptr,
     [](D& t) {
         GradientFill record;
         record.set_layerid(t.layer->getId().toStdString());
         record.set_alpha(1);
         for (float x : {2.0f, std::numeric_limits<float>::quiet_NaN()}) {
             GradientFill::CtrlPtInfo* c = record.add_ctrlpts();
             c->set_isendpt(true);
             c->set_posx(x);
             c->set_posy(12);
             c->set_percent(x == 2.0f ? 0 : 1);
             c->set_color(int32_t(0xFFFF0000u));
         }
         bool replayed = true;
         t.onRender([&] { replayed = t.view->replayGradientFill(record, 0, true); });
         EXPECT_FALSE(replayed);
     },
     0, nullptr},
    {"coincident_two_point_vanishing_points", nullptr,
     [](D& t) {
         t.showGuides(AssistLineModule::TwoPoint, {OrvPoint(44, 12), OrvPoint(44, 12)});
         t.drag(3, 4, 21, 19, 12);
         ASSERT_TRUE(t.waitForFrame());
     },
     1, [](D& t) { t.expectNewestStrokeOnOneLine(); }},
    {"coincident_three_point_vanishing_points", nullptr,
     [](D& t) {
         t.showGuides(AssistLineModule::ThreePoint, {OrvPoint(16, -30), OrvPoint(16, -30), OrvPoint(16, -30)});
         t.drag(6, 20, 20, 3, 12);
         ASSERT_TRUE(t.waitForFrame());
     },
     1, [](D& t) { t.expectNewestStrokeOnOneLine(); }},
    {"stroke_starting_on_the_vanishing_point", nullptr,
     [](D& t) {
         t.showGuides(AssistLineModule::OnePoint, {OrvPoint(10, 10)});
         t.drag(10, 10, 26, 18, 12);
     },
     1, [](D& t) { t.expectNewestStrokeOnOneLine(); }},
    {"rectangle_dragged_down_to_a_point_is_not_committed", nullptr,
     [](D& t) {
         t.shapeTool(Rectangle);
         t.drag(6, 4, 26, 20, 8);
         // Its top left corner onto the opposite one.
         t.drag(6, 4, 26, 20, 8);
         ASSERT_TRUE(t.shapeOpen());
         ASSERT_TRUE(t.waitForFrame());
         t.drag(2, 22, 2, 22, 0); // a tap beside submits
     },
     0, [](D& t) { EXPECT_FALSE(t.shapeOpen()); }},
    {"line_dragged_back_onto_its_start_is_not_committed", nullptr,
     [](D& t) {
         t.shapeTool(Line);
         t.drag(6, 12, 26, 12, 8);
         t.drag(26, 12, 6, 12, 8);
         ASSERT_TRUE(t.shapeOpen());
         t.drag(2, 22, 2, 22, 0);
     },
     0, [](D& t) { EXPECT_FALSE(t.shapeOpen()); }},
    {"one_point_stroke_handed_to_the_recogniser_stays_a_stroke", nullptr,
     [](D& t) {
         t.onRender([&] {
             t.send(ORV_ACTION_PRESS, 12, 12, 0.6f);
             t.view->lineToShapeLatched = true;
             t.view->onLine2Shape();
             EXPECT_FALSE(t.view->mStrokeConverted);
             t.send(ORV_ACTION_RELEASE, 12, 12, 0.6f);
         });
     },
     1,
     [](D& t) {
         EXPECT_FALSE(t.shapeOpen());
         t.onRender([&] { EXPECT_EQ(t.view->getRenderAssist(0)->mode, RenderAssist::ModeNormal); });
     }},
};

TEST_P(DegenerateInputTest, RefusedOrClampedAndTheViewStaysUsable)
{
    const DegenerateRow& row = GetParam();
    if (row.setup)
        row.setup(*this);
    drainIo();
    const Snapshot before = snapshot();
    const size_t steps = undoCount();

    row.act(*this);
    ASSERT_FALSE(HasFatalFailure());
    drainIo();
    EXPECT_EQ(undoCount(), steps + row.recorded);
    if (row.recorded == 0)
        EXPECT_TRUE(snapshot() == before);
    expectFiniteRecords(steps);
    if (row.check)
        row.check(*this);
    ASSERT_FALSE(HasFatalFailure());

    backToTheBrush();
    const Snapshot beforeStroke = snapshot();
    const size_t stepsBeforeStroke = undoCount();
    drag(2, 22, 30, 2, 12);
    drainIo();
    EXPECT_EQ(undoCount(), stepsBeforeStroke + 1);
    EXPECT_NE(snapshot(), beforeStroke);
    ASSERT_TRUE(waitForFrame());
}

INSTANTIATE_TEST_SUITE_P(Tools, DegenerateInputTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<DegenerateRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
