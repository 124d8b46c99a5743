// Undo and redo of new layers, new groups and clipping changes.
#include "OrvGLView_undoStep.h"

#include "ActionKind.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerGroup.h"
#include "LayerItemRegistry.h"
#include "LayerOrGroupItem.h"

namespace orv::undo_step {
namespace {

// A layer takes lock, alpha lock, visibility and name; a group all but the
// alpha lock. Both records of a node get them.
void restoreProperties(OrvGLView& view, LayerOrGroupItem* item, const CanNotRedoInfos& props)
{
    LayerItemRegistry::Lock guard = LayerItemRegistry::lock(view.context);
    if (!item->isValid())
        return;
    if (item->group) {
        item->group->applyPropertyRecord(props);
        if (item->layer) {
            item->layer->info.set_islock(props.islock());
            item->layer->info.set_visible(props.visible());
            item->layer->info.set_name(props.name());
        }
    } else if (item->layer) {
        item->layer->applyPropertyRecord(props);
    }
}

LayerOrGroupItem* parentOf(Step& s, const std::string& parentId)
{
    return parentId.empty() ? nullptr : findItem(s, parentId);
}

void addLayer(Step& s, AddLayerAction record)
{
    OrvGLView& view = s.view;
    if (s.isUndo) {
        if (LayerOrGroupItem* item = findItem(s, record.layerid())) {
            *record.mutable_cannotredoinfos() = propertiesOf(item, true);
            rewriteAction(s, record);
            if (view.discardAnimPasteOf)
                view.discardAnimPasteOf(item->getId());
            view.deleteLayer(s.key, s.userId, s.frameId, nullptr, false, false, item, false, false, false, false,
                             record.ver());
        }
    } else {
        LayerOrGroupItem* item = view.insertLayerByIds(
            s.key, s.userId, s.frameId, QString::fromStdString(record.layerid()),
            QString::fromStdString(record.parentid()), QString::fromStdString(record.srclayerid()), true, false,
            false, record.ver(), false);
        if (item && item->isLayer() && record.has_cannotredoinfos())
            restoreProperties(view, item, record.cannotredoinfos());
    }
    view.notifyUpdateLayerList(false, false);
    s.treeChanged = true;
    view.collectVisibleLayerInfo(s.frameId);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销添加图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复添加图层"));
}

void addGroup(Step& s, AddGroupAction record)
{
    OrvGLView& view = s.view;
    if (s.isUndo) {
        LayerOrGroupItem* group = findItem(s, record.groupid());
        if (group && group->isGroup()) {
            *record.mutable_cannotredoinfos() = propertiesOf(group, false);
            rewriteAction(s, record);
            if (view.discardAnimPasteOf)
                view.discardAnimPasteOf(group->getId());
            view.deleteGroup(s.key, s.userId, s.frameId, group, nullptr, false, true, false, false, false,
                             record.ver());
            const ClipMaskInfos clips(record.clipmasklayerinfos().begin(), record.clipmasklayerinfos().end());
            view.applyClipRecords(s.key, clips, true, record.ver() > 0);
        }
    } else {
        LayerOrGroupItem* group = view.insertGroupByIds(
            s.key, s.userId, s.frameId, QString::fromStdString(record.groupid()), parentOf(s, record.parentid()),
            QString::fromStdString(record.srcid()), true, false, false, record.ver(), false);
        if (group && group->isGroup() && record.has_cannotredoinfos())
            restoreProperties(view, group, record.cannotredoinfos());
    }
    view.notifyUpdateLayerList(false, false);
    s.treeChanged = true;
    view.collectVisibleLayerInfo(s.frameId);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销添加图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复添加图层组"));
}

void clipMask(Step& s, const ClipMaskAction& record)
{
    s.view.layerClipMask(s.key, s.userId, s.frameId, nullptr, &record, s.isUndo, nullptr, false, false, false,
                         record.ver());
    s.view.notifyUpdateLayerList(false, false);
    s.view.collectVisibleLayerInfo(s.frameId);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销设置剪贴蒙版"), QT_TRANSLATE_NOOP("OrvTexts", "恢复设置剪贴蒙版"));
}

} // namespace

bool dispatchInsertEdits(Step& s, const google::protobuf::Any& edit)
{
    return handleEdit<AddLayerAction>(s, edit, addLayer) || handleEdit<AddGroupAction>(s, edit, addGroup)
        || handleEdit<ClipMaskAction>(s, edit, clipMask);
}

} // namespace orv::undo_step
