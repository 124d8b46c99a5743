#include "OrvGLView.h"
#include "OrvTraceLog.h"
#include "ReplayManager.h"
#include "OrvGLView_brushHooks.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "DraftOpenTimes.h"
#include "DrawModel.pb.h"
#include "GLCapabilities.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvAudioTrackSlice.h"
#include "OrvCanvas.h"
#include "OrvEngine.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "SaveDraftLayersDataUtil.h"
#include "Layer.h"
#include "ViewTransform.h"
#include "common/CommonHelpers.h"
#include "common/OrvMemBlocks.h"
#include "common/TaskQueueThread.h"
#include "common/TaskThread.h"
#include "shader/OrvTextureManager.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QSemaphore>

Q_LOGGING_CATEGORY(lcOrvView, "orv.view")
Q_LOGGING_CATEGORY(lcOrvCloseTrace, "orv.trace.close", QtWarningMsg)

std::atomic<OrvGLView*> global_paint_view{nullptr};

namespace {
constexpr int kAsyncBarrierTries = 3;
constexpr int kAsyncBarrierSliceMs = 1000;

// One line of the teardown trace with the thread and context it ran on.
void closeTrace(const char* step, const OrvGLView* view, const QElapsedTimer& timer)
{
    if (!lcOrvCloseTrace().isInfoEnabled())
        return;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    qCInfo(lcOrvCloseTrace).noquote() << "[DrawCloseTrace]" << step << "engine=" << static_cast<const void*>(view)
                                << "context=" << static_cast<const void*>(view->context)
                                << "thread=" << currentThreadId() << "glThread=" << view->glThread
                                << "currentGL=" << static_cast<const void*>(current)
                                << "createdGL=" << static_cast<const void*>(view->createdGL)
                                << "sameGL=" << (current == view->createdGL) << "shareGroup="
                                << static_cast<const void*>(current ? current->shareGroup() : nullptr)
                                << "elapsedMs=" << timer.elapsed();
}
constexpr int kIoDrainSliceMs = 1000;

// Fragments join the live set of the current view's paint context.
PaintContext* currentViewContext()
{
    OrvGLView* view = global_paint_view.load();
    return view ? view->context : nullptr;
}

// A slice copied without waves takes those the current view cached for its
// audio file, so a copy made after the decode still draws its waveform.
QList<IOrvAudioWave*> currentViewWaves(const QString& audioFileName)
{
    PaintContext* c = currentViewContext();
    if (!c)
        return {};
    std::lock_guard<std::recursive_mutex> lock(c->audioMutex);
    return c->sliceWaves.value(audioFileName);
}
} // namespace

bool isCurrentPaintContext(const PaintContext* context)
{
    OrvGLView* view = global_paint_view.load();
    return context && view && view->context == context;
}

int OrvGLView::currentCanvasKey() const { return context && context->params ? context->params->canvasKey : 0; }

OrvGLView::OrvGLView(OrvPaintCallback* callback)
    : openTimes(std::make_shared<DraftOpenTimes>())
    , aliveToken(std::make_shared<std::atomic<bool>>(true))
    , m_callback(callback)
{
    PaintEngine* engine = PaintEngine::existingInstance();
    qCInfo(lcOrvView).noquote() << "\r\nuser=" << (engine ? engine->uid : 0);
    qCInfo(lcOrvView).noquote() << "OrvGLView-begin-----------------------------------------------";

    OrvEngine::recordRenderTime(false);
    initializeOpenGLFunctions();
    createdAtMs = QDateTime::currentMSecsSinceEpoch();
    glThread = currentThreadId();
    createdGL = QOpenGLContext::currentContext();

    probeGLCapabilities(this);
    PaintEngine::recordOpenglDeviceInfo(this);
    OrvMemBlocks::freeAll();

    context = new PaintContext();
    context->view = this;
    context->newTexturesZeroed = glCapabilities().newTexturesZeroed;
    context->callback = callback;
    context->params = new PaintParams(context);
    context->viewTransform = new ViewTransform(context);
    createUndoMachinery();
    context->layerManager = new LayerManager(context);
    context->layerManager->canvasState = [this] { return LayerCanvasState{canvasWidth, canvasHeight, 0}; };
    context->layerManager->notifyUpdateLayerList = [this] { notifyUpdateLayerList(false, false); };
    // After the active item changed: once a draft is loaded, the active item
    // is re-selected through its id, so a stale entry gives way to the live
    // item; a light-table canvas dims every layer but the active one, so it
    // is redrawn.
    context->layerManager->activeChangedCallback = [this] {
        LayerManager* layers = context->layerManager;
        const int key = context->params ? context->params->canvasKey : 0;
        if (draftLoaded) {
            LayerOrGroupItem* active = layers->getActiveItem(key);
            if (LayerItemRegistry::isLayerOrGroupValid(context, active)) {
                if (LayerOrGroupItem* known = layers->getItemById(key, active->getId(), false))
                    layers->setActiveItem(key, known);
            }
        }
        if (draftSettings && draftSettings->touguangtaiOn)
            renderCanvas(nullptr, -1);
    };
    context->layersDataUtil = new SaveDraftLayersDataUtil(context);
    createLegacyFrameModel();

    if (engine) {
        if (!engine->textureManager)
            engine->textureManager = new OrvTextureManager();
        engine->textureManager->setContext(context);
        context->textureManager = engine->textureManager;
    }
    orv::view::updateBrushSpaceOnViewBuild();

    if (callback) {
        canUndoRedoWhenReopen = callback->canUndoRedoWhenReopen();
        canDiscardWhenExit = callback->canDiscardWhenExit();
    }
    installAutoSaveHooks();
    if (glCapabilities().maxVertexTextureUnits >= 1)
        liquidVer = 1;
    installStrokeCallbacks();
    installReplaySaveLinks();
    // The pot's reference mode samples the open draft's reference layer.
    paintPotSettings.draftReferenceLayer = [this] {
        return openDraftData ? QString::fromStdString(openDraftData->referlayerid()) : QString();
    };
    createMirrorModule();
    initGradientModule();
    initShapeModule();
    bindShapeRecognizer();
    qCInfo(lcOrvView).noquote() << "OrvGLView-end----------------------------------------------\r\n";
}

