// The perspective guides in a real view: a stroke drawn with pointer events
// while two-point guides are shown with assist on is recorded and painted on
// the guide line; the guides appear in the frame; a saved draft brings them
// back.
#include "tools_fixture.h"

#include "AssistLineModule.h"
#include "AssistLineParams.h"
#include "DrawInfo.h"
#include "DrawModel.pb.h"
#include "ShapeModule.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

using tools_test::ToolsUndoTest;

class PerspViewTest : public ToolsUndoTest {
protected:
    AssistLineModule* guides() { return view->assistLineModule.get(); }

    DrawLine newestLine()
    {
        PaintMsg msg;
        DrawLine line;
        onRender([&] {
            const KeyActionLists* lists = manager->listsOf(0);
            ASSERT_TRUE(lists && !lists->undo.empty());
            ASSERT_TRUE(lists->undo.back()->action->UnpackTo(&msg));
        });
        EXPECT_TRUE(msg.msg().UnpackTo(&line));
        return line;
    }
    std::vector<uint32_t> layerPixels()
    {
        std::vector<uint32_t> out;
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    out.push_back(canvas->pixelAt(x, y, false));
        });
        return out;
    }
    // Two-point guides shown with snapping on, both points far off the canvas.
    void showTwoPointGuides()
    {
        onRender([&] {
            AssistLineParams p;
            p.type = AssistLineModule::TwoPoint;
            p.openAssist = true;
            guides()->setParams(&p);
            guides()->points[1].canvasPt = OrvPoint(-40, 12);
            guides()->points[2].canvasPt = OrvPoint(70, 40);
            guides()->changeState(true, true);
        });
    }
    // A V drawn through the dispatch: no straight guide line holds it.
    void drawV()
    {
        onRender([&] {
            send(ORV_ACTION_PRESS, 4, 4, 0.6f);
            for (int i = 1; i <= 12; ++i)
                send(ORV_ACTION_MOVE, 4 + i, 4 + 1.2f * i, 0.6f);
            for (int i = 1; i <= 12; ++i)
                send(ORV_ACTION_MOVE, 16 + i, 18.4f - 1.2f * i, 0.6f);
            send(ORV_ACTION_RELEASE, 28, 4, 0.6f);
        });
        drainIo();
    }
    // The greatest distance of a recorded point from the chord of the stroke.
    static double bend(const DrawLine& line)
    {
        if (line.points_size() < 2)
            return 0;
        const DrawPoint& a = line.points(0);
        const DrawPoint& b = line.points(line.points_size() - 1);
        const double len = std::max(1e-6, std::hypot(double(b.x()) - a.x(), double(b.y()) - a.y()));
        double worst = 0;
        for (const DrawPoint& p : line.points())
            worst = std::max(worst,
                             std::fabs(((p.x() - a.x()) * (b.y() - a.y()) - (p.y() - a.y()) * (b.x() - a.x())) / len));
        return worst;
    }
    // The frame's colour at a canvas position, through the view transform.
    QRgb frameAt(const QImage& frame, float cx, float cy)
    {
        OrvPoint v;
        onRender([&] { v = view->context->viewTransform->canvasToView(cx, cy); });
        const qreal dpr = frame.devicePixelRatio();
        return frame.pixel(int(std::floor(v.x * dpr)), int(std::floor(v.y * dpr)));
    }
};

TEST_F(PerspViewTest, AStrokeTowardsAVanishingPointIsLaidOnItsLine)
{
    ASSERT_NE(guides(), nullptr);
    const OrvPoint start(2, 2);
    const OrvPoint vanishing(60, 40);
    float farCanvas = 0;
    onRender([&] {
        AssistLineParams p;
        p.type = AssistLineModule::TwoPoint;
        p.openAssist = true;
        guides()->setParams(&p);
        guides()->points[1].canvasPt = OrvPoint(-40, 12);
        guides()->points[2].canvasPt = vanishing;
        guides()->changeState(true, true);
        farCanvas = guides()->snapDistance / view->context->viewTransform->getScale();
    });
    const std::vector<uint32_t> before = layerPixels();

    // Straight for the first stretch, where the line is chosen, then
    // wobbling 4 pixels either side of it.
    const double len = std::hypot(vanishing.x - start.x, vanishing.y - start.y);
    const float ux = float((vanishing.x - start.x) / len), uy = float((vanishing.y - start.y) / len);
    const float nx = -uy, ny = ux;
    onRender([&] {
        send(ORV_ACTION_PRESS, start.x, start.y, 0.6f);
        for (int i = 1; i <= 16; ++i) {
            const float along = 2.0f * float(i);
            const float wobble = along > 1.5f * farCanvas ? (i % 2 ? 4.0f : -4.0f) : 0.0f;
            send(ORV_ACTION_MOVE, start.x + ux * along + nx * wobble, start.y + uy * along + ny * wobble, 0.6f);
        }
        send(ORV_ACTION_RELEASE, start.x + ux * 32, start.y + uy * 32, 0.6f);
    });
    drainIo();

    const DrawLine line = newestLine();
    EXPECT_TRUE(line.has_persplineinfo());
    ASSERT_GE(line.points_size(), 17);
    for (const DrawPoint& p : line.points()) {
        const float off = (p.x() - start.x) * nx + (p.y() - start.y) * ny;
        EXPECT_NEAR(off, 0.0f, 0.05f) << p.x() << "," << p.y();
    }

    // The paint follows the line: nothing changed well away from it, and
    // the line itself is painted where the layer takes paint (the picture).
    const std::vector<uint32_t> after = layerPixels();
    int changedAway = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const float off = std::fabs((x + 0.5f - start.x) * nx + (y + 0.5f - start.y) * ny);
            if (off >= 5.0f && before[size_t(y * kW + x)] != after[size_t(y * kW + x)])
                ++changedAway;
        }
    }
    EXPECT_EQ(changedAway, 0);
    for (float along : {6.0f, 12.0f, 18.0f}) {
        const int x = int(start.x + ux * along), y = int(start.y + uy * along);
        EXPECT_NE(before[size_t(y * kW + x)], after[size_t(y * kW + x)]) << along;
    }
}

