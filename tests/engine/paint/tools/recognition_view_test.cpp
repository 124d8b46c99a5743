// Stroke to shape in a real view: a stroke drawn with pointer events and a
// resting pen opens in the shape tool through the recogniser's pause job;
// the rest of the stroke is dropped; the submitted shape lands in the layer
// as one stroke and undo takes it out again.
#include "BrushRules.h"
#include "DrawModel.pb.h"
#include "ShapeModule.h"
#include "ShapeRecognizer.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using tools_test::ToolsUndoTest;

// The test brush library with the engine's own rule for strokes that smear
// the canvas: the round test brush draws plain strokes.
class PlainRulesLibrary : public FakeBrushLibrary {
public:
    bool needSmearRender(int brushType, const Brush* brush, bool leaf, bool mix) override
    {
        return ::needSmearRender(brushType, brush, leaf, mix);
    }
};

class RecognitionViewTest : public ToolsUndoTest {
protected:
    void SetUp() override
    {
        ToolsUndoTest::SetUp();
        if (HasFatalFailure())
            return;
        plain.firstOfType = brushes.firstOfType;
        engineServices().brushLibrary = [this] { return &plain; };
    }

    // Canvas positions round the rectangle (6,4)-(26,20), starting half
    // way along the top edge; about half a pixel apart.
    static QList<QPointF> rectangleTrace()
    {
        const QList<QPointF> corners = {{16, 4}, {26, 4}, {26, 20}, {6, 20}, {6, 4}, {16, 4}};
        QList<QPointF> out;
        for (int k = 0; k + 1 < corners.size(); ++k) {
            const QPointF a = corners[k], b = corners[k + 1];
            const int steps = int(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) * 2);
            for (int i = 0; i < steps; ++i)
                out.append(a + (b - a) * (double(i) / steps));
        }
        out.append(corners.last());
        return out;
    }
    // Press and moves along the trace; the pen stays down. With arm the
    // stroke arms the recogniser's pause check as the host's line-to-shape
    // setting would.
    void drawWithoutRelease(const QList<QPointF>& trace, bool arm)
    {
        onRender([&] {
            send(ORV_ACTION_PRESS, float(trace[0].x()), float(trace[0].y()), 0.6f);
            view->lineToShapeLatched = arm;
            for (int i = 1; i < trace.size(); ++i)
                send(ORV_ACTION_MOVE, float(trace[i].x()), float(trace[i].y()), 0.6f);
        });
    }
    // The whole stroke in one burst, as after a busy spell: moves 10 ms
    // apart by the input's own clock, then the pen held at the last point
    // for restMs and lifted.
    void drawInOneBurst(const QList<QPointF>& trace, int64_t restMs)
    {
        onRender([&] {
            int64_t t = 5000;
            const auto at = [&](int action, const QPointF& p) {
                OrvTouchEvent* e = orv::test::penEventAt(view, action, float(p.x()), float(p.y()), 0.6f);
                e->inputTimeMs = t;
                orv::test::dispatchOne(view, e);
            };
            at(ORV_ACTION_PRESS, trace[0]);
            view->lineToShapeLatched = true;
            for (int i = 1; i < trace.size(); ++i) {
                t += 10;
                at(ORV_ACTION_MOVE, trace[i]);
            }
            for (int64_t rested = 100; rested <= restMs; rested += 100) {
                t += 100;
                at(ORV_ACTION_MOVE, trace.last());
            }
            t += restMs % 100;
            at(ORV_ACTION_RELEASE, trace.last());
        });
    }
    bool shapeOpenFromStroke()
    {
        bool open = false;
        onRender([&] {
            ShapeModule* module = view->shapeModuleState();
            open = module && module->fromOneLineShape && module->editState == ShapeModule::kOpen;
        });
        return open;
    }
    static uint32_t pixel(const QByteArray& glRows, int x, int y)
    {
        const int row = kH - 1 - y;
        uint32_t v = 0;
        std::memcpy(&v, glRows.constData() + (row * kW + x) * 4, 4);
        return v;
    }
    QByteArray layerPixels() { return snapshot().at(layer->getId() + "/pixels"); }

    PlainRulesLibrary plain;
};

