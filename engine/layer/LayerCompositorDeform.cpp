// The composition's free-transform steps: the transform's bounds in the
// dirty area, and transformed layers drawn through the transform's own
// rendering of them.
#include "LayerCompositorDeform.h"

#include "LayerOrGroupItem.h"
#include "PaintParams.h"
#include "RenderAssist.h"

#include <algorithm>

namespace layer_deform {

bool transformOnKey(const PaintParams& p, int key)
{
    return p.viewState == 5 && key == p.canvasKey && !p.transformedItems.isEmpty();
}

void followTransformBounds(PaintParams& p)
{
    if (!transformOnKey(p, p.canvasKey) || !p.transformBounds)
        return;
    const OrvRect current = p.transformBounds();
    OrvRect both = p.previousTransformBounds;
    both.unite(current);
    if (p.transformBoundsDirty) {
        if (RenderAssist* assist = p.assists.value(p.canvasKey)) {
            OrvRect& dirty = assist->updateRect;
            dirty.unite(both);
            dirty.set(std::clamp(dirty.left, 0.0f, float(p.canvasWidth)),
                      std::clamp(dirty.top, 0.0f, float(p.canvasHeight)),
                      std::clamp(dirty.right, 0.0f, float(p.canvasWidth)),
                      std::clamp(dirty.bottom, 0.0f, float(p.canvasHeight)));
            if (dirty.isEmpty())
                dirty.set(0, 0, 1, 1);
        }
    }
    p.previousTransformBounds = current;
}

OrvCanvas* transformedCanvas(PaintParams& p, int key, LayerOrGroupItem* item, OrvCanvas* own)
{
    if (!item || !transformOnKey(p, key) || !p.transformStandIn || !p.transformedItems.contains(item->getId()))
        return own;
    OrvCanvas* shown = p.transformStandIn(item, own);
    return shown ? shown : own;
}

OrvCanvas* transformedMask(PaintParams& p, int key, LayerOrGroupItem* item, OrvCanvas* own)
{
    if (!own || !item || !transformOnKey(p, key) || !p.transformMaskStandIn
        || !p.transformedItems.contains(item->getId()))
        return own;
    OrvCanvas* shown = p.transformMaskStandIn(item, own);
    return shown ? shown : own;
}

bool showsHiddenActive(const PaintParams& p, int key, bool isActiveLayer)
{
    return isActiveLayer && p.singleItemDeform && transformOnKey(p, key);
}

bool baseTakesChainOpacityOnly(const PaintParams& p, int key, int deformKind, bool isActiveLayer)
{
    return isActiveLayer && deformKind < 2 && !p.singleItemDeform && transformOnKey(p, key);
}

} // namespace layer_deform