TEST_F(PerspViewTest, ShownGuidesAppearInTheFrame)
{
    ASSERT_NE(guides(), nullptr);
    struct Case {
        const char* name;
        AssistLineParams params;
        OrvPoint onGuide;
        OrvPoint offGuide;
    };
    AssistLineParams grid;
    grid.type = AssistLineModule::Grid;
    grid.gridSize = 4;
    grid.gridThick = 2;
    grid.gridColor = 0x0000FFu;
    grid.gridAlpha = 1;
    AssistLineParams onePoint;
    onePoint.type = AssistLineModule::OnePoint;
    onePoint.onePtColor = 0x0000FFu;
    onePoint.onePtAlpha = 1;
    const Case cases[] = {
        // Lines every 4 pixels through the centre (16, 12).
        {"square grid", grid, {16, 2.5f}, {18, 2.5f}},
        // The horizon through the point (16, 12); halfway between two rays.
        {"one point kept", onePoint, {4, 12}, {4, 12 + 12 * std::tan(3.75f * 3.14159265f / 180)}},
    };
    for (const Case& c : cases) {
        onRender([&] { guides()->changeState(false, false); });
        const QImage without = grab();
        onRender([&] {
            guides()->setParams(&c.params);
            guides()->setParams(&c.params); // the first call gives a point its own colour
            guides()->changeState(true, true);
        });
        const QImage with = grab();
        const QRgb on = frameAt(with, c.onGuide.x, c.onGuide.y);
        EXPECT_NE(on, frameAt(without, c.onGuide.x, c.onGuide.y)) << c.name;
        EXPECT_GT(qBlue(on), 200) << c.name;
        EXPECT_LT(qRed(on), 60) << c.name;
        EXPECT_EQ(frameAt(with, c.offGuide.x, c.offGuide.y), frameAt(without, c.offGuide.x, c.offGuide.y)) << c.name;
    }
    // Hidden (the colour picker is the tool), nothing is drawn.
    onRender([&] { guides()->changeState(false, false); });
    const QImage off = grab();
    onRender([&] {
        guides()->changeState(true, true);
        guides()->setHidden(true);
    });
    EXPECT_EQ(frameAt(grab(), 4, 12), frameAt(off, 4, 12));
}

