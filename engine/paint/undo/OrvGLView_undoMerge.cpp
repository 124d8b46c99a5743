// Undo and redo of merges, the stamp of the canvas and flips.
#include "OrvGLView_undoStep.h"

#include "ActionKind.h"
#include "AutoSaveManager.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "UndoDataPixels.h"

#include <QHash>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace orv::undo_step {
namespace {

using ClipRecords = google::protobuf::RepeatedPtrField<ClipMaskAction_ClipMaskLayerInfo>;
using LayerRecords = google::protobuf::RepeatedPtrField<LayerInfo>;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// One pre-edit plane as the merge saved it: an empty rect has no file.
struct SavedPlane {
    QString name;
    OrvRect rect;
    bool mask = false;
};

bool fileFits(Step& s, const SavedPlane& p)
{
    if (p.rect.isEmpty())
        return true;
    if (!s.saver())
        return false;
    const AutoSaveManager::PaintData data = s.saver()->getPaintData(orv::undo::undoDataPath(*s.saver(), p.name));
    const int64_t w = int64_t(p.rect.right - p.rect.left);
    const int64_t h = int64_t(p.rect.bottom - p.rect.top);
    return data.ok && int64_t(data.bytes.size()) == w * h * (p.mask ? 1 : 4);
}

// All planes are checked before any is touched, so a damaged step changes nothing.
bool allFit(Step& s, const std::vector<SavedPlane>& planes)
{
    for (const SavedPlane& p : planes) {
        if (!fileFits(s, p)) {
            s.fail(QStringLiteral("step %1: data file %2 missing or damaged").arg(s.fragment.number).arg(p.name));
            return false;
        }
    }
    return true;
}

// Fills the plane from its file inside its rect; an empty rect leaves it empty.
bool fill(Step& s, const Plane& plane, const SavedPlane& saved)
{
    if (!plane.canvas) {
        s.fail(QStringLiteral("step %1: the target has no such canvas").arg(s.fragment.number));
        return false;
    }
    if (saved.rect.isEmpty()) {
        plane.canvas->clear();
        plane.setContent(OrvRect());
        return true;
    }
    return loadInto(s, plane, saved.name, &saved.rect, saved.rect);
}

SavedPlane savedPlane(const ActionFragment& f, const QStringList& names, int index, bool mask)
{
    SavedPlane p;
    p.name = names.value(index);
    p.rect = index < int(f.preBoundRectList.size()) ? f.preBoundRectList[size_t(index)] : OrvRect();
    p.mask = mask;
    return p;
}

// Old values, for items that take part in clipping.
void restoreClips(Step& s, const ClipRecords& records, bool groupsToo)
{
    for (const ClipMaskAction_ClipMaskLayerInfo& c : records) {
        LayerOrGroupItem* item = findItem(s, c.layerid());
        if (!item || !(item->isLayer() || groupsToo))
            continue;
        item->setClipMaskType(c.oldtype());
        item->setClipMaskGroupId(c.oldgroupid());
    }
}

// The stored name, not the shown one: an unnamed layer must come back unnamed.
void refreshShownAttributes(LayerInfo& record, LayerOrGroupItem* item)
{
    record.set_name(item->layer->info.name());
    record.set_islock(item->isLock());
    record.set_visible(item->isVisible());
    record.set_islockalpha(item->isLockAlpha());
}

void setRecord(LayerOrGroupItem* item, const LayerInfo& record)
{
    item->setLayerInfo(record);
    if (item->layer)
        item->layer->setBlendMode(record.blendmodel());
}

// --- Merge down ---

void undoMergeDown(Step& s, const MergeLayerDownAction& r)
{
    LayerOrGroupItem* dst = findItem(s, r.dstlayerid());
    const QStringList names = s.fragment.getPreDataFileNames();
    const bool dstMask = r.dstlayermaskstate() != 0;
    const int srcAt = dstMask ? 2 : 1;
    const bool srcMask = r.layerinfo().maskcreated();
    std::vector<SavedPlane> planes;
    if (dst && dst->isLayer() && dst->layer) {
        planes.push_back(savedPlane(s.fragment, names, 0, false));
        if (dstMask)
            planes.push_back(savedPlane(s.fragment, names, 1, true));
    }
    planes.push_back(savedPlane(s.fragment, names, srcAt, false));
    if (srcMask)
        planes.push_back(savedPlane(s.fragment, names, srcAt + 1, true));
    if (!allFit(s, planes))
        return;

    if (dst && dst->isLayer() && dst->layer) {
        Layer* d = dst->layer;
        d->clear();
        if (!fill(s, planeOf(dst, false), savedPlane(s.fragment, names, 0, false)))
            return;
        if (dstMask) {
            if (!d->hasMask())
                d->createMask();
            d->setMaskStopped(r.dstlayermaskstate() == 2);
            if (!fill(s, planeOf(dst, true), savedPlane(s.fragment, names, 1, true)))
                return;
        }
        dst->setOpacity(r.dstlayeralpha());
    }
    LayerOrGroupItem* src = s.view.insertLayerNextTo(s.key, s.userId, s.frameId, qs(r.srclayerid()),
                                                     dst ? dst->parent : nullptr, qs(r.dstlayerid()), true, false,
                                                     false, r.ver(), srcMask);
    if (src && src->isLayer() && src->layer) {
        setRecord(src, r.layerinfo());
        if (!fill(s, planeOf(src, false), savedPlane(s.fragment, names, srcAt, false)))
            return;
        if (srcMask && src->layer->hasMask() && !fill(s, planeOf(src, true), savedPlane(s.fragment, names, srcAt + 1, true)))
            return;
        s.layers()->setActiveLayer(s.key, src->layer);
    }
    restoreClips(s, r.clipmasklayerinfos(), r.ver() > 0);
    s.view.notifyUpdateLayerList(false, false);
}

void redoMergeDown(Step& s, MergeLayerDownAction r)
{
    LayerOrGroupItem* src = findItem(s, r.srclayerid());
    LayerOrGroupItem* dst = findItem(s, r.dstlayerid());
    if (!src || !dst || !src->isLayer() || !dst->isLayer() || !src->layer || !dst->layer)
        return;
    refreshShownAttributes(*r.mutable_layerinfo(), src);
    rewriteAction(s, r);
    if (!s.view.mergeLayerDown(s.key, s.userId, s.frameId, &r, false, src->layer, dst->layer, r.version(), true,
                               false, false, false, r.ver()))
        s.fail(QStringLiteral("step %1: merge down refused").arg(s.fragment.number));
}

// --- Merge of items ---

const LayerInfo* recordOf(const LayerRecords& records, const std::string& id)
{
    for (const LayerInfo& record : records) {
        if (record.id() == id)
            return &record;
    }
    return nullptr;
}

// The planes as the merge saved them: a group's mask, a layer's pixels and mask.
std::vector<SavedPlane> savedPlanesOfItems(Step& s, const LayerRecords& records)
{
    std::vector<SavedPlane> out;
    const QStringList names = s.fragment.getPreDataFileNames();
    for (const LayerInfo& record : records) {
        if (record.isgroup()) {
            if (record.maskcreated())
                out.push_back(savedPlane(s.fragment, names, int(out.size()), true));
        } else {
            out.push_back(savedPlane(s.fragment, names, int(out.size()), false));
            if (record.maskcreated())
                out.push_back(savedPlane(s.fragment, names, int(out.size()), true));
        }
    }
    return out;
}

// Puts the surviving base layer back below-id's neighbour in its old parent.
void placeBase(Step& s, LayerOrGroupItem* base, const QString& groupId, const QString& belowId, bool second)
{
    LayerManager* layers = s.layers();
    LayerOrGroupItem* parent = groupId.isEmpty() ? nullptr : findItem(s, groupId.toStdString());
    if (!parent)
        parent = layers->getRootItem(s.key);
    if (!parent)
        return;
    if (second)
        layers->detachItem(s.key, base);
    else if (base->parent)
        base->parent->children.removeAll(base);
    LayerOrGroupItem* below = belowId.isEmpty() ? nullptr : findItem(s, belowId.toStdString());
    const int index = below && below->parent ? int(below->parent->children.indexOf(below)) : -1;
    const int at = std::clamp(index + 1, 0, int(parent->children.size()));
    parent->children.insert(at, base);
    base->setParent(parent);
    layers->cacheItem(base);
}

template <class Record>
void rebuildItems(Step& s, const Record& r, bool second, int version)
{
    const QString baseId = qs(r.baselayerid());
    for (const GroupAndSubs& entry : r.groupandsubs()) {
        const QString groupId = qs(entry.groupid());
        QString belowId;
        for (const std::string& sub : entry.subid()) {
            const QString id = qs(sub);
            const LayerInfo* record = recordOf(r.deleteditems(), sub);
            if (!record) {
                // A sibling that stayed in the tree still orders the ones around it.
                if (findItem(s, sub))
                    belowId = id;
                continue;
            }
            if (record->isgroup()) {
                LayerOrGroupItem* parent = groupId.isEmpty() ? nullptr : findItem(s, entry.groupid());
                LayerOrGroupItem* made = s.view.insertGroupByIds(s.key, s.userId, s.frameId, id, parent, belowId,
                                                                 false, false, s.flags.countTransfer, version,
                                                                 record->maskcreated());
                if (made)
                    made->setLayerInfo(*record);
            } else if (id == baseId) {
                LayerOrGroupItem* base = findItem(s, sub);
                if (base && base->isLayer() && base->layer) {
                    placeBase(s, base, groupId, belowId, second);
                    if (second && record->maskcreated() && !base->layer->hasMask())
                        base->layer->createMask();
                    // The merge reset the base's record; the first version's
                    // record holds it too.
                    setRecord(base, *record);
                } else if (second) {
                    OrvLog("OrvGLView::realUndo", __LINE__,
                           QStringLiteral("undo MergeItemsActionV2 restore base item fail baseLayerId=%1 groupId=%2")
                               .arg(baseId, groupId));
                }
            } else {
                LayerOrGroupItem* made = s.view.insertLayerByIds(s.key, s.userId, s.frameId, id, groupId, belowId,
                                                                 false, false, s.flags.countTransfer, version,
                                                                 second && record->maskcreated());
                if (made)
                    setRecord(made, *record);
                else if (second)
                    OrvLog("OrvGLView::realUndo", __LINE__,
                           QStringLiteral("undo MergeItemsActionV2 insert layer fail layerId=%1 groupId=%2")
                               .arg(id, groupId));
            }
            belowId = id;
        }
    }
}

void undoMergeItemsV1(Step& s, const MergeItemsAction& r)
{
    int layerCount = 0;
    for (const LayerInfo& record : r.deleteditems())
        layerCount += record.isgroup() ? 0 : 1;
    const QStringList names = s.fragment.genPreDataFileNames(layerCount);
    for (int i = 0; i < layerCount; ++i) {
        if (!s.saver() || !s.saver()->getPaintData(orv::undo::undoDataPath(*s.saver(), names.value(i))).ok) {
            s.fail(QStringLiteral("step %1: data file %2 missing").arg(s.fragment.number).arg(names.value(i)));
            return;
        }
    }
    rebuildItems(s, r, false, 0);
    int w = 0;
    for (const LayerInfo& record : r.deleteditems()) {
        if (record.isgroup())
            continue;
        LayerOrGroupItem* item = findItem(s, record.id());
        if (item && item->isLayer() && item->layer) {
            item->layer->setBlendMode(record.blendmodel());
            const OrvRect content = w < int(s.fragment.preBoundRectList.size()) ? s.fragment.preBoundRectList[size_t(w)]
                                                                                 : OrvRect();
            if (!loadInto(s, planeOf(item, false), names.value(w), nullptr, content))
                return;
        }
        ++w;
    }
    restoreClips(s, r.clipmasklayerinfos(), false);
}

void undoMergeItemsV2(Step& s, const MergeItemsActionV2& r)
{
    const std::vector<SavedPlane> planes = savedPlanesOfItems(s, r.deleteditems());
    if (!allFit(s, planes))
        return;
    rebuildItems(s, r, true, r.ver());
    for (const ClipMaskAction_ClipMaskLayerInfo& c : r.clipmasklayerinfos()) {
        LayerOrGroupItem* item = findItem(s, c.layerid());
        if (!item || (item->isGroup() && r.ver() < 1)) {
            OrvLog("OrvGLView::realUndo", __LINE__,
                   QStringLiteral("undo MergeItemsActionV2 restore clip mask fail layerId=%1 oldGroupId=%2 oldType=%3 "
                                  "supportGroupMask=%4")
                       .arg(qs(c.layerid()))
                       .arg(c.oldgroupid())
                       .arg(int(c.oldtype()))
                       .arg(r.ver() > 0 ? 1 : 0));
            continue;
        }
        item->setClipMaskType(c.oldtype());
        item->setClipMaskGroupId(c.oldgroupid());
    }
    // Planes follow the records, so an item that did not come back keeps
    // the files of the others in their places.
    size_t w = 0;
    for (const LayerInfo& record : r.deleteditems()) {
        const size_t first = w;
        w += record.isgroup() ? (record.maskcreated() ? 1 : 0) : (record.maskcreated() ? 2 : 1);
        LayerOrGroupItem* item = findItem(s, record.id());
        if (!item || w > planes.size())
            continue;
        if (item->isLayer() && item->layer && !record.isgroup()) {
            item->layer->setBlendMode(record.blendmodel());
            if (record.id() == r.baselayerid())
                item->layer->clear();
            if (!fill(s, planeOf(item, false), planes[first]))
                return;
            if (record.maskcreated() && item->layer->hasMask() && !fill(s, planeOf(item, true), planes[first + 1]))
                return;
        } else if (item->isGroup() && record.isgroup() && record.maskcreated() && item->groupHasMask()) {
            if (!fill(s, planeOf(item, true), planes[first]))
                return;
        }
    }
}

template <class Record>
void finishUndoItems(Step& s, const Record& r)
{
    s.layers()->setActiveItemById(s.key, qs(r.activelayerid()));
    s.view.notifyUpdateLayerList(false, false);
}

// The selection's records are refreshed first, so the next undo rebuilds
// the items as they are now.
template <class Record>
QList<LayerOrGroupItem*> refreshItems(Step& s, Record& r, bool existingOnly)
{
    QList<LayerOrGroupItem*> items;
    for (const std::string& id : r.selectedids()) {
        LayerOrGroupItem* item = findItem(s, id);
        if (item || !existingOnly)
            items.append(item);
    }
    for (LayerInfo& record : *r.mutable_deleteditems()) {
        if (LayerOrGroupItem* item = findItem(s, record.id())) {
            record = item->getLayerInfo();
            record.clear_children();
        }
    }
    rewriteAction(s, r);
    items.removeAll(nullptr);
    s.layers()->setActiveItemById(s.key, qs(r.activelayerid()));
    return items;
}

// Undo and redo of a merge of selected items, either version: undo puts the
// items back, redo merges the refreshed items again.
template <class Record, class Undo, class Merge>
void mergeItemsStep(Step& s, Record& r, Undo undo, Merge merge)
{
    if (s.isUndo) {
        undo(s, r);
        if (!s.failed)
            finishUndoItems(s, r);
    } else {
        const QList<LayerOrGroupItem*> items = refreshItems(s, r, std::is_same_v<Record, MergeItemsActionV2>);
        if (!merge(s, items, r))
            s.fail(QStringLiteral("step %1: merge refused").arg(s.fragment.number));
        else
            s.view.notifyUpdateLayerList(false, false);
    }
    if (s.failed)
        return;
    s.treeChanged = true;
    s.view.collectVisibleLayerInfo(s.frameId);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销合并选中图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复合并选中图层"));
}

// --- Stamp and flip ---

void undoStamp(Step& s, const MergeAllToNewLayerAction& r)
{
    if (LayerOrGroupItem* item = findItem(s, r.layerid()))
        s.view.deleteLayer(s.key, s.userId, s.frameId, nullptr, false, false, item, false, false, false, false,
                           r.ver());
    s.view.notifyUpdateLayerList(false, false);
}

void redoStamp(Step& s, const MergeAllToNewLayerAction& r)
{
    QString source = qs(r.srclayerid());
    s.view.mergeAllToNewLayer(s.key, s.userId, s.frameId, qs(r.layerid()), source, false, false, false, r.ver());
}

} // namespace

