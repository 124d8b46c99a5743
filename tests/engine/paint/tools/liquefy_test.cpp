// The liquefy tool in a real view: strokes move only the displacement grid
// while the edit is open, the composition shows the layer through it, and
// the end bakes it into the layer as one undoable step or drops it.
#include "undo_fixture.h"

#include "ActionKind.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "UndoDataFiles.h"
#include "api/OrvPaint.h"
#include "common/FileHelper.h"
#include "fake_services.h"
#include "frames_fake_model_test.h"
#include "paint_interface_draft.h"
#include "stroke_test_brush.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QTest>

#include <cstdlib>
#include <future>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

using orv::test::kBlue;
using orv::test::kRed;
using orv::test::UndoViewTest;

namespace {

constexpr int kPinch = 2;   // the push mode
constexpr int kInflate = 3;
constexpr int kMid = 12;    // the row strokes run along

int red(uint32_t c) { return int((c >> 16) & 0xff); }
int blue(uint32_t c) { return int(c & 0xff); }
// Render thread: red on the left half of a w x h canvas, blue on the right.
bool fillRedBlueHalves(OrvCanvas* canvas, int w, int h)
{
    canvas->fillColor(kBlue);
    const OrvRect left(0, 0, w / 2, h);
    QByteArray px(canvas->getDataSize(&left), Qt::Uninitialized);
    for (int i = 0; i < px.size(); i += 4) {
        px[i] = char(255);
        px[i + 1] = 0;
        px[i + 2] = 0;
        px[i + 3] = char(255);
    }
    return canvas->setRectData(px.constData(), px.size(), &left);
}

class LiquefyTest : public orv::test::DraftUndoViewTest {
protected:
    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        brush = orv::test::roundBrush(6);
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        resetDeformOnClose = false;
        UndoViewTest::SetUp();
        if (HasFatalFailure())
            return;
        lendNewDraft({}, [this](PaintContext* c) {
            // A draft of the current kind keeps its grid in half floats.
            c->params->createVer = draftVersion;
            view->addRenderAssist(0, QStringLiteral("canvas"), 0);
        }, [this] {
            view->draftLoaded = true;
            view->draftReady = true;
            // Red on the left half, blue on the right half.
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            ASSERT_TRUE(fillRedBlueHalves(canvas, kW, kH));
            layer->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
        });
        drainIo();
    }
    void TearDown() override
    {
        DraftUndoViewTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // Opens the edit over the active layer with a brush of radius 6.
    void begin(int type)
    {
        onRender([&] {
            view->currentToolId = TOOL_ID_Liquefy;
            view->applyLiquidParams(type, 0.5f, 1.0f, false, false);
            view->liquefyBegin({}, 0, view->liquidVer, false, 0.0f);
        });
    }
    // One pointer event through the view's input handling, canvas pixels.
    void send(int action, float x, float y)
    {
        OrvTouchEvent* e = orv::test::penEventAt(view, action, x, y, 0.5f);
        QList<OrvEvent*> list{e};
        view->handleOneTouchEventInGLThread(list, 0);
        delete e;
    }
    // A press held at (x, y) for heldMs by the input's own clock and its
    // release, reaching the view in one burst as after a busy spell.
    void holdInOneBurst(float x, float y, int64_t heldMs)
    {
        onRender([&] {
            const std::pair<int, int64_t> steps[] = {{ORV_ACTION_PRESS, 5000}, {ORV_ACTION_RELEASE, 5000 + heldMs}};
            for (const auto& [action, at] : steps) {
                OrvTouchEvent* e = orv::test::penEventAt(view, action, x, y, 0.5f);
                e->inputTimeMs = at;
                QList<OrvEvent*> list{e};
                view->handleOneTouchEventInGLThread(list, 0);
                delete e;
            }
        });
    }
    void dragLine(float x0, float y0, float x1, float y1, int moves)
    {
        onRender([&] {
            send(ORV_ACTION_PRESS, x0, y0);
            for (int i = 1; i <= moves; ++i) {
                const float t = float(i) / float(moves);
                send(ORV_ACTION_MOVE, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
            }
            send(ORV_ACTION_RELEASE, x1, y1);
        });
    }
    void drag(float x0, float x1, float y, int moves)
    {
        onRender([&] {
            send(ORV_ACTION_PRESS, x0, y);
            for (int i = 1; i <= moves; ++i)
                send(ORV_ACTION_MOVE, x0 + (x1 - x0) * float(i) / float(moves), y);
            send(ORV_ACTION_RELEASE, x1, y);
        });
    }
    void end(bool submit)
    {
        onRender([&] { view->liquefyEnd(nullptr, 0, 0, false, true, submit); });
        drainIo();
    }
    uint32_t layerPixel(int x, int y)
    {
        uint32_t v = 0;
        onRender([&] { v = layer->layer->pixelAt(x, y); });
        return v;
    }
    // The key composed as the view shows it.
    std::unique_ptr<Layer> composite()
    {
        std::unique_ptr<Layer> target;
        onRender([&] {
            target.reset(Layer::create(view->context, false));
            ASSERT_TRUE(target->resize(kW, kH, 0));
            target->clear();
            view->renderFrame(target.get(), nullptr);
        });
        return target;
    }
    uint32_t compositePixel(Layer& target, int x, int y)
    {
        uint32_t v = 0;
        onRender([&] { v = target.pixelAt(x, y); });
        return v;
    }
    size_t undoSteps()
    {
        size_t n = 0;
        onRender([&] { n = manager->listsOf(0) ? manager->listsOf(0)->undo.size() : 0; });
        return n;
    }
    size_t liquefySteps()
    {
        size_t n = 0;
        onRender([&] { n = manager->liquefyUndo.size(); });
        return n;
    }
    int assistMode()
    {
        int mode = -1;
        onRender([&] { mode = view->getRenderAssist(0)->mode; });
        return mode;
    }
    // Every pixel of the listed rows, left to right.
    std::vector<uint32_t> rows(const std::vector<int>& ys)
    {
        std::vector<uint32_t> out;
        onRender([&] {
            for (int y : ys) {
                for (int x = 0; x < kW; ++x)
                    out.push_back(layer->layer->pixelAt(x, y));
            }
        });
        return out;
    }
    // The rows no stroke along kMid with radius 6 can reach.
    std::vector<uint32_t> farRows() { return rows({0, 1, kH - 2, kH - 1}); }

    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    int draftVersion = 60;
};

TEST_F(LiquefyTest, BeginOpensTheEditOverTheSelectedLayerWithAnEmptyGrid)
{
    begin(kPinch);
    onRender([&] {
        RenderAssist* a = view->getRenderAssist(0);
        EXPECT_EQ(a->mode, RenderAssist::ModeLiquefy);
        EXPECT_GE(a->liquefyVersion, 4); // half-float grid
        EXPECT_TRUE(a->editRect.isEmpty());
        EXPECT_TRUE(view->context->params->liquefyItemIds.contains(QStringLiteral("l1")));
        EXPECT_EQ(view->mLiquefyUndoRedoCount.load(), 0);
        // Radius 6: half the brush the size setting gives on a 24-pixel side.
        ASSERT_NE(view->mLiquefyBrush, nullptr);
        EXPECT_FLOAT_EQ(view->mLiquefyBrush->width(), 12.0f);
        EXPECT_FLOAT_EQ(view->mLiquefyBrush->smearstrength(), 1.0f);
    });
}

TEST_F(LiquefyTest, APushMovesTheShownPixelsAlongItAndLeavesTheLayerUntilTheEnd)
{
    const QByteArray before = layerBytes();
    begin(kPinch);
    drag(6, 26, kMid, 20);
    // Only the grid moved: one step on the liquefy history, none on the key's.
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(liquefySteps(), 1u);
    EXPECT_EQ(undoSteps(), 0u);
    std::unique_ptr<Layer> shown = composite();
    ASSERT_NE(shown, nullptr);
    for (int x : {18, 19}) {
        const uint32_t c = compositePixel(*shown, x, kMid);
        EXPECT_GT(red(c), blue(c)) << "x=" << x << " shows " << std::hex << c;
    }
    EXPECT_GT(blue(compositePixel(*shown, 19, 0)), red(compositePixel(*shown, 19, 0)));
}

TEST_F(LiquefyTest, CommitBakesThePushAsOneStepThatUndoesAndRedoesByteForByte)
{
    const QByteArray before = layerBytes();
    const std::vector<uint32_t> far = farRows();
    begin(kPinch);
    drag(6, 26, kMid, 20);
    end(true);

    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    EXPECT_EQ(liquefySteps(), 0u);
    ASSERT_EQ(undoSteps(), 1u);
    // Red was pushed over the border, toward the stroke's end.
    for (int x : {18, 19}) {
        const uint32_t c = layerPixel(x, kMid);
        EXPECT_GT(red(c), blue(c)) << "x=" << x << " holds " << std::hex << c;
    }
    EXPECT_EQ(layerPixel(2, kMid), kRed);
    EXPECT_EQ(layerPixel(kW - 2, kMid), kBlue);
    EXPECT_EQ(farRows(), far);
    const QByteArray after = layerBytes();
    ASSERT_NE(after, before);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(undo());
        EXPECT_TRUE(layerBytes() == before);
        ASSERT_TRUE(redo());
        EXPECT_TRUE(layerBytes() == after);
    }
}

TEST_F(LiquefyTest, WithASelectionOnlyTheSelectedPixelsChange)
{
    // The upper rows are selected; the push runs across the border.
    bool selected = false;
    onRender([&] {
        selected = view->applySelectionShape(0, 7, 0, OrvGLView::SelectRect, OrvGLView::SelectReplace,
                                             {{0, 0}, {float(kW), float(kMid)}}, 16, false, false);
    });
    ASSERT_TRUE(selected);
    std::vector<int> below;
    for (int y = kMid + 1; y < kH; ++y)
        below.push_back(y);
    const std::vector<uint32_t> outside = rows(below);
    begin(kPinch);
    drag(6, 26, kMid, 20);
    end(true);
    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_EQ(rows(below), outside);
    const uint32_t moved = layerPixel(18, kMid - 2);
    EXPECT_GT(red(moved), blue(moved)) << std::hex << moved;
}

TEST_F(LiquefyTest, CancelLeavesTheLayerAndRecordsNothing)
{
    const QByteArray before = layerBytes();
    begin(kPinch);
    drag(6, 26, kMid, 20);
    drag(26, 8, kMid + 2, 12);
    ASSERT_EQ(liquefySteps(), 2u);
    end(false);
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(liquefySteps(), 0u);
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    onRender([&] { EXPECT_TRUE(view->context->params->liquefyItemIds.isEmpty()); });
}

TEST_F(LiquefyTest, EndingWithoutAnyStrokeChangesAndRecordsNothing)
{
    const QByteArray before = layerBytes();
    begin(kPinch);
    end(true);
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
}

TEST_F(LiquefyTest, ASecondBeginKeepsTheGridOfTheOpenEdit)
{
    begin(kPinch);
    drag(6, 26, kMid, 20);
    QByteArray grid;
    const auto readGrid = [&] {
        QByteArray out;
        onRender([&] {
            OrvCanvas* g = view->getRenderAssist(0)->liquefyLayer->getCanvas(false);
            out.resize(g->getDataSize(nullptr));
            EXPECT_TRUE(g->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    };
    grid = readGrid();
    begin(kPinch);
    EXPECT_EQ(readGrid(), grid);
    onRender([&] { EXPECT_FALSE(view->getRenderAssist(0)->editRect.isEmpty()); });
}

TEST_F(LiquefyTest, AStrokeOfTheEditUndoesAndRedoesOnItsOwnHistory)
{
    begin(kPinch);
    drag(6, 26, kMid, 20);
    std::unique_ptr<Layer> first = composite();
    const uint32_t pushed = compositePixel(*first, 19, kMid);
    drag(26, 4, kMid, 20); // pushes blue back over
    ASSERT_EQ(liquefySteps(), 2u);
    onRender([&] { view->undoLiquefy(); });
    ASSERT_TRUE(waitForStepsRun());
    EXPECT_EQ(liquefySteps(), 1u);
    std::unique_ptr<Layer> again = composite();
    EXPECT_EQ(compositePixel(*again, 19, kMid), pushed);
    onRender([&] { view->redoLiquefy(); });
    ASSERT_TRUE(waitForStepsRun());
    EXPECT_EQ(liquefySteps(), 2u);
}

TEST_F(LiquefyTest, AStrokeWhoseGridCannotBeKeptIsRefusedAndTheEditShowsWhatItShowed)
{
    begin(kPinch);
    drainIo();
    const auto shownRow = [&] {
        std::unique_ptr<Layer> shown = composite();
        std::vector<uint32_t> row;
        for (int x = 0; x < kW; ++x)
            row.push_back(compositePixel(*shown, x, kMid));
        return row;
    };
    const std::vector<uint32_t> before = shownRow();
    const int toastsBefore = callback.toasts().size();

    // From here the auto-save manager refuses every write.
    onRender([&] { view->context->autoSaveManager->stop(); });
    drag(6, 26, kMid, 20);
    EXPECT_EQ(liquefySteps(), 0u);
    EXPECT_EQ(shownRow(), before) << "the refused stroke moved the grid";
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.toasts().size() > toastsBefore; }, 20000));
    EXPECT_EQ(callback.toasts().last(), QStringLiteral("撤销数据写入失败, 操作已取消"));

    replaceSaver();
    end(false);
}

TEST_F(LiquefyTest, AHeldInflateKeepsActingWhileThePointerStaysDown)
{
    begin(kInflate);
    onRender([&] { send(ORV_ACTION_PRESS, 16, kMid); });
    // The hold timer draws in place; real moves of these modes are ignored.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool drawn = false;
        onRender([&] { drawn = !view->strokeRect.isEmpty(); });
        return drawn;
    }, 10000));
    onRender([&] { send(ORV_ACTION_RELEASE, 16, kMid); });
    EXPECT_EQ(liquefySteps(), 1u);
    end(true);
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(LiquefyTest, AHoldThatCameInOneBurstActsAsLongAsThePainterHeld)
{
    // The shown pixels that differ from the layer's own.
    const auto moved = [&] {
        std::unique_ptr<Layer> shown = composite();
        int n = 0;
        onRender([&] {
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    n += shown->pixelAt(x, y) != layer->layer->pixelAt(x, y) ? 1 : 0;
        });
        return n;
    };
    struct Case {
        int64_t heldMs;
        int moved;
    };
    std::vector<Case> cases{{60, 0}, {600, 0}, {1800, 0}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.heldMs);
        begin(kInflate);
        // Left of the red and blue border: inflating there pushes it right.
        holdInOneBurst(12, kMid, c.heldMs);
        c.moved = moved();
        end(false);
    }
    // Released before the hold begins: nothing moves.
    EXPECT_EQ(cases[0].moved, 0);
    EXPECT_GT(cases[1].moved, 0);
    EXPECT_GT(cases[2].moved, cases[1].moved);
}

