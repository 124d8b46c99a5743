// The view's side of a replay: making and keeping its replay manager,
// starting a draft opened for replay, rebuilding an auto-saved draft by
// replaying it, the replay-paced render requests and the view changes a
// replay animates.
#include "OrvGLView.h"

#include "AnimController.h"
#include "AnimData.pb.h"
#include "ActionManager.h"
#include "AnimAction.pb.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "Layer.h"
#include "LayerIds.h"
#include "NewAnimAudioActionsManager.h"
#include "common/PdataFile.h"
#include "paint/frames/TimelineFirstFrame.h"
#include "AnimServices.h"
#include "DraftEntity.h"
#include "EngineServices.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "OrvEngine.h"
#include "OrvInputEvents.h"
#include "OrvLog.h"
#include "OrvPaintCallback.h"
#include "OrvReplayListener.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ReplayManager.h"
#include "ReplayTexts.h"
#include "DraftOpenTexts.h"
#include "ViewTransform.h"
#include "common/TaskQueueThread.h"
#include "common/TaskThread.h"
#include "draftlayers/SaveDraftLayersDataUtil.h"

#include <algorithm>

namespace {
int64_t replayClockMs() { return TaskThread::steadyNowNs() / 1000000; }

// The first positive pair of the candidates, or 0 x 0.
QSize firstPositive(std::initializer_list<QSize> candidates)
{
    for (const QSize& s : candidates) {
        if (s.width() >= 1 && s.height() >= 1)
            return s;
    }
    return {0, 0};
}

// The ids of a new timeline's first frame. Its group and layer are recorded
// as the process's first tree edits (the track and the frame itself are
// not); the stored timeline gives the frame and track that hold the group.
FirstFrameIds recordedFirstFrame(DraftEntity& d, const AnimData* timeline)
{
    FirstFrameIds ids;
    // The first frame's edits come before the first stroke and before any
    // frame edit; a bounded look suffices.
    constexpr int kLook = 64;
    int seen = 0;
    bool done = false;
    const auto look = [&](const google::protobuf::Any& action) {
        if (done || ++seen > kLook) {
            done = true;
            return;
        }
        google::protobuf::Any inner;
        const google::protobuf::Any* edit = &action;
        if (action.Is<PaintMsg>()) {
            PaintMsg msg;
            if (!action.UnpackTo(&msg))
                return;
            inner = msg.msg();
            edit = &inner;
        }
        if (edit->Is<AddGroupAction>() && ids.groupId.isEmpty()) {
            AddGroupAction r;
            edit->UnpackTo(&r);
            const QString id = QString::fromStdString(r.groupid());
            if (orv::layers::isFrameRootId(id))
                ids.groupId = id;
        } else if (edit->Is<AddLayerAction>() && !ids.groupId.isEmpty()) {
            AddLayerAction r;
            edit->UnpackTo(&r);
            if (QString::fromStdString(r.parentid()) == ids.groupId) {
                ids.layerId = QString::fromStdString(r.layerid());
                done = true;
            }
        } else if (edit->Is<DrawLine>() || edit->Is<CreateFrameContentListAction>()
                   || edit->Is<AddFrameContentListAction>()) {
            done = true;
        }
    };
    {
        PdataFile pdata(d.getFilePath(QStringLiteral("pdata.dat")));
        pdata.openForRead();
        PdataRecord record;
        while (!done && pdata.readNext(record)) {
            for (const auto& action : record.data.actions())
                look(action);
        }
    }
    {
        std::lock_guard<std::mutex> lock(d.infoMutex);
        for (const auto* list : {&d.drawData.allactions(), &d.drawData.redoundoactions(),
                                 &d.autoDrawData.allactions(), &d.autoDrawData.redoundoactions()}) {
            for (const auto& action : *list)
                look(action);
        }
    }
    if (ids.layerId.isEmpty())
        return {};
    if (!timeline)
        return ids;
    const auto holds = [&ids](const AnimTrackData& track) {
        for (const AnimFrameContentListNodeData& node : track.framecontentlistnodes()) {
            if (QString::fromStdString(node.framecontentlistdata().rootgroupid()) == ids.groupId) {
                ids.listId = QString::fromStdString(node.framecontentlistdata().id());
                return true;
            }
        }
        return false;
    };
    for (const AnimTrackData& track : timeline->tracklist()) {
        if (holds(track)) {
            ids.trackId = QString::fromStdString(track.id());
            break;
        }
    }
    if (ids.listId.isEmpty() && timeline->has_cutcachetrack())
        holds(timeline->cutcachetrack());
    if (ids.trackId.isEmpty())
        ids.trackId = QString::fromStdString(timeline->firsttrackid());
    return ids;
}

// An animation draft replays onto a timeline of its own: made afresh at the
// replay's size with the draft's frame settings, its first track and frame
// in place as a new draft has them and under the ids the process names, and
// the draft's layer-to-frame-root map known to the layer tree so that the
// recorded layers find their frames.
void prepareReplayTimeline(OrvGLView& view, DraftEntity& d, QSize size)
{
    PaintContext* c = view.context;
    if (!c || !c->layerManager)
        return;
    AnimData record;
    QString why;
    int rate = d.animFrameRate;
    float seconds = d.animTimeSec;
    const bool stored = readTimelineRecord(d.getFilePath(QStringLiteral("anim.dat")), &record, &why);
    // The frame the painter last saw: the replay ends there.
    view.replayEndFrame = {};
    if (stored)
        view.replayEndFrame = {QString::fromStdString(record.activetrackid()), record.activeframeindex()};
    if (stored) {
        if (record.framerate() > 0)
            rate = record.framerate();
        if (record.totaltimesec() > 0)
            seconds = record.totaltimesec();
        c->layerManager->mergeContainerMap(AnimController::readLayerAndRootIdMap(record));
    }
    if (!d.createAnimController(size.width(), size.height(), rate, seconds)) {
        OrvLog("OrvGLView::beginReplayAfterLoad", __LINE__, QStringLiteral("no timeline for the replay: %1").arg(why));
        return;
    }
    d.isAnimDraft = true;
    view.initAnimController();
    // The replayed sound edits change the view's slices only: the draft's
    // sound record is written by a save that may write, never by a replay.
    if (c->animAudioActions)
        c->animAudioActions->setAudioDataPaths(QString(), QString());
    addFirstTrack(view, {}, recordedFirstFrame(d, stored ? &record : nullptr));
}
} // namespace

