// The timeline's edits: tracks, frame content lists, empty frame positions
// and the temporary frame of an empty position. The chain arithmetic is the
// track's; this side checks liveness, keeps the registries and the
// clipboard's list slots in step and re-activates the active frame.
#include "AnimController.h"

#include "AnimData.pb.h"
#include "FrameContentList.h"
#include "FrameRender.h"
#include "LayersFrameContentList.h"
#include "OrvAudioTrackSlice.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "Track.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcOrvAnim)

namespace {


// Into [0, total] by whole periods; a slice without a length keeps the time.
double wrapAudioStart(double seconds, double total)
{
    if (!(total > 0) || !std::isfinite(seconds))
        return seconds;
    if (seconds > total)
        seconds -= std::ceil((seconds - total) / total) * total;
    if (seconds < 0)
        seconds += std::ceil(-seconds / total) * total;
    return std::clamp(seconds, 0.0, total);
}

} // namespace

FrameContentListInsertResult AnimController::insertResultOf(const FrameContentListPlacement& placed)
{
    FrameContentListInsertResult result;
    if (!placed.ok)
        return result;
    result.inserted = true;
    result.previousListId = placed.beforeFrameContentId;
    result.nextListId = placed.nextFrameContentId;
    result.nextListPreviousGap = placed.nextBeforeDistance;
    return result;
}

// --- Common removal ---

FrameContentListRemoveResult AnimController::takeFrameContentList(FrameContentList* list, bool updateActive)
{
    FrameContentListRemoveResult result;
    if (!listAlive(list) || !trackAlive(list->track))
        return result;
    auto it = frameContentListsById.find(list->id);
    if (it != frameContentListsById.end() && it.value() == list)
        frameContentListsById.erase(it);
    const FrameContentListRemoval removal = list->track->removeFrameContentList(list);
    result.removed = removal.found;
    result.previousListId = removal.beforeFrameContentId;
    result.gap = removal.beforeDistance;
    result.nextListId = removal.nextFrameContentId;
    // Dead entries stay for the purges that know what to do with them.
    for (QList<FrameContentList*>* slot : {&clipboardCopyLists, &clipboardCutLists}) {
        for (qsizetype i = slot->size() - 1; i >= 0; --i) {
            FrameContentList* entry = slot->at(i);
            if (listAlive(entry) && entry->id == list->id)
                slot->removeAt(i);
        }
    }
    if (updateActive)
        setActiveTrackAndFrame(activeTrack, activeFrameIndex, false, false);
    return result;
}

// --- Tracks ---

void AnimController::registerTrackFromData(const AnimTrackData* record)
{
    if (!record || !paintContext)
        return;
    Track* track = Track::fromData(paintContext, *record, true);
    registerTrack(track);
}

Track* AnimController::cloneTrack(Track* source, const QString& newId, bool deep)
{
    if (!trackAlive(source))
        return nullptr;
    Track* clone = source->clone(deep);
    if (!trackAlive(clone))
        return nullptr;
    if (!newId.isEmpty())
        clone->id = newId;
    clone->trackNumber = nextTrackNumber();
    registerTrack(clone);
    return clone;
}

void AnimController::reinsertTrackAfter(Track* track, const QString& afterId)
{
    if (!trackAlive(track))
        return;
    tracks.removeAll(track);
    insertTrackAfter(track, afterId);
}

void AnimController::moveTrack(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex >= tracks.size())
        return;
    Track* track = tracks.takeAt(fromIndex);
    tracks.insert(std::clamp(toIndex, 0, int(tracks.size())), track);
    if (frameRender)
        frameRender->updateOnion(false);
}

bool AnimController::deleteTrack(const QString& id)
{
    Track* track = getTrack(id);
    if (!trackAlive(track))
        return false;
    const int index = int(tracks.indexOf(track));
    tracks.removeAll(track);
    Track* next = nullptr;
    if (index >= 0 && !tracks.isEmpty())
        next = index < tracks.size() ? tracks.at(index) : tracks.at(index - 1);
    setActiveTrackAndFrame(next, activeFrameIndex, false, false);
    if (clipboardCutTrack == track)
        clipboardCutTrack = nullptr;
    if (clipboardCopyTrack == track)
        clipboardCopyTrack = nullptr;
    // The track's own id: a fallback to the default track deletes that one.
    const QString ownId = track->id;
    for (QList<FrameContentList*>* slot : {&clipboardCopyLists, &clipboardCutLists}) {
        const bool owning = slot == &clipboardCutLists;
        for (qsizetype i = slot->size() - 1; i >= 0; --i) {
            FrameContentList* entry = slot->at(i);
            const bool alive = listAlive(entry);
            if (alive && trackAlive(entry->track) && entry->track->id != ownId)
                continue;
            slot->removeAt(i);
            // A cut list is in no chain: dropped from the slot, nobody else
            // would free it.
            if (owning && alive)
                keepStray(entry);
        }
    }
    unregisterTrack(track);
    delete track;
    return true;
}

void AnimController::setTrackEnabled(const QString& id, bool enabled)
{
    Track* track = getTrack(id);
    if (trackAlive(track))
        track->isEnable = enabled;
    if (frameRender)
        frameRender->updateOnion(true);
}

