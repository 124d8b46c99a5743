#include "PerspectiveDistortion.h"

#include "DeformLog.h"
#include "LayerAction.pb.h"
#include "PaintContext.h"
#include "ViewTransform.h"

#include <cmath>

// --- QuadImgDeformation ---

float QuadImgDeformation::canvasW() const { return view() ? view()->canvasWidth() : 0.0f; }
float QuadImgDeformation::canvasH() const { return view() ? view()->canvasHeight() : 0.0f; }

void QuadImgDeformation::buildVertices()
{
    const float w = canvasW(), h = canvasH();
    vertices.assign({0, 0, 0, 0, h, 0, w, 0, 0, w, 0, 0, 0, h, 0, w, h, 0});
}

QMatrix4x4 QuadImgDeformation::projectiveMvp(int i0, int i1, int i2, int i3)
{
    const float w = canvasW(), h = canvasH();
    const QPointF src[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const QPointF dst[4] = {*points[i0], *points[i1], *points[i2], *points[i3]};
    SkMatrix m;
    if (m.setPolyToPoly(src, dst, 4)) {
        m_matrix = m;
        m_matrixValid = true;
    } else if (!m_matrixValid) {
        // Nothing usable yet (an empty content rectangle): draw nothing.
        m_matrix.setCollapse(dst[0]);
    }
    const QMatrix4x4 canvas = view() ? view()->getCanvasMvp() : QMatrix4x4();
    return canvas * m_matrix.toMatrix4x4();
}

int QuadImgDeformation::cornerTexcoords(const DeformationParams& params, int tl, int bl, int tr, int br)
{
    texcoords.clear();
    for (int i : {tl, bl, tr, tr, bl, br}) {
        float uv[2];
        sourceMapping(params, initialPoints[i].x(), initialPoints[i].y(), uv);
        texcoords.insert(texcoords.end(), {uv[0], uv[1]});
    }
    return 72;
}

bool QuadImgDeformation::keepsCorners(const QList<QPointF>& before, int i0, int i1, int i2, int i3) const
{
    const QPointF was[4] = {before[i0], before[i1], before[i2], before[i3]};
    if (!SkMatrix::isProjectiveQuad(was))
        return true; // already flat: let the user drag it out again
    return cornersUsable(points[i0], points[i1], points[i2], points[i3]);
}

void QuadImgDeformation::makeEightPoints(const DeformationParams& params)
{
    const float l = params.left(), t = params.top(), r = params.right(), b = params.bottom();
    const float mx = (l + r) / 2, my = (t + b) / 2;
    const QPointF layout[8] = {{l, t}, {mx, t}, {r, t}, {r, my}, {r, b}, {mx, b}, {l, b}, {l, my}};
    for (const QPointF& p : layout) {
        points.append(new QPointF(p));
        initialPoints.append(p);
    }
}

int QuadImgDeformation::eightPointTexcoords(const DeformationParams& params)
{
    return cornerTexcoords(params, 0, 6, 2, 4);
}

void QuadImgDeformation::flipEightPoints(bool horizontal)
{
    if (horizontal) {
        std::swap(*points[0], *points[2]);
        std::swap(*points[4], *points[6]);
    } else {
        std::swap(*points[0], *points[6]);
        std::swap(*points[2], *points[4]);
    }
}

void QuadImgDeformation::eightPointPolygon()
{
    outline.clear();
    for (int i : {0, 2, 4, 6, 0})
        outline.append(OrvPoint(float(points[i]->x()), float(points[i]->y()), 0, 0, 0, -1));
}

QMatrix4x4 QuadImgDeformation::eightPointMvp()
{
    const QMatrix4x4 mvp = projectiveMvp(0, 2, 4, 6);
    const float w = canvasW(), h = canvasH();
    QPointF mids[4] = {{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}};
    m_matrix.mapPoints(mids, 4);
    for (int k = 0; k < 4; ++k)
        *points[2 * k + 1] = mids[k];
    return mvp;
}

// --- DistortionImgDeformation ---

DistortionImgDeformation::DistortionImgDeformation(PaintContext* context, const DeformIcons& icons,
                                                   float handleSize, const DeformationParams& params,
                                                   bool versionFlag, const QList<OrvRect>* snapRects)
    : QuadImgDeformation(context, params, icons, handleSize, versionFlag)
{
    initPoints(params);
    initTexcoords(params);
    initGuides(params, snapRects);
}

void DistortionImgDeformation::initPoints(const DeformationParams& params)
{
    makeEightPoints(params);
    buildPolygon();
    handleTypes = QList<int>(8, 4);
}

void DistortionImgDeformation::initGuides(const DeformationParams&, const QList<OrvRect>* snapRects)
{
    if (snapRects)
        buildLineGuides(snapRects);
}

int DistortionImgDeformation::initTexcoords(const DeformationParams& params) { return eightPointTexcoords(params); }

void DistortionImgDeformation::flipPoints(bool horizontal) { flipEightPoints(horizontal); }

void DistortionImgDeformation::buildPolygon() { eightPointPolygon(); }

QMatrix4x4 DistortionImgDeformation::mvpMatrix()
{
    const QMatrix4x4 mvp = eightPointMvp();
    quadMatrix().mapRect(&mappedBounds, OrvRect(0, 0, canvasW(), canvasH()));
    return mvp;
}

void DistortionImgDeformation::touchEnd()
{
    ImgDeformation::touchEnd();
    directionLock = -1;
}

OrvRect DistortionImgDeformation::bounds()
{
    const OrvRect& m = mappedBounds;
    boundsRect = OrvRect(float(int(m.left)), float(int(m.top)), float(int(m.right + 1)), float(int(m.bottom + 1)));
    return boundsRect;
}

void DistortionImgDeformation::movePoint(float, float, float dx, float dy)
{
    if (pickedIndex < 0 || pickedIndex >= points.size())
        return;
    const QList<QPointF> before = currentPoints();
    if (pickedIndex % 2 == 0)
        moveInView(*points[pickedIndex], dx, dy);
    else
        moveEdge(pickedIndex, dx, dy);
    if (!keepsCorners(before, 0, 2, 4, 6)) {
        restorePoints(before);
        return;
    }
    if (!lineSnapOpen())
        return;
    if (pickedIndex % 2 == 0) {
        QPointF* corner = points[pickedIndex];
        snapSegment = {corner, corner};
        snapPoint(float(corner->x()), float(corner->y()));
        return;
    }
    QPointF* a = points[pickedIndex - 1];
    QPointF* b = points[(pickedIndex + 1) % 8];
    const bool sameX = a->x() == b->x(), sameY = a->y() == b->y();
    if (sameX || sameY) {
        snapSegment = {a, b};
        const QPointF& edge = *points[pickedIndex];
        snapAxis(float(edge.x()), float(edge.y()), sameY);
    }
}

void DistortionImgDeformation::moveEdge(int q, float dx, float dy)
{
    const bool topOrBottom = q == 1 || q == 5;
    auto viewOf = [this](int i) { return toView(*points[i]); };
    const QPointF axis = topOrBottom ? viewOf(1) - viewOf(5) : viewOf(3) - viewOf(7);
    const QPointF edge = topOrBottom ? viewOf(4) - viewOf(6) : viewOf(2) - viewOf(4);
    const float ax = float(axis.x()), ay = float(axis.y()), ex = float(edge.x()), ey = float(edge.y());
    const float axisLen2 = ax * ax + ay * ay, edgeLen2 = ex * ex + ey * ey;
    const float alongAxis = dx * ax + dy * ay;
    const float alongEdge = dx * ex + dy * ey;
    if (directionLock == -1) {
        const float onAxis = axisLen2 > 0 ? std::abs(alongAxis) / std::sqrt(axisLen2) : 0.0f;
        const float onEdge = edgeLen2 > 0 ? std::abs(alongEdge) / std::sqrt(edgeLen2) : 0.0f;
        directionLock = onEdge > onAxis ? 1 : 0;
    }
    float mx = 0, my = 0;
    if (directionLock == 1 && edgeLen2 > 0) {
        mx = alongEdge / edgeLen2 * ex;
        my = alongEdge / edgeLen2 * ey;
    } else if (directionLock == 0 && axisLen2 > 0) {
        mx = alongAxis / axisLen2 * ax;
        my = alongAxis / axisLen2 * ay;
    }
    QPointF& a = *points[q - 1];
    QPointF& b = *points[(q + 1) % 8];
    moveInView(a, mx, my);
    moveInView(b, mx, my);
    *points[q] = (a + b) / 2;
}
