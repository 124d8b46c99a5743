// The paint context's part of the animation model: the live sets, the
// creation of frame content lists, the temporary drawing list, the root map
// and the layer-tree helpers of the frame groups.
#include "PaintContext.h"

#include "DraftEntity.h"
#include "PaintParams.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AnimData.pb.h"
#include "FrameContentList.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvAudioTrackSlice.h"
#include "OrvGLView.h"
#include "PaintEngine.h"
#include "Track.h"

#include <cmath>

namespace {
OrvGLView* contextGLView(PaintContext* context)
{
    return dynamic_cast<OrvGLView*>(context->view);
}

} // namespace

int PaintContext::canvasKey() const
{
    return params ? params->canvasKey : 0;
}

// --- Liveness ---

bool PaintContext::isFrameContentListAlive(const FrameContentList* list)
{
    if (!list)
        return false;
    std::lock_guard<std::recursive_mutex> lock(liveMutex);
    return liveFrameContentLists.count(const_cast<FrameContentList*>(list)) > 0;
}

bool PaintContext::isTrackAlive(const Track* track)
{
    if (!track)
        return false;
    std::lock_guard<std::recursive_mutex> lock(liveMutex);
    return liveTracks.count(const_cast<Track*>(track)) > 0;
}

bool PaintContext::isFrameDrawableAlive(const FrameDrawable* drawable)
{
    if (!drawable)
        return false;
    std::lock_guard<std::recursive_mutex> lock(liveMutex);
    return liveFrameDrawables.count(const_cast<FrameDrawable*>(drawable)) > 0;
}

void PaintContext::deleteFrameContentListSafely(FrameContentList*& list)
{
    {
        std::lock_guard<std::recursive_mutex> lock(liveMutex);
        if (list && liveFrameContentLists.count(list))
            delete list;
    }
    list = nullptr;
}

bool PaintContext::isLayerOrGroupValid(const LayerOrGroupItem* item)
{
    return item && LayerItemRegistry::isLayerOrGroupValid(this, item);
}

// --- Creation ---

SoundFrameContentList* PaintContext::createSoundFrameContentList(OrvAudioTrackSlice* slice,
                                                                 const QString& audioSliceId, int fps, int size)
{
    // Read before the new list binds the slice: from then on the slice
    // answers the list's values.
    const double audioStart = slice ? slice->getAudioStartTime() : 0.0;
    if (size <= 0) {
        const double duration = slice ? slice->getDuration() : 0.0;
        size = std::max(1, int(std::trunc(duration * fps)));
    }
    auto* list = new SoundFrameContentList(this, slice);
    list->size = size;
    list->audioStartTime = audioStart;
    list->audioSliceId = audioSliceId;
    return list;
}

LayersFrameContentList* PaintContext::createLayersFrameContentList(QList<LayerOrGroupItem*>* adoptItems, int size,
                                                                   const QString& rootGroupId,
                                                                   const QString& firstLayerId, bool isDirect,
                                                                   bool isTemporary)
{
    if (isDirect || isTemporary) {
        // A draft repair replays its recorded edits; groups made outside them
        // would not be in the rebuilt draft.
        OrvGLView* v = contextGLView(this);
        const bool repairing = (draft && draft->repairing) || (v && v->draftRepairing);
        if (repairing && v && v->replayPlaying.load())
            return nullptr;
    }
    auto* list = new LayersFrameContentList(this, adoptItems, rootGroupId, firstLayerId, isDirect, isTemporary,
                                            nullptr);
    try {
        list->ensureGroupAndCapture();
    } catch (...) {
        delete list;
        throw;
    }
    list->size = size;
    return list;
}

SoundFrameContentList* PaintContext::soundFrameContentListFromData(const AnimFrameContentListData& record)
{
    const QString sliceId = QString::fromStdString(record.audiosliceid());
    if (sliceId.isEmpty())
        return nullptr;
    auto* list = new SoundFrameContentList(this, nullptr);
    list->audioSliceId = sliceId;
    list->audioStartTime = record.audiostarttime();
    list->id = QString::fromStdString(record.id());
    list->size = record.size();
    list->activeIndex = record.activeindex();
    return list;
}

FrameContentList* PaintContext::frameContentListFromData(const AnimFrameContentListData& record)
{
    FrameContentList* list = nullptr;
    const QString sliceId = QString::fromStdString(record.audiosliceid());
    if (!sliceId.isEmpty()) {
        OrvAudioTrackSlice* slice = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(audioMutex);
            for (OrvAudioTrackSlice* candidate : audioSliceRegistry) {
                if (candidate && candidate->getUid() == sliceId)
                    slice = candidate;
            }
        }
        auto* sound = new SoundFrameContentList(this, slice);
        sound->audioSliceId = sliceId;
        sound->audioStartTime = record.audiostarttime();
        list = sound;
    } else {
        const LayerInfo info = record.has_layerinfo() ? record.layerinfo() : LayerInfo();
        auto* layers = new LayersFrameContentList(this, nullptr, QString::fromStdString(record.rootgroupid()),
                                                  QString::fromStdString(record.firstlayerid()), false, false,
                                                  &info);
        try {
            layers->ensureGroupAndCapture();
        } catch (...) {
            delete layers;
            throw;
        }
        layers->activeLayerId = QString::fromStdString(record.activelayerid());
        list = layers;
    }
    if (!record.id().empty())
        list->id = QString::fromStdString(record.id());
    list->size = record.size();
    list->activeIndex = record.activeindex();
    return list;
}