bool OrvGLView::replayRenderDue(int skipped, int interval, int64_t sinceLastMs, bool exporting)
{
    if (skipped >= std::max(interval, 1))
        return true;
    return !exporting && sinceLastMs >= kReplayFrameMs;
}

bool OrvGLView::replayThrottlesRenders() const
{
    const ReplayManager* manager = replayManager.load();
    return manager && manager->mState == ReplayManager::kPlaying && manager->mReplayMode == 0;
}

bool OrvGLView::replayHoldsFrames() const
{
    const ReplayManager* manager = replayManager.load();
    return manager && manager->mState == ReplayManager::kPlaying && manager->drawsStrokesWhole();
}

bool OrvGLView::replayHoldsComposition()
{
    // An export composes its video's pictures into a layer of its own.
    if (!replayHoldsFrames() && !replayExporting.load())
        return false;
    const int64_t now = replayClockMs();
    if (now - replayLastComposeMs < kFlatOutFrameMs)
        return true;
    replayLastComposeMs = now;
    return false;
}

void OrvGLView::renderCanvasNow()
{
    setRenderAssistRect(nullptr, -1);
    replaySkippedRenders = 0;
    replayLastRenderMs = replayClockMs();
    if (replayExporting.load() && context && context->isGLThread()) {
        renderReplayExportFrame(true, false);
        return;
    }
    updateView();
}

