// Undo and redo of pixel edits that span several items at once: a liquify
// run filed on the canvas key's history. Its planes follow the order of the
// record's ids: a group gives its mask, a layer its pixels, then its mask.
#include "OrvGLView_undoStep.h"

#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "UndoDataPixels.h"
#include "common/OrvLog.h"

#include <vector>

namespace orv::undo_step {
namespace {

struct PlaneStep {
    LayerOrGroupItem* item = nullptr;
    Plane plane;
    int index = 0; // of the step's data files and rect lists
};

// The planes of the listed items, numbered while below count. An item that
// is gone takes no index.
std::vector<PlaneStep> liquifyPlanes(Step& s, const LiquefyAction& r, int count)
{
    std::vector<PlaneStep> out;
    int i = 0;
    for (const std::string& id : r.layerids()) {
        LayerOrGroupItem* item = findItem(s, id);
        if (!item || i >= count) {
            OrvLog("OrvGLView::realUndo", __LINE__,
                   QStringLiteral("undo LiquefyAction error %1 %2").arg(r.layerids_size()).arg(count));
            continue;
        }
        if (item->isGroup()) {
            if (item->getGroupMaskCanvas())
                out.push_back({item, planeOf(item, true), i++});
            continue;
        }
        if (!item->isLayer() || !item->layer)
            continue;
        out.push_back({item, planeOf(item, false), i++});
        if (item->layerHasMask() && i < count)
            out.push_back({item, planeOf(item, true), i++});
    }
    return out;
}

void notifyItems(Step& s, const std::vector<PlaneStep>& planes)
{
    LayerOrGroupItem* last = nullptr;
    for (const PlaneStep& p : planes) {
        if (p.item != last)
            s.view.notifyUpdateLayer(p.item, true, 0);
        last = p.item;
    }
}

void activate(Step& s, const std::string& id)
{
    if (LayerOrGroupItem* item = findItem(s, id))
        s.layers()->setActiveItem(s.key, item);
}

void undoLiquify(Step& s, const LiquefyAction& r)
{
    const QStringList pre = s.fragment.getPreDataFileNames();
    if (int(s.fragment.preBoundRectList.size()) < pre.size()) {
        OrvLog("OrvGLView::realUndo", __LINE__,
               QStringLiteral("undo LiquefyAction fail preRts=%1 preNms=%2")
                   .arg(s.fragment.preBoundRectList.size())
                   .arg(pre.size()));
        s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销液化错误"), "");
        return;
    }
    const std::vector<PlaneStep> planes = liquifyPlanes(s, r, int(pre.size()));
    for (const PlaneStep& p : planes) {
        if (!dataFits(s, p.plane, pre[p.index])) {
            s.fail(QStringLiteral("step %1: data of plane %2 missing or damaged").arg(s.fragment.number).arg(p.index));
            return;
        }
    }
    activate(s, r.layerid());
    const QStringList after = s.fragment.genAfterDataFileNames(int32_t(pre.size()));
    std::vector<OrvRect> afterRects(static_cast<size_t>(pre.size()));
    for (const PlaneStep& p : planes) {
        afterRects[size_t(p.index)] = p.plane.content();
        if (s.saver())
            orv::undo::saveLayerRectData(*s.saver(), &s.fragment, after[p.index], *p.plane.canvas, s.area());
        if (!loadInto(s, p.plane, pre[p.index], s.area(), s.fragment.preBoundRectList[size_t(p.index)]))
            return;
    }
    s.fragment.setAfterBoundRectList(afterRects);
    s.redraw = s.fragment.rect;
    notifyItems(s, planes);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销液化"), "");
}

void redoLiquify(Step& s, const LiquefyAction& r)
{
    const QStringList after = s.fragment.getAfterDataFileNames();
    if (int(s.fragment.afterBoundRectList.size()) < after.size()) {
        s.notice("", QT_TRANSLATE_NOOP("OrvTexts", "恢复液化错误"));
        return;
    }
    const std::vector<PlaneStep> planes = liquifyPlanes(s, r, int(after.size()));
    for (const PlaneStep& p : planes) {
        if (!dataFits(s, p.plane, after[p.index])) {
            s.fail(QStringLiteral("step %1: data of plane %2 missing or damaged").arg(s.fragment.number).arg(p.index));
            return;
        }
    }
    activate(s, r.layerid());
    for (const PlaneStep& p : planes) {
        if (!loadInto(s, p.plane, after[p.index], s.area(), s.fragment.afterBoundRectList[size_t(p.index)]))
            return;
    }
    s.redraw = s.fragment.rect;
    notifyItems(s, planes);
    s.notice("", QT_TRANSLATE_NOOP("OrvTexts", "恢复液化"));
}

} // namespace

bool dispatchMaskEdits(Step& s, const google::protobuf::Any& edit)
{
    if (dispatchLayerMaskEdits(s, edit))
        return true;
    if (!edit.Is<LiquefyAction>())
        return false;
    LiquefyAction r;
    if (!unpackEdit(s, edit, r))
        return true;
    if (s.isUndo)
        undoLiquify(s, r);
    else
        redoLiquify(s, r);
    if (!s.failed)
        s.view.collectVisibleLayerInfo(s.frameId);
    return true;
}

} // namespace orv::undo_step