// --- What the composition shows while the edit is open ---

TEST_F(LiquefyTest, AWarpIsKeptUntilTheGridChangesAndShowsWhatAFreshWarpShows)
{
    const auto shownBytes = [&] {
        std::unique_ptr<Layer> shown = composite();
        QByteArray out;
        onRender([&] {
            OrvCanvas* c = shown->getCanvas(false);
            out.resize(c->getDataSize(nullptr));
            if (!c->getRectData(out.data(), out.size(), nullptr))
                out.clear();
        });
        return out;
    };
    const auto warps = [&] {
        uint64_t n = 0;
        onRender([&] { n = view->getRenderAssist(0)->liquefyCacheDraws; });
        return n;
    };
    begin(kPinch);
    drag(6, 26, kMid, 20);
    const QByteArray first = shownBytes();
    ASSERT_FALSE(first.isEmpty());
    const uint64_t warped = warps();
    ASSERT_GE(warped, 1u);

    // The grid did not change: the next frame draws from the kept warp.
    EXPECT_EQ(shownBytes(), first);
    EXPECT_EQ(warps(), warped);
    // Warped afresh, the frame is the same.
    onRender([&] { view->getRenderAssist(0)->liquefyCache.clear(); });
    EXPECT_EQ(shownBytes(), first);
    EXPECT_EQ(warps(), warped + 1);

    // A further stroke changes the grid: the warp follows it.
    drag(26, 4, kMid, 20);
    EXPECT_NE(shownBytes(), first);
    EXPECT_GT(warps(), warped + 1);
    std::unique_ptr<Layer> shown;

    // So does the share a rebuild preview shows: none of it is the layer.
    onRender([&] { view->liquefyRebuildPreview(0.0f); });
    shown = composite();
    onRender([&] {
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(shown->pixelAt(x, y), x < kW / 2 ? kRed : kBlue) << x << "," << y;
        }
    });
}

