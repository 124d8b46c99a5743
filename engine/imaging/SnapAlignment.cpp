#include "SnapAlignment.h"

#include "Math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStep = 15.0f;

std::function<AlignHostValues()>& hostValuesReader()
{
    static std::function<AlignHostValues()> reader;
    return reader;
}

AlignAngleState& angleState()
{
    static AlignAngleState state;
    return state;
}

// The snapping distance in canvas pixels, or a negative value when the level
// is above the host's limit and nothing may be measured.
float thresholdFor(float level, float zoom)
{
    const AlignHostValues values = alignHostValues();
    if (level > values.levelLimit)
        return -1.0f;
    return values.snapDistance / zoom;
}

} // namespace

void setAlignHostValuesReader(std::function<AlignHostValues()> reader)
{
    hostValuesReader() = std::move(reader);
}

AlignHostValues alignHostValues()
{
    const auto& reader = hostValuesReader();
    return reader ? reader() : AlignHostValues{};
}

void setAlignAngle(float angle)
{
    AlignAngleState& state = angleState();
    state.alignAngle = angle;
    if (angle < 0.0f)
        return;
    state.alignAngleHorizontal = false;
    state.alignAngleVertical = false;
    if (angle == 0.0f || angle == 180.0f || angle == 360.0f)
        state.alignAngleHorizontal = true;
    else if (angle == 90.0f || angle == 270.0f)
        state.alignAngleVertical = true;
    else
        state.alignAngleTan = std::tan(double(angle) * Math::PI / 180.0);
}

const AlignAngleState& alignAngleState()
{
    return angleState();
}

// --- AlignmentLine ---

AlignmentLine::AlignmentLine(float gx, float gy, float len, bool isHorizontal)
    : x(gx), y(gy), length(len), horizontal(isHorizontal)
{
    if (horizontal) {
        start[0] = x - length / 2.0f;
        start[1] = y;
        end[0] = x + length / 2.0f;
        end[1] = y;
    } else {
        start[0] = x;
        start[1] = y - length / 2.0f;
        end[0] = x;
        end[1] = y + length / 2.0f;
    }
}

void AlignmentLine::setSnap(bool horizontalGuide, bool towardXSide, bool towardYSide, float moveX, float moveY,
                            float startX, float startY, float endX, float endY)
{
    towardX = towardXSide;
    towardY = towardYSide;
    distX = moveX;
    distY = moveY;
    start[0] = startX;
    start[1] = startY;
    start[2] = 0.0f;
    end[0] = endX;
    end[1] = endY;
    end[2] = 0.0f;
    type = horizontalGuide ? kAlignTop : kAlignLeft;
}

void AlignmentLine::measurePoint(const OrvPoint& point, float threshold)
{
    distX = kNoMove;
    distY = kNoMove;
    type = kAlignNone;
    if (horizontal) {
        const float d = std::fabs(y - point.y);
        if (d <= threshold) {
            distY = d;
            towardY = y > point.y;
            type = kAlignHorizontalGuide;
        }
    } else {
        const float d = std::fabs(x - point.x);
        if (d <= threshold) {
            distX = d;
            towardX = x > point.x;
            type = kAlignVerticalGuide;
        }
    }
}

void AlignmentLine::align(OrvPoint* point, float level, float zoom)
{
    const float threshold = thresholdFor(level, zoom);
    if (threshold < 0.0f)
        return;
    measurePoint(*point, threshold);
}

void AlignmentLine::alignAxis(OrvPoint* point, bool yAxis, float level, float zoom)
{
    const float threshold = thresholdFor(level, zoom);
    if (threshold < 0.0f)
        return;
    if (horizontal == yAxis) {
        measurePoint(*point, threshold);
        return;
    }
    distX = kNoMove;
    distY = kNoMove;
    type = kAlignNone;
}

