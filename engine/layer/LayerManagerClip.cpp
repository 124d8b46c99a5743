#include "LayerManager.h"

#include "LayerOrGroupItem.h"

#include "DrawModel.pb.h"

#include <QSet>

namespace {

// Group children with this id stay out of the consistency pass.
constexpr int kClipIdSkipped = -2;

void setClip(LayerOrGroupItem* node, int type, int id)
{
    node->setClipMaskType(type);
    node->setClipMaskGroupId(id);
}

void resetClip(LayerOrGroupItem* node)
{
    setClip(node, LayerInfo::Mask_NONE, 0);
}

void resetAll(const QList<LayerOrGroupItem*>& nodes)
{
    for (LayerOrGroupItem* node : nodes)
        resetClip(node);
}

void setIds(const QList<LayerOrGroupItem*>& nodes, int id)
{
    for (LayerOrGroupItem* node : nodes)
        node->setClipMaskGroupId(id);
}

// Only bases and unclipped nodes may start a stack.
void keepOnlyStart(LayerOrGroupItem* node)
{
    const int type = node->getClipMask();
    if (type != LayerInfo::MASK_BOTTOM && type != LayerInfo::Mask_NONE)
        resetClip(node);
}

bool needsRenumbering(const QList<LayerOrGroupItem*>& children)
{
    for (LayerOrGroupItem* child : children) {
        if (child->getClipMask() > 0 && child->getClipMaskGroupId() <= 0)
            return true;
    }
    return false;
}

// The open stack of the renumbering walk with its next group id.
struct OpenStack {
    QList<LayerOrGroupItem*> members;
    int nextId = 1;

    void closeAsWhole()
    {
        const int last = members.size() - 1;
        for (int i = 0; i <= last; ++i)
            setClip(members[i], i == 0 ? LayerInfo::MASK_BOTTOM : (i == last ? LayerInfo::MASK_TOP : LayerInfo::MASK_MIDDLE), nextId);
        ++nextId;
        members.clear();
    }

    void closeKeepingTypes()
    {
        setIds(members, nextId);
        ++nextId;
        members.clear();
    }
};

void closeStackAtTop(LayerOrGroupItem* node)
{
    const int type = node->getClipMask();
    if (type == LayerInfo::MASK_MIDDLE)
        node->setClipMaskType(LayerInfo::MASK_TOP);
    else if (type == LayerInfo::MASK_BOTTOM)
        resetClip(node);
}

void fixStackStep(LayerOrGroupItem* previous, int previousId, LayerOrGroupItem* node)
{
    if (previousId == 0) {
        keepOnlyStart(node);
        return;
    }
    if (!previous)
        return;
    const int prevType = previous->getClipMask();
    const int type = node->getClipMask();
    if (node->getClipMaskGroupId() != previousId) {
        // The stack below ended: a lone base is no stack, a middle closes it.
        if (prevType == LayerInfo::MASK_BOTTOM) {
            resetClip(previous);
            keepOnlyStart(node);
        } else if (prevType == LayerInfo::MASK_MIDDLE) {
            previous->setClipMaskType(LayerInfo::MASK_TOP);
            keepOnlyStart(node);
        }
        return;
    }
    const bool clippedOnNothing = (type == LayerInfo::MASK_MIDDLE || type == LayerInfo::MASK_TOP)
        && prevType != LayerInfo::MASK_MIDDLE && prevType != LayerInfo::MASK_BOTTOM;
    if (clippedOnNothing || type == LayerInfo::MASK_BOTTOM) {
        resetClip(previous);
        keepOnlyStart(node);
    }
}

bool hasListedAncestor(LayerOrGroupItem* node, const QSet<LayerOrGroupItem*>& listed)
{
    for (LayerOrGroupItem* up = node->parent; up; up = up->parent) {
        if (listed.contains(up))
            return true;
    }
    return false;
}

} // namespace