// --- The replay's video export ---

void OrvGLView::setReplayExporting(bool on)
{
    replayExporting = on;
    if (context && context->params)
        context->params->replayExporting = on;
    replayExportRenders = 0;
    replaySkippedRenders = 0;
    if (on) {
        if (replayExportLayer)
            replayExportLayer->clear();
        return;
    }
    replayExportLayer.reset();
    if (!closing)
        refreshWholeCanvas();
}

bool OrvGLView::requestReplayExportFrame()
{
    const ReplayManager* manager = replayManager.load();
    if (!manager || manager->mReplayMode != 1) {
        ++replaySkippedRenders;
        if (!replayRenderDue(replaySkippedRenders, replayRenderInterval.load(), 0, true))
            return false;
    }
    replaySkippedRenders = 0;
    replayLastRenderMs = replayClockMs();
    ++replayExportFramesAsked;
    queueEvent([this] { renderReplayExportFrame(false, false); }, QStringLiteral("replay-export-frame"), false);
    return true;
}

void OrvGLView::renderReplayExportFrame(bool now, bool force)
{
    PaintParams* params = context ? context->params : nullptr;
    if (!replayExporting.load() || closing || !params || canvasWidth < 1 || canvasHeight < 1)
        return;
    if (!replayExportLayer)
        replayExportLayer = std::shared_ptr<Layer>(Layer::create(context, false));
    Layer* layer = replayExportLayer.get();
    if ((layer->getWidth() != canvasWidth || layer->getHeight() != canvasHeight)
        && !layer->resize(canvasWidth, canvasHeight, 0))
        return;

    ReplayManager* manager = replayManager.load();
    bool push = false;
    if (now) {
        replayExportRenders = 0;
        push = true;
    } else if (++replayExportRenders > replayExportFrameInterval) {
        replayExportRenders = 0;
        push = true;
    }
    // The blank canvas before the replay's second action is no frame of
    // the time-lapse, unless it is all there is at the end. Only a picture
    // that goes into the video is composed.
    if (!push || !manager || !(force || manager->mCursor > 1))
        return;
    layer->clear();
    // The picture the screen would show: an animation's shown frame.
    if (draftLoaded && animController)
        animController->renderPlaybackFrame(animController->hideOnionSkin);
    renderFrame(layer, nullptr);
    manager->pushExportFrame(layer->getCanvas(false));
}

void OrvGLView::clearAllCanvases()
{
    PaintParams* params = context ? context->params : nullptr;
    if (!params)
        return;
    for (RenderAssist* assist : std::as_const(params->assists)) {
        if (!assist)
            continue;
        for (int copy = 0; copy < 3; ++copy) {
            OrvCanvas::clearIfUsable(assist->strokeTexture(copy));
            OrvCanvas::clearIfUsable(assist->layerSnapshot(copy));
        }
    }
    for (OrvCanvas* canvas : {strokeCanvas, strokeMaskCanvas, strokeCanvas2, strokeMaskCanvas2, strokeCanvas3,
                              strokeMaskCanvas3, viewCanvas, viewCanvas2, viewCanvas3, viewCanvas4, viewCanvas5})
        OrvCanvas::clearIfUsable(canvas);
}

void OrvGLView::setCanvasState(float a, float d, float tx, float ty, float c, float b)
{
    queueEvent([this, a, d, tx, ty, c, b] {
        if (context && context->viewTransform)
            context->viewTransform->setCanvasTransform(a, d, tx, ty, c, b);
        setRenderAssistRect(nullptr, -1);
        renderCanvas();
    }, QStringLiteral("OrvGLView::setCanvasState"), true);
}

void OrvGLView::setUserPosition(int userKey, float x, float y)
{
    DraftEntity* d = context ? context->draft : nullptr;
    if (!d)
        return;
    std::lock_guard<std::mutex> lock(d->infoMutex);
    auto* users = d->currentDrawData().mutable_users();
    auto it = users->find(userKey);
    if (it == users->end())
        return;
    it->second.set_posx(x);
    it->second.set_posy(y);
}

