// A recorded stroke drawn again, one paced step at a time: the recorded
// points go through the same smoothing the pen's did, the stroke buffers of
// the canvas key take the stamps, and the finished stroke is written into
// its layer the way a live stroke is. Render thread.
#include "ReplayManager.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "BrushModel.pb.h"
#include "CanvasLiveStroke.h"
#include "CanvasParams.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "FilterPasses.h"
#include "GLTexture.h"
#include "GeometryHelpers.h"
#include "Layer.h"
#include "LayerCompositor.h"
#include "LayerCompositorLive.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "MirrorModule.h"
#include "OrvCanvas.h"
#include "OrvCanvasSalix.h"
#include "OrvGLView.h"
#include "OrvLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ReplayStrokePacing.h"
#include "StrokePathSet.h"
#include "StrokeRenderState.h"
#include "UndoDataPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr const char* kLineSegWhere = "ReplayManager::drawLineSeg";

float lineSecondary(const DrawPoint& p, int version)
{
    return version >= 36 && p.has_secondarypressure() ? p.secondarypressure() : p.pressure();
}

PathCurvePoint lineCurve(const DrawPoint& control, float endX, float endY, float pressure, const DrawPoint& n,
                       int version, float secondary)
{
    PathCurvePoint c;
    c.controlX = control.x();
    c.controlY = control.y();
    c.endX = endX;
    c.endY = endY;
    c.pressure = pressure;
    c.rotation = float(n.rotangle());
    c.mode = version;
    c.tilt = n.tiltangle();
    c.secondary = secondary;
    return c;
}

// Where one copy of the stroke lands: the layer (or group mask) pixels and
// the buffers it is drawn in.
struct ReplayPlane {
    LayerOrGroupItem* item = nullptr;
    Layer* layer = nullptr; // null for a group mask and the selection
    OrvCanvas* target = nullptr;
    OrvCanvas* stroke = nullptr;
    OrvCanvas* second = nullptr;
};

// What a step derives from the line, its brushes and the render assist.
struct ReplayStepKind {
    int brushType = 0;
    bool leaf = false;
    bool smear = false;
    bool mixSmear = false;
    bool liquid = false;
    bool dual = false;
    bool wiggly = false;
    bool selection = false;
    bool shape = false;
    bool stampPaced = false;
    int copies = 1;
};

int brushSpread(const Brush& b) { return b.spread() ? std::max(1, int(b.spreadpoints())) : 1; }

// Path points a step may take. A smudge or liquid line takes one a step
// whatever the speed: each reads what the step before it left.
int stepPointBudget(const ReplayManager& m, bool smearOrLiquid)
{
    if (!smearOrLiquid && m.drawsStrokesWhole())
        return std::numeric_limits<int>::max();
    return orv::replay::pointBudget(smearOrLiquid, m.mPointBudget.load());
}

} // namespace

// --- Path input ---

