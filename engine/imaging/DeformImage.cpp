#include "DeformImage.h"

#include "ColorWord.h"
#include "DeformLog.h"
#include "DisplayUnits.h"
#include "LayerAction.pb.h"
#include "PaintContext.h"
#include "PerspectiveMatrix.h"
#include "ViewTransform.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

ImgDeformation::ImgDeformation(PaintContext* context, const DeformationParams& params, const DeformIcons& icons,
                               float handleSize, bool versionFlag)
    : QOpenGLExtraFunctions(QOpenGLContext::currentContext()), context(context), icons(icons),
      handleSize(handleSize), versionFlag(versionFlag)
{
    Q_UNUSED(params);
    moveThreshold = dp2px(2);
    argbToPremultipliedRgba(0xFFCCCCCCu, 1.0f, outlineColor);
}

ImgDeformation::~ImgDeformation()
{
    freeLineGuides();
    clearSnapState();
    qDeleteAll(points);
    points.clear();
}

ViewTransform* ImgDeformation::view() const { return context ? context->viewTransform : nullptr; }

// --- Base behaviour of the variant operations ---

float ImgDeformation::angle() { return 0; }
void ImgDeformation::initPoints(const DeformationParams&) {}
void ImgDeformation::initGuides(const DeformationParams&, const QList<OrvRect>*) {}
int ImgDeformation::initTexcoords(const DeformationParams&) { return 0; }
void ImgDeformation::clearOutline() {}
void ImgDeformation::movePoint(float, float, float, float) {}
void ImgDeformation::buildVertices() {}
void ImgDeformation::flipPoints(bool) {}
void ImgDeformation::buildPolygon() {}
bool ImgDeformation::isScaling() { return false; }
void ImgDeformation::filterGuides(QList<AlignmentLine*>&) {}
float ImgDeformation::addRotation(float) { return 0; }
float ImgDeformation::centerX() { return 0; }
float ImgDeformation::centerY() { return 0; }
float ImgDeformation::handleAngle(int) { return 0; }
float ImgDeformation::scale() { return 1; }
DeformTurn ImgDeformation::turnState() const { return {}; }
void ImgDeformation::setTurnState(const DeformTurn&) {}

void ImgDeformation::keepRatio(float dx, float dy, bool, bool, float out[2])
{
    out[0] = dx;
    out[1] = dy;
}

QMatrix4x4 ImgDeformation::mvpMatrix()
{
    return view() ? view()->getCanvasMvp() : QMatrix4x4();
}

void ImgDeformation::touchBegin(float x, float y)
{
    picked = nullptr;
    pickedIndex = -1;
    float r = handleSize * 2.5f;
    for (int i = 0; i < points.size(); ++i) {
        const QPointF v = toView(*points[i]);
        const float d = std::hypot(float(v.x()) - x, float(v.y()) - y);
        // The later of equally near points wins.
        if (d <= r) {
            picked = points[i];
            pickedIndex = i;
            r = d;
        }
    }
    lastX = x;
    lastY = y;
    if (!picked)
        moveAll = true;
}

void ImgDeformation::touchEnd()
{
    picked = nullptr;
    pickedIndex = -1;
    moved = moveAll = false;
    if (gestureOpen) {
        gestureOpen = false;
        redoStack.clear();
        undoStack.append({false, false, gestureStartPoints, currentPoints(), gestureStartTurn, turnState()});
        notifyHistory();
    }
    clearSnapState();
    notifyGestureEnd();
}

void ImgDeformation::reset()
{
    bool atStart = true;
    for (int i = 0; i < points.size() && atStart; ++i)
        atStart = *points[i] == initialPoints.value(i);
    if (!atStart) {
        redoStack.clear();
        gestureStartPoints = currentPoints();
        applyPoints(initialPoints);
        // The variant's reset brings its turn back to the initial one.
        undoStack.append({flipH != 1, flipV != 1, gestureStartPoints, initialPoints, turnState(), DeformTurn{}});
        notifyHistory();
    }
    flipH = flipV = 1;
    untransformed = true;
}

OrvRect ImgDeformation::mapRectBounds(const OrvRect&) { return bounds(); }
OrvRect ImgDeformation::bounds() { return roundedBounds(currentPoints()); }
OrvRect ImgDeformation::initialBounds() { return roundedBounds(initialPoints); }

