// The first-version merge composition: merged items walked in preorder,
// groups with a pass of their own composed in temporary layers, clipping
// stacks through a scratch canvas.
#include "OrvGLView.h"

#include "BlendModes.h"
#include "CanvasParams.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerCompositor.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"

#include <algorithm>

namespace {

using Item = LayerOrGroupItem;
using ItemList = QList<LayerOrGroupItem*>;

bool descends(Item* item, Item* group)
{
    for (Item* up = item ? item->parent : nullptr; up; up = up->parent) {
        if (up == group)
            return true;
    }
    return false;
}

bool ancestorExcluded(Item* item, const ItemList& excluded)
{
    for (Item* up = item->parent; up; up = up->parent) {
        if (excluded.contains(up))
            return true;
    }
    return false;
}

// The open clipping stack of one level.
struct PendingBase {
    bool open = false;
    bool visible = false;
    float groupOpacity = 1.0f; // G of the base
    float opacity = 1.0f;      // v of the base
    int blendMode = 0;
    int groupId = 0;
    Item* parent = nullptr;
    bool heldTemp = false;     // the base is a group's temporary layer
};

struct BlendArgs {
    OrvCanvas* target = nullptr;
    const OrvCanvas* source = nullptr;
    OrvCanvas* work = nullptr;
    float opacity = 1.0f;
    int mode = 0;
    bool clipped = false;
    int createVer = 0;
};

void blendInto(const BlendArgs& a)
{
    if (!a.target || !a.source || a.source == a.target)
        return;
    BlendOntoParams p;
    p.source = a.source;
    p.scratch = a.work;
    p.sourceOpacity = a.opacity;
    p.lockAlpha = a.clipped;
    p.blendMode = a.mode;
    p.creationVersion = a.createVer;
    a.target->blendOnto(p);
}

} // namespace

