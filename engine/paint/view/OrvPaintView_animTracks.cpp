// The timeline slots about the draft, tracks and the active frame, the
// play-head drag flag and the view theme.
#include "OrvPaintView.h"

#include "ActionRecorders.h"
#include "AnimController.h"
#include "DraftEntity.h"
#include "FrameContentList.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "Track.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The record version the interface writes into timeline records.
constexpr int kRecordVersion = 1;

const QString kTrackNamePrefix = QStringLiteral("轨道");

} // namespace

Track* OrvPaintView::slotTrack(const QString& trackId)
{
    AnimController* c = animController.get();
    if (!c || !context)
        return nullptr;
    Track* track = c->getTrack(trackId);
    return context->isTrackAlive(track) ? track : nullptr;
}

// --- Draft and settings ---

bool OrvPaintView::isAnimDraft()
{
    // Asked before the draft is ready, so only the view's own end is tested.
    if (!isCurrentView() || closing)
        return false;
    DraftEntity* draft = context ? context->draft : nullptr;
    return draft && draft->animController && animController.get() == draft->animController.get();
}

int OrvPaintView::animGetFrameRate()
{
    if (!isCurrentView() || closing)
        return 0;
    AnimController* c = animController.get();
    return c ? c->frameRate : 0;
}

float OrvPaintView::animGetTotalSec()
{
    if (!isCurrentView() || closing)
        return 0.0f;
    AnimController* c = animController.get();
    return c ? c->totalTimeSec : 0.0f;
}

void OrvPaintView::animSetAnim(int frameRate, float totalSec)
{
    if (!readyFor("animSetAnim"))
        return;
    queueEvent([this, frameRate, totalSec] {
        AnimController* c = animController.get();
        if (!c)
            return;
        const int oldRate = c->frameRate;
        const float oldLength = c->totalTimeSec;
        c->setFrameRateAndLength(totalSec, frameRate);
        if (DraftEntity* draft = context->draft)
            draft->draftModifiedAt.exchange(QDateTime::currentMSecsSinceEpoch());
        markModified();
        const Envelope e = envelope();
        // A new rate or length is a step of the history; clips past a
        // shorter end stay where they are.
        if (c->frameRate != oldRate || c->totalTimeSec != oldLength) {
            if (ActionRecorders* rec = recorders())
                rec->addSetAnimTimingAction(e.key, e.userId, c->frameRate, c->totalTimeSec, oldRate, oldLength);
        }
        renderCanvas(nullptr, e.key);
    }, QStringLiteral("OrvPaintView::animSetAnim"), true);
}

void OrvPaintView::animUpdateSetting()
{
    if (!readyFor("animUpdateSetting"))
        return;
    animSyncOnionSkinSettings();
    queueEvent([this] { renderCanvas(nullptr, envelope().key); }, QStringLiteral("OrvPaintView::animUpdateSetting"),
               true);
}

// --- Tracks ---

void OrvPaintView::animGetTrackList(std::function<void(const QList<QString>&, bool)> callback)
{
    if (!readyFor("animGetTrackList"))
        return;
    queueEvent([this, callback] {
        QList<QString> ids;
        if (AnimController* c = animController.get()) {
            for (Track* track : std::as_const(c->tracks)) {
                if (context->isTrackAlive(track))
                    ids.append(track->id);
            }
        }
        postEvent([callback, ids] { callback(ids, false); });
    }, QStringLiteral("OrvPaintView::animGetTrackList"), true);
}

QString OrvPaintView::animGetTrackName(QString trackId)
{
    if (!readyFor("animGetTrackName"))
        return QString();
    Track* track = slotTrack(trackId);
    if (!track)
        return kTrackNamePrefix;
    return track->title.isEmpty() ? QStringLiteral("%1%2").arg(kTrackNamePrefix).arg(track->trackNumber)
                                  : track->title;
}

