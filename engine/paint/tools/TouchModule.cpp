#include "TouchModule.h"

#include "BrushModel.pb.h"
#include "CommonHelpers.h"
#include "DrawModel.pb.h"
#include "OrvEngine.h"
#include "PaintContext.h"
#include "StrokePathSet.h"
#include "ViewTransform.h"
#include "common/DisplayUnits.h"

#include <algorithm>
#include <cmath>

namespace {

float secondaryOf(const OrvPoint& p) { return p.secondaryPressure >= 0 ? p.secondaryPressure : p.pressure; }

float firstNonNegative(float a, float b, float fallback)
{
    if (a >= 0)
        return a;
    if (b >= 0)
        return b;
    return fallback;
}

bool hasDual(const Brush& b) { return &b != &Brush::default_instance() && b.has_dualbrush(); }

bool maskedRibbonOf(const Brush& b) { return b.ribbon() && b.useshape() && !b.masktexpath().empty(); }

// The brush, or with the dual brush in use the dual brush, is a ribbon
// stamped through a mask image.
bool isMaskedRibbon(const Brush* b)
{
    if (!b)
        return false;
    if (maskedRibbonOf(*b))
        return true;
    return b->usedualbrush() && hasDual(*b) && maskedRibbonOf(b->dualbrush());
}

OrvPoint fromRecord(const DrawPoint& d)
{
    return OrvPoint(d.x(), d.y(), d.pressure(), float(d.rotangle()), d.tiltangle(),
                    d.has_secondarypressure() ? d.secondarypressure() : -1.0f);
}

PathCurvePoint curveTo(const OrvPoint& control, float endX, float endY, float pressure, float rotation, int ver,
                       float tilt, float secondary)
{
    PathCurvePoint c;
    c.controlX = control.x;
    c.controlY = control.y;
    c.endX = endX;
    c.endY = endY;
    c.pressure = pressure;
    c.rotation = rotation;
    c.mode = ver;
    c.tilt = tilt;
    c.secondary = secondary;
    return c;
}

} // namespace

bool StartDirectionEstimator::update(double x, double y)
{
    if (done)
        return true;
    if (!valid || !std::isfinite(x) || !std::isfinite(y))
        return false;
    const double dx = x - x0;
    const double dy = y - y0;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    moved = true;
    const double r = std::hypot(dx, dy);
    if (r > maxDist) {
        maxDist = r;
        maxDx = dx;
        maxDy = dy;
    }
    if (r >= threshold) {
        angle = exitAngle(dx, dy);
        done = true;
        return true;
    }
    lastDx = dx;
    lastDy = dy;
    return false;
}

double StartDirectionEstimator::exitAngle(double dx, double dy) const
{
    double ax = lastDx, ay = lastDy, bx = dx, by = dy;
    double cx = bx - ax, cy = by - ay;
    if (!std::isfinite(cx) || !std::isfinite(cy)) {
        const double largest = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)});
        if (largest > 0 && std::isfinite(largest)) {
            ax /= largest;
            ay /= largest;
            bx /= largest;
            by /= largest;
        }
        cx = bx - ax;
        cy = by - ay;
    }
    const double e = std::max(std::fabs(cx), std::fabs(cy));
    if (e == 0 || !std::isfinite(e))
        return std::atan2(dy, dx);
    const double len = std::hypot(cx, cy);
    const double ux = cx / len, uy = cy / len;
    const double gx = lastDx / threshold, gy = lastDy / threshold;
    const double m = gx * ux + gy * uy;
    const double l = std::min(std::hypot(gx, gy), 1.0);
    const double q = l * l - 1;
    const double r = std::sqrt(std::max(m * m - q, 0.0));
    double t = r - m;
    if (m >= 0 && r + m > 0)
        t = -q / (r + m); // the same root without cancellation
    return std::atan2(uy * t + gy, ux * t + gx);
}

TouchModule::TouchModule(PaintContext* context)
    : paintContext(context)
{
    lastPoint = OrvPoint(0, 0);
}

void TouchModule::setSmooth(int newMode, float newAmount)
{
    mode = newMode;
    amount = newAmount;
}