OrvGLView::~OrvGLView()
{
    qCInfo(lcOrvView) << "OrvGLView::~OrvGLView begin";
    QElapsedTimer timer;
    timer.start();
    closeTrace("engine.destroy.begin", this, timer);

    aliveToken->store(false);
    closeTrace("jobs.clear.begin", this, timer);
    {
        QList<ViewJob> dropped;
        {
            std::lock_guard<std::recursive_mutex> lock(jobsMutex);
            qCInfo(lcOrvCloseTrace) << "[DrawCloseTrace] queuedJobs=" << jobs.size() << "brushThumbJobs=" << 0;
            dropped.swap(jobs);
        }
    }
    releasePendingInput();
    closeTrace("jobs.clear.end", this, timer);

    const bool glCurrent = QOpenGLContext::currentContext() != nullptr;
    closeTrace("glFinish.beforeRelease.begin", this, timer);
    if (glCurrent)
        glFinish();
    closeTrace("glFinish.beforeRelease.end", this, timer);

    closeTrace("async.barrier.begin", this, timer);
    bool drained = false;
    if (context && context->asyncThread) {
        auto barrier = std::make_shared<QSemaphore>(0);
        context->asyncThread->post(0, [barrier] { barrier->release(); }, {});
        for (int attempt = 0; attempt < kAsyncBarrierTries && !drained; ++attempt) {
            drained = barrier->tryAcquire(1, kAsyncBarrierSliceMs);
            if (!drained)
                qCInfo(lcOrvView) << "asyncCallThread stop wait" << attempt * kAsyncBarrierSliceMs << "ms";
        }
        if (drained)
            qCInfo(lcOrvView) << "asyncCallThread stop" << timer.elapsed() << "ms";
    }
    closeTrace(drained ? "async.barrier.end" : "async.barrier.TIMEOUT", this, timer);

    // A replay stops here: its posted steps test the view's token, which is
    // down, and nothing else reaches the manager once the async thread has
    // passed the barrier.
    closeTrace("replay.destroy", this, timer);
    deleteReplayManager();

    // The timeline's tracks and lists reach the layer tree and the undo
    // machinery as they end.
    closeTrace("animController.destroy", this, timer);
    releaseAnimController();
    stopUndoMachinery(timer);
    // After the IO drain: a job still running there may record an audio edit.
    if (context) {
        delete context->animAudioActions;
        context->animAudioActions = nullptr;
    }
    closeTrace("autoSave.destroy", this, timer);
    if (context) {
        delete context->autoSaveManager;
        context->autoSaveManager = nullptr;
    }
    closeTrace("layersDataUtil.destroy", this, timer);
    if (context) {
        delete context->layersDataUtil;
        context->layersDataUtil = nullptr;
    }
    closeTrace("layerManager.destroy", this, timer);
    if (context) {
        delete context->layerManager;
        context->layerManager = nullptr;
    }
    closeTrace("actionManager.destroy", this, timer);
    m_recorders.reset();
    m_recordersOf = nullptr;
    if (context) {
        delete context->actionManager;
        context->actionManager = nullptr;
    }
    // Undo steps may name slices: they go after the undo lists.
    closeTrace("audioSlices.release", this, timer);
    releaseAudioSlices(context);
    // Its frame canvases go while the paint parameters they were made with
    // are still there; no job that renders a frame is left by now.
    closeTrace("legacyFrames.destroy", this, timer);
    releaseLegacyFrameModel();
    PaintParams* params = context ? context->params : nullptr;
    releaseGradientModule();
    releaseShapeModule();
    // A placement still open at close owns its uploaded picture.
    if (mDeformSourceOwned)
        delete mDeformSource;
    mDeformSourceOwned = false;
    mDeformSource = nullptr;
    closeTrace("paintCanvases.destroy", this, timer);
    if (params) {
        delete params->workFramebuffer1;
        delete params->workFramebuffer2;
        delete params->workFramebuffer3;
        delete params->mainLayer;
        params->workFramebuffer1 = params->workFramebuffer2 = params->workFramebuffer3 = nullptr;
        params->mainLayer = nullptr;
    }
    closeTrace("paintCollections.destroy", this, timer);
    if (params) {
        qDeleteAll(params->assists);
        params->assists.clear();
    }
    closeTrace("paintParamsAndGLTool.destroy", this, timer);
    if (context) {
        delete context->params;
        context->params = nullptr;
        delete context->viewTransform;
        context->viewTransform = nullptr;
    }
    closeTrace("thumbnailCanvases.destroy", this, timer);
    delete compositeCanvas;
    compositeCanvas = nullptr;
    openingPreview.reset();
    for (OrvCanvas** owned : {&viewCanvas, &viewCanvas2, &viewCanvas3, &viewCanvas4, &viewCanvas5}) {
        delete *owned;
        *owned = nullptr;
    }

    closeTrace("actionFragments.destroy", this, timer);
    ActionFragment::deleteAllOfContext(context);

    closeTrace("remainingLayers.destroy", this, timer);
    if (context)
        LayerItemRegistry::clearLayerItemRegistry(context);

    closeTrace("paintContext.destroy", this, timer);
    // A draft still open here outlives the view: it must not name the
    // context any more.
    if (context && context->draft)
        context->draft->detachPaintContext(context);
    if (PaintEngine* engine = PaintEngine::existingInstance()) {
        if (engine->textureManager && context && engine->textureManager->context() == context)
            engine->textureManager->setContext(nullptr);
    }
    delete context;
    context = nullptr;

    closeTrace("glFinish.afterRelease.begin", this, timer);
    if (glCurrent)
        glFinish();
    closeTrace("glFinish.afterRelease.end", this, timer);
    closeTrace("engine.destroy.bodyEnd", this, timer);
    qCInfo(lcOrvView) << "OrvGLView::~OrvGLView end";
}

