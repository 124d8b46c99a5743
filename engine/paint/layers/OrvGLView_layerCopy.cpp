// Copying a layer or a group with its subtree directly above the source,
// keeping the clipping stacks whole.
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

bool isStackMember(int type) { return type == LayerInfo::MASK_MIDDLE || type == LayerInfo::MASK_BOTTOM; }

// Sets the item's clipping, noting the change when changes is given.
void setClipNoting(LayerOrGroupItem* item, int groupId, int type, ClipMaskInfos* changes)
{
    if (changes) {
        ClipMaskAction_ClipMaskLayerInfo change;
        change.set_layerid(item->getId().toStdString());
        change.set_oldgroupid(item->getClipMaskGroupId());
        change.set_oldtype(LayerInfo::ClipMaskType(item->getClipMask()));
        change.set_newgroupid(groupId);
        change.set_newtype(LayerInfo::ClipMaskType(type));
        changes->append(change);
    }
    item->setClipMaskType(type);
    item->setClipMaskGroupId(groupId);
}

// The highest clipping group id in use on the key.
int highestClipGroupId(LayerManager& layers, int key, bool groupsToo)
{
    int highest = 0;
    for (LayerOrGroupItem* item : layers.getItems(key, true)) {
        if (item->isLayer() || (groupsToo && item->isGroup()))
            highest = std::max(highest, item->getClipMaskGroupId());
    }
    return highest;
}

bool idInUse(LayerManager& layers, int key, const QString& id)
{
    return !id.isEmpty() && layers.getItemById(key, id, true);
}

} // namespace

LayerOrGroupItem* OrvGLView::copyLayer(int key, int userId, int frameId, const QString& newId,
                                       LayerOrGroupItem* source, bool select, bool record, int version,
                                       bool countTransfer)
{
    const char* where = "OrvGLView::copyLayer";
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers || !LayerItemRegistry::isLayerOrGroupValid(context, source) || !source->isLayer() || !source->layer) {
        OrvLog(where, __LINE__, QStringLiteral("copyLayer srcItem=null fail"));
        return nullptr;
    }
    const int sourceIndex = layers->indexInParent(source);
    const bool withMask = source->layerHasMask();
    if (!isReplayDraft() && getLayerCount(key, true) + 1.0f + (withMask ? 0.25f : 0.0f) > float(maxLayerCount)) {
        showLayerLimitRefusal();
        OrvLog(where, __LINE__, QStringLiteral("copyLayer fail 图层数超限"));
        return nullptr;
    }
    // An id already in the tree would hand back that item, and the copy would overwrite it.
    LayerOrGroupItem* copy = idInUse(*layers, key, newId)
        ? nullptr
        : insertLayer(key, userId, frameId, newId, source->parent, source, true, false, countTransfer,
                      version > 1 ? 1 : 0, withMask, true);
    if (!copy || !copy->isLayer() || !copy->layer) {
        OrvLog(where, __LINE__, QStringLiteral("copyLayer fail insertLayer item %1").arg(copy ? 1 : 0));
        return nullptr;
    }
    LayerInfo info = source->getLayerInfo();
    info.set_id(copy->getId().toStdString());
    copy->setLayerInfo(info);
    assignLayerNumber(key, copy->layer);

    ClipMaskInfos changes;
    ClipMaskInfos* noted = record ? &changes : nullptr;
    const int type = source->getClipMask();
    const int groupId = source->getClipMaskGroupId();
    if (isStackMember(type)) {
        setClipNoting(copy, groupId, version < 1 ? LayerInfo::MASK_TOP : LayerInfo::MASK_MIDDLE, noted);
        if (version <= 0 && source->parent) {
            // The old rule: the copy tops the stack and frees what was clipped above it.
            const LayerOrGroupItem::ChildList siblings = source->parent->children;
            const int from = type == LayerInfo::MASK_BOTTOM ? sourceIndex : sourceIndex + 2;
            for (int i = std::max(0, from); i < siblings.size() && siblings[i]->getClipMaskGroupId() == groupId; ++i)
                setClipNoting(siblings[i], 0, LayerInfo::Mask_NONE, noted);
        }
    } else if (type == LayerInfo::MASK_TOP) {
        setClipNoting(source, groupId, LayerInfo::MASK_MIDDLE, noted);
        if (version > 0)
            setClipNoting(copy, groupId, LayerInfo::MASK_TOP, noted);
    }

    layers->copyLayerContent(source->layer, copy->layer, false);
    if (source->layerHasMask() && copy->layerHasMask())
        layers->copyLayerContent(source->layer, copy->layer, true);
    if (select) {
        layers->setActiveItemById(key, copy->getId());
        notifyUpdateLayerList(true, false);
    }
    if (record) {
        if (ActionRecorders* rec = recorders())
            rec->addCopyLayerAction(key, userId, frameId, copy, source->getId(), changes, version, countTransfer);
        markModified();
    }
    renderCanvas(nullptr, key);
    collectVisibleLayerInfo(frameId);
    return copy;
}

