// Sound frames of the timeline: the view's audio slices as the controller's
// sound contents see them (find, delete, copy), the wave cache, placing a
// new sound frame and splitting one in two, each with its undo records.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AnimController.h"
#include "AnimEditResults.h"
#include "AudioPlayer.h"
#include "DraftEntity.h"
#include "FrameContentList.h"
#include "NewAnimAudioActionsManager.h"
#include "OrvAudioTrackSlice.h"
#include "PaintContext.h"
#include "Track.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcOrvView)

namespace {

using AudioActions = NewAnimAudioActionsManager;

// A split closer than this to either end of a slice only realigns its times.
// The margin is a float constant widened to double.
const double kSoundSplitMargin = double(0.05f);

// Files action as an undo step of the context's audio records; the caller
// keeps the action.
void soundFramesRecordAudio(PaintContext* context, AudioActions::AnimAudioBaseAction* action)
{
    AudioActions* actions = context ? context->animAudioActions : nullptr;
    if (!actions || !action)
        return;
    actions->recordAction(action, actions->actionToJson(action));
}

} // namespace

int OrvGLView::animNextSliceIndex()
{
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    int highest = -1;
    for (OrvAudioTrackSlice* slice : std::as_const(context->audioSlices))
        highest = std::max(highest, slice ? slice->getIndex() : -1);
    return highest + 1;
}

void OrvGLView::animAddSliceWave(const QString& key, IOrvAudioWave* wave)
{
    if (!context || !wave)
        return;
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    context->sliceWaves[key].append(wave);
}

QList<IOrvAudioWave*> OrvGLView::animGetSliceWaves(const QString& key)
{
    if (!context)
        return {};
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    // Asking leaves an entry behind, as a decode would fill it.
    return context->sliceWaves[key];
}

OrvAudioTrackSlice* OrvGLView::animFindAudioSlice(const QString& uid)
{
    if (!context)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    for (OrvAudioTrackSlice* slice : std::as_const(context->audioSlices)) {
        if (slice && slice->getUid() == uid)
            return slice;
    }
    return nullptr;
}

bool OrvGLView::animDeleteAudioSlice(OrvAudioTrackSlice* slice, bool record)
{
    if (!context || !slice)
        return false;
    bool removed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        context->pendingAudioSlices.removeOne(slice);
        removed = context->audioSlices.removeOne(slice);
    }
    // A slice that was not in the list leaves nothing for undo to bring back;
    // a record would add it on undo. The slice object stays in the registry.
    if (record && removed) {
        AudioActions::DeleteAction action;
        action.oldSlice = new OrvAudioTrackSlice(*slice);
        soundFramesRecordAudio(context, &action);
    }
    return removed;
}

OrvAudioTrackSlice* OrvGLView::animCopyAudioSlice(OrvAudioTrackSlice* source)
{
    if (!context || !source)
        return nullptr;
    OrvAudioTrackSlice* copy = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
        // The copy joins the context's registry as it is made.
        copy = source->copyTo(animNextSliceIndex(), 0.0);
        if (!copy)
            return nullptr;
        context->audioSlices.append(copy);
        copy->setAdded(true);
    }
    AudioActions::CopyAction action;
    action.oldSlice = source;
    action.newSlice = copy;
    soundFramesRecordAudio(context, &action);
    return copy;
}

void OrvGLView::animRemoveAudioSlice(OrvAudioTrackSlice* slice, bool remove)
{
    if (!context || !slice)
        return;
    std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
    if (slice->isAdded() || remove)
        context->pendingAudioSlices.removeOne(slice);
    if (remove)
        context->audioSlices.removeOne(slice);
}

SoundFrameContentList* OrvGLView::animCreateSoundFrameContent(int key, int userId, int frameIndex,
                                                              const QString& contentId, OrvAudioTrackSlice* slice,
                                                              int span, Track* track, int ver)
{
    AnimController* c = animController.get();
    ActionRecorders* rec = recorders();
    if (!c || !rec || !slice || !context->isTrackAlive(track))
        return nullptr;
    SoundFrameContentList* list = c->getOrCreateSoundFrameContentList(contentId, slice, slice->getUid(), span);
    if (!context->isFrameContentListAlive(list))
        return nullptr;
    // The size actually made: a redo rebuilds the same frame even when the
    // slice's length differs by then.
    rec->addCreateFrameContentListAction(key, userId, list->size, QString(), QString(), slice->getUid(), list->id,
                                         ver);
    const FrameContentListInsertResult placed = c->insertFrameContentListAt(track, frameIndex, list);
    if (!placed)
        return nullptr;
    rec->addAddFrameContentListAction(key, userId, frameIndex, track->id, list->id, placed, ver);
    return list;
}

