// The perspective guides' model: settings from the host, states, editing by
// pointer, the stored form and the canvas size change.
#include "AssistLineModule.h"

#include "AssistLineParams.h"
#include "DisplayUnits.h"
#include "DrawModel.pb.h"
#include "Math.h"
#include "OrvGLView.h"
#include "OrvLog.h"
#include "OrvPaintCallback.h"
#include "OrvTextureManager.h"
#include "PaintContext.h"
#include "StrokePathSet.h"
#include "ViewTransform.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

namespace {

float distance(const OrvPoint& a, float x, float y) { return std::hypot(a.x - x, a.y - y); }
} // namespace

AssistLineModule::AssistLineModule(PaintContext* ctx) : context(ctx)
{
    nodeRadius = dp2px(12);
    hitRadius = dp2px(20);
    snapDistance = dp2px(80);
    if (QOpenGLContext::currentContext()) {
        initializeOpenGLFunctions();
        glReady = true;
        // Warm the texture cache; draw looks them up again by name.
        for (const QString* path : {&nodeTexture, &nodeCheckedTexture, &rotateTexture})
            textureOf(*path);
    }
}

uint32_t AssistLineModule::typeBit(int t)
{
    switch (t) {
    case Isometric:
        return 1u;
    case Grid:
        return 2u;
    case OnePoint:
        return 4u;
    case TwoPoint:
        return 8u;
    case ThreePoint:
        return 16u;
    default:
        return 0u;
    }
}

uint32_t AssistLineModule::packColor(uint32_t color, float alpha)
{
    // An alpha outside 0..1 (or not a number) from the host is held to it.
    const float held = alpha > 0 ? std::min(alpha, 1.0f) : 0.0f;
    const int a = int(held * 255.0f + 0.5f);
    return (uint32_t(a) << 24) | (color & 0x00FFFFFFu);
}

double AssistLineModule::wrapAngle(double a)
{
    if (!std::isfinite(a))
        return 0;
    while (a > Math::PI)
        a -= 2 * Math::PI;
    while (a < -Math::PI)
        a += 2 * Math::PI;
    return a;
}

double AssistLineModule::directionOf(const OrvPoint& a, const OrvPoint& b)
{
    return std::atan2(double(a.y) - double(b.y), double(b.x) - double(a.x));
}

double AssistLineModule::angularDistance(double a, double b)
{
    return std::fabs(wrapAngle(a - b));
}

OrvPoint AssistLineModule::projectOnLine(const OrvPoint& a, double r, const OrvPoint& p)
{
    const double c = std::cos(r);
    const double s = std::sin(r);
    const double h = (double(p.x) - a.x) * c + (double(a.y) - p.y) * s;
    OrvPoint out = p;
    out.x = float(a.x + h * c);
    out.y = float(a.y - h * s);
    return out;
}

float AssistLineModule::fanAngle(float x, float y, float w, float h, bool* inCanvas)
{
    const bool inside = x >= 0 && x <= w && y >= 0 && y <= h;
    if (inCanvas)
        *inCanvas = inside;
    if (inside)
        return float(Math::PI);
    OrvPoint c1, c2;
    const OrvPoint tl(0, 0), tr(w, 0), br(w, h), bl(0, h);
    if (x < 0) {
        if (y < 0)
            c1 = bl, c2 = tr;
        else if (y < h)
            c1 = tl, c2 = bl;
        else
            c1 = tl, c2 = br;
    } else if (x >= w) {
        if (y < 0)
            c1 = tl, c2 = br;
        else if (y < h)
            c1 = tr, c2 = br;
        else
            c1 = tr, c2 = bl;
    } else if (y < 0) {
        c1 = tl, c2 = tr;
    } else {
        c1 = bl, c2 = br;
    }
    const double a1 = std::atan2(double(c1.y) - y, double(c1.x) - x);
    const double a2 = std::atan2(double(c2.y) - y, double(c2.x) - x);
    return float(angularDistance(a1, a2));
}

float AssistLineModule::canvasW() const
{
    return context && context->viewTransform ? context->viewTransform->canvasWidth() : 0.0f;
}

float AssistLineModule::canvasH() const
{
    return context && context->viewTransform ? context->viewTransform->canvasHeight() : 0.0f;
}

OrvPoint AssistLineModule::toView(const OrvPoint& canvas) const
{
    if (!context || !context->viewTransform)
        return OrvPoint(canvas.x, canvas.y);
    return context->viewTransform->canvasToView(canvas.x, canvas.y);
}

