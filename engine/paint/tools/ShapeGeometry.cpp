// Layouts of the shape types and how dragging a control point, the centre
// or the rotation handle reshapes them. Everything here works in view
// pixels unless said otherwise; angles are measured with y up.

#include "Math.h"
#include "ShapeModule.h"

#include "GeometryHelpers.h"
#include "PaintContext.h"
#include "ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStep15 = Math::PI / 12.0;
constexpr float kMinExtent = 5.0f;

OrvPoint mid(const OrvPoint& a, const OrvPoint& b) { return OrvPoint((a.x + b.x) / 2, (a.y + b.y) / 2); }

float length(float dx, float dy) { return std::hypot(dx, dy); }

} // namespace

namespace shapegeom {

double angleOf(double dx, double dy) { return std::atan2(-dy, dx); }

OrvPoint pointAt(const OrvPoint& from, double angle, double distance)
{
    return OrvPoint(float(from.x + distance * std::cos(angle)), float(from.y - distance * std::sin(angle)));
}

double roundTo15(double angle) { return std::round(angle / kStep15) * kStep15; }

OrvPoint rotateAbout(const OrvPoint& p, const OrvPoint& c, double delta)
{
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    const double cs = std::cos(delta);
    const double sn = std::sin(delta);
    OrvPoint out = p;
    out.x = float(c.x + dx * cs + dy * sn);
    out.y = float(c.y - dx * sn + dy * cs);
    return out;
}

// Moves r onto the diagonal through q nearest its quadrant, keeping |q - r|.
OrvPoint onDiagonal(const OrvPoint& q, const OrvPoint& r)
{
    const double d = length(r.x - q.x, r.y - q.y);
    const double a = angleOf(r.x - q.x, r.y - q.y);
    double target;
    if (a > 0 && a < Math::PI / 2)
        target = Math::PI / 4;
    else if (a >= Math::PI / 2)
        target = 3 * Math::PI / 4;
    else if (a > -Math::PI / 2)
        target = -Math::PI / 4;
    else
        target = -3 * Math::PI / 4;
    return pointAt(q, target, d);
}

} // namespace shapegeom

OrvPoint projectOntoEllipse(const OrvPoint& p0, const OrvPoint& p1, const OrvPoint& p2, const OrvPoint& target)
{
    return pointOnEllipse(p0, p1, p2, target);
}

OrvPoint ShapeModule::toCanvas(float x, float y) const
{
    if (context && context->viewTransform)
        return context->viewTransform->viewToCanvas(x, y);
    return OrvPoint(x, y);
}

OrvPoint ShapeModule::toView(float x, float y) const
{
    if (context && context->viewTransform)
        return context->viewTransform->canvasToView(x, y);
    return OrvPoint(x, y);
}

float ShapeModule::viewScale() const
{
    if (context && context->viewTransform)
        return context->viewTransform->getScale();
    return 1.0f;
}

bool ShapeModule::hasRotationHandle() const
{
    switch (shapeType) {
    case Ellipse:
    case Rectangle:
    case Polygon:
    case MajorArc:
        return true;
    case LineStrip:
        return closed;
    default:
        return false;
    }
}

bool ShapeModule::hasCentreHandle() const
{
    switch (shapeType) {
    case Line:
    case Ellipse:
    case Rectangle:
    case Polygon:
    case MajorArc:
        return true;
    case LineStrip:
        return closed;
    default:
        return false;
    }
}

double ShapeModule::regularStep() const
{
    return 2.0 * Math::PI / std::max(1, int(edgeCount));
}

