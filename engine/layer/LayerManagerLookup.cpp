// Traversal, roots, the active node and lookup by id.
#include "LayerManager.h"

#include "AnimFrameLink.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"

bool LayerManager::isValid(const LayerOrGroupItem* item) const
{
    return LayerItemRegistry::isLayerOrGroupValid(context, item);
}

bool LayerManager::isLayerOrGroup(LayerOrGroupItem* item)
{
    return item->isLayer() || item->isGroup();
}

bool LayerManager::offered(LayerOrGroupItem* item, bool includeRoot)
{
    return includeRoot || (!item->isRoot() && isLayerOrGroup(item));
}

bool LayerManager::preorderVisit(int key, LayerOrGroupItem* item, const KeyVisit& visit, bool includeRoot)
{
    if (!isValid(item))
        return true;
    if (offered(item, includeRoot) && !visit(key, item))
        return false;
    // Copied after the visit: a visit may change the node's children.
    const ItemList children = item->children;
    for (LayerOrGroupItem* child : children) {
        if (!preorderVisit(key, child, visit, includeRoot))
            return false;
    }
    return true;
}

bool LayerManager::postorderVisit(int key, LayerOrGroupItem* item, const KeyVisit& visit, bool includeRoot)
{
    if (!isValid(item))
        return true;
    const ItemList children = item->children;
    for (int i = children.size() - 1; i >= 0; --i) {
        if (!postorderVisit(key, children[i], visit, includeRoot))
            return false;
    }
    return !offered(item, includeRoot) || visit(key, item);
}

void LayerManager::preorderTraversal(int key, const KeyVisit& visit, bool includeRoot)
{
    const QList<int> keys = key == -1 ? rootItems.keys() : QList<int>{key};
    for (int k : keys) {
        if (!preorderVisit(k, rootItems.value(k), visit, includeRoot))
            return;
    }
}

void LayerManager::preorderTraversal(LayerOrGroupItem* item, const ItemVisit& visit, bool includeRoot)
{
    preorderVisit(0, item, [&](int, LayerOrGroupItem* node) { return visit(node); }, includeRoot);
}

void LayerManager::postorderTraversal(int key, const KeyVisit& visit, bool includeRoot)
{
    const QList<int> keys = key == -1 ? rootItems.keys() : QList<int>{key};
    for (int k : keys) {
        if (!postorderVisit(k, rootItems.value(k), visit, includeRoot))
            return;
    }
}

LayerOrGroupItem* LayerManager::getRootItem(int key)
{
    if (frameMode)
        return rootItems.value(key);
    LayerOrGroupItem*& root = rootItems[key];
    if (!root) {
        root = new LayerOrGroupItem(context, nullptr, nullptr, true);
        root->markAsRoot();
    }
    return root;
}

LayerOrGroupItem* LayerManager::getActiveItem(int key)
{
    LayerOrGroupItem*& active = activeItems[key];
    if (isValid(active) && !active->isRoot())
        return active;
    postorderTraversal(key, [this](int k, LayerOrGroupItem* item) {
        if (!item->isLayer())
            return true;
        activeItems[k] = item;
        return false;
    }, false);
    return activeItems.value(key);
}

Layer* LayerManager::getActiveLayer(int key)
{
    LayerOrGroupItem* active = getActiveItem(key);
    return isValid(active) && active->isLayer() ? active->layer : nullptr;
}

void LayerManager::setActiveItem(int key, LayerOrGroupItem* item, bool)
{
    LayerOrGroupItem* old = activeItems.value(key);
    activeItems[key] = item;
    LayerOrGroupItem* current = getActiveItem(key);
    if (frameMode && animController && isValid(current))
        animController->setFrameActiveItem(current->getId());
    const bool oldValid = isValid(old);
    if (oldValid && isValid(current) && old == current)
        return;
    if (oldValid) {
        previousActiveLayer = old->layer;
        if (old->layer)
            old->layer->setMaskEditing(false);
        if (old->group)
            old->group->setMaskEditing(false);
    } else {
        previousActiveLayer = nullptr;
    }
    if (activeChangedCallback)
        activeChangedCallback();
}

void LayerManager::setActiveItemById(int key, const QString& id)
{
    setActiveItem(key, getItemById(key, id, false));
    getActiveItem(key);
}

LayerOrGroupItem* LayerManager::setActiveLayer(int key, Layer* layer)
{
    if (layer)
        setActiveItemById(key, QString::fromStdString(layer->info.id()));
    return getActiveItem(key);
}

LayerOrGroupItem* LayerManager::getItemById(int key, const QString& id, bool includeRoot)
{
    if (id.isEmpty())
        return nullptr;
    LayerOrGroupItem* active = activeItems.value(key);
    if (isValid(active)) {
        if (active->getId() == id)
            return active;
    } else {
        activeItems[key] = nullptr;
        getActiveItem(key);
    }
    LayerOrGroupItem* found = nullptr;
    const KeyVisit match = [&](int, LayerOrGroupItem* item) {
        if (item->getId() != id)
            return true;
        found = item;
        return false;
    };
    preorderTraversal(key, match, includeRoot);
    if (found)
        return found;
    if ((found = findCachedItem(id)))
        return found;
    if (containerOf.contains(id)) {
        LayerOrGroupItem* container = findCachedItem(containerOf.value(id));
        if (isValid(container))
            preorderVisit(key, container, match, true);
        if (found)
            return found;
    }
    return LayerItemRegistry::findLiveItemById(context, id);
}

Layer* LayerManager::getLayerById(int key, const QString& id)
{
    LayerOrGroupItem* item = getItemById(key, id, true);
    return isValid(item) && item->isLayer() ? item->layer : nullptr;
}

void LayerManager::cacheItem(LayerOrGroupItem* item)
{
    if (isValid(item))
        idCache.insert(item->getId(), item);
}

LayerOrGroupItem* LayerManager::findCachedItem(const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    const auto it = idCache.find(id);
    if (it == idCache.end())
        return nullptr;
    if (isValid(it.value()))
        return it.value();
    idCache.erase(it);
    return nullptr;
}

void LayerManager::uncacheItem(LayerOrGroupItem* item)
{
    QSet<LayerOrGroupItem*> gone;
    gone.insert(item);
    for (LayerOrGroupItem* sub : flattenSubItems(item, true))
        gone.insert(sub);
    for (auto it = idCache.begin(); it != idCache.end();) {
        if (gone.contains(it.value()))
            it = idCache.erase(it);
        else
            ++it;
    }
}
