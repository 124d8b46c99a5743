// Deleting layers, groups and selections of items, with the clipping repair
// around them and the pre-edit planes their undo needs.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionKind.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"

#include <QSet>

#include <cmath>
#include <vector>

namespace {

ClipMaskAction_ClipMaskLayerInfo clipChange(LayerOrGroupItem* item, int newGroupId, int newType)
{
    ClipMaskAction_ClipMaskLayerInfo change;
    change.set_layerid(item->getId().toStdString());
    change.set_oldgroupid(item->getClipMaskGroupId());
    change.set_oldtype(LayerInfo::ClipMaskType(item->getClipMask()));
    change.set_newgroupid(newGroupId);
    change.set_newtype(LayerInfo::ClipMaskType(newType));
    return change;
}

void setClipRecorded(LayerOrGroupItem* item, int groupId, int type, ClipMaskInfos& changes)
{
    changes.append(clipChange(item, groupId, type));
    item->setClipMaskType(type);
    item->setClipMaskGroupId(groupId);
}

// The stack around a removed item that sat at index of parent with the given
// clipping: a removed top hands the top to the member below; a removed base
// releases everything it clipped.
ClipMaskInfos repairStackAround(LayerOrGroupItem* parent, int index, int type, int groupId)
{
    ClipMaskInfos changes;
    if (!parent)
        return changes;
    const LayerOrGroupItem::ChildList& siblings = parent->children;
    if (type == LayerInfo::MASK_TOP) {
        if (index > 0 && index - 1 < siblings.size()) {
            LayerOrGroupItem* below = siblings[index - 1];
            if (below->getClipMask() == LayerInfo::MASK_BOTTOM)
                setClipRecorded(below, 0, LayerInfo::Mask_NONE, changes);
            else
                setClipRecorded(below, below->getClipMaskGroupId(), LayerInfo::MASK_TOP, changes);
        }
    } else if (type == LayerInfo::MASK_BOTTOM) {
        for (int i = index; i < siblings.size() && siblings[i]->getClipMaskGroupId() == groupId; ++i)
            setClipRecorded(siblings[i], 0, LayerInfo::Mask_NONE, changes);
    }
    return changes;
}

// After removing the item at index of parent: the sibling below it, else the
// bottom child, else the parent itself (never the key's root).
LayerOrGroupItem* activeAfterRemoval(LayerOrGroupItem* parent, int index)
{
    if (!parent)
        return nullptr;
    if (index > 0 && index - 1 < parent->children.size())
        return parent->children[index - 1];
    if (!parent->children.isEmpty())
        return parent->children.first();
    return parent->isRoot() ? nullptr : parent;
}

QString parentIdOf(LayerOrGroupItem* parent)
{
    return parent && !parent->isRoot() ? parent->getId() : QString();
}

QString belowIdOf(LayerOrGroupItem* parent, int index)
{
    if (!parent || parent->children.size() <= 1 || index <= 0 || index - 1 >= parent->children.size())
        return {};
    return parent->children[index - 1]->getId();
}

std::vector<LayerOrGroupItem*> toVector(const QList<LayerOrGroupItem*>& items)
{
    return std::vector<LayerOrGroupItem*>(items.begin(), items.end());
}

// The clipping repairs a delete made, written into its step: the step and
// its pixels are kept before the item leaves the tree, the repairs after.
void addClipRepairsToDeleteStep(ActionFragment* fragment, const ClipMaskInfos& changes,
                                const orv::action::EnvelopeValues& env)
{
    if (!fragment || !fragment->action || changes.isEmpty())
        return;
    orv::action::UnwrappedEdit edit;
    DeleteLayerAction record;
    if (!orv::action::unwrapEdit(*fragment->action, env, &edit) || !edit.edit.UnpackTo(&record))
        return;
    for (const ClipMaskAction_ClipMaskLayerInfo& c : changes)
        *record.add_clipmasklayerinfos() = c;
    fragment->setAction(orv::action::packActionToAny(record, true, edit.wrapped ? edit.envelope : env));
}

int countLayers(const QList<LayerOrGroupItem*>& items)
{
    int n = 0;
    for (LayerOrGroupItem* item : items)
        n += item->isLayer() ? 1 : 0;
    return n;
}

} // namespace

OrvRect OrvGLView::deletedPlaneArea(const OrvRect& content, const OrvCanvas& canvas)
{
    if (content.isEmpty())
        return {};
    OrvRect area(std::floor(content.left), std::floor(content.top), std::ceil(content.right),
                 std::ceil(content.bottom));
    if (!area.intersect(0, 0, float(canvas.width()), float(canvas.height())))
        return {};
    return area;
}

