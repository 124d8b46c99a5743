// Undo and redo of the mask edits of layers and groups. The steps run the
// view's own mask operations without recording; the pixel data of a clear,
// a deletion or a bake comes back from the step's files.
#include "GeometryHelpers.h"
#include "OrvGLView_undoStep.h"

#include "AutoSaveManager.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "UndoDataPixels.h"

namespace orv::undo_step {
namespace {

// Whether the named file fills the rect of the canvas (empty: all of it).
bool fits(Step& s, OrvCanvas* canvas, const QString& name, const OrvRect& rect)
{
    if (!canvas || !s.saver())
        return false;
    const AutoSaveManager::PaintData data = s.saver()->getPaintData(orv::undo::undoDataPath(*s.saver(), name));
    return data.ok && data.bytes.size() == canvas->getDataSize(areaOrWhole(rect));
}

void addMask(Step& s, const AddLayerMaskAction& r)
{
    const QString id = QString::fromStdString(r.srcitemid());
    if (findItem(s, r.srcitemid())) {
        if (s.isUndo)
            s.view.deleteLayerMask(s.key, s.userId, s.frameId, id, 0, false);
        else
            s.view.addLayerMask(s.key, false, id, s.userId, s.frameId, 0, false, false);
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销添加图层蒙版"), QT_TRANSLATE_NOOP("OrvTexts", "恢复添加图层蒙版"));
}

void deleteMask(Step& s, const DeleteLayerMaskAction& r)
{
    const QString id = QString::fromStdString(r.srclayerid());
    LayerOrGroupItem* item = findItem(s, r.srclayerid());
    if (item && !s.isUndo) {
        s.view.deleteLayerMask(s.key, s.userId, s.frameId, id, 0, false);
    } else if (item && !item->hasMask()) {
        s.view.addLayerMask(s.key, false, id, s.userId, s.frameId, 0, false, false);
        const Plane p = planeOf(item, true);
        if (!fits(s, p.canvas, s.fragment.getDataFileName(), s.fragment.rect)) {
            s.view.deleteLayerMask(s.key, s.userId, s.frameId, id, 0, false);
            s.fail(QStringLiteral("step %1: mask data missing or damaged").arg(s.fragment.number));
            return;
        }
        if (!loadInto(s, p, s.fragment.getDataFileName(), s.area(), s.fragment.preBoundRect)) {
            s.view.deleteLayerMask(s.key, s.userId, s.frameId, id, 0, false);
            return;
        }
        s.view.setLayerMaskOpened(s.key, s.userId, s.frameId, id, r.maskstopped(), 0, false);
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销删除图层蒙版"), QT_TRANSLATE_NOOP("OrvTexts", "恢复删除图层蒙版"));
}

void stopMask(Step& s, const StopLayerMaskAction& r)
{
    if (findItem(s, r.srclayerid()))
        s.view.setLayerMaskOpened(s.key, s.userId, s.frameId, QString::fromStdString(r.srclayerid()),
                                  s.isUndo ? !r.stopped() : r.stopped(), 0, false);
    if (r.stopped())
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销停用图层蒙版"), QT_TRANSLATE_NOOP("OrvTexts", "恢复停用图层蒙版"));
    else
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销启用图层蒙版"), QT_TRANSLATE_NOOP("OrvTexts", "恢复启用图层蒙版"));
}

void combineMask(Step& s, const CombineLayerMaskAction& r)
{
    const QString id = QString::fromStdString(r.srclayerid());
    LayerOrGroupItem* item = findItem(s, r.srclayerid());
    Layer* layer = item && item->isLayer() ? item->layer : nullptr;
    if (layer && !s.isUndo) {
        s.view.applyLayerMaskToLayer(s.key, s.userId, s.frameId, id, 0, false);
    } else if (layer && !layer->hasMask()) {
        const QStringList names = s.fragment.getPreDataFileNames();
        const std::vector<OrvRect>& rects = s.fragment.preBoundRectList;
        if (names.size() < 2 || rects.size() < 2) {
            s.fail(QStringLiteral("step %1: bake data incomplete").arg(s.fragment.number));
            return;
        }
        s.view.addLayerMask(s.key, false, id, s.userId, s.frameId, 0, false, false);
        const Plane pixels = planeOf(item, false);
        const Plane mask = planeOf(item, true);
        if (!fits(s, pixels.canvas, names[0], rects[0]) || !fits(s, mask.canvas, names[1], rects[1])) {
            s.view.deleteLayerMask(s.key, s.userId, s.frameId, id, 0, false);
            s.fail(QStringLiteral("step %1: bake data missing or damaged").arg(s.fragment.number));
            return;
        }
        if (!loadInto(s, pixels, names[0], areaOrWhole(rects[0]), rects[0])
            || !loadInto(s, mask, names[1], areaOrWhole(rects[1]), rects[1]))
            return;
        s.view.setLayerMaskOpened(s.key, s.userId, s.frameId, id, r.maskstopped(), 0, false);
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销应用图层蒙版"), QT_TRANSLATE_NOOP("OrvTexts", "恢复应用图层蒙版"));
}

void reverseMask(Step& s, const ReverseLayerMaskAction& r)
{
    if (findItem(s, r.srcitemid()))
        s.view.reverseLayerMask(s.key, s.userId, s.frameId, QString::fromStdString(r.srcitemid()), 0, false);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销反相图层蒙版"), QT_TRANSLATE_NOOP("OrvTexts", "恢复反相图层蒙版"));
}

void clearMask(Step& s, const ClearLayerMaskAction& r)
{
    const QString id = QString::fromStdString(r.srcitemid());
    LayerOrGroupItem* item = findItem(s, r.srcitemid());
    if (item && item->hasMask()) {
        if (s.isUndo) {
            const Plane p = planeOf(item, true);
            if (!fits(s, p.canvas, s.fragment.getDataFileName(), s.fragment.rect)) {
                s.fail(QStringLiteral("step %1: mask data missing or damaged").arg(s.fragment.number));
                return;
            }
            if (!loadInto(s, p, s.fragment.getDataFileName(), s.area(), s.fragment.preBoundRect))
                return;
            s.view.notifyUpdateLayer(item, true, 0);
            s.view.renderCanvas(s.area(), s.key);
        } else {
            s.view.clearLayerMask(s.key, s.userId, s.frameId, id, 0, false);
        }
    }
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销清除蒙版"), QT_TRANSLATE_NOOP("OrvTexts", "恢复清除蒙版"));
}

} // namespace

bool dispatchLayerMaskEdits(Step& s, const google::protobuf::Any& edit)
{
    const bool handled = handleEdit<AddLayerMaskAction>(s, edit, addMask)
        || handleEdit<DeleteLayerMaskAction>(s, edit, deleteMask)
        || handleEdit<StopLayerMaskAction>(s, edit, stopMask)
        || handleEdit<CombineLayerMaskAction>(s, edit, combineMask)
        || handleEdit<ReverseLayerMaskAction>(s, edit, reverseMask)
        || handleEdit<ClearLayerMaskAction>(s, edit, clearMask);
    if (handled && !s.failed)
        s.view.collectVisibleLayerInfo(s.frameId);
    return handled;
}

} // namespace orv::undo_step