TEST_F(LiquefyTest, TheBakeTakesTheGridMarginAroundTheLiquefiedArea)
{
    begin(kPinch);
    drag(10, 20, kMid, 10);
    OrvRect liquefied;
    onRender([&] {
        OrvCanvas* grid = view->getRenderAssist(0)->liquefyLayer->getCanvas(false);
        // A grid of the canvas size with two cells of margin.
        EXPECT_EQ(grid->width(), kW + 4);
        EXPECT_EQ(grid->height(), kH + 4);
        liquefied = view->getRenderAssist(0)->editRect;
    });
    ASSERT_FALSE(liquefied.isEmpty());
    end(true);
    ASSERT_EQ(undoSteps(), 1u);
    OrvRect expected(liquefied.left - 3, liquefied.top - 3, liquefied.right + 3, liquefied.bottom + 3);
    expected.intersect(0, 0, kW, kH);
    onRender([&] {
        const OrvRect baked = manager->listsOf(0)->undo.back()->rect;
        EXPECT_EQ(baked.left, expected.left);
        EXPECT_EQ(baked.top, expected.top);
        EXPECT_EQ(baked.right, expected.right);
        EXPECT_EQ(baked.bottom, expected.bottom);
    });
}

TEST_F(LiquefyTest, AGroupMaskIsShownWarpedAndBakedWithItsLayer)
{
    // A red layer in a group whose mask hides the right half; the fixture's
    // layer is emptied so only the group shows.
    LayerOrGroupItem* group = nullptr;
    LayerOrGroupItem* inner = nullptr;
    onRender([&] {
        LayerManager* layers = view->context->layerManager;
        layer->layer->getCanvas(false)->clear();
        NewGroupParams g;
        g.parent = layers->getRootItem(0);
        g.id = QStringLiteral("g1");
        group = layers->createGroup(g);
        ASSERT_NE(group, nullptr);
        NewLayerParams p;
        p.parent = group;
        p.id = QStringLiteral("l2");
        inner = layers->createLayer(p);
        ASSERT_NE(inner, nullptr);
        inner->layer->getCanvas(false)->fillColor(kRed);
        inner->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
        ASSERT_TRUE(group->group->createMask(view->context, kW, kH));
        const OrvRect hidden(kW / 2, 0, kW, kH);
        OrvCanvas* mask = group->group->maskCanvas;
        const QByteArray none(int(mask->getDataSize(&hidden)), char(0));
        ASSERT_TRUE(mask->setRectData(none.constData(), none.size(), &hidden));
        group->group->maskCanvas->setContentRect(OrvRect(0, 0, kW, kH), false);
        layers->setActiveItem(0, inner);
        view->currentToolId = TOOL_ID_Liquefy;
        view->applyLiquidParams(kPinch, 0.5f, 1.0f, false, false);
        view->liquefyBegin({group, inner}, 0, view->liquidVer, false, 0.0f);
    });
    ASSERT_FALSE(HasFatalFailure());
    // Where the mask hides the group the white paper shows.
    const auto green = [](uint32_t c) { return int((c >> 8) & 0xff); };
    std::unique_ptr<Layer> shown = composite();
    ASSERT_GT(green(compositePixel(*shown, 19, kMid)), 200);

    drag(6, 26, kMid, 20);
    shown = composite();
    // The mask's edge moved with the push: the red shows past it, and
    // rows the push cannot reach keep it hidden.
    for (int x : {18, 19}) {
        const uint32_t c = compositePixel(*shown, x, kMid);
        EXPECT_GT(red(c), 200) << "x=" << x << " shows " << std::hex << c;
        EXPECT_LT(green(c), 100) << "x=" << x << " shows " << std::hex << c;
    }
    EXPECT_GT(green(compositePixel(*shown, 19, 0)), 200);

    end(true);
    onRender([&] {
        OrvCanvas* mask = group->group->maskCanvas;
        EXPECT_GT(int(mask->pixelAt(19, kMid, true) >> 24), 128);
        EXPECT_EQ(int(mask->pixelAt(19, 0, true) >> 24), 0);
    });
}

