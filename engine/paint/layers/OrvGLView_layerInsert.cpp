// New layers and groups: the layer count that guards the canvas's GPU
// memory, the numbering of new items, and the insertion operations with
// their entry points for the host, undo, redo and replay.
#include "OrvGLView.h"

#include "ActionRecorders.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerIds.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "common/OrvLog.h"

#include <algorithm>

namespace {

const QString kLimitToast = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "不能再添加图层了"));

bool isLive(PaintContext* context, LayerOrGroupItem* item)
{
    return item && LayerItemRegistry::isLayerOrGroupValid(context, item);
}

// A clipping change whose after values are filled once the edit is done.
ClipMaskAction_ClipMaskLayerInfo clipNote(LayerOrGroupItem* item)
{
    ClipMaskAction_ClipMaskLayerInfo note;
    note.set_layerid(item->getId().toStdString());
    note.set_oldgroupid(item->getClipMaskGroupId());
    note.set_oldtype(LayerInfo::ClipMaskType(item->getClipMask()));
    return note;
}

// The siblings of below's clipping stack, noted before a group goes above
// below; only layers take part below version 1.
ClipMaskInfos noteStackOf(LayerOrGroupItem* below, int version)
{
    ClipMaskInfos notes;
    const int stack = below->getClipMaskGroupId();
    if (stack == 0 || !below->parent)
        return notes;
    for (LayerOrGroupItem* sibling : LayerOrGroupItem::ChildList(below->parent->children)) {
        if (sibling->getClipMaskGroupId() != stack || (version <= 0 && !sibling->isLayer()))
            continue;
        notes.append(clipNote(sibling));
    }
    return notes;
}

void completeNotes(LayerManager* layers, int key, ClipMaskInfos& notes)
{
    for (ClipMaskAction_ClipMaskLayerInfo& note : notes) {
        LayerOrGroupItem* item = layers->getItemById(key, QString::fromStdString(note.layerid()), false);
        if (!item)
            continue;
        note.set_newgroupid(item->getClipMaskGroupId());
        note.set_newtype(LayerInfo::ClipMaskType(item->getClipMask()));
    }
}

// The parent's child at position - 1, when the position is within 1 .. the
// number of children.
LayerOrGroupItem* childBelowPosition(LayerOrGroupItem* parent, int position)
{
    if (!parent || position < 1 || position > parent->children.size())
        return nullptr;
    return parent->children.at(position - 1);
}

QString groupIdOf(LayerOrGroupItem* parent)
{
    return parent && parent->isGroup() ? parent->getId() : QString();
}

} // namespace

float OrvGLView::getLayerCount(int key, bool withDepth)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return 0.f;
    float count = layers->countLayerUnitsOfKey(key);
    if (withDepth)
        count += float(layers->getCompositionDepth(key, false));
    if (onionLayerUnits)
        count += onionLayerUnits();
    return count;
}

void OrvGLView::assignLayerNumber(int key, Layer* layer)
{
    if (!layer || !context || !context->layerManager)
        return;
    int highest = 0;
    for (Layer* other : context->layerManager->getLayers(key)) {
        if (other)
            highest = std::max(highest, other->info.layerno());
    }
    layer->info.set_layerno(highest + 1);
}

void OrvGLView::assignGroupNumber(int key, LayerOrGroupItem* group)
{
    if (!group || !group->group || !context || !context->layerManager)
        return;
    int highest = 0;
    for (LayerOrGroupItem* item : context->layerManager->getItems(key, true)) {
        if (item->isGroup())
            highest = std::max(highest, item->getLayerInfo().layerno());
    }
    const int number = highest + 1;
    LayerItemRegistry::Lock guard = LayerItemRegistry::lock(context);
    group->group->info.set_layerno(number);
    if (group->layer)
        group->layer->info.set_layerno(number);
}

