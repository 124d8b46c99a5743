// Adding, creating, deleting, detaching and moving nodes.
#include "LayerManager.h"

#include "DrawModel.pb.h"

#include "AnimFrameLink.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerIds.h"
#include "LayerItemRegistry.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "PaintContextLinks.h"
#include "CommonHelpers.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcOrvLayers, "orv.layers")

namespace {

bool isStackMember(int clipType) { return clipType == LayerInfo::MASK_BOTTOM || clipType == LayerInfo::MASK_MIDDLE; }
} // namespace

LayerCanvasState LayerManager::currentState() const
{
    return canvasState ? canvasState() : LayerCanvasState();
}

void LayerManager::insertChild(LayerOrGroupItem* parent, LayerOrGroupItem* item, int index)
{
    const int size = parent->children.size();
    const int at = index == -1 ? size : std::clamp(index, 0, size);
    parent->children.insert(at, item);
}

void LayerManager::placeAsContainer(LayerOrGroupItem* item, LayerOrGroupItem* parent)
{
    if (isValid(parent))
        parent->children.removeAll(item);
    const QString id = item->getId();
    if (orv::layers::isFrameRootId(id)) {
        item->markAsRoot();
        item->setName(orv::layers::FrameRootPrefix);
    }
    containerOf.insert(id, id);
}

LayerOrGroupItem* LayerManager::addItem(int key, LayerOrGroupItem* parent, LayerGroup* group, Layer* layer,
                                        int index)
{
    if (!group && !layer)
        return nullptr;
    const QString id = QString::fromStdString(layer ? layer->info.id() : group->info.id());
    bool isContainer = false;
    LayerOrGroupItem* container = nullptr;
    if (restoreFinished) {
        const QString containerId = containerOf[id];
        isContainer = containerId == id || orv::layers::isFrameRootId(id);
        if (!isContainer) {
            container = findCachedItem(containerId);
            if (!parent)
                parent = container;
        }
    }
    if (!restoreIdsChecked && isValid(getItemById(key, id, true))) {
        qCWarning(lcOrvLayers) << "addItem refused a second node with id" << id;
        return nullptr;
    }
    const bool asContainer = isContainer || orv::layers::isFrameRootId(id);
    if (!asContainer && !parent)
        parent = getRootItem(key);
    // In frame mode a key may have no frame root (or a deleted one) to hold the node.
    if (!asContainer && !isValid(parent)) {
        qCWarning(lcOrvLayers) << "addItem refused: no live parent for" << id << "in key" << key;
        return nullptr;
    }
    LayerOrGroupItem* item = layer ? LayerOrGroupItem::createForLayer(context, layer)
                                   : LayerOrGroupItem::createForGroup(context, group);
    if (asContainer) {
        placeAsContainer(item, parent);
        container = item;
    } else {
        item->setParent(parent);
        insertChild(parent, item, index);
    }
    if (group && !layer) {
        Layer* record = Layer::createBare(context);
        record->setLayerInfo(group->info);
        item->setLayer(record);
    }
    if (!container)
        container = containerRoots.value(key);
    setItemContainer(id, container);
    cacheItem(item);
    return item;
}

LayerGroup* LayerManager::newGroupData(LayerOrGroupItem* parent, const QString& id, bool groupNormal, bool withMask)
{
    auto* group = new LayerGroup(context, withMask);
    if (isValid(parent) && parent->isGroup())
        group->info.set_parentid(parent->getId().toStdString());
    if (!id.isEmpty())
        group->info.set_id(id.toStdString());
    group->info.set_blendmodel(groupNormal ? LayerInfo::GROUP_NORMAL : LayerInfo::NORMAL);
    group->info.set_isexpanded(true);
    return group;
}

LayerOrGroupItem* LayerManager::createGroup(const NewGroupParams& p)
{
    LayerGroup* group = newGroupData(p.parent, p.id, p.groupNormal, p.withMask);
    const LayerCanvasState state = currentState();
    group->resizeMask(state.width, state.height);
    LayerOrGroupItem* item = addItem(p.key, p.parent, group, nullptr, p.index);
    if (!item) {
        delete group;
        return nullptr;
    }
    if (p.joinClip)
        applyGroupClipRule(item, p.groupNormal, false);
    if (orv::layers::isFrameRootId(p.id)) {
        item->markAsRoot();
        item->setName(orv::layers::FrameRootPrefix);
    }
    return item;
}

