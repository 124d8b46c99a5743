// Merging layers: merge down, the merge of selected items and its first
// version, with the pre-edit pixels each saves for its undo.
#include "OrvGLView.h"

#include "ActionFragment.h"
#include "ActionKind.h"
#include "ActionManager.h"
#include "ActionRecorders.h"
#include "AutoSaveManager.h"
#include "BlendModes.h"
#include "CanvasParams.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerCompositor.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Item = LayerOrGroupItem;
using ItemList = QList<LayerOrGroupItem*>;

QString idOfLayer(const Layer* layer) { return QString::fromStdString(layer->info.id()); }

// What a merge of selected items works on.
struct MergeLists {
    ItemList top;            // given items without a given ancestor below the root
    QStringList selectedIds;
    ItemList all;            // each top item with its subtree, preorder
    ItemList parents;        // the root first when it takes part
    ItemList layers;         // the layers of all, in order; the first is the base
    Item* active = nullptr;  // where the merged layer goes
};

Item* givenAncestor(Item* item, Item* root, const ItemList& given)
{
    for (Item* up = item->parent; up && up != root; up = up->parent) {
        if (given.contains(up))
            return up;
    }
    return nullptr;
}

MergeLists buildMergeLists(LayerManager& layers, int key, const ItemList& given, Item* active)
{
    MergeLists m;
    Item* root = layers.getRootItem(key);
    for (Item* item : given) {
        if (!givenAncestor(item, root, given) && !m.top.contains(item)) {
            m.top.append(item);
            m.selectedIds.append(item->getId());
        }
    }
    for (Item* item : std::as_const(m.top)) {
        for (Item* member : layers.getItemsFromItem(item)) {
            if (!m.all.contains(member))
                m.all.append(member);
        }
    }
    for (Item* item : std::as_const(m.all)) {
        Item* parent = item->parent;
        if (!parent || m.parents.contains(parent))
            continue;
        if (parent == root || parent->isRoot())
            m.parents.prepend(parent);
        else
            m.parents.append(parent);
    }
    for (Item* item : std::as_const(m.all)) {
        if (item->isLayer() && item->layer)
            m.layers.append(item);
    }
    m.active = active;
    for (Item* item : given) {
        if (item == m.active) {
            if (Item* up = givenAncestor(item, root, given))
                m.active = up;
        }
    }
    return m;
}

// The parents with the ids of all their children, and a clipping change
// to none for each child that takes part in clipping.
void parentRecords(const MergeLists& m, int version, ActionRecorders::GroupAndSubsList& pairs, ClipMaskInfos& clips)
{
    for (Item* parent : m.parents) {
        QStringList ids;
        for (Item* child : std::as_const(parent->children)) {
            ids.append(child->getId());
            if (!(child->isLayer() || version > 0))
                continue;
            ClipMaskAction_ClipMaskLayerInfo c;
            c.set_layerid(child->getId().toStdString());
            c.set_oldgroupid(child->getClipMaskGroupId());
            c.set_oldtype(LayerInfo_ClipMaskType(child->getClipMask()));
            c.set_newgroupid(0);
            c.set_newtype(LayerInfo::Mask_NONE);
            clips.append(c);
        }
        pairs.append({parent->isRoot() ? QString() : parent->getId(), ids});
    }
}

bool anyLocked(const ItemList& items)
{
    for (Item* item : items) {
        if (item->isLockInTree())
            return true;
    }
    return false;
}

// Saves one plane inside rect; an empty rect has nothing to keep and no
// file. False when the plane's pixels could not be kept.
bool savePlane(AutoSaveManager* saver, ActionFragment* fragment, const QStringList& names, int index,
               OrvCanvas* canvas, const OrvRect* rect)
{
    if (!canvas || (rect && rect->isEmpty()))
        return true;
    if (!saver || index >= names.size())
        return false;
    return orv::undo::saveLayerRectData(*saver, fragment, names[index], *canvas, rect);
}

