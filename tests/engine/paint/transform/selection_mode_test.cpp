// Selection mode entered and left through the view interface: the selection
// tool gives the key the library's selection brush, pointer input paints the
// selection mask (or drags a shape, by the select type), and leaving the tool
// gives the key the engine's current brush back.
#include "ActionManager.h"
#include "view_test_support.h"
#include "AutoSaveManager.h"
#include "BrushWraper.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "RenderAssist.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "fake_services.h"
#include "paint_interface_draft.h"
#include "stroke_test_brush.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <ostream>

namespace {

class SelectionHost : public orv::test::QuietHost {
public:
    void releaseEvents(const QList<OrvEvent*>& events) override
    {
        released += int(events.size());
        qDeleteAll(events);
    }
    void onSelectContentChanged(bool hasContent) override
    {
        (hasContent ? contentNotices : emptyNotices) += 1;
    }
    void onSelectAreaBrush(IOrvBrush* brush) override
    {
        selectAreaBrush = brush;
        ++selectAreaBrushNotices;
    }
    std::atomic<int> released{0};
    std::atomic<IOrvBrush*> selectAreaBrush{nullptr};
    std::atomic<int> selectAreaBrushNotices{0};
    std::atomic<int> contentNotices{0};
    std::atomic<int> emptyNotices{0};
};

class SelectionModeTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    void SetUp() override
    {
        PaintEngine* engine = PaintEngine::getInstance();
        engine->brushByKey.clear();
        savedCurrent = engine->currentBrush;
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        penBrush = orv::test::roundBrush(6);
        penBrush.set_id("pen");
        penBrush.set_color(int32_t(0xFF20C040u));
        pen.brush = &penBrush;
        brushes.firstOfType[1] = &pen;
        selectionBrush = orv::test::roundBrush(6);
        selectionBrush.set_id("selection");
        selection.brush = &selectionBrush;
        engine->currentBrush = engineWrapper(&pen);

        ASSERT_TRUE(startDraftView(&callback));
        orv::test::InterfaceDraft d{"selection-mode", "selmode", kW, kH, {"l1"}};
        d.paintLayer = [this](LayerOrGroupItem* item, const QString&) {
            layer = item;
            layer->layer->getCanvas(false)->fillColor(0xff204060u);
            layer->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
        };
        d.draft = &draft;
        // The brush manager of the program stands in here.
        d.after = [this] { view->selectionBrushSource = [this] { return engineWrapper(&selection); }; };
        d.drainIo = false;
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }
    void TearDown() override
    {
        PaintDraftTest::TearDown();
        PaintEngine* engine = PaintEngine::getInstance();
        engine->brushByKey.clear();
        engine->currentBrush = savedCurrent;
        engineServices().brushLibrary = savedLibrary;
    }

    // The selection tool chosen and its mode begun, as the program does it.
    void chooseSelectionTool()
    {
        view->setCurrentToolId(TOOL_ID_Select);
        view->beginSelectArea();
        ASSERT_TRUE(QTest::qWaitFor([&] { return selecting(); }, kViewWaitMs));
    }
    // The selection tool with its brush type, whose strokes select where
    // they pass.
    void chooseSelectionBrush()
    {
        chooseSelectionTool();
        view->setSelectAreaParams(SelectType(1), false);
        ASSERT_TRUE(settle());
    }
    bool selecting()
    {
        bool on = false;
        onRender([&] { on = view->getRenderAssist(0)->mode == RenderAssist::ModeLayerSelection; });
        return on;
    }
    const Brush* keyBrush()
    {
        const Brush* b = nullptr;
        onRender([&] { b = PaintEngine::getInstance()->getCurrentBrush(0); });
        return b;
    }
    size_t undoSteps()
    {
        size_t n = 0;
        onRender([&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? lists->undo.size() : 0;
        });
        return n;
    }
    int selectedAt(int x, int y)
    {
        int v = 0;
        onRender([&] { v = 255 - int(view->getRenderAssist(0)->selectionCanvas->pixelAt(x, y, true) >> 24); });
        return v;
    }
    QByteArray layerBytes()
    {
        QByteArray bytes;
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            bytes.resize(canvas->getDataSize(nullptr));
            EXPECT_TRUE(canvas->getRectData(bytes.data(), bytes.size(), nullptr));
        });
        return bytes;
    }
    // A pen drag through the host's input slot, canvas pixels; waits until
    // every record came back to the host.
    void penDrag(float x0, float y0, float x1, float y1, int moves)
    {
        QList<OrvEvent*> events;
        onRender([&] {
            auto at = [&](int action, float cx, float cy, float pressure) {
                auto* e = new OrvTouchEvent();
                e->action = action;
                e->source = EVENT_SOURCE_LEFT;
                e->pointCount = 1;
                const OrvPoint v = view->context->viewTransform->canvasToView(cx, cy);
                e->points[0].x = v.x;
                e->points[0].y = v.y;
                e->points[0].pressure = pressure;
                e->points[0].toolType = 2;
                events << e;
            };
            at(ORV_ACTION_PRESS, x0, y0, 0.6f);
            for (int i = 1; i <= moves; ++i) {
                const float t = float(i) / float(moves);
                at(ORV_ACTION_MOVE, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 0.6f + 0.3f * t);
            }
            at(ORV_ACTION_RELEASE, x1, y1, 0.9f);
        });
        const int expected = callback.released + int(events.size());
        for (OrvEvent* e : events)
            view->handleAllocatedEvent(e);
        ASSERT_TRUE(QTest::qWaitFor([&] { return callback.released >= expected; }, kViewWaitMs));
        ASSERT_TRUE(settle());
    }

    SelectionHost callback;
    DraftEntity draft;
    LayerOrGroupItem* layer = nullptr;
    Brush penBrush;
    Brush selectionBrush;
    FakeBrushWraper pen;
    FakeBrushWraper selection;
    // The engine keeps its scratch wrappers for a given brush record in the
    // first library that made them, for the whole process.
    static FakeBrushLibrary& sharedLibrary()
    {
        static FakeBrushLibrary library;
        return library;
    }
    FakeBrushLibrary& brushes = sharedLibrary();
    BrushWraper* savedCurrent = nullptr;
    std::function<BrushLibrary*()> savedLibrary;
};

