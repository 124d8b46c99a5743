#include "LayerOrGroupItem.h"

#include "Layer.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

#include <algorithm>

using Lock = LayerItemRegistry::Lock;

LayerOrGroupItem::LayerOrGroupItem(PaintContext* owner, LayerGroup* groupData, Layer* layerData, bool isGroupNode)
    : context(owner)
    , groupFlag(isGroupNode)
    , layer(layerData)
    , group(groupData)
    , childrenSnapshot(std::make_shared<const ChildList>())
{
    LayerItemRegistry::registerLayerItem(context, this);
}

LayerOrGroupItem::~LayerOrGroupItem()
{
    dispose();
}

void LayerOrGroupItem::dispose()
{
    Lock guard = LayerItemRegistry::lock(context);
    delete layer;
    layer = nullptr;
    delete group;
    group = nullptr;
    for (LayerOrGroupItem* child : children) {
        if (LayerItemRegistry::isLayerOrGroupValid(context, child))
            child->parent = nullptr;
    }
    if (LayerItemRegistry::isLayerOrGroupValid(context, parent))
        parent->children.removeAll(this);
    parent = nullptr;
    LayerItemRegistry::unregisterLayerItem(context, this);
    delete thumbImage;
    thumbImage = nullptr;
    delete maskThumbImage;
    maskThumbImage = nullptr;
    children.clear();
    childrenSnapshot = std::make_shared<const ChildList>();
}

LayerOrGroupItem* LayerOrGroupItem::createForGroup(PaintContext* context, LayerGroup* groupData)
{
    return new LayerOrGroupItem(context, groupData, nullptr, true);
}

LayerOrGroupItem* LayerOrGroupItem::createForLayer(PaintContext* context, Layer* layerData)
{
    return new LayerOrGroupItem(context, nullptr, layerData, false);
}

bool LayerOrGroupItem::isValid() const
{
    return LayerItemRegistry::isLayerOrGroupValid(context, this);
}

const LayerInfo* LayerOrGroupItem::record() const
{
    if (group)
        return &group->info;
    return layer ? &layer->info : nullptr;
}

template <class Fn>
void LayerOrGroupItem::writeRecords(bool bothRecords, Fn fn)
{
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid())
        return;
    if (group)
        fn(group->info);
    if (layer && (bothRecords || !group))
        fn(layer->info);
}

const LayerInfo& LayerOrGroupItem::getLayerInfo()
{
    static const LayerInfo empty;
    Lock guard = LayerItemRegistry::lock(context);
    const LayerInfo* own = isValid() ? record() : nullptr;
    return own ? *own : empty;
}

OrvCanvas* LayerOrGroupItem::getLayerCanvas(bool mask)
{
    if (!isValid() || group || !layer)
        return nullptr;
    return layer->getCanvas(mask);
}

OrvCanvas* LayerOrGroupItem::getGroupMaskCanvas()
{
    return isValid() && group ? group->maskCanvas : nullptr;
}

bool LayerOrGroupItem::isRoot()
{
    return isValid() && (rootFlag || (!layer && !group));
}

bool LayerOrGroupItem::groupHasMask()
{
    return isValid() && group && group->hasMask();
}

bool LayerOrGroupItem::layerHasMask()
{
    return isValid() && !group && layer && layer->hasMask();
}

bool LayerOrGroupItem::hasMask()
{
    return groupHasMask() || layerHasMask();
}

bool LayerOrGroupItem::isMaskActive()
{
    if (!isValid())
        return false;
    if (groupFlag && group)
        return group->isMaskEditing();
    return layer && layer->isMaskEditing();
}

bool LayerOrGroupItem::isMaskEnabled()
{
    return hasMask() && !getLayerInfo().maskstopped();
}

bool LayerOrGroupItem::isMaskSwitchedOff()
{
    return hasMask() && getLayerInfo().maskstopped();
}

bool LayerOrGroupItem::hasDrawableCanvas()
{
    if (!isValid())
        return false;
    if (group)
        return group->hasMask();
    return layer && layer->canvas;
}

LayerOrGroupItem* LayerOrGroupItem::getParentGroup()
{
    if (!isValid() || !LayerItemRegistry::isLayerOrGroupValid(context, parent))
        return nullptr;
    if (parent->rootFlag && !parent->layer && !parent->group)
        return nullptr;
    return parent;
}