void OrvPaintView::animSetTrackName(QString trackId, QString name)
{
    if (!readyFor("animSetTrackName"))
        return;
    queueEvent([this, trackId, name] {
        if (Track* track = slotTrack(trackId)) {
            const Envelope e = envelope();
            OrvGLView::animSetTrackName(e.key, e.userId, track->id, name, kRecordVersion);
        }
    }, QStringLiteral("OrvPaintView::animSetTrackName"), true);
}

bool OrvPaintView::animGetTrackEnable(QString trackId)
{
    if (!readyFor("animGetTrackEnable"))
        return false;
    Track* track = slotTrack(trackId);
    return track && track->isEnable;
}

void OrvPaintView::animSetTrackEnable(QString trackId, bool enable)
{
    if (!readyFor("animSetTrackEnable"))
        return;
    queueEvent([this, trackId, enable] {
        if (Track* track = slotTrack(trackId)) {
            const Envelope e = envelope();
            OrvGLView::animSetTrackEnable(e.key, e.userId, track->id, enable, kRecordVersion);
        }
    }, QStringLiteral("OrvPaintView::animSetTrackEnable"), true);
}

int OrvPaintView::animGetTrackTagColor(QString trackId)
{
    if (!readyFor("animGetTrackTagColor"))
        return 0;
    Track* track = slotTrack(trackId);
    return track ? track->layerTagColor : 0;
}

void OrvPaintView::animSetTrackTagColor(QString trackId, int color)
{
    if (!readyFor("animSetTrackTagColor"))
        return;
    Track* track = slotTrack(trackId);
    if (!track)
        return;
    track->layerTagColor = color;
    // The colour is stored with the track: without the mark a colour set
    // alone would not reach the next save.
    markModified();
    animNotifyTrackChanged(track->id, true);
}

float OrvPaintView::animGetTrackCAlpha(QString trackId)
{
    if (!readyFor("animGetTrackCAlpha"))
        return 0.0f;
    Track* track = slotTrack(trackId);
    return track ? track->alpha : 1.0f;
}

void OrvPaintView::animSetTrackCAlpha(QString trackId, float alpha, bool submit)
{
    if (!readyFor("animSetTrackCAlpha"))
        return;
    queueEvent([this, trackId, alpha, submit] {
        Track* track = slotTrack(trackId);
        // A drag is shown at every step and recorded once, at its end, from
        // the alpha it started with.
        if (track && trackAlphaStart < 0)
            trackAlphaStart = track->alpha;
        if (track) {
            const Envelope e = envelope();
            OrvGLView::animSetTrackAlpha(e.key, e.userId, track->id, trackAlphaStart, alpha, submit);
        } else {
            renderCanvas();
        }
        if (submit)
            trackAlphaStart = -1.0f;
    }, QStringLiteral("OrvPaintView::animSetTrackCAlpha"), true);
}

void OrvPaintView::animAddTrack()
{
    if (!readyFor("animAddTrack"))
        return;
    queueEvent([this] {
        if (!animController)
            return;
        const Envelope e = envelope();
        OrvGLView::animAddTrack(e.key, e.userId, kRecordVersion);
    }, QStringLiteral("OrvPaintView::animAddTrack"), true);
}

void OrvPaintView::animDeleteTrack(QString trackId)
{
    if (!readyFor("animDeleteTrack"))
        return;
    queueEvent([this, trackId] {
        AnimController* c = animController.get();
        if (!c)
            return;
        // The refusal of the last track comes first, whatever the id.
        Track* track = slotTrack(trackId);
        const Envelope e = envelope();
        if (track || c->tracks.size() <= 1)
            OrvGLView::animDeleteTrack(e.key, e.userId, track ? track->id : trackId, 0, kRecordVersion);
    }, QStringLiteral("OrvPaintView::animDeleteTrack"), true);
}

