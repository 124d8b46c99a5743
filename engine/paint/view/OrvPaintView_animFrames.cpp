// The timeline slots about frames, sound frames, thumbnails and the play
// interval.
#include "OrvPaintView.h"

#include "AnimController.h"
#include "AnimEditResults.h"
#include "FrameContentList.h"
#include "LayersFrameContentList.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvAudioTrackSlice.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "RenderAssist.h"
#include "Track.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

namespace {

constexpr int kFrameEditVersion = 1; // operation version of the timeline edits
constexpr int kThumbDelayPerRequestMs = 40;
constexpr int kThumbDelayPerJobMs = 10;
constexpr int kThumbDelayMaxMs = 20000;

} // namespace

struct OrvPaintView::FrameStretchGesture {
    FrameContentList* list = nullptr;
    int side = 0;
    int total = 0;
    FrameContentListResizeResult before;
};

// --- Shared pieces ---

QList<FrameContentList*> OrvPaintView::animSelectedLists(const QList<OrvAnimFrame>& frames)
{
    QList<FrameContentList*> lists;
    AnimController* c = animController.get();
    if (!c)
        return lists;
    for (const OrvAnimFrame& frame : frames) {
        FrameContentList* list = c->frameContentListAt(frame.trackId, frame.startFrame);
        if (!context->isFrameContentListAlive(list) || lists.contains(list))
            continue;
        lists.append(list);
    }
    return lists;
}

void OrvPaintView::attachSoundFrameSlice(FrameContentList* list)
{
    if (!context || !context->isFrameContentListAlive(list))
        return;
    auto* sound = dynamic_cast<SoundFrameContentList*>(list);
    if (!sound || sound->audioTrackSlice || sound->audioSliceId.isEmpty())
        return;
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    for (OrvAudioTrackSlice* slice : std::as_const(context->audioSlices)) {
        if (slice && slice->getUid() == sound->audioSliceId) {
            sound->setAudioTrackSlice(slice);
            return;
        }
    }
}

OrvAudioTrackSlice* OrvPaintView::soundFrameSliceAt(const QString& trackId, int frameIndex)
{
    AnimController* c = animController.get();
    if (!c || !context)
        return nullptr;
    // Held so that the list found alive is not freed while it is read. The
    // audio lock comes first: a slice's time sources ask for liveness while
    // the audio lock is held, so the other order deadlocks with a save.
    std::lock_guard<std::recursive_mutex> audioLock(context->audioMutex);
    std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
    FrameContentList* list = c->frameContentListAt(trackId, frameIndex);
    if (!context->isFrameContentListAlive(list))
        return nullptr;
    attachSoundFrameSlice(list);
    auto* sound = dynamic_cast<SoundFrameContentList*>(list);
    return sound ? sound->audioTrackSlice : nullptr;
}

// --- Frame edits ---

void OrvPaintView::animAddFrame()
{
    if (!readyFor("animAddFrame"))
        return;
    queueEvent([this] {
        AnimController* c = animController.get();
        if (!c || !context->isTrackAlive(c->activeTrack) || c->activeFrameIndex < 0
            || c->activeFrameIndex == INT_MAX)
            return;
        const Envelope e = envelope();
        OrvGLView::animAddFrame(e.key, e.userId, c->activeFrameIndex + 1, c->activeTrack->id, QString(), QString(),
                                QString(), kFrameEditVersion, c->layersFrameCreateSize);
    }, QStringLiteral("OrvPaintView::animAddFrame"), true);
}

void OrvPaintView::animDeleteFrame(QList<OrvAnimFrame>& frames)
{
    if (!readyFor("animDeleteFrame"))
        return;
    queueEvent([this, frames] {
        const QList<FrameContentList*> lists = animSelectedLists(frames);
        if (lists.isEmpty())
            return;
        const Envelope e = envelope();
        animDeleteFrames(e.key, e.userId, lists, kFrameEditVersion);
    }, QStringLiteral("OrvPaintView::animDeleteFrame"), true);
}