namespace {

// Feeds the recorded points of a freehand line into the path as the pen's
// smoothing fed them: quadratic pieces through the midpoints.
void replayFeedFreehand(ReplayManager& m, const ReplayStepKind& k, int pointBudget)
{
    StrokePathSet& paths = *m.mStrokePaths;
    const DrawLine& line = m.mLine;
    const int n = line.points_size();
    const int ver = line.ver();
    const Brush& brush = *m.mBrush;
    auto produced = [&paths](int before) { return paths.primary().pointCount() - before; };
    if (m.mNextPointIndex == 0 && n > 0) {
        const int before = paths.primary().pointCount();
        const DrawPoint& p0 = line.points(0);
        paths.setStartPointEx(p0.x(), p0.y(), p0.pressure(), float(p0.rotangle()), p0.tiltangle(),
                              lineSecondary(p0, ver));
        // The dual pass starts from here: nothing drawn, generator seeded.
        paths.selectBrushState(false);
        paths.saveBrushState();
        paths.selectBrushState(true);
        if (n == 1) {
            if (k.liquid)
                paths.addPointIfFar(p0.x(), p0.y(), brush.width(), k.brushType);
            else
                paths.addPoint(p0.x(), p0.y(), float(p0.rotangle()), ver, ver >= 1 ? p0.pressure() : 100.0f,
                               p0.tiltangle(), lineSecondary(p0, ver));
        }
        m.mNextPointIndex = 1;
        m.mStrokeWork += produced(before);
    }
    const bool persp = line.has_persplineinfo();
    while (m.mNextPointIndex < n && (k.stampPaced || m.mStrokeWork < pointBudget)) {
        const int i = m.mNextPointIndex;
        const DrawPoint& np = line.points(i);
        const DrawPoint& pp = line.points(i - 1);
        const int before = paths.primary().pointCount();
        const float sec = lineSecondary(np, ver);
        if (persp) {
            paths.addPoint(np.x(), np.y(), float(np.rotangle()), ver, np.pressure(), np.tiltangle(), sec);
        } else if (i == 1 && i != n - 1) {
            if (ver <= 2) {
                if (k.liquid)
                    paths.addPointIfFar(np.x(), np.y(), brush.width(), k.brushType);
                else
                    paths.addPoint((np.x() + pp.x()) / 2, (np.y() + pp.y()) / 2, float(np.rotangle()), ver,
                                   np.pressure(), np.tiltangle(), sec);
            }
        } else if (i == n - 1) {
            if (k.liquid)
                paths.addPointIfFar(np.x(), np.y(), brush.width(), k.brushType);
            else if (ver > 3)
                paths.addCurvePoint(lineCurve(pp, np.x(), np.y(), np.pressure(), np, ver, sec));
            else
                paths.addPoint(np.x(), np.y(), float(np.rotangle()), ver, np.pressure(), np.tiltangle(), sec);
        } else if (k.liquid) {
            paths.addPointIfFar(np.x(), np.y(), brush.width(), k.brushType);
        } else {
            const float pressure = ver >= 6 ? (pp.pressure() + np.pressure()) / 2 : np.pressure();
            const float secondary = ver >= 6 ? (lineSecondary(pp, ver) + sec) / 2 : sec;
            paths.addCurvePoint(
                lineCurve(pp, (pp.x() + np.x()) / 2, (pp.y() + np.y()) / 2, pressure, np, ver, secondary));
        }
        m.mNextPointIndex = i + 1;
        m.mStrokeWork += produced(before);
    }
}

// Builds the whole path of a shape line, as the shape tool built it.
void replayShapePath(ReplayManager& m)
{
    StrokePathSet& paths = *m.mStrokePaths;
    const DrawLine& line = m.mLine;
    const int n = line.points_size();
    const int ver = line.ver();
    if (n == 0)
        return;
    const DrawPoint& p0 = line.points(0);
    const DrawPoint& pN = line.points(n - 1);
    ShapeInfo info;
    const bool hasInfo = line.has_shapeinfo() && line.shapeinfo().UnpackTo(&info);
    auto pressureOf = [ver](const DrawPoint& p) { return ver >= 35 ? p.pressure() : 100.0f; };
    auto secondOf = [&](const DrawPoint& p) { return ver >= 36 && p.has_secondarypressure() ? p.secondarypressure()
                                                                                              : pressureOf(p); };
    if (!hasInfo) {
        paths.setStartPoint(p0.x(), p0.y());
        const PathShape type = line.linetype() == DrawLine::RECTANGLE ? PathShape::Rectangle
            : line.linetype() == DrawLine::ELLIPSE                   ? PathShape::Ellipse
                                                                      : PathShape::FreeLine;
        paths.handlePoint(m.mBrush->ver(), type, 2, pN.x(), pN.y(), line.linetype());
        return;
    }
    switch (line.linetype()) {
    case DrawLine::ELLIPSE:
        if (n == 4) {
            RotatedEllipse e;
            e.axisX1 = line.points(1).x();
            e.axisY1 = line.points(1).y();
            e.axisX2 = line.points(3).x();
            e.axisY2 = line.points(3).y();
            const float cx = (e.axisX1 + e.axisX2) / 2, cy = (e.axisY1 + e.axisY2) / 2;
            e.otherRadius = std::hypot(p0.x() - cx, p0.y() - cy);
            e.mode = ver;
            paths.addRotatedEllipse(e);
        } else if (n == 6) {
            // The arc through the four axis ends from point 4 to point 5.
            const double cx = (line.points(1).x() + line.points(3).x()) / 2.0;
            const double cy = (line.points(1).y() + line.points(3).y()) / 2.0;
            const double ux = line.points(3).x() - cx, uy = line.points(3).y() - cy;
            const double vx = p0.x() - cx, vy = p0.y() - cy;
            const double det = ux * vy - uy * vx;
            if (std::fabs(det) < 1e-9)
                return;
            auto param = [&](const DrawPoint& q) {
                const double dx = q.x() - cx, dy = q.y() - cy;
                return std::atan2((ux * dy - uy * dx) / det, (dx * vy - dy * vx) / det);
            };
            const double start = param(line.points(4));
            double end = param(line.points(5));
            while (end <= start)
                end += 2.0 * M_PI;
            auto at = [&](double t) {
                return std::array<float, 2>{float(cx + std::cos(t) * ux + std::sin(t) * vx),
                                            float(cy + std::cos(t) * uy + std::sin(t) * vy)};
            };
            const auto first = at(start);
            paths.setStartPoint(first[0], first[1]);
            for (double t = start + M_PI / 180.0; t < end; t += M_PI / 180.0) {
                const auto q = at(t);
                paths.addPoint(q[0], q[1], 0, ver, 100, 0, -1);
            }
            const auto last = at(end);
            paths.addPoint(last[0], last[1], 0, ver, 100, 0, -1);
        }
        return;
    case DrawLine::CURVES:
        if (n == 2) {
            paths.setStartPoint(p0.x(), p0.y());
            paths.addPoint(pN.x(), pN.y(), 0, ver, 100, 0, -1);
        } else if (n > 2) {
            std::vector<OrvPoint> controls;
            for (const DrawPoint& p : line.points())
                controls.emplace_back(p.x(), p.y(), pressureOf(p), 0.0f, p.tiltangle(), secondOf(p));
            paths.curve(controls, 1.0f, info.closed());
        }
        return;
    default:
        break;
    }
    const bool tapered = info.tapers_size() > 0 || info.tapers2_size() > 0;
    auto taper = [](const google::protobuf::RepeatedField<float>& list, int i) {
        return i >= 0 && i < list.size() ? list.Get(i) : 1.0f;
    };
    paths.setStartPointEx(p0.x(), p0.y(), pressureOf(p0), 0.0f, p0.tiltangle(), secondOf(p0));
    auto edge = [&](int from, int to) {
        const DrawPoint& p = line.points(to);
        PathInputPoint in;
        in.x = p.x();
        in.y = p.y();
        in.mode = ver;
        in.pressure = pressureOf(p);
        in.tilt = p.tiltangle();
        in.secondary = secondOf(p);
        if (tapered) {
            in.mainTaperFrom = taper(info.tapers(), from);
            in.mainTaperTo = taper(info.tapers(), to);
            in.dualTaperFrom = taper(info.tapers2(), from);
            in.dualTaperTo = taper(info.tapers2(), to);
        }
        paths.addPointFull(in);
    };
    for (int i = 1; i < n; ++i)
        edge(i - 1, i);
    // A closed line strip is stored as a line with its closed flag.
    const bool close = line.linetype() == DrawLine::RECTANGLE || line.linetype() == DrawLine::POLYGON
        || (line.linetype() == DrawLine::LINE && info.closed());
    if (close && n > 1)
        edge(n - 1, 0);
    if (info.tapers_size() > 0) {
        const int lastIndex = close ? 0 : n - 1;
        const DrawPoint& p = line.points(lastIndex);
        OrvPoint last(p.x(), p.y(), pressureOf(p), 0.0f, p.tiltangle(), secondOf(p));
        last.mainTaper = taper(info.tapers(), lastIndex);
        last.assistTaper = taper(info.tapers2(), lastIndex);
        paths.appendPointIfNew(last);
    }
}

// --- Drawing ---

// The pending stamps of every copy of the path with one brush, into the
// stroke buffers (main brush) or the second buffers (dual brush, whose
// coverage the merge reads as the stroke's mask).
OrvRect replayRenderPass(ReplayManager& m, const ReplayStepKind& k, const std::vector<ReplayPlane>& planes, const Brush& brush,
                   bool dualPass, int budget)
{
    OrvGLView* v = m.view();
    const MirrorInfo* mirror = m.mLine.has_mirror() && m.mLine.mirror().mirrortype() != 0 ? &m.mLine.mirror()
                                                                                          : nullptr;
    RenderAssist* assist = v->getRenderAssist(m.mKey);
    StrokeArgs args;
    args.pixelCanvas = m.mContext->params->pixelCanvas;
    args.lineVersion = m.mLine.ver();
    args.brushType = k.brushType;
    args.listenerFlag = true;
    args.mirror = mirror;
    args.brush = &brush;
    args.endCount = budget > 0 ? budget : -1;
    OrvRect drawn;
    for (int copy = 0; copy < int(planes.size()); ++copy) {
        OrvCanvas* canvas = dualPass ? planes[size_t(copy)].second : planes[size_t(copy)].stroke;
        if (!OrvCanvas::usable(canvas))
            continue;
        args.path = &m.mStrokePaths->pathAt(copy);
        args.sourceCanvas = !dualPass && k.smear ? planes[size_t(copy)].second : nullptr;
        args.useSelMask = false;
        args.selectionMask = nullptr;
        if (k.smear && !assist->selectionBounds.isEmpty() && OrvCanvas::usable(assist->selectionCanvas)) {
            args.useSelMask = true;
            args.selectionMask = assist->selectionCanvas;
        }
        drawn.unite(canvas->drawStroke(args, {}));
    }
    return drawn;
}

// One step of a line paced by stamps (and of a shape built whole): the
// budgets of both brushes, and the taper once.
OrvRect replayStamps(ReplayManager& m, const ReplayStepKind& k, const std::vector<ReplayPlane>& planes)
{
    StrokePathSet& paths = *m.mStrokePaths;
    const Brush& brush = *m.mBrush;
    const int d = m.mStep.load();
    const int mainBudget = orv::replay::stampBudget(brush.width(), brush.spread(), brush.spreadpoints(), k.copies, d);
    orv::replay::DualBudgets budgets{mainBudget, mainBudget};
    if (m.drawsStrokesWhole()) {
        budgets = {-1, -1};
    } else if (k.dual) {
        const Brush& dual = *m.mDualBrush;
        const int dualBudget = orv::replay::stampBudget(dual.width(), dual.spread(), dual.spreadpoints(), k.copies, d);
        budgets = orv::replay::dualBudgets(mainBudget, dualBudget, paths.primary().firstUnrendered(true),
                                           paths.primary().firstUnrendered(false));
    }
    const bool taperOn = !k.smear && !k.shape && (brush.opentaper() || (k.dual && m.mDualBrush->opentaper()));
    const bool applyTaper = taperOn && !m.mTaperApplied;
    if (applyTaper)
        m.mTaperApplied = true;
    auto taperWith = [&paths](const Brush& b) {
        TaperParams taper;
        taper.startCount = b.opentaper() ? b.taperheadlength() : 0.0f;
        taper.endCount = b.opentaper() ? b.tapertaillength() : 0.0f;
        taper.taperOn = b.opentaper();
        taper.taperEffect = b.tapereffect();
        taper.includeLast = true;
        paths.applyTaper(taper);
    };
    OrvRect drawn;
    if (k.dual) {
        paths.selectBrushState(false);
        paths.setLimitIndex(paths.primary().publishedCount());
        paths.restoreBrushState();
        if (applyTaper && m.mDualBrush->opentaper())
            taperWith(*m.mDualBrush);
        drawn.unite(replayRenderPass(m, k, planes, *m.mDualBrush, true, budgets.dual));
        paths.saveBrushState();
        paths.selectBrushState(true);
    }
    if (applyTaper && brush.opentaper())
        taperWith(brush);
    drawn.unite(replayRenderPass(m, k, planes, brush, false, budgets.main));
    return drawn;
}

bool replayStampsLeft(ReplayManager& m, const ReplayStepKind& k)
{
    const OrvPath& p = m.mStrokePaths->primary();
    const int count = p.publishedCount();
    return p.firstUnrendered(true) < count || (k.dual && p.firstUnrendered(false) < count);
}

// The leaf is drawn whole at every step, as the pen's leaf is.
OrvRect replayLeaf(ReplayManager& m, const std::vector<ReplayPlane>& planes)
{
    const ReplayPlane& plane = planes.front();
    OrvCanvas::clearIfUsable(plane.stroke);
    OrvCanvas::clearIfUsable(plane.second);
    Brush outline;
    if (m.mBrush->has_strokebrush())
        outline = m.mBrush->strokebrush();
    else if (m.mDefaultBrush)
        outline = *m.mDefaultBrush;
    const bool pixelCanvas = m.mContext->params->pixelCanvas;
    if (m.mLine.ver() >= 24)
        outline.set_width(m.mBrush->strokewidth());
    else
        outline.set_width(pixelCanvas ? 0.0f : 3.0f);
    m.mStrokePaths->primary().resetStrokeState(true);
    SalixLeafParams leaf;
    leaf.lineType = m.mLine.linetype();
    leaf.brush = m.mBrush;
    leaf.path = &m.mStrokePaths->primary();
    leaf.strokeBrush = &outline;
    leaf.outlineCanvas = plane.second;
    leaf.lineVersion = m.mLine.ver();
    leaf.pixelCanvas = pixelCanvas;
    leaf.mirror = m.mLine.has_mirror() && m.mLine.mirror().mirrortype() != 0 ? &m.mLine.mirror() : nullptr;
    return plane.stroke->drawMirroredStroke(leaf, {});
}

// A magic-stick line's fill as its record names it: the region around the
// seed of the layer it sampled (or of every layer), in the brush's colour,
// laid into the stroke buffer; the line's merge puts it on its layer.
OrvRect replayMagicStickFill(ReplayManager& m, const ReplayPlane& plane, LayerOrGroupItem* target)
{
    MagicStickInfo info;
    OrvGLView* v = m.view();
    if (!v || !m.mBrush || !m.mLine.magicstick().UnpackTo(&info) || !OrvCanvas::usable(plane.stroke))
        return {};
    LayerManager* layers = m.mContext->layerManager;
    LayerOrGroupItem* sampled = layers->getItemById(m.mKey, QString::fromStdString(info.layerid()), true);
    const bool found = sampled && m.mContext->isLayerOrGroupValid(sampled);
    // The sampled layer is gone: only a fill that sampled every layer runs.
    if (!found && !info.sampleforall())
        return {};
    if (found)
        layers->setActiveItem(m.mKey, sampled, true);
    const float s = m.mCurrentScale;
    OrvGLView::PaintPotFill f;
    f.canvasKey = m.mKey;
    f.userId = m.mUserId;
    f.frameId = m.mFrameId;
    f.item = found ? sampled : target;
    f.minX = int(float(info.minx()) * s);
    f.minY = int(float(info.miny()) * s);
    f.maxX = int(float(info.maxx()) * s);
    f.maxY = int(float(info.maxy()) * s);
    // The seed is kept measured up from the canvas's bottom edge; the fill
    // takes it relative to its region.
    f.x = int(info.potx() * s) - std::max(0, f.minX);
    f.y = int(float(v->canvasHeight) - info.poty() * s) - std::max(0, f.minY);
    f.newColor = m.mBrush->color();
    f.sampleForAll = info.sampleforall();
    f.referLayerId = QString::fromStdString(info.referlayerid());
    f.record = false;
    f.pushToUndo = false;
    f.ver = info.ver();
    f.expandPixelCount = int(float(info.expand()) * s);
    f.tolerance = info.tolerance();
    f.antiAlias = info.antialias();
    f.isReplay = true;
    f.animate = false;
    f.inLayerMask = info.inlayermask();
    if (info.picknotcontinuous())
        OrvLog(kLineSegWhere, __LINE__,
               QStringLiteral("drawLineSeg %1 magic stick of every similar pixel filled as its connected region")
                   .arg(m.mCursor));
    OrvCanvas::clearIfUsable(plane.stroke);
    // The fill is worked out in 8-bit pixels; the stroke buffer takes it in
    // its own format.
    PaintParams* params = m.mContext->params;
    OrvCanvas* scratch = params->acquireTempFramebuffer();
    OrvRect filled;
    const int w = plane.stroke->width(), h = plane.stroke->height();
    if (scratch->resize(w, h, RGBA8)) {
        scratch->clear();
        f.into = scratch;
        filled = v->paintPotFillColor(f);
        if (!filled.isEmpty())
            plane.stroke->blitFrom(*scratch, OrvIntRect(0, 0, w, h), OrvIntRect(0, 0, w, h), GL_NEAREST);
    }
    params->releaseTempFramebuffer();
    return filled;
}

// Writes the stroke buffers into the plane's pixels, as the pen's stroke is.
void replayMergePlane(ReplayManager& m, const ReplayStepKind& k, const ReplayPlane& plane, const OrvRect& rect)
{
    PaintParams* params = m.mContext->params;
    RenderAssist* assist = m.view()->getRenderAssist(m.mKey);
    Brush brush = *m.mBrush;
    if (k.selection) {
        // The selection mask's alpha is what lies outside the selection.
        brush.set_eraser(!brush.eraser());
        brush.set_color(int32_t(0xFF000000u));
    }
    OrvCanvas* scratch = params->acquireTempFramebuffer();
    if (scratch->resize(plane.target->width(), plane.target->height(), plane.target->format())) {
        StrokeMergeParams merge;
        merge.brush = &brush;
        merge.layer = plane.target;
        merge.lockAlpha = plane.layer && plane.layer->info.islockalpha() && !m.mLine.drawinmask();
        merge.stroke = plane.stroke;
        merge.strokeMask = plane.second;
        merge.scratch = scratch;
        merge.rect = rect;
        merge.lineType = m.mLine.linetype();
        merge.useSelection = !assist->selectionBounds.isEmpty() && plane.target != assist->selectionCanvas;
        merge.selection = merge.useSelection ? assist->selectionCanvas : nullptr;
        merge.engineVersion = m.mLine.ver();
        merge.pixelCanvas = params->pixelCanvas;
        merge.copyMode = k.smear && !k.selection;
        merge.secondary = !merge.copyMode && brush.usedualbrush() && brush.has_dualbrush();
        m.mContext->layerManager->compositor->mergeStroke(merge);
    } else {
        OrvLog(kLineSegWhere, __LINE__, QStringLiteral("drawLineSeg %1 scratch allocation failed").arg(m.mCursor));
    }
    params->releaseTempFramebuffer();
    plane.target->unionContentRect(rect);
    plane.target->setThumbnailStale(true);
}

// Files the replayed line in the undo history with its layers' pixels
// before the merge. False when the pixels could not be kept: the step is
// then taken back and the stroke is not merged.
bool replayRecordLine(ReplayManager& m, const std::vector<ReplayPlane>& planes, const OrvRect& rect)
{
    ActionManager* actions = m.mContext->actionManager;
    AutoSaveManager* saver = m.mContext->autoSaveManager;
    if (!actions)
        return true;
    ActionFragment* fragment = actions->addPackedAction(m.mKey, m.mUserId, m.mFrameId, m.mLine, &rect, false);
    if (!fragment)
        return true;
    bool saved = saver != nullptr;
    if (planes.size() == 3) {
        std::vector<OrvRect> bounds;
        for (const ReplayPlane& p : planes)
            bounds.push_back(p.target->contentRect);
        fragment->setPreBoundRectList(bounds);
        const QStringList names = fragment->genPreDataFileNames(3);
        for (int i = 0; saved && i < 3; ++i)
            saved = i < names.size()
                && orv::undo::saveLayerRectData(*saver, fragment, names[i], *planes[size_t(i)].target, &rect);
    } else {
        fragment->preBoundRect = planes.front().target->contentRect;
        saved = saved
            && orv::undo::saveLayerRectData(*saver, fragment, fragment->getDataFileName(), *planes.front().target,
                                            &rect);
    }
    if (!saved) {
        m.view()->dropUnsavedStep(m.mKey, fragment);
        return false;
    }
    m.view()->markModified();
    return true;
}

// One step of a liquid line: it moves the displacement grid of the open
// liquefy edit as the liquefy tool's strokes do. Drawn into the grid's
// first copy from its second; the grid takes the copy over once the line
// is complete, and the edit's area grows by the line's.
void replayLiquidStep(ReplayManager& m, const ReplayStepKind& k, RenderAssist& assist)
{
    OrvGLView* v = m.view();
    const auto finish = [&m, &assist] {
        assist.bufferActive = false;
        m.mNextPointIndex = 0;
        m.mStrokeWork = 0;
        m.mLineRect = OrvRect();
        m.mLine.Clear();
        m.scheduleNext();
    };
    OrvCanvas* grid = Layer::canvasOf(assist.liquefyLayer);
    OrvCanvas* target = Layer::canvasOf(assist.liquefyBackup1);
    OrvCanvas* source = Layer::canvasOf(assist.liquefyBackup2);
    if (assist.mode != RenderAssist::ModeLiquefy || !OrvCanvas::usable(grid) || !OrvCanvas::usable(target)
        || !OrvCanvas::usable(source)) {
        OrvLog(kLineSegWhere, __LINE__,
               QStringLiteral("drawLineSeg %1 liquid line without a liquefy grid, line dropped").arg(m.mCursor));
        finish();
        return;
    }
    // The backups are taken at the edit's first line, as the tool takes them.
    if (m.mNextPointIndex == 0)
        v->takeLiquefyBackups(assist);
    replayFeedFreehand(m, k, stepPointBudget(m, true));
    LiquifyStrokeParams p;
    p.source = source;
    p.selectionMask = v->liquefySelectionMask(assist);
    p.useSelMask = p.selectionMask != nullptr;
    p.path = &m.mStrokePaths->primary();
    p.brushType = k.brushType;
    p.radius = m.mBrush->width() * 0.5f;
    p.strength = m.mBrush->smearstrength();
    p.liquifyVersion = assist.liquefyVersion;
    p.render = true;
    p.mirror = m.mLine.has_mirror() && m.mLine.mirror().mirrortype() > 0 ? &m.mLine.mirror() : nullptr;
    p.lineVersion = m.mLine.ver();
    OrvRect drawn = target->drawLiquifyStroke(p);
    ++assist.liquefyGridGeneration;
    v->clampToCanvas(drawn);
    if (!drawn.isEmpty()) {
        m.mLineRect.unite(drawn);
        v->renderCanvas(&drawn, m.mKey);
    }
    if (m.mNextPointIndex < m.mLine.points_size()) {
        m.mStrokeWork = 0;
        m.scheduleRunnable(&m.mDrawLineSegRunnable, m.isExporting() ? 1 : m.mStepDelayMs.load(),
                           QStringLiteral("drawLineSegRunnable"));
        m.mCurrentRunnable = &m.mDrawLineSegRunnable;
        return;
    }
    OrvRect area = m.mLineRect;
    v->clampToCanvas(area);
    if (!area.isEmpty()) {
        area = outwardPixels(area);
        v->clampToCanvas(area);
        grid->copyRectFrom(*target, 0, 0, target->width(), target->height());
        ++assist.liquefyGridGeneration;
        assist.editRect.unite(area);
        v->renderCanvas(&area, m.mKey);
    }
    finish();
}

} // namespace

