// The recorders of layer-tree structure edits: adding, copying, deleting,
// merging, moving, grouping and ungrouping items, reordering layers and
// changing clipping masks. Each copies what its caller worked out.
#include "ActionRecorders.h"
#include "RecorderIds.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "Layer.h"
#include "LayerGroup.h"
#include "LayerOrGroupItem.h"

namespace {

using orv::recorders::addIds;
using orv::recorders::idOf;
using orv::recorders::utf8;

template <class Repeated>
void addStrings(Repeated* out, const QStringList& ids)
{
    for (const QString& id : ids)
        *out->Add() = utf8(id);
}

template <class Repeated>
void addClipChanges(Repeated* out, const ClipMaskInfos& clip)
{
    for (const ClipMaskAction_ClipMaskLayerInfo& change : clip)
        *out->Add() = change;
}

template <class Repeated>
void addGroupAndSubs(Repeated* out, const ActionRecorders::GroupAndSubsList& pairs)
{
    for (const auto& pair : pairs) {
        GroupAndSubs* entry = out->Add();
        entry->set_groupid(utf8(pair.first));
        addStrings(entry->mutable_subid(), pair.second);
    }
}

// The item's own record, never its children: what deletedItems and the
// group records of the grouping messages keep.
LayerInfo ownRecord(LayerOrGroupItem* item)
{
    LayerInfo out;
    if (item)
        out = item->getLayerInfo();
    out.clear_children();
    return out;
}

template <class Repeated>
void addOwnRecords(Repeated* out, const ActionRecorders::Items& items)
{
    for (LayerOrGroupItem* item : items)
        *out->Add() = ownRecord(item);
}

// One changedParent entry per changed parent; a null parent is the root.
void fillChangedParents(MoveItemsAction* out, const ActionRecorders::Items& parents,
                        const std::vector<QStringList>& oldSubIds, const std::vector<QStringList>& newSubIds)
{
    const size_t count = parents.size();
    for (size_t i = 0; i < count; ++i) {
        MoveItemsChangedParentAction* entry = out->add_changedparent();
        entry->set_parentid(idOf(parents[i]));
        if (i < oldSubIds.size())
            addStrings(entry->mutable_oldsubids(), oldSubIds[i]);
        if (i < newSubIds.size())
            addStrings(entry->mutable_newsubids(), newSubIds[i]);
    }
}

// The move record of the grouping messages; no target parent or index.
void fillMoveOfDescription(MoveItemsAction* out, const MoveDescription& move, int32_t ver)
{
    addIds(out->mutable_movedids(), move.movedItems);
    fillChangedParents(out, move.changedParents, move.oldSubIds, move.newSubIds);
    addClipChanges(out->mutable_clipmasklayerinfos(), move.clipChanges);
    out->set_ver(ver);
}

// The group data of the description's item, without children; empty when
// the item is not a group.
LayerInfo groupRecordOf(LayerOrGroupItem* item)
{
    if (!item || !item->isValid() || !item->group)
        return LayerInfo();
    return ownRecord(item);
}

} // namespace

ActionFragment* ActionRecorders::addAddLayerAction(LayerOrGroupItem* layer, const QString& parentId,
                                                   const QString& srcLayerId, int32_t key, int32_t userId,
                                                   int32_t frameId, bool countTransfer, bool singleLayer,
                                                   int32_t ver, bool allowUndo)
{
    AddLayerAction r;
    r.set_layerid(idOf(layer));
    r.set_parentid(utf8(parentId));
    r.set_srclayerid(utf8(srcLayerId));
    r.set_ver(ver);
    const bool undoable = m_manager.hideNewFragments || (allowUndo && !singleLayer);
    return record(key, r, true, userId, frameId, nullptr, undoable, countTransfer);
}