OrvPoint AssistLineModule::toCanvas(float x, float y) const
{
    if (!context || !context->viewTransform)
        return OrvPoint(x, y);
    return context->viewTransform->viewToCanvas(x, y);
}

void AssistLineModule::repaint()
{
    if (auto* view = context ? dynamic_cast<OrvGLView*>(context->view) : nullptr)
        view->updateView();
}

void AssistLineModule::post(std::function<void(OrvPaintCallback&)> call)
{
    auto* host = context ? dynamic_cast<OrvPaintCallback*>(context->callback) : nullptr;
    if (!host)
        return;
    std::function<void()> run = [host, call = std::move(call)] { call(*host); };
    if (auto* view = dynamic_cast<OrvGLView*>(context->view))
        view->postEvent(run);
    else
        host->postEvent(run);
}

int AssistLineModule::firstPointIndex() const
{
    switch (type) {
    case TwoPoint:
        return 1;
    case ThreePoint:
        return 3;
    default:
        return 0;
    }
}

PerspCtrlPt* AssistLineModule::currentPoints()
{
    return isPointType(type) ? &points[size_t(firstPointIndex())] : nullptr;
}

int AssistLineModule::pointCount() const
{
    switch (type) {
    case OnePoint:
        return 1;
    case TwoPoint:
        return 2;
    case ThreePoint:
        return 3;
    default:
        return 0;
    }
}

GridGuide* AssistLineModule::currentGrid()
{
    if (type == Isometric)
        return &isometric;
    if (type == Grid)
        return &grid;
    return nullptr;
}

void AssistLineModule::updateViewPositions()
{
    std::lock_guard<std::recursive_mutex> lock(dataMutex);
    const float w = canvasW();
    const float h = canvasH();
    corners = {toView(OrvPoint(0, 0)), toView(OrvPoint(w, 0)), toView(OrvPoint(w, h)), toView(OrvPoint(0, h))};
    if (PerspCtrlPt* pts = currentPoints()) {
        for (int i = 0; i < pointCount(); ++i)
            pts[i].viewPt = toView(pts[i].canvasPt);
    } else if (GridGuide* g = currentGrid()) {
        g->centerViewPt = toView(g->centerCanvasPt);
    }
}

void AssistLineModule::updateUnitRadians(int index)
{
    std::lock_guard<std::recursive_mutex> lock(dataMutex);
    PerspCtrlPt* pts = currentPoints();
    if (!pts)
        return;
    for (int i = 0; i < pointCount(); ++i) {
        if (index >= 0 && i != index)
            continue;
        PerspCtrlPt& p = pts[i];
        p.unitRadian = fanAngle(p.canvasPt.x, p.canvasPt.y, canvasW(), canvasH(), &p.inCanvas) / 24.0f;
    }
}

OrvPoint AssistLineModule::rotationHandlePos()
{
    GridGuide* g = currentGrid();
    if (!g)
        return OrvPoint();
    const OrvPoint c = g->centerViewPt;
    const OrvPoint u = toView(OrvPoint(g->centerCanvasPt.x, g->centerCanvasPt.y - 10));
    double dx = double(u.x) - c.x;
    double dy = double(u.y) - c.y;
    const double len = std::hypot(dx, dy);
    if (len <= 0)
        return c;
    float viewW = 0, viewH = 0;
    if (context && context->viewTransform) {
        viewW = context->viewTransform->viewWidth();
        viewH = context->viewTransform->viewHeight();
    }
    const double reach = std::min(viewW, viewH) / 5.0;
    dx = dx / len * reach;
    dy = dy / len * reach;
    const double r = g->radian;
    return OrvPoint(float(c.x + dx * std::cos(r) - dy * std::sin(r)), float(c.y + dx * std::sin(r) + dy * std::cos(r)));
}

float AssistLineModule::gridCellPixels() const
{
    const GridGuide* g = type == Isometric ? &isometric : type == Grid ? &grid : nullptr;
    if (!g)
        return 0;
    const float s = float(g->size);
    if (g->sizeUnit == QLatin1String("px"))
        return s;
    if (g->sizeUnit == QLatin1String("mm"))
        return mmToPixels ? mmToPixels(s) : 0.0f;
    if (g->sizeUnit == QLatin1String("cm"))
        return mmToPixels ? 10.0f * mmToPixels(s) : 0.0f;
    return 0;
}