void ReplayManager::drawLineSeg()
{
    if (mState != kPlaying) {
        mCurrentRunnable = &mDrawLineSegRunnable;
        return;
    }
    OrvGLView* v = view();
    RenderAssist* assist = v && mContext && mContext->params ? mContext->params->assists.value(mKey) : nullptr;
    auto drop = [this, assist](const QString& why) {
        // The line is dropped; the replay goes on with the next action.
        OrvLog(kLineSegWhere, __LINE__, QStringLiteral("drawLineSeg %1 %2, line dropped").arg(mCursor).arg(why));
        if (assist)
            assist->bufferActive = false;
        mNextPointIndex = 0;
        mTaperApplied = false;
        mStrokeWork = 0;
        mLine.Clear();
        scheduleNext();
    };
    if (!assist || !mBrush || !mStrokePaths) {
        drop(QStringLiteral("no render assist"));
        return;
    }

    ReplayStepKind k;
    k.brushType = mLine.brushtype();
    assist->brushType = k.brushType;
    k.leaf = isLeafLine(mLine.linetype());
    BrushLibrary* library = brushLibrary();
    k.smear = library && library->needSmearRender(k.brushType, mBrush, k.leaf, true);
    k.mixSmear = k.brushType == DrawLine::BRU_SMEAR && mBrush->mixcolopen() && !mBrush->eraser()
        && !mBrush->usedualbrush() && !k.leaf;
    k.liquid = isLiquifyBrushType(k.brushType);
    if (k.liquid) {
        // Liquid lines move the grid of an open liquefy edit; without one
        // there is nothing to move.
        if (!mLiquefyAction) {
            drop(QStringLiteral("liquid line without a liquefy"));
            return;
        }
        replayLiquidStep(*this, k, *assist);
        return;
    }
    k.dual = mBrush->usedualbrush() && mBrush->has_dualbrush() && mDualBrush && !k.smear && !mFilterAction;
    const QString layerId = QString::fromStdString(mLine.layerid());
    k.selection = isSelectionTarget(layerId);
    k.wiggly = mLine.has_wigglylineinfo() && !mLine.wigglylineinfo().layerid1().empty()
        && OrvCanvas::usable(assist->strokeTexture1) && OrvCanvas::usable(assist->strokeTexture2);
    k.shape = mLine.linetype() != DrawLine::NORMAL && !k.leaf;
    k.stampPaced = orv::replay::isStampPacedLine(mLine.linetype(), mLine.ver(), k.smear, k.liquid);
    k.copies = orv::replay::mirrorCopies(mLine.has_mirror() ? &mLine.mirror() : nullptr);

    if (!OrvCanvas::usable(assist->strokeTexture0) || !OrvCanvas::usable(assist->layerSnapshot0)) {
        // Without its buffers the line cannot be drawn; waiting would halt
        // the replay for good.
        drop(QStringLiteral("no stroke canvas"));
        return;
    }

    // The planes: the target layer (a group's mask, the selection) and on a
    // wiggly draft the other two layers.
    std::vector<ReplayPlane> planes;
    LayerOrGroupItem* item = checkLayerOrGroupItemExist(mKey, layerId, true);
    if (!item) {
        drop(QStringLiteral("no target"));
        return;
    }
    ReplayPlane main{item, nullptr, nullptr, assist->strokeTexture0, assist->layerSnapshot0};
    if (k.selection) {
        main.target = assist->selectionCanvas;
    } else if (item->isGroup()) {
        main.target = item->getGroupMaskCanvas();
    } else if (item->layer) {
        main.layer = item->layer;
        main.target = mLine.drawinmask() && item->layer->maskCanvas ? item->layer->maskCanvas : item->layer->canvas;
    }
    if (!OrvCanvas::usable(main.target)) {
        drop(QStringLiteral("no target canvas"));
        return;
    }
    planes.push_back(main);
    if (k.wiggly) {
        const WigglyLineInfo& w = mLine.wigglylineinfo();
        const std::string ids[3] = {w.layerid1(), w.layerid2(), w.layerid3()};
        planes.clear();
        for (int i = 0; i < 3; ++i) {
            Layer* l = mContext->layerManager->getLayerById(mKey, QString::fromStdString(ids[i]));
            OrvCanvas* c = l ? l->getCanvas(false) : nullptr;
            if (!OrvCanvas::usable(c)) {
                drop(QStringLiteral("wiggly layer %1 missing").arg(i + 1));
                return;
            }
            planes.push_back({nullptr, l, c, assist->strokeTexture(i), assist->layerSnapshot(i)});
        }
    }

    const int d = mStep.load();
    const bool slowed = k.mixSmear && !flatOut();
    if (slowed)
        setReplaySpeed(std::max(1, d / 4));
    mStepRect = OrvRect();
    mRenderRect = OrvRect();

    if (mNextPointIndex == 0) {
        if (mLine.has_mirror() && mLine.mirror().mirrortype() != 0 && mCurrentScale != 1.0f) {
            MirrorInfo* mirror = mLine.mutable_mirror();
            mirror->set_centerx(mirror->centerx() * mCurrentScale);
            mirror->set_centery(mirror->centery() * mCurrentScale);
        }
        for (const ReplayPlane& p : planes) {
            if (k.smear) {
                // Smudging works on a copy of the layer's paint.
                const OrvIntRect whole(0, 0, p.target->width(), p.target->height());
                p.second->blitFrom(*p.target, whole, OrvIntRect(0, 0, p.second->width(), p.second->height()),
                                   GL_NEAREST);
                p.stroke->copyRectFrom(*p.second, 0, 0, p.stroke->width(), p.stroke->height());
            } else {
                OrvCanvas::clearIfUsable(p.stroke);
                OrvCanvas::clearIfUsable(p.second);
            }
        }
    }

    const int n = mLine.points_size();
    bool continues = false;
    if (mLine.has_magicstick()) {
        // A fill of the region the record names, in the brush's colour, laid
        // down as the stroke: merged and recorded with it below.
        if (mNextPointIndex == 0)
            mStepRect.unite(replayMagicStickFill(*this, planes.front(), item));
        mNextPointIndex = n;
    } else if (k.shape && k.selection && !mLine.has_shapeinfo()) {
        // A selection shape is filled whole in one step; only rectangles
        // and ellipses have an area.
        OrvRect drawn;
        if (n > 0 && mLine.linetype() == DrawLine::RECTANGLE)
            planes.front().stroke->drawRectSelection(drawn, mLine.points(0), mLine.points(n - 1), 1.0f);
        else if (n > 0 && mLine.linetype() == DrawLine::ELLIPSE)
            planes.front().stroke->drawEllipseSelection(drawn, mLine.points(0), mLine.points(n - 1));
        mStepRect.unite(drawn);
        mNextPointIndex = n;
    } else if (k.shape) {
        if (mNextPointIndex == 0) {
            mStrokePaths->reset();
            mStrokePaths->setPathScale(mCurrentScale / mRecordScale);
            replayShapePath(*this);
            // The dual pass starts from the built path, nothing drawn.
            mStrokePaths->selectBrushState(false);
            mStrokePaths->saveBrushState();
            mStrokePaths->selectBrushState(true);
            mNextPointIndex = n;
        }
        mStepRect.unite(replayStamps(*this, k, planes));
        continues = replayStampsLeft(*this, k);
    } else {
        replayFeedFreehand(*this, k, stepPointBudget(*this, k.smear || k.liquid));
        const bool lineDone = mNextPointIndex >= n;
        if (k.leaf) {
            mStepRect.unite(replayLeaf(*this, planes));
            continues = !lineDone;
        } else if (k.stampPaced) {
            mStepRect.unite(replayStamps(*this, k, planes));
            continues = replayStampsLeft(*this, k);
        } else {
            const bool taper = mBrush->opentaper() && !k.smear;
            if (taper && lineDone) {
                // Older tapering lines take their taper over the whole line
                // once it is complete: drawn again from the start.
                for (const ReplayPlane& p : planes)
                    OrvCanvas::clearIfUsable(p.stroke);
                for (int i = 0; i < int(planes.size()); ++i)
                    mStrokePaths->pathAt(i).resetStrokeState(true);
                TaperParams params;
                params.startCount = mBrush->taperheadlength();
                params.endCount = mBrush->tapertaillength();
                params.taperOn = true;
                params.taperEffect = mBrush->tapereffect();
                params.includeLast = true;
                mStrokePaths->applyTaper(params);
                mStepRect = OrvRect(0, 0, float(v->canvasWidth), float(v->canvasHeight));
            }
            mStepRect.unite(replayRenderPass(*this, k, planes, *mBrush, false, -1));
            continues = !lineDone;
        }
    }

    // Mirror copies of the drawn area are composed and merged too.
    if (MirrorModule* mirror = v->mirrorModuleState(); mirror && mLine.has_mirror()
        && mLine.mirror().mirrortype() != 0 && !mStepRect.isEmpty()) {
        for (const OrvRect& copy : mirror->copyDirtyRects(&mStepRect, v->canvasWidth, v->canvasHeight,
                                                          &mLine.mirror()))
            mStepRect.unite(copy);
    }
    mRenderRect.unite(mStepRect);
    assist->bufferActive = true;
    assist->bufferFrozen = false;
    if (!mStepRect.isEmpty())
        v->prepareRenderAssist(mKey, {mStepRect}, nullptr);
    v->clampToCanvas(mRenderRect);
    mLineRect.unite(mRenderRect);

    if (continues) {
        renderFilterStroke(mBrush, k.brushType, k.leaf, &mRenderRect);
        if (!mRenderRect.isEmpty())
            v->renderCanvas(&mRenderRect, mKey);
        else
            v->renderCanvas();
        mStrokeWork = 0;
        // While the view skips renders the next segment follows at once.
        scheduleRunnable(&mDrawLineSegRunnable, isExporting() ? 1 : mStepDelayMs.load(),
                         QStringLiteral("drawLineSegRunnable"));
        mCurrentRunnable = &mDrawLineSegRunnable;
        if (slowed)
            setReplaySpeed(d);
        return;
    }

    // --- The line is complete ---
    OrvRect rect = mLineRect;
    if (k.leaf && mLine.ver() >= 24 && mBrush->blurstep() > 0 && mBrush->blursize() > 0) {
        const float grow = float(gaussianBlurExtent(mBrush->blurstep(), mBrush->blursize()));
        rect = OrvRect(rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow);
    }
    rect = outwardPixels(rect);
    v->clampToCanvas(rect);
    bool merge = !rect.isEmpty();
    if (merge && mHistoryAction && !mSelectionDeform && !mLiquefyAction && !mFilterAction)
        merge = replayRecordLine(*this, planes, rect);
    if (merge) {
        for (const ReplayPlane& p : planes) {
            replayMergePlane(*this, k, p, rect);
            if (p.layer)
                p.layer->unionContentRect(mLineRect, p.target == p.layer->maskCanvas);
        }
        if (k.selection)
            v->calSelectionRect(mKey, true, &rect);
        if (mFilterAction)
            assist->filterRect.unite(rect);
    }
    mTaperListener.reset();
    mNextPointIndex = 0;
    mTaperApplied = false;
    // A brushed filter is worked out over the whole canvas once its stroke
    // is in: the stroke's edge pixels take their share of it too.
    const bool penFilter = mFilterAction && mFilterAction->penmode();
    renderFilterStroke(mBrush, k.brushType, k.leaf, penFilter ? nullptr : &mLineRect);
    for (const ReplayPlane& p : planes) {
        OrvCanvas::clearIfUsable(p.stroke);
        OrvCanvas::clearIfUsable(p.second);
    }
    assist->bufferActive = false;
    const bool spreadRender = v->checkRenderInterval(brushSpread(*mBrush)) || isExporting();
    if (spreadRender || !rect.isEmpty())
        v->renderCanvas(rect.isEmpty() ? nullptr : &rect, mKey);
    mStrokeWork = 0;
    mLineRect = OrvRect();
    mLine.Clear();
    if (slowed)
        setReplaySpeed(d);
    scheduleNext();
}