void OrvPaintView::animCutTrack(QString trackId)
{
    if (!readyFor("animCutTrack"))
        return;
    queueEvent([this, trackId] {
        AnimController* c = animController.get();
        if (!c)
            return;
        Track* track = slotTrack(trackId);
        const Envelope e = envelope();
        if (track || c->tracks.size() <= 1)
            OrvGLView::animCutTrack(e.key, e.userId, track ? track->id : trackId, kRecordVersion);
    }, QStringLiteral("OrvPaintView::animCutTrack"), true);
}

void OrvPaintView::animCopyTrack(QString trackId)
{
    if (!readyFor("animCopyTrack"))
        return;
    queueEvent([this, trackId] {
        if (Track* track = slotTrack(trackId))
            OrvGLView::animCopyTrack(track->id);
    }, QStringLiteral("OrvPaintView::animCopyTrack"), true);
}

void OrvPaintView::animCopyAndPasteTrack(QString trackId)
{
    if (!readyFor("animCopyAndPasteTrack"))
        return;
    queueEvent([this, trackId] {
        if (Track* track = slotTrack(trackId)) {
            const Envelope e = envelope();
            OrvGLView::animCopyAndPasteTrack(e.key, e.userId, track->id, kRecordVersion);
        }
    }, QStringLiteral("OrvPaintView::animCopyAndPasteTrack"), true);
}

bool OrvPaintView::animCanPaste()
{
    if (!readyFor("animCanPaste"))
        return false;
    AnimController* c = animController.get();
    if (!c)
        return false;
    const AnimPasteContent content = c->getPasteContent();
    return !content.lists.isEmpty() || content.track != nullptr;
}

void OrvPaintView::animPasteTrackOrFrame(QString trackId, int index)
{
    if (!readyFor("animPasteTrackOrFrame"))
        return;
    queueEvent([this, trackId, index] {
        AnimController* c = animController.get();
        if (!c)
            return;
        QString target = trackId.isEmpty() ? c->getActiveTrackId() : trackId;
        if (Track* track = slotTrack(target))
            target = track->id;
        const int frame = index >= 0 ? index : c->activeFrameContentListRange().first;
        const Envelope e = envelope();
        pasteAnimContentOrTrack(e.key, e.userId, target, frame, kRecordVersion);
    }, QStringLiteral("OrvPaintView::animPasteTrackOrFrame"), true);
}

void OrvPaintView::animMoveTrack(QString trackId, int a, int b, bool c)
{
    if (!readyFor("animMoveTrack"))
        return;
    const int from = a;
    const int to = b;
    const bool end = c;
    queueEvent([this, trackId, from, to, end] {
        AnimController* timeline = animController.get();
        if (!timeline)
            return;
        // The first step opens the drag; a step that names no track at a
        // place of the timeline opens none and moves nothing.
        if (trackMoveStart < 0) {
            Track* track = slotTrack(trackId);
            if (!track || from < 0 || from >= timeline->tracks.size())
                return;
            trackMoveStart = from;
            trackMoveTrack = track;
            trackMoveFront = timeline->trackAt(from - 1);
        }
        const Envelope e = envelope();
        OrvGLView::animMoveTrack(e.key, e.userId, from, to);
        if (!end)
            return;
        const QString frontId = context->isTrackAlive(trackMoveFront) ? trackMoveFront->id : QString();
        animRecordTrackMove(e.key, e.userId, trackMoveStart, trackMoveTrack, frontId, kRecordVersion);
        trackMoveStart = -1;
        trackMoveTrack = nullptr;
        trackMoveFront = nullptr;
    }, QStringLiteral("OrvPaintView::animMoveTrack"), true);
}

void OrvPaintView::animDeleteTrackPos(QString trackId, int index)
{
    if (!readyFor("animDeleteTrackPos"))
        return;
    queueEvent([this, trackId, index] {
        // No position lies before frame 0; the track would take the first
        // gap it finds and pull its first frame below 0.
        if (index < 0)
            return;
        if (Track* track = slotTrack(trackId)) {
            const Envelope e = envelope();
            OrvGLView::animDeleteTrackPos(e.key, e.userId, track->id, index, kRecordVersion);
        }
    }, QStringLiteral("OrvPaintView::animDeleteTrackPos"), true);
}

