#include "StrokePathSet.h"

void StrokePathSet::setStep(double step)
{
    for (OrvPath& path : m_paths)
        path.setStep(step);
}

void StrokePathSet::addPoint(float x, float y, float rotation, int mode, float pressure, float tilt, float secondary)
{
    forEach([&](OrvPath& p) { p.addPoint(x, y, rotation, mode, pressure, tilt, secondary); });
}

void StrokePathSet::addPointFull(const PathInputPoint& in)
{
    forEach([&](OrvPath& p) { p.addPointFull(in); });
}

void StrokePathSet::addPlainPoint(float x, float y, float rotation, int mode)
{
    addPoint(x, y, rotation, mode, 100.0f, 0.0f, -1.0f);
}

void StrokePathSet::addPointIfFar(float x, float y, float size, int mode)
{
    forEach([&](OrvPath& p) { p.addPointIfFar(x, y, size, mode); });
}

void StrokePathSet::setStartPoint(float x, float y)
{
    setTouchPoint(x, y, 100.0f, 0.0f, 1, 0.0f, -1.0f);
}

void StrokePathSet::setStartPointEx(float x, float y, float pressure, float rotation, float tilt, float secondary)
{
    setTouchPoint(x, y, pressure, rotation, 1, tilt, secondary);
}

void StrokePathSet::setTouchPoint(float x, float y, float pressure, float rotation, int phase, float tilt,
                                  float secondary)
{
    forEach([&](OrvPath& p) { p.setStartPoint(x, y, pressure, rotation, phase, tilt, secondary); });
}

void StrokePathSet::addCurvePoint(const PathCurvePoint& in)
{
    forEach([&](OrvPath& p) { p.addCurvePoint(in); });
}

void StrokePathSet::curve(const std::vector<OrvPoint>& controls, float smoothing, bool closed)
{
    forEach([&](OrvPath& p) { p.curve(controls, smoothing, closed); });
}

void StrokePathSet::addRotatedEllipse(const RotatedEllipse& ellipse)
{
    forEach([&](OrvPath& p) { p.addRotatedEllipse(ellipse); });
}

void StrokePathSet::addEllipseArc(const EllipseArc& arc)
{
    forEach([&](OrvPath& p) { p.addEllipseArc(arc); });
}

void StrokePathSet::handlePoint(int mode, PathShape type, int phase, float x, float y, int lineMode)
{
    forEach([&](OrvPath& p) { p.handlePoint(mode, type, phase, x, y, lineMode); });
}

void StrokePathSet::applyTaper(const TaperParams& params)
{
    forEach([&](OrvPath& p) { p.applyTaper(params); });
}

void StrokePathSet::reset()
{
    forEach([](OrvPath& p) { p.reset(); });
}

void StrokePathSet::resetStrokeState()
{
    forEach([](OrvPath& p) { p.resetStrokeState(true); });
}

void StrokePathSet::rollBack(int count, const OrvPoint& last, double carry)
{
    forEach([&](OrvPath& p) { p.rollBack(count, last, carry); });
}

void StrokePathSet::saveSnapshot(bool pointsOnly)
{
    forEach([&](OrvPath& p) { p.saveSnapshot(pointsOnly); });
}

void StrokePathSet::restoreSnapshot(bool pointsOnly)
{
    forEach([&](OrvPath& p) { p.restoreSnapshot(pointsOnly); });
}

void StrokePathSet::saveBrushState()
{
    forEach([](OrvPath& p) { p.saveBrushState(); });
}

bool StrokePathSet::restoreBrushState()
{
    if (m_mirror) {
        copy(0).restoreBrushState();
        copy(1).restoreBrushState();
    }
    return primary().restoreBrushState();
}

void StrokePathSet::selectBrushState(bool main)
{
    forEach([&](OrvPath& p) { p.selectBrushState(main); });
}

void StrokePathSet::setLimitIndex(int limit)
{
    forEach([&](OrvPath& p) { p.setLimitIndex(limit); });
}

void StrokePathSet::storeRotation(double rotation)
{
    forEach([&](OrvPath& p) { p.storeRotation(rotation); });
}

void StrokePathSet::setRandomSeed(const StrokeSeeds& seeds)
{
    const int perPath[3] = {seeds.primary, seeds.firstCopy, seeds.secondCopy};
    int i = 0;
    forEach([&](OrvPath& p) { p.seed(perPath[i++], seeds.drawInitialInts, seeds.lineVersion); });
}

void StrokePathSet::setPathScale(float scale)
{
    for (OrvPath& path : m_paths)
        path.setPathScale(scale);
}

void StrokePathSet::appendPointAt(float x, float y, float pressure, float rotation, float tilt, float secondary)
{
    primary().appendPoint(x, y, pressure, rotation, tilt, secondary);
    if (m_mirror) {
        copy(0).setStartPoint(x, y, pressure, rotation, 1, tilt, secondary);
        copy(1).setStartPoint(x, y, pressure, rotation, 1, tilt, secondary);
    }
}

void StrokePathSet::appendPointIfNew(const OrvPoint& point)
{
    forEach([&](OrvPath& p) {
        const int count = p.pointCount();
        const bool same = count > 0 && p.point(count - 1).x == point.x && p.point(count - 1).y == point.y;
        if (!same)
            p.appendPoint(point.x, point.y, point.pressure, point.rotAngle, point.tiltAngle, point.secondaryPressure);
        OrvPoint& last = p.pointAt(p.pointCount() - 1);
        last.secondaryPressure = point.secondaryPressure < 0.0f ? point.pressure : point.secondaryPressure;
        last.mainTaper = point.mainTaper;
        last.assistTaper = point.assistTaper;
    });
}