TEST_F(LiquefyTest, SelectingAnotherFrameCommitsTheEditToTheFrameLeft)
{
    auto frames = std::make_shared<orv::test::FakeFrameModel>(std::initializer_list<int>{1, 2});
    frames->show(1, "l1", true);
    frames->show(2, "l1", true);
    onRender([&] { view->installLegacyFrameModel(frames); });
    const QByteArray before = layerBytes();
    begin(kPinch);
    drag(6, 26, kMid, 20);
    ASSERT_EQ(liquefySteps(), 1u);

    onRender([&] { ASSERT_NE(view->selectLegacyFrame(2), nullptr); });
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    EXPECT_EQ(liquefySteps(), 0u);
    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_NE(layerBytes(), before);
    const uint32_t px = layerPixel(19, kMid);
    EXPECT_GT(red(px), blue(px));
    // The step belongs to the frame the edit was made on.
    onRender([&] {
        ActionFragment* step = manager->listsOf(0)->undo.back();
        orv::action::UnwrappedEdit edit;
        ASSERT_TRUE(orv::action::unwrapEdit(*step->action, {0, 0, 0}, &edit));
        EXPECT_EQ(edit.envelope.frameId, 1);
        EXPECT_TRUE(QString::fromStdString(edit.edit.type_url()).endsWith(QStringLiteral("LiquefyAction")));
    });
    // Selecting a frame with no edit open records nothing more.
    onRender([&] { ASSERT_NE(view->selectLegacyFrame(1), nullptr); });
    EXPECT_EQ(undoSteps(), 1u);
    onRender([&] { view->installLegacyFrameModel(nullptr); });
}

// --- Canvases above 2000 pixels a side keep a reduced grid ---

