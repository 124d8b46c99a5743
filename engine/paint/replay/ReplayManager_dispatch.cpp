// The branches of a replayed action for the edits of the layer tree: each resolves the items its record names
// and calls the view's own operation, with the replay's key, user, frame
// and record flag, then continues the replay.
#include "ReplayDispatch.h"

#include "ReplayBranch.h"

#include "ActionKind.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "OrvLog.h"
#include "PaintContext.h"

#include <QMap>
#include <QString>

#include <functional>
#include <string>
#include <unordered_map>

namespace orv::replay {
namespace {

void addLayer(ReplayBranch& b)
{
    const auto r = b.unpack<AddLayerAction>();
    if (madeWithTimeline(b, r.layerid()))
        return;
    if (b.m.mWigglyDraw) {
        LayerOrGroupItem* parent = r.parentid().empty() ? nullptr : b.item(r.parentid());
        b.v.insertLayer(b.K, b.U, b.F, replayQs(r.layerid()), parent, b.item(r.srclayerid()), true, b.R, false, r.ver(),
                        false, false);
    } else {
        b.v.insertLayerByIds(b.K, b.U, b.F, replayQs(r.layerid()), replayQs(r.parentid()), replayQs(r.srclayerid()), true, b.R, false,
                             r.ver(), false);
    }
}

void mergeAllToNew(ReplayBranch& b)
{
    const auto r = b.unpack<MergeAllToNewLayerAction>();
    QString source = replayQs(r.srclayerid());
    b.v.mergeAllToNewLayer(b.K, b.U, b.F, replayQs(r.layerid()), source, b.R, false, false, r.ver());
}

void copyLayer(ReplayBranch& b)
{
    const auto r = b.unpack<CopyLayerAction>();
    if (!b.m.checkLayerExist(b.K, replayQs(r.srclayerid()), false))
        return;
    LayerOrGroupItem* source = b.item(r.srclayerid());
    b.v.copyLayer(b.K, b.U, b.F, replayQs(r.layerid()), source, false, b.R, r.ver(), false);
    if (source)
        b.layers.setActiveItemById(b.K, source->getId());
}

void deleteLayer(ReplayBranch& b)
{
    if (b.m.mWigglyDraw && b.m.mFastMode && b.m.isRepairing() && b.m.mState == ReplayManager::kPlaying)
        return;
    const auto r = b.unpack<DeleteLayerAction>();
    LayerOrGroupItem* it = b.item(r.layerid());
    if (!b.valid(it))
        return;
    const ClipMaskInfos clips = ReplayBranch::clipList(r.clipmasklayerinfos());
    if (it->isGroup())
        b.v.deleteGroup(b.K, b.U, b.F, it, &clips, false, false, b.R, false, false, r.ver());
    else
        b.v.deleteLayer(b.K, b.U, b.F, &clips, false, false, it, false, b.R, false, false, r.ver());
}

void clearLayer(ReplayBranch& b)
{
    const auto r = b.unpack<ClearLayerAction>();
    if (Layer* l = b.m.checkLayerExist(b.K, replayQs(r.layerid()), false))
        b.v.clearLayer(b.K, b.U, b.F, l, b.R, false, false);
}

void reorder(ReplayBranch& b)
{
    const auto r = b.unpack<ReorderLayerAction>();
    b.v.reorderLayer(b.K, b.U, b.F, &b.action, &r, false, r.srclayerindex(), r.dstlayerindex(), true, b.R, false,
                     r.ver());
}

// Returns true when the branch continues the replay itself.
bool opacity(ReplayBranch& b)
{
    const auto r = b.unpack<ChangeLayerOpacityAction>();
    LayerOrGroupItem* it = b.m.checkLayerOrGroupItemExist(b.K, replayQs(r.layerid()), false);
    if (!it)
        return false;
    if (b.m.mFastMode) {
        b.v.changeLayerOpacity(b.K, b.U, it, r.opacity(), r.srcopacity(), b.R, b.F, false, true, true);
        return false;
    }
    b.m.mOpacityItem = it;
    b.m.mOpacitySource = r.srcopacity();
    b.m.mOpacityCurrent = it->getLayerInfo().opacity();
    b.m.mOpacityTarget = r.opacity();
    b.m.mOpacityFrameId = b.F;
    b.m.mCurrentRunnable = &b.m.mChangeLayerOpacityRunnable;
    b.v.postEvent(b.m.mChangeLayerOpacityRunnable);
    return true;
}

void blendMode(ReplayBranch& b)
{
    const auto r = b.unpack<ChangeLayerBlendModelAction>();
    LayerOrGroupItem* it = b.item(r.layerid());
    if (!it)
        return;
    b.v.changeLayerBlendModel(b.K, b.U, b.F, it, r.dstblendmode(), it->getLayerInfo().blendmodel(), b.R, false);
}

template <typename T>
void hideShowItem(ReplayBranch& b, const std::string& id, bool hide, bool second)
{
    LayerOrGroupItem* it = b.item(id);
    if (b.valid(it))
        b.v.layerOrGroupHideShow(b.K, b.U, it, hide, b.R, b.F, false, second);
}

void mergeDown(ReplayBranch& b)
{
    const auto r = b.unpack<MergeLayerDownAction>();
    Layer* source = b.layer(r.srclayerid());
    if (!source)
        return;
    b.v.mergeLayerDown(b.K, b.U, b.F, &r, false, source, b.layer(r.dstlayerid()), r.version(), false, b.R, false,
                       false, r.ver());
}

void moveItems(ReplayBranch& b)
{
    const auto r = b.unpack<MoveItemsAction>();
    QList<LayerOrGroupItem*> list;
    for (const std::string& id : r.movedids()) {
        LayerOrGroupItem* it = b.item(id);
        if (b.valid(it)) {
            it->setIsDragging(true);
            list.append(it);
        }
    }
    LayerOrGroupItem* parent = nullptr;
    bool parentOk = true;
    if (!r.targetparentid().empty()) {
        parent = b.item(r.targetparentid());
        const bool detached = parent && !parent->isRoot() && b.layers.indexInParent(parent) < 0;
        parentOk = parent && !detached;
    }
    if (list.size() == r.movedids_size() && parentOk)
        b.v.moveItems(b.K, b.U, b.F, list, parent, r.targetindex(), b.R, false, false, true, nullptr, r.ver(), false);
}

void copyGroup(ReplayBranch& b)
{
    const auto r = b.unpack<CopyGroupAction>();
    LayerOrGroupItem* source = b.item(r.srcgroupid());
    QMap<QString, QString> ids;
    ids.insert(replayQs(r.srcgroupid()), replayQs(r.groupid()));
    for (const CopyLayerAction& sub : r.subitemcopyaction())
        ids.insert(replayQs(sub.srclayerid()), replayQs(sub.layerid()));
    LayerOrGroupItem* group = b.v.copyGroup(b.K, b.U, b.F, ids, source, false, b.R, false, false, r.ver());
    if (b.valid(group))
        b.layers.setActiveItem(b.K, group, true);
    else
        b.m.tryPauseAndAlert(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "播放过程中复制图层组失败（可能原因：内存或显存不足），继续播放会发生画面错误。")
                                            QT_TRANSLATE_NOOP("OrvTexts", "如果继续播放请点击“播放”按钮，后续播放会跳过错误不再提示！")));
}

} // namespace