void ImgDeformation::drawOutline()
{
    glDrawArrays(GL_LINE_LOOP, 0, GLsizei(outline.size()));
}

void ImgDeformation::buildOutline()
{
    outlineVertices.clear();
    outlineIndices.clear();
    buildPolygon();
    for (int i = 0; i < outline.size(); ++i) {
        const QPointF v = toView(QPointF(outline[i].x, outline[i].y));
        outlineVertices.insert(outlineVertices.end(), {float(v.x()), float(v.y()), 0.0f});
        outlineIndices.push_back(float(i));
    }
}

// --- Gesture ---

void ImgDeformation::touchMove(float x, float y)
{
    float dx = x - lastX;
    float dy = y - lastY;
    snapDirection(x, y, dx, dy);
    untransformed = false;
    bool applied = true;
    if (picked) {
        if (!moved && std::sqrt(dx * dx + dy * dy) < moveThreshold) {
            // The distance keeps counting from the press.
            applied = false;
        } else {
            beginEdit();
            movePoint(lastX + dx, lastY + dy, dx, dy);
            moved = true;
        }
    } else if (moveAll && !points.isEmpty()) {
        beginEdit();
        const QPointF first = *points[0];
        const QPointF v = toView(first);
        const QPointF moved0 = toCanvas(float(v.x()) + dx, float(v.y()) + dy);
        const float ddx = float(moved0.x()) - float(first.x());
        const float ddy = float(moved0.y()) - float(first.y());
        *points[0] = moved0;
        for (int i = 1; i < points.size(); ++i)
            *points[i] += QPointF(ddx, ddy);
    }
    if (applied) {
        lastX += dx;
        lastY += dy;
    }
    snapSegmentRectToGuides();
    resolveGuides();
    if (!snapReentry && (snapCorrection[0] != 0 || snapCorrection[1] != 0)) {
        // The content jumps onto the guide in a second, corrected move.
        snapReentry = true;
        touchMove(lastX + snapCorrection[0], lastY + snapCorrection[1]);
        snapReentry = false;
    }
}

void ImgDeformation::beginEdit()
{
    if (gestureOpen)
        return;
    gestureOpen = true;
    gestureStartPoints = currentPoints();
    gestureStartTurn = turnState();
}

bool ImgDeformation::hitTest(float x, float y, bool inView)
{
    if (inView) {
        const QPointF c = toCanvas(x, y);
        x = float(c.x());
        y = float(c.y());
    }
    bool inside = false;
    const int n = outline.size();
    for (int i = 0, prev = n - 1; i < n; prev = i++) {
        const float xi = outline[i].x, yi = outline[i].y;
        const float xp = outline[prev].x, yp = outline[prev].y;
        if (((yi < y && y <= yp) || (yp < y && y <= yi)) && x > xi + (y - yi) * (xp - xi) / (yp - yi))
            inside = !inside;
    }
    return inside;
}

// --- History ---

void ImgDeformation::flip(bool horizontal)
{
    gestureStartPoints = currentPoints();
    flipPoints(horizontal);
    if (horizontal)
        flipH = -flipH;
    else
        flipV = -flipV;
    // A new step makes the steps undone before it unreachable, as a gesture does.
    redoStack.clear();
    undoStack.append({horizontal, !horizontal, gestureStartPoints, currentPoints(), turnState(), turnState()});
    notifyHistory();
}

void ImgDeformation::undo()
{
    if (undoStack.isEmpty())
        return;
    redoStack.append(undoStack.takeLast());
    const DeformHistoryEntry& e = redoStack.last();
    applyPoints(e.before);
    setTurnState(e.turnBefore);
    if (e.flipH)
        flipH = -flipH;
    if (e.flipV)
        flipV = -flipV;
    notifyHistory();
}

void ImgDeformation::redo()
{
    if (redoStack.isEmpty())
        return;
    undoStack.append(redoStack.takeLast());
    const DeformHistoryEntry& e = undoStack.last();
    applyPoints(e.after);
    setTurnState(e.turnAfter);
    if (e.flipH)
        flipH = -flipH;
    if (e.flipV)
        flipV = -flipV;
    notifyHistory();
}

