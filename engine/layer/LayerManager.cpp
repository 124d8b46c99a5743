// Construction, teardown, restore bookkeeping, resize, save marks and flips.
#include "LayerManager.h"

#include "AnimFrameLink.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerCompositor.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

LayerManager::LayerManager(PaintContext* owner)
    : context(owner)
    , compositor(std::make_unique<LayerCompositor>(*this))
{
}

LayerManager::~LayerManager()
{
    clear(true);
}

void LayerManager::clear(bool destroyDirectly)
{
    if (!frameMode) {
        for (int key : rootItems.keys()) {
            const ItemList items = getItemsForKey(key);
            if (items.isEmpty())
                continue;
            if (destroyDirectly) {
                for (LayerOrGroupItem* item : items)
                    LayerItemRegistry::deleteLayerItem(context, item);
            } else {
                deleteItem(items);
            }
        }
        // Nothing refers to a key's root once the maps are emptied.
        for (LayerOrGroupItem* root : rootItems) {
            if (destroyDirectly || canDeleteNow())
                LayerItemRegistry::deleteLayerItem(context, root);
        }
    }
    rootItems.clear();
    activeItems.clear();
    idCache.clear();
    frameRootLists.clear();
    containerOf.clear();
    containerRoots.clear();
    savedContainerRoot = nullptr;
    savedActiveItem = nullptr;
    recomposeFlag = 0;
    restoreFinished = false;
}

void LayerManager::finishRestoreLayerOrGroupItems()
{
    preorderTraversal(-1, [this](int, LayerOrGroupItem* item) {
        cacheItem(item);
        return true;
    }, false);
    restoreFinished = true;
}

void LayerManager::mergeContainerMap(const QMap<QString, QString>& map)
{
    for (auto it = map.begin(); it != map.end(); ++it)
        containerOf.insert(it.key(), it.value());
}

void LayerManager::setItemContainer(const QString& id, LayerOrGroupItem* container)
{
    if (id.isEmpty() || !isValid(container))
        return;
    const QString containerId = container->getId();
    containerOf.insert(containerId, containerId);
    containerOf.insert(id, containerId);
    if (frameMode && animController) {
        animController->setItemContainer(containerId, containerId);
        animController->setItemContainer(id, containerId);
    }
}

void LayerManager::resetSize(int width, int height)
{
    preorderTraversal(-1, [&](int, LayerOrGroupItem* item) {
        Layer* layer = item->isLayer() ? item->layer : nullptr;
        if (OrvCanvas* canvas = layer ? layer->getCanvas(layer->maskEditing) : nullptr)
            canvas->resize(width, height, RGBA8);
        return true;
    }, false);
}

void LayerManager::setAllLayerNeedSave()
{
    const auto markMasks = [](LayerOrGroupItem* item) {
        if (item->group)
            item->group->setMaskModified(true);
        if (item->layer)
            item->layer->setCanvasModified(true, true);
    };
    postorderTraversal(-1, [&](int, LayerOrGroupItem* item) {
        markMasks(item);
        return true;
    }, true);
    if (!frameMode)
        return;
    for (int key : frameRootLists.keys()) {
        for (LayerOrGroupItem* item : getFrameItems(key))
            markMasks(item);
    }
}

void LayerManager::flipItem(LayerOrGroupItem* item, OrvCanvas& scratch, bool vertical)
{
    item->toggleFlip(!vertical);
    if (item->isGroup()) {
        if (OrvCanvas* mask = item->getGroupMaskCanvas())
            mask->flip(scratch, vertical, 0);
    } else if (item->isLayer()) {
        item->layer->flip(scratch, vertical);
    }
}

void LayerManager::flipAll(int key, OrvCanvas& scratch, bool vertical)
{
    for (LayerOrGroupItem* item : getItemsForKey(key)) {
        if (isValid(item))
            flipItem(item, scratch, vertical);
    }
}

void LayerManager::flipLayer(int key, Layer* layer, OrvCanvas& scratch, bool vertical)
{
    if (!layer || layer->info.mpkey() != key)
        return;
    layer->toggleFlip(!vertical);
    layer->flip(scratch, vertical);
}
