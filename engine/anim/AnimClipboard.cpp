// The animation clipboard: copied lists or track are only referenced, cut
// ones are out of the timeline and owned here until a paste puts them back.
// After that paste they serve as a copy source, so the next paste duplicates.
#include "AnimController.h"

#include "FrameContentList.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "PaintContext.h"
#include "Track.h"

#include <QLoggingCategory>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcOrvAnim)

void AnimController::copyFrameContentLists(const QList<FrameContentList*>& lists)
{
    clipboardCopyTrack = nullptr;
    clipboardCutTrack = nullptr;
    clipboardCutLists.clear();
    clipboardCopyLists = lists;
}

Track* AnimController::copyTrack(const QString& id)
{
    clipboardCopyLists.clear();
    clipboardCutLists.clear();
    clipboardCutTrack = nullptr;
    clipboardCopyTrack = getTrack(id);
    return clipboardCopyTrack;
}

FrameContentListCutResult AnimController::cutFrameContentLists(const QList<FrameContentList*>& lists)
{
    clearClipboard();
    FrameContentListCutResult result;
    for (FrameContentList* list : lists) {
        const bool alive = listAlive(list);
        Track* owner = alive ? list->track : nullptr;
        result.removals.append(takeFrameContentList(list, false));
        // The list remembers where it came from; its id stays findable.
        if (alive && listAlive(list)) {
            list->track = owner;
            registerFrameContentList(list);
        }
    }
    clipboardCutLists = lists;
    setActiveTrackAndFrame(activeTrack, activeFrameIndex, false, false);
    result.done = true;
    return result;
}

void AnimController::cutTrack(const QString& id)
{
    Track* track = getTrack(id);
    if (!trackAlive(track))
        return;
    clearClipboard();
    registerTrack(track);
    const int index = int(tracks.indexOf(track));
    tracks.removeAll(track);
    clipboardCutTrack = track;
    if (track == activeTrack) {
        Track* next = tracks.isEmpty() ? nullptr : tracks.at(std::min(int(tracks.size()) - 1, std::max(index, 0)));
        setActiveTrackAndFrame(next, activeFrameIndex, false, false);
    }
}

bool AnimController::hasCutContent() const
{
    return clipboardCutTrack != nullptr || !clipboardCutLists.isEmpty();
}

AnimPasteContent AnimController::getPasteContent() const
{
    AnimPasteContent content;
    content.fromCopy = !clipboardCopyLists.isEmpty() || clipboardCopyTrack != nullptr;
    content.lists = clipboardCopyLists.isEmpty() ? clipboardCutLists : clipboardCopyLists;
    content.track = clipboardCopyTrack ? clipboardCopyTrack : clipboardCutTrack;
    return content;
}

bool AnimController::isPlaced(FrameContentList* list) const
{
    if (!listAlive(list) || !trackAlive(list->track) || !tracks.contains(list->track))
        return false;
    return list->track->getFrameContentListById(list->id) != nullptr;
}

FrameContentListInsertResult AnimController::pasteFrameContentLists(const QList<FrameContentList*>& lists,
                                                                    const QString& trackId, int frameIndex)
{
    QList<FrameContentList*> pending;
    for (FrameContentList* list : lists) {
        if (!isPlaced(list))
            pending.append(list);
    }
    Track* target = getTrack(trackId);
    if (pending.isEmpty() || !trackAlive(target))
        return {};
    return insertResultOf(target->insertFrameContentLists(frameIndex, pending));
}

void AnimController::pasteTrack(Track* track, const QString& afterId)
{
    if (trackAlive(track) && !tracks.contains(track))
        insertTrackAfter(track, afterId);
}

void AnimController::promotePasteContent()
{
    if (clipboardCutTrack) {
        clipboardCopyTrack = clipboardCutTrack;
        clipboardCutTrack = nullptr;
    }
    if (!clipboardCutLists.isEmpty()) {
        clipboardCopyLists = clipboardCutLists;
        clipboardCutLists.clear();
    }
}