TEST_F(SelectionModeTest, EnteringGivesTheKeyTheSelectionBrushAndTheModeState)
{
    ASSERT_EQ(keyBrush(), &penBrush);
    onRender([&] {
        Layer* mask = view->getRenderAssist(0)->selectionLayer;
        mask->info.set_opacity(1.0f);
        mask->setBlendMode(3);
    });
    chooseSelectionTool();
    int type = 0, drawMode = -1, subMode = -1, content = 0, blend = -1;
    float opacity = 0;
    onRender([&] {
        RenderAssist* a = view->getRenderAssist(0);
        type = view->mSelectType;
        drawMode = view->selectDrawModes.value(0, -1);
        subMode = view->selectionSubMode;
        content = view->mDeformContentType;
        opacity = a->selectionLayer->info.opacity();
        blend = a->selectionLayer->getCanvas(false)->blendMode;
    });
    EXPECT_EQ(type, 2);
    EXPECT_EQ(drawMode, 5);
    EXPECT_EQ(subMode, 1);
    EXPECT_EQ(content, 3);
    EXPECT_FLOAT_EQ(opacity, 0.4f);
    EXPECT_EQ(blend, 0);
    EXPECT_EQ(keyBrush(), &selectionBrush);
    // Nothing is selected yet: the host hears so.
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.emptyNotices > 0; }, kViewWaitMs));
}

TEST_F(SelectionModeTest, PointerStrokesPaintTheMaskAndLeavingGivesThePenBack)
{
    chooseSelectionBrush();
    const QByteArray layerBefore = layerBytes();
    const size_t steps = undoSteps();

    penDrag(6, 12, 26, 12, 10);

    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == steps + 1; }, kViewWaitMs));
    EXPECT_EQ(layerBytes(), layerBefore) << "the stroke went into the layer";
    for (int x : {12, 16, 20})
        EXPECT_GT(selectedAt(x, 12), 128) << "x " << x;
    EXPECT_EQ(selectedAt(16, 21), 0);
    EXPECT_EQ(selectedAt(2, 2), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return callback.contentNotices > 0; }, kViewWaitMs));

    view->setCurrentToolId(TOOL_ID_Brush);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !selecting(); }, kViewWaitMs));
    EXPECT_EQ(keyBrush(), &penBrush);
    int content = 0;
    onRender([&] { content = view->mDeformContentType; });
    EXPECT_EQ(content, 2);
    // The selection itself stays.
    EXPECT_GT(selectedAt(16, 12), 128);
}