void AssistLineModule::setParams(const AssistLineParams* params)
{
    if (!params)
        return;
    // Only the five guide types exist; anything else would index past the
    // point table.
    if (params->type < OnePoint || params->type > Grid) {
        OrvLog("AssistLineModule::setParams", __LINE__,
               QStringLiteral("setParams refused type=%1").arg(params->type));
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(dataMutex);
        type = params->type;
        openAssist = params->openAssist;
        const float w = canvasW();
        const float h = canvasH();
        const bool fresh = !isConfigured(type);
        switch (type) {
        case OnePoint:
            points[0].color = packColor(params->onePtColor, params->onePtAlpha);
            points[0].isChecked = true;
            if (fresh) {
                points[0].canvasPt = OrvPoint(w / 2, h / 2);
                points[0].color = 0x4000FF00u;
            }
            break;
        case TwoPoint:
            points[1].color = packColor(params->twoPt1Color, params->twoPt1Alpha);
            points[2].color = packColor(params->twoPt2Color, params->twoPt2Alpha);
            if (fresh) {
                points[1].canvasPt = OrvPoint(0, h / 2);
                points[1].isChecked = true;
                points[2].canvasPt = OrvPoint(w, h / 2);
                points[2].isChecked = false;
            }
            break;
        case ThreePoint:
            points[3].color = packColor(params->threePt1Color, params->threePt1Alpha);
            points[4].color = packColor(params->threePt2Color, params->threePt2Alpha);
            points[5].color = packColor(params->threePt3Color, params->threePt3Alpha);
            if (fresh) {
                points[3].canvasPt = OrvPoint(w / 2, 0);
                points[3].isChecked = true;
                points[4].canvasPt = OrvPoint(0, h / 2);
                points[4].isChecked = false;
                points[5].canvasPt = OrvPoint(w, h / 2);
                points[5].isChecked = false;
            }
            break;
        default: {
            const bool iso = type == Isometric;
            GridGuide& g = iso ? isometric : grid;
            const float size = iso ? params->isometricSize : params->gridSize;
            // Truncated toward zero; a size no int holds is held to the range.
            g.size = std::isfinite(size) ? int32_t(std::clamp(size, -2.0e9f, 2.0e9f)) : 0;
            g.sizeUnit = unitName(iso ? params->isometricSizeUnit : params->gridSizeUnit);
            g.thickness = iso ? params->isometricThick : params->gridThick;
            g.color = iso ? packColor(params->isometricColor, params->isometricAlpha)
                          : packColor(params->gridColor, params->gridAlpha);
            if (fresh)
                g.centerCanvasPt = OrvPoint(w / 2, h / 2);
            break;
        }
        }
        configuredTypes |= typeBit(type);
        updateViewPositions();
        updateUnitRadians(-1);
    }
    repaint();
}

void AssistLineModule::getParams(AssistLineParams* out) const
{
    if (!out)
        return;
    std::lock_guard<std::recursive_mutex> lock(dataMutex);
    out->type = type;
    out->openAssist = openAssist;
    const auto unitOf = [](const GridGuide& g) { return int32_t(unitCode(g.sizeUnit)); };
    if (isConfigured(Isometric)) {
        out->isometricColor = isometric.color;
        out->isometricAlpha = alphaOf(isometric.color);
        out->isometricSize = float(isometric.size);
        out->isometricThick = isometric.thickness;
        out->isometricSizeUnit = unitOf(isometric);
    }
    if (isConfigured(Grid)) {
        out->gridColor = grid.color;
        out->gridAlpha = alphaOf(grid.color);
        out->gridSize = float(grid.size);
        out->gridThick = grid.thickness;
        out->gridSizeUnit = unitOf(grid);
    }
    if (isConfigured(OnePoint)) {
        out->onePtColor = points[0].color;
        out->onePtAlpha = alphaOf(points[0].color);
    }
    if (isConfigured(TwoPoint)) {
        out->twoPt1Color = points[1].color;
        out->twoPt1Alpha = alphaOf(points[1].color);
        out->twoPt2Color = points[2].color;
        out->twoPt2Alpha = alphaOf(points[2].color);
        out->twoPtChecked = points[2].isChecked ? 1 : 0;
    }
    if (isConfigured(ThreePoint)) {
        out->threePt1Color = points[3].color;
        out->threePt1Alpha = alphaOf(points[3].color);
        out->threePt2Color = points[4].color;
        out->threePt2Alpha = alphaOf(points[4].color);
        out->threePt3Color = points[5].color;
        out->threePt3Alpha = alphaOf(points[5].color);
        out->threePtChecked = points[5].isChecked ? 2 : points[4].isChecked ? 1 : 0;
    }
}

