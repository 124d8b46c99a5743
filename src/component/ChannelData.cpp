#include "component/ChannelData.h"

#include "component/DraftFilterParamModel.h"
#include "manager/CommonSettingManager.h"

#include "paint/view/OrvPaintView.h"

#include <QDebug>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv::app {

namespace {

constexpr int kN = CubicSplineData::kMaxKnots;

bool increasingAndFinite(const float* xs, const float* ys, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]) || (i > 0 && !(xs[i] > xs[i - 1])))
            return false;
    }
    return true;
}

// Thomas elimination of the rows first..last (diagonal 2); the unknowns
// outside the rows are already in m.
void solveTridiagonal(const float* mu, const float* lambda, const float* d, int first, int last, float* m)
{
    float beta[kN];
    float r[kN];
    beta[first] = lambda[first] / 2.f;
    r[first] = d[first] / 2.f;
    for (int i = first + 1; i <= last; ++i) {
        const float denominator = 2.f - mu[i] * beta[i - 1];
        beta[i] = lambda[i] / denominator;
        r[i] = (d[i] - mu[i] * r[i - 1]) / denominator;
    }
    m[last] = r[last];
    for (int i = last - 1; i >= first; --i)
        m[i] = r[i] - beta[i] * m[i + 1];
}

// Index of a curve table in the filter record, -1 for a name that has none.
int curveTableOf(const QString& name)
{
    if (name == QLatin1String("redChannel"))
        return 0;
    if (name == QLatin1String("greenChannel"))
        return 1;
    if (name == QLatin1String("blueChannel"))
        return 2;
    if (name == QLatin1String("rgbChannel"))
        return 3;
    return -1;
}

} // namespace

bool buildCubicSpline(CubicSplineData* spline, const float* xs, const float* ys, int count, int boundaryKind,
                      float startValue, float endValue)
{
    if (!spline || !xs || !ys || count < 3 || count > kN)
        return false;
    if (!increasingAndFinite(xs, ys, count)) {
        qWarning() << "buildCubicSpline: knots are not finite and strictly increasing in x";
        return false;
    }
    std::copy_n(xs, count, spline->x);
    std::copy_n(ys, count, spline->y);
    spline->count = count;
    if (boundaryKind != 0 && boundaryKind != 1)
        return true;

    const int n = count;
    float h[kN] = {};
    float s[kN] = {};
    for (int i = 0; i < n - 1; ++i) {
        h[i] = xs[i + 1] - xs[i];
        s[i] = (ys[i + 1] - ys[i]) / h[i];
    }
    float mu[kN] = {};
    float lambda[kN] = {};
    float d[kN] = {};
    for (int i = 1; i < n - 1; ++i) {
        const float sum = h[i - 1] + h[i];
        mu[i] = h[i - 1] / sum;
        lambda[i] = h[i] / sum;
        d[i] = 6.f * (s[i] - s[i - 1]) / sum;
    }
    float* m = spline->secondDerivative;
    if (boundaryKind == 1) {
        m[0] = startValue;
        m[n - 1] = endValue;
        d[1] -= mu[1] * startValue;
        d[n - 2] -= lambda[n - 2] * endValue;
        solveTridiagonal(mu, lambda, d, 1, n - 2, m);
    } else {
        lambda[0] = 1.f;
        d[0] = 6.f * (s[0] - startValue) / h[0];
        mu[n - 1] = 1.f;
        lambda[n - 1] = 0.f;
        d[n - 1] = 6.f * (endValue - s[n - 2]) / h[n - 2];
        solveTridiagonal(mu, lambda, d, 0, n - 1, m);
    }
    return true;
}

float evalCubicSpline(const CubicSplineData* spline, float x)
{
    if (!spline || spline->count < 1)
        return 0.f;
    if (spline->count == 1)
        return spline->y[0];
    int lo = 0;
    int hi = std::min<int>(spline->count, kN) - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (x < spline->x[mid])
            hi = mid;
        else
            lo = mid;
    }
    const float H = spline->x[hi] - spline->x[lo];
    const float A = (spline->x[hi] - x) / H;
    const float B = (x - spline->x[lo]) / H;
    const float* m = spline->secondDerivative;
    return A * spline->y[lo] + B * spline->y[hi] + ((A * A * A - A) * m[lo] + (B * B * B - B) * m[hi]) * H * H / 6.f;
}

ChannelData::ChannelData(QObject* parent) : QObject(parent)
{
    m_ctrlPts = {QPointF(0, 0), QPointF(kMax, kMax)};
    buildThrough(m_ctrlPts);
}

void ChannelData::setChanged(bool value)
{
    if (m_changed == value)
        return;
    m_changed = value;
    emit changeChanged();
}

void ChannelData::setChannel(int value)
{
    if (m_channel == value)
        return;
    m_channel = value;
    emit channelChanged();
}

void ChannelData::setCtrlPts(const QList<QPointF>& value)
{
    QList<QPointF> points;
    points.reserve(value.size());
    for (const QPointF& p : value) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            qWarning() << "ChannelData: drops the point" << p;
            continue;
        }
        points.append(QPointF(std::clamp(p.x(), 0.0, double(kMax)), std::clamp(p.y(), 0.0, double(kMax))));
    }
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    m_ctrlPts = points;
    emit ctrlPtsChanged();
}

void ChannelData::setAllPts(const QList<QPointF>& value)
{
    m_allPts = value;
    emit allPtsChanged();
}