LayerOrGroupItem* OrvGLView::copyGroup(int key, int userId, int frameId, QMap<QString, QString>& idMap,
                                       LayerOrGroupItem* source, bool select, bool record, bool countTransfer,
                                       bool deletePartialCopy, int version)
{
    const char* where = "OrvGLView::copyGroup";
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers || !LayerItemRegistry::isLayerOrGroupValid(context, source)) {
        OrvLog(where, __LINE__, QStringLiteral("copyGroup activeItem invalid fail"));
        return nullptr;
    }
    bool success = false;
    LayerOrGroupItem* copy = copyGroup(key, userId, frameId, idMap, source, source->parent,
                                       source->getClipMaskGroupId(), layers->indexInParent(source) + 1, select,
                                       record, countTransfer, &success, version);
    if (success)
        return copy;
    if (deletePartialCopy && copy) {
        OrvLog(where, __LINE__,
               QStringLiteral("copyGroup fail delete group %1 %2").arg(copy->getId(), source->getId()));
        deleteGroup(key, userId, frameId, copy, nullptr, false, true, false, false, false, version);
    }
    return nullptr;
}

LayerOrGroupItem* OrvGLView::copyGroup(int key, int userId, int frameId, QMap<QString, QString>& idMap,
                                       LayerOrGroupItem* source, LayerOrGroupItem* parent, int clipGroupId,
                                       int position, bool select, bool record, bool countTransfer, bool* success,
                                       int version)
{
    const char* where = "OrvGLView::copyGroup";
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers || !LayerItemRegistry::isLayerOrGroupValid(context, source)) {
        OrvLog(where, __LINE__, QStringLiteral("copyGroup fail srcItem=null"));
        return nullptr;
    }
    if (!source->isGroup()) {
        OrvLog(where, __LINE__, QStringLiteral("copyGroup fail srcItem is not group"));
        return nullptr;
    }
    if (!isReplayDraft()) {
        const float count = getLayerCount(key, true) + layers->countLayerUnits(source);
        if (count > float(maxLayerCount)) {
            showLayerLimitRefusal();
            OrvLog(where, __LINE__, QStringLiteral("copyGroup fail count %1").arg(count));
            return nullptr;
        }
    }
    const QString copyId = idMap[source->getId()];
    if (!parent && !orv::layers::isFrameRootId(copyId))
        parent = layers->getRootItem(key);
    LayerOrGroupItem* below = nullptr;
    if (parent && position >= 1 && position <= parent->children.size())
        below = parent->children[position - 1];
    LayerOrGroupItem* copy = idInUse(*layers, key, copyId)
        ? nullptr
        : insertGroup(key, userId, frameId, copyId, parent, below, false, false, countTransfer, 1,
                      source->groupHasMask());
    if (!copy || !copy->isGroup()) {
        OrvLog(where, __LINE__, QStringLiteral("copyGroup insertGroup fail"));
        return nullptr;
    }
    if (source->groupHasMask() && copy->groupHasMask())
        layers->copyCanvas(source->getGroupMaskCanvas(), copy->getGroupMaskCanvas());

    ClipMaskInfos changes;
    ClipMaskInfos* noted = record ? &changes : nullptr;
    const int type = source->getClipMask();
    if (source->parent != parent) {
        copy->setClipMaskType(type);
    } else if (isStackMember(type)) {
        setClipNoting(copy, copy->getClipMaskGroupId(), LayerInfo::MASK_MIDDLE, noted);
    } else if (type == LayerInfo::MASK_TOP) {
        setClipNoting(source, source->getClipMaskGroupId(), LayerInfo::MASK_MIDDLE, noted);
        setClipNoting(copy, copy->getClipMaskGroupId(), LayerInfo::MASK_TOP, noted);
    }
    // One locked write of the record keeps host readers consistent.
    const LayerInfo from = source->getLayerInfo();
    LayerInfo own = copy->getLayerInfo();
    own.set_isexpanded(from.isexpanded());
    own.set_visible(from.visible());
    own.set_opacity(from.opacity());
    own.set_name(from.name());
    own.set_blendmodel(from.blendmodel());
    if (own.maskcreated())
        own.set_maskstopped(from.maskstopped());
    own.set_clipmaskgroupid(type != LayerInfo::Mask_NONE || version < 2 ? clipGroupId : 0);
    copy->setLayerInfo(own);
    // The noted clipping of the copy ends with the group id it was given.
    for (ClipMaskAction_ClipMaskLayerInfo& change : changes) {
        if (change.layerid() == copy->getId().toStdString())
            change.set_newgroupid(copy->getClipMaskGroupId());
    }

    int copied = 0;
    int stackId = -1;
    const LayerOrGroupItem::ChildList children = source->children;
    for (LayerOrGroupItem* child : children) {
        if (child->getClipMask() == LayerInfo::MASK_BOTTOM)
            stackId = std::max(stackId, highestClipGroupId(*layers, key, version > 0)) + 1;
        if (child->isGroup()) {
            bool childCopied = false;
            const int childClipId = version < 2 ? clipGroupId : stackId;
            LayerOrGroupItem* sub = copyGroup(key, userId, frameId, idMap, child, copy, childClipId, copied, false,
                                              false, false, &childCopied, version);
            if (!sub || !childCopied) {
                OrvLog(where, __LINE__,
                       QStringLiteral("copyGroup sub-copyGroup fail %1 %2 %3")
                           .arg(source->getId())
                           .arg(copied)
                           .arg(child->getId()));
                if (success)
                    *success = false;
                return copy;
            }
        } else if (child->isLayer() && child->layer) {
            LayerOrGroupItem* childBelow = nullptr;
            if (copied >= 1 && copied <= copy->children.size())
                childBelow = copy->children[copied - 1];
            else if (!copy->children.isEmpty())
                childBelow = copy->children.last();
            const QString childId = idMap[child->getId()];
            LayerOrGroupItem* layerCopy = idInUse(*layers, key, childId)
                ? nullptr
                : insertLayer(key, userId, frameId, childId, copy, childBelow, false, false, false, version,
                              child->layerHasMask(), true);
            if (!layerCopy || !layerCopy->isLayer() || !layerCopy->layer) {
                OrvLog(where, __LINE__,
                       QStringLiteral("copyGroup sub-insertLayer fail %1 %2").arg(source->getId()).arg(copied));
                if (success)
                    *success = false;
                return copy;
            }
            const LayerInfo from = child->getLayerInfo();
            LayerInfo own = layerCopy->getLayerInfo();
            own.set_blendmodel(from.blendmodel());
            own.set_visible(from.visible());
            own.set_opacity(from.opacity());
            own.set_islockalpha(from.islockalpha());
            own.set_islock(from.islock());
            own.set_clipmasktype(from.clipmasktype());
            own.set_clipmaskgroupid(from.clipmasktype() != LayerInfo::Mask_NONE ? stackId : 0);
            if (own.maskcreated())
                own.set_maskstopped(from.maskstopped());
            layerCopy->setLayerInfo(own);
            layerCopy->layer->setMaskEditing(child->layer->isMaskEditing());
            assignLayerNumber(key, layerCopy->layer);
            layers->copyLayerContent(child->layer, layerCopy->layer, false);
            if (child->layerHasMask() && layerCopy->layerHasMask()) {
                layers->copyLayerContent(child->layer, layerCopy->layer, true);
            }
        } else {
            continue;
        }
        ++copied;
    }

    if (record) {
        const QList<LayerOrGroupItem*> sources = layers->getItemsFromItem(source);
        const QList<LayerOrGroupItem*> copies = layers->getItemsFromItem(copy);
        QList<CopyLayerAction> pairs;
        for (int i = 0; i < sources.size() && i < copies.size(); ++i) {
            CopyLayerAction pair;
            pair.set_layerid(copies[i]->getId().toStdString());
            pair.set_srclayerid(sources[i]->getId().toStdString());
            pairs.append(pair);
        }
        if (ActionRecorders* rec = recorders())
            rec->addCopyGroupAction(key, userId, frameId, copy->getId(), source->getId(), pairs, changes,
                                    countTransfer, version);
        markModified();
    }
    if (select) {
        layers->setActiveItem(key, copy);
        notifyUpdateLayerList(true, false);
    }
    renderCanvas(nullptr, key);
    collectVisibleLayerInfo(frameId);
    if (success)
        *success = true;
    return copy;
}