void TouchModule::setup(StrokePathSet* paths, int lineVer, DrawLine* record, DrawLine* rawRecord, int type,
                        bool liquifyType, int, bool smearing, const Brush* strokeBrush, int bruType, int assist,
                        bool wigglyDraft)
{
    pathSet = paths;
    ver = lineVer;
    line = record;
    rawLine = rawRecord;
    lineType = type;
    liquify = liquifyType;
    smear = smearing;
    brush = strokeBrush;
    brushType = bruType;
    assistState = assist;
    wiggly = wigglyDraft;
    taperHead = brush ? brush->taperheadlength() : 0;
    taperTail = brush ? brush->tapertaillength() : 0;
    const bool dual = brush && hasDual(*brush);
    dualTaperHead = dual ? brush->dualbrush().taperheadlength() : 0;
    dualTaperTail = dual ? brush->dualbrush().tapertaillength() : 0;
}

OrvPoint TouchModule::toCanvas(float x, float y) const
{
    if (paintContext && paintContext->viewTransform)
        return paintContext->viewTransform->viewToCanvas(x, y);
    return OrvPoint(x, y);
}

bool TouchModule::isLeafLine() const
{
    return (lineType == DrawLine::SALIXLEAF || lineType == DrawLine::SALIXLEAF_SOLID) && assistState == 0;
}

float TouchModule::strength() const { return isLeafLine() ? OrvEngine::getSalixLeafDDXZ() : amount; }

bool TouchModule::isBypassed(const Brush* b) const
{
    if (!b)
        return true;
    if (isLeafLine())
        return mode == kModeOff || liquify || smear || OrvEngine::getSalixLeafDDXZ() <= 0;
    return mode == kModeOff || liquify || smear || lineType != DrawLine::NORMAL || assistState != 0
        || (amount <= 0 && b->smoothstrength() <= 0);
}

int TouchModule::windowSizeFor(float v)
{
    return int(std::lround(double(v) * v * 23.0)) + 2;
}

float TouchModule::taperSteps(float length, int n)
{
    if (n <= 0)
        return length;
    const long a = std::lround(length);
    long s = 0;
    long b = n;
    while (a > std::lround(double(b) / n)) {
        s += 1;
        b += std::min<long>(s, n - 1);
    }
    return std::max(float(s), length);
}

OrvPoint TouchModule::blend(const OrvPoint& b, const OrvPoint& p) const
{
    const float k = strength() * followFactor;
    const float u = 1.0f - k;
    OrvPoint out = p;
    out.x = k * b.x + u * p.x;
    out.y = k * b.y + u * p.y;
    out.pressure = k * b.pressure + u * p.pressure;
    out.secondaryPressure = k * secondaryOf(b) + u * secondaryOf(p);
    return out;
}

OrvPoint TouchModule::average(int from, int tailCount) const
{
    double x = 0, y = 0, pressure = 0, secondary = 0;
    int count = 0;
    const auto add = [&](const OrvPoint& e) {
        x += e.x;
        y += e.y;
        pressure += e.pressure;
        secondary += secondaryOf(e);
        ++count;
    };
    for (int i = from; i < int(window.size()); ++i)
        add(window[std::size_t(i)]);
    for (int i = 0; i < tailCount; ++i)
        add(tail[std::size_t(i)]);
    const OrvPoint& last = tailCount > 0 ? tail[std::size_t(tailCount - 1)] : window.back();
    if (count == 0)
        return last;
    return OrvPoint(float(x / count), float(y / count), float(pressure / count), last.rotAngle, last.tiltAngle,
                    float(secondary / count));
}

void TouchModule::buildTail(const OrvPoint& target)
{
    // Settling: the pen held still at target for as many samples as the
    // window holds beside the newest one.
    const std::size_t count = window.empty() ? 0 : window.size() - 1;
    tail.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        tail[i] = blend(i == 0 ? window.back() : tail[i - 1], target);
}

void TouchModule::appendToLine(const OrvPoint& p)
{
    DrawPoint* d = line->add_points();
    d->set_x(p.x);
    d->set_y(p.y);
    d->set_pressure(p.pressure);
    d->set_rotangle(uint32_t(p.rotAngle));
    d->set_tiltangle(p.tiltAngle);
    if (p.secondaryPressure >= 0 && p.secondaryPressure != p.pressure)
        d->set_secondarypressure(p.secondaryPressure);
}