struct TypeCase {
    const char* name;
    int type;
    int drawMode;
    int subMode;
    bool stroke; // a drag paints a stroke (else it selects a rectangle)
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class SelectionTypeRun : public SelectionModeTest, public ::testing::WithParamInterface<TypeCase> {};

// The brush and the leaf draw with the stroke path; a rectangle drag selects
// the whole rectangle between its corners.
TEST_P(SelectionTypeRun, TheSelectTypeRoutesTheDrag)
{
    const TypeCase& c = GetParam();
    chooseSelectionTool();
    view->setSelectAreaParams(SelectType(c.type), false);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        int t = 0;
        onRender([&] { t = view->mSelectType; });
        return t == c.type;
    }, kViewWaitMs));
    int drawMode = -1, subMode = -1;
    onRender([&] {
        drawMode = view->selectDrawModes.value(0, -1);
        subMode = view->selectionSubMode;
    });
    EXPECT_EQ(drawMode, c.drawMode);
    EXPECT_EQ(subMode, c.subMode);

    const size_t steps = undoSteps();
    penDrag(6, 6, 26, 18, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == steps + 1; }, kViewWaitMs));
    // Inside the rectangle, far from the diagonal the pen went along.
    const int offDiagonal = selectedAt(22, 8);
    if (c.stroke)
        EXPECT_EQ(offDiagonal, 0);
    else
        EXPECT_EQ(offDiagonal, 255);
    EXPECT_GT(selectedAt(16, 12), 128);
}

const TypeCase kTypes[] = {
    {"brush", 1, 0, 1, true},
    {"rectangle", 4, 2, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Selection, SelectionTypeRun, ::testing::ValuesIn(kTypes),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// Leaving with everything asked for: the selection is cleared and recorded,
// and the mode's own steps are gone.
TEST_F(SelectionModeTest, EndLayerSelectionClearsTheSelectionAndTheModeSteps)
{
    chooseSelectionBrush();
    penDrag(6, 12, 26, 12, 10);
    ASSERT_GT(selectedAt(16, 12), 128);
    const size_t steps = undoSteps();
    onRender([&] {
        view->endLayerSelection(0, 0, true, true, true, true, false);
        EXPECT_TRUE(view->context->actionManager->liquefyUndo.empty());
        EXPECT_TRUE(view->context->actionManager->liquefyRedo.empty());
    });
    EXPECT_FALSE(selecting());
    EXPECT_EQ(keyBrush(), &penBrush);
    EXPECT_EQ(selectedAt(16, 12), 0);
    EXPECT_EQ(undoSteps(), steps + 1);
}

// Entering selection mode tells the host the brush it gave the key, once,
// and only when it gave one.
TEST_F(SelectionModeTest, EnteringTellsTheHostTheSelectionBrush)
{
    chooseSelectionTool();
    IOrvBrush* expected = engineWrapper(&selection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.selectAreaBrushNotices.load() == 1; }, kViewWaitMs));
    EXPECT_EQ(callback.selectAreaBrush.load(), expected);
    // Asked again while the mode is on, and entered again keeping the key's
    // brush: no further notice.
    view->beginSelectArea();
    ASSERT_TRUE(settle());
    onRender([&] {
        view->endLayerSelectionState(0);
        view->beginLayerSelection(0, true);
    });
    ASSERT_TRUE(settle());
    EXPECT_TRUE(selecting());
    EXPECT_EQ(callback.selectAreaBrushNotices.load(), 1);
}

struct LoopCase {
    const char* name;
    int type;
    int lineType; // of the key's strokes in the mode
    int middle;   // selection expected in the middle of the loop
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class SelectionLoopRun : public SelectionModeTest, public ::testing::WithParamInterface<LoopCase> {};

// A stroke around a rectangle: the leaf selects all it encloses, the brush
// only the band it passes over; leaving the mode gives the next tool
// free-hand strokes again.
TEST_P(SelectionLoopRun, ALoopSelectsByTheLineType)
{
    const LoopCase& c = GetParam();
    // The selection brush fills its leaves opaquely.
    selectionBrush.set_fillalpha(1.0f);
    chooseSelectionTool();
    view->setSelectAreaParams(SelectType(c.type), false);
    ASSERT_TRUE(settle());
    int lineType = -1;
    onRender([&] { lineType = view->getRenderAssist(0)->lineType; });
    EXPECT_EQ(lineType, c.lineType);

    const size_t steps = undoSteps();
    QList<QPointF> loop;
    for (int x = 8; x < 24; x += 2)
        loop << QPointF(x, 5);
    for (int y = 5; y < 19; y += 2)
        loop << QPointF(24, y);
    for (int x = 24; x > 8; x -= 2)
        loop << QPointF(x, 19);
    for (int y = 19; y >= 5; y -= 2)
        loop << QPointF(8, y);
    QList<OrvEvent*> events;
    onRender([&] {
        auto at = [&](int action, const QPointF& p) {
            auto* e = new OrvTouchEvent();
            e->action = action;
            e->source = EVENT_SOURCE_LEFT;
            e->pointCount = 1;
            const OrvPoint v = view->context->viewTransform->canvasToView(float(p.x()), float(p.y()));
            e->points[0].x = v.x;
            e->points[0].y = v.y;
            e->points[0].pressure = 0.7f;
            e->points[0].toolType = 2;
            events << e;
        };
        at(ORV_ACTION_PRESS, loop.first());
        for (int i = 1; i < loop.size(); ++i)
            at(ORV_ACTION_MOVE, loop[i]);
        at(ORV_ACTION_RELEASE, loop.last());
    });
    const int expected = callback.released + int(events.size());
    for (OrvEvent* e : events)
        view->handleAllocatedEvent(e);
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.released >= expected; }, kViewWaitMs));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == steps + 1; }, kViewWaitMs));
    // Seven pixels from the path, beyond the brush's reach.
    EXPECT_EQ(selectedAt(16, 12), c.middle);
    EXPECT_EQ(selectedAt(2, 2), 0);
    EXPECT_EQ(selectedAt(30, 22), 0);

    view->setCurrentToolId(TOOL_ID_Brush);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !selecting(); }, kViewWaitMs));
    onRender([&] { lineType = view->getRenderAssist(0)->lineType; });
    EXPECT_EQ(lineType, 0);
}