void OrvPaintView::animMoveFrame(QString fromTrack, int from, QString toTrack, int to)
{
    if (!readyFor("animMoveFrame"))
        return;
    queueEvent([this, fromTrack, from, toTrack, to] {
        AnimController* c = animController.get();
        if (!c || to < 0)
            return;
        FrameContentList* list = c->frameContentListAt(fromTrack, from);
        Track* target = c->getTrack(toTrack);
        if (!context->isFrameContentListAlive(list) || !context->isTrackAlive(target))
            return;
        const Envelope e = envelope();
        OrvGLView::animMoveFrame(e.key, e.userId, list, target->id, to, kFrameEditVersion);
    }, QStringLiteral("OrvPaintView::animMoveFrame"), true);
}

void OrvPaintView::animCopyAndPasteFrame(QList<OrvAnimFrame>& frames, QString trackId, int index)
{
    if (!readyFor("animCopyAndPasteFrame"))
        return;
    queueEvent([this, frames, trackId, index] {
        AnimController* c = animController.get();
        Track* target = c ? c->getTrack(trackId) : nullptr;
        if (!context->isTrackAlive(target))
            return;
        const QList<FrameContentList*> lists = animSelectedLists(frames);
        if (lists.isEmpty())
            return;
        const Envelope e = envelope();
        animCopyAndPasteFrames(e.key, e.userId, lists, target->id, index, kFrameEditVersion);
    }, QStringLiteral("OrvPaintView::animCopyAndPasteFrame"), true);
}

void OrvPaintView::animCutFrame(QList<OrvAnimFrame>& frames)
{
    if (!readyFor("animCutFrame"))
        return;
    queueEvent([this, frames] {
        const QList<FrameContentList*> lists = animSelectedLists(frames);
        if (lists.isEmpty())
            return;
        const Envelope e = envelope();
        animCutFrames(e.key, e.userId, lists, kFrameEditVersion);
    }, QStringLiteral("OrvPaintView::animCutFrame"), true);
}

void OrvPaintView::animCopyFrame(QList<OrvAnimFrame>& frames)
{
    if (!readyFor("animCopyFrame"))
        return;
    queueEvent([this, frames] {
        const QList<FrameContentList*> lists = animSelectedLists(frames);
        if (lists.isEmpty())
            return;
        animCopyFrames(lists);
    }, QStringLiteral("OrvPaintView::animCopyFrame"), true);
}

void OrvPaintView::animAddFramePos(QString trackId, int index, int count)
{
    if (!readyFor("animAddFramePos"))
        return;
    queueEvent([this, trackId, index, count] {
        AnimController* c = animController.get();
        Track* track = c ? c->getTrack(trackId) : nullptr;
        if (!context->isTrackAlive(track) || index < 0 || count <= 0)
            return;
        const Envelope e = envelope();
        OrvGLView::animAddFramePos(e.key, e.userId, track->id, index, count, kFrameEditVersion);
    }, QStringLiteral("OrvPaintView::animAddFramePos"), true);
}

void OrvPaintView::animDeleteFramePos(QString trackId, int index)
{
    if (!readyFor("animDeleteFramePos"))
        return;
    queueEvent([this, trackId, index] {
        AnimController* c = animController.get();
        Track* track = c ? c->getTrack(trackId) : nullptr;
        if (!context->isTrackAlive(track) || index < 0)
            return;
        const Envelope e = envelope();
        OrvGLView::animDeleteFramePos(e.key, e.userId, track->id, index, kFrameEditVersion);
    }, QStringLiteral("OrvPaintView::animDeleteFramePos"), true);
}

