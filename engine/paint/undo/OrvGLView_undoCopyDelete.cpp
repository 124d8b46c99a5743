// Undo and redo of copying and deleting layers and groups. Undo of a copy
// deletes the copy; undo of a deletion rebuilds the items from their stored
// records and refills their planes from the step's pre-edit files.
#include "OrvGLView_undoStep.h"

#include "ActionKind.h"
#include "AutoSaveManager.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "UndoDataPixels.h"

#include <vector>

namespace orv::undo_step {
namespace {

void failNotice(Step& s, const char* undoText, const char* redoText)
{
    s.view.showUndoRedoNotice(s.key, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "%1失败！")).arg(QString::fromUtf8(s.isUndo ? undoText : redoText)),
                              s.flags.replaying);
}

template <class Repeated>
ClipMaskInfos clipsOf(const Repeated& records)
{
    ClipMaskInfos out;
    for (const ClipMaskAction_ClipMaskLayerInfo& r : records)
        out.append(r);
    return out;
}

void applyProperties(LayerOrGroupItem* item, const CanNotRedoInfos& p)
{
    LayerInfo info = item->getLayerInfo();
    info.set_islock(p.islock());
    info.set_visible(p.visible());
    info.set_name(p.name());
    if (item->isLayer())
        info.set_islockalpha(p.islockalpha());
    item->setLayerInfo(info);
}

LayerInfo withoutChildren(const LayerInfo& record)
{
    LayerInfo out(record);
    out.clear_children();
    return out;
}

// One plane of a re-created item and the pre-edit file that refills it.
struct Refill {
    Plane plane;
    QString name;
    OrvRect content;
};

// Collects the planes of re-created items in the order their files were
// written: a group's mask; a layer's pixels, then its mask.
class Refills {
public:
    explicit Refills(Step& s) : m_s(s), m_names(s.fragment.getPreDataFileNames()) {}

    void add(LayerOrGroupItem* item, const LayerInfo& record)
    {
        if (record.isgroup()) {
            if (record.maskcreated())
                take(planeOf(item, true));
            return;
        }
        take(planeOf(item, false));
        if (record.maskcreated())
            take(planeOf(item, true));
    }

    // Checks every plane before any is touched, then loads them all.
    bool apply()
    {
        AutoSaveManager* saver = m_s.saver();
        for (const Refill& r : m_list) {
            if (!r.plane.canvas || r.name.isEmpty()) {
                m_s.fail(QStringLiteral("step %1: a re-created item lacks a plane or its data")
                             .arg(m_s.fragment.number));
                return false;
            }
            const OrvRect area = OrvGLView::deletedPlaneArea(r.content, *r.plane.canvas);
            if (area.isEmpty())
                continue;
            const bool fits = saver && [&] {
                const AutoSaveManager::PaintData data = saver->getPaintData(orv::undo::undoDataPath(*saver, r.name));
                return data.ok && data.bytes.size() == r.plane.canvas->getDataSize(&area);
            }();
            if (!fits) {
                m_s.fail(QStringLiteral("step %1: data %2 missing or damaged").arg(m_s.fragment.number).arg(r.name));
                return false;
            }
        }
        for (const Refill& r : m_list) {
            const OrvRect area = OrvGLView::deletedPlaneArea(r.content, *r.plane.canvas);
            if (area.isEmpty())
                r.plane.setContent(r.content);
            else if (!loadInto(m_s, r.plane, r.name, &area, r.content))
                return false;
        }
        return true;
    }

private:
    void take(const Plane& plane)
    {
        const size_t w = m_list.size();
        const bool known = int(w) < m_names.size() && w < m_s.fragment.preBoundRectList.size();
        m_list.push_back({plane, known ? m_names[int(w)] : QString(),
                          known ? m_s.fragment.preBoundRectList[w] : OrvRect()});
    }

    Step& m_s;
    QStringList m_names;
    std::vector<Refill> m_list;
};

// Takes re-created items out again after a failed refill, so the step leaves
// the tree as it found it.
void removeCreated(Step& s, const QList<LayerOrGroupItem*>& created)
{
    for (int i = created.size() - 1; i >= 0; --i) {
        LayerOrGroupItem* item = created[i];
        if (!item->isValid() || created.contains(item->parent))
            continue;
        if (item->isGroup())
            s.view.deleteGroup(s.key, s.userId, s.frameId, item, nullptr, false, false, false, false, false, 1);
        else
            s.view.deleteLayer(s.key, s.userId, s.frameId, nullptr, false, false, item, false, false, false, false, 1);
    }
}