// --- The manager ---

void OrvGLView::deleteReplayManager()
{
    ReplayManager* manager = replayManager.exchange(nullptr);
    replayPlaying = false;
    delete manager;
}

ReplayManager* OrvGLView::createReplayManager(const OrvReplayListener* listener, float playbackFactor, float width,
                                              float height, bool resetBackground, bool prepareExport)
{
    deleteReplayManager();
    auto* manager = new ReplayManager(context);
    BrushLibrary* library = engineServices().brushLibrary ? engineServices().brushLibrary() : nullptr;
    if (library) {
        if (BrushWraper* first = library->getFirstBrushOfType(1))
            manager->mDefaultBrush = library->brushOf(first);
    }
    if (listener)
        manager->mListener = *listener;
    DraftEntity* d = context ? context->draft : nullptr;
    if (d)
        manager->setWorkId(d->replayWorkId, d->openMode == 4);
    manager->setCanvasWidth(width);
    manager->setCanvasHeight(height);
    manager->mCurrentScale = playbackFactor;
    manager->mResetBackground = resetBackground;
    manager->mCursor = 0;
    manager->mStrokePaths = strokePaths;
    if (d) {
        const ExportDraftInfo info = d->infoSnapshot();
        manager->mWigglyDraw = info.wigglydraw();
        manager->mAutoSaveOnly = info.isautosave();
    }
    // The export is started on the manager itself (exportReplay).
    (void)prepareExport;
    replayManager = manager;
    return manager;
}

void OrvGLView::installReplaySaveLinks()
{
    // The draft save asks the replay before it writes.
    saveLinks.hasReplay = [this] { return replayManager.load() != nullptr; };
    saveLinks.replaySetFastMode = [this](bool fast) {
        if (ReplayManager* m = replayManager.load())
            m->setSpeedPreset(fast);
    };
    saveLinks.replayState = [this] {
        ReplayManager* m = replayManager.load();
        return m ? m->mState : 0;
    };
}

bool OrvGLView::beginReplayAfterLoad()
{
    DraftEntity* d = context ? context->draft : nullptr;
    if (!d)
        return draftReady.load();
    const ExportDraftInfo info = d->infoSnapshot();
    QSize initial;
    QSize current;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        const DrawData& record = d->autoDrawData;
        initial = firstPositive({QSize(record.initcanvaswidth(), record.initcanvasheight()),
                                 QSize(info.initcanvaswidth(), info.initcanvasheight())});
        current = firstPositive({QSize(info.canvaswidth(), info.canvasheight()),
                                 QSize(record.canvaswidth(), record.canvasheight())});
    }
    // The recorded actions start on the canvas the draft was begun with, so
    // that size comes first in both modes.
    QSize size;
    if (d->openMode == 3)
        size = initial;
    else if (d->openMode == 4)
        size = initial.width() >= 1 ? initial : current;
    if (size.width() < 1 || size.height() < 1) {
        OrvLog(__FUNCTION__, __LINE__,
               QStringLiteral("no replay: open mode %1, size %2x%3").arg(d->openMode).arg(size.width()).arg(size.height()));
        return draftReady.load();
    }
    if (d->isAnimPro()) {
        // The timeline's first frame makes its layer at the canvas's size:
        // the size is known before the replay's start sets the rest.
        setDraftSize(size.width(), size.height(), canvasRateType, false, 1);
        prepareReplayTimeline(*this, *d, size);
    }
    ReplayManager* manager =
        createReplayManager(replayListener.load(), 1.0f, float(size.width()), float(size.height()), true, false);
    draftLoaded.exchange(true);
    manager->startReplay(false, true);
    return draftReady.exchange(true);
}