const LoopCase kLoops[] = {
    {"leaf", 2, 5, 255},
    {"brush", 1, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Selection, SelectionLoopRun, ::testing::ValuesIn(kLoops),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

} // namespace

// The transform tool holds the input phase at 5 while its transform is
// open and no pointer is down; the pan tool gives it back (the transform
// stays open), choosing the transform tool again takes it, and the commit
// ends it.
TEST_F(SelectionModeTest, TheTransformToolHoldsTheInputPhase)
{
    auto phase = [&] {
        int mode = -1;
        onRender([&] { mode = view->touchMode; });
        return mode;
    };
    auto transformOpen = [&] {
        bool open = false;
        onRender([&] { open = view->mDeformController && view->mEditState == 5; });
        return open;
    };
    view->setCurrentToolId(TOOL_ID_Deform_Layer);
    view->beginDeform();
    ASSERT_TRUE(QTest::qWaitFor([&] { return transformOpen(); }, kViewWaitMs));
    bool down = true;
    onRender([&] { down = view->pointerDown; });
    EXPECT_FALSE(down);
    EXPECT_EQ(phase(), 5);

    view->setCurrentToolId(TOOL_ID_Move);
    ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == 0; }, kViewWaitMs));
    EXPECT_TRUE(transformOpen());
    view->setCurrentToolId(TOOL_ID_Deform_Layer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == 5; }, kViewWaitMs));

    view->endDeform(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transformOpen(); }, kViewWaitMs));
    EXPECT_EQ(phase(), 0);
}

// The wand chosen and set through the slots and tapped with the pen: with
// continuous picking off both white patches are selected, with it on only
// the tapped one; the layer keeps its pixels.
TEST_F(SelectionModeTest, MagicWandPickContinueDecidesWhetherApartPatchesJoin)
{
    chooseSelectionTool();
    view->setSelectAreaParams(SelectType(6), false);
    ASSERT_TRUE(settle());
    onRender([&] {
        OrvCanvas* canvas = layer->layer->getCanvas(false);
        for (const OrvRect& r : {OrvRect(2, 2, 7, 7), OrvRect(22, 14, 28, 20)}) {
            const QByteArray white(int(canvas->getDataSize(&r)), char(0xFF));
            ASSERT_TRUE(canvas->setRectData(white.constData(), white.size(), &r));
        }
    });
    const QByteArray before = layerBytes();
    struct Case {
        const char* name;
        bool pickContinue;
        int farPatch; // selected amount in the patch not tapped
    };
    const Case cases[] = {{"continuous", true, 0}, {"every_similar_pixel", false, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onRender([&] { view->clearSelectionArea(0, 0, false, false, false); });
        view->setSelectMagicParams(0, 10, 0, true, c.pickContinue);
        const size_t steps = undoSteps();
        penDrag(4.5f, 4.5f, 4.5f, 4.5f, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == steps + 1; }, kViewWaitMs));
        EXPECT_EQ(selectedAt(4, 4), 255);
        EXPECT_EQ(selectedAt(25, 17), c.farPatch);
        EXPECT_EQ(selectedAt(14, 10), 0);
        EXPECT_EQ(layerBytes(), before);
    }
}