void copyLayer(Step& s, CopyLayerAction& r)
{
    if (s.isUndo) {
        if (LayerOrGroupItem* copy = findItem(s, r.layerid())) {
            *r.mutable_cannotredoinfos() = propertiesOf(copy, true);
            rewriteAction(s, r);
            const ClipMaskInfos clips = clipsOf(r.clipmasklayerinfos());
            s.view.deleteLayer(s.key, s.userId, s.frameId, &clips, false, true, copy, false, false, false, false,
                               r.ver());
            s.view.notifyUpdateLayerList(false, false);
        }
    } else if (LayerOrGroupItem* source = findItem(s, r.srclayerid())) {
        LayerOrGroupItem* copy = s.view.copyLayer(s.key, s.userId, s.frameId, QString::fromStdString(r.layerid()),
                                                  source, true, false, 1, false);
        if (!copy) {
            failNotice(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销复制图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制图层"));
            s.fail(QStringLiteral("step %1: the layer could not be copied again").arg(s.fragment.number));
            return;
        }
        if (r.has_cannotredoinfos())
            applyProperties(copy, r.cannotredoinfos());
        s.view.notifyUpdateLayerList(false, false);
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销复制图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制图层"));
}

void undoCopyGroup(Step& s, CopyGroupAction& r)
{
    LayerOrGroupItem* copy = findItem(s, r.groupid());
    if (copy && copy->isGroup()) {
        *r.mutable_cannotredoinfos() = propertiesOf(copy, true);
        for (CopyLayerAction& member : *r.mutable_subitemcopyaction()) {
            if (LayerOrGroupItem* item = findItem(s, member.layerid()))
                *member.mutable_cannotredoinfos() = propertiesOf(item, true);
        }
        rewriteAction(s, r);
        const ClipMaskInfos clips = clipsOf(r.clipmasklayerinfos());
        s.view.deleteGroup(s.key, s.userId, s.frameId, copy, &clips, true, false, false, false, false, r.ver());
        s.view.notifyUpdateLayerList(false, false);
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销复制图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制图层组"));
}

void redoCopyGroup(Step& s, const CopyGroupAction& r)
{
    LayerOrGroupItem* source = findItem(s, r.srcgroupid());
    if (!source)
        return;
    for (LayerOrGroupItem* child : source->children)
        child->setParent(source);
    QMap<QString, QString> ids;
    ids.insert(QString::fromStdString(r.srcgroupid()), QString::fromStdString(r.groupid()));
    QMap<QString, CanNotRedoInfos> properties;
    for (const CopyLayerAction& member : r.subitemcopyaction()) {
        ids.insert(QString::fromStdString(member.srclayerid()), QString::fromStdString(member.layerid()));
        if (member.has_cannotredoinfos())
            properties.insert(QString::fromStdString(member.layerid()), member.cannotredoinfos());
    }
    bool complete = false;
    LayerOrGroupItem* copy = s.view.copyGroup(s.key, s.userId, s.frameId, ids, source, source->parent,
                                              source->getClipMaskGroupId(), s.layers()->indexInParent(source) + 1,
                                              true, false, false, &complete, r.ver());
    if (!copy || !complete) {
        if (copy)
            s.view.deleteGroup(s.key, s.userId, s.frameId, copy, nullptr, false, false, false, false, false, r.ver());
        failNotice(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销复制图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制图层组"));
        s.fail(QStringLiteral("step %1: the group could not be copied again").arg(s.fragment.number));
        return;
    }
    if (r.has_cannotredoinfos())
        applyProperties(copy, r.cannotredoinfos());
    for (LayerOrGroupItem* item : s.layers()->getItemsFromItem(copy)) {
        const auto found = properties.constFind(item->getId());
        if (found != properties.constEnd())
            applyProperties(item, *found);
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销复制图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制图层组"));
}

void undoDeleteLayer(Step& s, const DeleteLayerAction& r)
{
    const LayerInfo& info = r.layerinfo();
    LayerOrGroupItem* item = nullptr;
    if (!findItem(s, r.layerid())) {
        item = s.view.insertLayerNextTo(s.key, s.userId, s.frameId, QString::fromStdString(r.layerid()),
                                        findItem(s, r.parentid()), QString::fromStdString(r.srclayerid()), true,
                                        false, false, r.ver(), info.maskcreated());
    }
    if (!item || !item->isLayer() || !item->layer) {
        failNotice(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除图层"));
        s.fail(QStringLiteral("step %1: the layer could not be re-created").arg(s.fragment.number));
        return;
    }
    item->setLayerInfo(info);
    Refills refills(s);
    refills.add(item, info);
    if (!refills.apply()) {
        removeCreated(s, {item});
        failNotice(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除图层"));
        return;
    }
    s.view.applyClipRecords(s.key, clipsOf(r.clipmasklayerinfos()), true, r.ver() > 0);
    s.view.notifyUpdateLayerList(false, false);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销删除图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除图层"));
}

// The stored subtree under parent, parents before children, each appended.
bool rebuildChildren(Step& s, LayerOrGroupItem* parent, const LayerInfo& record, int ver, Refills& refills,
                     QList<LayerOrGroupItem*>& created)
{
    for (const LayerInfo& child : record.children()) {
        const QString id = QString::fromStdString(child.id());
        const int position = int(parent->children.size());
        LayerOrGroupItem* item = child.isgroup()
            ? s.view.insertGroupAt(s.key, s.userId, s.frameId, id, parent, position, false, false, false,
                                   child.maskcreated())
            : s.view.insertLayerAt(s.key, s.userId, s.frameId, id, parent, position, false, false, false, ver,
                                   child.maskcreated(), false);
        if (!item || item->isGroup() != child.isgroup() || created.contains(item))
            return false;
        created.append(item);
        item->setLayerInfo(withoutChildren(child));
        refills.add(item, child);
        if (child.isgroup() && !rebuildChildren(s, item, child, ver, refills, created))
            return false;
    }
    return true;
}

void undoDeleteGroup(Step& s, const DeleteLayerAction& r)
{
    const LayerInfo& info = r.layerinfo();
    LayerOrGroupItem* group = nullptr;
    if (!findItem(s, info.id())) {
        group = s.view.insertGroupByIds(s.key, s.userId, s.frameId, QString::fromStdString(info.id()),
                                        findItem(s, r.parentid()), QString::fromStdString(r.srclayerid()), false,
                                        false, false, r.ver(), info.maskcreated());
    }
    if (!group || !group->isGroup()) {
        failNotice(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除图层组"));
        s.fail(QStringLiteral("step %1: the group could not be re-created").arg(s.fragment.number));
        return;
    }
    group->setLayerInfo(withoutChildren(info));
    Refills refills(s);
    refills.add(group, info);
    QList<LayerOrGroupItem*> created{group};
    if (!rebuildChildren(s, group, info, r.ver(), refills, created) || !refills.apply()) {
        removeCreated(s, created);
        failNotice(s, QT_TRANSLATE_NOOP("OrvTexts", "撤销删除图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除图层组"));
        if (!s.failed)
            s.fail(QStringLiteral("step %1: the group's subtree could not be re-created").arg(s.fragment.number));
        return;
    }
    s.view.applyClipRecords(s.key, clipsOf(r.clipmasklayerinfos()), true, true);
    s.view.notifyUpdateLayerList(false, false);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销删除图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除图层组"));
}

void redoDeleteLayer(Step& s, DeleteLayerAction& r)
{
    const ClipMaskInfos clips = clipsOf(r.clipmasklayerinfos());
    LayerOrGroupItem* item = findItem(s, r.layerid());
    if (!r.layerinfo().isgroup()) {
        if (item && item->isLayer() && item->layer) {
            const LayerInfo now = item->getLayerInfo();
            LayerInfo* kept = r.mutable_layerinfo();
            // The raw name: an empty one keeps following the layer's number.
            kept->set_name(now.name());
            kept->set_islock(now.islock());
            kept->set_visible(now.visible());
            kept->set_islockalpha(now.islockalpha());
            rewriteAction(s, r);
            s.view.deleteLayer(s.key, s.userId, s.frameId, &clips, false, false, item, false, false, false, false,
                               r.ver());
            s.view.notifyUpdateLayerList(false, false);
        }
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销删除图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除图层"));
        return;
    }
    if (item && item->isGroup()) {
        for (LayerOrGroupItem* child : item->children)
            child->setParent(item);
        s.view.deleteGroup(s.key, s.userId, s.frameId, item, &clips, false, true, false, false, false, r.ver());
        s.view.notifyUpdateLayerList(false, false);
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销删除图层组"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除图层组"));
}

const LayerInfo* deletedRecord(const DeleteItemsAction& r, const std::string& id)
{
    for (const LayerInfo& record : r.deleteditems()) {
        if (record.id() == id)
            return &record;
    }
    return nullptr;
}

void undoDeleteItems(Step& s, const DeleteItemsAction& r)
{
    QList<LayerOrGroupItem*> created;
    bool made = true;
    for (const GroupAndSubs& entry : r.groupandsubs()) {
        QString below;
        const QString parentId = QString::fromStdString(entry.groupid());
        for (const std::string& sub : entry.subid()) {
            const QString id = QString::fromStdString(sub);
            const LayerInfo* record = deletedRecord(r, sub);
            if (record && made) {
                LayerOrGroupItem* item = nullptr;
                if (!findItem(s, sub)) {
                    item = record->isgroup()
                        ? s.view.insertGroupByIds(s.key, s.userId, s.frameId, id,
                                                  parentId.isEmpty() ? nullptr : findItem(s, entry.groupid()), below,
                                                  false, false, s.flags.countTransfer, r.ver(), record->maskcreated())
                        : s.view.insertLayerByIds(s.key, s.userId, s.frameId, id, parentId, below, false, false,
                                                  s.flags.countTransfer, r.ver(), record->maskcreated());
                }
                if (item && item->isGroup() == record->isgroup()) {
                    created.append(item);
                    item->setLayerInfo(withoutChildren(*record));
                } else {
                    made = false;
                }
            }
            // Kept siblings anchor the next one too, so every member returns to its place.
            below = id;
        }
    }
    Refills refills(s);
    if (made) {
        for (const LayerInfo& record : r.deleteditems()) {
            LayerOrGroupItem* item = findItem(s, record.id());
            if (!item || !created.contains(item)) {
                made = false;
                break;
            }
            refills.add(item, record);
        }
    }
    if (!made || !refills.apply()) {
        removeCreated(s, created);
        if (!s.failed)
            s.fail(QStringLiteral("step %1: the deleted items could not be re-created").arg(s.fragment.number));
        return;
    }
    s.view.applyClipRecords(s.key, clipsOf(r.clipmasklayerinfo()), true, r.ver() > 0);
    // Redo deletes with the first selected item active; undo gives it back.
    if (r.selectedids_size() > 0) {
        if (LayerOrGroupItem* first = findItem(s, r.selectedids(0)))
            s.layers()->setActiveItem(s.key, first);
    }
    s.view.notifyUpdateLayerList(false, false);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销删除选中图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除选中图层"));
}

void redoDeleteItems(Step& s, DeleteItemsAction& r)
{
    QList<LayerOrGroupItem*> items;
    for (const std::string& id : r.selectedids()) {
        if (LayerOrGroupItem* item = findItem(s, id))
            items.append(item);
    }
    for (LayerInfo& record : *r.mutable_deleteditems()) {
        if (LayerOrGroupItem* item = findItem(s, record.id()))
            record = withoutChildren(item->getLayerInfo());
    }
    rewriteAction(s, r);
    if (!items.isEmpty())
        s.layers()->setActiveItem(s.key, items.first());
    s.view.deleteMultiItems(s.key, s.userId, s.frameId, items, false, s.flags.countTransfer, false, r.ver());
    s.view.notifyUpdateLayerList(false, false);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销删除选中图层"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除选中图层"));
}

} // namespace

bool dispatchCopyDeleteEdits(Step& s, const google::protobuf::Any& edit)
{
    if (edit.Is<CopyLayerAction>()) {
        CopyLayerAction r;
        if (unpackEdit(s, edit, r))
            copyLayer(s, r);
    } else if (edit.Is<CopyGroupAction>()) {
        CopyGroupAction r;
        if (unpackEdit(s, edit, r))
            s.isUndo ? undoCopyGroup(s, r) : redoCopyGroup(s, r);
    } else if (edit.Is<DeleteLayerAction>()) {
        DeleteLayerAction r;
        if (unpackEdit(s, edit, r)) {
            if (!s.isUndo)
                redoDeleteLayer(s, r);
            else if (r.layerinfo().isgroup())
                undoDeleteGroup(s, r);
            else
                undoDeleteLayer(s, r);
        }
    } else if (edit.Is<DeleteItemsAction>()) {
        DeleteItemsAction r;
        if (unpackEdit(s, edit, r))
            s.isUndo ? undoDeleteItems(s, r) : redoDeleteItems(s, r);
    } else {
        return false;
    }
    if (!s.failed) {
        s.treeChanged = true;
        s.view.collectVisibleLayerInfo(s.frameId);
    }
    return true;
}

} // namespace orv::undo_step