TEST(LiquefyGridSize, OneCellCoversAsManyPixelsAsTheSmallerSideHasThousands)
{
    const struct {
        int width, height, divisor;
    } cases[] = {
        {32, 24, 1}, {1999, 5000, 1}, {5000, 1999, 1}, {2000, 2000, 2},
        {2400, 2000, 2}, {4000, 3000, 3}, {6000, 6000, 6}, {0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvGLView::liquefyGridDivisor(c.width, c.height), c.divisor) << c.width << " x " << c.height;
}

class LiquefyLargeCanvasTest : public LiquefyTest {
protected:
    static constexpr int kBigW = 2400;
    static constexpr int kBigH = 2000;
    static constexpr int kRow = 1000;

    void SetUp() override
    {
        LiquefyTest::SetUp();
        if (HasFatalFailure())
            return;
        onRender([this] {
            PaintContext* c = view->context;
            ASSERT_TRUE(view->setCanvasTargetsSize(kBigW, kBigH));
            view->addRenderAssist(0, QStringLiteral("canvas"), 0);
            c->viewTransform->init(float(kBigW), float(kBigH), float(view->glWidth), float(view->glHeight), 0, 0);
            paintHalves();
        });
    }
    // Red on the left half, blue on the right half.
    void paintHalves()
    {
        OrvCanvas* canvas = layer->layer->getCanvas(false);
        ASSERT_EQ(canvas->width(), kBigW);
        canvas->fillColor(kBlue);
        const OrvRect left(0, 0, kBigW / 2, kBigH);
        QByteArray px(canvas->getDataSize(&left), Qt::Uninitialized);
        for (int i = 0; i < px.size(); i += 4) {
            px[i] = char(255);
            px[i + 1] = 0;
            px[i + 2] = 0;
            px[i + 3] = char(255);
        }
        ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &left));
        layer->layer->setCanvasContentRect(OrvRect(0, 0, kBigW, kBigH), false);
    }
    // A push of radius 50 across the border along row kRow, baked; the
    // layer's pixels around it, row by row.
    QByteArray pushAndBake()
    {
        onRender([&] {
            view->currentToolId = TOOL_ID_Liquefy;
            view->applyLiquidParams(kPinch, 0.05f, 1.0f, false, false);
            view->liquefyBegin({}, 0, view->liquidVer, false, 0.0f);
        });
        drag(1150, 1250, kRow, 20);
        end(true);
        QByteArray out;
        onRender([&] {
            const OrvRect area(1050, kRow - 80, 1350, kRow + 80);
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            out.resize(canvas->getDataSize(&area));
            if (!canvas->getRectData(out.data(), out.size(), &area))
                out.clear();
        });
        return out;
    }
};

TEST_F(LiquefyLargeCanvasTest, TheGridIsReducedAndItsResultIsCloseToAFullSizeGrid)
{
    onRender([&] {
        RenderAssist* a = view->getRenderAssist(0);
        EXPECT_EQ(OrvGLView::liquefyGridDivisor(kBigW, kBigH), 2);
        for (Layer* grid : {a->liquefyLayer, a->liquefyBackup1, a->liquefyBackup2}) {
            OrvCanvas* c = grid->getCanvas(false);
            EXPECT_EQ(c->width(), kBigW / 2 + 4);
            EXPECT_EQ(c->height(), kBigH / 2 + 4);
            EXPECT_EQ(c->format(), 1);
            EXPECT_FLOAT_EQ(c->grid().x, 0.5f);
            EXPECT_FLOAT_EQ(c->grid().y, 0.5f);
            EXPECT_FLOAT_EQ(c->grid().pressure, 2.0f);
        }
        EXPECT_EQ(view->liquidVer, 5);
    });
    const QByteArray original = [&] {
        QByteArray out;
        onRender([&] {
            const OrvRect area(1050, kRow - 80, 1350, kRow + 80);
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            out.resize(canvas->getDataSize(&area));
            EXPECT_TRUE(canvas->getRectData(out.data(), out.size(), &area));
        });
        return out;
    }();
    const QByteArray reduced = pushAndBake();
    ASSERT_EQ(reduced.size(), original.size());
    ASSERT_EQ(undoSteps(), 1u);

    // The same push through a grid of the canvas's own size.
    onRender([&] {
        RenderAssist* a = view->getRenderAssist(0);
        ASSERT_TRUE(view->buildLiquefyGrids(a, kBigW, kBigH, 1));
        EXPECT_EQ(a->liquefyLayer->getCanvas(false)->width(), kBigW + 4);
        paintHalves();
    });
    const QByteArray full = pushAndBake();
    ASSERT_EQ(full.size(), original.size());

    // Red channel of the GL-ordered bytes, pixel by pixel.
    const int pixels = original.size() / 4;
    int pushed = 0;
    int apart = 0;
    for (int i = 0; i < pixels; ++i) {
        const int o = uint8_t(original[4 * i]);
        const int r = uint8_t(reduced[4 * i]);
        const int f = uint8_t(full[4 * i]);
        if (std::abs(f - o) > 128)
            ++pushed;
        if (std::abs(r - f) > 96)
            ++apart;
    }
    // The push moved the border visibly; the two grids agree but for a thin
    // seam along the moved border.
    EXPECT_GT(pushed, 1000);
    EXPECT_LT(apart, pushed / 10) << "pushed " << pushed;
}

// --- Drafts of version 48 and before keep the grid in 8 bits a channel ---

class LiquefyByteGridTest : public LiquefyTest {
protected:
    LiquefyByteGridTest() { draftVersion = 40; }

    // Red above row kMid and blue below it.
    void splitTopAndBottom()
    {
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            canvas->fillColor(kBlue);
            const OrvRect top(0, 0, kW, kMid);
            QByteArray px(canvas->getDataSize(&top), Qt::Uninitialized);
            for (int i = 0; i < px.size(); i += 4) {
                px[i] = char(255);
                px[i + 1] = 0;
                px[i + 2] = 0;
                px[i + 3] = char(255);
            }
            ASSERT_TRUE(canvas->setRectData(px.constData(), px.size(), &top));
        });
    }
};

struct PushCase {
    const char* name;
    bool splitRows;   // red above blue instead of red left of blue
    float x0, y0, x1, y1;
    int px[2], py[2]; // pixels past the border the push reaches
    bool redWins;     // the pushed colour there
};

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }

TEST_F(LiquefyByteGridTest, TheGridIsEightBitAndAnUntouchedEditShowsTheLayerUnmoved)
{
    begin(kPinch);
    onRender([&] {
        RenderAssist* a = view->getRenderAssist(0);
        EXPECT_EQ(a->mode, RenderAssist::ModeLiquefy);
        EXPECT_EQ(a->liquefyLayer->getCanvas(false)->format(), 0);
        EXPECT_EQ(a->liquefyVersion, 3);
    });
    // The rest state must read as no displacement at all, everywhere.
    std::unique_ptr<Layer> shown = composite();
    ASSERT_NE(shown, nullptr);
    onRender([&] {
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(shown->pixelAt(x, y), x < kW / 2 ? kRed : kBlue) << x << "," << y;
        }
    });
}

