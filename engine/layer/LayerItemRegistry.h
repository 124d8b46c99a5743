#pragma once

#include <QList>
#include <QString>

#include <mutex>

class CorePaintContext;
class LayerOrGroupItem;

// The live-node registry of a paint context: the primary and the retired
// sets of CorePaintContext under its item mutex. Code that holds a node
// pointer it did not just obtain on the render thread asks isLayerOrGroupValid
// first. Nodes are deleted only through deleteLayerItem (or the layer
// manager), which disposes of the node under the mutex, so a reader holding
// the same lock never sees a node half gone. The disposed shells stay
// allocated until clearLayerItemRegistry: the host may still call a node it
// listed before the deletion, and gets the neutral answers.
class LayerItemRegistry {
public:
    using Lock = std::unique_lock<std::recursive_mutex>;

    static Lock lock(CorePaintContext* context);

    static void registerLayerItem(CorePaintContext* context, LayerOrGroupItem* item);
    static void unregisterLayerItem(CorePaintContext* context, LayerOrGroupItem* item);
    static bool isLayerOrGroupValid(CorePaintContext* context, const LayerOrGroupItem* item);
    // First node of the primary set with that id; null when none.
    static LayerOrGroupItem* findLiveItemById(CorePaintContext* context, const QString& id);
    static QList<LayerOrGroupItem*> getLiveLayerItems(CorePaintContext* context);
    // Moves every primary node to the retired set: still valid, no longer found.
    static void retireAllLayerItems(CorePaintContext* context);
    // Empties both sets and frees the disposed shells.
    static void clearLayerItemRegistry(CorePaintContext* context);
    // Disposes of the node only when registered; returns whether it did.
    static bool deleteLayerItem(CorePaintContext* context, LayerOrGroupItem* item);
};