void ShapeModule::createFromDrag(const OrvPoint& press, const OrvPoint& current)
{
    OrvPoint cur = current;
    if (standard && (shapeType == Line || shapeType == LineStrip)) {
        const double d = length(cur.x - press.x, cur.y - press.y);
        cur = shapegeom::pointAt(press, shapegeom::roundTo15(shapegeom::angleOf(cur.x - press.x, cur.y - press.y)), d);
    }
    const OrvPoint q = toCanvas(press.x, press.y);
    OrvPoint r = toCanvas(cur.x, cur.y);
    QList<OrvPoint> pts;
    switch (shapeType) {
    case Line:
    case LineStrip:
        pts = {OrvPoint(q.x, q.y), OrvPoint(r.x, r.y)};
        break;
    case Ellipse:
    case Rectangle:
    case MajorArc: {
        if (standard)
            r = shapegeom::onDiagonal(q, r);
        const float x0 = std::min(q.x, r.x), x1 = std::max(q.x, r.x);
        const float y0 = std::min(q.y, r.y), y1 = std::max(q.y, r.y);
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        if (shapeType == Rectangle)
            pts = {OrvPoint(cx, y0), OrvPoint(x0, y0), OrvPoint(x0, cy), OrvPoint(x0, y1),
                   OrvPoint(cx, y1), OrvPoint(x1, y1), OrvPoint(x1, cy), OrvPoint(x1, y0)};
        else
            pts = {OrvPoint(cx, y0), OrvPoint(x0, cy), OrvPoint(cx, y1), OrvPoint(x1, cy)};
        break;
    }
    case Polygon: {
        const int n = std::max(1, int(edgeCount));
        const double radius = length(r.x - q.x, r.y - q.y);
        const double a = shapegeom::angleOf(r.x - q.x, r.y - q.y);
        pts.resize(2 * n);
        for (int k = 0; k < n; ++k)
            pts[2 * k] = shapegeom::pointAt(q, a + k * 2.0 * Math::PI / n, radius);
        for (int k = 0; k < n; ++k)
            pts[2 * k + 1] = mid(pts[2 * k], pts[(2 * k + 2) % (2 * n)]);
        break;
    }
    default:
        break;
    }
    ctrlCanvas = pts;
    ctrlView.resize(ctrlCanvas.size());
    updateViewPositions();
}

void ShapeModule::dragEllipseAxis(int i, const OrvPoint& t, bool square)
{
    QList<OrvPoint>& p = ctrlView;
    const OrvPoint c = centre;
    const OrvPoint& a = p[(i + 1) % 4];
    const OrvPoint& b = p[(i + 3) % 4];
    const float h = std::max(distanceToLine(t.x, t.y, a.x, a.y, b.x, b.y), kMinExtent);
    auto scaleTo = [&](int k, float dist) {
        const float dx = p[k].x - c.x, dy = p[k].y - c.y;
        const float f = dist / std::max(length(dx, dy), 1.0f);
        p[k].x = c.x + dx * f;
        p[k].y = c.y + dy * f;
    };
    scaleTo(i, h);
    p[(i + 2) % 4].x = 2 * c.x - p[i].x;
    p[(i + 2) % 4].y = 2 * c.y - p[i].y;
    if (square) {
        scaleTo((i + 1) % 4, h);
        scaleTo((i + 3) % 4, h);
    }
}

namespace {

// Unit vector from a towards b; the fallback direction when they coincide.
void unitTowards(const OrvPoint& a, const OrvPoint& b, const OrvPoint& fallback, float& ux, float& uy)
{
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = length(dx, dy);
    if (len < 1e-6f) {
        dx = fallback.x - a.x;
        dy = fallback.y - a.y;
        len = length(dx, dy);
    }
    if (len < 1e-6f) {
        ux = 1;
        uy = 0;
        return;
    }
    ux = dx / len;
    uy = dy / len;
}

} // namespace

