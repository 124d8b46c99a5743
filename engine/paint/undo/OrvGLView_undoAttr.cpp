// Undo and redo of one attribute of a layer or group (blend mode, opacity,
// visibility, locks, names), of the background and of clearing every layer
// of a jitter canvas.
#include "OrvGLView_undoStep.h"

#include "AutoSaveManager.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerOrGroupItem.h"
#include "LayerRules.h"
#include "UndoDataPixels.h"

#include <vector>

namespace orv::undo_step {
namespace {

QStringList idsOf(const google::protobuf::RepeatedPtrField<std::string>& ids)
{
    QStringList out;
    for (const std::string& id : ids)
        out << QString::fromStdString(id);
    return out;
}

void blendMode(Step& s, const ChangeLayerBlendModelAction& r)
{
    LayerOrGroupItem* item = findItem(s, r.layerid());
    if (item)
        item->setBlendMode(s.isUndo ? r.srcblendmode() : r.dstblendmode());
    if (item || !s.isUndo) {
        s.view.notifyUpdateLayerList(false, false);
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销设置混合模式"), QT_TRANSLATE_NOOP("OrvTexts", "恢复设置混合模式"));
    }
}

// Layer and group opacity: an undo of a layer record needs a layer item.
void opacity(Step& s, const std::string& id, float src, float dst, bool layerRecord)
{
    LayerOrGroupItem* item = findItem(s, id);
    if (item && (!s.isUndo || !layerRecord || (item->isLayer() && item->layer))) {
        item->setOpacity(s.isUndo ? src : dst);
        s.view.notifyUpdateLayerList(false, false);
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销设置透明度"), QT_TRANSLATE_NOOP("OrvTexts", "恢复设置透明度"));
}

void visibility(Step& s, const google::protobuf::RepeatedPtrField<std::string>& ids, bool isHide, bool group)
{
    s.view.setItemsVisible(s.key, s.frameId, idsOf(ids), s.isUndo ? isHide : !isHide);
    s.view.notifyUpdateLayerList(false, false);
    if (group)
        s.notice(isHide ? QT_TRANSLATE_NOOP("OrvTexts", "撤销隐藏图层组") : QT_TRANSLATE_NOOP("OrvTexts", "撤销显示图层组"), isHide ? QT_TRANSLATE_NOOP("OrvTexts", "恢复隐藏图层组") : QT_TRANSLATE_NOOP("OrvTexts", "恢复显示图层组"));
    else
        s.notice(isHide ? QT_TRANSLATE_NOOP("OrvTexts", "撤销隐藏图层") : QT_TRANSLATE_NOOP("OrvTexts", "撤销显示图层"), isHide ? QT_TRANSLATE_NOOP("OrvTexts", "恢复隐藏图层") : QT_TRANSLATE_NOOP("OrvTexts", "恢复显示图层"));
}

void alphaLock(Step& s, const LockLayerAlphaActionV2& r)
{
    s.redraw = OrvRect();
    LayerOrGroupItem* item = findItem(s, r.layerid());
    if (item && item->isLayer() && item->layer)
        s.view.lockLayerAlpha(s.key, s.userId, s.frameId, item->layer, s.isUndo ? !r.islock() : r.islock(), false,
                              false, true);
    s.notice(r.islock() ? QT_TRANSLATE_NOOP("OrvTexts", "撤销锁定透明度") : QT_TRANSLATE_NOOP("OrvTexts", "撤销解锁透明度"), r.islock() ? QT_TRANSLATE_NOOP("OrvTexts", "恢复锁定透明度") : QT_TRANSLATE_NOOP("OrvTexts", "恢复解锁透明度"));
}

// Lock and unlock: the ids whose lock the edit set, and the lock they got.
void itemLock(Step& s, const std::string& id, const QStringList& ids, bool lockedByEdit)
{
    s.redraw = OrvRect();
    LayerOrGroupItem* item = findItem(s, id);
    s.view.setItemsLock(s.key, ids, s.isUndo ? !lockedByEdit : lockedByEdit);
    if (!item)
        return;
    const bool group = item->isGroup();
    if (lockedByEdit)
        s.notice(group ? QT_TRANSLATE_NOOP("OrvTexts", "撤销锁定图层组") : QT_TRANSLATE_NOOP("OrvTexts", "撤销锁定图层"), group ? QT_TRANSLATE_NOOP("OrvTexts", "恢复锁定图层组") : QT_TRANSLATE_NOOP("OrvTexts", "恢复锁定图层"));
    else
        s.notice(group ? QT_TRANSLATE_NOOP("OrvTexts", "撤销解锁图层组") : QT_TRANSLATE_NOOP("OrvTexts", "撤销解锁图层"), group ? QT_TRANSLATE_NOOP("OrvTexts", "恢复解锁图层组") : QT_TRANSLATE_NOOP("OrvTexts", "恢复解锁图层"));
}

// The name a rename's undo stores: the record keeps the name that was shown,
// so a default name goes back to no stored name at all, as it was.
QString restoredName(LayerOrGroupItem* item, const std::string& oldName)
{
    const QString name = QString::fromStdString(oldName);
    return name == orv::schema::defaultLayerName(item->getLayerInfo()) ? QString() : name;
}

void layerName(Step& s, const ModifyLayerNameActV2& r)
{
    s.redraw = OrvRect();
    LayerOrGroupItem* item = findItem(s, r.layerid());
    if (!item || !item->isLayer() || !item->layer)
        return;
    item->setName(s.isUndo ? restoredName(item, r.oldname()) : QString::fromStdString(r.name()));
    s.view.notifyUpdateLayer(item, false, 0);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销图层重命名"), QT_TRANSLATE_NOOP("OrvTexts", "恢复图层重命名"));
}

void groupName(Step& s, const ModifyGroupNameActV2& r)
{
    s.redraw = OrvRect();
    LayerOrGroupItem* item = findItem(s, r.groupid());
    if (item && item->isGroup()) {
        const QString name = s.isUndo ? restoredName(item, r.oldname()) : QString::fromStdString(r.name());
        // The host reads names under the registry lock.
        LayerItemRegistry::Lock guard = LayerItemRegistry::lock(s.view.context);
        if (item->isValid() && item->group)
            item->group->setName(name);
    }
    if (item)
        s.view.notifyUpdateLayer(item, false, 0);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销图层组重命名"), QT_TRANSLATE_NOOP("OrvTexts", "恢复图层组重命名"));
}

void backgroundColor(Step& s, const ChangeBgColorAction& r)
{
    s.view.changeBgColor(s.key, s.userId, s.frameId, s.isUndo ? r.oldcolor() : r.newcolor(), false, false);
    // Every frame shows the background.
    s.view.animRefreshAllFrames();
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销改变背景色"), QT_TRANSLATE_NOOP("OrvTexts", "恢复改变背景色"));
}

void backgroundVisible(Step& s, const ChangeBgVisibleActionV2& r)
{
    s.view.changeBgVisible(s.key, s.userId, s.frameId, s.isUndo ? r.isvisible() : !r.isvisible(), false, false,
                           true);
    if (r.isvisible())
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销显示背景色"), QT_TRANSLATE_NOOP("OrvTexts", "恢复显示背景色"));
    else
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销隐藏背景色"), QT_TRANSLATE_NOOP("OrvTexts", "恢复隐藏背景色"));
}

// Whether the data file fills the rect of the canvas exactly.
bool fitsRect(Step& s, OrvCanvas& canvas, const QString& name, const OrvRect& rect)
{
    if (!s.saver())
        return false;
    const AutoSaveManager::PaintData data = s.saver()->getPaintData(orv::undo::undoDataPath(*s.saver(), name));
    return data.ok && data.bytes.size() == canvas.getDataSize(&rect);
}

// Undo: every layer gets its pixels back from its own file, inside its own
// pre-edit content rect; a layer that was empty stays cleared. Checked first,
// so a damaged step restores no layer at all.
void unclearLayers(Step& s, const ClearLayerWigglyAction& r)
{
    const int count = r.layerids_size();
    const QStringList pre = s.fragment.getPreDataFileNames();
    if (pre.size() < count || int(s.fragment.preBoundRectList.size()) < count) {
        s.fail(QStringLiteral("step %1: %2 layers but %3 data files").arg(s.fragment.number).arg(count).arg(pre.size()));
        return;
    }
    std::vector<LayerOrGroupItem*> items(size_t(count), nullptr);
    for (int j = 0; j < count; ++j) {
        LayerOrGroupItem* item = findItem(s, r.layerids(j));
        if (!item || !item->isLayer() || !item->layer || !item->layer->getCanvas(false))
            continue;
        const OrvRect& before = s.fragment.preBoundRectList[size_t(j)];
        if (!before.isEmpty() && !fitsRect(s, *item->layer->getCanvas(false), pre[j], before)) {
            s.fail(QStringLiteral("step %1: data of layer %2 missing or damaged").arg(s.fragment.number).arg(j));
            return;
        }
        items[size_t(j)] = item;
    }
    const QStringList after = s.fragment.genAfterDataFileNames(count);
    std::vector<OrvRect> afterRects(static_cast<size_t>(count));
    for (int j = 0; j < count && !s.failed; ++j) {
        LayerOrGroupItem* item = items[size_t(j)];
        if (!item)
            continue;
        const Plane p = planeOf(item, false);
        const OrvRect now = p.content();
        afterRects[size_t(j)] = now;
        if (!now.isEmpty() && s.saver())
            orv::undo::saveLayerRectData(*s.saver(), &s.fragment, after[j], *p.canvas, &now);
        const OrvRect& before = s.fragment.preBoundRectList[size_t(j)];
        if (before.isEmpty()) {
            p.canvas->clear();
            p.setContent(OrvRect());
        } else {
            loadInto(s, p, pre[j], &before, before);
        }
        s.view.notifyUpdateLayer(item, true, 0);
    }
    if (!s.failed)
        s.fragment.setAfterBoundRectList(afterRects);
}

void clearLayers(Step& s, const ClearLayerWigglyAction& r)
{
    if (s.isUndo) {
        unclearLayers(s, r);
        if (s.failed)
            return;
    } else {
        s.view.clearLayerContent(s.key, s.userId, s.frameId, false, false);
        s.view.notifyUpdateLayerList(false, false);
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销清除图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复清除图层"));
}

} // namespace

bool dispatchAttributeEdits(Step& s, const google::protobuf::Any& edit)
{
    if (edit.Is<ChangeLayerBlendModelAction>()) {
        ChangeLayerBlendModelAction r;
        if (unpackEdit(s, edit, r))
            blendMode(s, r);
    } else if (edit.Is<ChangeLayerOpacityAction>()) {
        ChangeLayerOpacityAction r;
        if (unpackEdit(s, edit, r))
            opacity(s, r.layerid(), r.srcopacity(), r.opacity(), true);
    } else if (edit.Is<ChangeGroupOpacityAction>()) {
        ChangeGroupOpacityAction r;
        if (unpackEdit(s, edit, r))
            opacity(s, r.groupid(), r.srcopacity(), r.opacity(), false);
    } else if (edit.Is<HideShowActionV2>()) {
        HideShowActionV2 r;
        if (unpackEdit(s, edit, r))
            visibility(s, r.modifyitemids(), r.ishide(), false);
    } else if (edit.Is<GroupHideShowActionV2>()) {
        GroupHideShowActionV2 r;
        if (unpackEdit(s, edit, r))
            visibility(s, r.modifyitemids(), r.ishide(), true);
    } else if (edit.Is<LockLayerAlphaActionV2>()) {
        LockLayerAlphaActionV2 r;
        if (unpackEdit(s, edit, r))
            alphaLock(s, r);
    } else if (edit.Is<LockLayerOrGroupAction>()) {
        LockLayerOrGroupAction r;
        if (unpackEdit(s, edit, r))
            itemLock(s, r.layerorgroupid(), {QString::fromStdString(r.layerorgroupid())}, true);
    } else if (edit.Is<UnlockLayerOrGroupAction>()) {
        UnlockLayerOrGroupAction r;
        if (unpackEdit(s, edit, r))
            itemLock(s, r.layerorgroupid(), idsOf(r.modifyitemids()), false);
    } else if (edit.Is<ModifyLayerNameActV2>()) {
        ModifyLayerNameActV2 r;
        if (unpackEdit(s, edit, r))
            layerName(s, r);
    } else if (edit.Is<ModifyGroupNameActV2>()) {
        ModifyGroupNameActV2 r;
        if (unpackEdit(s, edit, r))
            groupName(s, r);
    } else if (edit.Is<ChangeBgColorAction>()) {
        ChangeBgColorAction r;
        if (unpackEdit(s, edit, r))
            backgroundColor(s, r);
    } else if (edit.Is<ChangeBgVisibleActionV2>()) {
        ChangeBgVisibleActionV2 r;
        if (unpackEdit(s, edit, r))
            backgroundVisible(s, r);
    } else if (edit.Is<ClearLayerWigglyAction>()) {
        ClearLayerWigglyAction r;
        if (unpackEdit(s, edit, r))
            clearLayers(s, r);
    } else {
        return false;
    }
    if (!s.failed)
        s.view.collectVisibleLayerInfo(s.frameId);
    return true;
}

} // namespace orv::undo_step