void AssistLineModule::clearStroke()
{
    rawPoints.clear();
    snappedPoints.clear();
    canvasQuad.clear();
    ctrlSprites.clear();
    offCanvasTriangles.clear();
    offCanvasTriangleCount = 0;
    gridQuad.clear();
    gridSprites.clear();
    strokePhase = 0;
    if (strokePaths)
        strokePaths->reset();
}

void AssistLineModule::changeState(bool enable, bool keep)
{
    {
        std::lock_guard<std::recursive_mutex> lock(dataMutex);
        if (enable && keep) {
            state = Shown;
        } else if (enable) {
            state = Editing;
        } else {
            state = Off;
            clearStroke();
        }
    }
    notifyLockState();
    repaint();
}

void AssistLineModule::setHidden(bool on)
{
    {
        std::lock_guard<std::recursive_mutex> lock(dataMutex);
        hidden = on;
    }
    notifyLockState();
}

void AssistLineModule::notifyLockState()
{
    // The host reads the state when the notice runs, not when it was posted.
    AssistLineModule* self = this;
    post([self](OrvPaintCallback& host) {
        bool locked = false;
        {
            std::lock_guard<std::recursive_mutex> lock(self->dataMutex);
            locked = self->state == Shown && !self->hidden;
        }
        host.onAssistLineLockChanged(locked);
    });
}

void AssistLineModule::resetRotation()
{
    {
        std::lock_guard<std::recursive_mutex> lock(dataMutex);
        if (GridGuide* g = currentGrid())
            g->radian = 0;
        updateViewPositions();
    }
    repaint();
}

bool AssistLineModule::editTouchBegin(float x, float y)
{
    std::unique_lock<std::recursive_mutex> lock(dataMutex);
    if (state != Editing)
        return false;
    updateViewPositions();
    if (PerspCtrlPt* pts = currentPoints()) {
        const int n = pointCount();
        int hit = -1;
        int before = -1;
        for (int i = 0; i < n; ++i) {
            if (pts[i].isChecked)
                before = i;
            pts[i].isChecked = false;
            if (hit < 0 && distance(pts[i].viewPt, x, y) < hitRadius) {
                hit = i;
                dragOffset[0] = pts[i].viewPt.x - x;
                dragOffset[1] = pts[i].viewPt.y - y;
                state = Dragging;
            }
        }
        pts[hit >= 0 ? hit : before >= 0 ? before : 0].isChecked = true;
        lock.unlock();
        post([](OrvPaintCallback& host) { host.onAssistLineChanged(); });
        repaint();
        return true;
    }
    if (GridGuide* g = currentGrid()) {
        const OrvPoint handle = rotationHandlePos();
        if (distance(g->centerViewPt, x, y) < hitRadius) {
            dragOffset[0] = g->centerViewPt.x - x;
            dragOffset[1] = g->centerViewPt.y - y;
            state = Dragging;
        } else if (distance(handle, x, y) < hitRadius) {
            dragOffset[0] = handle.x - x;
            dragOffset[1] = handle.y - y;
            state = Rotating;
            rotateStartPt = OrvPoint(x, y);
            rotateMaxMove = 0;
        }
    }
    lock.unlock();
    repaint();
    return true;
}

void AssistLineModule::moveDragged(float x, float y)
{
    const OrvPoint v(x + dragOffset[0], y + dragOffset[1]);
    const OrvPoint c = toCanvas(v.x, v.y);
    if (PerspCtrlPt* pts = currentPoints()) {
        for (int i = 0; i < pointCount(); ++i) {
            if (!pts[i].isChecked)
                continue;
            pts[i].viewPt = v;
            pts[i].canvasPt = OrvPoint(c.x, c.y);
            updateUnitRadians(i);
            return;
        }
    } else if (GridGuide* g = currentGrid()) {
        g->centerViewPt = v;
        g->centerCanvasPt = OrvPoint(c.x, c.y);
    }
}

void AssistLineModule::rotateTo(float x, float y)
{
    GridGuide* g = currentGrid();
    if (!g)
        return;
    const OrvPoint c = g->centerViewPt;
    const OrvPoint h = rotationHandlePos();
    const double px = double(x) + dragOffset[0];
    const double py = double(y) + dragOffset[1];
    const double turn = std::atan2(py - c.y, px - c.x) - std::atan2(double(h.y) - c.y, double(h.x) - c.x);
    g->radian = float(wrapAngle(double(g->radian) + turn));
    rotateMaxMove = std::max(rotateMaxMove, distance(rotateStartPt, x, y));
}