void AlignmentLine::alignRect(const OrvRect& rect, float level, float zoom)
{
    const float threshold = thresholdFor(level, zoom);
    if (threshold < 0.0f)
        return;
    distX = kNoMove;
    distY = kNoMove;

    const float guide = horizontal ? y : x;
    const float lo = horizontal ? rect.top : rect.left;
    const float hi = horizontal ? rect.bottom : rect.right;
    const float mid = (lo + hi) / 2.0f;
    inside = std::min(lo, hi) <= guide && guide <= std::max(lo, hi);
    const float dLo = std::fabs(guide - lo);
    const float dHi = std::fabs(guide - hi);
    const float dMid = std::fabs(guide - mid);

    // On equal distances the middle beats an edge, the low edge the high one.
    float dist = 0.0f;
    float from = 0.0f;
    type = kAlignNone;
    if (dLo <= dHi && dLo < dMid && dLo <= threshold) {
        dist = dLo;
        from = lo;
        type = horizontal ? kAlignTop : kAlignLeft;
    } else if (dHi < dLo && dHi < dMid && dHi <= threshold) {
        dist = dHi;
        from = hi;
        type = horizontal ? kAlignBottom : kAlignRight;
    } else if (dMid <= dLo && dMid <= dHi && dMid <= threshold) {
        dist = dMid;
        from = mid;
        type = horizontal ? kAlignHorizontalGuide : kAlignVerticalGuide;
    }
    if (type == kAlignNone)
        return;
    if (horizontal) {
        distY = dist;
        towardY = guide > from;
    } else {
        distX = dist;
        towardX = guide > from;
    }
    if (alignAngleState().alignAngle >= 0.0f)
        restrictToAlignAngle();
}

void AlignmentLine::restrictToAlignAngle()
{
    // The move must follow the snapped direction: a guide across it is
    // dropped, one along it stays, any other moves along the slope.
    const AlignAngleState& state = alignAngleState();
    if (horizontal) {
        if (state.alignAngleHorizontal) {
            distY = kNoMove;
            type = kAlignNone;
        } else if (!state.alignAngleVertical) {
            distX = float(std::fabs(double(distY) / state.alignAngleTan));
            towardX = state.alignAngleTan > 0.0 ? towardY : !towardY;
        }
    } else {
        if (state.alignAngleVertical) {
            distX = kNoMove;
            type = kAlignNone;
        } else if (!state.alignAngleHorizontal) {
            distY = float(std::fabs(double(distX) * state.alignAngleTan));
            towardY = state.alignAngleTan > 0.0 ? towardX : !towardX;
        }
    }
}

// --- AlignmentAngle ---

AlignmentAngle::AlignmentAngle(OrvPoint* anchorPoint, OrvPoint* throughPoint, float view, float width, float height)
    : anchor(anchorPoint), through(throughPoint), viewAngle(view), canvasWidth(width), canvasHeight(height),
      guide(std::make_unique<AlignmentLine>(1e9f, 1e9f, 1e9f, true))
{
}

AlignmentAngle::Step AlignmentAngle::snapToStep(float degrees)
{
    Step step;
    if (!std::isfinite(degrees))
        return step;
    const float r = std::fmod(degrees, kStep);
    if (r < kStep / 2.0f) {
        step.angle = int32_t(std::floor(degrees / kStep) * kStep);
        snapDelta = r;
        snapDirection = -1;
    } else if (kStep - r < kStep / 2.0f) {
        step.angle = int32_t((std::floor(degrees / kStep) + 1.0f) * kStep);
        snapDelta = kStep - r;
        snapDirection = 1;
    } else {
        // Exactly half-way: neither step is nearer.
        return step;
    }
    step.snapped = true;
    return step;
}

