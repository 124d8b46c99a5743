#include "OrvGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// Opposite edges only, shared by the float and integer rectangles.
template <typename T>
bool edgesOverlap(T left, T top, T right, T bottom, T l, T t, T r, T b)
{
    return l < right && left < r && t < bottom && top < b;
}
} // namespace

void OrvRect::set(float l, float t, float r, float b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

bool OrvRect::contains(float x, float y) const
{
    if (isEmpty())
        return false;
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool OrvRect::intersects(float l, float t, float r, float b) const
{
    return edgesOverlap(left, top, right, bottom, l, t, r, b);
}

bool OrvRect::intersect(float l, float t, float r, float b)
{
    if (!intersects(l, t, r, b))
        return false;
    set(std::max(left, l), std::max(top, t), std::min(right, r), std::min(bottom, b));
    return true;
}

void OrvRect::unite(float l, float t, float r, float b)
{
    if (!(l < r && t < b))
        return;
    if (isEmpty()) {
        set(l, t, r, b);
        return;
    }
    if (l < left)
        left = l;
    if (t < top)
        top = t;
    if (r > right)
        right = r;
    if (b > bottom)
        bottom = b;
}

void OrvIntRect::set(int32_t l, int32_t t, int32_t r, int32_t b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

bool OrvIntRect::intersects(int32_t l, int32_t t, int32_t r, int32_t b) const
{
    return edgesOverlap(left, top, right, bottom, l, t, r, b);
}

bool OrvIntRect::intersect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (!intersects(l, t, r, b))
        return false;
    set(std::max(left, l), std::max(top, t), std::min(right, r), std::min(bottom, b));
    return true;
}

void OrvPoint::set(float ax, float ay, float apressure, float arotAngle, float atiltAngle,
                   float asecondaryPressure)
{
    x = ax;
    y = ay;
    pressure = apressure;
    rotAngle = arotAngle;
    tiltAngle = atiltAngle;
    secondaryPressure = asecondaryPressure;
}

float& OrvPoint::valueAt(int index)
{
    switch (index) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return pressure;
    case 3:
        return mainTaper;
    default:
        return assistTaper;
    }
}

float OrvPoint::distanceTo(float px, float py) const
{
    const float dx = x - px;
    const float dy = y - py;
    return std::sqrt(dx * dx + dy * dy);
}

OrvPoint OrvPoint::cross(const OrvPoint& o) const
{
    return OrvPoint(y * o.pressure - o.y * pressure, o.x * pressure - x * o.pressure, o.y * x - y * o.x);
}

OrvPoint OrvPoint::scaled(float factor) const
{
    return OrvPoint(x * factor, y * factor, pressure * factor);
}

OrvPoint OrvPoint::normalized() const
{
    const float d = std::sqrt(x * x + y * y);
    const double length = double(std::sqrt(d * d + pressure * pressure));
    return OrvPoint(float(x / length), float(y / length), float(pressure / length));
}

OrvPoint& OrvPoint::add(float dx, float dy, float dz)
{
    x += dx;
    y += dy;
    pressure += dz;
    return *this;
}

OrvPoint OrvPoint::vectorTo(const OrvPoint& o) const
{
    return OrvPoint(o.x - x, o.y - y, o.pressure - pressure);
}

OrvPoint& OrvPoint::scratch(float x, float y, float pressure)
{
    static OrvPoint shared;
    shared.set(x, y, pressure, 0.0f, 0.0f, -1.0f);
    return shared;
}

void StrokeEdge::set(double ax1, double ay1, double ax2, double ay2, double a)
{
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
    angle = a;
}