LayerOrGroupItem* LayerManager::createGroupFromInfo(int key, LayerOrGroupItem* parent, int index,
                                                    const LayerInfo& info, bool keepClip)
{
    if (!orv::layers::isKnownLayerId(QString::fromStdString(info.id()))) {
        qCWarning(lcOrvLayers) << "group record with an unknown id form refused";
        return nullptr;
    }
    LayerGroup* group = LayerGroup::createFromInfo(context, info);
    LayerOrGroupItem* item = addItem(key, parent, group, nullptr, index);
    if (!item) {
        delete group;
        return nullptr;
    }
    const LayerCanvasState state = currentState();
    group->resizeMask(state.width, state.height);
    if (!keepClip)
        applyGroupClipRule(item, false, true);
    return item;
}

Layer* LayerManager::newLayer(int key, LayerOrGroupItem* parent, const QString& id, bool withMask)
{
    Layer* layer = Layer::create(context, withMask);
    const LayerCanvasState state = currentState();
    layer->resize(state.width, state.height, RGBA8);
    layer->info.set_mpkey(key);
    if (!id.isEmpty())
        layer->setId(id);
    if (isValid(parent) && parent->isGroup())
        layer->info.set_parentid(parent->getId().toStdString());
    return layer;
}

LayerOrGroupItem* LayerManager::createLayer(const NewLayerParams& p)
{
    if (LayerOrGroupItem* existing = getItemById(p.key, p.id, true); isValid(existing))
        return existing;
    Layer* layer = Layer::create(context, p.withMask);
    const LayerCanvasState state = currentState();
    if (!layer->resize(state.width, state.height, RGBA8)) {
        qCWarning(lcOrvLayers) << "createLayer: canvas allocation failed" << state.width << state.height;
        delete layer;
        return nullptr;
    }
    layer->info.set_mpkey(p.key);
    if (!p.id.isEmpty())
        layer->setId(p.id);
    LayerOrGroupItem* item = addItem(p.key, p.parent, nullptr, layer, p.index);
    if (!item) {
        delete layer;
        return nullptr;
    }
    applyLayerClipRule(item, p.joinGroups);
    return item;
}

LayerOrGroupItem* LayerManager::createLayerFromInfo(const LayerInfo& info, LayerOrGroupItem* parent)
{
    if (!orv::layers::isKnownLayerId(QString::fromStdString(info.id()))) {
        qCWarning(lcOrvLayers) << "layer record with an unknown id form refused";
        return nullptr;
    }
    Layer* layer = Layer::createFromInfo(context, info);
    const LayerCanvasState state = currentState();
    if (!layer->resize(state.width, state.height, RGBA8)) {
        qCWarning(lcOrvLayers) << "createLayerFromInfo: canvas allocation failed";
        delete layer;
        return nullptr;
    }
    layer->setBlendMode(info.blendmodel());
    layer->info.set_mpkey(info.mpkey());
    LayerOrGroupItem* item = addItem(info.mpkey(), parent, nullptr, layer, -1);
    if (!item)
        delete layer;
    return item;
}

Layer* LayerManager::makeRecordLayer(LayerOrGroupItem* item)
{
    if (!isValid(item))
        return nullptr;
    Layer* record = Layer::createBare(context);
    record->setLayerInfo(item->getLayerInfo());
    return record;
}

void LayerManager::applyGroupClipRule(LayerOrGroupItem* item, bool groupNormal, bool breakOnly)
{
    LayerOrGroupItem* below = getItemBelow(item);
    if (!below || !isStackMember(below->getClipMask()))
        return;
    if (breakOnly ? !below->isLayer() : !(below->isLayer() || groupNormal))
        return;
    const int stack = below->getClipMaskGroupId();
    if (groupNormal && !breakOnly) {
        item->setClipMaskType(LayerInfo::MASK_MIDDLE);
        item->setClipMaskGroupId(stack);
        return;
    }
    if (below->getClipMask() == LayerInfo::MASK_BOTTOM) {
        below->setClipMaskType(0);
        below->setClipMaskGroupId(0);
    } else {
        below->setClipMaskType(LayerInfo::MASK_TOP);
    }
    for (LayerOrGroupItem* above = getItemAbove(item); above && above->isLayer()
         && above->getClipMaskGroupId() == stack; above = getItemAbove(above)) {
        above->setClipMaskType(0);
        above->setClipMaskGroupId(0);
    }
}

