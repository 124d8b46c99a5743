// Read-only queries over the trees.
#include "LayerManager.h"

#include "Layer.h"
#include "LayerGroup.h"
#include "LayerOrGroupItem.h"

#include <algorithm>

LayerManager::ItemList LayerManager::getItems(int key, bool includeGroups)
{
    ItemList items;
    preorderTraversal(key, [&](int, LayerOrGroupItem* item) {
        if (!item->isRoot() && (item->isLayer() || (includeGroups && item->isGroup())))
            items.append(item);
        return true;
    }, false);
    return items;
}

QList<Layer*> LayerManager::getLayers(int key)
{
    QList<Layer*> layers;
    for (LayerOrGroupItem* item : getItems(key, false))
        layers.append(item->layer);
    return layers;
}

LayerManager::ItemList LayerManager::getItemsFromItem(LayerOrGroupItem* item)
{
    ItemList items;
    preorderTraversal(item, [&](LayerOrGroupItem* node) {
        items.append(node);
        return true;
    }, true);
    return items;
}

QMap<int, LayerManager::ItemList> LayerManager::getMultiItems()
{
    QMap<int, ItemList> byKey;
    for (int key : rootItems.keys())
        byKey.insert(key, getItems(key, true));
    return byKey;
}

LayerManager::ItemList LayerManager::getItemsForKey(int key)
{
    if (frameMode && key == animKey)
        return getAllFrameItems();
    return getItems(key, true);
}

QMap<int, LayerManager::ItemList> LayerManager::getAllItemsByKey()
{
    QMap<int, ItemList> byKey;
    for (int key : rootItems.keys())
        byKey.insert(key, getItemsForKey(key));
    return byKey;
}

QMap<int, QList<Layer*>> LayerManager::getAllLayersByKey(bool withFrames)
{
    QMap<int, QList<Layer*>> byKey;
    for (int key : rootItems.keys()) {
        const bool frames = withFrames && frameMode && key == animKey;
        byKey.insert(key, frames ? getAllFrameLayers() : getLayers(key));
    }
    return byKey;
}

int LayerManager::getLayerCount()
{
    int count = 0;
    for (const QList<Layer*>& layers : getAllLayersByKey(true))
        count += layers.size();
    return count;
}

float LayerManager::countLayerUnits(LayerOrGroupItem* item)
{
    // Whole units of a quarter layer: a layer is 4, a mask 1.
    const std::function<int(LayerOrGroupItem*)> units = [&](LayerOrGroupItem* node) {
        if (!isValid(node))
            return 0;
        int sum = 0;
        if (node->isGroup()) {
            for (LayerOrGroupItem* child : ItemList(node->children))
                sum += units(child);
        } else {
            sum = 4;
        }
        return sum + (node->hasMask() ? 1 : 0);
    };
    return float(units(item)) * 0.25f;
}

float LayerManager::countLayerUnitsOfKey(int key)
{
    int sum = 0;
    for (LayerOrGroupItem* item : getItems(key, true)) {
        if (!isValid(item))
            continue;
        sum += (item->isGroup() ? 0 : 4) + (item->hasMask() ? 1 : 0);
    }
    return float(sum) * 0.25f;
}

int LayerManager::getCompositionDepth(int key, bool countAll)
{
    int depth = 0;
    if (LayerOrGroupItem* root = rootItems.value(key); isValid(root)) {
        for (LayerOrGroupItem* child : ItemList(root->children)) {
            if (isValid(child))
                depth = std::max(depth, child->getGroupDepth(countAll));
        }
    }
    return depth <= 0 && frameMode ? 1 : depth;
}

bool LayerManager::allItemsBelongToKey(int key, const ItemList& items)
{
    if (items.isEmpty())
        return true;
    int met = 0;
    preorderTraversal(key, [&](int, LayerOrGroupItem* item) {
        if (items.contains(item))
            ++met;
        return met != items.size();
    }, true);
    return met == items.size();
}

LayerGroup* LayerManager::getGroup(LayerOrGroupItem* item)
{
    return isValid(item) && item->isGroup() ? item->group : nullptr;
}

int LayerManager::indexInParent(LayerOrGroupItem* item)
{
    if (!isValid(item) || !isValid(item->parent))
        return -1;
    return item->parent->children.indexOf(item);
}

