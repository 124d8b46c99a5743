#include "LayerItemRegistry.h"

#include "CorePaintContext.h"
#include "LayerOrGroupItem.h"

#include <map>
#include <vector>

namespace {
// Disposed nodes per context; guarded by that context's item mutex.
std::map<CorePaintContext*, std::vector<LayerOrGroupItem*>>& disposedShells()
{
    static std::map<CorePaintContext*, std::vector<LayerOrGroupItem*>> shells;
    return shells;
}
std::mutex shellsMutex;
} // namespace

LayerItemRegistry::Lock LayerItemRegistry::lock(CorePaintContext* context)
{
    return context ? Lock(context->itemMutex) : Lock();
}

void LayerItemRegistry::registerLayerItem(CorePaintContext* context, LayerOrGroupItem* item)
{
    if (!context || !item)
        return;
    Lock guard(context->itemMutex);
    context->liveItems.insert(item);
}

void LayerItemRegistry::unregisterLayerItem(CorePaintContext* context, LayerOrGroupItem* item)
{
    if (!context)
        return;
    Lock guard(context->itemMutex);
    context->liveItems.erase(item);
    context->retiredItems.erase(item);
}

bool LayerItemRegistry::isLayerOrGroupValid(CorePaintContext* context, const LayerOrGroupItem* item)
{
    if (!context || !item)
        return false;
    auto* key = const_cast<LayerOrGroupItem*>(item);
    Lock guard(context->itemMutex);
    return context->liveItems.count(key) > 0 || context->retiredItems.count(key) > 0;
}

LayerOrGroupItem* LayerItemRegistry::findLiveItemById(CorePaintContext* context, const QString& id)
{
    if (!context)
        return nullptr;
    Lock guard(context->itemMutex);
    for (LayerOrGroupItem* item : context->liveItems) {
        if (item->getId() == id)
            return item;
    }
    return nullptr;
}

QList<LayerOrGroupItem*> LayerItemRegistry::getLiveLayerItems(CorePaintContext* context)
{
    QList<LayerOrGroupItem*> items;
    if (!context)
        return items;
    Lock guard(context->itemMutex);
    items.reserve(int(context->liveItems.size()));
    for (LayerOrGroupItem* item : context->liveItems)
        items.append(item);
    return items;
}

void LayerItemRegistry::retireAllLayerItems(CorePaintContext* context)
{
    if (!context)
        return;
    Lock guard(context->itemMutex);
    context->retiredItems.insert(context->liveItems.begin(), context->liveItems.end());
    context->liveItems.clear();
}

void LayerItemRegistry::clearLayerItemRegistry(CorePaintContext* context)
{
    if (!context)
        return;
    Lock guard(context->itemMutex);
    context->liveItems.clear();
    context->retiredItems.clear();
    std::vector<LayerOrGroupItem*> shells;
    {
        std::lock_guard<std::mutex> shellsGuard(shellsMutex);
        auto it = disposedShells().find(context);
        if (it != disposedShells().end()) {
            shells.swap(it->second);
            disposedShells().erase(it);
        }
    }
    for (LayerOrGroupItem* shell : shells)
        delete shell;
}

bool LayerItemRegistry::deleteLayerItem(CorePaintContext* context, LayerOrGroupItem* item)
{
    Lock guard = lock(context);
    if (!isLayerOrGroupValid(context, item))
        return false;
    item->dispose();
    std::lock_guard<std::mutex> shellsGuard(shellsMutex);
    disposedShells()[context].push_back(item);
    return true;
}