FrameContentList* OrvGLView::animAddSoundFrame(int key, int userId, int frameIndex, const QString& trackId,
                                               const QString& contentId, OrvAudioTrackSlice* slice, int ver)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    if (!c || !actions || !slice)
        return nullptr;
    Track* track = animTrackOrActive(trackId);
    if (!track)
        return nullptr;
    actions->beginCompose(key);
    SoundFrameContentList* list = animCreateSoundFrameContent(key, userId, frameIndex, contentId, slice, 0, track, ver);
    if (!context->isFrameContentListAlive(list)) {
        // Whatever was filed is closed as its own step; the slice's audio
        // record stays a step of its own.
        actions->endFailedCompose(key, userId, ComposeActionType::AddNewAnimFrame);
        return nullptr;
    }
    // The slice's audio record, filed just before the opening, joins the
    // step: one undo removes the slice and its frame.
    actions->endCompose(key, userId, ComposeActionType::AddNewAnimFrame, 1, true);
    const AnimController::Range range = c->getFrameContentListRange(list);
    if (range.first != 0 && range.second != 0)
        c->setActiveTrackAndFrame(track, range.first, true, false);
    animFinishEdit(key);
    animNotifyTrackChanged(track->id, false);
    return list;
}

bool OrvGLView::animSeparateSoundFrame(int key, int userId, FrameContentList* content, int splitFrame)
{
    AnimController* c = animController.get();
    ActionManager* actions = context ? context->actionManager : nullptr;
    ActionRecorders* rec = recorders();
    if (!c || !actions || !rec || !context->draft || !context->draft->isAnimDraft)
        return false;
    if (!context->isFrameContentListAlive(content) || !context->isTrackAlive(content->track))
        return false;
    auto* sound = dynamic_cast<SoundFrameContentList*>(content);
    OrvAudioTrackSlice* s = sound ? sound->audioTrackSlice : nullptr;
    if (!s)
        return false;
    Track* track = content->track;
    const AnimController::Range range = c->getFrameContentListRange(content);
    const int start = range.first;
    const int end = range.second;
    if ((start == 0 && end == 0) || start < 0)
        return false;
    actions->beginCompose(key);
    const double fps = c->frameRate > 0 ? double(c->frameRate) : 1.0;
    // The slice follows its frame: where it lies and how long it is.
    s->setStartTime(start / fps);
    s->setAudioStartTime(sound->audioStartTime);
    s->setDuration((end - start) / fps);
    const double startTime = start / fps;
    const double duration = (end - start) / fps;
    const double t = splitFrame / fps;
    OrvAudioTrackSlice* n = nullptr;
    if (t > startTime + kSoundSplitMargin && t < startTime + duration - kSoundSplitMargin) {
        AudioActions::ClipAction clip;
        clip.oldSlice = s;
        clip.oldDuration = duration;
        clip.oldStartTime = startTime;
        clip.oldAudioStartTime = sound->audioStartTime;
        {
            std::lock_guard<std::recursive_mutex> lock(context->audioMutex);
            n = s->splitAt(animNextSliceIndex(), t);
            if (n)
                context->audioSlices.append(n);
        }
        if (n) {
            clip.newSlice = n;
            clip.newDuration = n->getDuration();
            clip.newStartTime = n->getStartTime();
            clip.newAudioStartTime = n->getAudioStartTime();
            s->setDuration(duration - n->getDuration());
            clip.oldDurationClipped = duration - n->getDuration();
            soundFramesRecordAudio(context, &clip);
        }
    }
    bool split = false;
    if (n) {
        const FrameContentListResizeResult shortened = c->resizeFrameContentList(track, content, true,
                                                                                 splitFrame - end);
        if (shortened && shortened.appliedCount != 0) {
            rec->addExpandFrameContentListAction(key, userId, track->id, content->id, 1, splitFrame - end,
                                                 shortened, 0);
            const int span = std::abs(shortened.appliedCount);
            split = animCreateSoundFrameContent(key, userId, splitFrame, QString(), n, span, track, 0) != nullptr;
        }
        if (!split)
            qCWarning(lcOrvView) << "animSeparateSoundFrame: second sound frame not placed" << content->id
                                 << splitFrame;
    }
    // Closed whatever happened, so that later edits do not join this step;
    // with nothing filed no step is made.
    actions->endFailedCompose(key, userId, ComposeActionType::SeperateSoundFrameAction);
    markModified();
    renderCanvas(nullptr, key);
    animNotifyTrackChanged(track->id, false);
    return split;
}

AudioPlayer* OrvGLView::audioPlayer()
{
    std::lock_guard<std::mutex> lock(audioPlayerMutex);
    if (!pcmPlayer)
        pcmPlayer.reset(new AudioPlayer());
    return pcmPlayer.get();
}

void OrvGLView::AudioPlayerDeleter::operator()(AudioPlayer* player) const { delete player; }