LayerOrGroupItem* LayerManager::getItemBelow(LayerOrGroupItem* item)
{
    if (!isValid(item) || !isLayerOrGroup(item))
        return nullptr;
    const int index = indexInParent(item);
    return index > 0 ? item->parent->children.at(index - 1) : nullptr;
}

LayerOrGroupItem* LayerManager::getItemAbove(LayerOrGroupItem* item)
{
    if (!isValid(item) || !isLayerOrGroup(item))
        return nullptr;
    const int index = indexInParent(item);
    if (index < 0 || index + 1 >= item->parent->children.size())
        return nullptr;
    return item->parent->children.at(index + 1);
}

void LayerManager::flattenInto(LayerOrGroupItem* item, bool groupsFirst, ItemList& out,
                               QSet<LayerOrGroupItem*>& seen)
{
    for (LayerOrGroupItem* child : ItemList(item->children)) {
        if (!isValid(child) || child->getIsDragging() || seen.contains(child))
            continue;
        seen.insert(child);
        if (child->isLayer()) {
            out.append(child);
            continue;
        }
        if (groupsFirst)
            out.append(child);
        flattenInto(child, groupsFirst, out, seen);
        if (!groupsFirst)
            out.append(child);
    }
}

LayerManager::ItemList LayerManager::flattenSubItems(LayerOrGroupItem* item, bool groupsFirst)
{
    ItemList out;
    if (!isValid(item) || item->isLayer())
        return out;
    QSet<LayerOrGroupItem*> seen;
    seen.insert(item);
    flattenInto(item, groupsFirst, out, seen);
    return out;
}

void LayerManager::collectDrawable(LayerOrGroupItem* item, bool includeHidden, LayerOrGroupItem* active,
                                   ItemList& out)
{
    const auto shown = [&](LayerOrGroupItem* node) { return includeHidden || node->isVisible(); };
    const bool chosen = item->getIsSelected() || item == active;
    if (!item->isGroup()) {
        if (shown(item) && chosen)
            out.append(item);
        return;
    }
    if (!chosen) {
        for (LayerOrGroupItem* child : ItemList(item->children)) {
            if (isValid(child))
                collectDrawable(child, includeHidden, active, out);
        }
        return;
    }
    if (!shown(item))
        return;
    for (LayerOrGroupItem* sub : flattenSubItems(item, true)) {
        if ((!sub->isGroup() || sub->hasMask()) && shown(sub))
            out.append(sub);
    }
    if (item->hasMask())
        out.append(item);
}

LayerManager::ItemList LayerManager::getSelectedDrawableItems(int key, bool includeHidden)
{
    ItemList out;
    LayerOrGroupItem* active = getActiveItem(key);
    LayerOrGroupItem* root = getRootItem(key);
    if (!isValid(root))
        return out;
    for (LayerOrGroupItem* child : ItemList(root->children)) {
        if (isValid(child))
            collectDrawable(child, includeHidden, active, out);
    }
    return out;
}

LayerManager::ItemList LayerManager::getLayerItemsAtPoint(int x, int y)
{
    ItemList hits;
    for (const ItemList& items : getMultiItems()) {
        for (LayerOrGroupItem* item : items) {
            if (item->isGroup() || !item->isVisibleInTree() || item->getEffectiveOpacity() <= 0.0f)
                continue;
            Layer* layer = item->layer;
            if (!layer || !layer->getContentRect().contains(float(x), float(y)))
                continue;
            if ((layer->pixelAt(x, y) >> 24) != 0)
                hits.append(item);
        }
    }
    return hits;
}

int LayerManager::countFollowingDescendants(LayerOrGroupItem* group, int position, const ItemList& flatList)
{
    for (int i = position + 1; i < flatList.size(); ++i) {
        LayerOrGroupItem* p = flatList.at(i)->parent;
        while (p && p != group && !p->isRoot())
            p = p->parent;
        if (p != group)
            return i - position - 1;
    }
    // Descendants up to the end: all of them are skipped too.
    return std::max(0, int(flatList.size()) - position - 1);
}

QList<const LayerInfo*> LayerManager::flattenLayerInfo(const LayerInfo& info, bool skipSelf)
{
    QList<const LayerInfo*> out;
    if (!info.isgroup()) {
        out.append(&info);
        return out;
    }
    if (!skipSelf)
        out.append(&info);
    for (const LayerInfo& child : info.children())
        out.append(flattenLayerInfo(child, false));
    return out;
}
