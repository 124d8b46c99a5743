#include "LayersFrameContentList.h"

#include "ActionFragment.h"
#include "ActionCapture.h"
#include "ActionManager.h"
#include "AnimData.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "PaintEngine.h"
#include "TimelineLink.h"
#include "Track.h"

#include <QLoggingCategory>
#include <QUuid>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcOrvAnimLayers, "orv.anim.layers")

namespace {
QString newGroupId()
{
    return QLatin1String(kFrameGroupRootName) + QUuid::createUuid().toString(QUuid::Id128);
}

OrvGLView* listGLView(PaintContext* context)
{
    return context ? dynamic_cast<OrvGLView*>(context->view) : nullptr;
}

// Keeps a frame group in the key's list of frame roots while the view
// deletes it: the layer manager detaches a parentless root only from there.
class ListedAsFrameRoot {
public:
    ListedAsFrameRoot(LayerManager* layers, int key, LayerOrGroupItem* group)
        : m_layers(layers)
        , m_key(key)
    {
        if (!m_layers)
            return;
        m_layers->getRootItem(key);
        m_previous = m_layers->frameRootLists.value(key);
        m_list = m_previous ? m_previous : &m_own;
        m_layers->frameRootLists[key] = m_list;
        if (!m_list->contains(group)) {
            m_list->append(group);
            m_added = group;
        }
    }
    ~ListedAsFrameRoot()
    {
        if (!m_layers)
            return;
        if (m_added)
            m_list->removeAll(m_added);
        if (m_previous)
            m_layers->frameRootLists[m_key] = m_previous;
        else
            m_layers->frameRootLists.remove(m_key);
    }

private:
    LayerManager* m_layers = nullptr;
    int m_key = 0;
    LayerManager::ItemList* m_previous = nullptr;
    LayerManager::ItemList* m_list = nullptr;
    LayerManager::ItemList m_own;
    LayerOrGroupItem* m_added = nullptr;
};
} // namespace

LayersFrameContentList::LayersFrameContentList(PaintContext* context, ItemList* adoptItems,
                                               const QString& rootGroupId, const QString& firstLayerId,
                                               bool isDirect, bool isTemporary, const LayerInfo* info)
    : FrameContentList(context, QString())
    , adoptItems(adoptItems)
    , rootGroupId(rootGroupId)
    , firstLayerId(firstLayerId)
    , isDirect(isDirect)
    , isTemporary(isTemporary)
    , layerInfo(info ? std::make_unique<LayerInfo>(*info) : std::make_unique<LayerInfo>())
{
}

LayersFrameContentList::~LayersFrameContentList()
{
    freeHeldActions();
    if (groupValid())
        context->unregisterLayersRoot(rootGroup->getId());
    if (context && context->timeline)
        context->timeline->unregisterFrameContentList(this);
}

bool LayersFrameContentList::groupValid() const
{
    return rootGroup && context && context->isLayerOrGroupValid(rootGroup);
}

void LayersFrameContentList::freeHeldActions()
{
    freeCapture(heldActions);
    heldActions = nullptr;
}

LayerOrGroupItem* LayersFrameContentList::getLayerOrGroup()
{
    if (!groupValid())
        return nullptr;
    rootGroup->setOpacity(context->isTrackAlive(track) ? track->alpha : 1.0f);
    return rootGroup;
}

bool LayersFrameContentList::findOrBuildGroup()
{
    LayerManager* layers = context->layerManager;
    const int key = context->canvasKey();
    if (!rootGroupId.isEmpty() && layers) {
        rootGroup = layers->getItemById(key, rootGroupId, true);
        if (!context->isLayerOrGroupValid(rootGroup))
            rootGroup = nullptr;
        if (rootGroup) {
            rootGroup->markAsRoot();
            rootGroup->setName(QLatin1String(kFrameGroupRootName));
        }
    }
    if (!rootGroup && !layerInfo->id().empty()) {
        if (OrvGLView* v = listGLView(context))
            v->restoreLayerFromInfo(layerInfo.get());
        if (layers && !rootGroupId.isEmpty()) {
            rootGroup = layers->getItemById(key, rootGroupId, true);
            if (!context->isLayerOrGroupValid(rootGroup))
                rootGroup = nullptr;
        }
    }
    if (!rootGroup) {
        // A group asked for by id (a replayed or rebuilt frame) keeps it: the
        // recorded edits name it.
        rootGroup = context->createFrameLayerItem(true, isDirect, rootGroupId.isEmpty() ? newGroupId() : rootGroupId);
        if (rootGroup) {
            rootGroup->markAsRoot();
            rootGroup->setName(QLatin1String(kFrameGroupRootName));
            context->setLayerNo(rootGroup, 0);
        }
    }
    context->detachLayerItem(rootGroup);
    if (layers && rootGroup)
        layers->setFrameRoot(key, rootGroup, false);
    return rootGroup && rootGroup->isRoot();
}