int OrvGLView::mergeComposeV1(int key, int start, bool inGroup, QList<LayerOrGroupItem*>& stack, int groupIndex,
                              Layer* target, OrvCanvas* targetCanvas, OrvCanvas* scratch,
                              const QList<LayerOrGroupItem*>& parents, const QList<LayerOrGroupItem*>& allItems,
                              QList<LayerOrGroupItem*>& excludedGroups,
                              QList<std::pair<LayerOrGroupItem*, int>>& excludedClips, int createVer,
                              OrvRect& unionRect, bool singleSubtree, Layer* mergeTarget)
{
    PaintParams* params = context->params;
    LayerCompositor* compositor = context->layerManager->compositor.get();
    OrvCanvas* work = params->workFramebuffer1;
    Item* group = groupIndex >= 0 && groupIndex < stack.size() ? stack[groupIndex] : nullptr;
    const bool ownPass = group && compositor->isIsolatedGroup(group, nullptr);
    const bool topOfSingle = singleSubtree && groupIndex < 0;
    PendingBase base;
    Layer* heldLayer = nullptr;

    auto closeStack = [&] {
        if (!base.open)
            return;
        if (base.visible)
            blendInto({targetCanvas, scratch, work, base.groupOpacity * base.opacity, base.blendMode, false,
                       createVer});
        if (base.heldTemp && heldLayer) {
            heldLayer->clear();
            params->releaseTempLayer();
        }
        heldLayer = nullptr;
        scratch->clear();
        base = PendingBase();
    };

    int i = start;
    for (; i < allItems.size(); ++i) {
        Item* x = allItems[i];
        if (inGroup && !descends(x, group))
            break;
        if (ancestorExcluded(x, excludedGroups))
            continue;
        const int clipType = x->getClipMask();
        if (clipType != LayerInfo::Mask_NONE
            && excludedClips.contains(std::make_pair(x->parent, x->getClipMaskGroupId()))) {
            if (x->isGroup())
                excludedGroups.append(x);
            continue;
        }
        if (x->isGroup()) {
            if (x->isVisible() && !x->children.isEmpty())
                continue;
            excludedGroups.append(x);
            if (clipType == LayerInfo::MASK_BOTTOM) {
                excludedClips.append({x->parent, x->getClipMaskGroupId()});
            } else if (clipType == LayerInfo::MASK_TOP && base.open && base.groupId == x->getClipMaskGroupId()
                       && base.parent == x->parent) {
                closeStack();
            }
            continue;
        }
        if (!x->isLayer() || !x->layer || !x->layer->canvas)
            continue;

        // The merged groups between this level's group and the layer. A group
        // outside the merge keeps its own look after it, so it is not applied
        // here a second time.
        ItemList between;
        for (Item* up = x->parent; up && up != group && !up->isRoot() && allItems.contains(up); up = up->parent)
            between.prepend(up);
        stack = stack.mid(0, groupIndex + 1) + between;

        Item* drawnItem = x;
        Layer* drawn = x->layer;
        bool drawnIsTemp = false;
        if (!between.isEmpty()) {
            Item* child = between.first();
            const bool childPass = compositor->isIsolatedGroup(child, nullptr);
            Layer* childTarget = target;
            if (childPass) {
                childTarget = params->acquireTempLayer();
                if (!childTarget || !childTarget->canvas || !childTarget->canvas->hasTexture()) {
                    params->releaseTempLayer();
                    while (i + 1 < allItems.size() && descends(allItems[i + 1], child))
                        ++i;
                    stack = stack.mid(0, groupIndex + 1);
                    continue;
                }
                childTarget->clear();
                childTarget->canvas->setContentRect(targetCanvas->contentRect, true);
                if (child->getBlendType() == kPassThroughMode && child->getClipMask() == LayerInfo::Mask_NONE) {
                    // A pass-through group starts from what lies below it.
                    const int left = std::max(0, int(unionRect.left)), top = std::max(0, int(unionRect.top));
                    const int right = std::min(canvasWidth, int(unionRect.right));
                    const int bottom = std::min(canvasHeight, int(unionRect.bottom));
                    if (right > left && bottom > top)
                        childTarget->canvas->copyRectFrom(*targetCanvas, left, canvasHeight - bottom, right - left,
                                                          bottom - top);
                }
            }
            const bool member = compositor->isCompleteClippedGroup(child, nullptr);
            OrvCanvas* childScratch = member ? params->acquireTempFramebuffer() : scratch;
            if (member) {
                childScratch->resize(canvasWidth, canvasHeight, 0);
                childScratch->clear();
            }
            const int last = mergeComposeV1(key, i, true, stack, groupIndex + 1, childTarget,
                                            childTarget->canvas, childScratch, parents, allItems, excludedGroups,
                                            excludedClips, createVer, unionRect, false, mergeTarget);
            if (member)
                params->releaseTempFramebuffer();
            i = std::max(i, last);
            stack = stack.mid(0, groupIndex + 1);
            if (!childPass)
                continue;
            drawnItem = child;
            drawn = childTarget;
            drawnIsTemp = true;
        }

        if (ownPass)
            targetCanvas->unionContentRect(drawn->canvas->contentRect);

        bool visible = drawn->info.visible();
        for (Item* up = group; up && !up->isRoot() && parents.contains(up) && allItems.contains(up); up = up->parent) {
            if (!up->isVisible())
                visible = false;
        }
        const float v = drawn->info.opacity();
        float g = 1.0f;
        if (!ownPass) {
            for (Item* up = group; up && !up->isRoot() && parents.contains(up) && allItems.contains(up)
                 && up->getBlendType() == kNormalMode;
                 up = up->parent)
                g *= up->getAlpha();
        }
        const int type = drawnIsTemp ? int(drawn->info.clipmasktype()) : clipType;
        const int mode = drawn->info.blendmodel();
        bool keepTemp = false;

        if (topOfSingle) {
            blendInto({targetCanvas, drawn->canvas, work, 1.0f, mode, false, createVer});
            unionRect.unite(drawn->canvas->contentRect);
        } else if (type == LayerInfo::MASK_BOTTOM) {
            closeStack();
            scratch->clear();
            base.open = true;
            base.visible = visible;
            base.groupOpacity = g;
            base.opacity = v;
            base.blendMode = mode;
            base.groupId = drawnItem->getClipMaskGroupId();
            base.parent = drawnItem->parent;
            base.heldTemp = drawnIsTemp;
            if (visible) {
                blendInto({scratch, drawn->canvas, work, 1.0f, kNormalMode, false, createVer});
                unionRect.unite(drawn->canvas->contentRect);
            }
            if (drawnIsTemp) {
                heldLayer = drawn;
                keepTemp = true;
            }
        } else if (type == LayerInfo::MASK_MIDDLE || type == LayerInfo::MASK_TOP) {
            if (base.open && base.visible && visible) {
                blendInto({scratch, drawn->canvas, work, v, mode, true, createVer});
                unionRect.unite(drawn->canvas->contentRect);
            }
        } else if (visible && drawn != target && drawnIsTemp && mode == kPassThroughMode && v * g >= 1.0f) {
            // The pass-through group was composed over a copy of this level:
            // at full opacity it replaces the area.
            const int left = std::max(0, int(unionRect.left)), top = std::max(0, int(unionRect.top));
            const int right = std::min(canvasWidth, int(unionRect.right));
            const int bottom = std::min(canvasHeight, int(unionRect.bottom));
            if (right > left && bottom > top)
                targetCanvas->copyRectFrom(*drawn->canvas, left, canvasHeight - bottom, right - left, bottom - top);
            targetCanvas->unionContentRect(drawn->canvas->contentRect);
        } else if (visible && drawn != target) {
            blendInto({targetCanvas, drawn->canvas, work, v * g, mode, false, createVer});
            unionRect.unite(drawn->canvas->contentRect);
        }
        if (drawnIsTemp && !keepTemp) {
            drawn->clear();
            params->releaseTempLayer();
        }
        if (type == LayerInfo::MASK_TOP && !topOfSingle)
            closeStack();
    }
    closeStack();

    if (ownPass) {
        LayerInfo& info = target->info;
        info.set_clipmasktype(LayerInfo_ClipMaskType(group->getClipMask()));
        info.set_clipmaskgroupid(group->getClipMaskGroupId());
        info.set_blendmodel(LayerInfo_BlendMode(group->getBlendType()));
        target->setBlendMode(group->getBlendType());
        info.set_opacity(group->getAlpha());
        info.set_visible(group->isVisible());
    }
    if (groupIndex >= 0)
        stack = stack.mid(0, groupIndex);
    return i - 1;
}
