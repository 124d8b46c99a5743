#include "ShapeModule.h"

#include "AssertsManager.h"
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "GLTexture.h"
#include "OrvLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "ViewTransform.h"
#include "common/DisplayUnits.h"
#include "paint/view/OrvGLView.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

namespace {

float distance(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

} // namespace

namespace shapegeom {
double angleOf(double dx, double dy);
} // namespace shapegeom

ShapeModule::ShapeModule(PaintContext* ctx) : context(ctx)
{
    reset();
    shapeType = None;
    edgeCount = 6;
    if (!context)
        return;
    // Without a current GL context the icons wait for the first draw.
    if (QOpenGLContext::currentContext())
        loadIcons();
    pointRadius = dp2px(20);
    handleRadius = dp2px(20);
    pointHalfSize = dp2px(12);
    rotationDistance = dp2px(70);
    buttonDistance = dp2px(50);
    dragThreshold = dp2px(10);
    buttonHalfSize = dp2px(20);
}

void ShapeModule::loadIcons()
{
    if (iconsLoaded || !context || !QOpenGLContext::currentContext())
        return;
    iconsLoaded = true;
    initializeOpenGLFunctions();
    auto load = [this](const char* name) {
        auto* texture = new GLTexture(context);
        QImage image = AssertsManager::getInstance()->readImage(QString::fromLatin1(name), -1, -1);
        if (!texture->loadImage(image, false))
            OrvLog(Q_FUNC_INFO, __LINE__,
                   QStringLiteral("engine/paint/tools/ShapeModule icon did not load: %1").arg(QLatin1String(name)));
        return texture;
    };
    centreTexture = load("drawable/shape_center.png");
    rotationTexture = load("drawable/deform-rot.png");
    pointTexture = load("drawable/deform-rect-empty.png");
    submitTexture = load("drawable/shape_submit.png");
    closeTexture = load("drawable/shape_curve_close.png");
    openTexture = load("drawable/shape_curve_open.png");
    removeTexture = load("drawable/shape_rmv.png");
}

ShapeModule::~ShapeModule()
{
    for (GLTexture* t : {centreTexture, rotationTexture, pointTexture, submitTexture, closeTexture, openTexture,
                         removeTexture})
        delete t;
    paths.reset();
}

void ShapeModule::setCallbacks(SubmitFn submitFn, NewShapeFn newShape, ShapeChangedFn changed)
{
    onSubmitShape = std::move(submitFn);
    onNewShape = std::move(newShape);
    onShapeChanged = std::move(changed);
}

void ShapeModule::setShapeParams(ShapeType type, int count)
{
    // Fewer than three edges make no polygon; such a count is refused and
    // the last good one kept.
    if (count < 3) {
        if (type == Polygon)
            OrvLog(Q_FUNC_INFO, __LINE__, QStringLiteral("engine/paint/tools/ShapeModule edge count refused: %1").arg(count));
        count = edgeCount;
    }
    if (type != shapeType || (type == Polygon && count != edgeCount)) {
        submit();
        reset();
        requestRepaint();
    }
    shapeType = type;
    edgeCount = count;
}

void ShapeModule::setStandard(bool on)
{
    finishMorphIfRunning();
    if (on == standard)
        return;
    if (editState == kIdle && curveState == kCurveIdle)
        return;
    standard = on;
    if (!on || editState != kOpen)
        return;
    int index = -1;
    if (shapeType == Rectangle)
        index = 5;
    else if (shapeType == Ellipse || shapeType == MajorArc)
        index = 3;
    if (index < 0 || index >= ctrlView.size())
        return;
    editState = kDraggingPoint;
    dragOffsetX = dragOffsetY = 0;
    dragIndex = index;
    touchMove(ctrlView[index].x, ctrlView[index].y, false);
    editState = kOpen;
}

void ShapeModule::setWigglyDraw(bool on)
{
    finishMorphIfRunning();
    paths.setMirror(on);
}

bool ShapeModule::touchBegin(float x, float y)
{
    beforeTouch();
    if (shapeType == Curve)
        return curveTouchBegin(x, y);
    return shapeTouchBegin(x, y);
}

bool ShapeModule::touchMove(float x, float y, bool fromTouch)
{
    beforeTouch();
    if (shapeType == Curve) {
        curveDrag(x, y);
        return curveState != kCurveSubmitPressed;
    }
    return shapeTouchMove(x, y, fromTouch);
}

bool ShapeModule::touchEnd(float x, float y)
{
    if (shapeType == Curve)
        return curveTouchEnd(x, y);
    return shapeTouchEnd(x, y);
}

void ShapeModule::beforeTouch()
{
    finishMorphIfRunning();
    if (hasRecognizedOutline() && !keepsRecognizedOutline())
        updateViewPositions();
}

void ShapeModule::prepareStroke()
{
    int s1 = 0, s2 = 0, s3 = 0;
    if (strokeRecord) {
        if (strokeRecord->has_wigglylineinfo()) {
            s1 = strokeRecord->wigglylineinfo().randomseed1();
            s2 = strokeRecord->wigglylineinfo().randomseed2();
            s3 = strokeRecord->wigglylineinfo().randomseed3();
        } else {
            s1 = s2 = s3 = strokeRecord->randomseed();
        }
    }
    const Brush* brush = nullptr;
    if (context && context->params)
        brush = PaintEngine::getInstance()->getBrush(context->params->getCanvasKey(), -1);
    paths.setRandomSeed({s1, s2, s3, brush && brush->usetexoffset(), brush ? brush->ver() : 0});
}

bool ShapeModule::shapeTouchBegin(float x, float y)
{
    const int before = editState;
    if (editState == kIdle) {
        pressPoint = OrvPoint(x, y);
        prepareStroke();
        editState = kPressed;
    } else if (editState == kOpen) {
        hitShapeHandles(x, y);
    }
    if (before == kOpen && editState == kOpen) {
        submit();
        reset();
        return true;
    }
    return editState == kPressed || editState == kRotating || editState == kMoving || editState == kDraggingPoint;
}

void ShapeModule::hitShapeHandles(float x, float y)
{
    int count = int(ctrlView.size());
    if (shapeType == MajorArc)
        count = std::max(0, count - 2);
    for (int i = 0; i < count; ++i) {
        if (distance(ctrlView[i].x, ctrlView[i].y, x, y) < pointRadius) {
            dragIndex = i;
            dragOffsetX = ctrlView[i].x - x;
            dragOffsetY = ctrlView[i].y - y;
            editState = kDraggingPoint;
            return;
        }
    }
    if (shapeType != MinorArc && !(shapeType == LineStrip && !closed)
        && distance(centre.x, centre.y, x, y) < handleRadius) {
        dragOffsetX = centre.x - x;
        dragOffsetY = centre.y - y;
        editState = kMoving;
        return;
    }
    if (shapeType != Line && hasRotationHandle() && distance(rotationHandle.x, rotationHandle.y, x, y) < handleRadius) {
        dragOffsetX = rotationHandle.x - x;
        dragOffsetY = rotationHandle.y - y;
        editState = kRotating;
    }
}

bool ShapeModule::shapeTouchMove(float x, float y, bool fromTouch)
{
    using shapegeom::angleOf;
    const float tx = x + dragOffsetX, ty = y + dragOffsetY;
    switch (editState) {
    case kPressed:
        if (distance(x, y, pressPoint.x, pressPoint.y) <= dragThreshold)
            return false;
        submit();
        if (fromOneLineShape)
            return false;
        onNewShape(pressPoint.x, pressPoint.y);
        // The view has just given the shape a fresh record and seeds.
        prepareStroke();
        createFromDrag(pressPoint, OrvPoint(x, y));
        editState = kDraggingOut;
        break;
    case kDraggingOut:
        createFromDrag(pressPoint, OrvPoint(x, y));
        break;
    case kRotating:
        if (shapeType != Line && shapeType != LineStrip)
            rotateShape(float(angleOf(tx - centre.x, ty - centre.y)),
                        float(angleOf(rotationHandle.x - centre.x, rotationHandle.y - centre.y)));
        break;
    case kMoving:
        moveShape(tx, ty);
        break;
    case kDraggingPoint:
        dragControlPoint(tx, ty);
        break;
    default:
        return false;
    }
    buildStroke();
    onShapeChanged(fromTouch);
    return true;
}

bool ShapeModule::shapeTouchEnd(float x, float y)
{
    switch (editState) {
    case kPressed:
    case kOpen:
        submit();
        reset();
        return !fromOneLineShape;
    case kDraggingOut:
    case kRotating:
    case kMoving:
    case kDraggingPoint:
        touchMove(x, y, false);
        editState = kOpen;
        return true;
    default:
        return false;
    }
}

bool ShapeModule::curveTouchBegin(float x, float y)
{
    if (curveState == kCurveIdle) {
        prepareStroke();
        ctrlView.clear();
        ctrlCanvas.clear();
        const OrvPoint c = toCanvas(x, y);
        ctrlView.append(OrvPoint(x, y));
        ctrlCanvas.append(OrvPoint(c.x, c.y));
        dragIndex = 0;
        dragOffsetX = dragOffsetY = 0;
        layoutCurveButtons();
        curveState = kCurvePointAdded;
        onNewShape(x, y);
        prepareStroke();
        return false;
    }
    if (curveState != kCurveOpen)
        return false;
    for (int i = 0; i < ctrlView.size(); ++i) {
        if (distance(ctrlView[i].x, ctrlView[i].y, x, y) < pointRadius) {
            dragIndex = i;
            dragOffsetX = ctrlView[i].x - x;
            dragOffsetY = ctrlView[i].y - y;
            curveState = kCurveDragging;
            return false;
        }
    }
    if (distance(curveSubmitButton.x, curveSubmitButton.y, x, y) < handleRadius) {
        curveState = kCurveSubmitPressed;
        return false;
    }
    if (distance(curveCloseButton.x, curveCloseButton.y, x, y) < handleRadius) {
        curveState = kCurveClosePressed;
        return false;
    }
    const OrvPoint c = toCanvas(x, y);
    const int segment = hitCurvePath(c.x, c.y);
    if (segment >= 0) {
        ctrlView.insert(segment + 1, OrvPoint(x, y));
        ctrlCanvas.insert(segment + 1, OrvPoint(c.x, c.y));
        dragIndex = segment + 1;
    } else {
        ctrlView.append(OrvPoint(x, y));
        ctrlCanvas.append(OrvPoint(c.x, c.y));
        dragIndex = int(ctrlView.size()) - 1;
    }
    dragOffsetX = dragOffsetY = 0;
    curveState = kCurvePointAdded;
    return false;
}

int ShapeModule::hitCurvePath(float cx, float cy) const
{
    if (segmentPointCounts.isEmpty())
        return -1;
    const OrvPath& path = paths.primary();
    const float scale = viewScale();
    const int step = std::max(1, int(std::max(scale > 0 ? pointHalfSize / scale : pointHalfSize, pointHalfSize)));
    int segment = 0;
    int segmentEnd = segmentPointCounts[0];
    for (int i = 0; i < path.pointCount(); i += step) {
        while (i >= segmentEnd && segment + 1 < segmentPointCounts.size()) {
            ++segment;
            segmentEnd += segmentPointCounts[segment];
        }
        if (i >= segmentEnd)
            break;
        const OrvPoint& p = path.point(i);
        if (distance(p.x, p.y, cx, cy) < 2.0f * step)
            return segment;
    }
    return -1;
}

void ShapeModule::curveDrag(float x, float y)
{
    if (curveState == kCurvePointAdded) {
        if (dragIndex >= ctrlView.size()
            || distance(x, y, ctrlView[dragIndex].x, ctrlView[dragIndex].y) <= dragThreshold) {
            paths.resetStrokeState();
            return;
        }
        if (ctrlView.size() == 1) {
            const OrvPoint c = toCanvas(x, y);
            ctrlView.append(OrvPoint(x, y));
            ctrlCanvas.append(OrvPoint(c.x, c.y));
            dragIndex = 1;
        }
        curveState = kCurveDragging;
        if (dragIndex <= 1)
            layoutCurveButtons();
    }
    if ((curveState == kCurveDragging || curveState == kCurveOnNeighbour) && dragIndex < ctrlView.size()) {
        const float tx = x + dragOffsetX, ty = y + dragOffsetY;
        ctrlView[dragIndex] = OrvPoint(tx, ty);
        const OrvPoint c = toCanvas(tx, ty);
        ctrlCanvas[dragIndex] = OrvPoint(c.x, c.y);
        curveState = kCurveDragging;
        if (ctrlView.size() > 1) {
            if (dragIndex > 0
                && distance(tx, ty, ctrlView[dragIndex - 1].x, ctrlView[dragIndex - 1].y) < handleRadius) {
                curveState = kCurveOnNeighbour;
                mergeWithPrevious = true;
            } else if (dragIndex + 1 < ctrlView.size()
                       && distance(tx, ty, ctrlView[dragIndex + 1].x, ctrlView[dragIndex + 1].y) < handleRadius) {
                curveState = kCurveOnNeighbour;
                mergeWithPrevious = false;
            }
        }
        if (dragIndex <= 1)
            layoutCurveButtons();
    }
    if (curveState >= kCurveOpen && curveState <= kCurveClosePressed) {
        buildStroke();
        onShapeChanged(true);
    }
}

bool ShapeModule::curveTouchEnd(float x, float y)
{
    switch (curveState) {
    case kCurvePointAdded:
    case kCurveDragging:
        curveState = kCurveDragging;
        curveDrag(x, y);
        if (curveState != kCurveOnNeighbour) {
            curveState = kCurveOpen;
            return true;
        }
        return removeDraggedCurvePoint();
    case kCurveOnNeighbour:
        return removeDraggedCurvePoint();
    case kCurveClosePressed:
        closed = !closed;
        curveState = kCurveOpen;
        buildStroke();
        onShapeChanged(false);
        return true;
    case kCurveSubmitPressed:
        submit();
        reset();
        return !fromOneLineShape;
    default:
        return false;
    }
}

bool ShapeModule::removeDraggedCurvePoint()
{
    if (dragIndex >= 0 && dragIndex < ctrlView.size() && ctrlView.size() > 1) {
        ctrlView.removeAt(dragIndex);
        ctrlCanvas.removeAt(dragIndex);
    }
    curveState = kCurveOpen;
    if (dragIndex <= 1)
        layoutCurveButtons();
    buildStroke();
    onShapeChanged(false);
    return true;
}

void ShapeModule::buildStroke()
{
    paths.reset();
    if (hasRecognizedOutline()) {
        rebuildRecognizedPath();
        return;
    }
    const int ver = strokeRecord ? strokeRecord->ver() : 0;
    const QList<OrvPoint>& p = ctrlCanvas;
    const int n = int(p.size());
    auto addShapePoint = [&](const OrvPoint& q) { paths.addPoint(q.x, q.y, 0, ver, 100, 0, -1); };
    auto polyline = [&](bool close) {
        if (n == 0)
            return;
        paths.setStartPoint(p[0].x, p[0].y);
        for (int i = 1; i < n; ++i)
            addShapePoint(p[i]);
        if (close)
            addShapePoint(p[0]);
    };
    switch (shapeType) {
    case Line:
        if (n >= 2) {
            paths.setStartPointEx(p[0].x, p[0].y, 100, 0, 0, -1);
            addShapePoint(p[1]);
        }
        break;
    case Ellipse:
        if (n >= 4) {
            RotatedEllipse e;
            e.axisX1 = p[1].x;
            e.axisY1 = p[1].y;
            e.axisX2 = p[3].x;
            e.axisY2 = p[3].y;
            const float cx = (p[1].x + p[3].x) / 2, cy = (p[1].y + p[3].y) / 2;
            e.otherRadius = distance(p[0].x, p[0].y, cx, cy);
            e.mode = ver;
            paths.addRotatedEllipse(e);
        }
        break;
    case MajorArc:
        if (n >= 6)
            addEllipseArc(ver);
        break;
    case MinorArc:
        if (n >= 2)
            addCurve(std::vector<OrvPoint>(p.begin(), p.end()), false, nullptr);
        break;
    case LineStrip:
        polyline(closed);
        break;
    case Rectangle:
    case Polygon:
        polyline(true);
        break;
    case Curve:
        if (n < 2) {
            segmentPointCounts.clear();
        } else if (n == 2) {
            paths.setStartPoint(p[0].x, p[0].y);
            addShapePoint(p[1]);
            // One segment: a tap on it inserts a point between the two ends.
            segmentPointCounts = {paths.primary().pointCount()};
        } else {
            std::vector<int> counts;
            addCurve(std::vector<OrvPoint>(p.begin(), p.end()), closed, &counts);
            segmentPointCounts = QList<int32_t>(counts.begin(), counts.end());
        }
        break;
    default:
        break;
    }
}

void ShapeModule::addCurve(const std::vector<OrvPoint>& points, bool close, std::vector<int>* counts)
{
    paths.primary().curve(points, 1.0f, close, counts);
    if (paths.mirror()) {
        paths.copy(0).curve(points, 1.0f, close);
        paths.copy(1).curve(points, 1.0f, close);
    }
}

// The arc of the ellipse through the four axis ends from point 4 to point 5,
// counter-clockwise on screen, one degree of the ellipse parameter a step.
void ShapeModule::addEllipseArc(int ver)
{
    const QList<OrvPoint>& p = ctrlCanvas;
    const double cx = (p[1].x + p[3].x) / 2.0, cy = (p[1].y + p[3].y) / 2.0;
    const double ux = p[3].x - cx, uy = p[3].y - cy; // parameter 0
    const double vx = p[0].x - cx, vy = p[0].y - cy; // parameter 90 degrees
    const double det = ux * vy - uy * vx;
    if (std::fabs(det) < 1e-9)
        return;
    auto param = [&](const OrvPoint& q) {
        const double dx = q.x - cx, dy = q.y - cy;
        const double a = (dx * vy - dy * vx) / det;
        const double b = (ux * dy - uy * dx) / det;
        return std::atan2(b, a);
    };
    const double start = param(p[4]);
    double end = param(p[5]);
    while (end <= start)
        end += 2.0 * M_PI;
    const double step = M_PI / 180.0;
    auto at = [&](double t) {
        return OrvPoint(float(cx + std::cos(t) * ux + std::sin(t) * vx), float(cy + std::cos(t) * uy + std::sin(t) * vy));
    };
    const OrvPoint first = at(start);
    paths.setStartPoint(first.x, first.y);
    for (double t = start + step; t < end; t += step) {
        const OrvPoint q = at(t);
        paths.addPoint(q.x, q.y, 0, ver, 100, 0, -1);
    }
    const OrvPoint last = at(end);
    paths.addPoint(last.x, last.y, 0, ver, 100, 0, -1);
}

void ShapeModule::submit()
{
    finishMorphIfRunning();
    if (paths.primary().pointCount() == 0)
        return;
    // The handler may reset the module; it gets its own copy of the points.
    const bool outline = hasRecognizedOutline();
    QList<OrvPoint> points = outline ? recognizedSubmitPoints() : ctrlCanvas;
    if (hasNoExtent(points)) {
        // Dragged down to a point: there is no shape left to draw, and its
        // preview goes with it.
        OrvLog(Q_FUNC_INFO, __LINE__,
               QStringLiteral("engine/paint/tools/ShapeModule shape without extent dropped, type: %1").arg(int(shapeType)));
        paths.reset();
        onShapeChanged(false);
    } else if (outline) {
        onSubmitShape(LineStrip, points, false, fromOneLineShape);
    } else {
        onSubmitShape(shapeType, points, closed, fromOneLineShape);
    }
    requestRepaint();
    paths.reset();
}

bool ShapeModule::hasNoExtent(const QList<OrvPoint>& points)
{
    // Coinciding to a hundredth of a pixel: a tiny shape drawn at a high
    // zoom still counts.
    constexpr float kNoExtent = 0.01f;
    if (points.isEmpty())
        return true;
    float left = points.front().x, right = left, top = points.front().y, bottom = top;
    for (const OrvPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return true;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return right - left < kNoExtent && bottom - top < kNoExtent;
}

void ShapeModule::reset()
{
    editState = kIdle;
    curveState = kCurveIdle;
    ctrlView.clear();
    ctrlCanvas.clear();
    controlQuads.clear();
    segmentPointCounts.clear();
    clearRecognizedShape();
    closed = false;
    dragIndex = 0;
    dragOffsetX = dragOffsetY = 0;
    paths.reset();
}

void ShapeModule::finish(bool submitFirst)
{
    if (submitFirst)
        submit();
    reset();
    fromOneLineShape = false;
}

void ShapeModule::beginRecognizedShape(bool fromOneLine)
{
    if (isShapeOpen() && fromOneLineShape)
        submit();
    reset();
    shapeType = Line;
    fromOneLineShape = fromOneLine;
}

bool ShapeModule::undoEdit()
{
    if (!isShapeOpen())
        return false;
    reset();
    return true;
}

bool ShapeModule::tickMorph()
{
    if (!morphRunning())
        return false;
    const bool running = stepMorph();
    if (running)
        paths.resetStrokeState();
    else
        buildStroke();
    onShapeChanged(false);
    return running;
}

void ShapeModule::refreshShape()
{
    if (!isShapeOpen())
        return;
    auto* view = context ? dynamic_cast<OrvGLView*>(context->view) : nullptr;
    if (!view)
        return;
    view->queueEventUnique(
        [this] {
            if (!isShapeOpen())
                return;
            finishMorphIfRunning();
            buildStroke();
            paths.resetStrokeState();
            onShapeChanged(false);
        },
        QStringLiteral("ShapeModule::refreshShape"), false);
}

void ShapeModule::requestRepaint()
{
    auto* view = context ? dynamic_cast<OrvGLView*>(context->view) : nullptr;
    if (view)
        view->updateView();
}