void AnimController::setTrackName(const QString& id, const QString& name)
{
    Track* track = getTrack(id);
    if (trackAlive(track))
        track->title = name;
}

// --- Content lists ---

SoundFrameContentList* AnimController::getOrCreateSoundFrameContentList(const QString& listId,
                                                                        OrvAudioTrackSlice* slice,
                                                                        const QString& sliceKey, int size)
{
    if (FrameContentList* found = findFrameContentListInTracks(listId))
        return dynamic_cast<SoundFrameContentList*>(found);
    if (!paintContext)
        return nullptr;
    SoundFrameContentList* list = paintContext->createSoundFrameContentList(slice, sliceKey, frameRate, size);
    if (!listAlive(list))
        return nullptr;
    if (!listId.isEmpty())
        list->id = listId;
    registerFrameContentList(list);
    return list;
}

void AnimController::registerFrameContentListFromData(const AnimFrameContentListData* record)
{
    if (!record || !paintContext)
        return;
    // A layers list whose group can be neither found nor rebuilt is not made.
    FrameContentList* list = nullptr;
    try {
        list = paintContext->frameContentListFromData(*record);
    } catch (const std::exception& error) {
        qCWarning(lcOrvAnim) << "list record" << QString::fromStdString(record->id()) << "not made:" << error.what();
        return;
    }
    registerFrameContentList(list);
}

FrameContentList* AnimController::cloneFrameContentList(FrameContentList* source, const QString& newId, bool deep)
{
    if (!listAlive(source))
        return nullptr;
    // A sound list's copy takes its slice from audioSliceCloner through the
    // timeline link.
    FrameContentList* clone = source->copy(deep);
    if (!listAlive(clone))
        return nullptr;
    if (!newId.isEmpty())
        clone->id = newId;
    registerFrameContentList(clone);
    return clone;
}

bool AnimController::insertFrameContentListBetween(FrameContentList* list, const QString& trackId,
                                                   const QString& previousListId, const QString& nextListId, int gap)
{
    if (!listAlive(list) || gap < 0)
        return false;
    Track* track = getTrack(trackId);
    if (!trackAlive(track))
        return false;
    return track->addFrameContentList(list, previousListId, nextListId, gap);
}

void AnimController::relinkNeighbours(const QString& trackId, const QString& previousListId,
                                      const QString& nextListId, int nextGap)
{
    Track* track = getTrack(trackId);
    if (trackAlive(track))
        track->relink(previousListId, nextListId, nextGap);
}

// A removed list is on no chain and out of the id map: nobody else would
// free it. Undo may put it back, so it is kept until the timeline ends.
FrameContentListRemoveResult AnimController::removeFrameContentList(FrameContentList* list)
{
    const FrameContentListRemoveResult result = takeFrameContentList(list, true);
    if (result.removed)
        keepStray(list);
    return result;
}

void AnimController::removeFrameContentLists(const QList<FrameContentList*>& lists)
{
    for (FrameContentList* list : lists) {
        if (takeFrameContentList(list, false).removed)
            keepStray(list);
    }
    setActiveTrackAndFrame(activeTrack, activeFrameIndex, false, false);
}

FrameContentListMoveResult AnimController::moveFrameContentList(FrameContentList* list, const QString& targetTrackId,
                                                                int frameIndex)
{
    FrameContentListMoveResult result;
    if (!listAlive(list) || targetTrackId.isEmpty())
        return result;
    if (trackAlive(list->track) && list->track->id == targetTrackId
        && list->track->getFrameContentListRange(list).first == frameIndex)
        return result;
    result.removal = takeFrameContentList(list, false);
    Track* target = getTrack(targetTrackId);
    if (trackAlive(target))
        result.insertion = insertFrameContentListAt(target, frameIndex, list);
    // Undo finds the list again by its id; off every chain it is kept until
    // the timeline ends rather than lost.
    registerFrameContentList(list);
    if (!result.insertion.inserted)
        keepStray(list);
    setActiveTrackAndFrame(activeTrack, activeFrameIndex, true, false);
    result.moved = true;
    return result;
}

FrameContentListResizeResult AnimController::resizeFrameContentList(Track* track, FrameContentList* list, bool atEnd,
                                                                    int count)
{
    FrameContentListResizeResult result;
    if (!trackAlive(track) || !listAlive(list))
        return result;
    list->toData(&result.oldData);
    result.oldGap = track->getDistanceBefore(list);
    result.oldNextGap = track->getDistanceAfter(list);
    result.oldSize = list->size;
    const int oldStart = track->getFrameContentListRange(list).first;
    result.appliedCount = track->expandFrameContentList(list, atEnd, count);
    const int newStart = track->getFrameContentListRange(list).first;
    auto* sound = dynamic_cast<SoundFrameContentList*>(list);
    if (sound && sound->audioTrackSlice && oldStart >= 0 && newStart >= 0 && newStart != oldStart) {
        const double total = sound->audioTrackSlice->getAudioTotalDuration();
        if (total > 0) {
            const double moved = sound->audioStartTime + double(newStart - oldStart) / double(std::max(frameRate, 1));
            sound->audioStartTime = wrapAudioStart(moved, total);
        }
    }
    result.done = true;
    return result;
}

