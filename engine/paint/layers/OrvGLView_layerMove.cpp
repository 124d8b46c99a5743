// Moving layers and groups to a new parent and position, keeping the
// clipping stacks around the moved items consistent.
#include "OrvGLView.h"

#include "ActionRecorders.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "common/OrvLog.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

constexpr const char* kMoveItemsWhere = "OrvGLView::moveItems";

struct ClipState {
    int type = 0;
    int group = 0;
};

// Clipping values before (and after) the move of one child of a changed parent.
struct ClipEntry {
    ClipState before;
    std::optional<ClipState> after;
};

bool takesPartInClip(LayerOrGroupItem* item, int version)
{
    return item && (item->isLayer() || (version >= 1 && item->isGroup()));
}

ClipState clipOf(LayerOrGroupItem* item) { return {item->getClipMask(), item->getClipMaskGroupId()}; }

void setClipState(LayerOrGroupItem* item, int type, int group)
{
    item->setClipMaskType(type);
    item->setClipMaskGroupId(group);
}

void release(LayerOrGroupItem* item) { setClipState(item, LayerInfo::Mask_NONE, 0); }

// A base loses its stack, a middle member becomes the top.
void cutBelow(LayerOrGroupItem* below)
{
    if (below->getClipMask() == LayerInfo::MASK_BOTTOM)
        release(below);
    else if (below->getClipMask() == LayerInfo::MASK_MIDDLE)
        below->setClipMaskType(LayerInfo::MASK_TOP);
}

LayerOrGroupItem* siblingAt(LayerOrGroupItem* parent, int index)
{
    return index >= 0 && index < parent->children.size() ? parent->children.at(index) : nullptr;
}

bool isInSubtreeOf(LayerOrGroupItem* node, LayerOrGroupItem* ancestor)
{
    for (LayerOrGroupItem* p = node; p; p = p->parent) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// The join group and the joining flag carry over from one moved item to the next.
struct ClipJoin {
    std::optional<int> group;
    bool joining = false;
    bool decided = false;

    void join(int g)
    {
        group = g;
        joining = true;
    }
};

// Releases the run of members of group g that starts at index and goes in step.
void releaseRun(LayerOrGroupItem* parent, int index, int step, int g, int version)
{
    for (LayerOrGroupItem* s = siblingAt(parent, index); s; s = siblingAt(parent, index += step)) {
        if (!takesPartInClip(s, version) || s->getClipMaskGroupId() != g)
            break;
        release(s);
    }
}

// Made once per call, for the first moved item, from its new neighbour below.
void decideJoin(ClipJoin& join, LayerOrGroupItem* item, LayerOrGroupItem* below, int at, int version)
{
    join.decided = true;
    if (!below || !takesPartInClip(below, version))
        return;
    LayerOrGroupItem* parent = item->parent;
    const ClipState j = clipOf(item);
    const ClipState b = clipOf(below);
    if (takesPartInClip(item, version) && b.group == j.group) {
        if (j.type == LayerInfo::MASK_TOP) {
            join.join(b.group);
        } else if (j.type == LayerInfo::MASK_MIDDLE) {
            if (b.type == LayerInfo::MASK_TOP)
                below->setClipMaskType(LayerInfo::MASK_MIDDLE);
            join.join(b.group);
        } else if (j.type == LayerInfo::MASK_BOTTOM && b.type == LayerInfo::MASK_MIDDLE) {
            // A base moved up into its own stack: the member below takes over.
            below->setClipMaskType(LayerInfo::MASK_BOTTOM);
            releaseRun(parent, at - 2, -1, j.group, version);
            releaseRun(parent, at + 1, 1, j.group, version);
            join.join(b.group);
        }
        return;
    }
    if (b.type == LayerInfo::MASK_BOTTOM) {
        join.join(b.group);
    } else if (b.type == LayerInfo::MASK_MIDDLE) {
        for (int i = at - 2; i >= 0; --i) {
            LayerOrGroupItem* s = parent->children.at(i);
            if (takesPartInClip(s, version) && s->getClipMask() == LayerInfo::MASK_BOTTOM) {
                join.join(b.group);
                break;
            }
        }
    }
}

void applyJoin(ClipJoin& join, LayerOrGroupItem* item, LayerOrGroupItem* below, int version)
{
    if (item->isGroup() && version < 1) {
        if (below && below->isLayer())
            cutBelow(below);
        join.group.reset();
        join.joining = false;
        return;
    }
    if (join.group) {
        if (join.joining) {
            setClipState(item, LayerInfo::MASK_MIDDLE, *join.group);
        } else if (below && *join.group != item->getClipMaskGroupId()) {
            cutBelow(below);
            if (below->getClipMask() == LayerInfo::MASK_TOP)
                join.group = item->getClipMaskGroupId();
        }
        return;
    }
    if (item->getClipMaskGroupId() != 0) {
        if (item->getClipMask() == LayerInfo::MASK_BOTTOM) {
            join.group = item->getClipMaskGroupId();
            join.joining = false;
        } else if (item->getClipMask() != LayerInfo::Mask_NONE) {
            release(item);
        }
    }
}

QStringList childIds(LayerOrGroupItem* parent)
{
    QStringList ids;
    ids.reserve(parent->children.size());
    for (LayerOrGroupItem* child : parent->children)
        ids.append(child->getId());
    return ids;
}

// Orders of the items as given, without duplicates, unregistered nodes and roots.
QList<LayerOrGroupItem*> usableItems(PaintContext* context, const QList<LayerOrGroupItem*>& items)
{
    QList<LayerOrGroupItem*> out;
    for (LayerOrGroupItem* item : items) {
        if (item && LayerItemRegistry::isLayerOrGroupValid(context, item) && !item->isRoot() && !out.contains(item))
            out.append(item);
    }
    return out;
}

} // namespace