TEST_F(LiquefyByteGridTest, RebuildToNothingAndResetBringTheGridBackToRest)
{
    const auto showsTheLayerUnmoved = [&] {
        std::unique_ptr<Layer> shown = composite();
        bool same = shown != nullptr;
        onRender([&] {
            for (int y = 0; same && y < kH; ++y) {
                for (int x = 0; same && x < kW; ++x)
                    same = shown->pixelAt(x, y) == (x < kW / 2 ? kRed : kBlue);
            }
        });
        return same;
    };
    begin(kPinch);
    dragLine(6, kMid, 26, kMid, 20);
    dragLine(26, kMid + 2, 6, kMid + 2, 20);
    ASSERT_FALSE(showsTheLayerUnmoved());
    onRender([&] { view->liquefyRebuild(true, 0.0f, 0, 0, 0, true); });
    EXPECT_TRUE(showsTheLayerUnmoved());

    dragLine(26, kMid - 3, 6, kMid - 3, 20);
    ASSERT_FALSE(showsTheLayerUnmoved());
    onRender([&] { view->liquefyReset(0, 0, false, true); });
    EXPECT_TRUE(showsTheLayerUnmoved());
}

const PushCase kPushCases[] = {
    {"right", false, 6, kMid, 26, kMid, {18, 19}, {kMid, kMid}, true},
    {"left", false, 26, kMid, 6, kMid, {13, 14}, {kMid, kMid}, false},
    {"down", true, 16, 2, 16, 22, {16, 16}, {14, 15}, true},
    {"up", true, 16, 22, 16, 2, {16, 16}, {9, 10}, false},
};

class LiquefyByteGridPush : public LiquefyByteGridTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(LiquefyByteGridPush, MovesThePixelsAlongThePushAndUndoesByteForByte)
{
    const PushCase& c = GetParam();
    if (c.splitRows)
        splitTopAndBottom();
    const QByteArray before = layerBytes();
    begin(kPinch);
    dragLine(c.x0, c.y0, c.x1, c.y1, 20);
    end(true);
    ASSERT_EQ(undoSteps(), 1u);
    for (int i = 0; i < 2; ++i) {
        const uint32_t px = layerPixel(c.px[i], c.py[i]);
        if (c.redWins)
            EXPECT_GT(red(px), blue(px)) << c.px[i] << "," << c.py[i] << " holds " << std::hex << px;
        else
            EXPECT_GT(blue(px), red(px)) << c.px[i] << "," << c.py[i] << " holds " << std::hex << px;
    }
    // Corners far from the push keep their colour.
    EXPECT_EQ(layerPixel(0, 0), kRed);
    EXPECT_EQ(layerPixel(kW - 1, kH - 1), kBlue);
    ASSERT_TRUE(undo());
    EXPECT_TRUE(layerBytes() == before);
}

INSTANTIATE_TEST_SUITE_P(FourDirections, LiquefyByteGridPush, ::testing::ValuesIn(kPushCases),
                         [](const ::testing::TestParamInfo<PushCase>& info) { return info.param.name; });

// --- Through the interface, as the main program drives the tool ---

class LiquefyHost : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString&) override {}
    void showAlert(const QString&) override {}
    void showWaiting(const QString& text) override
    {
        QMutexLocker lock(&mutex);
        waits << text;
    }
    bool canUndoRedoWhenReopen() override { return true; }
    bool canDiscardWhenExit() override { return false; }
    void onUndoRedoStateChanged(bool canUndo, bool canRedo) override
    {
        QMutexLocker lock(&mutex);
        undoStates.push_back({canUndo, canRedo});
    }
    QStringList waiting() const
    {
        QMutexLocker lock(&mutex);
        return waits;
    }
    // (can undo, can redo) as the host was told, oldest first.
    std::vector<std::pair<bool, bool>> undoReports() const
    {
        QMutexLocker lock(&mutex);
        return undoStates;
    }

private:
    mutable QMutex mutex;
    QStringList waits;
    std::vector<std::pair<bool, bool>> undoStates;
};

class LiquefySlotsTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kWaitMs = 10000;
    static constexpr int kW = 32;
    static constexpr int kH = 24;

    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        brush = orv::test::roundBrush(6);
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        ASSERT_TRUE(startDraftView(&callback));
        openDraft();
    }
    void TearDown() override
    {
        PaintDraftTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // A 32 x 24 draft of the current kind on key 0: one layer, red on the
    // left half and blue on the right; unless told otherwise, with the
    // liquefy edit open over it as the switch to the tool opens it.
    void openDraft()
    {
        orv::test::InterfaceDraft d{"liquefy-slots", "liquefy", kW, kH, {"top"}};
        d.before = [](PaintContext* c) { c->params->createVer = 60; };
        d.paintLayer = [](LayerOrGroupItem* item, const QString&) {
            OrvCanvas* canvas = item->layer->getCanvas(false);
            ASSERT_TRUE(fillRedBlueHalves(canvas, kW, kH));
            item->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
        };
        d.draft = &draft;
        d.after = [this] {
            if (openEdit) {
                view->currentToolId = TOOL_ID_Liquefy;
                view->liquefyBegin({}, 0, view->liquidVer, false, 0.0f);
            }
        };
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }

    QByteArray layerBytes()
    {
        QByteArray out;
        onRender([&] {
            LayerOrGroupItem* it = view->context->layerManager->getItemById(0, QStringLiteral("top"), false);
            OrvCanvas* canvas = it->layer->getCanvas(false);
            out.resize(canvas->getDataSize(nullptr));
            if (!canvas->getRectData(out.data(), out.size(), nullptr))
                out.clear();
        });
        return out;
    }
    void push()
    {
        ASSERT_TRUE(onRender([&] {
            const auto send = [&](int action, float x) {
                OrvTouchEvent* e = orv::test::penEventAt(view, action, x, kMid, 0.5f);
                QList<OrvEvent*> list{e};
                view->handleOneTouchEventInGLThread(list, 0);
                delete e;
            };
            send(ORV_ACTION_PRESS, 6);
            for (int i = 1; i <= 20; ++i)
                send(ORV_ACTION_MOVE, 6 + float(i));
            send(ORV_ACTION_RELEASE, 26);
        }));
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
    // The record types on the liquefy history, oldest first.
    std::vector<QString> liquefyHistory()
    {
        std::vector<QString> out;
        onRender([&] {
            for (ActionFragment* f : view->context->actionManager->liquefyUndo) {
                orv::action::UnwrappedEdit edit;
                orv::action::unwrapEdit(*f->action, {0, 0, 0}, &edit);
                out.push_back(QString::fromStdString(edit.edit.type_url()).section('/', -1));
            }
        });
        return out;
    }
    int assistMode()
    {
        int mode = -1;
        onRender([&] { mode = view->getRenderAssist(0)->mode; });
        return mode;
    }

    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    LiquefyHost callback;
    DraftEntity draft;
    bool openEdit = true; // the draft opens with the edit already begun
};

TEST_F(LiquefySlotsTest, TheLastOfABurstOfParameterChangesIsTheOneApplied)
{
    paint->setLiquidParams(LiquidType(5), 0.2f, 0.3f, false, false);
    paint->setLiquidParams(LiquidType(4), 0.25f, 0.6f, true, false);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(onRender([&] {
        EXPECT_EQ(view->mLiquidType, 4);
        EXPECT_FLOAT_EQ(view->mLiquidSize, 0.25f);
        EXPECT_FLOAT_EQ(view->mLiquidStrength, 0.6f);
        EXPECT_FLOAT_EQ(view->getRenderAssist(0)->liquefyValue, 0.75f);
        ASSERT_NE(view->mLiquefyBrush, nullptr);
        EXPECT_FLOAT_EQ(view->mLiquefyBrush->width(), 6.0f); // a quarter of the 24-pixel side
        EXPECT_FLOAT_EQ(view->mLiquefyBrush->smearstrength(), 0.6f);
    }));
}

TEST_F(LiquefySlotsTest, RebuildAndResetTakeTheDisplacementBackAsStepsOfTheEdit)
{
    const QByteArray before = layerBytes();
    paint->setLiquidParams(LiquidType(2), 0.5f, 1.0f, false, false);
    ASSERT_TRUE(settle());
    push();
    paint->liquidRebuild(40, false);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(onRender([&] { EXPECT_FLOAT_EQ(view->mLiquefyScale, 0.4f); }));
    paint->liquidRebuild(100, true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(onRender([&] {
        EXPECT_FLOAT_EQ(view->mLiquefyScale, 1.0f);
        EXPECT_FALSE(view->getRenderAssist(0)->editRect.isEmpty()); // kept at 100 percent
    }));
    EXPECT_EQ(liquefyHistory(), (std::vector<QString>{"DrawLine", "LiquefyRecreate"}));

    // Ten fading steps and the reset itself.
    paint->liquidReset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return liquefyHistory().size() == 3; }, kWaitMs));
    EXPECT_EQ(liquefyHistory().back(), QStringLiteral("LiquefyReset"));
    ASSERT_TRUE(onRender([&] {
        EXPECT_TRUE(view->getRenderAssist(0)->editRect.isEmpty());
        EXPECT_FALSE(view->mLiquefyResetPreview);
    }));

    // Nothing is left to bake: the end changes and records nothing.
    paint->endLiquid(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return assistMode() == RenderAssist::ModeNormal; }, kWaitMs));
    ASSERT_TRUE(settle());
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_TRUE(liquefyHistory().empty());
}

TEST_F(LiquefySlotsTest, EndLiquidCommitsOnceAndTheHostUndoesIt)
{
    const QByteArray before = layerBytes();
    paint->setLiquidParams(LiquidType(2), 0.5f, 1.0f, false, false);
    ASSERT_TRUE(settle());
    push();
    paint->endLiquid(true);
    paint->endLiquid(true); // the second call finds the first still running
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == 1; }, kWaitMs));
    ASSERT_TRUE(settle());
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    EXPECT_FALSE(view->liquefyClosing.load());
    const QStringList waits = callback.waiting();
    EXPECT_TRUE(waits.contains(QStringLiteral("正在处理画布任务")));
    EXPECT_EQ(waits.back(), QString());
    const QByteArray after = layerBytes();
    ASSERT_NE(after, before);

    ASSERT_TRUE(waitForActionsSaved());
    const int64_t stamp = view->mLastUndoRedoNano.load();
    paint->undo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->mLastUndoRedoNano.load() != stamp; }, kWaitMs));
    ASSERT_TRUE(waitForFrameAfterUndoRedo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(layerBytes(), before);
}

TEST_F(LiquefySlotsTest, EndLiquidWithoutSubmitKeepsTheLayer)
{
    const QByteArray before = layerBytes();
    paint->setLiquidParams(LiquidType(2), 0.5f, 1.0f, false, false);
    ASSERT_TRUE(settle());
    push();
    paint->endLiquid(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return assistMode() == RenderAssist::ModeNormal; }, kWaitMs));
    ASSERT_TRUE(settle());
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_TRUE(liquefyHistory().empty());
}

// --- The tool switch opens and closes the edit ---

class LiquefyToolSwitchTest : public LiquefySlotsTest {
protected:
    LiquefyToolSwitchTest() { openEdit = false; }

    void chooseTool(TOOL_ID tool)
    {
        paint->setCurrentToolId(tool);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == tool; }, kWaitMs));
        ASSERT_TRUE(settle());
    }
    std::pair<bool, bool> lastUndoReport()
    {
        const auto reports = callback.undoReports();
        return reports.empty() ? std::pair<bool, bool>{false, false} : reports.back();
    }
    // The liquefy edit over the push, filed by the switch to the brush.
    void commitPush()
    {
        chooseTool(TOOL_ID_Liquefy);
        paint->setLiquidParams(LiquidType(2), 0.5f, 1.0f, false, false);
        ASSERT_TRUE(settle());
        push();
        chooseTool(TOOL_ID_Brush);
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == 1; }, kWaitMs));
        ASSERT_TRUE(settle());
    }
    // The host takes the command: it stamps it and asks for a frame.
    void askStep(bool undo)
    {
        ASSERT_TRUE(waitForActionsSaved());
        const int64_t stamp = view->mLastUndoRedoNano.load();
        undo ? paint->undo() : paint->redo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->mLastUndoRedoNano.load() != stamp; }, kWaitMs));
    }
    void step(bool undo)
    {
        askStep(undo);
        ASSERT_TRUE(waitForFrameAfterUndoRedo());
        ASSERT_TRUE(settle());
    }
};

