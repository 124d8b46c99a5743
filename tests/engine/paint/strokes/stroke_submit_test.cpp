// Submission of a finished stroke: the undo step never outlives missing
// pre-edit pixels, the host and the legacy frames hear of the layer, the
// draft's brush table and line count, and wiggly drafts drawing all three
// layers under one step.
#include "../filter/filter_pen_fixture.h"
#include "../frames/frames_fake_model_test.h"

#include "KeyActionLists.h"
#include "LayerAction.pb.h"
#include "StrokePathSet.h"
#include "StrokeSession.h"

namespace stroke_test {

using orv::test::runOnRenderThread;

namespace {

class StrokeSubmitTest : public FilterPenTest {
protected:
    // The envelope of the newest step of key 0.
    PaintMsg newestEnvelope()
    {
        PaintMsg msg;
        runOnRenderThread(view, [&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            if (lists && !lists->undo.empty()) {
                EXPECT_TRUE(lists->undo.back()->action->UnpackTo(&msg));
            }
        });
        return msg;
    }
    DrawLine newestLine()
    {
        DrawLine line;
        EXPECT_TRUE(newestEnvelope().msg().UnpackTo(&line));
        return line;
    }
    // Render thread: the auto-save manager refuses every write from now on.
    void stopSaving() { view->context->autoSaveManager->stop(); }
};

TEST_F(StrokeSubmitTest, AStepWhosePreEditPixelsAreNotSavedIsDropped)
{
    DrawData draft;
    struct Case {
        const char* name;
        bool filterPen;
    };
    for (const Case& c : {Case{"pen", false}, Case{"filter pen", true}}) {
        SCOPED_TRACE(c.name);
        if (c.filterPen)
            openPenFilter();
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            view->openDraftData = &draft;
            stopSaving();
            penStroke(10, 86, 32, 20);
            view->openDraftData = nullptr;
        }));
        std::size_t filterSteps = 1;
        runOnRenderThread(view, [&] { filterSteps = view->context->actionManager->filterDrawUndo.size(); });
        EXPECT_TRUE(undoList().empty());
        EXPECT_EQ(filterSteps, 0u);
        EXPECT_EQ(draft.drawlinecount(), 0);
        if (!c.filterPen) {
            // Undo could not take it back: the stroke is refused, the layer
            // keeps its pixels.
            EXPECT_FALSE(isPaint(pixelOf(layerPixels(), 48, 32)));
        }
        EXPECT_TRUE(waitForToast(QStringLiteral("撤销数据写入失败, 操作已取消")));
        // A fresh manager for the next case; the stopped one runs nothing more.
        ASSERT_TRUE(runOnRenderThread(view, [&] {
            PaintContext* ctx = view->context;
            delete ctx->autoSaveManager;
            ctx->autoSaveManager = new AutoSaveManager(ctx->ioThread, ctx->actionManager, undoDir.path());
        }));
    }
}

TEST_F(StrokeSubmitTest, TheHostAndTheFramesShowingTheLayerHearOfEveryStroke)
{
    auto frames = std::make_shared<orv::test::FakeFrameModel>(std::initializer_list<int>{1, 2, 3});
    const std::string id = item->getId().toStdString();
    for (int shown : {1, 3})
        (*frames->data.mutable_datas(shown - 1)->mutable_allvislayersinfo())[id].set_visible(true);
    frames->setSelFrameId(3);
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->installLegacyFrameModel(frames); }));
    IOrvLayerOrGroup* layer = item;

    ASSERT_TRUE(runOnRenderThread(view, [&] { penStroke(10, 86, 32, 20); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.updatedCopy().size() == 1; }, 5000));
    EXPECT_EQ(callback.updatedCopy().front(), layer);
    EXPECT_EQ(frames->thumbs[1], 2u);
    EXPECT_EQ(frames->thumbs[2], 1u);
    EXPECT_EQ(frames->thumbs[3], 2u);
    // The step is filed under the selected frame.
    EXPECT_EQ(newestEnvelope().frameid(), 3);

    // A refused stroke still tells the host about the layer.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        item->setLock(true);
        penStroke(10, 86, 20, 20);
        item->setLock(false);
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback.updatedCopy().size() == 2; }, 5000));
    EXPECT_EQ(callback.updatedCopy().back(), layer);
    EXPECT_EQ(undoList().size(), 1u);
    ASSERT_TRUE(runOnRenderThread(view, [&] { view->installLegacyFrameModel(nullptr); }));
}

TEST_F(StrokeSubmitTest, TheRecordedBrushJoinsTheDraftTableOnceAndEachStrokeIsCounted)
{
    DrawData draft;
    BrushData table;
    brush.set_mpsend(true);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->openDraftData = &draft;
        view->strokeSessionState().draftBrushes = &table;
        penStroke(10, 86, 20, 10);
        penStroke(10, 86, 40, 10);
    }));
    const std::string first = newestLine().penid();
    ASSERT_EQ(table.brushinfos_size(), 1);
    ASSERT_EQ(table.brushinfos().count(first), 1u);
    const BrushInfo& entry = table.brushinfos().at(first);
    EXPECT_FALSE(entry.brush().mpsend());
    EXPECT_EQ(entry.brush().width(), brush.width());
    EXPECT_EQ(draft.drawlinecount(), 2);

    brush.set_width(4);
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        penStroke(10, 86, 50, 10);
        view->openDraftData = nullptr;
        view->strokeSessionState().draftBrushes = nullptr;
    }));
    EXPECT_NE(newestLine().penid(), first);
    EXPECT_EQ(table.brushinfos_size(), 2);
    EXPECT_EQ(draft.drawlinecount(), 3);
}