QList<OrvAnimFrame> OrvPaintView::animGetTrackFrames(QString trackId)
{
    QList<OrvAnimFrame> frames;
    if (!readyFor("animGetTrackFrames"))
        return frames;
    Track* track = slotTrack(trackId);
    if (!track)
        return frames;
    for (FrameContentList* list : track->getFrameContentLists()) {
        if (!context->isFrameContentListAlive(list))
            continue;
        const Track::Range range = track->getFrameContentListRange(list);
        OrvAnimFrame frame;
        frame.trackId = track->id;
        frame.startFrame = range.first;
        frame.frameSpan = range.second - range.first;
        frame.isAudio = dynamic_cast<SoundFrameContentList*>(list) != nullptr;
        frame.frameContentId = list->id;
        frames.append(frame);
    }
    return frames;
}

// --- Active frame ---

void OrvPaintView::animGetActiveFrame(std::function<void(const OrvAnimFrame&)> callback)
{
    if (!readyFor("animGetActiveFrame"))
        return;
    queueEvent([this, callback] {
        OrvAnimFrame frame;
        AnimController* c = animController.get();
        Track* track = c && context->isTrackAlive(c->activeTrack) ? c->activeTrack : nullptr;
        frame.trackId = track ? track->id : QString();
        // The active frame itself, as the active-frame report gives it: the
        // host puts its head there, and a stroke lands there.
        const AnimController::Range range = c ? c->activeFrameContentListRange() : AnimController::Range(-1, -1);
        frame.startFrame = c ? std::max(0, c->activeFrameIndex) : 0;
        frame.frameSpan = range.first < 0 ? 0 : range.second - range.first;
        FrameContentList* active = track ? track->getActiveFrameContentList() : nullptr;
        const bool live = context->isFrameContentListAlive(active);
        frame.isAudio = live && dynamic_cast<SoundFrameContentList*>(active) != nullptr;
        frame.frameContentId = live ? active->id : QString();
        postEvent([callback, frame] { callback(frame); });
    }, QStringLiteral("OrvPaintView::animGetActiveFrame"), false);
}

void OrvPaintView::animSetActiveFrame(QString trackId, int index)
{
    if (!readyFor("animSetActiveFrame") || index < 0)
        return;
    queueEvent([this, trackId, index] {
        // The tool states of the frame being left end there.
        const Envelope e = envelope();
        submitOpenShape(e.key);
        endDeformSync(true, true);
        endLayerSelectionState();
        submitOpenGradient();
        liquefyEnd(nullptr, e.key, e.userId, false, true, true);
        Track* track = slotTrack(trackId);
        OrvGLView::animSetActiveFrame(index, track ? track->id : QString());
    }, QStringLiteral("OrvPaintView::animSetActiveFrame"), false);
}

// --- Playback flag and theme ---

void OrvPaintView::animSetDragPlaying(bool dragging)
{
    if (!readyFor("animSetDragPlaying"))
        return;
    if (AnimController* c = animController.get())
        c->setDragPlaying(dragging);
}

void OrvPaintView::setViewTheme(unsigned int a, unsigned int b, bool c, int d)
{
    if (!readyFor("setViewTheme"))
        return;
    const uint32_t background = a;
    const uint32_t grid = b;
    const bool checkerboard = c;
    const int gridSize = std::clamp(d, 4, 64);
    queueEvent([this, background, grid, checkerboard, gridSize] {
        PaintParams* params = context ? context->params : nullptr;
        if (!params)
            return;
        params->keepWorkspaceColors = true;
        params->workspaceColor = background;
        params->workspaceColor2 = grid;
        params->workspaceGridDp = gridSize;
        params->workspacePattern = checkerboard;
        updateView();
    }, QStringLiteral("setViewTheme"), false);
}
