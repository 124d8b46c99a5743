#include "Track.h"

#include "AnimData.pb.h"
#include "FrameContentList.h"
#include "LayersFrameContentList.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "PaintEngine.h"
#include "TimelineLink.h"

#include <QLoggingCategory>
#include <QUuid>

#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcOrvTrack, "orv.anim.track")

Track::Track(PaintContext* context, const QString& id)
    : context(context)
    , id(id.isEmpty() ? QUuid::createUuid().toString(QUuid::Id128) : id)
{
    if (context) {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        context->liveTracks.insert(this);
    }
}

Track::~Track()
{
    FrameContentListNode* node = head;
    head = nullptr;
    activeNode = nullptr;
    while (node) {
        FrameContentListNode* next = node->next;
        if (context)
            context->deleteFrameContentListSafely(node->list);
        delete node;
        node = next;
    }
    freeRetired();
    if (context && context->timeline)
        context->timeline->unregisterTrack(this);
    if (context) {
        std::lock_guard<std::recursive_mutex> lock(context->liveMutex);
        context->liveTracks.erase(this);
    }
}

// --- Chain helpers ---

bool Track::isAlive(FrameContentList* list) const
{
    return context && context->isFrameContentListAlive(list);
}

template <typename Match>
Track::Found Track::findNode(Match match) const
{
    int end = 0;
    for (FrameContentListNode* node = head; node; node = node->next) {
        if (!isAlive(node->list))
            return {};
        const int start = end + node->distanceBefore;
        end = start + node->list->size;
        if (match(node, start, end))
            return {node, start};
    }
    return {};
}

Track::Found Track::nodeAt(int frameIndex) const
{
    return findNode([frameIndex](FrameContentListNode*, int start, int end) {
        return start <= frameIndex && frameIndex < end;
    });
}

Track::Found Track::nodeOfId(const QString& listId) const
{
    if (listId.isEmpty())
        return {};
    return findNode([&listId](FrameContentListNode* node, int, int) { return node->list->id == listId; });
}

Track::Found Track::nodeOfList(FrameContentList* list) const
{
    if (!isAlive(list))
        return {};
    return findNode([list](FrameContentListNode* node, int, int) { return node->list == list; });
}

Track::Found Track::insertionPoint(int frameIndex) const
{
    FrameContentListNode* previous = nullptr;
    int previousEnd = 0;
    for (FrameContentListNode* node = head; node; node = node->next) {
        if (!isAlive(node->list))
            break;
        const int start = previousEnd + node->distanceBefore;
        const int end = start + node->list->size;
        if (frameIndex <= start)
            return {previous, previousEnd};
        if (frameIndex < end)
            return {node, end};
        previous = node;
        previousEnd = end;
    }
    return {previous, previousEnd};
}

Track::Found Track::firstEndingAfter(int limit) const
{
    return findNode([limit](FrameContentListNode*, int, int end) { return end > limit; });
}

void Track::setDistance(FrameContentListNode* node, int value)
{
    node->previousDistanceBefore = node->distanceBefore;
    node->distanceBefore = value;
}

void Track::insertAfter(FrameContentListNode* after, FrameContentListNode* node, int gap)
{
    node->distanceBefore = gap;
    node->prev = after;
    node->next = after->next;
    after->next = node;
    if (FrameContentListNode* following = node->next) {
        following->prev = node;
        setDistance(following, std::max(0, following->distanceBefore - node->list->size - gap));
    }
}

void Track::insertFirst(FrameContentListNode* node, int gap)
{
    node->distanceBefore = std::max(0, gap);
    node->prev = nullptr;
    node->next = head;
    if (head) {
        head->prev = node;
        setDistance(head, std::max(0, head->distanceBefore - node->list->size - node->distanceBefore));
    }
    head = node;
}

void Track::unlink(FrameContentListNode* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else if (head == node)
        head = node->next;
    if (node->next) {
        node->next->prev = node->prev;
        const int size = isAlive(node->list) ? node->list->size : 0;
        setDistance(node->next, node->next->distanceBefore + size + node->distanceBefore);
    }
    node->prev = nullptr;
    node->next = nullptr;
    retire(node);
}

FrameContentListNode* Track::makeNode(FrameContentList* list, int distanceBefore)
{
    auto* node = new FrameContentListNode;
    node->context = context;
    node->list = list;
    node->distanceBefore = distanceBefore;
    return node;
}