TEST_F(PerspViewTest, SavedDraftBringsTheGuidesBack)
{
    ASSERT_NE(guides(), nullptr);
    PerspInfo saved;
    onRender([&] {
        AssistLineParams iso;
        iso.type = AssistLineModule::Isometric;
        iso.isometricSize = 7;
        iso.isometricSizeUnit = 2;
        iso.isometricColor = 0x336699u;
        iso.isometricAlpha = 0.5f;
        guides()->setParams(&iso);
        guides()->isometric.radian = 0.3f;
        AssistLineParams two;
        two.type = AssistLineModule::TwoPoint;
        guides()->setParams(&two);
        guides()->points[1].canvasPt = OrvPoint(-12, 7);
        guides()->points[2].canvasPt = OrvPoint(50, 9);
        guides()->changeState(true, true);
        guides()->updateViewPositions();
        guides()->updateUnitRadians(-1);
        guides()->toPerspInfo(&saved);
    });
    draft->paintContext = view->context;
    std::unique_ptr<SaveStorageData> ssd;
    onRender([&] { ssd = draft->buildSaveStorageData(0, {}, {}, nullptr, nullptr, nullptr, nullptr, false, false); });
    ASSERT_TRUE(ssd);
    draft->save(ssd.get());
    draft->paintContext = nullptr;

    // Reopening reads the personal record from the folder.
    QFile file(draft->getFilePath(QStringLiteral("personal.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    PersonalInfo reread;
    ASSERT_TRUE(reread.ParseFromString(file.readAll().toStdString()));
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        draft->personalInfo = reread;
    }
    std::shared_ptr<AssistLineModule> used = view->assistLineModule;
    onRender([&] {
        // A fresh module in the view, as after opening the draft anew.
        view->assistLineModule = std::make_shared<AssistLineModule>(view->context);
        view->context->params->assistLineModule = view->assistLineModule.get();
        view->restoreAssistLines();
    });
    AssistLineModule* g = guides();
    EXPECT_EQ(g->state, AssistLineModule::Shown);
    EXPECT_EQ(g->type, AssistLineModule::TwoPoint);
    EXPECT_FLOAT_EQ(g->points[1].canvasPt.x, -12);
    EXPECT_FLOAT_EQ(g->points[2].canvasPt.y, 9);
    EXPECT_FALSE(g->points[1].inCanvas);
    EXPECT_FLOAT_EQ(g->isometric.radian, 0.3f);
    EXPECT_EQ(g->isometric.size, 7);
    EXPECT_EQ(g->isometric.sizeUnit, QStringLiteral("mm"));
    EXPECT_EQ(g->isometric.color, 0x80336699u);
    PerspInfo again;
    onRender([&] { g->toPerspInfo(&again); });
    EXPECT_EQ(again.SerializeAsString(), saved.SerializeAsString());
}

TEST_F(PerspViewTest, OnlyPlainDrawingStrokesAreSnapped)
{
    ASSERT_NE(guides(), nullptr);
    struct Row {
        const char* name;
        std::function<void()> setup;
        bool snapped;
    };
    const Row rows[] = {
        {"brush stroke", [] {}, true},
        {"leaf stroke",
         [&] {
             onRender([&] {
                 view->currentToolId = TOOL_ID_Leaf;
                 view->leafDrawingMode = true;
                 view->getRenderAssist(0)->lineType = DrawLine::SALIXLEAF_SOLID;
                 brush.set_nousestroke(true);
                 brush.set_fillalpha(1);
             });
         },
         false},
        {"selection brush stroke", [&] { enterSelectionBrush(); }, false},
        {"brush stroke with snapping off",
         [&] {
             onRender([&] {
                 AssistLineParams p;
                 p.type = AssistLineModule::TwoPoint;
                 p.openAssist = false;
                 guides()->setParams(&p);
             });
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        onRender([&] {
            view->currentToolId = TOOL_ID_Brush;
            view->getRenderAssist(0)->mode = RenderAssist::ModeNormal;
            view->getRenderAssist(0)->lineType = DrawLine::NORMAL;
        });
        showTwoPointGuides();
        row.setup();
        const size_t steps = undoCount();
        drawV();
        ASSERT_EQ(undoCount(), steps + 1);
        const DrawLine line = newestLine();
        EXPECT_EQ(line.has_persplineinfo(), row.snapped);
        if (row.snapped)
            EXPECT_LT(bend(line), 0.05);
        else
            EXPECT_GT(bend(line), 5.0);
    }
}

TEST_F(PerspViewTest, LiquidStrokesAreNotSnapped)
{
    ASSERT_NE(guides(), nullptr);
    showTwoPointGuides();
    onRender([&] {
        view->context->params->createVer = 60;
        view->addRenderAssist(0, QStringLiteral("canvas"), 0);
        view->currentToolId = TOOL_ID_Liquefy;
        view->applyLiquidParams(2, 0.4f, 1.0f, false, false);
        view->liquefyBegin({}, 0, view->liquidVer, false, 0.0f);
    });
    int restarts = 0;
    onRender([&] { guides()->restartHook = [&restarts] { ++restarts; }; });
    drawV();
    onRender([&] {
        EXPECT_TRUE(guides()->snappedPoints.empty());
        EXPECT_EQ(guides()->strokePhase, 0);
        view->liquefyEnd(nullptr, 0, 0, false, false, true);
    });
    EXPECT_EQ(restarts, 0);
}

TEST_F(PerspViewTest, AShapeCommittedAfterASnappedStrokeKeepsItsOwnPoints)
{
    ASSERT_NE(guides(), nullptr);
    showTwoPointGuides();
    drawV();
    ASSERT_TRUE(newestLine().has_persplineinfo());

    onRender([&] {
        ShapeModule* module = view->shapeModuleState();
        ASSERT_NE(module, nullptr);
        view->currentToolId = TOOL_ID_Shape;
        view->shapeToolChanged(TOOL_ID_Brush, TOOL_ID_Shape);
        module->setShapeParams(Line, 6);
        view->getRenderAssist(0)->lineType = DrawLine::LINE;
    });
    ASSERT_FALSE(HasFatalFailure());
    const size_t steps = undoCount();
    drag(5, 20, 27, 9, 8);
    drag(30.5f, 22.5f, 30.5f, 22.5f, 0); // a tap beside commits the line
    drainIo();
    ASSERT_EQ(undoCount(), steps + 1);
    const DrawLine line = newestLine();
    EXPECT_EQ(line.linetype(), DrawLine::LINE);
    EXPECT_FALSE(line.has_persplineinfo());
    ASSERT_EQ(line.points_size(), 2);
    EXPECT_NEAR(line.points(0).x(), 5, 0.1);
    EXPECT_NEAR(line.points(0).y(), 20, 0.1);
    EXPECT_NEAR(line.points(1).x(), 27, 0.1);
    EXPECT_NEAR(line.points(1).y(), 9, 0.1);
}

} // namespace