class WigglyStrokeTest : public StrokeSubmitTest {
protected:
    // Render thread: the draft turns wiggly; with three layers the canvas
    // key holds the two further layers in solid colours.
    void makeWiggly(bool withLayers)
    {
        PaintContext* c = view->context;
        c->params->wigglyDraft = true;
        if (withLayers) {
            for (uint32_t colour : {0xff800000u, 0xff000080u}) {
                NewLayerParams p;
                p.key = 0;
                LayerOrGroupItem* extra = c->layerManager->createLayer(p);
                ASSERT_NE(extra, nullptr);
                extra->layer->getCanvas(false)->fillColor(colour);
                extra->layer->getCanvas(false)->setContentRect(OrvRect(0, 0, float(kW), float(kH)), true);
            }
            c->layerManager->setActiveItem(0, item);
        }
        view->addRenderAssist(0, QStringLiteral("main"), 0);
    }
    QByteArray pixelsOf(Layer* layer)
    {
        QByteArray bytes(kW * kH * 4, 0);
        runOnRenderThread(view, [&] { layer->getCanvas(false)->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH); });
        return bytes;
    }
};

TEST_F(WigglyStrokeTest, AStrokeDrawsAllThreeLayersUnderOneStep)
{
    QList<Layer*> layers;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        makeWiggly(true);
        layers = view->context->layerManager->getLayers(0);
    }));
    ASSERT_EQ(layers.size(), 3);
    std::vector<QByteArray> before;
    for (Layer* layer : layers)
        before.push_back(pixelsOf(layer));
    // Wiggly drafts count a hidden layer as visible.
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        item->setVisible(false);
        penStroke(10, 86, 32, 30);
    }));

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QByteArray after = pixelsOf(layers[i]);
        EXPECT_TRUE(isPaint(pixelOf(after, 48, 32))) << pixelOf(after, 48, 32);
        EXPECT_EQ(pixelOf(after, 48, 5).r, pixelOf(before[i], 48, 5).r);
    }
    const std::vector<ActionFragment*> undo = undoList();
    ASSERT_EQ(undo.size(), 1u);
    const DrawLine line = newestLine();
    ASSERT_TRUE(line.has_wigglylineinfo());
    const WigglyLineInfo& info = line.wigglylineinfo();
    EXPECT_EQ(info.layerid1(), layers[0]->info.id());
    EXPECT_EQ(info.layerid2(), layers[1]->info.id());
    EXPECT_EQ(info.layerid3(), layers[2]->info.id());
    EXPECT_NE(info.randomseed1(), info.randomseed2());
    EXPECT_NE(info.randomseed2(), info.randomseed3());

    // Each plane's file holds its layer as it was under the step's rect.
    QStringList names;
    OrvRect rect;
    std::size_t bounds = 0;
    runOnRenderThread(view, [&] {
        names = undo.front()->getPreDataFileNames();
        rect = undo.front()->rect;
        bounds = undo.front()->preBoundRectList.size();
    });
    EXPECT_EQ(bounds, 3u);
    ASSERT_EQ(names.size(), 3);
    const int l = int(rect.left), t = int(rect.top), r = int(rect.right), b = int(rect.bottom);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QString path = undoDir.filePath(names[i]);
        const qint64 size = qint64(r - l) * (b - t) * 4;
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() == size; }, 5000));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QByteArray expected;
        for (int gy = kH - b; gy < kH - t; ++gy)
            expected.append(before[i].mid((gy * kW + l) * 4, (r - l) * 4));
        EXPECT_TRUE(saved == expected);
    }
}

TEST_F(WigglyStrokeTest, WithoutItsThreeLayersTheCanvasRefusesTheStroke)
{
    const QByteArray before = layerPixels();
    int touchMode = -1;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        makeWiggly(false);
        dispatch(penEvent(ORV_ACTION_PRESS, 10, 32, 0.5f));
        touchMode = view->touchMode;
        for (int x = 12; x <= 80; x += 4)
            dispatch(penEvent(ORV_ACTION_MOVE, float(x), 32, 0.5f));
        dispatch(penEvent(ORV_ACTION_RELEASE, 80, 32, 0.5f));
    }));
    EXPECT_EQ(touchMode, 0);
    EXPECT_TRUE(waitForToast(QStringLiteral("此抖动画布缺少必要图层，暂时无法绘画。请使用【修复草稿】修复后再试。")));
    EXPECT_EQ(layerPixels(), before);
    EXPECT_TRUE(undoList().empty());
}

} // namespace
} // namespace stroke_test