void Track::appendNode(FrameContentListNode*& tail, FrameContentListNode* node)
{
    node->prev = tail;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

void Track::retire(FrameContentListNode* node)
{
    // Freed once activeNode can no longer point at it.
    if (node && !unlinked.contains(node))
        unlinked.append(node);
}

void Track::freeRetired()
{
    for (FrameContentListNode* node : unlinked) {
        if (node != activeNode)
            delete node;
    }
    unlinked.clear();
    if (activeNode) {
        bool onChain = false;
        for (FrameContentListNode* node = head; node && !onChain; node = node->next)
            onChain = node == activeNode;
        if (!onChain)
            unlinked.append(activeNode);
    }
}

void Track::refreshLastFrameIndex()
{
    int end = 0;
    for (FrameContentListNode* node = head; node; node = node->next) {
        if (!isAlive(node->list))
            break;
        end += node->distanceBefore + node->list->size;
    }
    lastFrameIndex = end - 1;
}

FrameContentListPlacement Track::placementOf(FrameContentListNode* node, FrameContentList* list) const
{
    FrameContentListPlacement result;
    result.ok = node != nullptr;
    result.list = list;
    if (!node)
        return result;
    if (node->prev && isAlive(node->prev->list))
        result.beforeFrameContentId = node->prev->list->id;
    if (node->next) {
        if (isAlive(node->next->list))
            result.nextFrameContentId = node->next->list->id;
        result.nextBeforeDistance = node->next->previousDistanceBefore;
    }
    return result;
}

// --- Editing ---

FrameContentListPlacement Track::insertFrameContentList(int frameIndex, FrameContentList* list)
{
    FrameContentListPlacement refused;
    if (!isAlive(list)) {
        refused.nextBeforeDistance = 1;
        return refused;
    }
    if (!accepts(list))
        return refused;
    FrameContentListNode* node = makeNode(list, 0);
    const Found point = insertionPoint(frameIndex);
    if (point.node)
        insertAfter(point.node, node, std::max(0, frameIndex - point.start));
    else
        insertFirst(node, frameIndex);
    list->track = this;
    refreshLastFrameIndex();
    return placementOf(node, list);
}

FrameContentListPlacement Track::insertFrameContentLists(int frameIndex, const QList<FrameContentList*>& lists)
{
    FrameContentListPlacement refused;
    refused.nextBeforeDistance = 1;
    if (lists.isEmpty())
        return refused;
    for (FrameContentList* list : lists) {
        if (!isAlive(list) || !accepts(list))
            return refused;
    }
    FrameContentList* first = lists.first();
    const int firstSize = first->size;
    int total = 0;
    for (FrameContentList* list : lists)
        total += list->size;
    first->size = total;
    const FrameContentListPlacement placed = insertFrameContentList(frameIndex, first);
    first->size = firstSize;
    const Found firstNode = nodeOfList(first);
    FrameContentListNode* previous = firstNode.node;
    if (!placed.ok || !previous) {
        refreshLastFrameIndex();
        return refused;
    }
    FrameContentListNode* following = previous->next;
    const int gapAfterBlock = following ? following->distanceBefore : 0;
    const int gapBeforePaste = following ? following->previousDistanceBefore : 0;
    for (int i = 1; i < lists.size(); ++i) {
        FrameContentListNode* node = makeNode(lists.at(i), 0);
        insertAfter(previous, node, 0);
        lists.at(i)->track = this;
        previous = node;
    }
    if (following) {
        following->distanceBefore = gapAfterBlock;
        following->previousDistanceBefore = gapBeforePaste;
    }
    refreshLastFrameIndex();
    FrameContentListPlacement result = placed;
    result.nextBeforeDistance = gapBeforePaste;
    return result;
}

bool Track::addFrameContentList(FrameContentList* list, const QString& beforeFrameContentId,
                                const QString& nextFrameContentId, int distanceBefore)
{
    if (!isAlive(list) || !accepts(list))
        return false;
    const Found before = nodeOfId(beforeFrameContentId);
    // A named neighbour that is not on the chain would leave the node
    // unreachable: the undo record no longer describes this track.
    if (!beforeFrameContentId.isEmpty() && !before.node)
        return false;
    const Found next = nodeOfId(nextFrameContentId);
    list->track = this;
    const int nextStart = next.node ? next.start : 0;
    FrameContentListNode* node = makeNode(list, distanceBefore);
    node->prev = before.node;
    node->next = next.node;
    if (before.node)
        before.node->next = node;
    else
        head = node;
    if (next.node) {
        next.node->prev = node;
        const Found placed = nodeOfList(list);
        const int end = placed.node ? placed.start + list->size : -1;
        setDistance(next.node, nextStart - end);
    }
    refreshLastFrameIndex();
    return true;
}

FrameContentListRemoval Track::removeFrameContentList(FrameContentList* list)
{
    FrameContentListRemoval result;
    if (!isAlive(list))
        return result;
    const Found found = head ? nodeOfList(list) : Found{};
    if (found.node) {
        FrameContentListNode* node = found.node;
        result.found = true;
        result.beforeDistance = node->distanceBefore;
        if (node->prev && isAlive(node->prev->list))
            result.beforeFrameContentId = node->prev->list->id;
        if (node->next && isAlive(node->next->list))
            result.nextFrameContentId = node->next->list->id;
        unlink(node);
    }
    list->track = nullptr;
    refreshLastFrameIndex();
    return result;
}

void Track::relink(const QString& beforeFrameContentId, const QString& nextFrameContentId, int distanceBefore)
{
    const Found before = nodeOfId(beforeFrameContentId);
    const Found next = nodeOfId(nextFrameContentId);
    FrameContentListNode* dropped = before.node ? before.node->next : head;
    if (before.node)
        before.node->next = next.node;
    else
        head = next.node;
    if (next.node) {
        next.node->prev = before.node;
        setDistance(next.node, distanceBefore);
    }
    // The nodes that were between the two leave the chain.
    while (dropped && dropped != next.node) {
        FrameContentListNode* following = dropped->next;
        if (isAlive(dropped->list) && dropped->list->track == this)
            dropped->list->track = nullptr;
        dropped->prev = nullptr;
        dropped->next = nullptr;
        retire(dropped);
        dropped = following;
    }
    refreshLastFrameIndex();
}

void Track::restoreFrameContentList(const QString& listId, int size, int distanceBefore, int nextDistanceBefore)
{
    const Found found = nodeOfId(listId);
    if (!found.node)
        return;
    found.node->list->size = size;
    setDistance(found.node, distanceBefore);
    if (found.node->next)
        setDistance(found.node->next, nextDistanceBefore);
    refreshLastFrameIndex();
}

// The single-frame edits name the empty frame itself, so no index below 0
// is one; the chain would otherwise take the first gap it meets (or pull
// the first list below frame 0).
bool Track::insertEmptyFrame(int frameIndex)
{
    if (frameIndex < 0)
        return false;
    const Found found = firstEndingAfter(frameIndex);
    if (!found.node || found.start < frameIndex)
        return false;
    setDistance(found.node, found.node->distanceBefore + 1);
    refreshLastFrameIndex();
    return true;
}

// The runs of frames open or close after the frame given: -1 is the place
// before frame 0 (where undoing a run closed at frame 0 reopens it), and
// nothing lies before that.
bool Track::insertEmptyFrames(int frameIndex, int count)
{
    if (frameIndex < -1 || count <= 0)
        return false;
    const Found found = firstEndingAfter(frameIndex + 1);
    if (!found.node || found.start < frameIndex)
        return false;
    setDistance(found.node, found.node->distanceBefore + count);
    refreshLastFrameIndex();
    return true;
}

bool Track::removeEmptyFrame(int frameIndex)
{
    if (frameIndex < 0)
        return false;
    const Found found = firstEndingAfter(frameIndex);
    if (!found.node || found.start <= frameIndex)
        return false;
    setDistance(found.node, found.node->distanceBefore - 1);
    refreshLastFrameIndex();
    return true;
}

int Track::removeEmptyFrames(int frameIndex, int count)
{
    if (frameIndex < -1 || count <= 0)
        return -1;
    const Found found = firstEndingAfter(frameIndex + 1);
    if (!found.node || found.start <= frameIndex || found.node->distanceBefore < count)
        return -1;
    setDistance(found.node, found.node->distanceBefore - count);
    refreshLastFrameIndex();
    return found.start - count;
}

int Track::expandFrameContentList(FrameContentList* list, bool atEnd, int count)
{
    if (count == 0 || !head)
        return 0;
    const Found found = nodeOfList(list);
    if (!found.node)
        return 0;
    FrameContentListNode* node = found.node;
    FrameContentListNode* following = node->next;
    const int room = atEnd ? (following ? following->distanceBefore : INT_MAX) : node->distanceBefore;
    const int applied = std::max(std::min(room, count), 1 - list->size);
    if (applied == 0)
        return 0;
    list->expand(atEnd, applied);
    if (!atEnd)
        setDistance(node, node->distanceBefore - applied);
    else if (following)
        setDistance(following, following->distanceBefore - applied);
    refreshLastFrameIndex();
    return applied;
}

void Track::removeAllContent(bool record)
{
    for (FrameContentList* list : getFrameContentLists())
        list->removeContent(record);
    lastFrameIndex = -1;
}

FrameContentList* Track::setActiveFrame(int frameIndex, bool hint, bool commitTemporary)
{
    const auto activate = [&]() -> FrameContentList* {
        const Found found = nodeAt(frameIndex);
        if (!found.node)
            return nullptr;
        found.node->list->activeIndex = frameIndex - found.start;
        activeNode = found.node;
        freeRetired();
        return found.node->list;
    };
    if (FrameContentList* list = activate())
        return list;
    // An empty position: the node of the frame before is no longer active,
    // even when no drawing list can be had for this one.
    activeNode = nullptr;
    if (context && context->hasTemporaryFrameContentList()) {
        LayersFrameContentList* temporary = context->getTemporaryFrameContentList();
        if (commitTemporary && isAlive(temporary)) {
            FrameDrawable* drawable = temporary->getDrawable(0, hint, false);
            if (drawable && drawable->hasContent()) {
                temporary->makePermanent();
                if (insertFrameContentList(frameIndex, temporary).ok)
                    context->temporaryFrameContentList = nullptr;
                else
                    temporary->isTemporary = true;
            }
        }
        if (FrameContentList* list = activate())
            return list;
    } else if (context) {
        context->temporaryFrameContentList
            = context->createLayersFrameContentList(nullptr, 1, QString(), QString(), false, true);
    }
    activeNode = nullptr;
    freeRetired();
    return context ? context->getTemporaryFrameContentList() : nullptr;
}

void Track::setAlpha(float value)
{
    if (value == alpha && !std::isnan(value) && !std::isnan(alpha))
        return;
    alpha = value;
    for (FrameContentList* list : getFrameContentLists()) {
        if (dynamic_cast<LayersFrameContentList*>(list))
            list->touch();
    }
}

// --- Queries ---

QList<FrameContentList*> Track::getFrameContentLists() const
{
    QList<FrameContentList*> lists;
    for (FrameContentListNode* node = head; node; node = node->next) {
        if (!isAlive(node->list))
            break;
        lists.append(node->list);
    }
    return lists;
}

FrameContentList* Track::getFrameContentListAt(int frameIndex) const
{
    const Found found = nodeAt(frameIndex);
    return found.node ? found.node->list : nullptr;
}

FrameContentList* Track::getFrameContentListById(const QString& listId) const
{
    const Found found = nodeOfId(listId);
    return found.node ? found.node->list : nullptr;
}

Track::Range Track::getFrameContentListRange(FrameContentList* list) const
{
    const Found found = nodeOfList(list);
    if (!found.node)
        return {-1, -1};
    return {found.start, found.start + list->size};
}

int Track::getStartIndex(FrameContentList* list) const
{
    const Found found = nodeOfList(list);
    return found.node ? found.start : 0;
}

int Track::getDistanceBefore(FrameContentList* list) const
{
    const Found found = nodeOfList(list);
    return found.node ? found.node->distanceBefore : 0;
}

int Track::getDistanceAfter(FrameContentList* list) const
{
    const Found found = nodeOfList(list);
    return found.node && found.node->next ? found.node->next->distanceBefore : 0;
}

FrameContentList* Track::getActiveFrameContentList() const
{
    return activeNode && isAlive(activeNode->list) ? activeNode->list : nullptr;
}

Track::Range Track::getActiveFrameContentListRange() const
{
    FrameContentList* list = getActiveFrameContentList();
    return list ? getFrameContentListRange(list) : Range{-1, -1};
}

FrameDrawable* Track::getDrawableAt(int frameIndex, bool useTemporary, bool hint)
{
    const Found found = nodeAt(frameIndex);
    if (found.node)
        return found.node->list->getDrawable(frameIndex - found.start, hint, false);
    if (!hint && useTemporary && context) {
        LayersFrameContentList* temporary = context->getTemporaryFrameContentList();
        if (isAlive(temporary))
            return temporary->getDrawable(0, false, false);
    }
    return nullptr;
}

void* Track::getAuxiliaryAt(int frameIndex)
{
    const Found found = nodeAt(frameIndex);
    return found.node ? found.node->list->getAuxiliary(frameIndex - found.start, frameIndex) : nullptr;
}

FrameContentListPlacement Track::getFrameContentListPlacement(FrameContentList* list)
{
    FrameContentListPlacement result;
    result.list = list;
    if (!isAlive(list))
        return result;
    Track* owner = list->track;
    if (!context->isTrackAlive(owner))
        return result;
    const Found found = owner->nodeOfList(list);
    return owner->placementOf(found.node, list);
}

OnionFrameContentLists Track::getOnionFrameContentLists(int frameIndex, int beforeCount, int afterCount, bool loop)
{
    OnionFrameContentLists result;
    FrameContentListNode* last = nullptr;
    for (FrameContentListNode* node = head; node; node = node->next)
        last = node;

    // The centre: the covering node, or a placeholder for the empty position.
    FrameContentListNode* centre = nodeAt(frameIndex).node;
    std::unique_ptr<FakeFrameContentList> fakeList;
    FrameContentListNode placeholder;
    if (!centre) {
        fakeList = std::make_unique<FakeFrameContentList>(context, QString());
        placeholder.context = context;
        placeholder.list = fakeList.get();
        // Between the node before the gap (the last one past the end) and
        // the node after it.
        placeholder.prev = insertionPoint(frameIndex).node;
        placeholder.next = placeholder.prev ? placeholder.prev->next : head;
        centre = &placeholder;
    }

    struct Side {
        FrameContentListNode* cursor = nullptr;
        bool wrapped = false;
        bool stopped = false;
        int wanted = 0;
        int taken = 0;
    };
    Side earlier{centre, false, beforeCount <= 0, beforeCount, 0};
    Side later{centre, false, afterCount <= 0, afterCount, 0};
    QList<FrameContentListNode*> collected;

    const auto usable = [&](FrameContentListNode* node) {
        return isAlive(node->list) && dynamic_cast<LayersFrameContentList*>(node->list) != nullptr;
    };
    // Walks one side until it adds a node; false when it stops instead.
    const auto step = [&](Side& side, bool backwards) {
        for (;;) {
            FrameContentListNode* next = backwards ? side.cursor->prev : side.cursor->next;
            if (!next) {
                if (!loop || side.wrapped || !head) {
                    side.stopped = true;
                    return false;
                }
                side.wrapped = true;
                next = backwards ? last : head;
            }
            side.cursor = next;
            if (!usable(next))
                continue;
            if (backwards)
                collected.prepend(next);
            else
                collected.append(next);
            ++side.taken;
            if (side.taken >= side.wanted)
                side.stopped = true;
            return true;
        }
    };
    bool met = false;
    while (!met && !(earlier.stopped && later.stopped)) {
        if (!earlier.stopped && step(earlier, true) && later.taken > 0 && collected.size() > 1
            && collected.first() == collected.last()) {
            collected.removeFirst();
            --earlier.taken;
            met = true;
            break;
        }
        if (!later.stopped && step(later, false) && earlier.taken > 0 && collected.size() > 1
            && collected.first() == collected.last()) {
            collected.removeLast();
            met = true;
            break;
        }
    }
    int before = earlier.taken;
    if (!collected.isEmpty() && collected.first() == centre) {
        collected.removeFirst();
        --before;
    } else if (!collected.isEmpty() && collected.last() == centre) {
        collected.removeLast();
    }
    for (FrameContentListNode* node : collected)
        result.lists.append(node->list);
    result.beforeCount = std::max(0, before);
    return result;
}

// --- Records ---

void Track::toData(AnimTrackData* record)
{
    if (!record)
        return;
    record->set_id(id.toStdString());
    record->set_key(context ? context->canvasKey() : 0);
    record->set_userid(PaintEngine::currentUserId());
    record->set_tracknumber(trackNumber);
    record->set_title(title.toStdString());
    record->set_layertagcolor(layerTagColor);
    record->set_isenable(isEnable);
    record->set_alpha(alpha);
    bool activeOnChain = false;
    for (FrameContentListNode* node = head; node; node = node->next) {
        if (!isAlive(node->list))
            break;
        AnimFrameContentListNodeData* entry = record->add_framecontentlistnodes();
        entry->set_distancebefore(node->distanceBefore);
        node->list->toData(entry->mutable_framecontentlistdata());
        activeOnChain = activeOnChain || node == activeNode;
    }
    if (activeOnChain)
        record->set_activeframecontentlistid(activeNode->list->id.toStdString());
}

Track* Track::fromData(PaintContext* context, const AnimTrackData& record, bool registerRoots)
{
    auto* track = new NormalTrack(context, QString());
    if (!record.id().empty())
        track->id = QString::fromStdString(record.id());
    track->title = QString::fromStdString(record.title());
    track->trackNumber = record.tracknumber();
    track->layerTagColor = record.layertagcolor();
    track->isEnable = record.isenable();
    track->alpha = record.alpha();
    const QString activeId = QString::fromStdString(record.activeframecontentlistid());
    FrameContentListNode* tail = nullptr;
    for (const AnimFrameContentListNodeData& entry : record.framecontentlistnodes()) {
        const AnimFrameContentListData& data = entry.has_framecontentlistdata() ? entry.framecontentlistdata()
                                                                                 : AnimFrameContentListData();
        FrameContentList* list = nullptr;
        try {
            list = context ? context->frameContentListFromData(data) : nullptr;
        } catch (const std::exception& error) {
            qCWarning(lcOrvTrack) << "Track::fromData: list" << QString::fromStdString(data.id()) << "of track"
                                  << track->id << "not made:" << error.what();
            list = nullptr;
        }
        if (!track->isAlive(list)) {
            qCWarning(lcOrvTrack) << "Track::fromData: entry" << QString::fromStdString(data.id()) << "of track"
                                  << track->id << "dropped";
            if (context)
                context->deleteFrameContentListSafely(list);
            continue;
        }
        FrameContentListNode* node = track->makeNode(list, entry.distancebefore());
        list->track = track;
        if (!activeId.isEmpty() && list->id == activeId)
            track->activeNode = node;
        track->appendNode(tail, node);
        if (registerRoots) {
            auto* layers = dynamic_cast<LayersFrameContentList*>(list);
            if (layers && context->isLayerOrGroupValid(layers->rootGroup))
                context->registerLayersRoot(layers->rootGroupId, layers);
        }
    }
    track->refreshLastFrameIndex();
    return track;
}

QList<SoundFrameContentList*> Track::soundFrameContentListsFromData(
    PaintContext* context, const google::protobuf::RepeatedPtrField<AnimFrameContentListNodeData>& nodes)
{
    QList<SoundFrameContentList*> lists;
    if (!context)
        return lists;
    for (const AnimFrameContentListNodeData& entry : nodes) {
        if (entry.framecontentlistdata().audiosliceid().empty())
            continue;
        if (SoundFrameContentList* list = context->soundFrameContentListFromData(entry.framecontentlistdata()))
            lists.append(list);
    }
    return lists;
}

// --- NormalTrack ---

NormalTrack::NormalTrack(PaintContext* context, const QString& id)
    : Track(context, id)
{
}

bool NormalTrack::accepts(FrameContentList* list)
{
    if (!isAlive(list))
        return false;
    return dynamic_cast<LayersFrameContentList*>(list) || dynamic_cast<SoundFrameContentList*>(list)
        || dynamic_cast<PicFrameContentList*>(list) || dynamic_cast<TextFrameContentList*>(list);
}

Track* NormalTrack::clone(bool record)
{
    auto* copy = new NormalTrack(context, QString());
    copy->isEnable = isEnable;
    copy->layerTagColor = layerTagColor;
    FrameContentListNode* tail = nullptr;
    for (FrameContentListNode* node = head; node; node = node->next) {
        if (!isAlive(node->list))
            break;
        FrameContentList* listCopy = node->list->copy(record);
        if (!isAlive(listCopy))
            break;
        listCopy->track = copy;
        copy->appendNode(tail, copy->makeNode(listCopy, node->distanceBefore));
    }
    copy->refreshLastFrameIndex();
    return copy;
}