void AnimController::clearCutContent()
{
    // Undo normally put the content back first; what it did not is kept
    // until the timeline ends instead of being lost.
    for (FrameContentList* list : std::as_const(clipboardCutLists))
        keepStray(list);
    keepStray(clipboardCutTrack);
    clipboardCutLists.clear();
    clipboardCutTrack = nullptr;
}

void AnimController::holdAsCutContent(const QList<FrameContentList*>& lists)
{
    for (FrameContentList* list : lists)
        clipboardCopyLists.removeAll(list);
    clipboardCutLists = lists;
}

void AnimController::clearClipboard()
{
    clearCutContent();
    clipboardCopyLists.clear();
    clipboardCopyTrack = nullptr;
}

bool AnimController::isPastedFromClipboard(const QList<QString>& listIds, bool copySlot) const
{
    const QList<FrameContentList*>& slot = copySlot ? clipboardCopyLists : clipboardCutLists;
    const QList<FrameContentList*>& other = copySlot ? clipboardCutLists : clipboardCopyLists;
    if (!other.isEmpty())
        return false;
    for (FrameContentList* entry : slot) {
        if (listAlive(entry) && listIds.contains(entry->id))
            return true;
    }
    return false;
}

bool AnimController::isPastedTrackFromClipboard(const QString& trackId, bool copySlot) const
{
    Track* slot = copySlot ? clipboardCopyTrack : clipboardCutTrack;
    Track* other = copySlot ? clipboardCutTrack : clipboardCopyTrack;
    if (trackAlive(other))
        return false;
    return trackAlive(slot) && slot->id == trackId;
}

bool AnimController::listHoldsLayer(LayerOrGroupItem* root, const QString& layerId) const
{
    if (!paintContext || layerId.isEmpty() || !paintContext->isLayerOrGroupValid(root))
        return false;
    if (root->getId() == layerId)
        return true;
    LayerManager* manager = paintContext->layerManager;
    if (!manager)
        return false;
    for (LayerOrGroupItem* item : manager->getItemsFromItem(root)) {
        if (paintContext->isLayerOrGroupValid(item) && item->getId() == layerId)
            return true;
    }
    return false;
}

bool AnimController::isLayerInCutContent(const QString& layerId) const
{
    QList<FrameContentList*> lists = clipboardCutLists;
    if (trackAlive(clipboardCutTrack))
        lists += clipboardCutTrack->getFrameContentLists();
    for (FrameContentList* list : std::as_const(lists)) {
        auto* layers = listAlive(list) ? dynamic_cast<LayersFrameContentList*>(list) : nullptr;
        if (layers && listHoldsLayer(layers->rootGroup, layerId))
            return true;
    }
    return false;
}

void AnimController::discardPasteContentReferencingLayer(const QString& layerId)
{
    if (layerId.isEmpty())
        return;
    const auto unsafe = [&](FrameContentList* list) {
        if (!listAlive(list))
            return true;
        auto* layers = dynamic_cast<LayersFrameContentList*>(list);
        if (!layers)
            return false;
        return !paintContext->isLayerOrGroupValid(layers->rootGroup) || listHoldsLayer(layers->rootGroup, layerId);
    };
    const auto unsafeTrack = [&](Track* track) {
        if (!track)
            return false;
        if (!trackAlive(track))
            return true;
        const QList<FrameContentList*> lists = track->getFrameContentLists();
        return std::any_of(lists.begin(), lists.end(), unsafe);
    };
    const bool referenced = std::any_of(clipboardCutLists.begin(), clipboardCutLists.end(), unsafe)
        || std::any_of(clipboardCopyLists.begin(), clipboardCopyLists.end(), unsafe)
        || unsafeTrack(clipboardCutTrack) || unsafeTrack(clipboardCopyTrack);
    if (!referenced)
        return;
    qCWarning(lcOrvAnim).noquote() << "[AnimPaste] discard clipboard before deleting referenced layer" << layerId;
    clearClipboard();
}