void OrvGLView::createUndoMachinery()
{
    // The draft opener names the undo data folder and restores the history;
    // until then steps are filed but their pixels are not written.
    context->actionManager = new ActionManager(context);
    context->autoSaveManager = new AutoSaveManager(context->ioThread, context->actionManager, QString());
    context->actionManager->onUndoRedoChanged = [this] { notifyUndoRedoChanged(); };
    context->actionManager->setAudioSliceLists(&context->audioSlices, nullptr);
    ActionFragment::setOwnerSource(&currentViewContext);
    OrvAudioTrackSlice::setOwnerSource(&currentViewContext);
    OrvAudioTrackSlice::setWaveSource(&currentViewWaves);
}

void OrvGLView::stopUndoMachinery(const QElapsedTimer& timer)
{
    if (!context)
        return;
    closeTrace("autoSave.stop", this, timer);
    if (context->autoSaveManager)
        context->autoSaveManager->stop();
    // IO jobs still queued or running hold fragments and this context; they
    // must be over before either is freed.
    closeTrace("io.drain.begin", this, timer);
    if (context->ioThread) {
        // Released when the job is gone, run or dropped unrun.
        struct Barrier {
            explicit Barrier(std::shared_ptr<QSemaphore> s) : done(std::move(s)) {}
            ~Barrier() { done->release(); }
            std::shared_ptr<QSemaphore> done;
        };
        auto drained = std::make_shared<QSemaphore>(0);
        auto barrier = std::make_shared<Barrier>(drained);
        context->ioThread->post([barrier] {});
        barrier.reset();
        for (int waited = 0; !drained->tryAcquire(1, kIoDrainSliceMs); waited += kIoDrainSliceMs)
            qCInfo(lcOrvView) << "ioThread drain wait" << waited << "ms";
    }
    closeTrace("io.drain.end", this, timer);
}

void OrvGLView::becomeCurrentView() { global_paint_view.store(this); }

void OrvGLView::releaseCurrentView()
{
    OrvGLView* expected = this;
    global_paint_view.compare_exchange_strong(expected, nullptr);
}

bool OrvGLView::isCurrentView() const { return global_paint_view.load() == this; }

uint32_t OrvGLView::renderThreadId() const { return glThread; }

LayerOrGroupItem* OrvGLView::activeItem()
{
    if (!context || !context->layerManager)
        return nullptr;
    return context->layerManager->getActiveItem(0);
}

void OrvGLView::activateAncestor(LayerOrGroupItem* item)
{
    if (!context || !context->layerManager || !item)
        return;
    context->layerManager->onGroupCollapsed(item);
}
