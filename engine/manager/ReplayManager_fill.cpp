// The branches of replayed edits for fills and gradients, canvas size and flips, background and paper, selections.
// Each unpacks its record, calls the view's own operation with the replay's
// key, user, frame and record flag, and lets the table continue the replay.
#include "ReplayBranch.h"
#include "ReplayDispatch.h"

#include "BackgroundPaper.h"
#include "DrawModel.pb.h"
#include "LayerAction.pb.h"
#include "OrvConstants.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "paint/resize/CanvasSizeChangeRet.h"

#include <QList>
#include <QPointF>

#include <cmath>

namespace orv::replay {
namespace {

void paintPot(ReplayBranch& b, const PaintPotAction& r)
{
    LayerOrGroupItem* it = b.m.checkLayerOrGroupItemExist(b.K, replayQs(r.layerid()), true);
    if (!b.valid(it))
        return;
    b.layers.setActiveItem(b.K, it, true);
    OrvGLView::PaintPotFill f;
    f.any = &b.action; // filed again as received
    f.canvasKey = b.K;
    f.userId = b.U;
    f.frameId = b.F;
    f.item = it;
    // The seed toward zero: a seed just left of the region is its first column.
    f.x = int(r.x());
    f.y = int(r.y());
    f.minX = r.minx();
    f.minY = r.miny();
    f.maxX = r.maxx();
    f.maxY = r.maxy();
    f.newColor = r.newcolor();
    f.sampleForAll = r.sampleforall();
    f.referLayerId = replayQs(r.referlayerid());
    f.record = b.R;
    f.ver = r.ver();
    f.pushToUndo = true;
    f.isEraser = r.iseraser();
    f.expandPixelCount = r.expandpixelcount();
    f.tolerance = r.tolerance();
    f.antiAlias = r.antialias();
    f.isReplay = true;
    f.animate = false;
    f.inLayerMask = r.inlayermask();
    b.v.paintPotFillColor(f);
}

void canvasSize(ReplayBranch& b, const ChangeCanvasSize& r)
{
    const CanvasSizeChangeRet change = canvasSizeChangeOf(r, b.m.mCurrentScale);
    b.v.changeCanvasSize(b.K, b.U, change, b.R, false, true);
    // Kept in the recorded scale: later records are scaled from it.
    b.m.mCanvasWidth = float(r.newwidth());
    b.m.mCanvasHeight = float(r.newheight());
}

BgPaperData paperData(const BgPaperAction& a)
{
    BgPaperData d;
    d.set_index(a.index());
    d.set_alphapercent(a.alphapercent());
    d.set_lightpercent(a.lightpercent());
    d.set_shadowpercent(a.shadowpercent());
    d.set_depositionpercent(a.depositionpercent());
    d.set_scalepercent(a.scalepercent());
    d.set_papertype(a.papertype());
    return d;
}

void bgPaper(ReplayBranch& b, const ChangeBgPaperAction& r)
{
    // The papers are shared presets: the old one is copied before the new
    // one of the same kind overwrites its values.
    const BackgroundPaper before = *backgroundPaperFromData(paperData(r.oldpaper()));
    const BackgroundPaper* paper = backgroundPaperFromData(paperData(r.newpaper()));
    b.v.changeBgPaper(b.K, b.U, b.F, &before, paper, b.R, false);
}

void initCanvas(ReplayBranch& b, const InitCanvasAction& r)
{
    const BackgroundPaper* paper = backgroundPaperFromData(r.has_bgpaper() ? r.bgpaper() : BgPaperData());
    b.v.setCanvasBackground(b.K, r.touguangtaion(), r.touguangtaiopacity(), r.bghide(), uint32_t(r.bgcolor()), paper,
                            b.R);
}

void reverseSelection(ReplayBranch& b, const ReverseSelectionArea& r)
{
    float w = 0, h = 0;
    if (RenderAssist* assist = b.v.getRenderAssist(b.K)) {
        if (const OrvCanvas* sel = assist->selectionCanvas) {
            w = float(sel->width());
            h = float(sel->height());
        }
    }
    OrvRect rect = reverseSelectionRect(
        OrvRect(float(r.newleft()), float(r.newtop()), float(r.newright()), float(r.newbottom())),
        b.m.mCurrentScale, b.m.mRecordScale, w, h);
    b.v.selectReverse(&rect, b.K, b.U, b.R, false);
}

} // namespace

void addFillCanvasBranches(ReplayHandlers& t)
{
    t.insert(plain<PaintPotAction>(paintPot));
    t.insert(plain<GradientFill>(
        [](ReplayBranch& b, const GradientFill& r) { b.v.replayGradientFill(r, b.K, b.R); }));
    t.insert(plain<ChangeCanvasSize>(canvasSize));
    t.insert(plain<InitCanvasAction>(initCanvas));
    t.insert(plain<ChangeBgColorAction>([](ReplayBranch& b, const ChangeBgColorAction& r) {
        b.v.changeBgColor(b.K, b.U, b.F, r.newcolor(), b.R, false);
    }));
    // The operation takes the hidden state.
    t.insert(plain<ChangeBgVisibleAction>([](ReplayBranch& b, const ChangeBgVisibleAction& r) {
        b.v.changeBgVisible(b.K, b.U, b.F, !r.isvisible(), b.R, false, false);
    }));
    t.insert(plain<ChangeBgVisibleActionV2>([](ReplayBranch& b, const ChangeBgVisibleActionV2& r) {
        b.v.changeBgVisible(b.K, b.U, b.F, !r.isvisible(), b.R, false, true);
    }));
    t.insert(plain<ChangeBgPaperAction>(bgPaper));
    t.insert(plain<ChangeReferLayerAction>([](ReplayBranch& b, const ChangeReferLayerAction& r) {
        b.v.changeReferLayer(b.K, b.U, b.F, replayQs(r.newreferlayerid()), b.R, false, false);
    }));
    t.insert(plain<ClearSelectionArea>([](ReplayBranch& b, const ClearSelectionArea& r) {
        b.v.clearSelectionArea(b.K, b.U, r.doubleundo(), b.R, false);
    }));
    t.insert(plain<ReverseSelectionArea>(reverseSelection));
    t.insert(plain<LayerToSelAreaAction>([](ReplayBranch& b, const LayerToSelAreaAction& r) {
        b.v.layerToSelectArea(replayQs(r.layerid()), b.K, b.U, b.F, false, b.R, true);
    }));
    t.insert(plain<FlipAction>([](ReplayBranch& b, const FlipAction& r) {
        b.v.flipCanvas(b.K, b.U, b.F, b.R, replayQs(r.layerid()), false, r.type(), false);
    }));
}

OrvRect reverseSelectionRect(OrvRect rect, float currentScale, float recordScale, float w, float h)
{
    if (currentScale == recordScale || !(rect.left < rect.right && rect.top < rect.bottom))
        return rect;
    const float ratio = currentScale / recordScale;
    rect = OrvRect(std::floor(rect.left * ratio), std::floor(rect.top * ratio), std::ceil(rect.right * ratio),
                   std::ceil(rect.bottom * ratio));
    if (!rect.intersect(OrvRect(0, 0, w, h)))
        rect = OrvRect(0, 0, 0, 0);
    return rect;
}

// The selection tool's own shapes (a rectangle, ellipse or lasso without a
// brush, and every magic-wand pick) are laid down again by the selection
// tool's operation, which drew them: the same coverage to the pixel.
bool replaySelectionToolLine(ReplayManager& m, const DrawLine& line)
{
    const bool wand = line.has_magicstick();
    if (line.layerid() != OrvConst::SelectionLayerId.toStdString() || line.has_shapeinfo()
        || (line.points_size() == 0 && !wand))
        return false;
    if (!wand && !line.penid().empty())
        return false; // a shape drawn with the selection brush: the stroke replay draws it
    int shape = 0;
    switch (line.linetype()) {
    case DrawLine::RECTANGLE:
        shape = OrvGLView::SelectRect;
        break;
    case DrawLine::ELLIPSE:
        shape = OrvGLView::SelectEllipse;
        break;
    case DrawLine::POLYGON:
        shape = OrvGLView::SelectLasso;
        break;
    default:
        break;
    }
    if (wand)
        shape = OrvGLView::SelectWand;
    OrvGLView* v = m.view();
    if (!shape || !v || !m.mContext || !m.mContext->layerManager)
        return false;

    QList<QPointF> points;
    for (const DrawPoint& p : line.points())
        points.append(QPointF(p.x(), p.y()));
    // How the shape joined the selection; older records did not say and
    // replaced it.
    int combine = line.has_selectcombine() ? line.selectcombine() : int(OrvGLView::SelectReplace);
    int tolerance = v->selectWandTolerance;
    if (wand) {
        MagicStickInfo info;
        if (!line.magicstick().UnpackTo(&info))
            return false;
        LayerManager* layers = m.mContext->layerManager;
        LayerOrGroupItem* it = layers->getItemById(m.mKey, replayQs(info.layerid()), true);
        const bool found = it && m.mContext->isLayerOrGroupValid(it);
        if (!found && !info.sampleforall()) {
            // The sampled layer is gone: the pick selects nothing.
            m.scheduleNext();
            return true;
        }
        if (found)
            layers->setActiveItem(m.mKey, it, true);
        if (points.isEmpty()) {
            // A pick filed without its tap: the seed is kept in the record,
            // measured up from the canvas's bottom edge.
            points.append(QPointF(double(info.potx() * m.mCurrentScale),
                                  double(v->canvasHeight) - double(info.poty() * m.mCurrentScale)));
        }
        if (!line.has_selectcombine())
            combine = info.iseraser() ? OrvGLView::SelectSubtract : OrvGLView::SelectReplace;
        tolerance = info.tolerance();
        // The wand reads its options from the view; the pick's own are set
        // for it and the host's given back afterwards.
        const bool contiguous = v->selectWandContiguous.exchange(!info.picknotcontinuous());
        const int expand = v->selectWandExpand.exchange(int(float(info.expand()) * m.mCurrentScale));
        const int source = v->selectWandSampleSource.exchange(info.sampleforall() ? 2
                                                              : info.referlayerid().empty() ? 0
                                                                                           : 1);
        const bool soft = v->selectWandAntiAlias.exchange(info.antialias());
        v->applySelectionShape(m.mKey, m.mUserId, m.mFrameId, shape, combine, points, tolerance, m.mHistoryAction,
                               false);
        v->selectWandContiguous = contiguous;
        v->selectWandExpand = expand;
        v->selectWandSampleSource = source;
        v->selectWandAntiAlias = soft;
    } else {
        v->applySelectionShape(m.mKey, m.mUserId, m.mFrameId, shape, combine, points, tolerance, m.mHistoryAction,
                               false);
    }
    m.scheduleNext();
    return true;
}

} // namespace orv::replay
