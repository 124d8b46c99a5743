// Undo and redo of moves, grouping, ungrouping and the index reorder of
// older drafts. Tree edits put back the recorded child lists of every parent
// the edit changed.
#include "OrvGLView_undoStep.h"

#include "ActionFragment.h"
#include "ActionKind.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

namespace orv::undo_step {
namespace {

enum class ClipRule { LayersOrVersion, Any };

// Puts back each changed parent's child list. The items are looked up before
// any list is emptied, so an item moving between two changed parents is found
// whatever the order of the entries. A parent that no longer exists is left
// out rather than standing in for the root, and an id without a live item is
// skipped, so no list ever holds a null or a stranger.
void reparent(Step& s, const MoveItemsAction& move, bool useOld)
{
    LayerManager* layers = s.layers();
    LayerOrGroupItem* root = layers->getRootItem(s.key);
    std::vector<std::pair<LayerOrGroupItem*, QStringList>> plan;
    QHash<QString, LayerOrGroupItem*> found;
    for (const MoveItemsChangedParentAction& entry : move.changedparent()) {
        LayerOrGroupItem* parent = entry.parentid().empty() ? root : findItem(s, entry.parentid());
        if (!parent || !(parent == root || parent->isGroup())) {
            OrvLog(s.isUndo ? "OrvGLView::realUndo" : "OrvGLView::realRedo", __LINE__,
                   QStringLiteral("step %1: parent %2 is gone, its list stays as it is")
                       .arg(s.fragment.number)
                       .arg(QString::fromStdString(entry.parentid())));
            continue;
        }
        QStringList ids;
        for (const std::string& id : useOld ? entry.oldsubids() : entry.newsubids()) {
            const QString qid = QString::fromStdString(id);
            ids.append(qid);
            if (!found.contains(qid))
                found.insert(qid, findItem(s, id));
        }
        plan.emplace_back(parent, ids);
    }

    QSet<LayerOrGroupItem*> rebuilt;
    for (const auto& step : plan)
        rebuilt.insert(step.first);
    // An item leaving a parent whose list is not rebuilt must not stay listed there.
    for (LayerOrGroupItem* item : found) {
        if (item && item->parent && !rebuilt.contains(item->parent))
            item->parent->children.removeAll(item);
    }
    QList<LayerOrGroupItem*> placed;
    QList<std::pair<LayerOrGroupItem*, QList<LayerOrGroupItem*>>> previous;
    for (auto& [parent, ids] : plan) {
        previous.append({parent, parent->children});
        parent->children.clear();
        for (const QString& id : ids) {
            LayerOrGroupItem* item = found.value(id);
            if (!item || placed.contains(item) || item == parent)
                continue;
            item->setParent(parent);
            parent->children.append(item);
            placed.append(item);
        }
    }
    // A child the record does not know keeps a place on top of its parent
    // instead of dropping out of the tree.
    for (const auto& [parent, children] : previous) {
        for (LayerOrGroupItem* child : children) {
            if (!placed.contains(child) && LayerItemRegistry::isLayerOrGroupValid(s.view.context, child)) {
                child->setParent(parent);
                parent->children.append(child);
                placed.append(child);
            }
        }
    }
}

template <class Repeated>
void applyClip(Step& s, const Repeated& changes, bool useOld, ClipRule rule, int ver)
{
    for (const ClipMaskAction_ClipMaskLayerInfo& change : changes) {
        LayerOrGroupItem* item = findItem(s, change.layerid());
        if (!item || (rule == ClipRule::LayersOrVersion && !item->isLayer() && ver <= 0))
            continue;
        item->setClipMaskGroupId(useOld ? change.oldgroupid() : change.newgroupid());
        item->setClipMaskType(useOld ? change.oldtype() : change.newtype());
    }
}

LayerInfo ownRecord(LayerOrGroupItem* item)
{
    LayerInfo out = item->getLayerInfo();
    out.clear_children();
    return out;
}

void finishTreeRow(Step& s, const char* undoText, const char* redoText)
{
    s.treeChanged = true;
    s.view.notifyUpdateLayerList(false, false);
    s.view.collectVisibleLayerInfo(s.frameId);
    s.notice(undoText, redoText);
}

void moveItems(Step& s, const MoveItemsAction& r)
{
    reparent(s, r, s.isUndo);
    applyClip(s, r.clipmasklayerinfos(), s.isUndo, ClipRule::LayersOrVersion, r.ver());
    finishTreeRow(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销移动图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复移动图层"));
}

void moveItemsToNewGroup(Step& s, MoveItemsToNewGroupAction r)
{
    const MoveItemsAction& move = r.moveaction();
    const std::string& groupId = r.groupinfo().id();
    if (s.isUndo) {
        reparent(s, move, true);
        applyClip(s, move.clipmasklayerinfos(), true, ClipRule::LayersOrVersion, r.ver());
        if (LayerOrGroupItem* group = findItem(s, groupId); group && group->isGroup()) {
            CanNotRedoInfos* infos = r.mutable_cannotredoinfos();
            infos->set_islock(group->isLock());
            infos->set_visible(group->isVisible());
            // The stored name: an unnamed group keeps its numbered default name.
            infos->set_name(group->getLayerInfo().name());
            rewriteAction(s, r);
            s.view.deleteGroup(s.key, s.userId, s.frameId, group, nullptr, false, false, false,
                               s.flags.countTransfer, false, r.ver());
        }
        finishTreeRow(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销合并入新图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复合并入新图层组"));
        return;
    }
    LayerOrGroupItem* parent = findItem(s, r.groupinfo().parentid());
    LayerOrGroupItem* group =
        s.view.insertGroupAt(s.key, s.userId, s.frameId, QString::fromStdString(groupId), parent, r.groupindex(),
                             false, false, s.flags.countTransfer, false);
    if (!group || !group->isGroup()) {
        s.fail(QStringLiteral("step %1: group %2 could not be made again")
                   .arg(s.fragment.number)
                   .arg(QString::fromStdString(groupId)));
        return;
    }
    group->setIsExpanded(true);
    if (r.has_cannotredoinfos()) {
        group->setLock(r.cannotredoinfos().islock());
        group->setVisible(r.cannotredoinfos().visible());
        group->setName(QString::fromStdString(r.cannotredoinfos().name()));
    }
    // The group's own clipping as the grouping left it, not as the insertion met its neighbours.
    group->setClipMaskGroupId(r.groupinfo().clipmaskgroupid());
    group->setClipMaskType(r.groupinfo().clipmasktype());
    reparent(s, move, false);
    applyClip(s, move.clipmasklayerinfos(), false, ClipRule::LayersOrVersion, r.ver());
    finishTreeRow(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销合并入新图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复合并入新图层组"));
}

// Undo re-creates the group with its record and mask and gathers its
// children back; redo releases it again.
void releaseGroup(Step& s, ReleaseGroupAction r)
{
    const LayerInfo& info = r.groupinfo();
    if (s.isUndo) {
        LayerOrGroupItem* parent = findItem(s, info.parentid());
        LayerOrGroupItem* group =
            s.view.insertGroupAt(s.key, s.userId, s.frameId, QString::fromStdString(info.id()), parent,
                                 r.groupindex(), false, false, s.flags.countTransfer, info.maskcreated());
        if (!group || !group->isGroup()) {
            s.fail(QStringLiteral("step %1: group %2 could not be made again")
                       .arg(s.fragment.number)
                       .arg(QString::fromStdString(info.id())));
            return;
        }
        if (group->groupHasMask() && !s.fragment.rect.isEmpty()) {
            const Plane p = planeOf(group, true);
            if (!loadInto(s, p, s.fragment.getDataFileName(), &s.fragment.rect, s.fragment.rect)) {
                s.layers()->deleteItem(group);
                return;
            }
        }
        group->setLayerInfo(info);
        reparent(s, r.moveaction(), true);
        applyClip(s, r.moveaction().clipmasklayerinfos(), true, ClipRule::Any, r.ver());
        finishTreeRow(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销解散图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复解散图层组"));
        return;
    }
    if (LayerOrGroupItem* group = findItem(s, info.id()); group && group->isGroup()) {
        *r.mutable_groupinfo() = ownRecord(group);
        rewriteAction(s, r);
        s.view.releaseGroup(s.key, s.userId, s.frameId, group, false, s.flags.countTransfer, false, r.ver(), false);
    }
    finishTreeRow(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销解散图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复解散图层组"));
}

void reorderLayer(Step& s, const ReorderLayerAction& r)
{
    if (s.isUndo)
        s.view.reorderLayer(s.key, s.userId, s.frameId, nullptr, &r, true, r.dstlayerindex(), r.srclayerindex(), true,
                            false, false, r.ver());
    else
        s.view.reorderLayer(s.key, s.userId, s.frameId, nullptr, &r, false, r.srclayerindex(), r.dstlayerindex(),
                            true, false, false, r.ver());
    s.view.notifyUpdateLayerList(false, false);
    s.view.collectVisibleLayerInfo(s.frameId);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销图层排序"), QT_TRANSLATE_NOOP("OrvTexts", "恢复图层排序"));
}

} // namespace

bool dispatchMoveEdits(Step& s, const google::protobuf::Any& edit)
{
    if (!s.layers())
        return false;
    return handleEdit<MoveItemsAction>(s, edit, moveItems)
        || handleEdit<MoveItemsToNewGroupAction>(s, edit, moveItemsToNewGroup)
        || handleEdit<ReleaseGroupAction>(s, edit, releaseGroup) || handleEdit<ReorderLayerAction>(s, edit, reorderLayer);
}

} // namespace orv::undo_step