ActionFragment* ActionRecorders::addAddGroupAction(const LayerInfo& group, const QString& parentId,
                                                   const QString& srcId, const ClipMaskInfos& clip, int32_t key,
                                                   int32_t userId, int32_t frameId, bool countTransfer, int32_t ver)
{
    AddGroupAction r;
    r.set_groupid(group.id());
    r.set_parentid(utf8(parentId));
    r.set_srcid(utf8(srcId));
    addClipChanges(r.mutable_clipmasklayerinfos(), clip);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addCopyLayerAction(int32_t key, int32_t userId, int32_t frameId,
                                                    LayerOrGroupItem* newLayer, const QString& srcLayerId,
                                                    const ClipMaskInfos& clip, int32_t ver, bool countTransfer)
{
    CopyLayerAction r;
    r.set_layerid(idOf(newLayer));
    r.set_srclayerid(utf8(srcLayerId));
    addClipChanges(r.mutable_clipmasklayerinfos(), clip);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addCopyGroupAction(int32_t key, int32_t userId, int32_t frameId,
                                                    const QString& groupId, const QString& srcGroupId,
                                                    const QList<CopyLayerAction>& subItems, const ClipMaskInfos& clip,
                                                    bool countTransfer, int32_t ver)
{
    CopyGroupAction r;
    r.set_groupid(utf8(groupId));
    r.set_srcgroupid(utf8(srcGroupId));
    for (const CopyLayerAction& sub : subItems)
        *r.add_subitemcopyaction() = sub;
    addClipChanges(r.mutable_clipmasklayerinfos(), clip);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addDeleteLayerAction(int32_t key, int32_t userId, int32_t frameId,
                                                      LayerOrGroupItem* layer, const QString& parentId,
                                                      const QString& srcLayerId, const ClipMaskInfos& clip,
                                                      bool countTransfer, int32_t ver)
{
    DeleteLayerAction r;
    r.set_layerid(idOf(layer));
    r.set_parentid(utf8(parentId));
    r.set_srclayerid(utf8(srcLayerId));
    if (layer)
        *r.mutable_layerinfo() = layer->getLayerInfo();
    addClipChanges(r.mutable_clipmasklayerinfos(), clip);
    r.set_ver(ver);
    OrvRect whole;
    const bool hasRect = wholeLayerRect(layer, &whole);
    return record(key, r, true, userId, frameId, hasRect ? &whole : nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addDeleteLayerActionOfGroup(int32_t key, int32_t userId, int32_t frameId,
                                                             LayerOrGroupItem* group, const QString& parentId,
                                                             const QString& srcLayerId, const ClipMaskInfos& clip,
                                                             bool countTransfer, int32_t ver)
{
    if (!group || !group->isValid())
        return nullptr;
    DeleteLayerAction r;
    r.set_layerid(idOf(group));
    r.set_parentid(utf8(parentId));
    r.set_srclayerid(utf8(srcLayerId));
    addClipChanges(r.mutable_clipmasklayerinfos(), clip);
    r.set_ver(ver);
    collectLayerInfoTree(group, r.mutable_layerinfo());
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addDeleteItemsAction(int32_t key, int32_t userId, int32_t frameId,
                                                      const QStringList& selectedIds,
                                                      const GroupAndSubsList& groupAndSubs, const Items& deletedItems,
                                                      const ClipMaskInfos& clip, bool countTransfer, int32_t ver)
{
    DeleteItemsAction r;
    addStrings(r.mutable_selectedids(), selectedIds);
    addGroupAndSubs(r.mutable_groupandsubs(), groupAndSubs);
    addOwnRecords(r.mutable_deleteditems(), deletedItems);
    addClipChanges(r.mutable_clipmasklayerinfo(), clip);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addMergeLayerDownAction(int32_t key, int32_t userId, int32_t frameId,
                                                         LayerOrGroupItem* source, LayerOrGroupItem* target,
                                                         int32_t version, bool countTransfer, int32_t ver,
                                                         int32_t dstLayerMaskState)
{
    MergeLayerDownAction r;
    r.set_srclayerid(idOf(source));
    r.set_dstlayerid(idOf(target));
    if (source)
        *r.mutable_layerinfo() = source->getLayerInfo();
    r.set_dstlayeralpha(target ? target->getLayerInfo().opacity() : 0.f);
    r.set_version(version);
    r.set_ver(ver);
    r.set_dstlayermaskstate(dstLayerMaskState);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

namespace {

template <class Record>
void fillMerge(Record& r, const QStringList& selectedIds, const ActionRecorders::GroupAndSubsList& groupAndSubs,
               const ActionRecorders::Items& deletedItems, const QString& baseLayerId, const QString& activeLayerId,
               const ClipMaskInfos& clip)
{
    addStrings(r.mutable_selectedids(), selectedIds);
    addGroupAndSubs(r.mutable_groupandsubs(), groupAndSubs);
    addOwnRecords(r.mutable_deleteditems(), deletedItems);
    r.set_baselayerid(utf8(baseLayerId));
    r.set_activelayerid(utf8(activeLayerId));
    addClipChanges(r.mutable_clipmasklayerinfos(), clip);
}

} // namespace

ActionFragment* ActionRecorders::addMergeItemsAction(int32_t key, int32_t userId, int32_t frameId,
                                                     const QStringList& selectedIds,
                                                     const GroupAndSubsList& groupAndSubs, const Items& deletedItems,
                                                     const QString& baseLayerId, const QString& activeLayerId,
                                                     const ClipMaskInfos& clip, bool countTransfer)
{
    MergeItemsAction r;
    fillMerge(r, selectedIds, groupAndSubs, deletedItems, baseLayerId, activeLayerId, clip);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addMergeItemsActionV2(int32_t key, int32_t userId, int32_t frameId,
                                                       const QStringList& selectedIds,
                                                       const GroupAndSubsList& groupAndSubs,
                                                       const Items& deletedItems, const QString& baseLayerId,
                                                       const QString& activeLayerId, const ClipMaskInfos& clip,
                                                       bool countTransfer, int32_t ver)
{
    MergeItemsActionV2 r;
    fillMerge(r, selectedIds, groupAndSubs, deletedItems, baseLayerId, activeLayerId, clip);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addMergeAllToNewLayerAction(LayerOrGroupItem* newLayer, const QString& srcLayerId,
                                                             int32_t key, int32_t userId, int32_t frameId,
                                                             bool countTransfer, int32_t ver)
{
    MergeAllToNewLayerAction r;
    r.set_layerid(idOf(newLayer));
    r.set_srclayerid(utf8(srcLayerId));
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addMoveItemsAction(int32_t key, int32_t userId, int32_t frameId,
                                                    const Items& movedItems, const QString& targetParentId,
                                                    int32_t targetIndex, const Items& changedParents,
                                                    const std::vector<QStringList>& oldSubIds,
                                                    const std::vector<QStringList>& newSubIds,
                                                    const ClipMaskInfos& clip, bool countTransfer, int32_t ver)
{
    MoveItemsAction r;
    addIds(r.mutable_movedids(), movedItems);
    r.set_targetparentid(utf8(targetParentId));
    r.set_targetindex(targetIndex);
    fillChangedParents(&r, changedParents, oldSubIds, newSubIds);
    addClipChanges(r.mutable_clipmasklayerinfos(), clip);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addMoveItemsToNewGroupAction(int32_t key, int32_t userId, int32_t frameId,
                                                              const MoveDescription& move, bool countTransfer,
                                                              int32_t ver)
{
    MoveItemsToNewGroupAction r;
    fillMoveOfDescription(r.mutable_moveaction(), move, ver);
    *r.mutable_groupinfo() = groupRecordOf(move.group);
    r.set_groupindex(move.groupIndex);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addReleaseGroupAction(int32_t key, int32_t userId, int32_t frameId,
                                                       const MoveDescription& move, bool countTransfer, int32_t ver,
                                                       const OrvRect& rect)
{
    ReleaseGroupAction r;
    fillMoveOfDescription(r.mutable_moveaction(), move, ver);
    *r.mutable_groupinfo() = groupRecordOf(move.group);
    r.set_groupindex(move.groupIndex);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, &rect, true, countTransfer);
}

ActionFragment* ActionRecorders::addReorderLayerAction(int32_t key, int32_t userId, int32_t frameId,
                                                       int32_t srcLayerIndex, int32_t dstLayerIndex,
                                                       const ClipMaskInfos& clip, bool countTransfer, int32_t ver)
{
    ReorderLayerAction r;
    r.set_srclayerindex(srcLayerIndex);
    r.set_dstlayerindex(dstLayerIndex);
    addClipChanges(r.mutable_clipmasklayerinfos(), clip);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

ActionFragment* ActionRecorders::addClipMaskAction(int32_t key, int32_t userId, int32_t frameId,
                                                   const ClipMaskInfos& clip, bool countTransfer, int32_t ver)
{
    ClipMaskAction r;
    addClipChanges(r.mutable_clipmasklayerinfos(), clip);
    r.set_ver(ver);
    return record(key, r, true, userId, frameId, nullptr, true, countTransfer);
}

void ActionRecorders::collectLayerInfoTree(LayerOrGroupItem* item, LayerInfo* out)
{
    if (!item || !out || !item->isValid())
        return;
    if (!item->group) {
        if (item->layer)
            *out = item->getLayerInfo();
        return;
    }
    *out = ownRecord(item);
    for (LayerOrGroupItem* child : item->children)
        collectLayerInfoTree(child, out->add_children());
}