void LayerManager::applyLayerClipRule(LayerOrGroupItem* item, bool joinGroups)
{
    LayerOrGroupItem* below = getItemBelow(item);
    if (!below || !(below->isLayer() || joinGroups) || !isStackMember(below->getClipMask()))
        return;
    item->setClipMaskType(LayerInfo::MASK_MIDDLE);
    item->setClipMaskGroupId(below->getClipMaskGroupId());
}

bool LayerManager::isOnRenderThread() const
{
    return context->view && context->view->renderThreadId() == currentThreadId();
}

void LayerManager::deleteListNow(const ItemList& items)
{
    for (LayerOrGroupItem* item : items) {
        if (!isValid(item))
            continue;
        uncacheItem(item);
        LayerItemRegistry::deleteLayerItem(context, item);
    }
    getActiveItem(currentState().canvasKey);
}

void LayerManager::deleteNow(LayerOrGroupItem* item)
{
    if (!isValid(item))
        return;
    ItemList all = getItemsFromItem(item);
    all.removeAll(item);
    all.append(item);
    deleteListNow(all);
}

void LayerManager::deferDelete(const QStringList& ids, bool asList)
{
    if (!context->view)
        return;
    context->view->queueEvent([this, ids, asList] {
        ItemList found;
        for (const QString& id : ids) {
            if (LayerOrGroupItem* item = id.isEmpty() ? nullptr : LayerItemRegistry::findLiveItemById(context, id))
                found.append(item);
        }
        if (!asList && !found.isEmpty())
            deleteNow(found.first());
        else if (asList && !found.isEmpty())
            deleteListNow(found);
    }, QStringLiteral("LayerManager::deleteItem"), true);
}

bool LayerManager::canDeleteNow() const
{
    // Without a view no render thread would ever run a deferred delete, and
    // the nodes would stay registered after the maps forget them.
    return !context->view || isOnRenderThread();
}

void LayerManager::deleteItem(LayerOrGroupItem* item)
{
    if (canDeleteNow()) {
        deleteNow(item);
        return;
    }
    deferDelete({item ? item->getId() : QString()}, false);
}

void LayerManager::deleteItem(const ItemList& items)
{
    if (canDeleteNow()) {
        deleteListNow(items);
        return;
    }
    QStringList ids;
    for (LayerOrGroupItem* item : items) {
        if (item)
            ids.append(item->getId());
    }
    deferDelete(ids, true);
}

bool LayerManager::detachItem(int key, LayerOrGroupItem* item)
{
    if (!isValid(item))
        return false;
    bool removed = false;
    if (item->parent) {
        removed = item->parent->children.removeAll(item) > 0;
    } else if (rootItems.contains(key)) {
        ItemList* frameRoots = frameRootLists.value(key);
        if (item == rootItems.value(key)) {
            if (frameRoots)
                removed = frameRoots->removeAll(item) > 0;
            rootItems[key] = nullptr;
        } else if (item->isRoot()) {
            // A frame group that is not shown now hangs in no tree: there is
            // nothing to take it out of. Undo and redo delete such groups.
            if (frameRoots)
                frameRoots->removeAll(item);
            removed = true;
        } else if (LayerOrGroupItem* root = rootItems.value(key); isValid(root)) {
            removed = root->children.removeAll(item) > 0;
        }
    }
    uncacheItem(item);
    return removed;
}

bool LayerManager::moveItem(LayerOrGroupItem* item, LayerOrGroupItem* target, int index)
{
    if (!isValid(item) || !isValid(target) || item->isRoot())
        return false;
    for (LayerOrGroupItem* p = target; p; p = p->parent) {
        if (p == item) {
            qCWarning(lcOrvLayers) << "moveItem refused: target lies inside the moved node";
            return false;
        }
    }
    if (isValid(item->parent))
        item->parent->children.removeAll(item);
    item->setParent(target);
    insertChild(target, item, index);
    return true;
}

void LayerManager::fixParentSub(LayerOrGroupItem* item)
{
    if (!isValid(item))
        return;
    LayerOrGroupItem* parent = isValid(item->parent) ? item->parent : nullptr;
    if (parent && parent->children.contains(item))
        return;
    ItemList holders;
    preorderTraversal(currentState().canvasKey, [&](int, LayerOrGroupItem* node) {
        if (node->children.contains(item))
            holders.append(node);
        return true;
    }, true);
    if (parent) {
        holders.removeAll(parent);
        parent->children.append(item);
    } else if (!holders.isEmpty()) {
        item->setParent(holders.takeFirst());
    }
    for (LayerOrGroupItem* holder : holders)
        holder->children.removeAll(item);
}
