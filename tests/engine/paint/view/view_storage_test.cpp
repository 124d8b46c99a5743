// The view's storage object: made with the view and kept in its paint
// context; its saves write through the context's IO thread, and a failed
// write comes back through the view's own job queue.
#include "view_fixture.h"

#include "DraftEntity.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "SaveDraftLayersDataUtil.h"
#include "TaskQueueThread.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <future>

using orv::test::runOnRenderThread;
using orv::test::ViewTest;

namespace {
bool ioThreadIdleWithoutEvents(PaintContext* context)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    context->ioThread->post([done] { done->set_value(); });
    return ran.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}
} // namespace

TEST_F(ViewTest, TheStorageObjectSavesThroughTheViewAndRetriesAFailedWrite)
{
    PaintContext* context = view->context;
    ASSERT_NE(context->layersDataUtil, nullptr);
    QTemporaryDir folder;
    DraftEntity draft;
    draft.folderPath = folder.path();
    const QString file = folder.path() + "/layers/stored";

    LayerOrGroupItem* item = nullptr;
    SaveLayerDataResult result;
    ASSERT_TRUE(runOnRenderThread(view, [&] {
        view->canvasWidth = 16;
        view->canvasHeight = 16;
        context->draft = &draft;
        NewLayerParams params;
        params.id = QStringLiteral("stored");
        item = context->layerManager->createLayer(params);
        ASSERT_NE(item, nullptr);
        item->getLayerCanvas(false)->fillColor(0xFF336699u);
        item->layer->setContentRect(OrvRect(0, 0, 16, 16));
        context->layersDataUtil->faultSeams.section = [](const QString&, int) { return 5; };
        OrvRect selection;
        result = context->layersDataUtil->saveDraftLayers_run_on_gl_thread(nullptr, selection, 16, 16, nullptr, false);
    }));
    EXPECT_EQ(result.saved, 1);
    ASSERT_TRUE(ioThreadIdleWithoutEvents(context));
    EXPECT_FALSE(QFile::exists(file));

    // The failed write marks the canvas modified again on the render thread.
    bool modified = false;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        runOnRenderThread(view, [&] { modified = item->getLayerCanvas(false)->isModified(); });
        return modified;
    }, 10000));

    ASSERT_TRUE(runOnRenderThread(view, [&] {
        context->layersDataUtil->faultSeams.section = {};
        OrvRect selection;
        result = context->layersDataUtil->saveDraftLayers_run_on_gl_thread(nullptr, selection, 16, 16, nullptr, false);
    }));
    EXPECT_EQ(result.saved, 1);
    ASSERT_TRUE(ioThreadIdleWithoutEvents(context));
    EXPECT_TRUE(QFile::exists(file));
    ASSERT_TRUE(runOnRenderThread(view, [&] { context->draft = nullptr; }));
}
