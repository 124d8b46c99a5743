// Clipping masks: switching clipping on or off for one item on the user's
// request, and applying recorded clipping changes for undo, redo and replay.
#include "OrvGLView.h"

#include "ActionManager.h"
#include "ActionRecorders.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "PaintContext.h"
#include "common/OrvLog.h"

#include <algorithm>

namespace {

constexpr const char* kClipMaskWhere = "OrvGLView::layerClipMask";

// Clipping changes of one user request, applied as they are noted.
class ClipChanges {
public:
    void set(LayerOrGroupItem* item, int groupId, int type)
    {
        ClipMaskAction_ClipMaskLayerInfo change;
        change.set_layerid(item->getId().toStdString());
        change.set_oldgroupid(item->getClipMaskGroupId());
        change.set_oldtype(LayerInfo::ClipMaskType(item->getClipMask()));
        change.set_newgroupid(groupId);
        change.set_newtype(LayerInfo::ClipMaskType(type));
        records.append(change);
        item->setClipMaskType(type);
        item->setClipMaskGroupId(groupId);
    }

    ClipMaskInfos records;
};

// One above the highest clipping group id of the key's items; groups count
// from version 1 on.
int newClipGroupId(LayerManager* layers, int key, int version)
{
    int highest = 0;
    for (LayerOrGroupItem* item : layers->getItems(key, true)) {
        if (version < 1 && !item->isLayer())
            continue;
        highest = std::max(highest, item->getClipMaskGroupId());
    }
    return std::max(highest + 1, 1);
}

// X and the siblings directly above it in X's clipping group; a group ends
// the walk below version 1. An unclipped X walks alone.
LayerOrGroupItem::ChildList stackFrom(const LayerOrGroupItem::ChildList& siblings, int index, int version)
{
    LayerOrGroupItem::ChildList out;
    LayerOrGroupItem* first = siblings.at(index);
    out.append(first);
    const int groupId = first->getClipMaskGroupId();
    if (groupId == 0)
        return out;
    for (int j = index + 1; j < siblings.size(); ++j) {
        LayerOrGroupItem* sibling = siblings.at(j);
        if (sibling->getClipMaskGroupId() != groupId || (version < 1 && !sibling->isLayer()))
            break;
        out.append(sibling);
    }
    return out;
}

void clipOn(ClipChanges& c, LayerManager* layers, int key, int version, LayerOrGroupItem* below,
            const LayerOrGroupItem::ChildList& siblings, int index)
{
    LayerOrGroupItem* item = siblings.at(index);
    const int d = below->getClipMask();
    const int a = item->getClipMask();
    const int gx = item->getClipMaskGroupId();
    const int gb = below->getClipMaskGroupId();
    if (d == LayerInfo::Mask_NONE && a == LayerInfo::Mask_NONE) {
        const int n = newClipGroupId(layers, key, version);
        c.set(below, n, LayerInfo::MASK_BOTTOM);
        c.set(item, n, LayerInfo::MASK_TOP);
    } else if (d == LayerInfo::Mask_NONE && a == LayerInfo::MASK_BOTTOM) {
        c.set(below, gx, LayerInfo::MASK_BOTTOM);
        c.set(item, gx, LayerInfo::MASK_MIDDLE);
    } else if (d == LayerInfo::MASK_TOP && a == LayerInfo::Mask_NONE) {
        c.set(below, gb, LayerInfo::MASK_MIDDLE);
        c.set(item, gb, LayerInfo::MASK_TOP);
    } else if (d == LayerInfo::MASK_TOP && a == LayerInfo::MASK_BOTTOM) {
        for (LayerOrGroupItem* member : stackFrom(siblings, index, version)) {
            const bool top = member->getClipMask() == LayerInfo::MASK_TOP;
            c.set(member, gb, top ? LayerInfo::MASK_TOP : LayerInfo::MASK_MIDDLE);
        }
        c.set(below, gb, LayerInfo::MASK_MIDDLE);
    }
}

void clipOff(ClipChanges& c, int version, LayerOrGroupItem* below, const LayerOrGroupItem::ChildList& siblings,
             int index)
{
    for (LayerOrGroupItem* member : stackFrom(siblings, index, version))
        c.set(member, 0, LayerInfo::Mask_NONE);
    if (below->getClipMask() == LayerInfo::MASK_BOTTOM)
        c.set(below, 0, LayerInfo::Mask_NONE);
    else if (below->getClipMask() == LayerInfo::MASK_MIDDLE)
        c.set(below, below->getClipMaskGroupId(), LayerInfo::MASK_TOP);
}

} // namespace

bool OrvGLView::layerClipMask(int key, int userId, int frameId, const google::protobuf::Any* packed,
                              const ClipMaskAction* clip, bool undo, LayerOrGroupItem* item, bool set, bool record,
                              bool countTransfer, int version)
{
    LayerManager* layers = context ? context->layerManager : nullptr;
    if (!layers)
        return false;

    if (clip) {
        QStringList named;
        for (const ClipMaskAction_ClipMaskLayerInfo& r : clip->clipmasklayerinfos()) {
            LayerOrGroupItem* target = layers->getItemById(key, QString::fromStdString(r.layerid()), false);
            if (!target || !LayerItemRegistry::isLayerOrGroupValid(context, target))
                continue;
            target->setClipMaskType(undo ? r.oldtype() : r.newtype());
            target->setClipMaskGroupId(undo ? r.oldgroupid() : r.newgroupid());
            named.append(target->getId());
        }
        if (record) {
            if (packed && context->actionManager)
                context->actionManager->addAction(key, packed, nullptr, countTransfer);
            markModified();
            if (timelineFramesChanged)
                timelineFramesChanged();
        }
        if (legacyFramesOfItemsChanged)
            legacyFramesOfItemsChanged(named);
        notifyUpdateLayerList(false, false);
        renderCanvas(nullptr, key);
        return true;
    }

    if (!item || !LayerItemRegistry::isLayerOrGroupValid(context, item) || !item->parent) {
        OrvLog(kClipMaskWhere, __LINE__, QStringLiteral("layerClipMask fail no_item"));
        return false;
    }
    const LayerOrGroupItem::ChildList siblings = item->parent->children;
    const int index = siblings.indexOf(item);
    LayerOrGroupItem* below = index > 0 ? siblings.at(index - 1) : nullptr;
    if (!below || (below->isGroup() && version < 1)) {
        showToast(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "第一个图层不能设置剪贴蒙版")));
        OrvLog(kClipMaskWhere, __LINE__, QStringLiteral("layerClipMask fail first_layer_cant_set_clipmask"));
        return false;
    }

    ClipChanges changes;
    if (set)
        clipOn(changes, layers, key, version, below, siblings, index);
    else
        clipOff(changes, version, below, siblings, index);

    if (record) {
        if (ActionRecorders* rec = recorders())
            rec->addClipMaskAction(key, userId, frameId, changes.records, countTransfer, version);
        markModified();
        if (timelineFramesChanged)
            timelineFramesChanged();
    }
    if (legacyFramesOfItemsChanged) {
        QStringList named;
        for (const ClipMaskAction_ClipMaskLayerInfo& r : changes.records)
            named.append(QString::fromStdString(r.layerid()));
        legacyFramesOfItemsChanged(named);
    }
    notifyUpdateLayerList(false, false);
    renderCanvas(nullptr, key);
    return true;
}