bool ImgDeformation::setPoints(const google::protobuf::RepeatedPtrField<MsgPoint>& recorded)
{
    if (recorded.empty() || recorded.size() != points.size()) {
        qCInfo(lcOrvDeform).noquote() << "ImgDeformation::setPoints ignored: recorded" << recorded.size()
                                      << "points, deformation has" << points.size();
        return false;
    }
    for (const MsgPoint& p : recorded) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            qCInfo(lcOrvDeform).noquote() << "ImgDeformation::setPoints ignored: a recorded point is not finite";
            return false;
        }
    }
    for (int i = 0; i < points.size(); ++i)
        *points[i] = QPointF(double(recorded[i].x()), double(recorded[i].y()));
    return true;
}

QList<QPointF> ImgDeformation::currentPoints() const
{
    QList<QPointF> out;
    out.reserve(points.size());
    for (const QPointF* p : points)
        out.append(*p);
    return out;
}

void ImgDeformation::applyPoints(const QList<QPointF>& values)
{
    for (int i = 0; i < points.size() && i < values.size(); ++i)
        *points[i] = values[i];
}

void ImgDeformation::restorePoints(const QList<QPointF>& saved) { applyPoints(saved); }

bool ImgDeformation::cornersUsable(const QPointF* a, const QPointF* b, const QPointF* c, const QPointF* d)
{
    const QPointF q[4] = {*a, *b, *c, *d};
    return SkMatrix::isProjectiveQuad(q);
}

// --- Helpers ---

QPointF ImgDeformation::toView(const QPointF& p) const
{
    if (!view())
        return p;
    const OrvPoint v = view()->canvasToView(float(p.x()), float(p.y()));
    return {v.x, v.y};
}

QPointF ImgDeformation::toCanvas(float viewX, float viewY) const
{
    if (!view())
        return {viewX, viewY};
    const OrvPoint c = view()->viewToCanvas(viewX, viewY);
    return {c.x, c.y};
}

void ImgDeformation::moveInView(QPointF& p, float dx, float dy)
{
    const QPointF v = toView(p);
    p = toCanvas(float(v.x()) + dx, float(v.y()) + dy);
}

void ImgDeformation::rotateAbout(QPointF& p, float cx, float cy, float sin, float cos)
{
    const double x = p.x() - cx;
    const double y = p.y() - cy;
    p = QPointF(float(x * cos - y * sin + cx), float(y * cos + x * sin + cy));
}

bool ImgDeformation::dragAngleAbout(const QPointF& centre, float x, float y, float& angle) const
{
    const QPointF c = toView(centre);
    const float ux = x - float(c.x()), uy = y - float(c.y());
    const float wx = lastX - float(c.x()), wy = lastY - float(c.y());
    const float lengths = std::hypot(ux, uy) * std::hypot(wx, wy);
    if (lengths == 0)
        return false;
    const float cosine = std::clamp((ux * wx + uy * wy) / lengths, -1.0f, 1.0f);
    angle = std::acos(cosine);
    if (!(uy * wx - ux * wy > 0))
        angle = -angle;
    return true;
}

void ImgDeformation::notifyRotate()
{
    if (onRotate)
        onRotate(angle());
}

void ImgDeformation::notifyRotateBegin()
{
    if (onRotateBegin)
        onRotateBegin(angle());
}

void ImgDeformation::notifyGestureEnd()
{
    if (onGestureEnd)
        onGestureEnd(angle());
}

void ImgDeformation::notifyHistory()
{
    if (host.notifyUndoRedoChanged)
        host.notifyUndoRedoChanged();
}

void ImgDeformation::sourceMapping(const DeformationParams& params, double x, double y, float out[2])
{
    const double bmW = params.bmw();
    const double bmH = params.bmh();
    const double u = bmW != 0 ? (x - (params.canvasw() - bmW) / 2) / bmW : 0.0;
    double v = bmH != 0 ? (y - (params.canvash() - bmH) / 2) / bmH : 0.0;
    if (!params.reversev())
        v = 1 - v;
    out[0] = float(u);
    out[1] = float(v);
}

OrvRect ImgDeformation::roundedBounds(const QList<QPointF>& pts)
{
    if (pts.isEmpty())
        return {};
    float l = float(pts[0].x()), t = float(pts[0].y()), r = l, b = t;
    for (const QPointF& p : pts) {
        l = std::min(l, float(p.x()));
        t = std::min(t, float(p.y()));
        r = std::max(r, float(p.x()));
        b = std::max(b, float(p.y()));
    }
    return OrvRect(float(int(std::floor(l))), float(int(std::floor(t))), float(int(std::ceil(r))),
                   float(int(std::ceil(b))));
}
