#pragma once

// Synthetic strokes for the shape recogniser's tests: lines, ellipse arcs and
// polygons sampled about every few view pixels, with seeded jitter.

#include "ShapeRecognizer.h"

#include <QPointF>
#include <QSizeF>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace shape_test {

struct StrokePoint {
    float x;
    float y;
    float pressure;
};
using Stroke = std::vector<StrokePoint>;

inline float defaultPressure(double u)
{
    return float(0.3 + 0.5 * std::sin(u * 3.141592653589793));
}

inline Stroke lineStroke(QPointF a, QPointF b, int n)
{
    Stroke s;
    for (int i = 0; i < n; ++i) {
        const double u = double(i) / (n - 1);
        s.push_back({float(a.x() + (b.x() - a.x()) * u), float(a.y() + (b.y() - a.y()) * u), defaultPressure(u)});
    }
    return s;
}

// From startDeg through sweepDeg (negative: the other way) of the ellipse.
inline Stroke ellipseStroke(QPointF c, double rx, double ry, double rotDeg, double startDeg, double sweepDeg, int n)
{
    Stroke s;
    const double phi = rotDeg * M_PI / 180.0;
    for (int i = 0; i < n; ++i) {
        const double u = double(i) / (n - 1);
        const double t = (startDeg + sweepDeg * u) * M_PI / 180.0;
        const double ex = rx * std::cos(t);
        const double ey = ry * std::sin(t);
        s.push_back({float(c.x() + ex * std::cos(phi) - ey * std::sin(phi)),
                     float(c.y() + ex * std::sin(phi) + ey * std::cos(phi)), defaultPressure(u)});
    }
    return s;
}

// Along the corners in order, about `step` apart; closed returns to the
// first corner. `startAt` in [0, 1) starts that far along the first edge.
inline Stroke polygonStroke(const std::vector<QPointF>& corners, bool closed, double step, double startAt = 0.0,
                            double laps = 1.0)
{
    std::vector<QPointF> path = corners;
    if (closed)
        path.push_back(corners.front());
    std::vector<double> cum{0.0};
    for (size_t i = 1; i < path.size(); ++i)
        cum.push_back(cum.back() + std::hypot(path[i].x() - path[i - 1].x(), path[i].y() - path[i - 1].y()));
    const double perimeter = cum.back();
    const double offset = closed ? startAt * (cum[1] - cum[0]) : 0.0;
    const double total = perimeter * (closed ? laps : 1.0);
    const int n = std::max(2, int(total / step) + 1);
    Stroke s;
    for (int i = 0; i < n; ++i) {
        const double u = double(i) / (n - 1);
        double d = total * u + offset;
        if (closed)
            d = std::fmod(d, perimeter);
        size_t k = 1;
        while (k + 1 < cum.size() && cum[k] < d)
            ++k;
        const double f = (d - cum[k - 1]) / std::max(1e-9, cum[k] - cum[k - 1]);
        s.push_back({float(path[k - 1].x() + (path[k].x() - path[k - 1].x()) * f),
                     float(path[k - 1].y() + (path[k].y() - path[k - 1].y()) * f), defaultPressure(u)});
    }
    return s;
}

// A shaky hand: a slow seeded wobble of about `amplitude` across the stroke
// plus a little noise on every sample.
inline Stroke jittered(Stroke s, double amplitude, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * 3.141592653589793);
    std::uniform_real_distribution<double> noise(-0.25 * amplitude, 0.25 * amplitude);
    const double px = phase(rng), py = phase(rng), qx = phase(rng), qy = phase(rng);
    const double n = double(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = 2.0 * 3.141592653589793 * double(i) / n;
        s[i].x += float(amplitude * (0.7 * std::sin(3.0 * t + px) + 0.3 * std::sin(7.0 * t + qx)) + noise(rng));
        s[i].y += float(amplitude * (0.7 * std::sin(3.0 * t + py) + 0.3 * std::sin(7.0 * t + qy)) + noise(rng));
    }
    return s;
}

// A seeded random walk that keeps changing direction.
inline Stroke scribbleStroke(QPointF start, int n, double step, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> turn(-1.4, 1.4);
    Stroke s;
    double x = start.x(), y = start.y(), heading = 0.0;
    for (int i = 0; i < n; ++i) {
        s.push_back({float(x), float(y), defaultPressure(double(i) / (n - 1))});
        heading += turn(rng);
        x += step * std::cos(heading);
        y += step * std::sin(heading);
    }
    return s;
}

// A star of `spikes` points between two radii, closed.
inline Stroke starStroke(QPointF c, int spikes, double outer, double inner, double step)
{
    std::vector<QPointF> corners;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = i * 3.141592653589793 / spikes;
        const double r = i % 2 ? inner : outer;
        corners.emplace_back(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return polygonStroke(corners, true, step);
}

// A fake canvas view: sizes, the input time of the points a test adds, and
// delayed functions and render-thread jobs that the test runs by hand.
struct FakeView {
    QSizeF canvas{2000.0, 1500.0};
    QSizeF view{1200.0, 900.0};
    qint64 now = 1000;
    int delayMs = 600;
    bool supportPress = true;
    std::vector<std::pair<int, std::function<void()>>> delayed;
    std::vector<std::pair<QString, std::function<void()>>> jobs;
    int pauses = 0;

    void attach(ShapeRecognizer& r)
    {
        ShapeRecognizerLinks links;
        links.canvasSize = [this] { return canvas; };
        links.viewSize = [this] { return view; };
        links.delay = [this](int ms, std::function<void()> fn) { delayed.emplace_back(ms, std::move(fn)); };
        links.queueEvent = [this](std::function<void()> job, const QString& name) {
            jobs.emplace_back(name, std::move(job));
        };
        links.line2ShapeDelayMs = [this] { return delayMs; };
        links.line2ShapeSupportPress = [this] { return supportPress; };
        r.setLinks(links);
        r.init(nullptr, [this] { ++pauses; });
    }
    // Lets every waiting delay expire, then runs the jobs they queued.
    void settle()
    {
        auto waiting = std::move(delayed);
        delayed.clear();
        for (auto& d : waiting)
            d.second();
        auto queued = std::move(jobs);
        jobs.clear();
        for (auto& j : queued)
            j.second();
    }
};

inline void feed(ShapeRecognizer& r, const Stroke& s, bool arm = false)
{
    r.reset();
    for (const StrokePoint& p : s)
        r.addPt(p.x, p.y, p.pressure, arm, -1.0f, 0);
}

// Releases what a recognition hands over.
struct OwnedShape {
    explicit OwnedShape(RecognizedShape s) : shape(std::move(s)) {}
    ~OwnedShape()
    {
        delete shape.vertices;
        delete shape.ellipse;
        delete shape.arc;
    }
    OwnedShape(const OwnedShape&) = delete;
    OwnedShape& operator=(const OwnedShape&) = delete;
    RecognizedShape shape;
};

} // namespace shape_test