LayerOrGroupItem* OrvGLView::insertLayer(int key, int userId, int frameId, const QString& id,
                                         LayerOrGroupItem* parent, LayerOrGroupItem* below, bool select, bool record,
                                         bool countTransfer, int version, bool withMask, bool allowUndo)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return nullptr;
    int position = 0;
    QString anchorId;
    const bool belowLive = isLive(context, below);
    if (belowLive) {
        position = layers->indexInParent(below) + 1;
        anchorId = below->getId();
        if (!parent && below->parent)
            parent = below->parent;
    }

    NewLayerParams params;
    params.key = key;
    params.parent = parent;
    params.index = std::max(position, 0);
    params.id = id;
    params.joinGroups = version > 0;
    params.withMask = withMask;
    LayerOrGroupItem* item = layers->createLayer(params);
    if (!item || !item->isLayer()) {
        OrvLog("OrvGLView::insertLayer", __LINE__,
               QStringLiteral("insertLayer layerManager->insertLayer fail targetId=%1").arg(id));
        showToast(kLimitToast);
        return nullptr;
    }

    updateLayerStatistics();
    assignLayerNumber(key, item->layer);
    if (select)
        layers->setActiveItemById(key, item->getId());
    if (record) {
        notifyUpdateLayerList(true, false);
        const int count = layers->getLayerCount();
        if (ActionRecorders* rec = recorders())
            rec->addAddLayerAction(item, groupIdOf(parent), anchorId, key, userId, frameId, countTransfer, count == 1,
                                   version, allowUndo);
        if (count != 1)
            markModified();
    }
    collectVisibleLayerInfo(frameId);
    return item;
}

LayerOrGroupItem* OrvGLView::insertGroup(int key, int userId, int frameId, const QString& id,
                                         LayerOrGroupItem* parent, LayerOrGroupItem* below, bool select, bool record,
                                         bool countTransfer, int version, bool withMask)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return nullptr;
    const bool belowLive = isLive(context, below);
    if (belowLive && parent != below->parent)
        parent = below->parent;
    const QString anchorId = belowLive ? below->getId() : QString();

    ClipMaskInfos notes;
    if (record && belowLive && (below->isLayer() || version > 0))
        notes = noteStackOf(below, version);

    NewGroupParams params;
    params.key = key;
    params.parent = parent;
    params.index = belowLive ? std::max(layers->indexInParent(below) + 1, 0) : 0;
    params.id = id;
    params.joinClip = true;
    params.groupNormal = version > 0;
    params.withMask = withMask;
    LayerOrGroupItem* item = layers->createGroup(params);
    if (!item) {
        OrvLog("OrvGLView::insertGroup", __LINE__, QStringLiteral("insertGroup layerManager->insertGroup fail"));
        return nullptr;
    }

    assignGroupNumber(key, item);
    if (select) {
        layers->setActiveItem(key, item);
        if (record)
            notifyUpdateLayerList(true, false);
        renderCanvas(nullptr, key);
    }
    if (record) {
        completeNotes(layers, key, notes);
        if (ActionRecorders* rec = recorders())
            rec->addAddGroupAction(item->getLayerInfo(), groupIdOf(parent), anchorId, notes, key, userId, frameId,
                                   countTransfer, version);
        markModified();
    }
    collectVisibleLayerInfo(frameId);
    return item;
}

LayerOrGroupItem* OrvGLView::addLayer(int key, int userId, int frameId, const QString& id, bool countTransfer,
                                      int version, bool withMask, bool allowUndo)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return nullptr;
    if (!isReplayDraft()) {
        const float count = getLayerCount(key, true) + 1.f + (withMask ? 0.25f : 0.f);
        if (count >= float(maxLayerCount.load())) {
            OrvLog("OrvGLView::addLayer", __LINE__, QStringLiteral("addLayer fail count=%1").arg(double(count)));
            showLayerLimitRefusal();
            return nullptr;
        }
    }
    LayerOrGroupItem* parent = nullptr;
    LayerOrGroupItem* below = nullptr;
    LayerOrGroupItem* active = layers->getActiveItem(key);
    if (isLive(context, active)) {
        if (active->isGroup() && active->getIsExpanded()) {
            parent = active;
            below = active->children.isEmpty() ? nullptr : active->children.last();
        } else {
            parent = active->parent;
            below = active;
        }
    }
    return insertLayer(key, userId, frameId, id, parent, below, true, true, countTransfer, version, withMask,
                       allowUndo);
}

