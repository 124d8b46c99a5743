// The host-facing accessors. Each one checks the registry and reads under a
// single hold of the item mutex: the render thread frees nodes under that
// mutex, so the read can never meet a node being deleted.
#include "LayerOrGroupItem.h"

#include "Layer.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "PaintContext.h"

using Lock = LayerItemRegistry::Lock;

bool LayerOrGroupItem::visibleLocked() const
{
    const LayerInfo* own = record();
    return own ? own->visible() : true;
}

bool LayerOrGroupItem::lockedLocked() const
{
    const LayerInfo* own = record();
    return own && own->islock();
}

float LayerOrGroupItem::alphaLocked() const
{
    const LayerInfo* own = record();
    return own ? own->opacity() : 1.0f;
}

bool LayerOrGroupItem::isLayer()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isValid() && !rootFlag && !groupFlag && layer;
}

bool LayerOrGroupItem::isGroup()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isValid() && groupFlag && group;
}

QString LayerOrGroupItem::getId()
{
    Lock guard = LayerItemRegistry::lock(context);
    const LayerInfo* own = isValid() ? record() : nullptr;
    return own ? QString::fromStdString(own->id()) : QString();
}

QString LayerOrGroupItem::getName()
{
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid())
        return QString();
    if (group)
        return group->getDisplayName();
    return layer ? layer->getDisplayName() : QString();
}

QString LayerOrGroupItem::getParentId()
{
    Lock guard = LayerItemRegistry::lock(context);
    const LayerInfo* own = isValid() ? record() : nullptr;
    return own ? QString::fromStdString(own->parentid()) : QString();
}

IOrvLayerOrGroup* LayerOrGroupItem::getParent()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isValid() ? parent : nullptr;
}

bool LayerOrGroupItem::isVisible()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isValid() ? visibleLocked() : true;
}

bool LayerOrGroupItem::isVisibleInTree()
{
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid())
        return true;
    if (!visibleLocked())
        return false;
    for (LayerOrGroupItem* p = parent; p && p->isValid() && !p->isRoot(); p = p->parent) {
        if (!p->visibleLocked())
            return false;
    }
    return true;
}

bool LayerOrGroupItem::isLock()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isValid() && lockedLocked();
}

bool LayerOrGroupItem::isLockInTree()
{
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid())
        return false;
    if (lockedLocked())
        return true;
    for (LayerOrGroupItem* p = parent; p && p->isValid() && !p->isRoot(); p = p->parent) {
        if (p->lockedLocked())
            return true;
    }
    return false;
}

bool LayerOrGroupItem::isLockAlpha()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isValid() && !group && layer && layer->info.islockalpha();
}

float LayerOrGroupItem::getAlpha()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isValid() ? alphaLocked() : 1.0f;
}

int LayerOrGroupItem::getBlendType()
{
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid() || rootFlag)
        return 0;
    const LayerInfo* own = record();
    return own ? int(own->blendmodel()) : 0;
}

int LayerOrGroupItem::getClipMask()
{
    Lock guard = LayerItemRegistry::lock(context);
    const LayerInfo* own = isValid() ? record() : nullptr;
    return own ? int(own->clipmasktype()) : 0;
}

int LayerOrGroupItem::getClipMaskGroupId()
{
    Lock guard = LayerItemRegistry::lock(context);
    const LayerInfo* own = isValid() ? record() : nullptr;
    return own ? own->clipmaskgroupid() : 0;
}

bool LayerOrGroupItem::getHasMask()
{
    Lock guard = LayerItemRegistry::lock(context);
    return hasMask();
}

bool LayerOrGroupItem::getIsMaskOpened()
{
    Lock guard = LayerItemRegistry::lock(context);
    return !isMaskSwitchedOff();
}

bool LayerOrGroupItem::getIsActive()
{
    // Asked outside the item lock: the view answers under locks of its own.
    const LayerOrGroupItem* active = context ? context->getActiveItem() : nullptr;
    return active == this && isValid();
}

bool LayerOrGroupItem::getIsMaskActive()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isMaskActive();
}

bool LayerOrGroupItem::getIsExpanded()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isValid() && group && group->info.isexpanded();
}

void LayerOrGroupItem::setIsExpanded(bool expanded)
{
    {
        Lock guard = LayerItemRegistry::lock(context);
        if (!isValid() || !group)
            return;
        group->info.set_isexpanded(expanded);
    }
    if (!expanded && context)
        context->activateAncestor(this);
}

bool LayerOrGroupItem::getIsSelected()
{
    {
        Lock guard = LayerItemRegistry::lock(context);
        if (!isValid())
            return false;
        if (selected)
            return true;
    }
    return getIsActive();
}

void LayerOrGroupItem::setIsSelected(bool value)
{
    Lock guard = LayerItemRegistry::lock(context);
    if (isValid())
        selected = value;
}

QList<IOrvLayerOrGroup*> LayerOrGroupItem::getSubLayerOrGroup()
{
    QList<IOrvLayerOrGroup*> result;
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid())
        return result;
    for (LayerOrGroupItem* child : *childrenSnapshot) {
        if (LayerItemRegistry::isLayerOrGroupValid(context, child) && child->parent == this)
            result.append(child);
    }
    return result;
}

bool LayerOrGroupItem::getIsDragging()
{
    Lock guard = LayerItemRegistry::lock(context);
    return isValid() && dragging;
}

void LayerOrGroupItem::setIsDragging(bool value)
{
    Lock guard = LayerItemRegistry::lock(context);
    if (isValid())
        dragging = value;
}

int LayerOrGroupItem::getTagColor()
{
    Lock guard = LayerItemRegistry::lock(context);
    const LayerInfo* own = isValid() ? record() : nullptr;
    return own ? own->layercolor() : 0;
}