void LayersFrameContentList::fillGroup()
{
    if (adoptItems && !adoptItems->isEmpty()) {
        for (LayerOrGroupItem* item : *adoptItems)
            context->moveLayerItemToGroup(item, rootGroup);
        return;
    }
    if (!rootGroup->children.isEmpty())
        return;
    // A replay makes the group's first layer from its own record before the
    // frame is made: that layer is taken, not made a second time.
    if (!firstLayerId.isEmpty() && context->layerManager) {
        LayerOrGroupItem* made = context->layerManager->getItemById(context->canvasKey(), firstLayerId, true);
        if (context->isLayerOrGroupValid(made) && !made->isGroup() && made != rootGroup) {
            context->moveLayerItemToGroup(made, rootGroup);
            return;
        }
    }
    LayerOrGroupItem* layer = context->createFrameLayerItem(false, isDirect, firstLayerId);
    if (!context->isLayerOrGroupValid(layer))
        return;
    firstLayerId = layer->getId();
    context->setLayerNo(layer, 1);
    context->moveLayerItemToGroup(layer, rootGroup);
}

bool LayersFrameContentList::ensureLayerGroup()
{
    if (rootGroup)
        return true;
    LayerManager* layers = context->layerManager;
    OrvGLView* view = listGLView(context);
    const int key = context->canvasKey();
    if (layers)
        layers->saveAnimFrameRoot(key);
    if (view)
        view->setFrameGroupBuildState(true, isTemporary);
    // The build state and the frame root are put back on every way out, so
    // a failure leaves no edit of the view in the frame-build mode.
    const auto endBuild = [&] {
        if (view)
            view->setFrameGroupBuildState(false, false);
        if (layers)
            layers->restoreAnimFrameRoot(key);
    };
    if (!findOrBuildGroup()) {
        rootGroup = nullptr;
        endBuild();
        qCWarning(lcOrvAnimLayers) << "ensureLayerGroup: no root group for list" << id << rootGroupId;
        throw std::runtime_error("Invalid layer group");
    }
    fillGroup();
    context->registerLayersRoot(rootGroup->getId(), this);
    if (!isTemporary && !isDirect)
        context->registerItemsUnderRoot(rootGroup);
    endBuild();
    rootGroupId = rootGroup ? rootGroup->getId() : QString();
    if (!isDirect && groupValid() && rootGroup->children.isEmpty())
        rootGroup = nullptr;
    return rootGroup != nullptr;
}

void LayersFrameContentList::ensureGroupAndCapture()
{
    ActionManager* actions = context->actionManager;
    DelayGroup* captured = nullptr;
    {
        ActionCapture capture(actions);
        ensureLayerGroup(); // a throw closes and frees the capture
        captured = capture.take();
    }
    if (isTemporary) {
        freeHeldActions();
        heldActions = captured;
    } else if (rootGroup && actions) {
        actions->commitDelayGroup(captured, false);
    } else {
        freeCapture(captured);
    }
}

void LayersFrameContentList::prepareDrawable(int, bool, bool)
{
    ensureLayerGroup();
    if (!rootGroup)
        return;
    std::lock_guard<std::recursive_mutex> lock(drawableMutex);
    if (!dynamic_cast<OrvDrawable*>(drawable)) {
        if (drawable && context->isFrameDrawableAlive(drawable))
            delete drawable;
        drawable = new OrvDrawable(context, this, nullptr);
    }
}

QString LayersFrameContentList::mapActiveLayerId(LayerOrGroupItem* source, LayerOrGroupItem* copied)
{
    if (!context->isLayerOrGroupValid(source) || activeLayerId.isEmpty() || !context->layerManager)
        return QString();
    LayerOrGroupItem* item = context->layerManager->getItemById(context->canvasKey(), activeLayerId, true);
    if (!context->isLayerOrGroupValid(item))
        return QString();
    QList<int> path; // child indices from the top
    while (item != source) {
        LayerOrGroupItem* parent = item->parent ? item->parent : source;
        const int index = parent->children.indexOf(item);
        if (index < 0)
            return QString();
        path.prepend(index);
        if (parent == source)
            break;
        item = parent;
    }
    if (!copied)
        return QString();
    LayerOrGroupItem* walk = copied;
    for (int index : path) {
        if (index >= walk->children.size())
            return QString();
        walk = walk->children.at(index);
    }
    return walk->getId();
}