bool AssistLineModule::editTouchMove(float x, float y)
{
    {
        std::lock_guard<std::recursive_mutex> lock(dataMutex);
        if (state == Editing)
            return true;
        if (state == Dragging && (isPointType(type) || isGridType(type)))
            moveDragged(x, y);
        else if (state == Rotating && isGridType(type))
            rotateTo(x, y);
        else
            return false;
    }
    repaint();
    return true;
}

bool AssistLineModule::editTouchEnd(float x, float y)
{
    std::unique_lock<std::recursive_mutex> lock(dataMutex);
    if (state == Editing)
        return true;
    if (state == Dragging) {
        moveDragged(x, y);
        state = Editing;
        lock.unlock();
        repaint();
        return true;
    }
    if (state == Rotating) {
        rotateTo(x, y);
        state = Editing;
        const OrvPoint handle = rotationHandlePos();
        const bool tap = rotateMaxMove < dp2px(6) && distance(handle, x, y) < hitRadius;
        lock.unlock();
        if (tap)
            post([handle](OrvPaintCallback& host) { host.showResetAssistLineRotationView(handle.x, handle.y); });
        repaint();
        return true;
    }
    return false;
}

bool AssistLineModule::showResetRotation(float x, float y)
{
    OrvPoint handle;
    {
        std::lock_guard<std::recursive_mutex> lock(dataMutex);
        if (state != Editing || !isGridType(type))
            return false;
        updateViewPositions();
        handle = rotationHandlePos();
        if (distance(handle, x, y) >= hitRadius)
            return false;
    }
    post([handle](OrvPaintCallback& host) { host.showResetAssistLineRotationView(handle.x, handle.y); });
    return true;
}

void AssistLineModule::writePoint(const PerspCtrlPt& from, PerspCtrlPtInfo* to) const
{
    to->Clear();
    to->mutable_canvaspt()->set_x(from.canvasPt.x);
    to->mutable_canvaspt()->set_y(from.canvasPt.y);
    to->mutable_viewpt()->set_x(from.viewPt.x);
    to->mutable_viewpt()->set_y(from.viewPt.y);
    to->set_incanvas(from.inCanvas);
    to->set_unitradian(from.unitRadian);
    to->set_color(int32_t(from.color));
    to->set_ischecked(from.isChecked);
}

void AssistLineModule::readPoint(const PerspCtrlPtInfo& from, PerspCtrlPt& to)
{
    if (!from.has_canvaspt())
        return;
    to.canvasPt = OrvPoint(from.canvaspt().x(), from.canvaspt().y());
    to.viewPt = from.has_viewpt() ? OrvPoint(from.viewpt().x(), from.viewpt().y()) : OrvPoint(0, 0);
    to.inCanvas = from.incanvas();
    to.unitRadian = from.unitradian();
    to.color = uint32_t(from.color());
    to.isChecked = from.ischecked();
}

void AssistLineModule::writeGrid(const GridGuide& from, GridPersp* to) const
{
    to->Clear();
    to->set_size(from.size);
    to->set_sizeunit(from.sizeUnit.toStdString());
    to->set_thickness(from.thickness);
    to->set_color(int32_t(from.color));
    to->mutable_centercanvaspt()->set_x(from.centerCanvasPt.x);
    to->mutable_centercanvaspt()->set_y(from.centerCanvasPt.y);
    to->mutable_centerviewpt()->set_x(from.centerViewPt.x);
    to->mutable_centerviewpt()->set_y(from.centerViewPt.y);
    to->set_radian(from.radian);
}

void AssistLineModule::readGrid(const GridPersp& from, GridGuide& to)
{
    to.size = from.size();
    to.sizeUnit = QString::fromStdString(from.sizeunit());
    to.thickness = from.thickness();
    to.color = uint32_t(from.color());
    to.centerCanvasPt = from.has_centercanvaspt() ? OrvPoint(from.centercanvaspt().x(), from.centercanvaspt().y())
                                                  : OrvPoint(0, 0);
    to.centerViewPt = from.has_centerviewpt() ? OrvPoint(from.centerviewpt().x(), from.centerviewpt().y())
                                              : OrvPoint(0, 0);
    to.radian = from.radian();
}