void AlignmentAngle::guideSegment(double m, bool vertical, float out[4]) const
{
    const double bx = through->x;
    const double by = through->y;
    const double w = canvasWidth;
    const double h = canvasHeight;
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (vertical) {
        out[0] = float(bx);
        out[2] = float(bx);
        out[3] = float(h);
        return;
    }
    enum Edge { None, Top, Bottom, Left, Right };
    struct Crossing {
        bool exists;
        double x;
        double y;
    };
    // A crossing outside its edge (or NaN, for a line along the edge) does
    // not count.
    const double topX = bx - by / m;
    const double bottomX = (h - by) / m + bx;
    const double leftY = by - bx * m;
    const double rightY = (w - bx) * m + by;
    const Crossing top{topX >= 0.0 && topX <= w, topX, 0.0};
    const Crossing bottom{bottomX >= 0.0 && bottomX <= w, bottomX, h};
    const Crossing left{leftY >= 0.0 && leftY <= h, 0.0, leftY};
    const Crossing right{rightY >= 0.0 && rightY <= h, w, rightY};

    Edge first = None;
    if (top.exists)
        first = Top;
    else if (bottom.exists)
        first = Bottom;
    else if (left.exists)
        first = Left;
    const Crossing* startAt = first == Top ? &top : first == Bottom ? &bottom : first == Left ? &left : nullptr;

    const Crossing* endAt = nullptr;
    if (right.exists)
        endAt = &right;
    else if (left.exists && (first == Top || first == Bottom))
        endAt = &left;
    else if (bottom.exists && first == Top)
        endAt = &bottom;

    if (startAt) {
        out[0] = float(startAt->x);
        out[1] = float(startAt->y);
    }
    if (endAt) {
        out[2] = float(endAt->x);
        out[3] = float(endAt->y);
    }
}

void AlignmentAngle::align(OrvPoint* point, float level, float zoom)
{
    (void)zoom;
    if (thresholdFor(level, 1.0f) < 0.0f)
        return;
    const OrvPoint p = *point;
    const float dx = p.x - anchor->x;
    const float dy = p.y - anchor->y;
    const float t = dy / dx;
    if (dx == 0.0f && dy == 0.0f) {
        // A point on the anchor has no direction.
        snappedAngle = -1;
        snapDelta = AlignmentLine::kNoMove;
        return;
    }
    // The direction of the vector from the point to the anchor, from +x
    // towards +y, in [0, 360).
    float a = float(double(std::atan(t) * 180.0f) / Math::PI);
    if (a < 0.0f)
        a += 180.0f;
    if (p.y > anchor->y)
        a += 180.0f;
    if (dy == 0.0f && dx > 0.0f)
        a = 180.0f; // level with the anchor on its right: the slope alone would say 0
    float f = a - viewAngle;
    if (std::isfinite(f)) {
        while (f < 0.0f)
            f += 360.0f;
        while (f >= 360.0f)
            f -= 360.0f;
    }
    const Step step = snapToStep(f);
    if (!step.snapped) {
        snappedAngle = -1;
        snapDelta = AlignmentLine::kNoMove;
        return;
    }
    snappedAngle = step.angle;

    // The point at the same distance whose direction is exactly the snap.
    const double theta = (double(snappedAngle) + viewAngle) * Math::PI / 180.0;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    const float ex = float(anchor->x - length * std::cos(theta) - p.x);
    const float ey = float(anchor->y - length * std::sin(theta) - p.y);

    // The guide follows the snapped angle alone, without the view rotation.
    const float slope = std::tan(float(snappedAngle) * float(Math::PI) / 180.0f);
    float segment[4];
    guideSegment(slope, snappedAngle == 90 || snappedAngle == 270, segment);
    guide->setSnap(std::fabs(t) < 1.0f, ex > 0.0f, ey > 0.0f, std::fabs(ex), std::fabs(ey), segment[0], segment[1],
                   segment[2], segment[3]);
}