void AnimController::restoreFrameContentListSize(const QString& trackId, const QString& listId, int size, int gap,
                                                 int nextGap)
{
    Track* track = getTrack(trackId);
    if (trackAlive(track))
        track->restoreFrameContentList(listId, size, gap, nextGap);
}

void AnimController::setFrameContentListEnabled(FrameContentList* list, bool enabled)
{
    if (!listAlive(list))
        return;
    list->isEnable = enabled;
    if (frameRender)
        frameRender->updateOnion(true);
}

// --- Empty frame positions ---

bool AnimController::insertEmptyFrame(const QString& trackId, int frameIndex)
{
    Track* track = getTrack(trackId);
    return trackAlive(track) && track->insertEmptyFrame(frameIndex);
}

bool AnimController::insertEmptyFrames(const QString& trackId, int frameIndex, int count)
{
    Track* track = getTrack(trackId);
    return trackAlive(track) && track->insertEmptyFrames(frameIndex, count);
}

bool AnimController::deleteEmptyFrame(const QString& trackId, int frameIndex)
{
    Track* track = getTrack(trackId);
    return trackAlive(track) && track->removeEmptyFrame(frameIndex);
}

int AnimController::deleteEmptyFrames(const QString& trackId, int frameIndex, int count)
{
    Track* track = getTrack(trackId);
    return trackAlive(track) ? track->removeEmptyFrames(frameIndex, count) : -1;
}

// --- Temporary frame ---

TemporaryFrameCommitResult AnimController::commitTemporaryFrame()
{
    TemporaryFrameCommitResult result;
    if (!paintContext || !paintContext->hasTemporaryFrameContentList())
        return result;
    LayersFrameContentList* temporary = paintContext->getTemporaryFrameContentList();
    if (listAlive(temporary)) {
        auto* view = dynamic_cast<OrvGLView*>(paintContext->view);
        const float drafted = view ? view->getLayerCount(paintContext->canvasKey(), true) : 0.0f;
        if (drafted + temporary->layerUnits() > float(OrvGLView::maxLayerCount.load())) {
            qCInfo(lcOrvAnim) << "temporary frame discarded: the layer limit" << OrvGLView::maxLayerCount.load()
                              << "would be passed";
            paintContext->clearTemporaryFrameContentList();
            return result;
        }
        temporary->size = layersFrameCreateSize;
    }
    setActiveTrackAndFrame(activeTrack, activeFrameIndex, false, true);
    if (paintContext->hasTemporaryFrameContentList() || !listAlive(temporary) || !trackAlive(temporary->track))
        return result;
    const FrameContentListPlacement placed = temporary->track->getFrameContentListPlacement(temporary);
    static_cast<FrameContentListInsertResult&>(result) = insertResultOf(placed);
    result.list = placed.ok ? temporary : nullptr;
    return result;
}

void AnimController::setDragPlaying(bool on)
{
    if (dragPlaying == on)
        return;
    dragPlaying = on;
    if (frameRender)
        frameRender->updateOnion(false);
}

// --- Content that left the timeline ---

void AnimController::keepStray(FrameContentList* list)
{
    if (!listAlive(list))
        return;
    for (const auto& [kept, id] : std::as_const(strayLists)) {
        if (kept == list)
            return;
    }
    strayLists.append({list, list->id});
}

void AnimController::keepStray(Track* track)
{
    if (!trackAlive(track))
        return;
    for (const auto& [kept, id] : std::as_const(strayTracks)) {
        if (kept == track)
            return;
    }
    strayTracks.append({track, track->id});
}

void AnimController::freeStrays()
{
    // A frame group that a live list of the timeline shows is left to it.
    const auto freeGroupOf = [this](FrameContentList* list) {
        auto* layers = dynamic_cast<LayersFrameContentList*>(list);
        LayersFrameContentList* shown = layers ? paintContext->layersRoots.value(layers->rootGroupId) : nullptr;
        if (!shown || shown == layers)
            freeLayerItemsOf(list);
    };
    const auto straysT = strayTracks;
    strayTracks.clear();
    for (const auto& [track, id] : straysT) {
        if (!trackAlive(track) || track->id != id || tracks.contains(track) || track == clipboardCutTrack
            || track == clipboardCopyTrack)
            continue;
        for (FrameContentList* list : track->getFrameContentLists())
            freeGroupOf(list);
        delete track;
    }
    const auto straysL = strayLists;
    strayLists.clear();
    for (const auto& [list, id] : straysL) {
        if (!listAlive(list) || list->id != id || clipboardCutLists.contains(list) || clipboardCopyLists.contains(list))
            continue;
        // On some track's chain (undo put it back): the chain owns it.
        if (trackAlive(list->track) && list->track->getFrameContentListById(list->id) == list)
            continue;
        freeGroupOf(list);
        FrameContentList* doomed = list;
        paintContext->deleteFrameContentListSafely(doomed);
    }
}