// A canvas-size scratch layer of one merge.
std::unique_ptr<Layer> scratchLayer(PaintContext* context, int width, int height)
{
    std::unique_ptr<Layer> layer(Layer::create(context, false));
    if (!layer->resize(width, height, 0))
        return nullptr;
    layer->clear();
    return layer;
}

// Copies rect (canvas pixels, y down) between two canvas-size canvases.
void copyArea(OrvCanvas& into, const OrvCanvas& from, const OrvRect& rect)
{
    const int left = std::max(0, int(rect.left)), top = std::max(0, int(rect.top));
    const int right = std::min(into.width(), int(rect.right)), bottom = std::min(into.height(), int(rect.bottom));
    if (right > left && bottom > top)
        into.copyRectFrom(from, left, into.height() - bottom, right - left, bottom - top);
}

// The merged layer's record after a merge of items.
void resetBaseRecord(Item* base)
{
    base->setVisible(true);
    base->setName(base->layer->getDisplayName());
    base->setBlendMode(kNormalMode);
    base->layer->setBlendMode(kNormalMode);
    base->setOpacity(1.0f);
    base->setLock(false);
    base->layer->info.set_islockalpha(false);
    base->setClipMaskType(LayerInfo::Mask_NONE);
    base->setClipMaskGroupId(0);
}

// Puts the base item directly above the active item, in the active item's parent.
void placeAboveActive(LayerManager& layers, Item* base, Item* active)
{
    if (!base || !active || base == active)
        return;
    if (base->parent)
        base->parent->children.removeAll(base);
    layers.fixParentSub(active);
    Item* parent = active->parent;
    if (!parent)
        return;
    const int index = std::clamp(int(parent->children.indexOf(active)) + 1, 0, int(parent->children.size()));
    layers.moveItem(base, parent, index);
}

void appendClipChanges(ActionFragment* fragment, const ClipMaskInfos& changes, const orv::action::EnvelopeValues& env)
{
    if (!fragment || !fragment->action || changes.isEmpty())
        return;
    orv::action::UnwrappedEdit edit;
    MergeLayerDownAction record;
    if (!orv::action::unwrapEdit(*fragment->action, env, &edit) || !edit.edit.UnpackTo(&record))
        return;
    for (const ClipMaskAction_ClipMaskLayerInfo& c : changes)
        *record.add_clipmasklayerinfos() = c;
    fragment->setAction(orv::action::packActionToAny(record, true, edit.wrapped ? edit.envelope : env));
}

// Deletes every merged item but the base, quietly: items that left the tree
// with a deleted group are skipped.
void deleteMergedItems(OrvGLView& view, int key, int userId, int frameId, const QList<Item*>& items, Item* base,
                       bool countTransfer, int version)
{
    for (Item* item : items) {
        if (item == base || !LayerItemRegistry::isLayerOrGroupValid(view.context, item))
            continue;
        if (item->isGroup())
            view.deleteGroup(key, userId, frameId, item, nullptr, false, false, false, countTransfer, false, version);
        else
            view.deleteLayer(key, userId, frameId, nullptr, false, false, item, false, false, countTransfer, false,
                             version);
    }
}

} // namespace