FrameContentList* LayersFrameContentList::copy(bool record)
{
    ensureLayerGroup();
    if (!groupValid()) {
        rootGroup = nullptr;
        return nullptr;
    }
    LayerManager* layers = context->layerManager;
    OrvGLView* view = listGLView(context);
    if (!layers || !view)
        return nullptr;
    const int key = context->canvasKey();
    LayerOrGroupItem* copied = nullptr;
    DelayGroup* captured = nullptr;
    {
        ActionCapture capture(context->actionManager);
        view->setFrameGroupBuildState(true, isTemporary);
        context->enterFrameRoot(key, rootGroup->getId());
        QMap<QString, QString> idMap;
        idMap.insert(rootGroup->getId(), newGroupId());
        copied = view->copyGroup(key, PaintEngine::currentUserId(), 0, idMap, rootGroup, false, record, false, true,
                                 OrvGLView::kTreeEditVersion);
        if (context->isLayerOrGroupValid(copied)) {
            copied->markAsRoot();
            copied->setName(QLatin1String(kFrameGroupRootName));
            context->setLayerNo(copied, 0);
            layers->cacheItem(copied);
            context->detachLayerItem(copied);
            layers->preorderTraversal(copied, [&](LayerOrGroupItem* item) {
                layers->cacheItem(item);
                layers->setItemContainer(item->getId(), copied);
                return true;
            }, false);
        } else {
            copied = nullptr;
        }
        view->setFrameGroupBuildState(false, false);
        layers->restoreAnimFrameRoot(key);
        captured = capture.take();
    }
    if (!copied) {
        freeCapture(captured);
        return nullptr;
    }
    if (context->actionManager)
        context->actionManager->commitDelayGroup(captured, false);
    else
        freeCapture(captured);
    auto* result = new LayersFrameContentList(context, nullptr, copied->getId(), QString(), false, false, nullptr);
    try {
        result->ensureGroupAndCapture();
    } catch (...) {
        delete result;
        throw;
    }
    result->isEnable = isEnable;
    result->size = size;
    result->activeIndex = activeIndex;
    result->activeLayerId = mapActiveLayerId(rootGroup, copied);
    return result;
}

void LayersFrameContentList::removeContent(bool record)
{
    ensureLayerGroup();
    if (!groupValid()) {
        rootGroup = nullptr;
        return;
    }
    const int key = context->canvasKey();
    const QString groupId = rootGroup->getId();
    context->enterFrameRoot(key, groupId);
    if (!isDirect) {
        for (LayerOrGroupItem* child : rootGroup->children)
            child->setParent(rootGroup);
        if (OrvGLView* view = listGLView(context)) {
            ListedAsFrameRoot listed(context->layerManager, key, rootGroup);
            view->deleteGroup(key, PaintEngine::currentUserId(), 0, rootGroup, nullptr, false, true, record, false,
                              false, OrvGLView::kTreeEditVersion);
        }
        context->unregisterLayersRoot(groupId);
        // rootGroup stays: the registry keeps the deleted node's shell, every
        // use tests it, and ensureLayerGroup must not build a second group
        // while undo can bring this one back.
    } else {
        if (context->layerManager)
            context->layerManager->deleteItem(rootGroup);
        rootGroup = nullptr;
        // Forgotten with its id too: the next group is a new one.
        rootGroupId.clear();
    }
    if (context->layerManager)
        context->layerManager->restoreAnimFrameRoot(key);
}

void LayersFrameContentList::toData(AnimFrameContentListData* record)
{
    FrameContentList::toData(record);
    if (!record)
        return;
    if (groupValid())
        record->set_rootgroupid(rootGroup->getId().toStdString());
    record->set_firstlayerid(firstLayerId.toStdString());
    if (!activeLayerId.isEmpty())
        record->set_activelayerid(activeLayerId.toStdString());
    record->mutable_layerinfo()->MergeFrom(*layerInfo);
}

void LayersFrameContentList::makePermanent()
{
    isTemporary = false;
    if (groupValid())
        context->registerItemsUnderRoot(rootGroup);
}

float LayersFrameContentList::layerUnits()
{
    ensureLayerGroup();
    if (!groupValid() || !context->layerManager)
        return 0;
    return context->layerManager->countLayerUnits(rootGroup);
}