void addLayerBranches(ReplayHandlers& t)
{
    {
        auto add = [&t](const std::string& name, ReplayHandler h) { t.emplace(name, std::move(h)); };
        add(AddLayerAction::descriptor()->full_name(), addLayer);
        add(MergeAllToNewLayerAction::descriptor()->full_name(), mergeAllToNew);
        add(CopyLayerAction::descriptor()->full_name(), copyLayer);
        add(DeleteLayerAction::descriptor()->full_name(), deleteLayer);
        add(ClearLayerAction::descriptor()->full_name(), clearLayer);
        add(ReorderLayerAction::descriptor()->full_name(), reorder);
        add(ChangeLayerBlendModelAction::descriptor()->full_name(), blendMode);
        t.insert(plain<HideShowActionV2>([](ReplayBranch& b, const HideShowActionV2& r) {
            hideShowItem<HideShowActionV2>(b, r.layerid(), r.ishide(), true);
        }));
        t.insert(plain<HideShowAction>([](ReplayBranch& b, const HideShowAction& r) {
            if (Layer* l = b.layer(r.layerid()))
                b.v.layerHideShow(b.K, b.U, l, r.ishide(), b.R, b.F, false);
        }));
        add(MergeLayerDownAction::descriptor()->full_name(), mergeDown);
        t.insert(plain<LockLayerAlphaAction>([](ReplayBranch& b, const LockLayerAlphaAction& r) {
            if (Layer* l = b.layer(r.layerid()))
                b.v.lockLayerAlpha(b.K, b.U, b.F, l, r.islock(), b.R, false, false);
        }));
        t.insert(plain<LockLayerAlphaActionV2>([](ReplayBranch& b, const LockLayerAlphaActionV2& r) {
            if (Layer* l = b.layer(r.layerid()))
                b.v.lockLayerAlpha(b.K, b.U, b.F, l, r.islock(), b.R, false, true);
        }));
        t.insert(plain<LockLayerOrGroupAction>([](ReplayBranch& b, const LockLayerOrGroupAction& r) {
            b.v.lockLayerOrGroupItem(b.K, b.U, b.F, b.item(r.layerorgroupid()), true, b.R);
        }));
        t.insert(plain<UnlockLayerOrGroupAction>([](ReplayBranch& b, const UnlockLayerOrGroupAction& r) {
            b.v.lockLayerOrGroupItem(b.K, b.U, b.F, b.item(r.layerorgroupid()), false, b.R);
        }));
        t.insert(plain<ClipMaskAction>([](ReplayBranch& b, const ClipMaskAction& r) {
            b.v.layerClipMask(b.K, b.U, b.F, &b.action, &r, false, nullptr, false, b.R, false, r.ver());
        }));
        t.insert(plain<ModifyLayerNameAct>([](ReplayBranch& b, const ModifyLayerNameAct& r) {
            b.v.renameLayer(b.K, b.U, replayQs(r.layerid()), replayQs(r.name()), b.R, false);
        }));
        t.insert(plain<ModifyLayerNameActV2>([](ReplayBranch& b, const ModifyLayerNameActV2& r) {
            b.v.renameLayer(b.K, b.U, replayQs(r.layerid()), replayQs(r.name()), b.R, true);
        }));
        t.insert(plain<ChangeLayerTagColorAction>([](ReplayBranch& b, const ChangeLayerTagColorAction& r) {
            LayerOrGroupItem* it = b.item(r.layerorgroupid());
            if (b.valid(it))
                b.v.changeLayerTagColor(b.K, b.U, b.F, it, r.color(), b.R);
        }));
        t.insert(plain<AddGroupAction>([](ReplayBranch& b, const AddGroupAction& r) {
            if (madeWithTimeline(b, r.groupid()) || b.m.placeDrawnFrameAhead(replayQs(r.groupid())))
                return;
            b.v.insertGroupByIds(b.K, b.U, b.F, replayQs(r.groupid()), b.item(r.parentid()), replayQs(r.srcid()), false, b.R,
                                 false, r.ver(), false);
        }));
        add(CopyGroupAction::descriptor()->full_name(), copyGroup);
        add(MoveItemsAction::descriptor()->full_name(), moveItems);
        t.insert(plain<ReleaseGroupAction>([](ReplayBranch& b, const ReleaseGroupAction& r) {
            LayerOrGroupItem* it = b.item(r.groupinfo().id());
            if (b.valid(it))
                b.v.releaseGroup(b.K, b.U, b.F, it, b.R, false, false, r.ver(), false);
        }));
        t.insert(plain<GroupHideShowAction>([](ReplayBranch& b, const GroupHideShowAction& r) {
            hideShowItem<GroupHideShowAction>(b, r.groupid(), r.ishide(), false);
        }));
        t.insert(plain<GroupHideShowActionV2>([](ReplayBranch& b, const GroupHideShowActionV2& r) {
            hideShowItem<GroupHideShowActionV2>(b, r.groupid(), r.ishide(), true);
        }));
        t.insert(plain<ModifyGroupNameAct>([](ReplayBranch& b, const ModifyGroupNameAct& r) {
            LayerOrGroupItem* it = b.item(r.groupid());
            if (b.valid(it))
                b.v.renameGroup(b.K, b.U, it, replayQs(r.name()), b.R, false);
        }));
        t.insert(plain<ModifyGroupNameActV2>([](ReplayBranch& b, const ModifyGroupNameActV2& r) {
            LayerOrGroupItem* it = b.item(r.groupid());
            if (b.valid(it))
                b.v.renameGroup(b.K, b.U, it, replayQs(r.name()), b.R, true);
        }));
        t.insert(plain<ChangeGroupOpacityAction>([](ReplayBranch& b, const ChangeGroupOpacityAction& r) {
            LayerOrGroupItem* it = b.item(r.groupid());
            if (b.valid(it))
                b.v.changeLayerOpacity(b.K, b.U, it, r.opacity(), r.srcopacity(), b.R, b.F, false, b.F > 0, true);
        }));
        t.insert(plain<MoveItemsToNewGroupAction>([](ReplayBranch& b, const MoveItemsToNewGroupAction& r) {
            const QList<LayerOrGroupItem*> list = b.items(r.moveaction().movedids());
            if (!list.isEmpty())
                b.v.newGroupWithItems(b.K, b.U, b.F, replayQs(r.groupinfo().id()), list, b.item(r.groupinfo().parentid()),
                                      r.groupindex(), b.R, false, r.ver(), false);
        }));
        t.insert(plain<MergeItemsAction>([](ReplayBranch& b, const MergeItemsAction& r) {
            const QList<LayerOrGroupItem*> list = b.items(r.selectedids());
            if (list.isEmpty())
                return;
            b.layers.setActiveItemById(b.K, replayQs(r.activelayerid()));
            b.v.mergeItems(b.K, b.U, b.F, list, b.R, false, false, 0);
        }));
        t.insert(plain<MergeItemsActionV2>([](ReplayBranch& b, const MergeItemsActionV2& r) {
            const QList<LayerOrGroupItem*> list = b.items(r.selectedids());
            b.layers.setActiveItemById(b.K, replayQs(r.activelayerid()));
            if (!list.isEmpty())
                b.v.mergeItemsV2(b.K, b.U, b.F, list, b.R, false, false, r.ver());
        }));
        t.insert(plain<DeleteItemsAction>([](ReplayBranch& b, const DeleteItemsAction& r) {
            const QList<LayerOrGroupItem*> list = b.items(r.selectedids());
            if (list.isEmpty())
                return;
            b.layers.setActiveItem(b.K, list.first(), true);
            b.v.deleteMultiItems(b.K, b.U, b.F, list, b.R, false, false, r.ver());
        }));
        t.insert(plain<AddLayerMaskAction>([](ReplayBranch& b, const AddLayerMaskAction& r) {
            b.v.addLayerMask(b.K, false, replayQs(r.srcitemid()), b.U, b.F, false, b.R, false);
        }));
        t.insert(plain<DeleteLayerMaskAction>([](ReplayBranch& b, const DeleteLayerMaskAction& r) {
            b.v.deleteLayerMask(b.K, b.U, b.F, replayQs(r.srclayerid()), false, b.R);
        }));
        t.insert(plain<StopLayerMaskAction>([](ReplayBranch& b, const StopLayerMaskAction& r) {
            b.v.setLayerMaskOpened(b.K, b.U, b.F, replayQs(r.srclayerid()), r.stopped(), false, b.R);
        }));
        t.insert(plain<CombineLayerMaskAction>([](ReplayBranch& b, const CombineLayerMaskAction& r) {
            b.v.applyLayerMaskToLayer(b.K, b.U, b.F, replayQs(r.srclayerid()), false, b.R);
        }));
        t.insert(plain<ReverseLayerMaskAction>([](ReplayBranch& b, const ReverseLayerMaskAction& r) {
            b.v.reverseLayerMask(b.K, b.U, b.F, replayQs(r.srcitemid()), false, b.R);
        }));
        t.insert(plain<ClearLayerMaskAction>([](ReplayBranch& b, const ClearLayerMaskAction& r) {
            b.v.clearLayerMask(b.K, b.U, b.F, replayQs(r.srcitemid()), false, b.R);
        }));
        t.insert(plain<ClearLayerWigglyAction>(
            [](ReplayBranch& b, const ClearLayerWigglyAction&) { b.v.clearLayerContent(b.K, b.U, b.F, b.R, false); }));
    }
}