bool OrvGLView::mergeLayerDown(int key, int userId, int frameId, const MergeLayerDownAction* recorded, bool undo,
                               Layer* source, Layer* target, int mergeVersion, bool, bool record,
                               bool countTransfer, bool checkLock, int version)
{
    static const char* kWhere = "OrvGLView::mergeLayerDown";
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers || !source) {
        OrvLog(kWhere, __LINE__, QStringLiteral("mergeLayerDown fail no source layer"));
        return false;
    }
    Item* src = layers->getItemById(key, idOfLayer(source), false);
    const int srcIndex =
        LayerItemRegistry::isLayerOrGroupValid(context, src) && src->isLayer() ? layers->indexInParent(src) : -1;
    if (srcIndex == -1) {
        OrvLog(kWhere, __LINE__, QStringLiteral("mergeLayerDown fail srcLayerIndex == -1"));
        return false;
    }
    if (srcIndex == 0) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层为第一图层，无法向下合并")));
        OrvLog(kWhere, __LINE__, QStringLiteral("mergeLayerDown fail first_layer_can_not_merge"));
        return false;
    }
    Item* dst = target ? layers->getItemById(key, idOfLayer(target), false) : src->parent->children.value(srcIndex - 1);
    if (!LayerItemRegistry::isLayerOrGroupValid(context, dst) || dst == src || dst->isGroup() || !dst->isLayer()
        || !dst->layer) {
        if (LayerItemRegistry::isLayerOrGroupValid(context, dst) && dst->isGroup())
            showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不支持图层组的合并操作")));
        OrvLog(kWhere, __LINE__, QStringLiteral("mergeLayerDown fail dstItem"));
        return false;
    }
    if (checkLock && (dst->isLockInTree() || src->isLockInTree())) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前图层已锁定")));
        OrvLog(kWhere, __LINE__, QStringLiteral("mergeLayerDown fail can_not_paint_on_lock_layer"));
        return false;
    }
    Layer* s = src->layer;
    Layer* d = dst->layer;
    Item* formerActive = layers->getActiveItem(key);
    layers->setActiveItem(key, dst);
    const int baseType = dst->getClipMask();
    const bool keepsOpacity = baseType == LayerInfo::MASK_BOTTOM || mergeVersion < 1;

    ActionFragment* fragment = nullptr;
    if (record) {
        if (recorded) {
            auto packed = orv::action::packActionToAny(*recorded, true, {userId, key, frameId});
            fragment = context->actionManager ? context->actionManager->addAction(key, packed.get(), nullptr,
                                                                                  countTransfer)
                                              : nullptr;
        } else if (ActionRecorders* r = recorders()) {
            const int maskState = d->hasMask() ? (d->isMaskStopped() ? 2 : 1) : 0;
            fragment = r->addMergeLayerDownAction(key, userId, frameId, src, dst, mergeVersion, countTransfer,
                                                  version, maskState);
        }
        if (fragment) {
            const QStringList names = fragment->genPreDataFileNames(2 + (s->hasMask() ? 1 : 0) + (d->hasMask() ? 1 : 0));
            std::vector<OrvRect> rects;
            bool saved = true;
            auto keep = [&](OrvCanvas* canvas) {
                const OrvRect rect = canvas->contentRect;
                saved = saved && savePlane(context->autoSaveManager, fragment, names, int(rects.size()), canvas, &rect);
                rects.push_back(rect);
            };
            keep(d->canvas);
            if (d->hasMask())
                keep(d->maskCanvas);
            keep(s->canvas);
            if (s->hasMask())
                keep(s->maskCanvas);
            if (!saved) {
                OrvLog(kWhere, __LINE__, QStringLiteral("mergeLayerDown fail pre-edit pixels not saved"));
                refuseUnrecordedEdit(key, fragment);
                layers->setActiveItem(key, formerActive);
                return false;
            }
            fragment->setPreBoundRectList(rects);
        }
    }

    // A switched-on mask goes into the pixels before they are blended.
    auto bake = [&](Layer* layer, const char* failText) {
        if (!layer->hasMask() || layer->isMaskStopped())
            return;
        layer->canvas->multiplyByCanvas(*layer->maskCanvas);
        OrvRect found;
        if (!getContentBoundRect(layer->canvas, layer->canvas->contentRect, found) || found.isEmpty()) {
            found = OrvRect();
            OrvLog(kWhere, __LINE__, QString::fromLatin1(failText).arg(idOfLayer(d)));
        }
        layer->canvas->setContentRect(found, true);
    };
    bake(d, "mergeLayerDown aa fail %1");
    bake(s, "mergeLayerDown bb fail %1");

    // The target's opacity goes into its pixels only when it is reset to 1
    // below; a target that keeps its opacity would otherwise show it twice.
    BlendOntoParams blend;
    blend.source = s->canvas;
    blend.scratch = context->params->acquireTempFramebuffer();
    blend.scratch->resize(canvasWidth, canvasHeight, 0);
    blend.sourceOpacity = s->info.opacity();
    blend.destinationOpacity = keepsOpacity ? 1.0f : d->info.opacity();
    blend.lockAlpha = baseType == LayerInfo::MASK_BOTTOM;
    blend.blendMode = s->info.blendmodel();
    blend.creationVersion = context->params->createVer;
    d->canvas->blendOnto(blend);
    context->params->releaseTempFramebuffer();
    d->unionContentRect(s->canvas->contentRect, false);

    const ClipMaskInfos changes = deleteLayer(key, userId, frameId, nullptr, recorded == nullptr, false, src, false,
                                              false, false, false, version);
    d->deleteMask();

    if (record) {
        appendClipChanges(fragment, changes, {userId, key, frameId});
        markModified();
    }
    if (recorded) {
        for (const ClipMaskAction_ClipMaskLayerInfo& c : recorded->clipmasklayerinfos()) {
            Item* item = layers->getItemById(key, QString::fromStdString(c.layerid()), false);
            if (!LayerItemRegistry::isLayerOrGroupValid(context, item) || !(item->isLayer() || version > 0))
                continue;
            item->setClipMaskType(undo ? c.oldtype() : c.newtype());
            item->setClipMaskGroupId(undo ? c.oldgroupid() : c.newgroupid());
        }
    }
    if (!keepsOpacity)
        dst->setOpacity(1.0f);

    renderCanvas(nullptr, key);
    collectVisibleLayerInfo(frameId);
    markLegacyFramesChanged(dst);
    if (record)
        notifyUpdateLayerList(true, false);
    return true;
}