float LayerOrGroupItem::getInheritedOpacity()
{
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid())
        return 1.0f;
    float opacity = 1.0f;
    for (LayerOrGroupItem* p = parent; p && p->isValid() && !p->isRoot(); p = p->parent)
        opacity *= p->alphaLocked();
    return opacity;
}

float LayerOrGroupItem::getEffectiveOpacity()
{
    return getAlpha() * getInheritedOpacity();
}

int LayerOrGroupItem::getGroupDepth(bool countAll)
{
    if (!isValid() || isLayer())
        return 0;
    bool own = countAll || (group && group->info.blendmodel() != 0);
    if (!group)
        own = own && isRoot();
    const int ownDepth = own ? 1 : 0;
    int depth = ownDepth;
    for (LayerOrGroupItem* child : ChildList(children))
        depth = std::max(depth, child->getGroupDepth(countAll) + ownDepth);
    return depth;
}

void LayerOrGroupItem::setName(const QString& name)
{
    const std::string text = name.toStdString();
    writeRecords(true, [&](LayerInfo& r) { r.set_name(text); });
}

void LayerOrGroupItem::setLock(bool locked)
{
    writeRecords(true, [&](LayerInfo& r) { r.set_islock(locked); });
}

void LayerOrGroupItem::setOpacity(float opacity)
{
    writeRecords(true, [&](LayerInfo& r) { r.set_opacity(opacity); });
}

void LayerOrGroupItem::setBlendMode(int mode)
{
    writeRecords(true, [&](LayerInfo& r) { r.set_blendmodel(LayerInfo::BlendMode(mode)); });
    if (isValid() && layer)
        layer->setBlendMode(mode);
}

void LayerOrGroupItem::setTagColor(int color)
{
    writeRecords(true, [&](LayerInfo& r) { r.set_layercolor(color); });
}

void LayerOrGroupItem::setMaskActive(bool active)
{
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid())
        return;
    if (group)
        group->setMaskEditing(active);
    if (layer)
        layer->setMaskEditing(active);
}

void LayerOrGroupItem::setLayerInfo(const LayerInfo& source)
{
    // Copy first: the source may be this node's own record.
    const LayerInfo copy(source);
    writeRecords(true, [&](LayerInfo& r) { r.CopyFrom(copy); });
    if (isValid() && layer)
        layer->setBlendMode(copy.blendmodel());
}

void LayerOrGroupItem::setVisible(bool visible)
{
    writeRecords(false, [&](LayerInfo& r) { r.set_visible(visible); });
}

void LayerOrGroupItem::setClipMaskType(int type)
{
    writeRecords(false, [&](LayerInfo& r) { r.set_clipmasktype(LayerInfo::ClipMaskType(type)); });
}

void LayerOrGroupItem::setClipMaskGroupId(int id)
{
    writeRecords(false, [&](LayerInfo& r) { r.set_clipmaskgroupid(id); });
}

void LayerOrGroupItem::setParent(LayerOrGroupItem* item)
{
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid())
        return;
    parent = item;
    const std::string parentId = item ? item->getId().toStdString() : std::string();
    writeRecords(true, [&](LayerInfo& r) { r.set_parentid(parentId); });
}

void LayerOrGroupItem::setLayer(Layer* value)
{
    Lock guard = LayerItemRegistry::lock(context);
    if (isValid())
        layer = value;
}

void LayerOrGroupItem::setGroup(LayerGroup* value)
{
    Lock guard = LayerItemRegistry::lock(context);
    if (isValid())
        group = value;
}

void LayerOrGroupItem::markAsRoot()
{
    Lock guard = LayerItemRegistry::lock(context);
    if (isValid())
        rootFlag = true;
}

bool LayerOrGroupItem::toggleFlip(bool horizontal)
{
    Lock guard = LayerItemRegistry::lock(context);
    if (!isValid())
        return false;
    if (group)
        return group->toggleFlip(horizontal);
    return layer && layer->toggleFlip(horizontal);
}

void LayerOrGroupItem::syncChildrenSnapshot()
{
    ChildList copy;
    {
        Lock guard = LayerItemRegistry::lock(context);
        if (!isValid())
            return;
        copy = children;
        childrenSnapshot = std::make_shared<const ChildList>(copy);
    }
    for (LayerOrGroupItem* child : copy) {
        if (LayerItemRegistry::isLayerOrGroupValid(context, child))
            child->syncChildrenSnapshot();
    }
}