void OrvGLView::showReplayEndFrame()
{
    AnimController* timeline = animController.get();
    const ReplayEndFrame end = replayEndFrame;
    if (!timeline || end.frameIndex < 0 || !timeline->trackRegistered(end.trackId))
        return;
    animSetActiveFrame(end.frameIndex, end.trackId);
}

void OrvGLView::remakeReplayTimeline(QSize size)
{
    if (DraftEntity* d = context ? context->draft : nullptr)
        prepareReplayTimeline(*this, *d, size);
}

// --- Rebuilding an auto-saved draft ---

void OrvGLView::recoverDraftByReplay()
{
    DraftEntity* d = context ? context->draft : nullptr;
    if (!d)
        return;
    const bool repairing = d->repairing;
    if (repairing) {
        // The card counts the share of the process rebuilt so far, from
        // once its wait has reached the host: the wait goes through the
        // async-call thread, the counts straight.
        context->beginProgress(PaintContext::kProgressLoad, orv::replay::kRepairing);
        context->holdProgress();
        // The repair's own wait, told even once its rebuild plays, when a
        // replayed edit's news is held back.
        PaintContext* c = context;
        showReplayWaiting(orv::replay::kRepairing, [c] { c->releaseProgress(); });
    } else {
        context->beginProgress(PaintContext::kProgressLoad, orv::replay::kRecovering);
        context->showProgress(30);
    }
    bool resetBackground = repairing;
    if (!resetBackground) {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        resetBackground = d->drawData.allactions_size() == 0 && !d->pdataFlushed;
    }
    // A repaired animation draft replays onto a new timeline as a replay
    // opened to be watched does.
    if (repairing && d->isAnimPro())
        prepareReplayTimeline(*this, *d, QSize(canvasWidth, canvasHeight));
    OrvReplayListener listener;
    listener.onReplayComplete = [this](bool failed, QString message) { onRecoverReplayComplete(failed, message); };
    if (repairing) {
        PaintContext* c = context;
        listener.onProgress = [c](int percent) { c->showProgress(percent); };
    }
    ReplayManager* manager =
        createReplayManager(&listener, 1.0f, float(canvasWidth), float(canvasHeight), resetBackground, false);
    replayRebuilding.exchange(true);
    manager->startReplay(true, true);
}