bool OrvGLView::saveDeletedPlanes(ActionFragment* fragment, const QList<LayerOrGroupItem*>& items)
{
    AutoSaveManager* saver = context ? context->autoSaveManager : nullptr;
    if (!fragment || !saver) {
        OrvLog("OrvGLView::saveDeletedPlanes", __LINE__, QStringLiteral("saveDeletedPlanes no undo data store"));
        return false;
    }
    const std::vector<LayerOrGroupItem*> listed = toVector(items);
    const std::vector<OrvCanvas*> planes = ActionRecorders::planesOf(listed);
    const QStringList names = fragment->genPreDataFileNamesForItems(listed);
    if (int(planes.size()) != names.size()) {
        OrvLog("OrvGLView::saveDeletedPlanes", __LINE__,
               QStringLiteral("saveDeletedPlanes planes=%1 names=%2").arg(planes.size()).arg(names.size()));
        return false;
    }
    bool saved = true;
    std::vector<OrvRect> contents;
    for (size_t i = 0; i < planes.size(); ++i) {
        OrvCanvas* plane = planes[i];
        contents.push_back(plane ? plane->contentRect : OrvRect());
        if (!plane) {
            saved = false;
            continue;
        }
        // A plane with nothing drawn keeps no file: a fresh canvas is the same.
        const OrvRect area = deletedPlaneArea(plane->contentRect, *plane);
        if (!area.isEmpty())
            saved = orv::undo::saveLayerRectData(*saver, fragment, names[int(i)], *plane, &area) && saved;
    }
    fragment->setPreBoundRectList(contents);
    return saved;
}

void OrvGLView::applyClipRecords(int key, const ClipMaskInfos& records, bool undoSide, bool groupsToo)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return;
    for (const ClipMaskAction_ClipMaskLayerInfo& r : records) {
        LayerOrGroupItem* item = layers->getItemById(key, QString::fromStdString(r.layerid()), false);
        if (!item || !item->isValid() || !(item->isLayer() || (groupsToo && item->isGroup())))
            continue;
        item->setClipMaskType(undoSide ? r.oldtype() : r.newtype());
        item->setClipMaskGroupId(undoSide ? r.oldgroupid() : r.newgroupid());
    }
}

ClipMaskInfos OrvGLView::deleteLayer(int key, int userId, int frameId, const ClipMaskInfos* restore, bool adjustClip,
                                     bool undoSide, LayerOrGroupItem* item, bool notify, bool checkRules,
                                     bool countTransfer, bool checkLock, int version)
{
    const char* where = "OrvGLView::deleteLayer";
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers || !item || !item->isValid() || !item->isLayer() || !item->layer) {
        OrvLog(where, __LINE__, QStringLiteral("deleteLayer fail null"));
        return {};
    }
    const bool rules = checkRules && !composeRuleBypass;
    // A recorded delete replayed is recorded again but was refused or let
    // through when it was made: the painter's refusals are not asked again.
    const bool refusals = rules && !replayedEdit;
    if (refusals) {
        if (context->params && context->params->wigglyDraft) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "抖动画布不支持删除图层")));
            return {};
        }
        if (checkLock && item->isLockInTree()) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层已锁定")));
            OrvLog(where, __LINE__, QStringLiteral("deleteLayer fail can_not_paint_on_lock_layer"));
            return {};
        }
        if (layers->getLayers(key).size() == 1) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能删除最后图层")));
            OrvLog(where, __LINE__, QStringLiteral("deleteLayer fail can_not_delete_last_layer"));
            return {};
        }
    }
    LayerOrGroupItem* parent = item->parent;
    const QString parentId = parentIdOf(parent);
    const int index = layers->indexInParent(item);
    if (index < 0) {
        OrvLog(where, __LINE__, QStringLiteral("deleteLayer fail itemIndex %1").arg(index));
        return {};
    }
    const QString belowId = belowIdOf(parent, index);
    const bool wasActive = layers->getActiveItem(key) == item;
    // The step and the layer's pixels first: a delete undo could not give
    // back is refused while the layer is still in the tree.
    ActionFragment* fragment = nullptr;
    if (rules) {
        ActionRecorders* rec = recorders();
        fragment = rec ? rec->addDeleteLayerAction(key, userId, frameId, item, parentId, belowId, {}, countTransfer,
                                                   version)
                       : nullptr;
        if (fragment && !saveDeletedPlanes(fragment, {item})) {
            OrvLog(where, __LINE__, QStringLiteral("deleteLayer save planes fail %1").arg(item->getId()));
            refuseUnrecordedEdit(key, fragment);
            return {};
        }
    }
    if (!layers->detachItem(key, item)) {
        OrvLog(where, __LINE__, QStringLiteral("deleteLayer fail removeLayerOrGroupItem fail"));
        if (fragment)
            dropUnsavedStep(key, fragment);
        return {};
    }
    updateLayerStatistics();
    if (wasActive)
        layers->setActiveItem(key, activeAfterRemoval(parent, index));

    ClipMaskInfos changes;
    if (rules || adjustClip)
        changes = repairStackAround(parent, index, item->getClipMask(), item->getClipMaskGroupId());
    if (!rules && restore)
        applyClipRecords(key, *restore, undoSide, true);
    if (rules) {
        addClipRepairsToDeleteStep(fragment, changes, {userId, key, frameId});
        markModified();
    }
    // Frames showing a member whose clipping changed draw it differently now.
    markLegacyFramesChanged(key, !rules && restore && !adjustClip ? *restore : changes);

    renderCanvas(nullptr, key);
    collectVisibleLayerInfo(frameId);
    markLegacyFramesChanged(item);
    if (notify)
        notifyUpdateLayerList(true, false);
    layers->deleteItem(item);
    return changes;
}