TEST_F(RecognitionViewTest, RestingOnARectangleOpensItAndTheSubmitLandsAsThatShape)
{
    const QByteArray before = layerPixels();
    const size_t steps = undoCount();
    drawWithoutRelease(rectangleTrace(), true);
    // The pen rests: the pause check comes back as the render-thread job.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shapeOpenFromStroke(); }, 10000));

    int shapeType = -1, mode = -1, lineType = -1, touch = -1;
    bool converted = false;
    onRender([&] {
        shapeType = view->shapeModuleState()->shapeType;
        mode = view->getRenderAssist(0)->mode;
        lineType = view->getRenderAssist(0)->lineType;
        converted = view->mStrokeConverted;
        touch = view->touchMode;
    });
    EXPECT_EQ(shapeType, int(ShapeType::Rectangle));
    EXPECT_EQ(mode, RenderAssist::ModeShapeEditing);
    EXPECT_EQ(lineType, int(DrawLine::RECTANGLE));
    EXPECT_TRUE(converted);
    EXPECT_EQ(touch, 0);

    // The rest of the stroke goes nowhere: nothing is committed.
    onRender([&] {
        send(ORV_ACTION_MOVE, 20, 12, 0.6f);
        send(ORV_ACTION_RELEASE, 20, 12, 0.6f);
    });
    drainIo();
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(layerPixels(), before);
    EXPECT_TRUE(shapeOpenFromStroke());

    // A tap beside the shape submits it.
    drag(30.5f, 22.5f, 30.5f, 22.5f, 0);
    drainIo();
    EXPECT_FALSE(shapeOpenFromStroke());
    ASSERT_EQ(undoCount(), steps + 1);
    onRender([&] {
        mode = view->getRenderAssist(0)->mode;
        lineType = view->getRenderAssist(0)->lineType;
    });
    EXPECT_EQ(mode, RenderAssist::ModeNormal);
    EXPECT_EQ(lineType, int(DrawLine::NORMAL));
    const QByteArray after = layerPixels();
    // The rectangle's edges are painted; its inside and the far corner keep
    // their pixels.
    for (const auto& at : {std::pair<int, int>{16, 4}, {6, 12}, {16, 20}, {26, 12}, {21, 4}, {26, 8}})
        EXPECT_NE(pixel(after, at.first, at.second), pixel(before, at.first, at.second))
            << at.first << "," << at.second;
    for (const auto& at : {std::pair<int, int>{16, 12}, {31, 23}, {0, 0}})
        EXPECT_EQ(pixel(after, at.first, at.second), pixel(before, at.first, at.second))
            << at.first << "," << at.second;

    ASSERT_TRUE(undo());
    EXPECT_EQ(layerPixels(), before);
    ASSERT_TRUE(redo());
    EXPECT_EQ(layerPixels(), after);
}

TEST_F(RecognitionViewTest, ARestInAStrokeThatCameInOneBurstOpensTheShapeAndNoRestLeavesAStroke)
{
    const size_t steps = undoCount();
    // Lifted 100 ms after the last move: no rest, the stroke is committed.
    drawInOneBurst(rectangleTrace(), 100);
    drainIo();
    EXPECT_FALSE(shapeOpenFromStroke());
    EXPECT_EQ(undoCount(), steps + 1);

    // Held still for a second and a half before the lift: a rectangle.
    drawInOneBurst(rectangleTrace(), 1500);
    EXPECT_TRUE(shapeOpenFromStroke());
    int shapeType = -1;
    onRender([&] { shapeType = view->shapeModuleState()->shapeType; });
    EXPECT_EQ(shapeType, int(ShapeType::Rectangle));
    drainIo();
    EXPECT_EQ(undoCount(), steps + 1);
}

TEST_F(RecognitionViewTest, UnrecognisedStrokeStaysAStroke)
{
    const QByteArray before = layerPixels();
    const size_t steps = undoCount();
    // A scribble back and forth: nothing the recogniser knows.
    QList<QPointF> scribble;
    for (int i = 0; i < 60; ++i)
        scribble.append(QPointF(8 + (i % 6) * 3 + (i % 4), 6 + (i * 7 % 11)));
    drawWithoutRelease(scribble, false);
    onRender([&] { view->onLine2Shape(); });
    EXPECT_FALSE(shapeOpenFromStroke());
    bool converted = true;
    int touch = -1;
    onRender([&] {
        converted = view->mStrokeConverted;
        touch = view->touchMode;
    });
    EXPECT_FALSE(converted);
    EXPECT_EQ(touch, 1);
    onRender([&] { send(ORV_ACTION_RELEASE, 10, 10, 0.6f); });
    drainIo();
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_NE(layerPixels(), before);
}