void ChannelData::setPadding(float value)
{
    if (m_padding == value)
        return;
    m_padding = value;
    emit paddingChanged();
}

void ChannelData::setContentWidthPx(float value)
{
    if (m_contentWidthPx == value)
        return;
    m_contentWidthPx = value;
    emit contentWidthPxChanged();
}

void ChannelData::setContentHeightPx(float value)
{
    if (m_contentHeightPx == value)
        return;
    m_contentHeightPx = value;
    emit contentHeightPxChanged();
}

void ChannelData::setSelectedCtrlPtIdx(int value)
{
    if (m_selectedCtrlPtIdx == value)
        return;
    m_selectedCtrlPtIdx = value;
    emit selectedCtrlPtIdxChanged();
}

void ChannelData::initData()
{
    QVarLengthArray<float, kN> xs;
    QVarLengthArray<float, kN> ys;
    for (const QPointF& p : m_ctrlPts) {
        xs.append(float(p.x()));
        ys.append(float(p.y()));
    }
    buildCubicSpline(&m_spline, xs.data(), ys.data(), int(xs.size()), 1, 0.f, 0.f);
}

// Knots that share an x with the one before are skipped; two knots get
// their midpoint as a third, which keeps the straight line between them.
bool ChannelData::buildThrough(const QList<QPointF>& points)
{
    QList<QPointF> knots;
    for (const QPointF& p : points) {
        if (knots.isEmpty() || float(p.x()) > float(knots.last().x()))
            knots.append(p);
    }
    if (knots.size() == 2)
        knots.insert(1, (knots.at(0) + knots.at(1)) / 2.0);
    if (knots.size() > kN) {
        qWarning() << "ChannelData: a curve takes at most" << kN << "points, not" << knots.size();
        return false;
    }
    float xs[kN];
    float ys[kN];
    for (int i = 0; i < knots.size(); ++i) {
        xs[i] = float(knots.at(i).x());
        ys[i] = float(knots.at(i).y());
    }
    return buildCubicSpline(&m_spline, xs, ys, int(knots.size()), 1, 0.f, 0.f);
}

void ChannelData::buildSpline()
{
    if (m_ctrlPts.size() < 2) {
        qWarning() << "ChannelData: a curve needs two points," << objectName() << "has" << m_ctrlPts.size();
        return;
    }
    m_changed = true;
    buildThrough(m_ctrlPts);
    if (m_ctrlPts.size() == 2 && m_ctrlPts.first() == QPointF(0, 0) && m_ctrlPts.last() == QPointF(kMax, kMax))
        m_changed = false;
    resample();
    emit allPtsChanged();
    writeTable();
}

void ChannelData::resample()
{
    m_allPts.clear();
    const float first = float(m_ctrlPts.first().x());
    const float last = float(m_ctrlPts.last().x());
    const double from = std::trunc(double(m_padding));
    const double to = std::trunc(double(m_padding) + double(m_contentWidthPx));
    // A drawing area that is empty, not finite or absurdly wide has no
    // columns to sample.
    constexpr double kMaxColumns = 65536;
    if (!(m_contentWidthPx > 0.f) || !std::isfinite(from) || !std::isfinite(to) || to - from > kMaxColumns
        || std::abs(from) > std::numeric_limits<int>::max() / 2) {
        qWarning() << "ChannelData: no columns to sample in" << m_padding << m_contentWidthPx;
        return;
    }
    for (int c = int(from); c <= int(to); ++c) {
        const float sx = (float(c) - m_padding) / m_contentWidthPx * kMax;
        const float at = sx < first ? first : (sx > last ? last : sx);
        m_allPts.append(QPointF(sx, evalCubicSpline(&m_spline, at)));
    }
}

void ChannelData::writeTable()
{
    const float x0 = float(m_ctrlPts.first().x());
    const float y0 = float(m_ctrlPts.first().y());
    const float xl = float(m_ctrlPts.last().x());
    const float yl = float(m_ctrlPts.last().y());
    float values[kTableSize];
    for (int j = 0; j < kTableSize; ++j) {
        const float fj = float(j);
        float v = fj < x0 ? y0 : (fj >= xl ? yl : std::clamp(evalCubicSpline(&m_spline, fj), 0.f, kMax));
        values[j] = std::isfinite(v) ? v : 0.f;
    }

    const QString name = objectName();
    if (name == QLatin1String("pressCurves")) {
        CommonSettingManager::PressTable table;
        for (int j = 0; j < kTableSize; ++j)
            table[j] = values[j] / kMax;
        CommonSettingManager::instance()->setPressTable(table);
        return;
    }
    const int channel = curveTableOf(name);
    if (channel < 0)
        return;
    uint8_t* table = processFilterParams()->curves + channel * kTableSize;
    for (int j = 0; j < kTableSize; ++j)
        table[j] = uint8_t(values[j]);
}

float ChannelData::ptX2SplineX(float x) { return (x - m_padding) / m_contentWidthPx * kMax; }

float ChannelData::ptY2SplineY(float y) { return (m_contentHeightPx - (y - m_padding)) / m_contentHeightPx * kMax; }

float ChannelData::splineX2PtX(float x) { return x / kMax * m_contentWidthPx + m_padding; }

float ChannelData::splineY2PtY(float y)
{
    return (1.f - std::min(std::max(y, 0.f), kMax) / kMax) * m_contentHeightPx + m_padding;
}

float ChannelData::getValue(float splineX) { return evalCubicSpline(&m_spline, splineX); }

} // namespace orv::app
