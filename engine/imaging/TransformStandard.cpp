#include "TransformStandard.h"

#include "LayerAction.pb.h"
#include "Math.h"
#include "SnapAlignment.h"

#include <algorithm>
#include <cmath>

StandardImgDeformation::StandardImgDeformation(PaintContext* context, const DeformIcons& icons, float handleSize,
                                               const DeformationParams& params, bool versionFlag,
                                               const QList<OrvRect>* snapRects)
    : QuadImgDeformation(context, params, icons, handleSize, versionFlag)
{
    initPoints(params);
    initTexcoords(params);
    initGuides(params, snapRects);
}

float StandardImgDeformation::normalizedDegrees(double radians)
{
    // Any number of turns folds back, not only the first.
    double d = std::fmod(radians * 180 / Math::PI, 360.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return float(d);
}

float StandardImgDeformation::angle() { return normalizedDegrees(rotation); }

void StandardImgDeformation::initPoints(const DeformationParams& params)
{
    const float l = params.left(), t = params.top(), r = params.right(), b = params.bottom();
    for (const QPointF& p : {QPointF(l, t), QPointF(r, t), QPointF(r, b), QPointF(l, b)}) {
        points.append(new QPointF(p));
        initialPoints.append(p);
    }
    buildPolygon();
    handleTypes = {0, 3, 0, 5};
    const QPointF c = (initialPoints[0] + initialPoints[2]) / 2;
    const float e0x = float(initialPoints[0].x() - c.x()), e0y = float(initialPoints[0].y() - c.y());
    const float e1x = float(initialPoints[1].x() - c.x()), e1y = float(initialPoints[1].y() - c.y());
    const float lengths = std::hypot(e0x, e0y) * std::hypot(e1x, e1y);
    if (lengths != 0) {
        const float cosine = std::clamp((e0x * e1x + e0y * e1y) / lengths, -1.0f, 1.0f);
        cornerAngle = std::acos(cosine);
        if (!(e1y * e0x - e1x * e0y > 0))
            cornerAngle = -cornerAngle;
    }
}

void StandardImgDeformation::initGuides(const DeformationParams&, const QList<OrvRect>* snapRects)
{
    buildLineGuides(snapRects);
    if (lineGuides.isEmpty())
        snapSegment.clear();
    else
        snapSegment = {points[0], points[2]};
}

int StandardImgDeformation::initTexcoords(const DeformationParams& params)
{
    return cornerTexcoords(params, 0, 3, 1, 2);
}

void StandardImgDeformation::flipPoints(bool horizontal)
{
    if (horizontal) {
        std::swap(*points[0], *points[1]);
        std::swap(*points[2], *points[3]);
    } else {
        std::swap(*points[0], *points[3]);
        std::swap(*points[1], *points[2]);
    }
}

QMatrix4x4 StandardImgDeformation::mvpMatrix() { return projectiveMvp(0, 1, 2, 3); }

void StandardImgDeformation::buildPolygon()
{
    outline.clear();
    for (int i : {0, 1, 2, 3, 0})
        outline.append(OrvPoint(float(points[i]->x()), float(points[i]->y()), 0, 0, 0, -1));
}

void StandardImgDeformation::touchBegin(float x, float y)
{
    ImgDeformation::touchBegin(x, y);
    if (!picked) {
        segmentSnap = axisAligned;
        const QPointF c = toCanvas(x, y);
        makeAngleGuide(x, y, float(c.x()), float(c.y()));
        return;
    }
    rotCenterX = centerX();
    rotCenterY = centerY();
    if (pickedIndex == 1 || pickedIndex == 3) {
        segmentSnap = false;
        const QPointF cv = toView(QPointF(rotCenterX, rotCenterY));
        makeAngleGuide(float(cv.x()), float(cv.y()), rotCenterX, rotCenterY);
        angleSnapArmed = false;
        notifyRotateBegin();
    } else {
        segmentSnap = axisAligned;
        angleSnapArmed = false;
    }
}

void StandardImgDeformation::movePoint(float x, float y, float dx, float dy)
{
    if (pickedIndex == 1 || pickedIndex == 3)
        rotateBy(x, y);
    else if (pickedIndex == 0 || pickedIndex == 2)
        scaleAlongDiagonal(pickedIndex, dx, dy);
}

void StandardImgDeformation::rotateBy(float x, float y)
{
    float a = 0;
    if (!dragAngleAbout(QPointF(rotCenterX, rotCenterY), x, y, a))
        return;
    rotation += a;
    const float s = std::sin(a), co = std::cos(a);
    for (QPointF* p : std::as_const(points))
        rotateAbout(*p, rotCenterX, rotCenterY, s, co);
    notifyRotate();
    // The correction move of a rotation snap lands on the angle the snap
    // judged; only a free step decides alignment here.
    if (!snapReentry)
        axisAligned = rotation == 0;
    if (angleSnapOpen())
        snapAngle(rotation, x, y);
}

void StandardImgDeformation::scaleAlongDiagonal(int k, float dx, float dy)
{
    const QPointF d = toView(*points[0]) - toView(*points[2]);
    const float ddx = float(d.x()), ddy = float(d.y());
    const float len2 = ddx * ddx + ddy * ddy;
    if (len2 == 0)
        return;
    const QList<QPointF> before = currentPoints();
    const float f = (ddx * dx + ddy * dy) / len2;
    moveInView(*points[k], f * ddx, f * ddy);
    const int t = flipH * flipV;
    const QPointF& pk = *points[k];
    auto placeRotated = [&](int index, double radians) {
        QPointF p = pk;
        rotateAbout(p, rotCenterX, rotCenterY, float(std::sin(radians)), float(std::cos(radians)));
        *points[index] = p;
    };
    placeRotated((k + 1) % 4, t * double(cornerAngle));
    placeRotated((k + 2) % 4, t * Math::PI);
    placeRotated((k + 3) % 4, t * (double(cornerAngle) + Math::PI));
    // A rectangle shrunk to its centre can carry no image.
    if (!keepsCorners(before, 0, 1, 2, 3))
        restorePoints(before);
}

void StandardImgDeformation::snapAngle(float radians, float x, float y)
{
    ImgDeformation::snapAngle(radians, x, y);
    if (angleGuide && angleGuide->isAligned())
        axisAligned = angleGuide->snappedAngle % 90 == 0;
}

bool StandardImgDeformation::isScaling() { return pickedIndex == 0 || pickedIndex == 2; }

void StandardImgDeformation::filterGuides(QList<AlignmentLine*>& guides)
{
    if (pickedIndex != 0 && pickedIndex != 2)
        return;
    // Scaling snaps edges only, not middles.
    for (int i = guides.size() - 1; i >= 0; --i) {
        const int type = guides[i]->alignType();
        if (type == kAlignHorizontalGuide || type == kAlignVerticalGuide)
            guides.removeAt(i);
    }
}

void StandardImgDeformation::keepRatio(float offX, float offY, bool insideH, bool insideV, float out[2])
{
    if (pickedIndex != 0 && pickedIndex != 2) {
        out[0] = offX;
        out[1] = offY;
        return;
    }
    const float none = AlignmentLine::kNoMove;
    out[0] = out[1] = none;
    if (!axisAligned)
        return;
    float ax = std::abs(offX), ay = std::abs(offY);
    if (ax == 0 || ay == 0) {
        out[0] = out[1] = 0;
        return;
    }
    const QPointF s0 = *points[0], s1 = *points[2];
    const float r = std::abs(float(s0.x() - s1.x()) / float(s0.y() - s1.y()));
    // A flat rectangle has no ratio to keep.
    if (!std::isfinite(r) || r == 0)
        return;
    bool flag = insideH;
    if (ax == none) {
        if (ay != none)
            ax = r * ay;
    } else if (ay != none && ax / ay > r) {
        ax = r * ay;
    } else {
        ay = ax / r;
        flag = insideV;
    }
    if (ax != none && (pickedIndex == 0) != flag) {
        ax = -ax;
        ay = -ay;
    }
    const float sx = s1.x() > s0.x() ? 1.0f : -1.0f;
    const float sy = s1.y() > s0.y() ? 1.0f : -1.0f;
    out[0] = std::abs(ax) == none ? none : ax * sx;
    out[1] = std::abs(ay) == none ? none : ay * sy;
}

float StandardImgDeformation::addRotation(float radians)
{
    rotation += radians;
    return rotation;
}

void StandardImgDeformation::reset()
{
    ImgDeformation::reset();
    rotation = 0;
    axisAligned = true;
}

float StandardImgDeformation::centerX() { return float((points[0]->x() + points[2]->x()) / 2); }
float StandardImgDeformation::centerY() { return float((points[0]->y() + points[2]->y()) / 2); }

float StandardImgDeformation::handleAngle(int index)
{
    const QPointF p0 = toView(*points[0]), p1 = toView(*points[1]);
    const float theta = std::atan2(float(p0.y() - p1.y()), float(p1.x() - p0.x()));
    const float halfPi = float(Math::PI / 2);
    if (index == 0 || index == 2)
        return -(theta + (flipH < 0 ? halfPi : 0) + (flipV < 0 ? halfPi : 0));
    float e = (flipH < 0) != (flipV < 0) ? -halfPi : 0;
    if (index == 3)
        e += float(Math::PI);
    return -(e + theta);
}

OrvRect StandardImgDeformation::mapRectBounds(const OrvRect& rect)
{
    const QPointF src[4] = {initialPoints[0], initialPoints[1], initialPoints[2], initialPoints[3]};
    const QPointF dst[4] = {*points[0], *points[1], *points[2], *points[3]};
    SkMatrix m;
    if (!m.setPolyToPoly(src, dst, 4))
        return bounds();
    OrvRect mapped;
    m.mapRect(&mapped, rect);
    return OrvRect(std::floor(mapped.left), std::floor(mapped.top), std::ceil(mapped.right), std::ceil(mapped.bottom));
}

float StandardImgDeformation::scale()
{
    const double initial = std::hypot(initialPoints[1].x() - initialPoints[0].x(),
                                      initialPoints[1].y() - initialPoints[0].y());
    if (initial == 0)
        return 1;
    return float(std::hypot(points[1]->x() - points[0]->x(), points[1]->y() - points[0]->y()) / initial);
}

DeformTurn StandardImgDeformation::turnState() const { return {rotation, axisAligned}; }

void StandardImgDeformation::setTurnState(const DeformTurn& turn)
{
    rotation = float(turn.rotation);
    axisAligned = turn.axisAligned;
}