bool dispatchMergeEdits(Step& s, const google::protobuf::Any& edit)
{
    if (edit.Is<MergeLayerDownAction>()) {
        MergeLayerDownAction r;
        if (!unpackEdit(s, edit, r))
            return true;
        if (s.isUndo)
            undoMergeDown(s, r);
        else
            redoMergeDown(s, r);
        if (s.failed)
            return true;
        s.treeChanged = true;
        s.view.collectVisibleLayerInfo(s.frameId);
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销合并图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复合并图层"));
    } else if (edit.Is<MergeAllToNewLayerAction>()) {
        MergeAllToNewLayerAction r;
        if (!unpackEdit(s, edit, r))
            return true;
        if (s.isUndo)
            undoStamp(s, r);
        else
            redoStamp(s, r);
        s.treeChanged = true;
        s.view.collectVisibleLayerInfo(s.frameId);
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销画布盖印"), QT_TRANSLATE_NOOP("OrvTexts", "恢复画布盖印"));
    } else if (edit.Is<MergeItemsAction>()) {
        MergeItemsAction r;
        if (unpackEdit(s, edit, r))
            mergeItemsStep(s, r, [](Step& st, const MergeItemsAction& rec) { undoMergeItemsV1(st, rec); },
                           [](Step& st, const QList<LayerOrGroupItem*>& items, const MergeItemsAction&) {
                               return st.view.mergeItems(st.key, st.userId, st.frameId, items, false,
                                                         st.flags.countTransfer, false, 0);
                           });
    } else if (edit.Is<MergeItemsActionV2>()) {
        MergeItemsActionV2 r;
        if (unpackEdit(s, edit, r))
            mergeItemsStep(s, r, [](Step& st, const MergeItemsActionV2& rec) { undoMergeItemsV2(st, rec); },
                           [](Step& st, const QList<LayerOrGroupItem*>& items, const MergeItemsActionV2& rec) {
                               return st.view.mergeItemsV2(st.key, st.userId, st.frameId, items, false,
                                                           st.flags.countTransfer, false, rec.ver());
                           });
    } else if (edit.Is<FlipAction>()) {
        FlipAction r;
        if (!unpackEdit(s, edit, r))
            return true;
        s.view.flipCanvas(s.key, s.userId, s.frameId, false, qs(r.layerid()), false, r.type(), false);
        s.view.collectVisibleLayerInfo(s.frameId);
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销翻转画布"), QT_TRANSLATE_NOOP("OrvTexts", "恢复翻转画布"));
    } else {
        return false;
    }
    return true;
}

} // namespace orv::undo_step