void ShapeModule::dragRectangle(int i, const OrvPoint& t)
{
    QList<OrvPoint>& p = ctrlView;
    auto at = [&](int k) -> OrvPoint& { return p[((k % 8) + 8) % 8]; };
    if (i % 2 == 1) {
        const OrvPoint h = at(i + 4);
        OrvPoint& I = at(i + 2);
        OrvPoint& J = at(i + 6);
        const OrvPoint pi = projectOntoLine(t.x, t.y, h.x, h.y, I.x, I.y);
        const OrvPoint pj = projectOntoLine(t.x, t.y, h.x, h.y, J.x, J.y);
        if (standard) {
            const float s = std::max(length(t.x - h.x, t.y - h.y) / float(std::sqrt(2.0)), kMinExtent);
            float ux, uy;
            unitTowards(h, pi, I, ux, uy);
            I.x = h.x + s * ux;
            I.y = h.y + s * uy;
            unitTowards(h, pj, J, ux, uy);
            J.x = h.x + s * ux;
            J.y = h.y + s * uy;
        } else {
            I.x = pi.x;
            I.y = pi.y;
            J.x = pj.x;
            J.y = pj.y;
        }
        centre = mid(I, J);
        at(i).x = 2 * centre.x - h.x;
        at(i).y = 2 * centre.y - h.y;
    } else {
        const OrvPoint h = at(i + 4);
        OrvPoint& I = at(i + 3);
        OrvPoint& J = at(i + 5);
        OrvPoint& K = at(i + 1);
        OrvPoint& L = at(i + 7);
        if (standard) {
            const float m = std::max(distanceToLine(t.x, t.y, I.x, I.y, J.x, J.y), kMinExtent);
            const float f = 0.5f * m / std::max(length(h.x - I.x, h.y - I.y), 1.0f);
            const OrvPoint old = at(i);
            auto scaleAbout = [f](OrvPoint& q, const OrvPoint& o) {
                q.x = o.x + (q.x - o.x) * f;
                q.y = o.y + (q.y - o.y) * f;
            };
            scaleAbout(I, h);
            scaleAbout(J, h);
            scaleAbout(K, old);
            scaleAbout(L, old);
            float ux, uy;
            const OrvPoint pk = projectOntoLine(t.x, t.y, I.x, I.y, K.x, K.y);
            unitTowards(I, pk, K, ux, uy);
            K.x = I.x + m * ux;
            K.y = I.y + m * uy;
            const OrvPoint pl = projectOntoLine(t.x, t.y, J.x, J.y, L.x, L.y);
            unitTowards(J, pl, L, ux, uy);
            L.x = J.x + m * ux;
            L.y = J.y + m * uy;
        } else {
            const OrvPoint pk = projectOntoLine(t.x, t.y, I.x, I.y, K.x, K.y);
            const OrvPoint pl = projectOntoLine(t.x, t.y, J.x, J.y, L.x, L.y);
            K.x = pk.x;
            K.y = pk.y;
            L.x = pl.x;
            L.y = pl.y;
        }
        centre = mid(L, I);
    }
    for (int k = 0; k < 8; k += 2) {
        at(k).x = (at(k - 1).x + at(k + 1).x) / 2;
        at(k).y = (at(k - 1).y + at(k + 1).y) / 2;
    }
}

void ShapeModule::makeRegular(int firstVertex, double firstAngle, double radius, double step)
{
    QList<OrvPoint>& p = ctrlView;
    const int n = int(p.size()) / 2;
    for (int k = 0; k < n; ++k) {
        const int j = (firstVertex + 2 * k) % (2 * n);
        const OrvPoint q = shapegeom::pointAt(centre, firstAngle + k * step, radius);
        p[j].x = q.x;
        p[j].y = q.y;
    }
}

void ShapeModule::recomputePolygonMidpoints()
{
    QList<OrvPoint>& p = ctrlView;
    const int count = int(p.size());
    for (int k = 1; k < count; k += 2) {
        const OrvPoint m = mid(p[k - 1], p[(k + 1) % count]);
        p[k].x = m.x;
        p[k].y = m.y;
    }
}

