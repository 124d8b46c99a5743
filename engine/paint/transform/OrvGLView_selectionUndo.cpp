// Undo and redo of selection edits and committed transforms, reached from
// the undo dispatch: the pixels come back from the step's data files, and a
// selection's bounding rectangle follows its mask.
#include "OrvGLView_undoStep.h"

#include "ActionFragment.h"
#include "ActionKind.h"
#include "ActionManager.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "UndoDataPixels.h"
#include "RenderAssist.h"
#include "common/OrvConstants.h"

#include <functional>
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
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销变换"), QT_TRANSLATE_NOOP("OrvTexts", "恢复变换"));
}

// The step that was recorded together with this one (a transform and the
// clear of its selection) goes with it. A replay plays both recorded steps
// itself.
void chainNext(Step& s)
{
    ActionManager* manager = s.view.context->actionManager;
    if (s.failed || s.flags.replaying || !manager || !(s.isUndo ? manager->canUndo(s.key) : manager->canRedo(s.key)))
        return;
    ActionFragment* next = s.isUndo ? manager->popUndo(s.key) : manager->popRedo(s.key);
    if (!next)
        return;
    const Flags& f = s.flags;
    const bool ok = s.isUndo ? s.view.realUndo(next, s.key, f.countTransfer, f.replaying, f.quietWhenEmpty, f.force)
                             : s.view.realRedo(next, s.key, f.countTransfer, f.replaying, f.quietWhenEmpty, f.force);
    if (!ok)
        s.fail(QStringLiteral("step %1: the step recorded with it failed").arg(s.fragment.number));
}

// A new layer's planes in data-file order: its mask, then its pixels.
std::vector<Plane> newLayerPlanes(LayerOrGroupItem* made, bool withMask)
{
    std::vector<Plane> planes;
    if (!made || !made->isLayer() || !made->layer)
        return planes;
    if (withMask)
        planes.push_back(planeOf(made, true));
    planes.push_back(planeOf(made, false));
    return planes;
}

