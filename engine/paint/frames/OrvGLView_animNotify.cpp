// The view's side of an animation draft's timeline: telling the host about
// tracks, frames and the active frame, refreshing frames after other edits,
// fills filed with their frame, the onion settings, and the hooks the view
// leaves for the timeline.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AnimController.h"
#include "DraftEntity.h"
#include "FrameContentList.h"
#include "LayersFrameContentList.h"
#include "OrvPaint.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "OrvConstants.h"
#include "PaintEngine.h"
#include "SaveDraftLayersDataUtil.h"
#include "Track.h"

bool OrvGLView::animNotifyAllowed() const
{
    const PaintContext* c = context;
    return !replayPlaying.load() && draftLoaded.load() && c && c->draft && !c->draft->repairing
           && c->draft->isAnimDraft && animController;
}

void OrvGLView::animNotifyTrackChanged(const QString& trackId, bool onlyAttr)
{
    if (!animNotifyAllowed())
        return;
    OrvPaintCallback* host = m_callback;
    if (host) {
        if (trackId.isEmpty()) {
            QList<QString> ids;
            for (Track* track : std::as_const(animController->tracks)) {
                if (context->isTrackAlive(track))
                    ids.append(track->id);
            }
            postEvent([host, ids, onlyAttr] { host->animUpdateTracks(ids, onlyAttr); });
        } else {
            postEvent([host, trackId, onlyAttr] { host->animUpdateTrack(trackId, onlyAttr); });
        }
    }
    // A timeline edit, or its undo or redo, may change which layers the
    // canvas shows (a cut frame, a drawing that became a frame, a sound put
    // back): the host's layer list follows every one.
    if (!animController->playing)
        notifyUpdateLayerList(false, false);
    animNotifyActiveFrameChanged();
}

void OrvGLView::animNotifyActiveFrameChanged()
{
    if (!animNotifyAllowed())
        return;
    AnimController* c = animController.get();
    Track* track = c->activeTrack;
    if (!context->isTrackAlive(track))
        return;
    OrvAnimFrame frame;
    frame.trackId = track->id;
    frame.startFrame = c->activeFrameIndex;
    FrameContentList* current = track->getActiveFrameContentList();
    const AnimController::Range range = c->activeFrameContentListRange();
    frame.frameSpan = range.first < 0 ? 0 : range.second - range.first;
    const bool live = context->isFrameContentListAlive(current);
    frame.isAudio = live && dynamic_cast<SoundFrameContentList*>(current) != nullptr;
    frame.frameContentId = live ? current->id : QString();
    if (OrvPaintCallback* host = m_callback)
        postEvent([host, frame] { host->animActiveFrameChanged(frame); });
}

void OrvGLView::animNotifyFrameChanged(QString trackId, int frameIndex)
{
    if (!animNotifyAllowed())
        return;
    AnimController* c = animController.get();
    if (trackId.isEmpty())
        trackId = c->getActiveTrackId();
    const auto clearThumb = [this, c, &trackId](int frame) {
        auto* layers = dynamic_cast<LayersFrameContentList*>(c->frameContentListAt(trackId, frame));
        if (layers && context->isFrameContentListAlive(layers))
            layers->cachedThumb = QImage();
    };
    QList<int> reported;
    if (frameIndex >= 0) {
        clearThumb(frameIndex);
        reported.append(frameIndex);
    } else {
        const AnimController::Range range = c->activeFrameContentListRange();
        for (int i = range.first; i >= 0 && i < range.second; ++i)
            clearThumb(i);
        // The frame after the content is reported too: its onion changed.
        for (int i = range.first; i <= range.second; ++i)
            reported.append(i);
    }
    if (OrvPaintCallback* host = m_callback) {
        postEvent([host, trackId, reported] {
            for (int frame : reported)
                host->animUpdateFrame(trackId, frame);
        });
    }
}

void OrvGLView::animNotifyEveryFrameChanged()
{
    if (!animNotifyAllowed())
        return;
    AnimController* c = animController.get();
    QList<QPair<QString, int>> reported;
    for (Track* track : std::as_const(c->tracks)) {
        if (!context->isTrackAlive(track))
            continue;
        for (FrameContentList* list : track->getFrameContentLists()) {
            auto* layers = dynamic_cast<LayersFrameContentList*>(list);
            if (!layers || !context->isFrameContentListAlive(layers))
                continue;
            {
                std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
                layers->cachedThumb = QImage();
            }
            const AnimController::Range range = c->getFrameContentListRange(layers);
            if (range.first >= 0)
                reported.append({track->id, range.first});
        }
    }
    if (OrvPaintCallback* host = m_callback) {
        postEvent([host, reported] {
            for (const auto& [trackId, frame] : reported)
                host->animUpdateFrame(trackId, frame);
        });
    }
}