void ShapeModule::dragPolygon(int i, const OrvPoint& t)
{
    QList<OrvPoint>& p = ctrlView;
    const int count = int(p.size());
    if (count < 2)
        return;
    auto idx = [count](int k) { return ((k % count) + count) % count; };
    const double step = polygonAngleStep();
    if (i % 2 == 0) {
        if (standard) {
            const double radius = length(t.x - centre.x, t.y - centre.y);
            double start = shapegeom::angleOf(t.x - centre.x, t.y - centre.y);
            if (hasRecognizedOutline())
                start -= (i / 2) * step;
            makeRegular(0, start, radius, step);
            recomputePolygonMidpoints();
        } else {
            p[i].x = t.x;
            p[i].y = t.y;
            OrvPoint m = mid(t, p[idx(i + 2)]);
            p[idx(i + 1)].x = m.x;
            p[idx(i + 1)].y = m.y;
            m = mid(t, p[idx(i - 2)]);
            p[idx(i - 1)].x = m.x;
            p[idx(i - 1)].y = m.y;
        }
    } else {
        const float dx = t.x - p[i].x, dy = t.y - p[i].y;
        if (standard) {
            OrvPoint& v = p[idx(i + 1)];
            v.x += dx;
            v.y += dy;
            const double radius = length(v.x - centre.x, v.y - centre.y);
            makeRegular(idx(i + 1), shapegeom::angleOf(v.x - centre.x, v.y - centre.y), radius, step);
            recomputePolygonMidpoints();
        } else {
            for (int k : {i + 1, i - 1}) {
                p[idx(k)].x += dx;
                p[idx(k)].y += dy;
            }
            for (int k : {i + 2, i - 2}) {
                const OrvPoint m = mid(p[idx(k - 1)], p[idx(k + 1)]);
                p[idx(k)].x = m.x;
                p[idx(k)].y = m.y;
            }
            p[i].x = t.x;
            p[i].y = t.y;
        }
    }
    if (!standard) {
        float sx = 0, sy = 0;
        for (const OrvPoint& q : p) {
            sx += q.x;
            sy += q.y;
        }
        centre = OrvPoint(sx / count, sy / count);
    }
}

void ShapeModule::dragMinorArc(int i, const OrvPoint& t)
{
    QList<OrvPoint>& p = ctrlView;
    if (i == 1) {
        p[1].x = t.x;
        p[1].y = t.y;
        return;
    }
    const OrvPoint fixed = p[i == 0 ? 2 : 0];
    const OrvPoint old = p[i];
    const float oldLen = length(old.x - fixed.x, old.y - fixed.y);
    // Coinciding ends give no scale to apply; the middle point stays.
    if (oldLen > 1e-6f) {
        const double scale = length(t.x - fixed.x, t.y - fixed.y) / oldLen;
        const double turn =
            shapegeom::angleOf(t.x - fixed.x, t.y - fixed.y) - shapegeom::angleOf(old.x - fixed.x, old.y - fixed.y);
        OrvPoint m = p[1];
        m.x = float(fixed.x + (m.x - fixed.x) * scale);
        m.y = float(fixed.y + (m.y - fixed.y) * scale);
        m = shapegeom::rotateAbout(m, fixed, turn);
        p[1].x = m.x;
        p[1].y = m.y;
    }
    p[i].x = t.x;
    p[i].y = t.y;
}

void ShapeModule::dragControlPoint(float x, float y)
{
    const int count = int(ctrlView.size());
    if (count == 0)
        return;
    const int i = ((dragIndex % count) + count) % count;
    OrvPoint t = OrvPoint(x, y);
    QList<OrvPoint>& p = ctrlView;
    switch (shapeType) {
    case Line:
        if (count >= 2) {
            const OrvPoint other = p[1 - std::min(i, 1)];
            if (standard) {
                const double d = length(t.x - other.x, t.y - other.y);
                const double snapped = shapegeom::roundTo15(shapegeom::angleOf(t.x - other.x, t.y - other.y));
                t = shapegeom::pointAt(other, snapped, d);
            }
            p[i].x = t.x;
            p[i].y = t.y;
            centre = mid(p[0], p[1]);
        }
        break;
    case Ellipse:
        if (count >= 4)
            dragEllipseAxis(i, t, standard);
        break;
    case Rectangle:
        if (count == 8)
            dragRectangle(i, t);
        break;
    case Polygon:
        dragPolygon(i, t);
        break;
    case MinorArc:
        if (count == 3)
            dragMinorArc(i, t);
        break;
    case MajorArc:
        if (count >= 6) {
            if (i < 4) {
                dragEllipseAxis(i, t, false);
            } else {
                p[i].x = t.x;
                p[i].y = t.y;
            }
            for (int k : {4, 5}) {
                const OrvPoint q = projectOntoEllipse(p[0], p[1], p[2], p[k]);
                p[k].x = q.x;
                p[k].y = q.y;
            }
        }
        break;
    case LineStrip:
        p[i].x = t.x;
        p[i].y = t.y;
        if (closed) {
            float sx = 0, sy = 0;
            for (const OrvPoint& q : p) {
                sx += q.x;
                sy += q.y;
            }
            centre = OrvPoint(sx / count, sy / count);
        } else if (count >= 2) {
            centre = mid(p[0], p[1]);
        }
        break;
    default:
        p[i].x = t.x;
        p[i].y = t.y;
        break;
    }
    if (hasRotationHandle())
        updateRotationHandle();
    updateCanvasPositions();
    afterControlPointDrag();
}

