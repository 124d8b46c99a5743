// The open view's auto-save: edit stamps, the one-second tick with its
// record and layer passes, the re-save of drafts of paint version 50, and
// the hooks the auto-save manager and the layer saver take from the view.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "AudioTrackSlice.pb.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "DrawInfo.h"
#include "EnginePaths.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvEngine.h"
#include "OrvInputEvents.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "SaveDraftLayersDataUtil.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <chrono>
#include <new>

namespace {
constexpr int kTickMs = 1000;
constexpr int64_t kOpenQuietMs = 10000;
constexpr int64_t kForceAfterMs = 60000;
constexpr int64_t kLayerQuietMs = 2000;
constexpr int64_t kUndoRedoQuietNs = 3000000000LL;
const char* const kOutOfMemoryToast = QT_TRANSLATE_NOOP("OrvTexts", "自动保存失败，请确保可用内存充足！");
const char* const kAutoSaveWriteFailedAlert = QT_TRANSLATE_NOOP("OrvTexts", "自动保存数据写入草稿文件失败! errorCode=%1 请尝试手动保存并联系官方解决!");
// The bit above the record write bits: a layer pixel file failed.
constexpr int kAutoSaveLayerWriteFailedCode = 128;

bool isReplayOpen(const DraftEntity* draft) { return draft && (draft->openMode == 3 || draft->openMode == 4); }
} // namespace

int64_t OrvGLView::saveNowMs() const
{
    return saveClockMs ? saveClockMs() : QDateTime::currentMSecsSinceEpoch();
}