void OrvGLView::animRefreshAllFrames()
{
    if (!context || !context->draft || !context->draft->isAnimDraft || !animController)
        return;
    animController->markAllFramesDirty();
    animNotifyTrackChanged(QString(), false);
}

void OrvGLView::animTouchActiveFrame()
{
    if (animController)
        animController->refreshActiveContent();
}

bool OrvGLView::animSetActiveFrame(int frameIndex, QString trackId)
{
    if (frameIndex < 0 || !animController)
        return false;
    AnimController* c = animController.get();
    const bool changed = c->setActiveFrameIfChanged(c->trackRegistered(trackId), frameIndex);
    renderCanvas();
    if (!c->playing)
        notifyUpdateLayerList(false, false);
    return changed;
}

void OrvGLView::animRunFillInFrame(bool compose, int key, int userId, int composeType, int frameIndex,
                                   const std::function<void()>& fill)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    const bool inFrame = c && context->draft && context->draft->isAnimDraft && context->isTrackAlive(c->activeTrack)
                         && compose && frameIndex >= 0 && actions && rec;
    if (!inFrame) {
        fill();
        return;
    }
    actions->beginCompose(key);
    rec->addSetActiveTrackAndFrameIndexAction(key, userId, c->activeTrack->id, frameIndex);
    fill();
    actions->endCompose(key, userId, ComposeActionType(composeType), 0, true);
}

void OrvGLView::animSyncOnionSkinSettings()
{
    PaintContext* c = context;
    AnimController* controller = animController ? animController.get()
                                                : (c && c->draft ? c->draft->animController.get() : nullptr);
    OrvPaintCallback* host = m_callback;
    if (!controller || !host || !c->draft || !c->draft->isAnimDraft)
        return;
    // Read in the host's order; handed over in the controller's.
    const bool loop = host->onionSkinLoop();
    const float alphaAdd = host->onionSkinAlphaAdd();
    const float alphaStart = host->onionSkinAlphaStart();
    const uint32_t afterColor = host->onionSkinAfterColor();
    const uint32_t beforeColor = host->onionSkinBeforeColor();
    const int afterCount = host->onionSkinAfterCount();
    const int beforeCount = host->onionSkinBeforeCount();
    const bool enable = host->onionSkinEnable();
    controller->setOnionSkin(enable, beforeCount, afterCount, beforeColor, afterColor, alphaStart, alphaAdd, loop);
    controller->setLayersFrameCreateSize(host->animLayerFrameCreateSize());
}

void OrvGLView::animCreateTimeline(int width, int height, int frameRate, float totalSeconds)
{
    PaintContext* c = context;
    if (animController || !c || !c->draft)
        return;
    DraftEntity* d = c->draft;
    d->isAnimDraft = true;
    d->animFrameRate = frameRate;
    d->animTimeSec = totalSeconds;
    if (!d->createAnimController(width, height, frameRate, totalSeconds))
        return;
    initAnimController();
    animSyncOnionSkinSettings();
    animAddTrack(currentCanvasKey(), PaintEngine::getInstance()->uid, 0);
}

void OrvGLView::installTimelineHooks()
{
    timelineFramesChanged = [this] { animNotifyFrameChanged(QString(), -1); };
    discardAnimPasteOf = [this](const QString& itemId) {
        if (animController)
            animController->discardPasteContentReferencingLayer(itemId);
    };
    // A capture (cover, picture export, publish picture) shows the frame
    // alone: the frame is composed again without its onion frames, then as
    // the screen shows it. The onion settings and tinted cache stay.
    pauseOnionSkin = [this]() -> std::function<void()> {
        AnimController* c = animController.get();
        if (!c)
            return {};
        c->renderPlaybackFrame(true);
        std::weak_ptr<AnimController> held = animController;
        return [held] {
            if (std::shared_ptr<AnimController> back = held.lock())
                back->renderPlaybackFrame(back->hideOnionSkin);
        };
    };
    tmpAnimFrameCheck = [this](int key) { animCommitPendingFrame(key, PaintEngine::getInstance()->uid); };
    if (animController)
        animController->activeFrameChanged = [this] { animNotifyActiveFrameChanged(); };
    // A cut frame's layers are in no tree, yet a paste brings them back:
    // the saver keeps their files.
    if (SaveDraftLayersDataUtil* saver = context ? context->layersDataUtil : nullptr) {
        PaintContext* c = context;
        saver->frameClipboardHoldsLayerFile = [this, c](const QString& fileName) {
            QString layerId = fileName;
            if (layerId.endsWith(OrvConst::MaskFileSuffix))
                layerId.chop(OrvConst::MaskFileSuffix.size());
            bool held = false;
            const auto ask = [this, &held, &layerId] {
                held = animController && animController->isLayerInCutContent(layerId);
            };
            if (c->isGLThread())
                ask();
            else
                c->runOnGLThreadAndWait(ask, QStringLiteral("isLayerInCutContent"), false);
            return held;
        };
    }
}
