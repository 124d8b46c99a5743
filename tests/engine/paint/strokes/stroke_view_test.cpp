// Strokes through the tool dispatch of a view hosted in a real window: the
// paint in the layer, the recorded undo step with its pre-edit pixels, the
// live stroke in the frame and the host's end-of-stroke call.
#include "stroke_fixture.h"

namespace stroke_test {

using orv::test::runOnRenderThread;

TEST_F(StrokeViewTest, PenStrokePaintsAlongItsPathAndNothingFarAway)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, 32, 50); }));
    const QByteArray after = layerPixels();
    for (int x = 14; x <= 82; x += 4)
        EXPECT_TRUE(isPaint(pixelOf(after, x, 32))) << "x " << x << " " << pixelOf(after, x, 32);
    for (int x = 0; x < kW; x += 3) {
        for (int y : {0, 10, 20, 44, 54, 63})
            EXPECT_TRUE(isPattern(pixelOf(after, x, y), x, y)) << x << "," << y;
    }
    for (int x : {0, 3, 93, 95})
        EXPECT_TRUE(isPattern(pixelOf(after, x, 32), x, 32)) << "beyond the ends, x " << x;
    int touchMode = -1;
    bool buffersOff = false;
    runOnRenderThread(view, [&] {
        touchMode = view->touchMode;
        buffersOff = !view->getRenderAssist(0)->bufferActive;
    });
    EXPECT_EQ(touchMode, 0);
    EXPECT_TRUE(buffersOff);
}

TEST_F(StrokeViewTest, FinishedStrokeIsFiledWithItsPreEditPixels)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, 32, 50); }));
    const std::vector<ActionFragment*> undo = undoList();
    ASSERT_EQ(undo.size(), 1u);
    ActionFragment* fragment = undo.front();

    DrawLine line;
    bool unpacked = false;
    QString dataName;
    OrvRect rect;
    runOnRenderThread(view, [&] {
        unpacked = fragment->visitAction([&](const google::protobuf::Any& any) { return any.UnpackTo(&line); });
        dataName = fragment->getDataFileName();
        rect = fragment->rect;
    });
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(QString::fromStdString(line.layerid()), item->getId());
    EXPECT_EQ(line.ver(), 38);
    EXPECT_EQ(line.linetype(), DrawLine::NORMAL);
    EXPECT_EQ(line.points_size(), 52); // press, 50 moves, release
    EXPECT_EQ(line.penid().size(), 32u);
    EXPECT_NEAR(line.points(0).x(), 10, 0.5);
    EXPECT_NEAR(line.points(51).x(), 86, 0.5);

    // Whole pixels inside the canvas, holding every pixel the stroke changed.
    EXPECT_EQ(rect.left, std::floor(rect.left));
    EXPECT_EQ(rect.bottom, std::ceil(rect.bottom));
    EXPECT_GE(rect.top, 0);
    EXPECT_LE(rect.right, kW);
    const QByteArray after = layerPixels();
    int changed = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (isPattern(pixelOf(after, x, y), x, y))
                continue;
            ++changed;
            EXPECT_TRUE(x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 100);

    const QString path = undoDir.filePath(dataName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 10000)) << path.toStdString();
    QFile file(path);
    // Written by the IO thread; give it time to finish the file.
    const int l = int(rect.left), t = int(rect.top), r = int(rect.right), b = int(rect.bottom);
    const qint64 expectedSize = qint64(r - l) * (b - t) * 4;
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() == expectedSize; }, 10000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QByteArray expected;
    for (int gy = kH - b; gy < kH - t; ++gy) {
        const int y = kH - 1 - gy;
        for (int x = l; x < r; ++x) {
            const char px[4] = {char(patternR(x)), char(patternG(y)), char(kPatternB), char(0xff)};
            expected.append(px, 4);
        }
    }
    ASSERT_EQ(saved.size(), expected.size());
    EXPECT_TRUE(saved == expected) << "the undo data is not the layer as it was before the stroke";
}