bool OrvGLView::deleteGroup(int key, int userId, int frameId, LayerOrGroupItem* group, const ClipMaskInfos* restore,
                            bool undoSide, bool notify, bool checkRules, bool countTransfer, bool checkLock,
                            int version)
{
    const char* where = "OrvGLView::deleteGroup";
    LayerManager* layers = context ? context->layerManager : nullptr;
    const bool rules = checkRules && !composeRuleBypass;
    const bool refusals = rules && !replayedEdit;
    const bool isGroup = layers && group && group->isValid() && group->isGroup();
    const QList<LayerOrGroupItem*> subtree = isGroup ? layers->getItemsFromItem(group) : QList<LayerOrGroupItem*>();
    // A frame group of the animation is outside the key's tree: deleting it
    // never takes the canvas's last layer.
    if (refusals && isGroup && !group->isRoot() && countLayers(subtree) == layers->getLayers(key).size()) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能删除最后图层")));
        OrvLog(where, __LINE__, QStringLiteral("deleteGroup fail can_not_delete_last_layer fail"));
        return false;
    }
    if (!isGroup) {
        OrvLog(where, __LINE__, QStringLiteral("deleteGroup fail groupItem null"));
        return false;
    }
    if (refusals && checkLock) {
        if (group->isLockInTree()) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层组已锁定")));
            OrvLog(where, __LINE__, QStringLiteral("deleteGroup fail locked_group"));
            return false;
        }
        for (LayerOrGroupItem* node : subtree) {
            if (node->isLock()) {
                showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前选择包含锁定项")));
                OrvLog(where, __LINE__, QStringLiteral("deleteGroup fail contain_locked_item"));
                return false;
            }
        }
    }
    LayerOrGroupItem* parent = group->parent;
    const QString parentId = parentIdOf(parent);
    const int index = layers->indexInParent(group);
    if (index < 0 && !group->isRoot()) {
        OrvLog(where, __LINE__, QStringLiteral("deleteGroup fail getIndexInBrotherItems %1").arg(index));
        return false;
    }
    for (LayerOrGroupItem* child : group->children)
        child->setParent(group);
    const QString belowId = belowIdOf(parent, index);
    LayerOrGroupItem* active = layers->getActiveItem(key);
    const bool activeInside = active && subtree.contains(active);
    ActionFragment* fragment = nullptr;
    if (rules) {
        ActionRecorders* rec = recorders();
        fragment = rec ? rec->addDeleteLayerActionOfGroup(key, userId, frameId, group, parentId, belowId, {},
                                                          countTransfer, version)
                       : nullptr;
        if (fragment && !saveDeletedPlanes(fragment, subtree)) {
            OrvLog(where, __LINE__, QStringLiteral("deleteGroup save planes fail %1").arg(group->getId()));
            refuseUnrecordedEdit(key, fragment);
            return false;
        }
    }
    if (!layers->detachItem(key, group)) {
        OrvLog(where, __LINE__, QStringLiteral("deleteGroup fail removeLayerOrGroupItem fail"));
        if (fragment)
            dropUnsavedStep(key, fragment);
        return false;
    }
    ClipMaskInfos changes;
    if (rules)
        changes = repairStackAround(parent, index, group->getClipMask(), group->getClipMaskGroupId());
    updateLayerStatistics();
    if (activeInside)
        layers->setActiveItem(key, activeAfterRemoval(parent, index));
    for (LayerOrGroupItem* node : subtree)
        markLegacyFramesChanged(node);

    if (!rules && restore)
        applyClipRecords(key, *restore, undoSide, true);
    if (rules) {
        addClipRepairsToDeleteStep(fragment, changes, {userId, key, frameId});
        markModified();
    }
    markLegacyFramesChanged(key, !rules && restore ? *restore : changes);

    if (notify)
        notifyUpdateLayerList(true, false);
    renderCanvas(nullptr, key);
    collectVisibleLayerInfo(frameId);
    layers->deleteItem(group);
    return true;
}

