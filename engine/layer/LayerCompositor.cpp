#include "LayerCompositor.h"

#include "GLTexture.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

namespace {
void setCanvasFilter(OrvCanvas* canvas, bool nearest)
{
    if (canvas && canvas->texture && canvas->texture->isValid())
        canvas->texture->setFilter(nearest ? GL_NEAREST : canvas->texture->filter());
}
} // namespace

LayerCompositor::LayerCompositor(LayerManager& manager)
    : m_manager(manager)
{
}

void LayerCompositor::setNearestFiltering(const QList<LayerOrGroupItem*>& nodes, OrvCanvas* extraA,
                                          OrvCanvas* extraB, bool nearest)
{
    for (LayerOrGroupItem* node : nodes) {
        if (node->isGroup()) {
            setCanvasFilter(node->getGroupMaskCanvas(), nearest);
        } else if (node->isLayer()) {
            setCanvasFilter(node->getLayerCanvas(false), nearest);
            setCanvasFilter(node->getLayerCanvas(true), nearest);
        }
    }
    setCanvasFilter(extraA, nearest);
    setCanvasFilter(extraB, nearest);
}

bool LayerCompositor::resizeToCanvasSize(OrvCanvas* canvas)
{
    if (!canvas || !m_manager.canvasState)
        return false;
    const LayerCanvasState state = m_manager.canvasState();
    return canvas->resize(state.width, state.height, 0);
}

bool LayerCompositor::isClipGroupComplete(LayerOrGroupItem* node, const MergeClipGroups* table)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(m_manager.context, node))
        return false;
    if (!table)
        return true;
    const auto entry = table->constFind(node->getClipMaskGroupId());
    return entry != table->cend() && entry->x() == 1.0f && entry->y() == 1.0f;
}

bool LayerCompositor::isCompleteClippedGroup(LayerOrGroupItem* node, const MergeClipGroups* table)
{
    return LayerItemRegistry::isLayerOrGroupValid(m_manager.context, node) && node->isGroup()
        && node->getClipMask() != 0 && isClipGroupComplete(node, table);
}

bool LayerCompositor::isIsolatedGroup(LayerOrGroupItem* node, const MergeClipGroups* table)
{
    if (!LayerItemRegistry::isLayerOrGroupValid(m_manager.context, node) || !node->isGroup())
        return false;
    // A frame root composes as its record says, so that its opacity (the
    // track's, or an onion frame's weight) and its onion tint reach its own
    // pixels only. A key's tree root never stands in a list.
    if (node->isRoot())
        return m_manager.frameMode && node->group && node->getLayerInfo().blendmodel() != 0;
    return node->getBlendType() != 0 || (node->getClipMask() != 0 && isClipGroupComplete(node, table));
}