// Undo and redo of a selection transform. Data files: the source planes in
// record order, then, when the content went into a new layer, that layer's
// mask (when it has one) and last its pixels. A copy into a new layer keeps
// no files of the sources. repack writes the entries back into the record.
void selectionMove(Step& s, std::vector<DeformationAction>& entries, bool copy, const std::string& activeId,
                   const std::function<void()>& repack)
{
    std::vector<std::string> ids;
    DeformationAction* withNew = nullptr;
    for (DeformationAction& e : entries) {
        ids.push_back(e.layerid());
        if (!withNew && e.newlayer() && !e.newlayerid().empty())
            withNew = &e;
    }
    const std::vector<Plane> sources = transformPlanes(s, ids);
    LayerOrGroupItem* activate = findItem(s, activeId);
    const bool keepSources = withNew && copy;
    const int nSrc = keepSources ? 0 : int(sources.size());
    if (s.isUndo) {
        LayerOrGroupItem* made = withNew ? findItem(s, withNew->newlayerid()) : nullptr;
        if (made) {
            *withNew->mutable_cannotredoinfos() = propertiesOf(made, true);
            repack();
        }
        const std::vector<Plane> madePlanes = newLayerPlanes(made, made && made->layerHasMask());
        const QStringList pre = s.fragment.getPreDataFileNames();
        const std::vector<OrvRect>& preRects = s.fragment.preBoundRectList;
        if (pre.size() < nSrc || int(preRects.size()) < nSrc) {
            s.fail(QStringLiteral("step %1: %2 planes, %3 data files").arg(s.fragment.number).arg(nSrc).arg(pre.size()));
            return;
        }
        for (int i = 0; i < nSrc; ++i) {
            if (!dataFits(s, sources[size_t(i)], pre[i])) {
                s.fail(QStringLiteral("step %1: data of plane %2 missing or damaged").arg(s.fragment.number).arg(i));
                return;
            }
        }
        const QStringList after = s.fragment.genAfterDataFileNames(nSrc + int(madePlanes.size()));
        std::vector<OrvRect> afterRects;
        for (int i = 0; i < nSrc + int(madePlanes.size()); ++i) {
            const Plane& p = i < nSrc ? sources[size_t(i)] : madePlanes[size_t(i - nSrc)];
            afterRects.push_back(p.content());
            if (s.saver() && p.canvas)
                orv::undo::saveLayerRectData(*s.saver(), &s.fragment, after[i], *p.canvas, s.area());
        }
        s.fragment.setAfterBoundRectList(afterRects);
        for (int i = 0; i < nSrc && !s.failed; ++i)
            loadInto(s, sources[size_t(i)], pre[i], s.area(), preRects[size_t(i)]);
        if (s.failed)
            return;
        if (made) {
            s.view.deleteLayer(s.key, s.userId, s.frameId, nullptr, false, false, made, true, false, false, false,
                               withNew->ver());
            s.treeChanged = true;
        }
    } else {
        const QStringList after = s.fragment.getAfterDataFileNames();
        const std::vector<OrvRect>& afterRects = s.fragment.afterBoundRectList;
        const int nMade = withNew ? int(after.size()) - nSrc : 0;
        if (after.size() < nSrc || int(afterRects.size()) < after.size() || nMade < 0 || nMade > 2
            || (withNew && (nMade < 1 || !activate))) {
            s.fail(QStringLiteral("step %1: %2 after-edit files for %3 planes")
                       .arg(s.fragment.number)
                       .arg(after.size())
                       .arg(nSrc));
            return;
        }
        for (int i = 0; i < nSrc; ++i) {
            if (!dataFits(s, sources[size_t(i)], after[i])) {
                s.fail(QStringLiteral("step %1: data of plane %2 missing or damaged").arg(s.fragment.number).arg(i));
                return;
            }
        }
        if (withNew) {
            LayerOrGroupItem* made = s.view.insertLayerNextTo(
                s.key, s.userId, s.frameId, QString::fromStdString(withNew->newlayerid()), activate->parent,
                activate->getId(), true, false, false, withNew->ver(), nMade == 2);
            made = made ? findItem(s, withNew->newlayerid()) : nullptr;
            if (!made || !made->layer) {
                s.fail(QStringLiteral("step %1: the new layer could not be made again").arg(s.fragment.number));
                return;
            }
            s.treeChanged = true;
            if (withNew->has_cannotredoinfos())
                made->layer->applyPropertyRecord(withNew->cannotredoinfos());
            const std::vector<Plane> madePlanes = newLayerPlanes(made, nMade == 2);
            for (int j = 0; j < int(madePlanes.size()) && !s.failed; ++j)
                loadInto(s, madePlanes[size_t(j)], after[nSrc + j], s.area(), afterRects[size_t(nSrc + j)]);
            activate = made;
        }
        for (int i = 0; i < nSrc && !s.failed; ++i)
            loadInto(s, sources[size_t(i)], after[i], s.area(), afterRects[size_t(i)]);
        if (s.failed)
            return;
    }
    if (activate)
        s.layers()->setActiveItem(s.key, activate);
    s.redraw = s.fragment.rect;
    s.view.notifyUpdateLayerList(false, false);
    if (copy)
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销复制选区"), QT_TRANSLATE_NOOP("OrvTexts", "恢复复制选区"));
    else
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销剪切选区"), QT_TRANSLATE_NOOP("OrvTexts", "恢复剪切选区"));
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
            s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销选区"), QT_TRANSLATE_NOOP("OrvTexts", "恢复选区"));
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
            if (step.isUndo && r.doubleundo()) {
                // The clear that ended a transform commit: the transform goes
                // too, and only its notice is shown.
                chainNext(step);
                return;
            }
            step.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销取消选区"), QT_TRANSLATE_NOOP("OrvTexts", "恢复取消选区"));
        }))
        return true;
    if (handleEdit<ReverseSelectionArea>(s, edit, [](Step& step, const ReverseSelectionArea& r) {
            // An inversion is its own inverse; the stored rectangles skip the read-back.
            const OrvRect old(float(r.oldleft()), float(r.oldtop()), float(r.oldright()), float(r.oldbottom()));
            const OrvRect now(float(r.newleft()), float(r.newtop()), float(r.newright()), float(r.newbottom()));
            step.view.selectReverse(step.isUndo ? &old : &now, step.key, step.userId, false, false);
            step.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销反选"), QT_TRANSLATE_NOOP("OrvTexts", "恢复反选"));
        }))
        return true;
    if (handleEdit<LayerToSelAreaAction>(s, edit, [](Step& step, const LayerToSelAreaAction&) {
            if (!swapMask(step))
                return;
            recomputeBounds(step);
            step.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销从图层建立选区"), QT_TRANSLATE_NOOP("OrvTexts", "恢复从图层建立选区"));
        }))
        return true;
    if (handleEdit<LayerSelectionDeformation>(s, edit, [](Step& step, LayerSelectionDeformation r) {
            std::vector<DeformationAction> entries{r.moveparams()};
            selectionMove(step, entries, r.copy(), r.moveparams().layerid(), [&] {
                *r.mutable_moveparams() = entries.front();
                step.fragment.setAction(
                    orv::action::packActionToAny(r, true, {step.userId, step.key, step.frameId}));
            });
            if (!step.isUndo && r.doubleredo())
                chainNext(step);
        }))
        return true;
    if (handleEdit<MultiLayersSelectionDeformation>(s, edit, [](Step& step, MultiLayersSelectionDeformation r) {
            std::vector<DeformationAction> entries(r.moveparams().begin(), r.moveparams().end());
            selectionMove(step, entries, r.copy(), r.activelayerid(), [&] {
                for (int i = 0; i < r.moveparams_size() && i < int(entries.size()); ++i)
                    *r.mutable_moveparams(i) = entries[size_t(i)];
                step.fragment.setAction(
                    orv::action::packActionToAny(r, true, {step.userId, step.key, step.frameId}));
            });
            if (!step.isUndo && r.doubleredo())
                chainNext(step);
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
