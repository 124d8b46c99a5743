// Undo and redo of selection edits and committed transforms, reached from
// the undo dispatch: the pixels come back from the step's data files, and a
// selection's bounding rectangle follows its mask.
#include "OrvGLView_undoStep.h"

#include "ActionFragment.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "UndoDataPixels.h"
#include "RenderAssist.h"
#include "common/OrvConstants.h"

#include <string>
#include <vector>

namespace orv::undo_step {

namespace {

Plane selectionPlane(Step& s)
{
    RenderAssist* assist = s.view.getRenderAssist(s.key);
    if (!assist->selectionLayer || !assist->selectionCanvas) {
        s.fail(QStringLiteral("step %1: the key has no selection mask").arg(s.fragment.number));
        return {};
    }
    return {assist->selectionCanvas, assist->selectionLayer, false};
}

// Restores or reapplies the mask pixels of the step's area; false on failure.
bool swapMask(Step& s)
{
    const Plane p = selectionPlane(s);
    if (!p.canvas)
        return false;
    return s.isUndo ? restoreOne(s, p, true) : reapplyOne(s, p);
}

// The bounding rectangle found again from the mask over the whole canvas.
void recomputeBounds(Step& s)
{
    RenderAssist* assist = s.view.getRenderAssist(s.key);
    assist->selectionBounds.set(0, 0, float(s.view.canvasWidth), float(s.view.canvasHeight));
    s.view.calSelectionRect(s.key, true, nullptr);
}

void setBounds(Step& s, const OrvRect& r)
{
    s.view.getRenderAssist(s.key)->selectionBounds = r;
    s.view.calSelectionRect(s.key, false, nullptr);
}

// The planes of a transform's targets in record order: a layer's pixels then
// its mask, a group's mask; the order the pre-edit files were written in.
std::vector<Plane> transformPlanes(Step& s, const std::vector<std::string>& ids)
{
    std::vector<Plane> planes;
    for (const std::string& id : ids) {
        LayerOrGroupItem* item = findItem(s, id);
        if (!item)
            continue;
        if (item->isLayer() && item->layer) {
            planes.push_back(planeOf(item, false));
            if (item->layerHasMask())
                planes.push_back(planeOf(item, true));
        } else if (item->isGroup() && item->getGroupMaskCanvas()) {
            planes.push_back(planeOf(item, true));
        }
    }
    return planes;
}

void transformStep(Step& s, const std::vector<std::string>& ids)
{
    const std::vector<Plane> planes = transformPlanes(s, ids);
    const int n = int(planes.size());
    const QStringList sources = s.isUndo ? s.fragment.getPreDataFileNames() : s.fragment.getAfterDataFileNames();
    const std::vector<OrvRect>& bounds = s.isUndo ? s.fragment.preBoundRectList : s.fragment.afterBoundRectList;
    if (sources.size() < n || int(bounds.size()) < n) {
        s.fail(QStringLiteral("step %1: %2 planes, %3 data files").arg(s.fragment.number).arg(n).arg(sources.size()));
        return;
    }
    // All or nothing: every file must fit its plane before any is loaded.
    for (int i = 0; i < n; ++i) {
        if (!dataFits(s, planes[size_t(i)], sources[i])) {
            s.fail(QStringLiteral("step %1: data of plane %2 missing or damaged").arg(s.fragment.number).arg(i));
            return;
        }
    }
    if (s.isUndo) {
        const QStringList after = s.fragment.genAfterDataFileNames(n);
        std::vector<OrvRect> afterRects;
        for (int i = 0; i < n; ++i) {
            afterRects.push_back(planes[size_t(i)].content());
            if (s.saver())
                orv::undo::saveLayerRectData(*s.saver(), &s.fragment, after[i], *planes[size_t(i)].canvas, s.area());
        }
        s.fragment.setAfterBoundRectList(afterRects);
    }
    for (int i = 0; i < n && !s.failed; ++i)
        loadInto(s, planes[size_t(i)], sources[i], s.area(), bounds[size_t(i)]);
    if (s.failed)
        return;
    s.redraw = s.fragment.rect;
    s.view.notifyUpdateLayerList(false, false);
    s.notice("撤销变换", "恢复变换");
}

} // namespace

bool dispatchSelectionEdits(Step& s, const google::protobuf::Any& edit)
{
    if (edit.Is<DrawLine>()) {
        // Only strokes and shapes on the selection layer; the rest are the
        // pixel edits' to handle.
        DrawLine line;
        if (!edit.UnpackTo(&line) || line.layerid() != OrvConst::SelectionLayerId.toStdString())
            return false;
        if (swapMask(s)) {
            recomputeBounds(s);
            s.redraw = s.fragment.rect;
            s.notice("撤销选区", "恢复选区");
        }
        return true;
    }
    if (handleEdit<ClearSelectionArea>(s, edit, [](Step& step, const ClearSelectionArea& r) {
            if (!swapMask(step))
                return;
            if (step.isUndo)
                setBounds(step, OrvRect(float(r.oldleft()), float(r.oldtop()), float(r.oldright()),
                                        float(r.oldbottom())));
            else
                setBounds(step, OrvRect());
            step.notice("撤销取消选区", "恢复取消选区");
        }))
        return true;
    if (handleEdit<ReverseSelectionArea>(s, edit, [](Step& step, const ReverseSelectionArea& r) {
            // An inversion is its own inverse; the stored rectangles skip the read-back.
            const OrvRect old(float(r.oldleft()), float(r.oldtop()), float(r.oldright()), float(r.oldbottom()));
            const OrvRect now(float(r.newleft()), float(r.newtop()), float(r.newright()), float(r.newbottom()));
            step.view.selectReverse(step.isUndo ? &old : &now, step.key, step.userId, false, false);
            step.notice("撤销反选", "恢复反选");
        }))
        return true;
    if (handleEdit<LayerToSelAreaAction>(s, edit, [](Step& step, const LayerToSelAreaAction&) {
            if (!swapMask(step))
                return;
            recomputeBounds(step);
            step.notice("撤销从图层建立选区", "恢复从图层建立选区");
        }))
        return true;
    if (handleEdit<DeformationAction>(s, edit, [](Step& step, const DeformationAction& r) {
            transformStep(step, {r.layerid()});
        }))
        return true;
    return handleEdit<DeformationMultiLayersAction>(s, edit, [](Step& step, const DeformationMultiLayersAction& r) {
        std::vector<std::string> ids;
        for (const DeformationAction& layer : r.layers())
            ids.push_back(layer.layerid());
        transformStep(step, ids);
    });
}

} // namespace orv::undo_step
