#include "PressureCurve.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <string>

namespace orv::schema {
namespace {

constexpr std::size_t kMinPoints = 2;
constexpr std::size_t kMaxPoints = 6;
constexpr std::size_t kCacheSize = 16;

bool isIdentity(const CurvePoints& points)
{
    return points.front().x == 0.0f && points.back().x == 100.0f
           && std::all_of(points.begin(), points.end(),
                          [](const CurvePoint& p) { return p.x == p.y; });
}

bool inRange(float v)
{
    return std::isfinite(v) && v >= 0.0f && v <= 100.0f;
}

// A natural cubic spline through the points: second derivatives per point.
struct Spline {
    CurvePoints points;
    std::vector<double> second;
};

Spline buildSpline(const CurvePoints& points)
{
    const std::size_t n = points.size();
    Spline s{points, std::vector<double>(n, 0.0)};
    if (n < 3)
        return s;
    // Tridiagonal solve of the natural spline (second derivative 0 at ends).
    std::vector<double> u(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double hPrev = points[i].x - points[i - 1].x;
        const double hNext = points[i + 1].x - points[i].x;
        const double sig = hPrev / (hPrev + hNext);
        const double p = sig * s.second[i - 1] + 2.0;
        s.second[i] = (sig - 1.0) / p;
        const double slope = (points[i + 1].y - points[i].y) / hNext
                             - (points[i].y - points[i - 1].y) / hPrev;
        u[i] = (6.0 * slope / (hPrev + hNext) - sig * u[i - 1]) / p;
    }
    s.second[n - 1] = 0.0;
    for (std::size_t k = n - 1; k-- > 0;)
        s.second[k] = s.second[k] * s.second[k + 1] + u[k];
    return s;
}

// Evaluates the interval's cubic; outside the ends the end interval goes on.
double evaluateSpline(const Spline& s, double x)
{
    const CurvePoints& pts = s.points;
    std::size_t lo = 0;
    std::size_t hi = pts.size() - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (pts[mid].x > x)
            hi = mid;
        else
            lo = mid;
    }
    const double h = pts[hi].x - pts[lo].x;
    const double a = (pts[hi].x - x) / h;
    const double b = (x - pts[lo].x) / h;
    return a * pts[lo].y + b * pts[hi].y
           + ((a * a * a - a) * s.second[lo] + (b * b * b - b) * s.second[hi]) * (h * h) / 6.0;
}

std::string cacheKey(const CurvePoints& points)
{
    std::string key(points.size() * sizeof(CurvePoint), '\0');
    std::memcpy(key.data(), points.data(), key.size());
    return key;
}

// Least recently used splines first out; guarded by one mutex.
class SplineCache {
public:
    double evaluate(const CurvePoints& points, double x)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string key = cacheKey(points);
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.key == key; });
        if (it == m_entries.end()) {
            m_entries.push_front({key, buildSpline(points)});
            if (m_entries.size() > kCacheSize)
                m_entries.pop_back();
        } else {
            m_entries.splice(m_entries.begin(), m_entries, it);
        }
        return evaluateSpline(m_entries.front().spline, x);
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }

private:
    struct Entry {
        std::string key;
        Spline spline;
    };
    std::mutex m_mutex;
    std::list<Entry> m_entries;
};

SplineCache& splineCache()
{
    static SplineCache cache;
    return cache;
}

} // namespace

bool isUsableCurve(const CurvePoints& points)
{
    if (points.size() < kMinPoints || points.size() > kMaxPoints)
        return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!inRange(points[i].x) || !inRange(points[i].y))
            return false;
        if (i > 0 && !(points[i].x > points[i - 1].x))
            return false;
    }
    if (points.size() == 2 && points[1].x - points[0].x <= 0.005f)
        return false;
    return !isIdentity(points);
}

CurvePoints curvePoints(const Brush& brush)
{
    CurvePoints out;
    out.reserve(std::size_t(brush.pressurecurvepoints_size()));
    for (const PressureCurvePoint& p : brush.pressurecurvepoints())
        out.push_back({p.x(), p.y()});
    return out;
}

void setCurvePoints(Brush& brush, const CurvePoints& points)
{
    brush.clear_pressurecurvepoints();
    if (!isUsableCurve(points))
        return;
    for (const CurvePoint& p : points) {
        PressureCurvePoint* stored = brush.add_pressurecurvepoints();
        stored->set_x(p.x);
        stored->set_y(p.y);
    }
}

QString curveToJson(const CurvePoints& points)
{
    QJsonArray array;
    if (isUsableCurve(points)) {
        for (const CurvePoint& p : points)
            array.append(QJsonObject{{QStringLiteral("x"), double(p.x)}, {QStringLiteral("y"), double(p.y)}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

CurvePoints curveFromJson(QStringView json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    const QJsonArray array = doc.array();
    if (!doc.isArray() || array.size() < int(kMinPoints) || array.size() > int(kMaxPoints))
        return {};
    CurvePoints points;
    for (const QJsonValue& value : array) {
        const QJsonValue x = value.toObject().value(QStringLiteral("x"));
        const QJsonValue y = value.toObject().value(QStringLiteral("y"));
        if (!x.isDouble() || !y.isDouble())
            return {};
        points.push_back({float(x.toDouble()), float(y.toDouble())});
    }
    return isUsableCurve(points) ? points : CurvePoints{};
}

float evaluateCurve(const CurvePoints& points, float pressure)
{
    if (!std::isfinite(pressure) || pressure < 0.0f || !isUsableCurve(points))
        return pressure;
    const double result = splineCache().evaluate(points, pressure);
    if (!std::isfinite(result))
        return pressure;
    return float(std::clamp(result, 0.0, 100.0));
}

const Brush& dualCurveSource(const Brush& main, const Brush& dual)
{
    return dual.pressurecurveindependent() ? dual : main;
}

void clearPressureCurveCache() { splineCache().clear(); }

std::size_t pressureCurveCacheSize() { return splineCache().size(); }

} // namespace orv::schema