namespace {

const ReplayHandlers& handlers()
{
    static const ReplayHandlers table = [] {
        ReplayHandlers t;
        addLayerBranches(t);
        addPlacementBranches(t);
        addFillCanvasBranches(t);
        addTimelineViewBranches(t);
        return t;
    }();
    return table;
}

} // namespace

std::string_view recordName(const google::protobuf::Any& record)
{
    return orv::action::fullNameOfTypeUrl(record.type_url());
}

bool isPassiveRecord(const google::protobuf::Any& record)
{
    // An empty envelope only moves the replay on.
    return record.type_url().empty();
}

bool replayRecordedEdit(ReplayManager& m, google::protobuf::Any& action, const google::protobuf::Any& record)
{
    OrvGLView* v = m.view();
    if (!v || !m.mContext || !m.mContext->layerManager)
        return false;
    const std::string name(recordName(record));
    ReplayBranch b{m, action, record, *v, *m.mContext->layerManager, m.mKey, m.mUserId, m.mFrameId, m.mHistoryAction};
    if (name == ChangeLayerOpacityAction::descriptor()->full_name()) {
        if (!opacity(b))
            m.scheduleNext();
        return true;
    }
    const auto& table = handlers();
    const auto it = table.find(name);
    if (it == table.end())
        return false;
    {
        const bool was = std::exchange(v->replayedEdit, true);
        it->second(b);
        v->replayedEdit = was;
    }
    if (!b.continued)
        m.scheduleNext();
    return true;
}

} // namespace orv::replay
