// Animation frame mode: frame roots, their queries and the saved frame.
#include "LayerManager.h"

#include "AnimFrameLink.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"

LayerManager::ItemList LayerManager::getFrameRoots()
{
    return frameMode && animController ? animController->getLayerFrameRoots() : ItemList();
}

LayerManager::ItemList LayerManager::getFrameItems(int key)
{
    ItemList items;
    const ItemList* roots = frameRootLists.value(key);
    if (!frameMode || !roots)
        return items;
    for (LayerOrGroupItem* root : *roots)
        items.append(getItemsFromItem(root));
    return items;
}

QMap<int, LayerManager::ItemList> LayerManager::getFrameItemsByKey()
{
    QMap<int, ItemList> byKey;
    if (!frameMode)
        return byKey;
    for (int key : frameRootLists.keys())
        byKey.insert(key, getFrameItems(key));
    return byKey;
}

LayerManager::ItemList LayerManager::getAllFrameItems()
{
    ItemList items;
    QSet<LayerOrGroupItem*> seen;
    for (LayerOrGroupItem* root : getFrameRoots()) {
        for (LayerOrGroupItem* item : getItemsFromItem(root)) {
            if (!seen.contains(item)) {
                seen.insert(item);
                items.append(item);
            }
        }
    }
    return items;
}

QList<Layer*> LayerManager::getAllFrameLayers()
{
    QList<Layer*> layers;
    for (LayerOrGroupItem* item : getAllFrameItems()) {
        if (item->isLayer())
            layers.append(item->layer);
    }
    return layers;
}

bool LayerManager::isItemInCurrentFrames(int key, const QString& id)
{
    if (id.isEmpty())
        return false;
    if (!frameMode)
        return true;
    for (LayerOrGroupItem* item : getFrameItemsByKey().value(key)) {
        if (item->getId() == id)
            return true;
    }
    return false;
}

void LayerManager::setFrameMode(AnimFrameLink* controller, int key, bool on, ItemList* rootList)
{
    animController = controller;
    animKey = key;
    frameMode = on;
    frameRootLists[key] = rootList;
}

void LayerManager::setFrameRoot(int key, LayerOrGroupItem* root, bool resetSaved)
{
    if (!frameMode || !isValid(root))
        return;
    if (resetSaved) {
        noFrameRoot = false;
        savedContainerRoot = nullptr;
        savedActiveItem = nullptr;
    }
    if (root != containerRoots.value(key)) {
        containerRoots[key] = root;
        rootItems[key] = root;
    }
    bool picked = false;
    if (animController) {
        const QString rootId = root->getId();
        LayerOrGroupItem* stored = findCachedItem(animController->getFrameActiveItemId(rootId));
        if (isValid(stored) && !stored->isRoot() && containerOf.value(stored->getId()) == rootId) {
            setActiveItem(key, stored);
            picked = activeItems.value(key) != nullptr;
        }
    }
    if (!picked) {
        if (!root->children.isEmpty())
            setActiveItem(key, root->children.last());
        else if (!animController)
            activeItems[key] = nullptr;
    }
    if (resetSaved) {
        savedContainerRoot = containerRoots.value(key);
        if (savedContainerRoot)
            savedActiveItem = getActiveItem(key);
    }
}

void LayerManager::clearFrameRoot(int key)
{
    if (!frameMode)
        return;
    containerRoots[key] = nullptr;
    rootItems[key] = nullptr;
    activeItems.remove(key);
    noFrameRoot = true;
    savedContainerRoot = nullptr;
    savedActiveItem = nullptr;
}

void LayerManager::saveAnimFrameRoot(int key)
{
    if (!frameMode)
        return;
    savedContainerRoot = containerRoots.value(key);
    if (savedContainerRoot)
        savedActiveItem = getActiveItem(key);
}

void LayerManager::restoreAnimFrameRoot(int key)
{
    if (!frameMode)
        return;
    if (!isValid(savedContainerRoot))
        savedContainerRoot = nullptr;
    if (savedContainerRoot) {
        LayerOrGroupItem* cached = findCachedItem(savedContainerRoot->getId());
        if (!cached) {
            savedContainerRoot = nullptr;
            savedActiveItem = nullptr;
            return;
        }
        if (cached == containerRoots.value(key))
            return;
        containerRoots[key] = cached;
        rootItems[key] = cached;
        if (activeItems.value(key) != savedActiveItem)
            setActiveItem(key, savedActiveItem);
        return;
    }
    if (noFrameRoot) {
        containerRoots[key] = nullptr;
        rootItems[key] = nullptr;
        activeItems.remove(key);
    }
}

void LayerManager::onGroupCollapsed(LayerOrGroupItem* group)
{
    if (!isValid(group))
        return;
    const int key = currentState().canvasKey;
    LayerOrGroupItem* active = getActiveItem(key);
    if (!isValid(active))
        return;
    for (LayerOrGroupItem* p = active->parent; p && isValid(p) && !p->isRoot(); p = p->parent) {
        if (p == group) {
            setActiveItem(key, group);
            if (notifyUpdateLayerList)
                notifyUpdateLayerList();
            return;
        }
    }
}