void OrvGLView::moveItems(int key, int userId, int frameId, QList<LayerOrGroupItem*> items,
                          LayerOrGroupItem* targetParent, int targetIndex, bool record, bool countTransfer,
                          bool notify, bool adjustClip, MoveDescription* description, int version, bool checkLimit)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return;
    LayerOrGroupItem* root = layers->getRootItem(key);
    LayerOrGroupItem* target = targetParent ? targetParent : root;
    if (!target || !LayerItemRegistry::isLayerOrGroupValid(context, target) || !(target == root || target->isGroup())) {
        OrvLog(kMoveItemsWhere, __LINE__, QStringLiteral("moveItems fail target_not_group"));
        return;
    }
    items = usableItems(context, items);

    if (checkLimit) {
        int depth = 0;
        bool anyGroup = false;
        for (LayerOrGroupItem* item : items) {
            depth = std::max(depth, item->getGroupDepth(false));
            anyGroup = anyGroup || item->isGroup();
        }
        if (anyGroup) {
            for (LayerOrGroupItem* p = target; p; p = p->parent)
                ++depth;
        }
        if (int(getLayerCount(key, false)) + depth > maxLayerCount) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "移动失败，可用图层数不足")));
            OrvLog(kMoveItemsWhere, __LINE__, QStringLiteral("moveItems fail can_not_move_some_group"));
            return;
        }
    }

    // An item without a parent goes back under its stored parent, else the root.
    QMap<LayerOrGroupItem*, LayerOrGroupItem*> adoptive;
    for (LayerOrGroupItem* item : items) {
        if (item->parent)
            continue;
        const QString storedParent = item->getParentId();
        LayerOrGroupItem* found = storedParent.isEmpty() ? nullptr : layers->getItemById(key, storedParent, false);
        adoptive.insert(item, found && found->isGroup() ? found : root);
    }
    auto parentOf = [&](LayerOrGroupItem* item) { return item->parent ? item->parent : adoptive.value(item); };

    // An item moves with a listed ancestor rather than on its own.
    const QList<LayerOrGroupItem*> given = items;
    const QSet<LayerOrGroupItem*> listed(items.begin(), items.end());
    for (int i = items.size() - 1; i >= 0; --i) {
        for (LayerOrGroupItem* p = parentOf(items[i]); p && p != root; p = p->parent) {
            if (listed.contains(p)) {
                items.removeAt(i);
                break;
            }
        }
    }
    // Putting a group inside its own subtree would cut that subtree off the tree.
    for (LayerOrGroupItem* item : items) {
        if (isInSubtreeOf(target, item)) {
            OrvLog(kMoveItemsWhere, __LINE__,
                   QStringLiteral("moveItems fail target_inside_moved_item %1").arg(item->getId()));
            return;
        }
    }

    for (LayerOrGroupItem* item : given)
        item->setIsDragging(false);
    for (LayerOrGroupItem* item : items) {
        if (!item->parent)
            item->setParent(adoptive.value(item));
    }

    const bool picture = record || description;
    QList<LayerOrGroupItem*> changedParents{target};
    for (LayerOrGroupItem* item : items) {
        if (item->parent && !changedParents.contains(item->parent))
            changedParents.append(item->parent);
    }
    std::vector<QStringList> oldSubIds;
    QMap<QString, ClipEntry> clipTable;
    if (picture) {
        for (LayerOrGroupItem* parent : changedParents) {
            oldSubIds.push_back(childIds(parent));
            for (LayerOrGroupItem* child : parent->children) {
                if (takesPartInClip(child, version))
                    clipTable.insert(child->getId(), {clipOf(child), std::nullopt});
            }
        }
    }

    QList<LayerOrGroupItem*> affected{target};
    ClipJoin join;
    int at = targetIndex;
    for (LayerOrGroupItem* item : items) {
        LayerOrGroupItem* from = item->parent;
        if (from == target && target->children.indexOf(item) < at)
            --at;
        if (from) {
            from->children.removeAll(item);
            if (!affected.contains(from))
                affected.append(from);
        }
        at = std::clamp(at, 0, int(target->children.size()));
        target->children.insert(at, item);
        item->setParent(target);
        if (adjustClip) {
            LayerOrGroupItem* below = siblingAt(target, at - 1);
            if (!join.decided)
                decideJoin(join, item, below, at, version);
            applyJoin(join, item, below, version);
        }
        ++at;
    }
    if (adjustClip)
        layers->fixClipMasks(affected, version >= 1);

    std::vector<QStringList> newSubIds;
    ClipMaskInfos clipChanges;
    if (picture) {
        for (LayerOrGroupItem* parent : changedParents) {
            newSubIds.push_back(childIds(parent));
            for (LayerOrGroupItem* child : parent->children) {
                auto entry = clipTable.find(child->getId());
                if (entry != clipTable.end() && takesPartInClip(child, version))
                    entry->after = clipOf(child);
            }
        }
        // QMap walks its keys in ascending order: the records come sorted by id.
        for (auto entry = clipTable.cbegin(); entry != clipTable.cend(); ++entry) {
            const ClipEntry& e = entry.value();
            if (!e.after || (e.after->type == e.before.type && e.after->group == e.before.group))
                continue;
            ClipMaskAction_ClipMaskLayerInfo change;
            change.set_layerid(entry.key().toStdString());
            change.set_oldgroupid(e.before.group);
            change.set_oldtype(LayerInfo::ClipMaskType(e.before.type));
            change.set_newgroupid(e.after->group);
            change.set_newtype(LayerInfo::ClipMaskType(e.after->type));
            clipChanges.append(change);
        }
    }

    // The record names the root as the empty parent.
    std::vector<LayerOrGroupItem*> parentsOfRecord;
    for (LayerOrGroupItem* parent : changedParents)
        parentsOfRecord.push_back(parent == root ? nullptr : parent);
    const std::vector<LayerOrGroupItem*> moved(items.begin(), items.end());
    if (description) {
        description->movedItems = moved;
        description->changedParents = parentsOfRecord;
        description->oldSubIds = oldSubIds;
        description->newSubIds = newSubIds;
        description->clipChanges = clipChanges;
    }
    if (record) {
        if (ActionRecorders* r = recorders()) {
            r->addMoveItemsAction(key, userId, frameId, moved, target == root ? QString() : target->getId(),
                                  targetIndex, parentsOfRecord, oldSubIds, newSubIds, clipChanges, countTransfer,
                                  version);
        }
        markModified();
    }

    renderCanvas(nullptr, key);
    // The moved items and those whose clipping changed look different now.
    QList<LayerOrGroupItem*> refreshed;
    for (LayerOrGroupItem* item : items) {
        if (item && item->isValid() && !refreshed.contains(item))
            refreshed.append(item);
    }
    for (const ClipMaskAction_ClipMaskLayerInfo& change : clipChanges) {
        LayerOrGroupItem* item = layers->getItemById(key, QString::fromStdString(change.layerid()), false);
        if (item && item->isValid() && !refreshed.contains(item))
            refreshed.append(item);
    }
    for (LayerOrGroupItem* item : refreshed)
        markLegacyFramesChanged(item);
    if (notify)
        notifyUpdateLayerList(false, false);
}