OrvPoint TouchModule::lastOfLine() const { return fromRecord(line->points(line->points_size() - 1)); }

bool TouchModule::brushOpenTaper() const
{
    if (!brush)
        return false;
    return brush->opentaper() || (hasDual(*brush) && brush->dualbrush().opentaper());
}

void TouchModule::touchBegin(float x, float y, float pressure, int rotation, float newTilt, float secondary)
{
    if (secondary < 0)
        secondary = pressure;
    tilt = newTilt;
    strokeActive = true;
    if (pathSet)
        pathSet->reset();
    window.clear();
    leafExtended = false;
    leafRollbackCount = 0;
    if (!line || !pathSet)
        return;

    int s1 = 0, s2 = 0, s3 = 0;
    threeDistinctSeeds(s1, s2, s3);
    line->set_randomseed(s1);
    if (wiggly) {
        WigglyLineInfo* info = line->mutable_wigglylineinfo();
        info->Clear();
        info->set_randomseed1(s1);
        info->set_randomseed2(s2);
        info->set_randomseed3(s3);
    }
    pathSet->setRandomSeed({s1, s2, s3, brush && brush->usetexoffset(), brush ? brush->ver() : 0});

    const OrvPoint p = toCanvas(x, y);
    startX = p.x;
    startY = p.y;
    line->clear_touchstartrot();
    if (rawLine)
        rawLine->clear_touchstartrot();

    followsStart = estimatorOn = movedSinceStart = false;
    const bool startRot = brush
        && (brush->shaperottype() == START_ROT
            || (brush->usedualbrush() && hasDual(*brush) && brush->dualbrush().shaperottype() == START_ROT));
    if (ver >= 33 && lineType == DrawLine::NORMAL && startRot) {
        followsStart = true;
        const float scale = paintContext && paintContext->viewTransform ? paintContext->viewTransform->getScale()
                                                                         : 1.0f;
        if (ver >= 34 && !smear && !liquify && !isMaskedRibbon(brush) && assistState == 0 && std::isfinite(scale)
            && scale > 0) {
            startDirection = StartDirectionEstimator();
            startDirection.x0 = startX;
            startDirection.y0 = startY;
            startDirection.threshold = double(dp2px(2)) / scale;
            startDirection.valid = std::isfinite(startDirection.x0) && std::isfinite(startDirection.y0)
                && std::isfinite(startDirection.threshold) && startDirection.threshold > 0;
            estimatorOn = true;
        }
    }

    const OrvPoint start(p.x, p.y, pressure, float(rotation), tilt, secondary);
    appendToLine(start);
    pathSet->setStartPointEx(p.x, p.y, pressure, float(rotation), tilt, secondary);
    if (isBypassed(brush) || mode != kModeWindow)
        return;
    lastPoint = OrvPoint(0, 0);
    const float v = isLeafLine() ? OrvEngine::getSalixLeafDDXZ() : std::max(brush->smoothstrength(), amount);
    windowSize = windowSizeFor(v);
    window.assign(std::size_t(windowSize - 1), start);
    tail.resize(std::size_t(windowSize - 1));
    taperHead = taperSteps(brush->taperheadlength(), windowSize);
    taperTail = taperSteps(brush->tapertaillength(), windowSize);
    if (hasDual(*brush)) {
        dualTaperHead = taperSteps(brush->dualbrush().taperheadlength(), windowSize);
        dualTaperTail = taperSteps(brush->dualbrush().tapertaillength(), windowSize);
    }
}

void TouchModule::setStartDirection(double angle)
{
    if (pathSet)
        pathSet->storeRotation(angle);
    line->set_touchstartrot(angle);
    if (rawLine)
        rawLine->set_touchstartrot(angle);
    followsStart = false;
}

void TouchModule::rollbackLeaf()
{
    if (!leafExtended)
        return;
    leafExtended = false;
    if (lineType != DrawLine::SALIXLEAF && lineType != DrawLine::SALIXLEAF_SOLID)
        return;
    if (line && line->points_size() > 0)
        line->mutable_points()->RemoveLast();
    const OrvPoint saved(savedX, savedY, savedPressure, float(savedRotation), savedTilt, savedSecondary);
    if (pathSet)
        pathSet->rollBack(leafRollbackCount, saved, savedPathValue);
    leafRollbackCount = 0;
}

