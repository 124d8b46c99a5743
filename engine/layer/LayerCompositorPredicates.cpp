#include "LayerCompositor.h"

#include "BlendModes.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"

namespace {
const VisLayerInfo* frameEntry(const GifFrameData& frame, const QString& id)
{
    const auto& map = frame.allvislayersinfo();
    const auto it = map.find(id.toStdString());
    return it == map.end() ? nullptr : &it->second;
}

// Items whose opacity and visibility pass down to their children.
bool passesChainOn(LayerOrGroupItem* item)
{
    const int mode = item->getBlendType();
    return !item->isRoot() && (mode == kNormalMode || mode == kGroupNormalMode);
}
} // namespace

bool LayerCompositor::layerVisible(const Layer* layer, const GifFrameData* frame)
{
    if (!layer)
        return false;
    if (!frame)
        return layer->info.visible();
    const VisLayerInfo* entry = frameEntry(*frame, QString::fromStdString(layer->info.id()));
    return entry && entry->visible();
}

bool LayerCompositor::itemVisible(LayerOrGroupItem* item, const GifFrameData* frame)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(m_manager.context, item))
        return false;
    if (!frame)
        return item->isVisible();
    const VisLayerInfo* entry = frameEntry(*frame, item->getId());
    return entry && entry->visible();
}

float LayerCompositor::layerOpacity(const Layer* layer, const GifFrameData* frame)
{
    if (!layer)
        return 0.0f;
    const VisLayerInfo* entry = frame ? frameEntry(*frame, QString::fromStdString(layer->info.id())) : nullptr;
    return entry ? entry->opacity() : layer->info.opacity();
}

float LayerCompositor::chainOpacity(LayerOrGroupItem* group, const GifFrameData* frame,
                                    const MergeClipGroups* table)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(m_manager.context, group) || isIsolatedGroup(group, table))
        return 1.0f;
    float opacity = 1.0f;
    for (LayerOrGroupItem* item = group; item && passesChainOn(item); item = item->parent) {
        if (!frame) {
            opacity *= item->getAlpha();
            continue;
        }
        const VisLayerInfo* entry = frameEntry(*frame, item->getId());
        if (!entry)
            return 0.0f;
        opacity *= entry->opacity();
    }
    return opacity;
}

bool LayerCompositor::chainVisible(LayerOrGroupItem* group, const GifFrameData* frame,
                                   const MergeClipGroups* table)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(m_manager.context, group))
        return true;
    if (isIsolatedGroup(group, table))
        return true;
    if (!frame)
        return group->isVisibleInTree();
    for (LayerOrGroupItem* item = group; item && !item->isRoot() && item->getBlendType() == kNormalMode;
         item = item->parent) {
        const VisLayerInfo* entry = frameEntry(*frame, item->getId());
        if (!entry || !entry->visible())
            return false;
    }
    return true;
}

int LayerCompositor::effectiveClipType(LayerOrGroupItem* item, const MergeClipGroups* table)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(m_manager.context, item))
        return 0;
    if (table && !isClipGroupComplete(item, table))
        return 0;
    return item->getClipMask();
}

LayerOrGroupItem* LayerCompositor::nextVisibleLayer(int index, const QList<LayerOrGroupItem*>& items,
                                                    const GifFrameData* frame, const MergeClipGroups* table)
{
    for (int i = index + 1; i < items.size(); ++i) {
        LayerOrGroupItem* item = items[i];
        if (item->isLayer() && itemVisible(item, frame)) {
            LayerOrGroupItem* parent = item->parent;
            if (!parent || parent->isRoot() || chainVisible(parent, frame, table))
                return item;
        }
    }
    return nullptr;
}
