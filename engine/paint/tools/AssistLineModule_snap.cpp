// Strokes laid onto the perspective guides: during the first stretch of a
// stroke the guide direction nearest to where the pen is heading is chosen,
// and every input point goes to the path set projected onto that line.
#include "AssistLineModule.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "Math.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "StrokePathSet.h"

#include <cmath>

namespace {
// A change of direction up to this does not restart the stroke.
constexpr double kRestartAngle = 5e-5;

OrvPoint inputPoint(float x, float y, float pressure, int rotation, float tilt, float pressure2)
{
    return OrvPoint(x, y, pressure, float(rotation), tilt, pressure2 < 0 ? pressure : pressure2);
}
} // namespace

double AssistLineModule::nearestDirection(double s, const std::vector<double>& candidates)
{
    double best = s;
    double bestDistance = 2 * Math::PI;
    for (double c : candidates) {
        const double d = std::min(angularDistance(s, c), angularDistance(s, wrapAngle(c + Math::PI)));
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

double AssistLineModule::vanishingLine(const OrvPoint& p)
{
    size_t anchor = size_t(anchorIndex);
    if (anchorIndex == 0) {
        float farthest = -1;
        size_t farthestIndex = 0;
        for (size_t i = 0; i < rawPoints.size(); ++i) {
            const float d = std::hypot(rawPoints[i].x - p.x, rawPoints[i].y - p.y);
            if (d <= farthest)
                continue;
            farthest = d;
            farthestIndex = i;
            if (d > snapDistance) {
                anchorIndex = int32_t(i);
                break;
            }
        }
        anchor = anchorIndex != 0 ? size_t(anchorIndex) : farthestIndex;
    }
    if (anchor >= rawPoints.size())
        return 0;
    return directionOf(p, rawPoints[anchor]);
}

std::vector<double> AssistLineModule::candidateDirections()
{
    std::vector<double> out;
    if (rawPoints.empty())
        return out;
    const double horizontal = directionOf(corners[0], corners[1]);
    const PerspCtrlPt* pts = currentPoints();
    switch (type) {
    case OnePoint:
        out = {horizontal, wrapAngle(horizontal + Math::PI / 2)};
        out.push_back(vanishingLine(pts[0].viewPt));
        break;
    case TwoPoint: {
        const double horizon = directionOf(pts[0].viewPt, pts[1].viewPt);
        out = {horizon, wrapAngle(horizon + Math::PI / 2)};
        out.push_back(vanishingLine(pts[0].viewPt));
        out.push_back(vanishingLine(pts[1].viewPt));
        break;
    }
    case ThreePoint:
        for (int i = 0; i < 3; ++i)
            out.push_back(vanishingLine(pts[i].viewPt));
        break;
    case Grid: {
        const double a = wrapAngle(horizontal - grid.radian);
        out = {a, wrapAngle(a + Math::PI / 2)};
        break;
    }
    case Isometric: {
        const double a = wrapAngle(horizontal - isometric.radian);
        out = {wrapAngle(a + Math::PI / 2), a + Math::PI / 6, a - Math::PI / 6};
        break;
    }
    default:
        break;
    }
    return out;
}

void AssistLineModule::seedPaths()
{
    if (!strokePaths)
        return;
    const int seed = strokeLine ? strokeLine->randomseed() : 0;
    StrokeSeeds seeds{seed, seed, seed, false, 0};
    const int key = context && context->params ? context->params->canvasKey : 0;
    if (const Brush* brush = PaintEngine::getInstance()->getBrush(key, -1)) {
        seeds.drawInitialInts = brush->usetexoffset();
        seeds.lineVersion = brush->ver();
    }
    strokePaths->setRandomSeed(seeds);
}

void AssistLineModule::feed(const OrvPoint& c, bool first)
{
    if (!strokePaths)
        return;
    if (first)
        strokePaths->setTouchPoint(c.x, c.y, c.pressure, c.rotAngle, 1, c.tiltAngle, c.secondaryPressure);
    else
        strokePaths->addPoint(c.x, c.y, c.rotAngle, strokeLine ? strokeLine->ver() : 0, c.pressure, c.tiltAngle,
                              c.secondaryPressure);
}

OrvPoint AssistLineModule::snapped(size_t i) const
{
    const OrvPoint on = projectOnLine(rawPoints[size_t(anchorIndex)], snapAngle, rawPoints[i]);
    const OrvPoint c = toCanvas(on.x, on.y);
    OrvPoint out = rawPoints[i];
    out.x = c.x;
    out.y = c.y;
    return out;
}

bool AssistLineModule::strokeBegin(float x, float y, float pressure, int rotation, uint8_t, float tilt,
                                   float pressure2)
{
    std::lock_guard<std::recursive_mutex> lock(dataMutex);
    strokePhase = 0;
    rawPoints.clear();
    snappedPoints.clear();
    if (!snapsStrokes())
        return false;
    anchorIndex = 0;
    const OrvPoint in = inputPoint(x, y, pressure, rotation, tilt, pressure2);
    rawPoints.push_back(in);
    OrvPoint c = in;
    const OrvPoint at = toCanvas(x, y);
    c.x = at.x;
    c.y = at.y;
    snappedPoints.push_back(c);
    if (strokePaths)
        strokePaths->reset();
    seedPaths();
    feed(c, true);
    snapMaxDistance = 0;
    snapAngle = 0;
    strokePhase = 1;
    return true;
}

bool AssistLineModule::strokeMove(float x, float y, float pressure, int rotation, uint8_t, float tilt,
                                  float pressure2)
{
    std::unique_lock<std::recursive_mutex> lock(dataMutex);
    if (!snapsStrokes() || rawPoints.empty())
        return false;
    const OrvPoint in = inputPoint(x, y, pressure, rotation, tilt, pressure2);
    rawPoints.push_back(in);
    const int32_t a0 = anchorIndex;
    double chosen = snapAngle;
    if (snapMaxDistance < snapDistance) {
        updateViewPositions();
        const OrvPoint& start = rawPoints.front();
        snapMaxDistance = std::max(snapMaxDistance, std::hypot(in.x - start.x, in.y - start.y));
        const std::vector<double> candidates = candidateDirections();
        if (!candidates.empty())
            chosen = nearestDirection(directionOf(start, in), candidates);
    }
    if (angularDistance(chosen, snapAngle) > kRestartAngle || anchorIndex != a0) {
        // The line changed: the whole stroke so far is laid onto the new one.
        snapAngle = chosen;
        if (strokePaths)
            strokePaths->reset();
        seedPaths();
        snappedPoints.clear();
        for (size_t i = 0; i < rawPoints.size(); ++i) {
            const OrvPoint c = snapped(i);
            feed(c, i == 0);
            snappedPoints.push_back(c);
        }
        strokePhase = 2;
        const std::function<void()> hook = restartHook;
        lock.unlock();
        if (hook)
            hook();
        return true;
    }
    const OrvPoint c = snapped(rawPoints.size() - 1);
    feed(c, false);
    snappedPoints.push_back(c);
    strokePhase = 2;
    return true;
}

bool AssistLineModule::strokeEnd(float, float, float pressure, int rotation, uint8_t, float tilt, float pressure2)
{
    std::lock_guard<std::recursive_mutex> lock(dataMutex);
    if (!snapsStrokes())
        return false;
    if (strokePhase == 1 && snappedPoints.size() == 1) {
        // A tap: a dot at the press with the release's pressure.
        OrvPoint& dot = snappedPoints.front();
        dot.pressure = pressure;
        dot.rotAngle = float(rotation);
        dot.tiltAngle = tilt;
        dot.secondaryPressure = pressure2 < 0 ? pressure : pressure2;
        if (strokePaths)
            strokePaths->reset();
        feed(dot, true);
        feed(dot, false);
    }
    strokePhase = 0;
    return true;
}