TEST_F(StrokeViewTest, LiveStrokeShowsInTheFrameBeforeRelease)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, 32, 50, false); }));
    OrvPoint middle{};
    runOnRenderThread(view, [&] { middle = view->context->viewTransform->canvasToView(48, 32); });
    ASSERT_TRUE(waitForFrame());
    const QImage frame = grab();
    const QRgb shown = frame.pixel(int(middle.x), int(middle.y));
    EXPECT_GT(qGreen(shown), 230) << std::hex << shown;
    EXPECT_LT(qRed(shown), 20) << std::hex << shown;
    // Not merged yet: the layer still holds its own pixels there.
    EXPECT_TRUE(isPattern(pixelOf(layerPixels(), 48, 32), 48, 32));
    EXPECT_TRUE(undoList().empty());

    ASSERT_TRUE(runOnRenderThread(view, [&] { dispatch(penEvent(ORV_ACTION_RELEASE, 86, 32, 0.5f)); }));
    EXPECT_TRUE(isPaint(pixelOf(layerPixels(), 48, 32)));
    EXPECT_EQ(undoList().size(), 1u);
}

// Quick strokes, the next begun before a frame showed the last: the frame
// that comes shows them all.
TEST_F(StrokeViewTest, StrokesFinishedBetweenTwoFramesAllShowInTheNext)
{
    ASSERT_TRUE(waitForFrame());
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        penStroke(10, 86, 16, 30);
        penStroke(10, 86, 48, 30);
    }));
    OrvPoint first{}, second{};
    runOnRenderThread(view, [&] {
        first = view->context->viewTransform->canvasToView(48, 16);
        second = view->context->viewTransform->canvasToView(48, 48);
    });
    for (const OrvPoint& at : {first, second}) {
        QRgb shown = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (!waitForFrame())
                return false;
            shown = grab().pixel(int(at.x), int(at.y));
            return qGreen(shown) > 230 && qRed(shown) < 20;
        }, 10000)) << "at " << at.x << "," << at.y << " " << std::hex << shown;
    }
}

TEST_F(StrokeViewTest, HostHearsOfTheEndOfTheStroke)
{
    PaintEngine::getInstance()->useForeColor = true;
    PaintEngine::getInstance()->foreColor = 0xFF123456u;
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 40, 20, 10); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback.endsCopy().empty(); }, 10000));
    const auto ends = callback.endsCopy();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].kind, 1);
    EXPECT_EQ(ends[0].color, 0xFF123456u);
    // The press gave the brush the current colour.
    EXPECT_EQ(ends[0].brushColor, 0xFF123456u);
}

// Strokes that must leave the layer and the history untouched.
TEST_F(StrokeViewTest, RefusedStrokesChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(LayerOrGroupItem*)> setup;
        float y; // canvas row of the stroke
        const char* toast;
    };
    const Case cases[] = {
        {"hidden", [](LayerOrGroupItem* i) { i->setVisible(false); }, 32, "不能在隐藏图层上绘画"},
        {"locked", [](LayerOrGroupItem* i) { i->setLock(true); }, 32, "当前图层已锁定"},
        {"off canvas", [](LayerOrGroupItem*) {}, -40, nullptr},
    };
    const QByteArray before = layerPixels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int callsBefore = callback.calls().size();
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            item->setVisible(true);
            item->setLock(false);
            c.setup(item);
            penStroke(10, 86, c.y, 20);
        }));
        EXPECT_TRUE(layerPixels() == before);
        EXPECT_TRUE(undoList().empty());
        if (c.toast) {
            const QString expected = QStringLiteral("showInfo:") + QString::fromUtf8(c.toast);
            EXPECT_TRUE(QTest::qWaitFor([&] { return callback.calls().mid(callsBefore).contains(expected); }, 10000))
                << callback.calls().join('|').toStdString();
        }
        // Toasts come from the async-call thread: all said by now have arrived.
        ASSERT_TRUE(orv::test::drainAsyncThread(view));
        EXPECT_EQ(callback.calls().mid(callsBefore).count(QStringLiteral("showInfo:当前图层已锁定"))
                      + callback.calls().mid(callsBefore).count(QStringLiteral("showInfo:不能在隐藏图层上绘画")),
                  c.toast ? 1 : 0);
    }
}