std::function<void()> TouchModule::touchMove(float x, float y, float pressure, float pressureScale, int rotation,
                                             OrvPoint* pending, float newTilt, float secondary)
{
    tilt = newTilt;
    rollbackLeaf();
    if (!line || !pathSet || !brush)
        return {};
    const int n = line->points_size();
    if (n == 0)
        return {};
    const bool taperDefault = brush->opentaper() && !smear;
    const float g = (n == 1 && !brush->fingerpressufade() && !taperDefault) ? 50.0f : 100.0f;
    const float pressure2 = (pressure >= 0 ? pressure : g) * pressureScale;
    const float secondary2 = firstNonNegative(secondary, pressure, g) * pressureScale;
    const OrvPoint p = toCanvas(x, y);
    if (followsStart) {
        movedSinceStart = true;
        if (!estimatorOn)
            setStartDirection(std::atan2(p.y - startY, p.x - startX));
        else if (startDirection.update(p.x, p.y))
            setStartDirection(startDirection.angle);
    }
    const OrvPoint d(p.x, p.y, pressure2, float(rotation), tilt, secondary2);
    if (liquify) {
        appendToLine(d);
        if (n > 1)
            pathSet->addPointIfFar(p.x, p.y, brush->width(), brushType);
        return {};
    }
    bool ok = false;
    if (isBypassed(brush))
        ok = directMove(d, n);
    else if (mode == kModeWindow)
        ok = windowMove(d, p, n, rotation);
    if (!ok || !pending)
        return {};
    return makeTail(pending, lastOfLine(), pressure2, rotation, secondary2);
}

bool TouchModule::directMove(const OrvPoint& d, int n)
{
    appendToLine(d);
    switch (OrvEngine::drawPathAs()) {
    case 1:
        pathSet->addPlainPoint(d.x, d.y, d.rotAngle, ver);
        return true;
    case 2:
        pathSet->addPoint(d.x, d.y, d.rotAngle, ver, d.pressure, d.tiltAngle, d.secondaryPressure);
        return true;
    default:
        break;
    }
    if (n < 2)
        return false;
    const OrvPoint prev = fromRecord(line->points(n - 1));
    pathSet->addCurvePoint(curveTo(prev, (prev.x + d.x) / 2, (prev.y + d.y) / 2, (prev.pressure + d.pressure) / 2,
                                   d.rotAngle, ver, d.tiltAngle, (secondaryOf(prev) + secondaryOf(d)) / 2));
    return true;
}

bool TouchModule::windowMove(const OrvPoint& d, const OrvPoint& p, int n, int rotation)
{
    if (window.empty())
        return false;
    window.push_back(blend(window.back(), d));
    const OrvPoint avg = average(0, 0);
    const OrvPoint r = lastOfLine();
    bool ok = false;
    const float midX = (r.x + avg.x) / 2, midY = (r.y + avg.y) / 2;
    const float midPressure = (r.pressure + avg.pressure) / 2;
    const float midSecondary = (secondaryOf(r) + avg.secondaryPressure) / 2;
    if (n >= 2) {
        pathSet->addCurvePoint(curveTo(r, midX, midY, midPressure, avg.rotAngle, ver, avg.tiltAngle, midSecondary));
        ok = true;
    }
    appendToLine(avg);
    if (isLeafLine()) {
        // A leaf must reach the pen after every move: extend it, and take
        // the extension back at the next call.
        if (n < 2) {
            savedX = r.x;
            savedY = r.y;
            savedPressure = r.pressure;
            savedSecondary = secondaryOf(r);
        } else {
            savedX = midX;
            savedY = midY;
            savedPressure = midPressure;
            savedSecondary = midSecondary;
        }
        savedRotation = uint32_t(r.rotAngle);
        savedTilt = r.tiltAngle;
        savedPathValue = pathSet->primary().carry();
        const int before = pathSet->primary().pointCount();
        pathSet->addCurvePoint(
            curveTo(avg, p.x, p.y, avg.pressure, float(rotation), ver, tilt, avg.secondaryPressure));
        leafRollbackCount = pathSet->primary().pointCount() - before;
        leafExtended = true;
        appendToLine(OrvPoint(p.x, p.y, avg.pressure, float(rotation), tilt, avg.secondaryPressure));
    }
    lastPoint = window.front();
    window.erase(window.begin());
    return ok;
}