LayerOrGroupItem* OrvGLView::addGroup(int key, int userId, int frameId, const QString& id, bool countTransfer, bool,
                                      bool allowWithoutActive)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return nullptr;
    LayerOrGroupItem* active = layers->getActiveItem(key);
    if (!isLive(context, active))
        active = nullptr;
    if (!active && !allowWithoutActive) {
        OrvLog("OrvGLView::addGroup", __LINE__, QStringLiteral("addGroup fail activeItem %1").arg(0));
        return nullptr;
    }
    return insertGroup(key, userId, frameId, id, active ? active->parent : nullptr, active, true, true,
                       countTransfer, 1, false);
}

LayerOrGroupItem* OrvGLView::insertLayerByIds(int key, int userId, int frameId, const QString& id,
                                              const QString& parentId, const QString& belowId, bool select,
                                              bool record, bool countTransfer, int version, bool withMask)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return nullptr;
    LayerOrGroupItem* parent = nullptr;
    if (parentId.isEmpty()) {
        LayerOrGroupItem* anchor = belowId.isEmpty() ? nullptr : layers->getItemById(key, belowId, false);
        if (isLive(context, anchor) && anchor->parent)
            parent = anchor->parent;
    }
    if (!parent) {
        parent = parentId.isEmpty() ? nullptr : layers->getItemById(key, parentId, true);
        if (!isLive(context, parent))
            parent = layers->getRootItem(key);
    }
    LayerOrGroupItem* below = belowId.isEmpty() ? nullptr : layers->getItemById(key, belowId, false);
    return insertLayer(key, userId, frameId, id, parent, below, select, record, countTransfer, version, withMask,
                       true);
}

LayerOrGroupItem* OrvGLView::insertGroupByIds(int key, int userId, int frameId, const QString& id,
                                              LayerOrGroupItem* parent, const QString& belowId, bool select,
                                              bool record, bool countTransfer, int version, bool withMask)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return nullptr;
    LayerOrGroupItem* below = belowId.isEmpty() ? nullptr : layers->getItemById(key, belowId, false);
    return insertGroup(key, userId, frameId, id, parent, below, select, record, countTransfer, version, withMask);
}

LayerOrGroupItem* OrvGLView::insertLayerNextTo(int key, int userId, int frameId, const QString& id,
                                               LayerOrGroupItem* parent, const QString& belowId, bool select,
                                               bool record, bool countTransfer, int version, bool withMask)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return nullptr;
    LayerOrGroupItem* below = belowId.isEmpty() ? nullptr : layers->getItemById(key, belowId, false);
    return insertLayer(key, userId, frameId, id, parent, below, select, record, countTransfer, version, withMask,
                       true);
}

LayerOrGroupItem* OrvGLView::insertLayerAt(int key, int userId, int frameId, const QString& id,
                                           LayerOrGroupItem* parent, int position, bool select, bool record,
                                           bool countTransfer, int version, bool withMask, bool checkLimit)
{
    if (checkLimit && !isReplayDraft()) {
        const float count = getLayerCount(key, true) + 1.f + (withMask ? 0.25f : 0.f);
        if (count > float(maxLayerCount.load())) {
            showLayerLimitRefusal();
            return nullptr;
        }
    }
    LayerOrGroupItem* below = childBelowPosition(isLive(context, parent) ? parent : nullptr, position);
    return insertLayer(key, userId, frameId, id, parent, below, select, record, countTransfer, version, withMask,
                       true);
}

LayerOrGroupItem* OrvGLView::insertGroupAt(int key, int userId, int frameId, const QString& id,
                                           LayerOrGroupItem* parent, int position, bool select, bool record,
                                           bool countTransfer, bool withMask)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return nullptr;
    if (!parent && !orv::layers::isFrameRootId(id))
        parent = layers->getRootItem(key);
    LayerOrGroupItem* below = childBelowPosition(isLive(context, parent) ? parent : nullptr, position);
    return insertGroup(key, userId, frameId, id, parent, below, select, record, countTransfer, 1, withMask);
}
