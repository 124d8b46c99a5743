#include "GeometryHelpers.h"

#include "Math.h"

#include <QMatrix4x4>
#include <QVector3D>

#include <cmath>

namespace {
constexpr double kTwoPi = 2.0 * Math::PI;
// Past this, stepping by 2*pi loses precision (and never ends for huge values).
constexpr double kStepReduceLimit = 1024.0 * Math::PI;

// Which side of the line through C with direction CD the point lies on.
float sideOfLine(const LinePair& l, float px, float py)
{
    return (l.dx - l.cx) * (py - l.cy) - (l.dy - l.cy) * (px - l.cx);
}

// Out-of-range channels saturate instead of spilling into their neighbours.
uint32_t channelByte(float value)
{
    const float scaled = value * 255.0f + 0.5f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint32_t(scaled);
}

void appendCorners(std::vector<float>& list, const QuadParams& q, float cosA, float sinA, bool textured)
{
    static const float corners[6][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& corner : corners) {
        const float dx = corner[0] * q.halfWidth;
        const float dy = corner[1] * q.halfHeight;
        list.push_back(q.cx + dx * cosA - dy * sinA);
        list.push_back(q.cy + dx * sinA + dy * cosA);
        if (textured) {
            list.push_back(corner[0] > 0 ? 1.0f : 0.0f);
            list.push_back(corner[1] > 0 ? 1.0f : 0.0f);
        } else {
            list.push_back(0.0f);
        }
    }
}
} // namespace

double angleDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return d > Math::PI ? kTwoPi - d : d;
}

double normalizeAngle(double angle)
{
    if (!std::isfinite(angle))
        return std::nan("");
    if (std::fabs(angle) > kStepReduceLimit)
        angle = std::fmod(angle, kTwoPi);
    while (angle > Math::PI)
        angle -= kTwoPi;
    while (angle < -Math::PI)
        angle += kTwoPi;
    return angle;
}

float angleAt(float ax, float ay, float bx, float by, float cx, float cy)
{
    const float toB = std::atan2(by - ay, bx - ax);
    const float toC = std::atan2(cy - ay, cx - ax);
    return float(angleDistance(toB, toC));
}

float distanceToLine(float px, float py, float ax, float ay, float bx, float by)
{
    const float abx = bx - ax;
    const float aby = by - ay;
    const float apx = px - ax;
    const float apy = py - ay;
    const float abLengthSq = abx * abx + aby * aby;
    if (abLengthSq == 0.0f)
        return std::sqrt(apx * apx + apy * apy);
    const float dot = apx * abx + apy * aby;
    // Rounding can push the difference of two nearly equal squares below 0
    // for points on the line.
    const float squared = apx * apx + apy * apy - dot * dot / abLengthSq;
    return std::sqrt(squared > 0.0f ? squared : 0.0f);
}

float distanceToSegment(const OrvPoint& p, const OrvPoint& a, const OrvPoint& b)
{
    const float abx = b.x - a.x;
    const float aby = b.y - a.y;
    const float abLengthSq = abx * abx + aby * aby;
    if (abLengthSq == 0.0f)
        return p.distanceTo(a.x, a.y);
    const float t = Math::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / abLengthSq, 0.0f, 1.0f);
    return p.distanceTo(a.x + t * abx, a.y + t * aby);
}

OrvPoint projectOntoLine(float px, float py, float ax, float ay, float bx, float by)
{
    const float abx = bx - ax;
    const float aby = by - ay;
    const float abLength = std::sqrt(abx * abx + aby * aby);
    if (abLength == 0.0f || (px == ax && py == ay))
        return OrvPoint(ax, ay);
    const float along = ((px - ax) * abx + (py - ay) * aby) / abLength;
    return OrvPoint(ax + abx / abLength * along, ay + aby / abLength * along);
}

OrvRect outwardPixels(const OrvRect& r)
{
    return OrvRect(std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom));
}