TEST_F(RecognitionViewTest, RecognitionOnlyWhileTheStrokeIsDrawn)
{
    const size_t steps = undoCount();
    const QList<QPointF> trace = rectangleTrace();
    drawWithoutRelease(trace, false);
    onRender([&] { send(ORV_ACTION_RELEASE, float(trace.last().x()), float(trace.last().y()), 0.6f); });
    drainIo();
    ASSERT_EQ(undoCount(), steps + 1);
    // After the release the stroke is committed: a late pause job opens nothing.
    onRender([&] { view->onLine2Shape(); });
    EXPECT_FALSE(shapeOpenFromStroke());
    EXPECT_EQ(undoCount(), steps + 1);
}

TEST_F(RecognitionViewTest, RequestAtOnceOnlyWhileAPlainStrokeIsDrawn)
{
    const size_t steps = undoCount();
    bool allowed = true;
    onRender([&] { allowed = view->canRecognizeShapeNow(); });
    EXPECT_FALSE(allowed); // no stroke
    drawWithoutRelease(rectangleTrace(), false);
    onRender([&] { allowed = view->canRecognizeShapeNow(); });
    ASSERT_TRUE(allowed);
    // Locked, the layer takes no shape.
    onRender([&] {
        layer->setLock(true);
        allowed = view->canRecognizeShapeNow();
        layer->setLock(false);
    });
    EXPECT_FALSE(allowed);
    onRender([&] { view->onLine2Shape(); });
    ASSERT_TRUE(shapeOpenFromStroke());
    // A second request while the shape is open does nothing.
    onRender([&] { allowed = view->canRecognizeShapeNow(); });
    EXPECT_FALSE(allowed);
    onRender([&] {
        send(ORV_ACTION_RELEASE, 16, 4, 0.6f);
        view->shapeModuleState()->finish(true);
    });
    drainIo();
    EXPECT_EQ(undoCount(), steps + 1);
}

TEST_F(RecognitionViewTest, ACommittedStrokeCanNoLongerTurnIntoAShape)
{
    // The test calls the pause check itself: on a slow machine the real one
    // would open the shape before the stroke is committed.
    callback.shapeDelayMs = 600000;
    drawWithoutRelease(rectangleTrace(), true);
    const size_t steps = undoCount();
    // The stroke is committed without its release reaching the recogniser,
    // as when a job finishes it.
    onRender([&] {
        // On a busy machine a job may already have finished the stroke.
        view->touchEnd(1, 16, 4, 60, 1.0f, true, false, -1);
        EXPECT_TRUE(view->shapeRecognizerState().stopped);
        // A pause check that was already waiting finds nothing to open.
        view->onLine2Shape();
    });
    ASSERT_FALSE(HasFatalFailure());
    drainIo();
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_FALSE(shapeOpenFromStroke());
}

TEST_F(RecognitionViewTest, ANewStrokeCommitsAShapeLeftOpen)
{
    drawWithoutRelease(rectangleTrace(), true);
    onRender([&] { view->onLine2Shape(); });
    ASSERT_TRUE(shapeOpenFromStroke());
    onRender([&] { send(ORV_ACTION_RELEASE, 16, 4, 0.6f); });
    const QByteArray before = layerPixels();
    const size_t steps = undoCount();
    // The line-to-shape feed of the next stroke's press.
    onRender([&] { view->feedShapeRecognizer(ORV_ACTION_PRESS, 2, 22, 60, -1, 0); });
    drainIo();
    EXPECT_FALSE(shapeOpenFromStroke());
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_NE(layerPixels(), before);
    int mode = -1;
    onRender([&] { mode = view->getRenderAssist(0)->mode; });
    EXPECT_EQ(mode, RenderAssist::ModeNormal);
}

} // namespace