void LayerManager::renumberClipGroups(LayerOrGroupItem* group)
{
    if (!isValid(group))
        return;
    const ItemList children = group->children;
    if (!needsRenumbering(children))
        return;
    OpenStack stack;
    for (int i = 0; i < children.size(); ++i) {
        LayerOrGroupItem* node = children[i];
        const int type = node->getClipMask();
        if (type <= LayerInfo::Mask_NONE) {
            if (!stack.members.isEmpty()) {
                stack.members.append(node);
                node->setClipMaskType(LayerInfo::MASK_TOP);
                stack.closeKeepingTypes();
                continue;
            }
            LayerOrGroupItem* above = i + 1 < children.size() ? children[i + 1] : nullptr;
            const int aboveType = above ? above->getClipMask() : LayerInfo::Mask_NONE;
            if (isLayerOrGroup(node) && node->parent
                && (aboveType == LayerInfo::MASK_MIDDLE || aboveType == LayerInfo::MASK_TOP)) {
                node->setClipMaskType(LayerInfo::MASK_BOTTOM);
                stack.members = {node};
            } else {
                node->setClipMaskGroupId(0);
            }
        } else if (type == LayerInfo::MASK_BOTTOM) {
            if (stack.members.size() > 1)
                stack.closeAsWhole();
            else
                resetAll(stack.members);
            stack.members = {node};
        } else if (type == LayerInfo::MASK_MIDDLE) {
            if (stack.members.isEmpty())
                resetClip(node);
            else
                stack.members.append(node);
        } else if (type == LayerInfo::MASK_TOP) {
            if (stack.members.isEmpty()) {
                resetClip(node);
            } else {
                stack.members.append(node);
                stack.closeKeepingTypes();
            }
        }
    }
    resetAll(stack.members);
}

void LayerManager::fixClipMasks(const ItemList& groups, bool groupsAsLayers)
{
    for (LayerOrGroupItem* group : groups)
        renumberClipGroups(group);
    for (LayerOrGroupItem* group : groups) {
        if (isValid(group))
            fixClipStacksOf(group, groupsAsLayers);
    }
}

void LayerManager::fixClipStacksOf(LayerOrGroupItem* group, bool groupsAsLayers)
{
    ItemList nodes;
    for (LayerOrGroupItem* child : group->children) {
        if (!(child->isGroup() && child->getClipMaskGroupId() == kClipIdSkipped))
            nodes.append(child);
    }
    LayerOrGroupItem* previous = nullptr;
    int previousId = 0;
    for (int i = 0; i < nodes.size(); ++i) {
        LayerOrGroupItem* node = nodes[i];
        const bool takesPart = node->isLayer() || groupsAsLayers;
        if (takesPart) {
            fixStackStep(previous, previousId, node);
            if (i == nodes.size() - 1)
                closeStackAtTop(node);
        } else if (node->isGroup() && previous && previousId != 0) {
            closeStackAtTop(previous);
        }
        previousId = takesPart ? node->getClipMaskGroupId() : 0;
        previous = node;
    }
}

LayerManager::ItemList LayerManager::expandSelection(const ItemList& nodes, ItemList* firstTop)
{
    const QSet<LayerOrGroupItem*> listed(nodes.begin(), nodes.end());
    ItemList expanded;
    QSet<LayerOrGroupItem*> seen;
    for (LayerOrGroupItem* node : nodes) {
        if (!isValid(node) || hasListedAncestor(node, listed))
            continue;
        const ItemList subtree = getItemsFromItem(node);
        if (firstTop && firstTop->isEmpty())
            *firstTop = subtree;
        for (LayerOrGroupItem* item : subtree) {
            if (!seen.contains(item)) {
                seen.insert(item);
                expanded.append(item);
            }
        }
    }
    return expanded;
}

bool LayerManager::isClipSelectionClosed(const ItemList& nodes, bool groupsAsLayers, bool alreadyExpanded)
{
    const ItemList selection = alreadyExpanded ? nodes : expandSelection(nodes, nullptr);
    ItemList firstTop;
    const ItemList expanded = expandSelection(selection, &firstTop);
    const QSet<LayerOrGroupItem*> chosen(expanded.begin(), expanded.end());
    // A single subtree is not refused for its own top node's clip state.
    LayerOrGroupItem* exempt = firstTop.size() == chosen.size() && !firstTop.isEmpty() ? firstTop.first() : nullptr;
    for (LayerOrGroupItem* node : expanded) {
        if (node == exempt || !(node->isLayer() || groupsAsLayers) || node->getClipMaskGroupId() == 0)
            continue;
        const int type = node->getClipMask();
        const bool needAbove = type == LayerInfo::MASK_BOTTOM || type == LayerInfo::MASK_MIDDLE;
        const bool needBelow = type != LayerInfo::MASK_BOTTOM;
        if ((needAbove && !chosen.contains(getItemAbove(node)))
            || (needBelow && !chosen.contains(getItemBelow(node))))
            return false;
    }
    return true;
}