// The drag of a frame's edge: each call previews its step at once; the
// final call files the whole drag as one step from where it started.
void OrvPaintView::animChangeFrame(QString trackId, int frameIndex, int side, int count, bool end)
{
    if (!readyFor("animChangeFrame"))
        return;
    queueEvent([this, trackId, frameIndex, side, count, end] {
        AnimController* c = animController.get();
        if (!c)
            return;
        if (!frameStretch)
            frameStretch = std::make_shared<FrameStretchGesture>();
        FrameStretchGesture& g = *frameStretch;
        const bool opening = g.list == nullptr;
        if (opening) {
            g.side = side;
            g.total = 0;
            g.before = FrameContentListResizeResult();
            FrameContentList* list = c->frameContentListAt(trackId, frameIndex);
            g.list = context->isFrameContentListAlive(list) ? list : nullptr;
        }
        Track* track = c->getTrack(trackId);
        const Envelope e = envelope();
        if (opening || count != 0) {
            g.total += count;
            FrameContentListResizeResult step;
            if (context->isTrackAlive(track) && context->isFrameContentListAlive(g.list))
                step = OrvGLView::animChangeFrame(e.key, e.userId, track, g.list, g.side, count);
            if (opening)
                g.before = step;
        }
        if (end) {
            animRecordFrameChange(e.key, e.userId, track, g.list, g.side, g.total, g.before, kFrameEditVersion);
            g = FrameStretchGesture();
        }
    }, QStringLiteral("OrvPaintView::animChangeFrame"), true);
}

// --- Sound frames ---

float OrvPaintView::animGetSoundFrameVolume(QString trackId, int index)
{
    if (!readyFor("animGetSoundFrameVolume"))
        return 0.0f;
    OrvAudioTrackSlice* slice = soundFrameSliceAt(trackId, index);
    return slice ? float(slice->getVolume()) : 1.0f;
}

void OrvPaintView::animSetSoundFrameVolume(QString trackId, int index, float volume)
{
    if (!readyFor("animSetSoundFrameVolume"))
        return;
    OrvAudioTrackSlice* slice = soundFrameSliceAt(trackId, index);
    if (!slice)
        return;
    auto action = std::make_shared<NewAnimAudioActionsManager::ChangeVolumeAction>();
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        const double oldVolume = slice->getVolume();
        const double newVolume = double(volume);
        // A slider may report the value it already shows: no step for that.
        if (oldVolume == newVolume)
            return;
        action->oldVolume = oldVolume;
        action->newVolume = newVolume;
        // The copy joins the context's registry, which frees it.
        action->oldSlice = new OrvAudioTrackSlice(*slice);
        slice->setVolume(newVolume);
    }
    markModified();
    queueEvent([this, action] {
        if (NewAnimAudioActionsManager* audio = context->animAudioActions)
            audio->recordAction(action.get(), audio->actionToJson(action.get()));
    }, QStringLiteral("animSetSoundFrameVolume"), true);
}

QString OrvPaintView::animGetSoundFrameName(QString trackId, int index)
{
    if (!readyFor("animGetSoundFrameName"))
        return QString();
    OrvAudioTrackSlice* slice = soundFrameSliceAt(trackId, index);
    return slice ? slice->getAudioName() : QString();
}

void OrvPaintView::animSetSoundFrameName(QString trackId, int index, QString name)
{
    if (!readyFor("animSetSoundFrameName"))
        return;
    OrvAudioTrackSlice* slice = soundFrameSliceAt(trackId, index);
    if (!slice)
        return;
    slice->setAudioName(name);
    markModified();
}

IOrvAudioTrackSlice* OrvPaintView::animGetSoundFrameAudioSlice(QString trackId, int index)
{
    if (!readyFor("animGetSoundFrameAudioSlice"))
        return nullptr;
    return soundFrameSliceAt(trackId, index);
}

// --- Frame thumbnails ---