void AssistLineModule::toPerspInfo(PerspInfo* info) const
{
    if (!info)
        return;
    std::lock_guard<std::recursive_mutex> lock(dataMutex);
    info->set_openassist(state != Off);
    info->set_type(::PerspType(std::clamp(type, int32_t(OnePoint), int32_t(Grid))));
    if (isConfigured(OnePoint))
        writePoint(points[0], info->mutable_oneptpersp());
    if (isConfigured(TwoPoint)) {
        TwoPtPersp* two = info->mutable_twoptpersp();
        two->Clear();
        writePoint(points[1], two->mutable_pt1());
        writePoint(points[2], two->mutable_pt2());
    }
    if (isConfigured(ThreePoint)) {
        ThreePtPersp* three = info->mutable_threeptpersp();
        three->Clear();
        writePoint(points[3], three->mutable_pt1());
        writePoint(points[4], three->mutable_pt2());
        writePoint(points[5], three->mutable_pt3());
    }
    if (isConfigured(Grid))
        writeGrid(grid, info->mutable_gridpersp());
    if (isConfigured(Isometric))
        writeGrid(isometric, info->mutable_isometricpersp());
}

void AssistLineModule::fromPerspInfo(const PerspInfo* info)
{
    if (!info)
        return;
    bool stateSet = false;
    {
        std::lock_guard<std::recursive_mutex> lock(dataMutex);
        type = std::clamp(int32_t(info->type()), int32_t(OnePoint), int32_t(Grid));
        if (info->has_oneptpersp()) {
            configuredTypes |= typeBit(OnePoint);
            readPoint(info->oneptpersp(), points[0]);
        }
        if (info->has_twoptpersp()) {
            configuredTypes |= typeBit(TwoPoint);
            if (info->twoptpersp().has_pt1())
                readPoint(info->twoptpersp().pt1(), points[1]);
            if (info->twoptpersp().has_pt2())
                readPoint(info->twoptpersp().pt2(), points[2]);
        }
        if (info->has_threeptpersp()) {
            configuredTypes |= typeBit(ThreePoint);
            const ThreePtPersp& three = info->threeptpersp();
            if (three.has_pt1())
                readPoint(three.pt1(), points[3]);
            if (three.has_pt2())
                readPoint(three.pt2(), points[4]);
            if (three.has_pt3())
                readPoint(three.pt3(), points[5]);
        }
        if (info->has_gridpersp()) {
            configuredTypes |= typeBit(Grid);
            readGrid(info->gridpersp(), grid);
        }
        if (info->has_isometricpersp()) {
            configuredTypes |= typeBit(Isometric);
            readGrid(info->isometricpersp(), isometric);
        }
        const bool present = (type == OnePoint && info->has_oneptpersp())
            || (type == TwoPoint && info->has_twoptpersp()) || (type == ThreePoint && info->has_threeptpersp())
            || (type == Grid && info->has_gridpersp()) || (type == Isometric && info->has_isometricpersp());
        if (present) {
            stateSet = true;
            if (info->openassist()) {
                state = Shown;
            } else {
                state = Off;
                clearStroke();
            }
        }
        updateViewPositions();
        updateUnitRadians(-1);
    }
    if (stateSet) {
        notifyLockState();
        repaint();
    }
}

void AssistLineModule::transformPoints(float sx, float sy, float dx, float dy)
{
    // Every configured guide follows the canvas content, not only the type
    // on show: a guide of another type would otherwise point at a different
    // place of the picture after a crop or a scale.
    std::lock_guard<std::recursive_mutex> lock(dataMutex);
    const auto move = [&](OrvPoint& p) { p = OrvPoint(sx * p.x + dx, sy * p.y + dy); };
    const struct {
        int type, first, count;
    } sets[] = {{OnePoint, 0, 1}, {TwoPoint, 1, 2}, {ThreePoint, 3, 3}};
    for (const auto& set : sets) {
        if (!isConfigured(set.type) && set.type != type)
            continue;
        for (int i = set.first; i < set.first + set.count; ++i) {
            move(points[size_t(i)].canvasPt);
            points[size_t(i)].viewPt = toView(points[size_t(i)].canvasPt);
        }
    }
    if (isConfigured(Isometric))
        move(isometric.centerCanvasPt);
    if (isConfigured(Grid))
        move(grid.centerCanvasPt);
    updateUnitRadians(-1);
}

void AssistLineModule::setStrokeTargets(DrawLine* line, StrokePathSet* paths)
{
    strokeLine = line;
    strokePaths = paths;
}