int64_t OrvGLView::saveSteadyNs() const
{
    if (saveSteadyClockNs)
        return saveSteadyClockNs();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool OrvGLView::isSaveGatedTool(bool withPotAndSelect) const
{
    switch (currentToolId) {
    case TOOL_ID_Pot:
    case TOOL_ID_Select:
        return withPotAndSelect;
    case TOOL_ID_Filter:
    case TOOL_ID_Shape:
    case TOOL_ID_Liquefy:
    case TOOL_ID_GradientFill:
    case TOOL_ID_Deform_Layer:
    case TOOL_ID_Change_Canvas:
    case TOOL_ID_Change_Image:
        return true;
    default:
        return false;
    }
}

void OrvGLView::startAutoSaveJob()
{
    queueEventUnique([this] { autoSaveDraftImpl(); }, QStringLiteral("autoSaveDraftImpl"), false);
    // delay() drops the step once this view is closed or no longer current.
    delay(kTickMs, [this] { startAutoSaveJob(); });
}

void OrvGLView::autoSaveDraftImpl()
{
    PaintContext* ctx = context;
    // An incomplete rebuild is never written over the draft by itself.
    if (replayPlaying || repairUnsaved || !ctx || !draftLoaded || closing || !ctx->draft || !ctx->autoSaveManager
        || !ctx->layersDataUtil)
        return;
    DraftEntity* draft = ctx->draft;
    const int64_t modifiedAt = lastModifiedAt.load();
    if (modifiedAt == 0 || isReplayDraft() || isReplayOpen(draft) || ctx->autoSaveManager->isStopped() || mSaving)
        return;
    const int64_t now = saveNowMs();
    if (now - openedAt.load() < kOpenQuietMs)
        return;

    const bool waiting = isSaveGatedTool(true) || pointerDown || (saveLinks.shapeEditing && saveLinks.shapeEditing());
    const bool undoRedoSettled = saveSteadyNs() - mLastUndoRedoNano.load() >= kUndoRedoQuietNs;
    // Settled: no undo or redo for 3 s, and either the last pass is long
    // past or the edits paused for quietMs.
    auto settled = [&](int64_t lastPass, int64_t quietMs) {
        return undoRedoSettled && ((lastPass > 0 && now - lastPass > kForceAfterMs) || now >= modifiedAt + quietMs);
    };

    // Record pass.
    const bool draftDirty = draft->draftSavedAt.load() < draft->draftModifiedAt.load();
    const int64_t protoAt = lastProtoSaveAt.load();
    if ((modifiedAt > protoAt || draftDirty) && !waiting) {
        const int64_t due = protoAt + (draftDirty ? shortSaveIntervalMs : longSaveIntervalMs);
        if (due < now && settled(protoAt, shortSaveIntervalMs)) {
            QElapsedTimer timer;
            timer.start();
            const int key = ctx->params ? ctx->params->canvasKey : 0;
            trimUndoCache(key);
            recordLayerGroupExpandState();
            {
                std::lock_guard<std::mutex> lock(draft->infoMutex);
                draft->autoDrawData.set_coversaved(false);
            }
            qCInfo(lcOrvView) << "[autoSave] before getStorage elapsed=" << timer.elapsed();
            const bool touch = ctx->actionManager && ctx->actionManager->modified;
            std::unique_ptr<SaveStorageData> snapshot;
            OrvEngine::closeNewHandlerOnce();
            try {
                snapshot = ctx->layersDataUtil->prepareSaveStorageData(-1, -1, false, true, true, touch,
                                                                       keepUndoHistoryOnReopen);
                OrvEngine::resetNewHandler();
            } catch (const std::bad_alloc&) {
                OrvEngine::resetNewHandler();
                snapshot.reset();
                qCInfo(lcOrvView) << "[autoSave] getDraftDrawData new fail";
                showToast(QString::fromUtf8(kOutOfMemoryToast));
            }
            if (snapshot)
                ctx->autoSaveManager->requestAutoSave(snapshot.release());
            lastProtoSaveAt.exchange(now);
            qCInfo(lcOrvView) << "[autoSave] after getStorage elapsed=" << timer.elapsed();
        }
    }

    // Layer pass.
    const int64_t attemptAt = lastLayerSaveAttemptAt.load();
    if (lastLayerSavedAt.load() < modifiedAt && !waiting && attemptAt + layerSaveIntervalMs.load() < now
        && settled(attemptAt, kLayerQuietMs)) {
        QElapsedTimer timer;
        timer.start();
        const SaveLayerDataResult result = ctx->autoSaveManager->saveLayerData();
        if (result.incomplete || result.failed > 0) {
            layerSaveIntervalMs = shortSaveIntervalMs;
        } else {
            layerSaveIntervalMs = longSaveIntervalMs;
            lastLayerSavedAt.exchange(now);
        }
        lastLayerSaveAttemptAt.exchange(now);
        qCInfo(lcOrvView) << "[autoSave] save layerData"
                          << "dirtyCount=" << result.toSave << "saveCount=" << result.saved
                          << "failCount=" << result.failed << "deleteCount=" << result.deleted
                          << "hasNotSave=" << result.incomplete << "elapsed=" << timer.elapsed();
    }
}

void OrvGLView::saveCompatibleDraftVersion()
{
    PaintContext* ctx = context;
    if (!isReady() || !ctx->autoSaveManager || ctx->autoSaveManager->isStopped() || !ctx->layersDataUtil
        || refusesDraftWrite(__FUNCTION__))
        return;
    DraftEntity* draft = ctx->draft;
    if (!draft || draft->openMode != 2)
        return;
    const int64_t now = saveNowMs();
    {
        std::lock_guard<std::mutex> lock(draft->infoMutex);
        if (draft->exportInfo.paintver() != 50)
            return;
        draft->exportInfo.set_paintver(DrawInfo::kPaintVer);
        draft->exportInfo.set_modifytime(now);
    }
    draft->draftModifiedAt.exchange(now);
    markModified();
    std::unique_ptr<SaveStorageData> snapshot;
    OrvEngine::closeNewHandlerOnce();
    try {
        snapshot = ctx->layersDataUtil->prepareSaveStorageData(-1, -1, false, true, true, true,
                                                               keepUndoHistoryOnReopen);
        OrvEngine::resetNewHandler();
    } catch (const std::bad_alloc&) {
        OrvEngine::resetNewHandler();
        snapshot.reset();
        showToast(QString::fromUtf8(kOutOfMemoryToast));
    }
    if (snapshot)
        ctx->autoSaveManager->requestAutoSave(snapshot.release());
    lastProtoSaveAt.exchange(now);
}

void OrvGLView::recordLayerGroupExpandState()
{
    PaintContext* ctx = context;
    if (!ctx || !ctx->draft || !ctx->layerManager)
        return;
    const QMap<int, LayerManager::ItemList> byKey = ctx->layerManager->getAllItemsByKey();
    std::lock_guard<std::mutex> lock(ctx->draft->infoMutex);
    auto* state = ctx->draft->autoDrawData.mutable_layergroupstate();
    state->clear();
    for (const LayerManager::ItemList& items : byKey) {
        for (LayerOrGroupItem* item : items) {
            if (item && item->isGroup())
                (*state)[item->getId().toStdString()] = item->getIsExpanded();
        }
    }
}

void OrvGLView::syncAudioDataToDraft()
{
    PaintContext* ctx = context;
    if (!ctx || !ctx->draft)
        return;
    AudioData audio;
    {
        std::lock_guard<std::recursive_mutex> lock(ctx->audioMutex);
        const AudioData* stored = ctx->draft->audioData.get();
        if (!ctx->audioSlicesFromDraft && stored && stored->audiotracksliceinfos_size() > 0) {
            // The view never read the stored slices: its list would replace
            // them with what it happens to hold.
            qCInfo(lcOrvView) << "syncAudioDataToDraft: stored audio slices kept as loaded";
            return;
        }
        // Nothing stored to lose (a new draft): from now on the view's list
        // is what the draft holds.
        ctx->audioSlicesFromDraft = true;
        if (!ctx->audioSlices.isEmpty() && !saveLinks.audioSlice) {
            // Writing slices we cannot read would wipe the stored ones.
            qCWarning(lcOrvView) << "syncAudioDataToDraft: no audio slice reader installed";
            return;
        }
        for (const OrvAudioTrackSlice* slice : ctx->audioSlices)
            saveLinks.audioSlice(slice, audio.add_audiotracksliceinfos());
    }
    ctx->draft->setAudioData(&audio);
}

void OrvGLView::trimUndoCache(int canvasKey) { freeRedoUndoCache(canvasKey); }

void OrvGLView::autoSaveLayerWriteFailed(bool first)
{
    // The pass took everything for saved when it posted the write.
    layerSaveIntervalMs = shortSaveIntervalMs;
    lastLayerSavedAt.exchange(0);
    if (first)
        showAlert(orv::paths::diskFullMessageOr(QString::fromUtf8(kAutoSaveWriteFailedAlert).arg(kAutoSaveLayerWriteFailedCode)));
}

void OrvGLView::installAutoSaveHooks()
{
    PaintContext* ctx = context;
    if (!ctx)
        return;
    keepUndoHistoryOnReopen = canUndoRedoWhenReopen;
    keepRestorePoint = canDiscardWhenExit;

    if (SaveDraftLayersDataUtil* saver = ctx->layersDataUtil) {
        SaveDraftLayersDataUtil::PrepareLinks links;
        links.isViewReady = [this] { return isCurrentPaintContext(context) && isReady(); };
        links.hasAudioSlices = [ctx] {
            std::lock_guard<std::recursive_mutex> lock(ctx->audioMutex);
            return !ctx->audioSlices.isEmpty();
        };
        links.syncAudioDataToDraft = [this] { syncAudioDataToDraft(); };
        links.mirrorInfo = [this](MirrorInfo* out) { return saveLinks.mirrorInfo && saveLinks.mirrorInfo(out); };
        // A copy under the model's lock: the save runs off the render
        // thread, where frames are added and removed.
        links.gifFrames = [this](GifAllFrameData* out) {
            if (copyLegacyFrames(out))
                return true;
            const GifAllFrameData* frames = gifFramesProvider ? gifFramesProvider() : nullptr;
            if (!frames)
                return false;
            *out = *frames;
            return true;
        };
        saver->prepareLinks = links;
        saver->autoSaveWriteFailed = [this](bool first) { autoSaveLayerWriteFailed(first); };
    }

    if (ctx->autoSaveManager) {
        AutoSaveManager::ViewHooks hooks;
        hooks.isCurrentView = [this, ctx] { return isCurrentPaintContext(ctx) && !closing && ctx->draft; };
        hooks.saveRecords = [ctx](SaveStorageData* snapshot) {
            DraftEntity* draft = ctx->draft;
            constexpr int kAllFailed = DrawInfo::kInfoFailed | DrawInfo::kPersonalFailed | DrawInfo::kAutoDrawFailed
                | DrawInfo::kAutoBrushFailed | DrawInfo::kDatabaseFailed;
            return draft ? draft->save(snapshot) : kAllFailed;
        };
        // The manager alerts only when the records could not be written.
        hooks.showAlert = [this](const QString& message) { showAlert(orv::paths::diskFullMessageOr(message)); };
        hooks.touchParentFolders = [ctx] {
            if (ctx->draft)
                DraftManager::getInstance()->touchParentFolders(ctx->draft);
        };
        hooks.layerPass = [this, ctx](const std::atomic<int>* cancel) {
            const int key = ctx->params ? ctx->params->canvasKey : 0;
            RenderAssist* assist = getRenderAssist(key);
            OrvRect selection = assist ? assist->selectionBounds : OrvRect();
            Layer* selection_layer = selectionLayer ? selectionLayer : (assist ? assist->selectionLayer : nullptr);
            return ctx->layersDataUtil->saveDraftLayers_run_on_gl_thread(selection_layer, selection, canvasWidth,
                                                                         canvasHeight, cancel, true);
        };
        ctx->autoSaveManager->setViewHooks(hooks);
    }

    if (!resizeLinks.saveCanvasSizeChange)
        resizeLinks.saveCanvasSizeChange = [this] { saveCanvasSizeChange(); };
}