bool OrvGLView::mergeItemsV2(int key, int userId, int frameId, const QList<LayerOrGroupItem*>& items, bool record,
                             bool countTransfer, bool checkLock, int version)
{
    static const char* kWhere = "OrvGLView::mergeItemsV2";
    LayerManager* layers = context ? context->layerManager : nullptr;
    PaintParams* params = context ? context->params : nullptr;
    Item* active = layers ? layers->getActiveItem(key) : nullptr;
    if (!params || !LayerItemRegistry::isLayerOrGroupValid(context, active) || !items.contains(active)
        || !layers->allItemsBelongToKey(key, items)) {
        OrvLog(kWhere, __LINE__, QStringLiteral("mergeItemsV2 fail 111"));
        return false;
    }
    const MergeLists m = buildMergeLists(*layers, key, items, active);
    if (!layers->isClipSelectionClosed(m.all, version > 0, true)) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "请先取消剪切蒙版状态再合并!")));
        return false;
    }
    if (checkLock && anyLocked(m.all)) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前选择包含锁定项")));
        return false;
    }
    if (m.layers.isEmpty())
        return false;
    // The tree render draws nothing before a draft is loaded; merging then
    // would clear the base and delete the other items.
    if (version >= 2 && !draftLoaded) {
        OrvLog(kWhere, __LINE__, QStringLiteral("mergeItemsV2 fail draft not loaded"));
        return false;
    }
    Item* base = m.layers.first();
    const QString baseId = base->getId();
    // Taken before anything is recorded or changed: without them nothing can be merged.
    std::unique_ptr<Layer> mergeLayer = scratchLayer(context, canvasWidth, canvasHeight);
    std::unique_ptr<Layer> mergeScratch = scratchLayer(context, canvasWidth, canvasHeight);
    if (!mergeLayer || !mergeScratch) {
        OrvLog(kWhere, __LINE__, QStringLiteral("mergeItemsV2 fail scratch layers"));
        return false;
    }

    if (record) {
        ActionRecorders::GroupAndSubsList pairs;
        ClipMaskInfos clips;
        parentRecords(m, version, pairs, clips);
        const std::vector<Item*> all(m.all.begin(), m.all.end());
        ActionRecorders* r = recorders();
        ActionFragment* fragment = r ? r->addMergeItemsActionV2(key, userId, frameId, m.selectedIds, pairs, all,
                                                                baseId, m.active->getId(), clips, countTransfer,
                                                                version)
                                     : nullptr;
        bool saved = true;
        if (fragment) {
            const QStringList names = fragment->genPreDataFileNamesForItems(all);
            std::vector<OrvRect> rects;
            auto keep = [&](OrvCanvas* canvas) {
                const OrvRect rect = canvas->contentRect;
                saved = saved && savePlane(context->autoSaveManager, fragment, names, int(rects.size()), canvas, &rect);
                rects.push_back(rect);
            };
            for (Item* item : all) {
                if (item->isGroup()) {
                    if (OrvCanvas* mask = item->getGroupMaskCanvas())
                        keep(mask);
                } else if (item->isLayer() && item->layer) {
                    keep(item->layer->canvas);
                    if (item->layer->hasMask())
                        keep(item->layer->maskCanvas);
                }
            }
            fragment->setPreBoundRectList(rects);
        }
        if (!saved) {
            OrvLog(kWhere, __LINE__, QStringLiteral("mergeItemsV2 fail pre-edit pixels not saved"));
            refuseUnrecordedEdit(key, fragment);
            return false;
        }
        markModified();
    }

    OrvRect area;
    for (Item* item : m.layers)
        area.unite(item->layer->canvas->contentRect);
    const bool singleSubtree = m.all.size() == layers->getItemsFromItem(m.all.first()).size();

    ItemList groups;
    for (Item* item : m.all) {
        if (item->isGroup())
            groups.append(item);
    }
    layers->fixClipMasks(groups, version > 0);

    PaintParams::ClipGroupTable table;
    if (version < 2) {
        ItemList stack, excludedGroups;
        QList<std::pair<Item*, int>> excludedClips;
        mergeComposeV1(key, 0, false, stack, -1, mergeLayer.get(), mergeLayer->canvas, mergeScratch->canvas,
                       m.parents, m.all, excludedGroups, excludedClips, params->createVer, area, singleSubtree,
                       mergeLayer.get());
    } else {
        for (Item* item : m.all) {
            const int id = item->getClipMaskGroupId();
            if (id <= 0)
                continue;
            QVector4D& entry = table[id];
            if (item->getClipMask() == LayerInfo::MASK_BOTTOM)
                entry.setX(1.0f);
            if (item->getClipMask() == LayerInfo::MASK_TOP)
                entry.setY(1.0f);
        }
        setRenderAssistRect(&area, key);
        params->mergeItems = true;
        params->mergeItemsVersion = version;
        params->mergeClipGroups = &table;
        params->mergeItemCount = int(m.all.size());
        params->mergedItems = m.all;
        QMap<int, QList<LayerOrGroupItem*>> itemTable;
        itemTable.insert(key, m.all);
        renderFrame(mergeLayer.get(), &itemTable);
        params->mergeItems = false;
        params->mergeClipGroups = nullptr;
        params->mergeItemCount = 0;
        params->mergedItems.clear();
    }

    Layer* b = base->layer;
    b->clear();
    copyArea(*b->canvas, *mergeLayer->canvas, area);
    b->setContentRect(area);
    b->deleteMask();

    placeAboveActive(*layers, base, m.active);
    resetBaseRecord(base);

    Item* first = m.all.first();
    if (singleSubtree && first->isGroup()) {
        const bool clipComplete = version >= 2 && first->getClipMask() != LayerInfo::Mask_NONE
            && layers->compositor->isClipGroupComplete(first, &table);
        if (first->getBlendType() != kNormalMode || clipComplete) {
            int mode = first->getBlendType();
            if (mode == kPassThroughMode || mode == kGroupNormalMode)
                mode = kNormalMode;
            base->setVisible(first->isVisible());
            base->setBlendMode(mode);
            b->setBlendMode(mode);
            base->setLock(first->isLock());
            base->setClipMaskType(first->getClipMask());
            base->setClipMaskGroupId(first->getClipMaskGroupId());
            base->setOpacity(version <= 2 ? first->getAlpha() : 1.0f);
        }
    }
    base->setIsSelected(false);

    deleteMergedItems(*this, key, userId, frameId, items, base, countTransfer, version);
    layers->setActiveItemById(key, baseId);
    markLegacyFramesChanged(base);
    renderCanvas(nullptr, key);
    notifyUpdateLayerList(true, false);
    return true;
}

