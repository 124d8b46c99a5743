// Grouping items into a new group and releasing a group into its parent.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionRecorders.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"

namespace {

// Children of a group leaving it keep it out of the clipping repair.
constexpr int kClipIdLeaving = -2;

// The selected legacy animation frame, 0 without legacy frames.
int currentLegacyFrameId(OrvGLView& view)
{
    return view.legacyFrames ? view.legacyFrames->selFrameId() : 0;
}

} // namespace

bool OrvGLView::moveItemsToNewGroup(int key, int userId, int frameId, const QString& groupId,
                                    const QList<LayerOrGroupItem*>& items, bool record, bool countTransfer,
                                    int version)
{
    constexpr const char* where = "OrvGLView::moveItemsToNewGroup";
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return false;
    if (items.isEmpty()) {
        OrvLog(where, __LINE__, QStringLiteral("moveItemsToNewGroup fail items isEmpty"));
        return false;
    }
    LayerOrGroupItem* active = layers->getActiveItem(key);
    if (!active || !items.contains(active)) {
        OrvLog(where, __LINE__, QStringLiteral("moveItemsToNewGroup fail not contains active"));
        return false;
    }

    // The new group takes the place of the highest selected item around the active one.
    LayerOrGroupItem* root = layers->getRootItem(key);
    LayerOrGroupItem* anchor = active;
    for (LayerOrGroupItem* p = active->parent; p && p != root; p = p->parent) {
        if (items.contains(p))
            anchor = p;
    }
    for (LayerOrGroupItem* above = layers->getItemAbove(anchor); above && items.contains(above);
         above = layers->getItemAbove(anchor))
        anchor = above;

    const QList<LayerOrGroupItem*> siblings = anchor->parent ? anchor->parent->children : layers->getItems(key, true);
    bool siblingGroup = false;
    for (LayerOrGroupItem* s : siblings)
        siblingGroup = siblingGroup || s->isGroup();
    bool listedGroup = false;
    for (LayerOrGroupItem* item : items)
        listedGroup = listedGroup || (item && item->isGroup());
    if ((!siblingGroup || listedGroup) && !isReplayDraft() && getLayerCount(key, true) + 1 > maxLayerCount) {
        if (!frameEditInProgress)
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "添加图层组失败，可用图层数不足")));
        else if (!quietFrameEdit)
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "添加帧失败，可用图层数不足")));
        return false;
    }

    LayerOrGroupItem* group = newGroupWithItems(key, userId, frameId, groupId, items, anchor->parent,
                                                layers->indexInParent(anchor) + 1, record, countTransfer, version,
                                                false);
    // Regrouping outdates every frame's thumbnail.
    markAllLegacyFramesChanged();
    notifyUpdateLayerList(false, false);
    if (!group) {
        OrvLog(where, __LINE__, QStringLiteral("merge_items_to_new_group, failed"));
        return false;
    }
    OrvLog(where, __LINE__, QStringLiteral("merge_items_to_new_group, succeed, id:") + group->getId());
    return true;
}

LayerOrGroupItem* OrvGLView::newGroupWithItems(int key, int userId, int frameId, const QString& groupId,
                                               const QList<LayerOrGroupItem*>& items, LayerOrGroupItem* parent,
                                               int index, bool record, bool countTransfer, int version,
                                               bool checkLimit)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return nullptr;
    if (!parent)
        parent = layers->getRootItem(key);
    NewGroupParams params;
    params.key = key;
    params.parent = parent;
    params.index = index;
    params.id = groupId;
    params.joinClip = false;
    params.groupNormal = version > 0;
    params.withMask = false;
    LayerOrGroupItem* group = layers->createGroup(params);
    if (!group || !group->isGroup() || !group->group)
        return nullptr;
    assignGroupNumber(key, group);
    group->setParent(parent);
    group->setIsExpanded(true);

    MoveDescription move;
    moveItems(key, userId, frameId, items, group, 0, false, false, false, true, &move, version, checkLimit);
    if (group->children.isEmpty()) {
        // Nothing could move in (refused or no usable item): no empty group stays behind.
        layers->deleteItem(group);
        return nullptr;
    }
    for (LayerOrGroupItem* item : items) {
        if (item && LayerItemRegistry::isLayerOrGroupValid(context, item))
            item->setIsSelected(false);
    }

    if (record) {
        move.group = group;
        move.groupIndex = index;
        if (ActionRecorders* r = recorders())
            r->addMoveItemsToNewGroupAction(key, userId, currentLegacyFrameId(*this), move, countTransfer, version);
        markModified();
    }
    return group;
}

bool OrvGLView::releaseGroup(int key, int userId, int frameId, LayerOrGroupItem* group, bool record,
                             bool countTransfer, bool checkLock, int version, bool checkLimit)
{
    constexpr const char* where = "OrvGLView::releaseGroup";
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers || !group || !LayerItemRegistry::isLayerOrGroupValid(context, group) || !group->isGroup()) {
        OrvLog(where, __LINE__, QStringLiteral("releaseGroup fail 111"));
        return false;
    }
    if (checkLimit && checkLock && group->isLockInTree()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层组已锁定")));
        OrvLog(where, __LINE__, QStringLiteral("releaseGroup fail locked_group"));
        return false;
    }
    LayerOrGroupItem* parent = group->parent ? group->parent : layers->getRootItem(key);
    const int index = layers->indexInParent(group);

    const int savedType = group->getClipMask();
    const int savedGroupId = group->getClipMaskGroupId();
    group->setClipMaskGroupId(kClipIdLeaving);
    group->setClipMaskType(LayerInfo::Mask_NONE);

    const QList<LayerOrGroupItem*> children = group->children;
    MoveDescription move;
    moveItems(key, userId, frameId, children, parent, index, false, false, false, true, &move, version, checkLimit);
    group->setClipMaskType(savedType);
    group->setClipMaskGroupId(savedGroupId);
    if (!children.isEmpty() && group->children.size() == children.size())
        return false; // the move was refused; nothing changed

    if (record) {
        move.group = group;
        move.groupIndex = layers->indexInParent(group);
        const std::string ownId = group->getId().toStdString();
        for (ClipMaskAction_ClipMaskLayerInfo& change : move.clipChanges) {
            if (change.layerid() == ownId) {
                // The move saw the leaving marker, not the group's real values.
                change.set_oldgroupid(savedGroupId);
                change.set_oldtype(LayerInfo::ClipMaskType(savedType));
                break;
            }
        }
        OrvCanvas* mask = group->groupHasMask() ? group->getGroupMaskCanvas() : nullptr;
        const OrvRect rect = mask ? mask->contentRect : OrvRect();
        ActionRecorders* r = recorders();
        ActionFragment* fragment =
            r ? r->addReleaseGroupAction(key, userId, currentLegacyFrameId(*this), move, countTransfer, version, rect)
              : nullptr;
        if (fragment && mask && !rect.isEmpty() && context->autoSaveManager)
            orv::undo::saveLayerRectData(*context->autoSaveManager, fragment, fragment->getDataFileName(), *mask,
                                         &rect);
        markModified();
    }
    return deleteGroup(key, userId, frameId, group, nullptr, false, true, false, false, false, version);
}
