// The shape tool in a real view: pointer events through the view's input,
// the shape previewed in the stroke buffers and committed to the layer as
// an ordinary stroke, undone and redone byte for byte.
#include "DrawModel.pb.h"
#include "ShapeModule.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using tools_test::PaintingLibrary;
using tools_test::ToolsUndoTest;

class ShapeViewTest : public ToolsUndoTest {
protected:
    void SetUp() override
    {
        ToolsUndoTest::SetUp();
        painting.firstOfType[1] = &pen;
        engineServices().brushLibrary = [this] { return &painting; };
    }
    void chooseShape(ShapeType type)
    {
        onRender([&] {
            ShapeModule* module = view->shapeModuleState();
            ASSERT_NE(module, nullptr);
            const int old = view->currentToolId;
            view->currentToolId = TOOL_ID_Shape;
            view->shapeToolChanged(old, TOOL_ID_Shape);
            // The host sends the chosen type once the tool is entered.
            module->setShapeParams(type, 6);
            view->getRenderAssist(0)->lineType = OrvGLView::shapeLineType(type);
        });
    }
    void tap(float x, float y)
    {
        onRender([&] {
            send(ORV_ACTION_PRESS, x, y, 0.5f);
            send(ORV_ACTION_RELEASE, x, y, 0.5f);
        });
    }
    // Packed RGBA of the layer's pixel at a canvas position (y down).
    static uint32_t pixel(const QByteArray& glRows, int x, int y)
    {
        const int row = kH - 1 - y;
        uint32_t v = 0;
        std::memcpy(&v, glRows.constData() + (row * kW + x) * 4, 4);
        return v;
    }
    QByteArray layerPixels() { return snapshot().at(layer->getId() + "/pixels"); }

    PaintingLibrary painting;
};

TEST_F(ShapeViewTest, DraggedRectangleLandsInTheLayerOnATapBeside)
{
    chooseShape(Rectangle);
    const QByteArray before = layerPixels();
    const size_t steps = undoCount();

    drag(6, 4, 26, 20, 8);
    bool open = false;
    int pathPoints = 0;
    onRender([&] {
        ShapeModule* module = view->shapeModuleState();
        open = module->editState == ShapeModule::kOpen;
        pathPoints = module->paths.primary().pointCount();
    });
    ASSERT_TRUE(open);
    EXPECT_GT(pathPoints, 8);
    // Still open: nothing is committed yet.
    EXPECT_EQ(layerPixels(), before);
    EXPECT_EQ(undoCount(), steps);

    tap(30.5f, 22.5f);
    drainIo();
    onRender([&] { open = view->shapeModuleState()->isShapeOpen(); });
    EXPECT_FALSE(open);
    ASSERT_EQ(undoCount(), steps + 1);
    const QByteArray after = layerPixels();
    // The outline's middles are painted in the brush colour; the inside and
    // the far corner keep their pixels.
    const uint32_t green = 0xFF40C020u; // 0xFF20C040 as RGBA bytes
    for (const auto& at : {std::pair<int, int>{16, 4}, {6, 12}, {16, 20}, {26, 12}}) {
        EXPECT_EQ(pixel(after, at.first, at.second), green) << at.first << "," << at.second;
    }
    for (const auto& at : {std::pair<int, int>{16, 12}, {31, 23}, {0, 0}}) {
        EXPECT_EQ(pixel(after, at.first, at.second), pixel(before, at.first, at.second))
            << at.first << "," << at.second;
    }

    ASSERT_TRUE(undo());
    EXPECT_EQ(layerPixels(), before);
    ASSERT_TRUE(redo());
    EXPECT_EQ(layerPixels(), after);
}

TEST_F(ShapeViewTest, UndoWhileOpenDropsTheShapeOnly)
{
    chooseShape(Ellipse);
    const QByteArray before = layerPixels();
    const size_t steps = undoCount();
    drag(6, 4, 26, 20, 8);
    bool dropped = false;
    onRender([&] { dropped = view->undo(0, true, false, false, false); });
    EXPECT_TRUE(dropped);
    bool open = true;
    onRender([&] { open = view->shapeModuleState()->isShapeOpen(); });
    EXPECT_FALSE(open);
    EXPECT_EQ(undoCount(), steps);
    tap(30.5f, 22.5f);
    drainIo();
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(layerPixels(), before);
}

TEST_F(ShapeViewTest, RedoDropsTheOpenShapeAndRedoesTheStep)
{
    chooseShape(Rectangle);
    drag(6, 4, 26, 20, 8);
    tap(30.5f, 22.5f);
    drainIo();
    const QByteArray committed = layerPixels();
    const size_t steps = undoCount();
    ASSERT_TRUE(undo());
    ASSERT_NE(layerPixels(), committed);

    chooseShape(Ellipse);
    drag(4, 6, 20, 18, 8);
    bool open = false;
    onRender([&] { open = view->shapeModuleState()->isShapeOpen(); });
    ASSERT_TRUE(open);

    ASSERT_TRUE(redo());
    drainIo();
    onRender([&] { open = view->shapeModuleState()->isShapeOpen(); });
    EXPECT_FALSE(open);
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(layerPixels(), committed);
    // Nothing of the dropped ellipse is committed by the next press.
    tap(30.5f, 22.5f);
    drainIo();
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(layerPixels(), committed);
}

TEST_F(ShapeViewTest, LeavingTheToolCommitsTheOpenShape)
{
    chooseShape(Line);
    const size_t steps = undoCount();
    drag(4, 4, 28, 20, 8);
    int lineType = -1;
    onRender([&] {
        view->shapeToolChanged(TOOL_ID_Shape, TOOL_ID_Brush);
        view->currentToolId = TOOL_ID_Brush;
        lineType = view->getRenderAssist(0)->lineType;
    });
    drainIo();
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(lineType, int(DrawLine::NORMAL));
    int mode = -1;
    onRender([&] { mode = view->getRenderAssist(0)->mode; });
    EXPECT_EQ(mode, RenderAssist::ModeNormal);
}

TEST_F(ShapeViewTest, HiddenLayerRefusesTheShape)
{
    chooseShape(Rectangle);
    onRender([&] { layer->setVisible(false); });
    const QByteArray before = layerPixels();
    drag(6, 4, 26, 20, 8);
    tap(30.5f, 22.5f);
    drainIo();
    bool open = true;
    onRender([&] { open = view->shapeModuleState()->isShapeOpen(); });
    EXPECT_FALSE(open);
    EXPECT_EQ(layerPixels(), before);
    // One refusal per press, none for the moves and releases.
    const QString refusal = QStringLiteral("不能在隐藏图层上绘画");
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.toasts().count(refusal) >= 2; }, 10000));
    drainIo();
    EXPECT_EQ(callback.toasts().count(refusal), 2);
}

TEST(ShapeLineTypes, SubmittedTypesMapToStrokeLineTypes)
{
    const std::pair<int, int> rows[] = {
        {None, DrawLine::NORMAL},       {Line, DrawLine::LINE},        {Ellipse, DrawLine::ELLIPSE},
        {Rectangle, DrawLine::RECTANGLE}, {Polygon, DrawLine::POLYGON}, {Curve, DrawLine::CURVES},
        {MinorArc, DrawLine::CURVES},   {MajorArc, DrawLine::ELLIPSE}, {LineStrip, DrawLine::LINE},
        {MultiLine, DrawLine::NORMAL},  {42, DrawLine::NORMAL},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OrvGLView::shapeLineType(row.first), row.second) << row.first;
}

} // namespace