void OrvGLView::onRecoverReplayComplete(bool failed, const QString& message)
{
    PaintContext* c = context;
    DraftEntity* d = c ? c->draft : nullptr;
    if (!d)
        return;
    const bool repairing = d->repairing;
    // Only running out of GPU memory fails the rebuild; a cut process still
    // gives the draft as far as it goes, and says so.
    if (failed && message == orv::replay::kOutOfMemory) {
        if (!repairing)
            c->showProgress(100);
        c->errorMessage = orv::replay::kRecoverFailed;
        // Whatever the failed rebuild left is never written over the draft.
        repairUnsaved = true;
        replayRebuilding.exchange(false);
        if (repairing) {
            // The files stay as they were; the user is told, not left waiting.
            showWaiting(QString());
            showAlert(orv::replay::kRecoverFailed);
        }
        notifyUndoRedoChanged();
        // The host is told either way; an opening it never hears of hangs.
        if (!repairing && recoveredDraftReport)
            recoveredDraftReport();
        return;
    }
    // A process cut short rebuilt only its trusted part: shown, never
    // written over the draft's last good files.
    const bool whole = !failed;
    const int key = c->params ? c->params->canvasKey : 0;
    freeRedoUndoCache(key);
    if (c->layerManager) {
        QString active;
        {
            std::lock_guard<std::mutex> lock(d->infoMutex);
            active = QString::fromStdString(d->autoDrawData.activelayer());
        }
        c->layerManager->setActiveItemById(key, active);
    }
    refreshWholeCanvas();
    restoreGroupExpandStates();
    if (wigglyDraft && c->layerManager && c->layerManager->getLayers(key).size() < 3)
        showToast(orv::open::kWigglyLayersMissing);
    if (c->layerManager && whole)
        c->layerManager->setAllLayerNeedSave();
    draftLoaded.exchange(true);
    // A whole repair stays unwritten until its check of the stored layers
    // lets it go over the draft.
    if (!repairing || !whole)
        repairUnsaved.exchange(!whole);
    if (!message.isEmpty())
        showToast(message);
    if (repairing) {
        d->repairing = false;
        draftRepairing = false;
        // A whole repair's wait lasts until its result is written or
        // refused, which ends it.
        if (!whole)
            showWaiting(QString());
        // The draft that did not open shows now: the host takes it as open
        // before it hears how the repair ended. Its opening notice ends the
        // host's wait, which goes on, told the same way so it comes after.
        if (repairIntoCopy && repairedDraftReport) {
            repairedDraftReport();
            if (OrvPaintCallback* h = m_callback; h && whole)
                postEvent([h] { h->showWaiting(orv::replay::kRepairing); });
        }
        if (animController)
            animNotifyTrackChanged(QString(), false);
        notifyUpdateLayerList(false, false);
        if (whole) {
            if (c->ioThread)
                c->ioThread->post([this] { finishWholeRepair_called_by_iothread(); });
        } else {
            showAlert(orv::replay::kRepairNotSaved);
        }
    } else {
        if (whole)
            saveAllDataSync(true);
        else
            showAlert(orv::replay::kRepairNotSaved);
        c->showProgress(95);
    }
    replayRebuilding.exchange(false);
    // What undo can do now: only the steps the rebuild filed.
    notifyUndoRedoChanged();
    if (!repairing && recoveredDraftReport)
        recoveredDraftReport();
    const int w = std::clamp(canvasWidth, minCanvasSize, maxCanvasSize);
    const int h = std::clamp(canvasHeight, minCanvasSize, maxCanvasSize);
    maxLayerCount = OrvEngine::calcMaxLayerCount(w, h);
    qCInfo(lcOrvView).noquote() << "max_layer_count" << maxLayerCount.load();
    notifyScrollValueChanged(true, 0);
}

// --- Repairing a draft ---

bool OrvGLView::canFixDraft()
{
    DraftEntity* d = context ? context->draft : nullptr;
    if (!d || !context->layersDataUtil)
        return false;
    bool lost = false;
    {
        std::lock_guard<std::mutex> lock(d->infoMutex);
        lost = d->autoDrawData.lossprocess();
    }
    // A process that does not begin at the blank canvas would rebuild only
    // its later part over nothing.
    return !lost && context->layersDataUtil->startsWithCanvasInit();
}

void OrvGLView::resetForDraftReload(int openKind)
{
    PaintContext* c = context;
    DraftEntity* d = c ? c->draft : nullptr;
    if (!d)
        return;
    d->openMode = openKind;
    // Nothing saves or shows the emptied tree until the rebuild has drawn it.
    draftLoaded.exchange(false);
    const int key = c->params ? c->params->canvasKey : 0;
    endLayerSelectionState(key);
    clearSelectionArea(key, PaintEngine::currentUserId(), false, false, false);
    // The timeline goes with its frame groups before the tree is emptied;
    // the rebuild makes a new one.
    releaseAnimController();
    if (c->layerManager)
        c->layerManager->clear(true);
    if (currentLine)
        currentLine->Clear();
    // The undo steps describe the tree that goes. Their files stay: the
    // repair sets the draft's undo folder aside and gives it back unless
    // its result is saved.
    if (c->actionManager)
        c->actionManager->forgetAllKeepingFiles();
    clearAllCanvases();
    restoreLegacyFrames(nullptr, true);
    if (c->viewTransform)
        c->viewTransform->resetScale(3);
    c->beginProgress(PaintContext::kProgressLoad, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "正在加载草稿")));
    resetToolId(TOOL_ID_Brush);
}