TEST_F(LiquefyToolSwitchTest, ChoosingTheToolOpensTheEditAndChoosingTheBrushCommitsIt)
{
    const QByteArray before = layerBytes();
    ASSERT_EQ(assistMode(), RenderAssist::ModeNormal);
    chooseTool(TOOL_ID_Liquefy);
    ASSERT_EQ(assistMode(), RenderAssist::ModeLiquefy);
    ASSERT_TRUE(onRender([&] {
        EXPECT_TRUE(view->context->params->liquefyItemIds.contains(QStringLiteral("top")));
        EXPECT_GE(view->getRenderAssist(0)->liquefyVersion, 4);
    }));
    paint->setLiquidParams(LiquidType(2), 0.5f, 1.0f, false, false);
    ASSERT_TRUE(settle());
    push();
    // The edit holds the push; the layer waits for the switch.
    EXPECT_EQ(layerBytes(), before);
    EXPECT_EQ(liquefyHistory().size(), 1u);

    const size_t reportsBefore = callback.undoReports().size();
    chooseTool(TOOL_ID_Brush);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == 1; }, kWaitMs));
    ASSERT_TRUE(settle());
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    EXPECT_TRUE(liquefyHistory().empty());
    EXPECT_EQ(callback.undoReports().size(), reportsBefore + 1);
    EXPECT_EQ(lastUndoReport(), std::make_pair(true, false));
    const QByteArray after = layerBytes();
    ASSERT_NE(after, before);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(waitForActionsSaved());
        int64_t stamp = view->mLastUndoRedoNano.load();
        paint->undo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->mLastUndoRedoNano.load() != stamp; }, kWaitMs));
        ASSERT_TRUE(waitForFrameAfterUndoRedo());
        ASSERT_TRUE(settle());
        EXPECT_TRUE(layerBytes() == before);
        ASSERT_TRUE(waitForActionsSaved());
        stamp = view->mLastUndoRedoNano.load();
        paint->redo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->mLastUndoRedoNano.load() != stamp; }, kWaitMs));
        ASSERT_TRUE(waitForFrameAfterUndoRedo());
        ASSERT_TRUE(settle());
        EXPECT_TRUE(layerBytes() == after);
    }
}

TEST_F(LiquefyToolSwitchTest, AnUndoWhoseDataIsReadBackFromItsFileIsShownOnlyOnceItRan)
{
    const QByteArray before = layerBytes();
    commitPush();
    const QByteArray after = layerBytes();
    ASSERT_NE(after, before);
    // Written, the pre-edit pixels leave the cache at the first undo that
    // reads them: the second undo finds them on disk only.
    drainIo();
    step(true);
    EXPECT_EQ(layerBytes(), before);
    step(false);
    EXPECT_EQ(layerBytes(), after);
    drainIo();

    // The IO thread is held, so the file cannot be read back yet.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    glView->context->ioThread->post([opened] { opened.wait(); });
    askStep(true);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        int64_t rendered = 0, stamped = 0;
        onRender([&] {
            rendered = glView->lastRenderNs;
            stamped = glView->mLastUndoRedoNano.load();
        });
        if (rendered >= stamped)
            return true;
        window()->update();
        return false;
    }, kWaitMs));
    // A frame followed the command, but the step still waits for its data.
    EXPECT_FALSE(undoRedoShown());
    EXPECT_EQ(layerBytes(), after);

    gate.set_value();
    ASSERT_TRUE(waitForFrameAfterUndoRedo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(layerBytes(), before);
}

TEST_F(LiquefyToolSwitchTest, TheToolShowsItsOwnHistoryAndLeavingItUntouchedRecordsNothing)
{
    chooseTool(TOOL_ID_Liquefy);
    paint->setLiquidParams(LiquidType(2), 0.5f, 1.0f, false, false);
    ASSERT_TRUE(settle());
    push();
    chooseTool(TOOL_ID_Brush);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoSteps() == 1; }, kWaitMs));
    const QByteArray committed = layerBytes();

    // Back in the tool the key's step is out of reach: the edit's history
    // is empty.
    chooseTool(TOOL_ID_Liquefy);
    EXPECT_EQ(assistMode(), RenderAssist::ModeLiquefy);
    EXPECT_EQ(lastUndoReport(), std::make_pair(false, false));
    // Choosing it again while it is current keeps the open edit.
    chooseTool(TOOL_ID_Liquefy);
    EXPECT_EQ(assistMode(), RenderAssist::ModeLiquefy);

    chooseTool(TOOL_ID_Eraser);
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_EQ(layerBytes(), committed);
    EXPECT_EQ(lastUndoReport(), std::make_pair(true, false));
}

TEST_F(LiquefyToolSwitchTest, EndLiquidClosesTheEditAndGoesBackToTheBrush)
{
    const QByteArray before = layerBytes();
    chooseTool(TOOL_ID_Liquefy);
    paint->setLiquidParams(LiquidType(2), 0.5f, 1.0f, false, false);
    ASSERT_TRUE(settle());
    push();
    paint->endLiquid(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->getCurrentToolId() == TOOL_ID_Brush; }, kWaitMs));
    ASSERT_TRUE(settle());
    EXPECT_EQ(assistMode(), RenderAssist::ModeNormal);
    // The switch that follows finds the edit closed and records no more.
    EXPECT_EQ(undoSteps(), 1u);
    EXPECT_NE(layerBytes(), before);
    EXPECT_EQ(lastUndoReport(), std::make_pair(true, false));
}

} // namespace