void OrvPaintView::animGetFrameThumb(QString trackId, int index, int w, int h)
{
    if (!readyFor("animGetFrameThumb"))
        return;
    AnimController* c = animController.get();
    if (!c)
        return;
    QImage cached;
    {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        FrameContentList* found = c->frameContentListAt(trackId, index);
        if (!context->isFrameContentListAlive(found))
            return;
        auto* list = dynamic_cast<LayersFrameContentList*>(found);
        if (!list)
            return;
        cached = list->cachedThumb;
    }
    if (!cached.isNull()) {
        if (OrvPaintCallback* h0 = host())
            h0->animUpdateFrameThumb(trackId, index, cached);
        return;
    }
    if (c->playing)
        return;
    // Requests are spread out: each waits longer than the ones still
    // outstanding and the jobs already waiting.
    const int ahead = frameThumbRequests.fetch_add(1);
    const int64_t wait = int64_t(kThumbDelayPerRequestMs) * ahead + int64_t(kThumbDelayPerJobMs) * jobCount();
    const int delayMs = int(std::clamp<int64_t>(wait, 0, kThumbDelayMaxMs));
    const QString name = QStringLiteral("animGetFrameThumb.%2.%3").arg(trackId, QString::number(index));
    delay(delayMs, [this, trackId, index, w, h, name] {
        const bool queued = queueEventUnique([this, trackId, index, w, h] {
            renderFrameThumbJob(trackId, index, w, h);
            frameThumbRequests.fetch_sub(1);
        }, name, false);
        if (!queued)
            frameThumbRequests.fetch_sub(1);
    });
}

void OrvPaintView::renderFrameThumbJob(const QString& trackId, int frameIndex, int width, int height)
{
    AnimController* c = animController.get();
    FrameContentList* found = c ? c->frameContentListAt(trackId, frameIndex) : nullptr;
    if (!context->isFrameContentListAlive(found))
        return;
    auto* list = dynamic_cast<LayersFrameContentList*>(found);
    if (!list)
        return;
    prepareFrameCompositeLayer();
    // An open tool mode of the canvas must not show in the frame's picture.
    RenderAssist* assist = getRenderAssist(context->params ? context->params->canvasKey : 0);
    const int savedMode = assist ? assist->mode : RenderAssist::ModeNormal;
    if (assist)
        assist->mode = RenderAssist::ModeNormal;
    QImage image = c->trackFrameImage(trackId, frameIndex, width, height);
    if (assist)
        assist->mode = savedMode;
    if (!image.isNull() && (image.width() > width || image.height() > height))
        image = image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        if (context->isFrameContentListAlive(list))
            list->cachedThumb = image;
    }
    if (OrvPaintCallback* h = host())
        postEvent([h, trackId, frameIndex, image] { h->animUpdateFrameThumb(trackId, frameIndex, image); });
}

// --- Play interval ---

bool OrvPaintView::animEnablePlayInterval()
{
    if (!readyFor("animEnablePlayInterval"))
        return false;
    AnimController* c = animController.get();
    return c && c->enablePlayInterval;
}

// The play interval is kept with the draft: every change of it is a change
// a save must keep.
void OrvPaintView::animSetEnablePlayInterval(bool enable)
{
    if (!readyFor("animSetEnablePlayInterval"))
        return;
    AnimController* c = animController.get();
    if (!c)
        return;
    const bool was = c->enablePlayInterval;
    const int start = c->playIntervalStartTime;
    const int end = c->playIntervalEndTime;
    c->setEnablePlayInterval(enable);
    if (c->enablePlayInterval != was || c->playIntervalStartTime != start || c->playIntervalEndTime != end)
        markModified();
}

int OrvPaintView::animPlayIntervalStartFrameIndex()
{
    if (!readyFor("animPlayIntervalStartFrameIndex"))
        return 0;
    AnimController* c = animController.get();
    return c ? c->playIntervalStartTime : -1;
}

void OrvPaintView::animSetPlayIntervalStartFrameIndex(int index)
{
    if (!readyFor("animSetPlayIntervalStartFrameIndex"))
        return;
    AnimController* c = animController.get();
    if (c && c->playIntervalStartTime != index) {
        c->playIntervalStartTime = index;
        markModified();
    }
}

int OrvPaintView::animPlayIntervalEndFrameIndex()
{
    if (!readyFor("animPlayIntervalEndFrameIndex"))
        return 0;
    AnimController* c = animController.get();
    return c ? c->playIntervalEndTime : -1;
}

void OrvPaintView::animSetPlayIntervalEndFrameIndex(int index)
{
    if (!readyFor("animSetPlayIntervalEndFrameIndex"))
        return;
    AnimController* c = animController.get();
    if (c && c->playIntervalEndTime != index) {
        c->playIntervalEndTime = index;
        markModified();
    }
}