bool OrvGLView::mergeItems(int key, int userId, int frameId, const QList<LayerOrGroupItem*>& items, bool record,
                           bool countTransfer, bool checkLock, int version)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    Item* active = layers ? layers->getActiveItem(key) : nullptr;
    if (!context->params || !LayerItemRegistry::isLayerOrGroupValid(context, active) || !items.contains(active)
        || !layers->allItemsBelongToKey(key, items))
        return false;
    const MergeLists m = buildMergeLists(*layers, key, items, active);
    if (!layers->isClipSelectionClosed(m.all, version > 0, true))
        return false;
    if (checkLock && anyLocked(m.all)) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "当前选择包含锁定项")));
        return false;
    }
    if (m.layers.size() < 2)
        return false;
    Item* base = m.layers.first();
    const QString baseId = base->getId();
    std::unique_ptr<Layer> mergeLayer = scratchLayer(context, canvasWidth, canvasHeight);
    if (!mergeLayer) {
        OrvLog("OrvGLView::mergeItems", __LINE__, QStringLiteral("mergeItems fail scratch layer"));
        return false;
    }

    if (record) {
        ActionRecorders::GroupAndSubsList pairs;
        ClipMaskInfos clips;
        parentRecords(m, version, pairs, clips);
        const std::vector<Item*> all(m.all.begin(), m.all.end());
        ActionRecorders* r = recorders();
        ActionFragment* fragment = r ? r->addMergeItemsAction(key, userId, frameId, m.selectedIds, pairs, all, baseId,
                                                              active->getId(), clips, countTransfer)
                                     : nullptr;
        if (fragment) {
            const QStringList names = fragment->genPreDataFileNames(int(m.layers.size()));
            std::vector<OrvRect> rects;
            bool saved = true;
            for (Item* layer : m.layers) {
                saved = saved
                    && savePlane(context->autoSaveManager, fragment, names, int(rects.size()), layer->layer->canvas,
                                 nullptr);
                rects.push_back(layer->layer->canvas->contentRect);
            }
            if (!saved) {
                OrvLog("OrvGLView::mergeItems", __LINE__, QStringLiteral("mergeItems fail pre-edit pixels not saved"));
                refuseUnrecordedEdit(key, fragment);
                return false;
            }
            fragment->setPreBoundRectList(rects);
        }
        markModified();
    }

    OrvRect area;
    OrvCanvas* scratch = context->params->acquireTempFramebuffer();
    scratch->resize(canvasWidth, canvasHeight, 0);
    for (Item* item : m.layers) {
        if (!item->isVisibleInTree())
            continue;
        Layer* layer = item->layer;
        area.unite(layer->canvas->contentRect);
        float opacity = layer->info.opacity();
        // Only groups that the merge removes: a group that stays keeps its
        // own opacity, which would otherwise apply twice.
        for (Item* up = item->parent; up && m.parents.contains(up) && m.all.contains(up) && !up->isRoot();
             up = up->parent)
            opacity *= up->getAlpha();
        const int clip = item->getClipMask();
        BlendOntoParams blend;
        blend.source = layer->canvas;
        blend.scratch = scratch;
        blend.sourceOpacity = opacity;
        blend.lockAlpha = clip == LayerInfo::MASK_MIDDLE || clip == LayerInfo::MASK_TOP;
        blend.blendMode = layer->info.blendmodel();
        blend.creationVersion = context->params->createVer;
        mergeLayer->canvas->blendOnto(blend);
    }
    context->params->releaseTempFramebuffer();

    Layer* b = base->layer;
    b->clear();
    copyArea(*b->canvas, *mergeLayer->canvas, area);
    b->setContentRect(area);
    placeAboveActive(*layers, base, active);
    resetBaseRecord(base);

    deleteMergedItems(*this, key, userId, frameId, items, base, countTransfer, version);
    layers->setActiveItem(key, base);
    renderCanvas(nullptr, key);
    notifyUpdateLayerList(true, false);
    return true;
}
