// Small tree set-ups shared by the copy and delete tests; render thread.
#pragma once

#include "tree_edit_fixture.h"

#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "PaintContext.h"

#include <QByteArray>

namespace orv::test {

// The registered item of key 0, or null.
inline LayerOrGroupItem* findOnKey0(OrvGLView& v, const QString& id)
{
    LayerOrGroupItem* found = v.context->layerManager->getItemById(0, id, false);
    return found && LayerItemRegistry::isLayerOrGroupValid(v.context, found) ? found : nullptr;
}

// Fills rect of the canvas with a byte pattern seeded by seed and grows its
// content rect over it.
inline bool paintPattern(OrvCanvas* canvas, const OrvRect& rect, int seed)
{
    if (!canvas)
        return false;
    QByteArray bytes(canvas->getDataSize(&rect), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + seed * 31) & 0xff);
    if (!canvas->setRectData(bytes.constData(), bytes.size(), &rect))
        return false;
    canvas->unionContentRect(rect);
    return true;
}

// A mask on the layer with a pattern painted into rect.
inline bool giveLayerMask(LayerOrGroupItem* item, const OrvRect& rect)
{
    return item && item->layer && item->layer->createMask() && paintPattern(item->layer->getCanvas(true), rect, 5);
}

inline void clipPair(OrvGLView& v, const char* bottom, const char* top, int group)
{
    LayerOrGroupItem* b = findOnKey0(v, QString::fromLatin1(bottom));
    LayerOrGroupItem* t = findOnKey0(v, QString::fromLatin1(top));
    b->setClipMaskType(LayerInfo::MASK_BOTTOM);
    b->setClipMaskGroupId(group);
    t->setClipMaskType(LayerInfo::MASK_TOP);
    t->setClipMaskGroupId(group);
}

// g2 (with a painted mask) holding l5, as the top child of g1.
inline LayerOrGroupItem* addNestedMaskedGroup(OrvGLView& v)
{
    LayerManager& layers = *v.context->layerManager;
    NewGroupParams g;
    g.parent = findOnKey0(v, QStringLiteral("g1"));
    g.index = 2;
    g.id = QStringLiteral("g2");
    g.withMask = true;
    LayerOrGroupItem* group = layers.createGroup(g);
    if (!group || !group->groupHasMask() || !paintPattern(group->getGroupMaskCanvas(), OrvRect(6, 2, 18, 12), 9))
        return nullptr;
    NewLayerParams l;
    l.parent = group;
    l.index = 0;
    l.id = QStringLiteral("l5");
    LayerOrGroupItem* layer = layers.createLayer(l);
    if (!layer || !layer->layer || !paintPattern(layer->layer->getCanvas(false), OrvRect(10, 8, 26, 20), 3))
        return nullptr;
    return group;
}

} // namespace orv::test
