// Undo and redo of a placed picture (content types 0 and 1): into a new
// layer the layer goes and comes back with its pixels; into an existing
// layer its planes come back from the step's data files. A placed picture
// of type 0 counts in the draft's picture count, which follows both ways.
#include "OrvGLView_undoStep.h"

#include "ActionFragment.h"
#include "AutoSaveManager.h"
#include "DrawModel.pb.h"
#include "Layer.h"
#include "LayerAction.pb.h"
#include "LayerOrGroupItem.h"
#include "UndoDataPixels.h"

#include <QFileInfo>

#include <vector>

namespace orv::undo_step {
namespace {

// The version the commit makes its new layer with.
constexpr int kNewLayerVersion = 1;

bool isPlacement(const DeformationAction& r) { return r.type() == 0 || r.type() == 1; }

void followPictureCount(Step& s, const DeformationAction& r)
{
    if (r.type() == 0)
        s.view.adjustPicCount(!s.isUndo);
}

// Undo: the new layer's pixels are kept as the step's after-edit data, then
// the layer goes. Nothing changes when they cannot be kept.
bool removeNewLayer(Step& s, const DeformationAction& r)
{
    LayerOrGroupItem* made = findItem(s, r.newlayerid());
    if (!made || !made->isLayer() || !made->layer) {
        s.fail(QStringLiteral("step %1: the placed picture's layer is gone").arg(s.fragment.number));
        return false;
    }
    const Plane p = planeOf(made, false);
    if (!p.canvas || !s.saver()) {
        s.fail(QStringLiteral("step %1: the new layer's pixels cannot be kept").arg(s.fragment.number));
        return false;
    }
    const QStringList after = s.fragment.genAfterDataFileNames(1);
    // A second undo after a redo finds the pixels an earlier undo kept still
    // waiting in the cache (the first buffer of a name wins); they are the
    // same pixels, since the redo restored them byte for byte.
    auto kept = [&] {
        const QString path = orv::undo::undoDataPath(*s.saver(), after[0]);
        return s.saver()->isPaintDataCached(path) || QFileInfo::exists(path);
    };
    if (after.isEmpty()
        || (!orv::undo::saveLayerRectData(*s.saver(), &s.fragment, after[0], *p.canvas, s.area()) && !kept())) {
        s.fail(QStringLiteral("step %1: the new layer's pixels were not saved").arg(s.fragment.number));
        return false;
    }
    s.fragment.setAfterBoundRectList({p.content()});
    if (LayerOrGroupItem* anchor = findItem(s, r.layerid()))
        s.layers()->setActiveItem(s.key, anchor);
    s.view.deleteLayer(s.key, s.userId, s.frameId, nullptr, false, false, made, false, false, false, false,
                       kNewLayerVersion);
    return true;
}

// Redo: the layer is made again under its id above the layer it was placed
// over, and takes its kept pixels; a layer whose pixels do not load goes
// again, so a failed redo leaves the tree as it was.
bool restoreNewLayer(Step& s, const DeformationAction& r)
{
    const QString id = QString::fromStdString(r.newlayerid());
    if (id.isEmpty() || findItem(s, r.newlayerid())) {
        s.fail(QStringLiteral("step %1: no new layer to make again").arg(s.fragment.number));
        return false;
    }
    const QStringList after = s.fragment.getAfterDataFileNames();
    if (after.isEmpty() || s.fragment.afterBoundRectList.empty()) {
        s.fail(QStringLiteral("step %1: the new layer has no kept pixels").arg(s.fragment.number));
        return false;
    }
    LayerOrGroupItem* anchor = findItem(s, r.layerid());
    LayerOrGroupItem* made =
        s.view.insertLayerNextTo(s.key, s.userId, s.frameId, id, anchor ? anchor->parent : nullptr,
                                 QString::fromStdString(r.layerid()), true, false, false, kNewLayerVersion, false);
    if (!made || !made->isLayer() || !made->layer) {
        s.fail(QStringLiteral("step %1: the new layer could not be made again").arg(s.fragment.number));
        return false;
    }
    const Plane p = planeOf(made, false);
    if (!dataFits(s, p, after[0]) || !loadInto(s, p, after[0], s.area(), s.fragment.afterBoundRectList.front())) {
        if (!s.failed)
            s.fail(QStringLiteral("step %1: the new layer's pixels are missing or damaged").arg(s.fragment.number));
        s.view.deleteLayer(s.key, s.userId, s.frameId, nullptr, false, false, made, false, false, false, false,
                           kNewLayerVersion);
        return false;
    }
    return true;
}

// The planes of the layer the picture went into: pixels, then the mask when
// there is one; the order the commit saved them in.
std::vector<Plane> planesOfLayer(LayerOrGroupItem* item)
{
    std::vector<Plane> planes;
    if (item && item->isLayer() && item->layer) {
        planes.push_back(planeOf(item, false));
        if (item->layerHasMask())
            planes.push_back(planeOf(item, true));
    }
    return planes;
}

bool swapLayerPlanes(Step& s, const DeformationAction& r)
{
    LayerOrGroupItem* item = findItem(s, r.layerid());
    const std::vector<Plane> planes = planesOfLayer(item);
    if (planes.empty()) {
        s.fail(QStringLiteral("step %1: the layer of the placed picture is gone").arg(s.fragment.number));
        return false;
    }
    const int n = int(planes.size());
    const QStringList sources = s.isUndo ? s.fragment.getPreDataFileNames() : s.fragment.getAfterDataFileNames();
    const std::vector<OrvRect>& bounds = s.isUndo ? s.fragment.preBoundRectList : s.fragment.afterBoundRectList;
    if (sources.size() < n || int(bounds.size()) < n) {
        s.fail(QStringLiteral("step %1: %2 planes, %3 data files").arg(s.fragment.number).arg(n).arg(sources.size()));
        return false;
    }
    // All or nothing: every file must fit its plane before any is loaded.
    for (int i = 0; i < n; ++i) {
        if (!dataFits(s, planes[size_t(i)], sources[i])) {
            s.fail(QStringLiteral("step %1: data of plane %2 missing or damaged").arg(s.fragment.number).arg(i));
            return false;
        }
    }
    if (s.isUndo) {
        const QStringList after = s.fragment.genAfterDataFileNames(n);
        std::vector<OrvRect> afterRects;
        for (int i = 0; i < n; ++i) {
            afterRects.push_back(planes[size_t(i)].content());
            orv::undo::saveLayerRectData(*s.saver(), &s.fragment, after[i], *planes[size_t(i)].canvas, s.area());
        }
        s.fragment.setAfterBoundRectList(afterRects);
    }
    for (int i = 0; i < n && !s.failed; ++i)
        loadInto(s, planes[size_t(i)], sources[i], s.area(), bounds[size_t(i)]);
    // A picture laid into the layer's own pixels took the layer's opacity
    // into them and left it at 1.
    if (!s.failed && !r.phototomaskcanvas())
        item->layer->info.set_opacity(s.isUndo ? r.layeropacity() : 1.0f);
    return !s.failed;
}

void placedPicture(Step& s, const DeformationAction& r)
{
    bool done = false;
    if (r.newlayer())
        done = s.isUndo ? removeNewLayer(s, r) : restoreNewLayer(s, r);
    else
        done = swapLayerPlanes(s, r);
    if (!done)
        return;
    followPictureCount(s, r);
    if (r.newlayer()) {
        s.treeChanged = true;
        s.view.collectVisibleLayerInfo(s.frameId);
    }
    s.redraw = s.fragment.rect;
    s.view.notifyUpdateLayerList(false, false);
    s.notice(QT_TRANSLATE_NOOP("OrvTexts", "撤销变换"), QT_TRANSLATE_NOOP("OrvTexts", "恢复变换"));
}

} // namespace

bool dispatchPlaceEdits(Step& s, const google::protobuf::Any& edit)
{
    if (!edit.Is<DeformationAction>())
        return false;
    DeformationAction record;
    if (!edit.UnpackTo(&record) || !isPlacement(record))
        return false; // moves of existing content are the transform's
    placedPicture(s, record);
    return true;
}

} // namespace orv::undo_step