std::function<void()> TouchModule::makeTail(OrvPoint* pending, const OrvPoint& last, float pressure, int rotation,
                                            float secondary)
{
    const bool taper = brushOpenTaper();
    OrvPoint l = last;
    l.secondaryPressure = secondaryOf(last);
    return [this, pending, l, pressure, rotation, secondary, taper] {
        runTail(pending, l, pressure, rotation, secondary, taper);
    };
}

void TouchModule::runTail(OrvPoint* pending, const OrvPoint& last, float pressure, int rotation, float secondary,
                          bool)
{
    if (!pending || !pathSet)
        return;
    OrvPoint& target = *pending;
    target.secondaryPressure = secondary;
    target.rotAngle = float(rotation);
    target.tiltAngle = tilt;
    // The preview is discarded again: the caller restores this state.
    pathSet->saveSnapshot(false);
    OrvPoint prev = last;
    const bool hasWindow = !window.empty();
    if (hasWindow) {
        const int w = int(window.size());
        window.push_back(blend(window.back(), target));
        buildTail(target);
        for (int j = 1; j <= w; ++j) {
            const OrvPoint avg = average(j, j);
            const OrvPoint& t = tail[std::size_t(j - 1)];
            pathSet->addCurvePoint(curveTo(prev, (prev.x + avg.x) / 2, (prev.y + avg.y) / 2,
                                           (prev.pressure + avg.pressure) / 2, t.rotAngle, ver, t.tiltAngle,
                                           (secondaryOf(prev) + avg.secondaryPressure) / 2));
            prev = avg;
        }
        window.pop_back();
    }
    const float endPressure = hasWindow ? target.pressure : pressure;
    const float endRotation = hasWindow ? target.rotAngle : float(rotation);
    const float endSecondary = hasWindow ? secondaryOf(target) : secondary;
    pathSet->addCurvePoint(
        curveTo(prev, target.x, target.y, endPressure, endRotation, ver, target.tiltAngle, endSecondary));
}

std::function<void()> TouchModule::previewMove(float pressure, float pressureScale, int rotation, OrvPoint* pending,
                                               float newTilt, float secondary)
{
    tilt = newTilt;
    if (!pending || !line || line->points_size() == 0 || !brush)
        return {};
    pending->pressure = (pressure >= 0 ? pressure : 100.0f) * pressureScale;
    pending->secondaryPressure = firstNonNegative(secondary, pressure, 100.0f) * pressureScale;
    pending->rotAngle = float(rotation);
    pending->tiltAngle = tilt;
    return makeTail(pending, lastOfLine(), pending->pressure, rotation, pending->secondaryPressure);
}

void TouchModule::touchEnd(float x, float y, float pressure, int rotation, float pressureScale, float newTilt,
                           float secondary)
{
    tilt = newTilt;
    const OrvPoint p = toCanvas(x, y);
    if (estimatorOn && followsStart && movedSinceStart) {
        if (startDirection.update(p.x, p.y)) {
            setStartDirection(startDirection.angle);
        } else if (startDirection.valid && startDirection.moved) {
            // Never left the circle: the farthest sample gives the direction.
            startDirection.angle = startDirection.maxDist > 0
                ? std::atan2(startDirection.maxDy, startDirection.maxDx)
                : 0.0;
            startDirection.done = true;
            setStartDirection(startDirection.angle);
        }
    }
    rollbackLeaf();
    if (line && pathSet && brush && line->points_size() > 0) {
        const float g = ((brush->opentaper() && !smear) || brush->fingerpressufade()) ? 100.0f : 20.0f;
        const OrvPoint d(p.x, p.y, (pressure >= 0 ? pressure : g) * pressureScale, float(rotation), tilt,
                         firstNonNegative(secondary, pressure, g) * pressureScale);
        if (isBypassed(brush))
            directEnd(pressure, pressureScale, d, secondary);
        else if (mode == kModeWindow)
            windowEnd(pressureScale, d);
    }
    followsStart = estimatorOn = movedSinceStart = strokeActive = false;
    window.clear();
    leafExtended = false;
}