// Points closer than the filter distance to the last accepted one, and
// younger than the filter time, do not join the stroke.
TEST_F(StrokeViewTest, SmoothingDropsPointsCloserThanTheFilterDistance)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { brush.set_smoothstrength(0.5f); }));
    const float n = (0.5f * 1.1f + 0.9f) * OrvEngine::calcDDXZFilterDist(OrvEngine::getDDXZFilterDist());
    ASSERT_GT(n, 5.0f);
    const int every = int(std::ceil(n / 5.0f)); // view pixels walked per accepted move
    constexpr int kMoves = 40;
    DrawLine recorded;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        const int64_t t = 1000000;
        const OrvPoint start = view->context->viewTransform->viewToCanvas(10, 60);
        auto event = [&](int action, float vx) {
            OrvTouchEvent* e = penEvent(action, start.x, start.y, 0.6f);
            e->points[0].x = vx;
            e->points[0].y = 60;
            e->eventTimeMs = t;
            return e;
        };
        dispatch(event(ORV_ACTION_PRESS, 10));
        for (int i = 1; i <= kMoves; ++i)
            dispatch(event(ORV_ACTION_MOVE, 10 + 5.0f * float(i)));
        recorded = *view->currentLine;
        dispatch(event(ORV_ACTION_RELEASE, 10 + 5.0f * kMoves));
    }));
    EXPECT_EQ(recorded.points_size(), 1 + kMoves / every);
}

// A stroke that waited in a busy host reaches the view in one burst: the
// filter goes by when each move happened, so moves drawn slowly still join
// the stroke although they arrive together.
TEST_F(StrokeViewTest, SmoothingGoesByTheInputTimeOfMovesThatArriveInOneBurst)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] { brush.set_smoothstrength(0.5f); }));
    const float n = (0.5f * 1.1f + 0.9f) * OrvEngine::calcDDXZFilterDist(OrvEngine::getDDXZFilterDist());
    ASSERT_GT(n, 5.0f);
    const int every = int(std::ceil(n / 5.0f)); // view pixels walked per move accepted by distance
    constexpr int kMoves = 40;
    const int64_t gapMs = OrvEngine::getDDXZFilterMs() + 1;
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "with input times" : "without input times");
        std::vector<OrvTouchEvent*> burst;
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            const OrvPoint start = view->context->viewTransform->viewToCanvas(10, 60);
            auto event = [&](int action, int i) {
                OrvTouchEvent* e = penEvent(action, start.x, start.y, 0.6f);
                e->points[0].x = 10 + 5.0f * float(i);
                e->points[0].y = 60;
                e->inputTimeMs = timed ? 1000000 + gapMs * i : 0;
                return e;
            };
            burst.push_back(event(ORV_ACTION_PRESS, 0));
            for (int i = 1; i <= kMoves; ++i)
                burst.push_back(event(ORV_ACTION_MOVE, i));
            burst.push_back(event(ORV_ACTION_RELEASE, kMoves));
        }));
        const size_t steps = undoList().size();
        for (OrvTouchEvent* e : burst)
            view->handleAllocatedEvent(e);
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoList().size() > steps; }, 30000));
        DrawLine line;
        const std::vector<ActionFragment*> undo = undoList();
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            undo.back()->visitAction([&](const google::protobuf::Any& any) { return any.UnpackTo(&line); });
        }));
        // The press has no time: the first move after it goes by distance.
        if (timed)
            EXPECT_GE(line.points_size(), 1 + kMoves - every);
        else
            EXPECT_LT(line.points_size(), kMoves / 2);
    }
}

TEST_F(StrokeViewTest, AzimuthBelowTenDegreesKeepsThePreviousMean)
{
    int first = -1, low = -1, tilted = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->resetPenAngleFilters();
        first = view->filterAzimuth(90, 5);
        low = view->filterAzimuth(180, 5);
        tilted = view->filterAzimuth(180, 30);
    }));
    EXPECT_EQ(first, 90);
    EXPECT_EQ(low, 90);
    EXPECT_EQ(tilted, 135);
}

TEST_F(StrokeViewTest, FingerDoesNotPaintWhenTheHostSaysSo)
{
    callback.fingerPaints = false;
    const QByteArray before = layerPixels();
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        for (int action : {ORV_ACTION_PRESS, ORV_ACTION_MOVE, ORV_ACTION_MOVE, ORV_ACTION_RELEASE}) {
            OrvTouchEvent* e = penEvent(action, action == ORV_ACTION_PRESS ? 20.0f : 60.0f, 20, 0.5f);
            e->points[0].toolType = 1;
            dispatch(e);
        }
    }));
    EXPECT_TRUE(layerPixels() == before);
    EXPECT_TRUE(undoList().empty());
    // A pen still paints with the same setting.
    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(20, 60, 20, 10); }));
    EXPECT_TRUE(isPaint(pixelOf(layerPixels(), 40, 20)));
}

