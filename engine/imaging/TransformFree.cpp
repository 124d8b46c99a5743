#include "TransformFree.h"

#include "LayerAction.pb.h"
#include "Math.h"
#include "SnapAlignment.h"
#include "TransformStandard.h"

#include <algorithm>
#include <cmath>

namespace {

// The projection of (dx, dy) on the axis, (0, 0) for an axis of no length.
QPointF project(float dx, float dy, const QPointF& axis)
{
    const float ax = float(axis.x()), ay = float(axis.y());
    const float len2 = ax * ax + ay * ay;
    if (len2 == 0)
        return {0, 0};
    const float f = (dx * ax + dy * ay) / len2;
    return {ax * f, ay * f};
}
} // namespace

FreeImgDeformation::FreeImgDeformation(PaintContext* context, const DeformIcons& icons, float handleSize,
                                       const DeformationParams& params, bool versionFlag,
                                       const QList<OrvRect>* snapRects)
    : QuadImgDeformation(context, params, icons, handleSize, versionFlag)
{
    initPoints(params);
    initTexcoords(params);
    initGuides(params, snapRects);
}

float FreeImgDeformation::angle() { return StandardImgDeformation::normalizedDegrees(rotation); }

void FreeImgDeformation::initPoints(const DeformationParams& params)
{
    makeEightPoints(params);
    buildPolygon();
    handleTypes = {0, 1, 3, 2, 0, 1, 5, 2};
}

void FreeImgDeformation::initGuides(const DeformationParams&, const QList<OrvRect>* snapRects)
{
    buildLineGuides(snapRects);
    if (lineGuides.isEmpty())
        snapSegment.clear();
    else
        snapSegment = {points[0], points[4]};
}

int FreeImgDeformation::initTexcoords(const DeformationParams& params) { return eightPointTexcoords(params); }
void FreeImgDeformation::flipPoints(bool horizontal) { flipEightPoints(horizontal); }
void FreeImgDeformation::buildPolygon() { eightPointPolygon(); }
QMatrix4x4 FreeImgDeformation::mvpMatrix() { return eightPointMvp(); }

void FreeImgDeformation::touchBegin(float x, float y)
{
    ImgDeformation::touchBegin(x, y);
    if (!picked) {
        segmentSnap = axisAligned;
        const QPointF c = toCanvas(x, y);
        makeAngleGuide(x, y, float(c.x()), float(c.y()));
        return;
    }
    segmentSnap = false;
    if (pickedIndex == 2 || pickedIndex == 6) {
        const float cx = centerX(), cy = centerY();
        const QPointF cv = toView(QPointF(cx, cy));
        makeAngleGuide(float(cv.x()), float(cv.y()), cx, cy);
        angleSnapArmed = false;
        notifyRotateBegin();
    } else {
        angleSnapArmed = false;
    }
}

void FreeImgDeformation::movePoint(float x, float y, float dx, float dy)
{
    if (pickedIndex < 0 || pickedIndex >= points.size())
        return;
    if (pickedIndex == 2 || pickedIndex == 6) {
        rotateBy(x, y);
        return;
    }
    const QList<QPointF> before = currentPoints();
    moveSides(pickedIndex, dx, dy);
    // A side pushed onto the opposite one leaves no image.
    if (!keepsCorners(before, 0, 2, 4, 6)) {
        restorePoints(before);
        return;
    }
    if (lineSnapOpen() && axisAligned)
        snapPoint(float(points[pickedIndex]->x()), float(points[pickedIndex]->y()));
}

void FreeImgDeformation::moveSides(int q, float dx, float dy)
{
    const QPointF mV = project(dx, dy, toView(*points[1]) - toView(*points[5]));
    const QPointF mA = project(dx, dy, toView(*points[3]) - toView(*points[7]));
    auto move = [this](int i, const QPointF& m) { moveInView(*points[i], float(m.x()), float(m.y())); };
    if (q % 2 == 1) {
        const QPointF& m = q == 1 || q == 5 ? mV : mA;
        move(q - 1, m);
        move((q + 1) % 8, m);
        *points[q] = (*points[q - 1] + *points[(q + 1) % 8]) / 2;
        return;
    }
    // Corner 0 or 4: the opposite corner stays.
    move(q, mV);
    move(q, mA);
    move((q + 2) % 8, mV);
    move((q + 6) % 8, mA);
}

void FreeImgDeformation::rotateBy(float x, float y)
{
    const float cx = centerX(), cy = centerY();
    float a = 0;
    if (!dragAngleAbout(QPointF(cx, cy), x, y, a))
        return;
    rotation += a;
    const float s = std::sin(a), co = std::cos(a);
    for (int i : {0, 2, 4, 6})
        rotateAbout(*points[i], cx, cy, s, co);
    notifyRotate();
    // The correction move of a rotation snap lands on the angle the snap
    // judged; only a free step decides alignment here.
    if (!snapReentry)
        axisAligned = rotation == 0;
    if (angleSnapOpen())
        snapAngle(float(rotation), x, y);
}

void FreeImgDeformation::snapAngle(float radians, float x, float y)
{
    ImgDeformation::snapAngle(radians, x, y);
    if (angleGuide && angleGuide->isAligned())
        axisAligned = angleGuide->snappedAngle % 90 == 0;
}

float FreeImgDeformation::addRotation(float radians)
{
    rotation += radians;
    return float(rotation);
}

void FreeImgDeformation::reset()
{
    ImgDeformation::reset();
    rotation = 0;
    axisAligned = true;
}

float FreeImgDeformation::centerX() { return float((points[0]->x() + points[4]->x()) / 2); }
float FreeImgDeformation::centerY() { return float((points[0]->y() + points[4]->y()) / 2); }

float FreeImgDeformation::handleAngle(int index)
{
    const QPointF p0 = toView(*points[0]), p2 = toView(*points[2]), p4 = toView(*points[4]);
    const float c = std::atan2(float(p0.y() - p2.y()), float(p2.x() - p0.x()));
    const double z = (p4.x() - p0.x()) * (p2.y() - p0.y()) - (p4.y() - p0.y()) * (p2.x() - p0.x());
    const bool positive = z >= 0;
    const float halfPi = float(Math::PI / 2);
    switch (index) {
    case 0:
    case 4:
        return positive ? -(c + halfPi) : -c;
    case 2:
        return positive ? -(c - halfPi) : -c;
    case 6:
        return -((positive ? c - halfPi : c) + float(Math::PI));
    default:
        return -c;
    }
}

DeformTurn FreeImgDeformation::turnState() const { return {rotation, axisAligned}; }

void FreeImgDeformation::setTurnState(const DeformTurn& turn)
{
    rotation = turn.rotation;
    axisAligned = turn.axisAligned;
}