void TouchModule::directEnd(float a, float f, const OrvPoint& d, float c)
{
    if (c < 0)
        c = a;
    if (line->points_size() == 1) {
        DrawPoint* r = line->mutable_points(0);
        const float rSecondary = r->has_secondarypressure() ? r->secondarypressure() : r->pressure();
        const float pressure = (r->pressure() > 0 || a >= 0) ? std::max(f * a, r->pressure()) : f * 100.0f;
        const float secondary = (rSecondary > 0 || c >= 0) ? std::max(f * c, rSecondary) : f * 100.0f;
        if (!liquify && isMaskedRibbon(brush))
            return;
        r->set_pressure(pressure);
        if (secondary != pressure)
            r->set_secondarypressure(secondary);
        else
            r->clear_secondarypressure();
        if (liquify)
            pathSet->addPointIfFar(r->x(), r->y(), brush->width(), brushType);
        else
            pathSet->addPoint(r->x(), r->y(), float(r->rotangle()), ver, pressure, r->tiltangle(), secondary);
        return;
    }
    const OrvPoint prev = lastOfLine();
    appendToLine(d);
    if (liquify) {
        pathSet->addPointIfFar(d.x, d.y, brush->width(), brushType);
        return;
    }
    switch (OrvEngine::drawPathAs()) {
    case 1:
        pathSet->addPlainPoint(d.x, d.y, d.rotAngle, ver);
        break;
    case 2:
        pathSet->addPoint(d.x, d.y, d.rotAngle, ver, d.pressure, d.tiltAngle, d.secondaryPressure);
        break;
    default:
        pathSet->addCurvePoint(curveTo(prev, d.x, d.y, d.pressure, d.rotAngle, ver, d.tiltAngle, d.secondaryPressure));
        break;
    }
}

void TouchModule::windowEnd(float pressureScale, const OrvPoint& d)
{
    if (line->points_size() == 1) {
        DrawPoint* r = line->mutable_points(0);
        const float rSecondary = r->has_secondarypressure() ? r->secondarypressure() : r->pressure();
        const float pressure = (r->pressure() > 0 || d.pressure >= 0) ? std::max(d.pressure, r->pressure())
                                                                      : pressureScale * 100.0f;
        const float secondary = std::max(secondaryOf(d), rSecondary);
        r->set_pressure(pressure);
        if (secondary != pressure)
            r->set_secondarypressure(secondary);
        else
            r->clear_secondarypressure();
        if (std::hypot(d.x - r->x(), d.y - r->y()) > 0.001f) {
            OrvPoint release = d;
            release.pressure = pressure;
            release.secondaryPressure = secondary;
            appendToLine(release);
            pathSet->addPoint(release.x, release.y, release.rotAngle, ver, pressure, release.tiltAngle, secondary);
        } else if (!isMaskedRibbon(brush)) {
            pathSet->addPoint(r->x(), r->y(), float(r->rotangle()), ver, pressure, r->tiltangle(), secondary);
        }
        return;
    }
    OrvPoint prev = lastOfLine();
    if (!window.empty()) {
        window.push_back(blend(window.back(), d));
        buildTail(d);
    } else {
        window.push_back(d);
        tail.clear();
    }
    const int count = int(window.size());
    for (int j = 1; j < count; ++j) {
        OrvPoint avg = average(j, j);
        avg.rotAngle = std::trunc(avg.rotAngle);
        pathSet->addCurvePoint(curveTo(prev, (prev.x + avg.x) / 2, (prev.y + avg.y) / 2,
                                       (prev.pressure + avg.pressure) / 2, avg.rotAngle, ver, avg.tiltAngle,
                                       (secondaryOf(prev) + avg.secondaryPressure) / 2));
        appendToLine(avg);
        prev = avg;
    }
    pathSet->addCurvePoint(curveTo(prev, d.x, d.y, d.pressure, d.rotAngle, ver, d.tiltAngle, secondaryOf(d)));
    appendToLine(d);
}

void TouchModule::cancel()
{
    followsStart = estimatorOn = movedSinceStart = strokeActive = false;
    window.clear();
    leafExtended = false;
    leafRollbackCount = 0;
}
