// The shape tool's settings through the view interface of a view made by
// the engine's factory: the type, the polygon edge count and the standard
// constraint reach the module as render-thread jobs.
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "RenderAssist.h"
#include "ShapeModule.h"
#include "ViewTransform.h"
#include "fake_services.h"
#include "paint_host_item.h"
#include "stroke_test_brush.h"
#include "view_test_support.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>

namespace {

class ShapeSlotsTest : public orv::test::PaintInterfaceTest {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 48;

    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        brush = orv::test::roundBrush(5);
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        QuickTest::SetUp();
        ASSERT_TRUE(startView(&callback));
        view = static_cast<OrvPaintView*>(paint);
        ASSERT_TRUE(onRender([&] {
            orv::test::openOneLayerDraft(view, kW, kH, draft);
            view->currentToolId = TOOL_ID_Shape;
            view->shapeToolChanged(TOOL_ID_Brush, TOOL_ID_Shape);
        }));
        ASSERT_TRUE(view->isReady());
    }
    void TearDown() override
    {
        stopView();
        view = nullptr;
        QuickTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }
    // Waits until the render thread sees the module in the asked state.
    bool waitFor(const std::function<bool(const ShapeModule&, const RenderAssist&)>& test)
    {
        return QTest::qWaitFor([&] {
            bool ok = false;
            onRender([&] { ok = test(*view->shapeModuleState(), *view->getRenderAssist(0)); });
            return ok;
        }, 10000);
    }

    orv::test::QuietHost callback;
    OrvPaintView* view = nullptr;
    DraftEntity draft;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
};

TEST_F(ShapeSlotsTest, ParamsAndStandardReachTheModule)
{
    paint->setShapeParams(ShapeType(Polygon), 5);
    ASSERT_TRUE(waitFor([](const ShapeModule& m, const RenderAssist& a) {
        return m.shapeType == Polygon && m.edgeCount == 5 && a.lineType == DrawLine::POLYGON;
    }));

    // Idle: the constraint is not taken.
    paint->setShapeStandard(true);
    paint->setShapeParams(ShapeType(Rectangle), 5);
    ASSERT_TRUE(waitFor([](const ShapeModule& m, const RenderAssist& a) {
        return m.shapeType == Rectangle && a.lineType == DrawLine::RECTANGLE;
    }));
    bool standard = true;
    onRender([&] { standard = view->shapeModuleState()->standard; });
    EXPECT_FALSE(standard);

    // An open rectangle becomes a square at once.
    onRender([&] {
        for (int action : {ORV_ACTION_PRESS, ORV_ACTION_MOVE, ORV_ACTION_MOVE, ORV_ACTION_RELEASE}) {
            const float t = action == ORV_ACTION_PRESS ? 0.0f : 1.0f;
            orv::test::dispatchOne(view, orv::test::penEventAt(view, action, 10 + 40 * t, 8 + 20 * t, 0.5f));
        }
    });
    ASSERT_TRUE(waitFor([](const ShapeModule& m, const RenderAssist&) { return m.editState == ShapeModule::kOpen; }));
    paint->setShapeStandard(true);
    ASSERT_TRUE(waitFor([](const ShapeModule& m, const RenderAssist&) {
        const auto& p = m.ctrlCanvas;
        return m.standard && p.size() == 8
            && std::fabs(std::hypot(p[1].x - p[3].x, p[1].y - p[3].y) - std::hypot(p[3].x - p[5].x, p[3].y - p[5].y))
            < 0.01;
    }));
}

} // namespace