void ShapeModule::moveShape(float x, float y)
{
    const float dx = x - centre.x, dy = y - centre.y;
    centre.x = x;
    centre.y = y;
    if (shapeType == Rectangle || shapeType == Polygon || (shapeType == LineStrip && closed)) {
        rotationHandle.x += dx;
        rotationHandle.y += dy;
    }
    for (OrvPoint& p : ctrlView) {
        p.x += dx;
        p.y += dy;
    }
    updateCanvasPositions();
    afterShapeMoved(dx, dy);
}

void ShapeModule::rotateShape(float target, float current)
{
    double t = target;
    if (standard && !keepsRecognizedOutline())
        t = shapegeom::roundTo15(t);
    const double delta = t - current;
    for (OrvPoint& p : ctrlView) {
        const OrvPoint q = shapegeom::rotateAbout(p, centre, delta);
        p.x = q.x;
        p.y = q.y;
    }
    updateRotationHandle();
    updateCanvasPositions();
    afterShapeRotated(centre, delta);
}

void ShapeModule::updateRotationHandle()
{
    if (ctrlView.isEmpty())
        return;
    const OrvPoint& p0 = ctrlView[0];
    const float dx = p0.x - centre.x, dy = p0.y - centre.y;
    const float f = rotationDistance / std::max(length(dx, dy), 1.0f);
    rotationHandle = OrvPoint(p0.x + dx * f, p0.y + dy * f);
}

void ShapeModule::layoutCurveButtons()
{
    if (ctrlView.isEmpty())
        return;
    const OrvPoint& p0 = ctrlView[0];
    float vx = buttonDistance, vy = 0;
    if (ctrlView.size() > 1) {
        const float dx = ctrlView[1].x - p0.x, dy = ctrlView[1].y - p0.y;
        const float len = length(dx, dy);
        if (len > 1e-6f) {
            vx = buttonDistance * dx / len;
            vy = buttonDistance * dy / len;
        }
    }
    const OrvPoint tip = OrvPoint(p0.x + vx, p0.y + vy);
    curveSubmitButton = shapegeom::rotateAbout(tip, p0, 3 * Math::PI / 4);
    curveCloseButton = shapegeom::rotateAbout(tip, p0, 5 * Math::PI / 4);
}

void ShapeModule::updateViewPositions()
{
    ctrlView.resize(ctrlCanvas.size());
    for (int i = 0; i < ctrlCanvas.size(); ++i) {
        const OrvPoint v = toView(ctrlCanvas[i].x, ctrlCanvas[i].y);
        ctrlView[i] = OrvPoint(v.x, v.y);
    }
    refreshRecognizedOutlineView();
    if (ctrlView.isEmpty() || shapeType == None || shapeType == MultiLine)
        return;
    const int n = shapeType == MajorArc ? std::min(4, int(ctrlView.size())) : int(ctrlView.size());
    float sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += ctrlView[i].x;
        sy += ctrlView[i].y;
    }
    centre = OrvPoint(sx / n, sy / n);
    if (hasRotationHandle())
        updateRotationHandle();
    if (shapeType == Curve)
        layoutCurveButtons();
}

void ShapeModule::updateCanvasPositions()
{
    ctrlCanvas.resize(ctrlView.size());
    for (int i = 0; i < ctrlView.size(); ++i) {
        const OrvPoint c = toCanvas(ctrlView[i].x, ctrlView[i].y);
        ctrlCanvas[i] = OrvPoint(c.x, c.y);
    }
}