int64_t pixelArea(const OrvRect& r) { return int64_t(std::fabs(r.bottom - r.top) * (r.right - r.left)); }

OrvPoint lineIntersection(const LinePair& l)
{
    const float angle = float(angleDistance(std::atan2(l.by - l.ay, l.bx - l.ax), std::atan2(l.dy - l.cy, l.dx - l.cx)));
    if (angle < 0.0001f || std::fabs(angle - float(Math::PI)) < 0.0001f)
        return OrvPoint(0.0f, 0.0f);
    const float dA = distanceToLine(l.ax, l.ay, l.cx, l.cy, l.dx, l.dy);
    const float dB = distanceToLine(l.bx, l.by, l.cx, l.cy, l.dx, l.dy);
    // The side test uses signs: a distance test alone takes a segment that
    // crosses CD close to both ends for one on the same side.
    if (sideOfLine(l, l.ax, l.ay) * sideOfLine(l, l.bx, l.by) > 0.0f) {
        const float f = dB / (dB - dA);
        return OrvPoint(l.bx + f * (l.ax - l.bx), l.by + f * (l.ay - l.by));
    }
    const float abLength = std::sqrt((l.bx - l.ax) * (l.bx - l.ax) + (l.by - l.ay) * (l.by - l.ay));
    const float f = dA / (std::sin(angle) * abLength);
    return OrvPoint(l.ax + f * (l.bx - l.ax), l.ay + f * (l.by - l.ay));
}

OrvPoint pointOnEllipse(const OrvPoint& a, const OrvPoint& b, const OrvPoint& c, const OrvPoint& e)
{
    // Worked with y pointing up.
    const float mx = (a.x + c.x) / 2.0f;
    const float my = (-a.y - c.y) / 2.0f;
    const float semiA = std::hypot(a.x - mx, -a.y - my);
    const float semiB = std::hypot(b.x - mx, -b.y - my);
    const float theta = std::atan2(-a.y - my, a.x - mx);
    const float delta = std::atan2(-e.y - my, e.x - mx) - theta;
    const float phi = std::atan2(semiA * std::sin(delta), semiB * std::cos(delta));
    const float x = mx + semiA * std::cos(phi) * std::cos(theta) - semiB * std::sin(phi) * std::sin(theta);
    const float y = my + semiA * std::cos(phi) * std::sin(theta) + semiB * std::sin(phi) * std::cos(theta);
    return OrvPoint(x, -y);
}

int turnDirection(const OrvPoint& p1, const OrvPoint& p2, const OrvPoint& p3)
{
    const OrvPoint u = p2.vectorTo(p1);
    const OrvPoint w = p2.vectorTo(p3);
    const float z = w.cross(u).normalized().pressure;
    return std::isfinite(z) ? int(std::lround(z)) : 0;
}

OrvPoint mapPoint3D(const QMatrix4x4& matrix, const QVector3D& v)
{
    const QVector3D mapped = matrix.map(v);
    return OrvPoint(mapped.x(), mapped.y(), mapped.z());
}

uint32_t packArgb(float r, float g, float b, float a)
{
    return channelByte(a) << 24 | channelByte(r) << 16 | channelByte(g) << 8 | channelByte(b);
}

uint32_t packArgb(const QVector3D& rgb, float a)
{
    return packArgb(rgb.x(), rgb.y(), rgb.z(), a);
}

void appendTexturedQuad(std::vector<float>& list, const QuadParams& quad)
{
    appendCorners(list, quad, 1.0f, 0.0f, true);
}

void appendQuad(std::vector<float>& list, const QuadParams& quad)
{
    appendCorners(list, quad, 1.0f, 0.0f, false);
}

void appendRotatedQuad(std::vector<float>& list, const QuadParams& quad, float angle)
{
    appendCorners(list, quad, std::cos(angle), std::sin(angle), false);
}