// --- The temporary drawing list and the root map ---

bool PaintContext::hasTemporaryFrameContentList()
{
    return temporaryFrameContentList != nullptr;
}

LayersFrameContentList* PaintContext::getTemporaryFrameContentList()
{
    return temporaryFrameContentList;
}

void PaintContext::clearTemporaryFrameContentList()
{
    if (actionManager) {
        // The fragments stay in the context's live set until it goes.
        for (DelayGroup* group : actionManager->delayGroups)
            delete group;
        actionManager->delayGroups.clear();
    }
    if (!temporaryFrameContentList)
        return;
    if (isFrameContentListAlive(temporaryFrameContentList))
        temporaryFrameContentList->removeContent(false);
    deleteFrameContentListSafely(temporaryFrameContentList);
}

void PaintContext::registerLayersRoot(const QString& rootId, LayersFrameContentList* list)
{
    if (!rootId.isEmpty() && isFrameContentListAlive(list))
        layersRoots.insert(rootId, list);
}

void PaintContext::unregisterLayersRoot(const QString& rootId)
{
    if (!rootId.isEmpty())
        layersRoots.remove(rootId);
}

// --- Layer-tree helpers ---

void PaintContext::detachLayerItem(LayerOrGroupItem* item)
{
    if (!isLayerOrGroupValid(item))
        return;
    LayerOrGroupItem* parent = item->parent;
    if (!parent && layerManager)
        parent = layerManager->getRootItem(canvasKey());
    if (isLayerOrGroupValid(parent) && parent != item)
        parent->children.removeOne(item);
    item->setParent(nullptr);
}

bool PaintContext::isInSubtree(LayerOrGroupItem* target, LayerOrGroupItem* root,
                               std::set<LayerOrGroupItem*>& visited)
{
    if (!isLayerOrGroupValid(target) || !isLayerOrGroupValid(root))
        return false;
    if (root == target)
        return true;
    if (root->isLayer() || !visited.insert(root).second)
        return false;
    for (LayerOrGroupItem* child : root->children) {
        if (isInSubtree(target, child, visited))
            return true;
    }
    return false;
}

bool PaintContext::isVoidLayerMove(LayerOrGroupItem* item, LayerOrGroupItem* group)
{
    if (!group || group == item)
        return true;
    for (LayerOrGroupItem* p = item ? item->parent : nullptr; p; p = p->parent) {
        if (p == group)
            return true;
    }
    if (!isLayerOrGroupValid(item) || item->isLayer())
        return false;
    std::set<LayerOrGroupItem*> visited;
    return isInSubtree(group, item, visited);
}

void PaintContext::moveLayerItemToGroup(LayerOrGroupItem* item, LayerOrGroupItem* group)
{
    if (!isLayerOrGroupValid(item) || !isLayerOrGroupValid(group) || isVoidLayerMove(item, group))
        return;
    detachLayerItem(item);
    item->setParent(group);
    if (!group->children.contains(item))
        group->children.append(item);
}

LayerOrGroupItem* PaintContext::createFrameLayerItem(bool isGroup, bool direct, const QString& id)
{
    if (!layerManager)
        return nullptr;
    const int key = canvasKey();
    LayerOrGroupItem* item = nullptr;
    if (direct) {
        if (isGroup) {
            item = LayerOrGroupItem::createForGroup(this, layerManager->newGroupData(nullptr, id, true, false));
        } else {
            item = LayerOrGroupItem::createForLayer(this, layerManager->newLayer(key, nullptr, id, false));
        }
        layerManager->cacheItem(item);
    } else {
        OrvGLView* v = contextGLView(this);
        if (!v)
            return nullptr;
        const int userId = PaintEngine::currentUserId();
        if (isGroup) {
            item = v->addGroup(key, userId, 0, id, false, false, true);
        } else {
            item = v->addLayer(key, userId, 0, id, false, OrvGLView::kTreeEditVersion, false, true);
            layerManager->cacheItem(item);
        }
    }
    if (!isLayerOrGroupValid(item))
        return nullptr;
    detachLayerItem(item);
    return item;
}

void PaintContext::registerItemsUnderRoot(LayerOrGroupItem* root)
{
    if (!isLayerOrGroupValid(root) || !layerManager)
        return;
    for (LayerOrGroupItem* item : layerManager->flattenSubItems(root, true))
        layerManager->setItemContainer(item->getId(), root);
}

void PaintContext::setLayerNo(LayerOrGroupItem* item, int number)
{
    if (!isLayerOrGroupValid(item) || !item->isLayer() || !item->layer)
        return;
    item->layer->info.set_layerno(number);
}

void PaintContext::enterFrameRoot(int key, const QString& groupId)
{
    if (!layerManager)
        return;
    layerManager->saveAnimFrameRoot(key);
    // Our own edits of the frame group pass checkLock false, so no lock
    // flag is raised here.
    layerManager->getItemById(key, groupId, true);
}