bool OrvGLView::deleteMultiItems(int key, int userId, int frameId, const QList<LayerOrGroupItem*>& items,
                                 bool record, bool countTransfer, bool checkLock, int version)
{
    const char* where = "OrvGLView::deleteMultiItems";
    LayerManager* layers = context ? context->layerManager : nullptr;
    LayerOrGroupItem* active = layers ? layers->getActiveItem(key) : nullptr;
    const bool contains = active && items.contains(active);
    bool allValid = true;
    for (LayerOrGroupItem* item : items)
        allValid = allValid && item && item->isValid() && !item->isRoot();
    if (!contains || !allValid || !layers->allItemsBelongToKey(key, items)) {
        OrvLog(where, __LINE__,
               QStringLiteral("deleteMultiItems fail targetSrcItem %1 contains=%2")
                   .arg(active ? 1 : 0)
                   .arg(contains ? 1 : 0));
        return false;
    }

    // Selected items without a selected ancestor, each with its subtree.
    const QSet<LayerOrGroupItem*> selected(items.begin(), items.end());
    QList<LayerOrGroupItem*> tops;
    for (LayerOrGroupItem* item : items) {
        bool nested = false;
        for (LayerOrGroupItem* p = item->parent; p && !nested; p = p->parent)
            nested = selected.contains(p);
        if (!nested && !tops.contains(item))
            tops.append(item);
    }
    QList<LayerOrGroupItem*> all;
    for (LayerOrGroupItem* top : tops)
        all.append(layers->getItemsFromItem(top));
    for (LayerOrGroupItem* item : all) {
        if (checkLock && item->isLockInTree()) {
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前选择包含锁定项")));
            OrvLog(where, __LINE__, QStringLiteral("deleteMultiItems fail contain_locked_item"));
            return false;
        }
    }
    // Every layer of this canvas key would go: a key must keep a layer.
    const int keyLayers = layers->getAllLayersByKey(true).value(key).size();
    if (countLayers(all) >= keyLayers) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能删除最后图层")));
        OrvLog(where, __LINE__, QStringLiteral("deleteMultiItems fail can_not_delete_last_layer"));
        return false;
    }
    // Parents of the removed items, a parent ahead of its own children.
    QList<LayerOrGroupItem*> parents;
    for (LayerOrGroupItem* item : all) {
        LayerOrGroupItem* parent = item->parent;
        if (!parent || parents.contains(parent))
            continue;
        int at = parents.size();
        for (int i = 0; i < parents.size(); ++i) {
            if (parents[i]->parent == parent) {
                at = i;
                break;
            }
        }
        parents.insert(at, parent);
    }

    if (record) {
        ActionRecorders::GroupAndSubsList groupAndSubs;
        ClipMaskInfos clips;
        for (LayerOrGroupItem* parent : parents) {
            QStringList subIds;
            for (LayerOrGroupItem* child : parent->children) {
                subIds.append(child->getId());
                if (child->getClipMaskGroupId() > 0 && (child->isLayer() || version > 0))
                    clips.append(clipChange(child, 0, LayerInfo::Mask_NONE));
            }
            groupAndSubs.append({parentIdOf(parent), subIds});
        }
        QStringList selectedIds;
        for (LayerOrGroupItem* top : tops)
            selectedIds.append(top->getId());
        ActionRecorders* rec = recorders();
        ActionFragment* fragment = rec ? rec->addDeleteItemsAction(key, userId, frameId, selectedIds, groupAndSubs,
                                                                   toVector(all), clips, countTransfer, version)
                                       : nullptr;
        if (fragment && !saveDeletedPlanes(fragment, all)) {
            OrvLog(where, __LINE__, QStringLiteral("deleteMultiItems save planes fail"));
            refuseUnrecordedEdit(key, fragment);
            return false;
        }
        markModified();
    }

    const QSet<LayerOrGroupItem*> removed(all.begin(), all.end());
    QList<LayerOrGroupItem*> remaining;
    for (LayerOrGroupItem* parent : parents) {
        if (!removed.contains(parent))
            remaining.append(parent);
    }
    for (LayerOrGroupItem* top : tops) {
        if (top->isGroup())
            deleteGroup(key, userId, frameId, top, nullptr, false, false, false, countTransfer, false, version);
        else
            deleteLayer(key, userId, frameId, nullptr, false, false, top, false, false, countTransfer, false, version);
    }
    if (!remaining.isEmpty())
        layers->fixClipMasks(remaining, version > 0);
    notifyUpdateLayerList(true, false);
    return true;
}