TEST_F(StrokeViewTest, EraserStrokeClearsAlongItsPath)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        brush.set_eraser(true);
        view->currentToolId = TOOL_ID_Eraser;
        penStroke(10, 86, 32, 50);
    }));
    const QByteArray after = layerPixels();
    // Erased along the path (how far is the merge program's business).
    for (int x = 14; x <= 82; x += 4)
        EXPECT_LT(pixelOf(after, x, 32).a, 200) << "x " << x;
    for (int x = 0; x < kW; x += 5)
        EXPECT_TRUE(isPattern(pixelOf(after, x, 8), x, 8)) << x;
    EXPECT_EQ(undoList().size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback.endsCopy().empty(); }, 10000));
    EXPECT_EQ(callback.endsCopy().front().kind, 2);
}

// Each dab of an eraser adds to what the dabs before it took out: the
// soft rim of the next one does not give the layer back on the axis.
TEST_F(StrokeViewTest, EraserStrokeLeavesNothingOnItsAxis)
{
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        brush.set_eraser(true);
        view->currentToolId = TOOL_ID_Eraser;
        penStroke(10, 86, 32, 50);
    }));
    const QByteArray after = layerPixels();
    int reported = 0;
    for (int y : {31, 32})
        for (int x = 12; x <= 84; ++x)
            if (pixelOf(after, x, y).a != 0 && reported++ < 5)
                ADD_FAILURE() << x << "," << y << " kept alpha " << int(pixelOf(after, x, y).a);
}

TEST_F(StrokeViewTest, ReleaseStoresTheStrokeEndAndCancelDoesNot)
{
    bool setAfterCancel = true, setAfterRelease = false;
    float endX = 0, endY = 0;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        penStroke(10, 40, 20, 10, false);
        dispatch(penEvent(ORV_ACTION_CANCEL, 40, 20, 0.5f));
        setAfterCancel = view->lastTouchEndSet;
        penStroke(10, 70, 44, 10);
        setAfterRelease = view->lastTouchEndSet;
        endX = view->lastTouchEndCanvas[0];
        endY = view->lastTouchEndCanvas[1];
    }));
    EXPECT_FALSE(setAfterCancel);
    EXPECT_TRUE(setAfterRelease);
    EXPECT_NEAR(endX, 70, 0.5);
    EXPECT_NEAR(endY, 44, 0.5);
}

// The host's road end to end: pen records posted from a GUI-like thread go
// through the input jobs, the tool dispatch and the stroke into the layer;
// undo and redo then restore each side byte for byte.
TEST_F(StrokeViewTest, PostedPenStrokeUndoesAndRedoesByteForByte)
{
    const QByteArray before = layerPixels();
    std::vector<OrvEvent*> events;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        events.push_back(penEvent(ORV_ACTION_PRESS, 10, 32, 0.3f));
        for (int i = 1; i <= 50; ++i) {
            const float t = float(i) / 50.0f;
            events.push_back(penEvent(ORV_ACTION_MOVE, 10 + 76 * t, 32, 0.3f + 0.7f * std::sin(t * 3.14159f)));
        }
        events.push_back(penEvent(ORV_ACTION_RELEASE, 86, 32, 0.5f));
    }));
    for (OrvEvent* e : events)
        view->handleAllocatedEvent(e);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoList().size() == 1; }, 10000));
    const QByteArray painted = layerPixels();
    ASSERT_NE(painted, before);
    EXPECT_TRUE(isPaint(pixelOf(painted, 48, 32)));

    bool result = false;
    ASSERT_TRUE(runOnRenderThread(view, [&] { result = view->undo(0, false, false, false, false); }));
    EXPECT_TRUE(result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerPixels() == before; }, 10000));

    ASSERT_TRUE(runOnRenderThread(view, [&] { result = view->redo(0, false, false, false, false); }));
    EXPECT_TRUE(result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerPixels() == painted; }, 10000));

    // Beyond the history: nothing changes and the user is told.
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->undo(0, false, false, false, false); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return layerPixels() == before; }, 10000));
    ASSERT_TRUE(runOnRenderThread(view, [&] { result = view->undo(0, false, false, false, false); }));
    EXPECT_TRUE(result);
    EXPECT_EQ(layerPixels(), before);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return callback.calls().join('\n').contains(QStringLiteral("无法继续撤销了")); }, 10000))
        << callback.calls().join('\n').toStdString();
}

} // namespace stroke_test