void AlignmentAngle::snapRotation(float rotation, OrvPoint* point, float level)
{
    if (thresholdFor(level, 1.0f) < 0.0f)
        return;
    const OrvPoint p = *point;
    const float dx = p.x - anchor->x;
    const float dy = p.y - anchor->y;
    double phi = std::atan(double(dy / dx));
    if (phi < 0.0)
        phi += Math::PI;
    if (p.y > anchor->y)
        phi += Math::PI;
    if (dy == 0.0f && dx > 0.0f)
        phi = Math::PI;
    double d = std::fmod(double(rotation) * 180.0 / Math::PI, 360.0);
    if (d < 0.0)
        d += 360.0;
    const Step step = snapToStep(float(d));
    if (!step.snapped || (dx == 0.0f && dy == 0.0f)) {
        snappedAngle = -1;
        snapDelta = AlignmentLine::kNoMove;
        return;
    }

    // The point minus where it would be when turned by the correction.
    const double psi = phi - (double(step.angle) - d) * Math::PI / 180.0;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    const float ex = float(double(dx) + length * std::cos(psi));
    const float ey = float(double(dy) + length * std::sin(psi));

    // The guide runs across the snapped rotation.
    const double slope = std::tan((double(step.angle) + 90.0) * Math::PI / 180.0);
    float segment[4];
    guideSegment(slope, step.angle % 180 == 0, segment);
    snappedAngle = step.angle + 90;
    guide->setSnap(std::fabs(std::tan(rotation)) < 1.0f, ex > 0.0f, ey > 0.0f, std::fabs(ex), std::fabs(ey),
                   segment[0], segment[1], segment[2], segment[3]);
}

// --- resolveAlignments ---

namespace {

float axisDistance(const AlignmentLine* line)
{
    return line->horizontal ? line->distY : line->distX;
}

void resolveGroup(QList<AlignmentLine*>& group, QList<AlignmentLine*>& result, bool matchInside)
{
    if (group.size() == 1) {
        result.append(group.first());
        return;
    }
    if (group.isEmpty())
        return;
    std::stable_sort(group.begin(), group.end(),
                     [](const AlignmentLine* a, const AlignmentLine* b) { return axisDistance(a) < axisDistance(b); });
    const AlignmentLine* g = group.first();
    const float gx = g->distX;
    const float gy = g->distY;
    const bool gToward = g->horizontal ? g->towardY : g->towardX;
    const bool gInside = g->inside;
    for (AlignmentLine* line : group) {
        if (std::fabs(line->distX - gx) >= 0.1f || std::fabs(line->distY - gy) >= 0.1f)
            break;
        const bool toward = line->horizontal ? line->towardY : line->towardX;
        if (toward != gToward && !(matchInside && line->inside == gInside))
            continue;
        line->distX = gx;
        line->distY = gy;
        result.append(line);
    }
}

} // namespace

QList<AlignmentLine*>& resolveAlignments(const QList<AlignmentLine*>& candidates, QList<AlignmentLine*>& result,
                                         bool matchInside)
{
    result.clear();
    QList<AlignmentLine*> vertical;
    QList<AlignmentLine*> horizontal;
    for (AlignmentLine* line : candidates) {
        if (!line->isAligned())
            continue;
        (line->horizontal ? horizontal : vertical).append(line);
    }
    resolveGroup(vertical, result, matchInside);
    resolveGroup(horizontal, result, matchInside);
    if (result.size() <= 1)
        return result;

    if (alignAngleState().alignAngle >= 0.0f) {
        // Along a snapped direction only one move can be made: keep the
        // guides of the smallest one.
        const auto key = [](const AlignmentLine* line) {
            return line->distX == AlignmentLine::kNoMove ? line->distY : line->distX;
        };
        float smallest = key(result.first());
        for (const AlignmentLine* line : result)
            smallest = std::min(smallest, key(line));
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [&](const AlignmentLine* line) { return key(line) != smallest; }),
                     result.end());
    }
    std::stable_sort(result.begin(), result.end(), [](const AlignmentLine* a, const AlignmentLine* b) {
        if (a->horizontal != b->horizontal)
            return a->horizontal;
        return a->horizontal ? a->y < b->y : a->x < b->x;
    });
    return result;
}
