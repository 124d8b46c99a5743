#include "ColorManager.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ColorManager {

const QList<float> whitePointD65{0.31271f, 0.32902f};
const QList<float> whitePointD50{0.34567f, 0.35850f};
const QList<float> whitePointD60{0.32168f, 0.33767f};
const QList<float> labReferenceWhite{0.964212f, 1.0f, 0.825188f};
const QList<float> srgbPrimaries{0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f};
const QList<float> ntsc1953Primaries{0.67f, 0.33f, 0.21f, 0.71f, 0.14f, 0.08f};
const TransferParameters srgbTransferParameters{0.9478672985781991, 0.05213270142180095, 0.07739938080495357,
                                                0.04045, 0.0, 0.0, 2.4};

namespace {

double clampDouble(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// The parametric EOTF and its inverse; the five-parameter forms when e and f
// are both 0.
DoubleUnaryOperator eotfOf(const TransferParameters& p)
{
    if (p.e == 0.0 && p.f == 0.0)
        return {[p](double x) { return x >= p.d ? std::pow(p.a * x + p.b, p.g) : p.c * x; }};
    return {[p](double x) { return x >= p.d ? std::pow(p.a * x + p.b, p.g) + p.e : p.c * x + p.f; }};
}

DoubleUnaryOperator oetfOf(const TransferParameters& p)
{
    if (p.e == 0.0 && p.f == 0.0)
        return {[p](double x) { return x >= p.d * p.c ? (std::pow(x, 1.0 / p.g) - p.b) / p.a : x / p.c; }};
    return {[p](double x) {
        return x >= p.d * p.c ? (std::pow(x - p.e, 1.0 / p.g) - p.b) / p.a : (x - p.f) / p.c;
    }};
}

// The reference sRGB functions (named space 0), for the sRGB test of every
// other space; built here so the test needs no registry.
const DoubleUnaryOperator& srgbClampedOetf()
{
    static const DoubleUnaryOperator f{[o = oetfOf(srgbTransferParameters)](double x) {
        return clampDouble(o(x), 0.0f, 1.0f);
    }};
    return f;
}

const DoubleUnaryOperator& srgbClampedEotf()
{
    static const DoubleUnaryOperator f{[e = eotfOf(srgbTransferParameters)](double x) {
        return e(clampDouble(x, 0.0f, 1.0f));
    }};
    return f;
}

QList<float> xyWhitePoint(const QList<float>& white)
{
    if (white.size() != 3)
        return white;
    const float sum = white[0] + white[1] + white[2];
    return {white[0] / sum, white[1] / sum};
}

QList<float> xyPrimaries(const QList<float>& primaries)
{
    if (primaries.size() != 9)
        return primaries;
    QList<float> xy;
    for (int i = 0; i < 3; ++i) {
        const float sum = primaries[i * 3] + primaries[i * 3 + 1] + primaries[i * 3 + 2];
        xy << primaries[i * 3] / sum << primaries[i * 3 + 1] / sum;
    }
    return xy;
}

float area(const QList<float>& p)
{
    const float rx = p[0], ry = p[1], gx = p[2], gy = p[3], bx = p[4], by = p[5];
    return std::fabs(0.5f * (bx * ry + gy * rx + by * gx - bx * gy - gx * ry - by * rx));
}

bool computeSrgb(const QList<float>& primaries, const QList<float>& whitePoint, const DoubleUnaryOperator& oetf,
                 const DoubleUnaryOperator& eotf, float min, float max, int id)
{
    if (id == 0)
        return true;
    for (int i = 0; i < 6; ++i) {
        if (!(std::fabs(primaries[i] - srgbPrimaries[i]) < 0.001f))
            return false;
    }
    for (int j = 0; j < 2; ++j) {
        if (!(std::fabs(whitePoint[j] - whitePointD65[j]) < 0.001f))
            return false;
    }
    if (min != 0.0f || max != 1.0f)
        return false;
    for (double x = 0.0; x <= 1.0; x += 1.0 / 255.0) {
        if (std::fabs(oetf(x) - srgbClampedOetf()(x)) > 0.001)
            return false;
        if (std::fabs(eotf(x) - srgbClampedEotf()(x)) > 0.001)
            return false;
    }
    return true;
}

float labF(float t)
{
    return t > 0.008856452f ? std::pow(t, 0.33333334f) : t * 7.787037f + 0.13793103f;
}

float labG(float t)
{
    return t > 0.20689656f ? t * t * t : (t - 0.13793103f) * 0.12841855f;
}

using Registry = std::array<std::shared_ptr<LocalColorSpace>, LocalColorSpace::kNamedCount>;

// The extended sRGB functions of scRGB-nl: odd-symmetric, sRGB constants.
DoubleUnaryOperator extendedSrgbEotf()
{
    constexpr double a = 0.9478672985781991, b = 0.05213270142180095, c = 0.07739938080495357;
    return {[](double x) {
        const double s = x < 0 ? -1.0 : 1.0;
        const double v = std::fabs(x);
        return v >= 0.04045 ? s * std::pow(a * v + b, 2.4) : s * v * c;
    }};
}

DoubleUnaryOperator extendedSrgbOetf()
{
    constexpr double a = 0.9478672985781991, b = 0.05213270142180095, c = 0.07739938080495357;
    return {[](double x) {
        const double s = x < 0 ? -1.0 : 1.0;
        const double v = std::fabs(x);
        return v >= 0.0031308049535603718 ? s * (std::pow(v, 0.4166666666666667) - b) / a : s * v / c;
    }};
}

Registry buildRegistry()
{
    const TransferParameters bt709{0.9099181073703367, 0.09008189262966333, 0.2222222222222222, 0.081, 0, 0,
                                   2.2222222222222223};
    const TransferParameters bt2020{0.9096697898662786, 0.09033021013372146, 1.0 / 4.5, 0.08145, 0, 0, 1.0 / 0.45};
    const TransferParameters romm{1.0, 0.0, 0.0625, 0.031248, 0, 0, 1.8};
    const QList<float> dci{0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f};

    Registry r;
    r[0] = std::make_shared<RgbColorSpace>(QStringLiteral("sRGB IEC61966-2.1"), srgbPrimaries, whitePointD65, nullptr,
                                           &srgbTransferParameters, 0);
    r[1] = std::make_shared<RgbColorSpace>(QStringLiteral("sRGB IEC61966-2.1 (Linear)"), srgbPrimaries, whitePointD65,
                                           1.0, 0.0f, 1.0f, 1);
    r[2] = std::make_shared<RgbColorSpace>(QStringLiteral("scRGB-nl IEC 61966-2-2:2003"), srgbPrimaries,
                                           whitePointD65, nullptr, extendedSrgbOetf(), extendedSrgbEotf(), -0.799f,
                                           2.399f, &srgbTransferParameters, 2);
    r[3] = std::make_shared<RgbColorSpace>(QStringLiteral("scRGB IEC 61966-2-2:2003"), srgbPrimaries, whitePointD65,
                                           1.0, -0.5f, 7.499f, 3);
    r[4] = std::make_shared<RgbColorSpace>(QStringLiteral("Rec. ITU-R BT.709-5"),
                                           QList<float>{0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f}, whitePointD65,
                                           nullptr, &bt709, 4);
    r[5] = std::make_shared<RgbColorSpace>(QStringLiteral("Rec. ITU-R BT.2020-1"),
                                           QList<float>{0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f},
                                           whitePointD65, nullptr, &bt2020, 5);
    r[6] = std::make_shared<RgbColorSpace>(QStringLiteral("SMPTE RP 431-2-2007 DCI (P3)"), dci,
                                           QList<float>{0.314f, 0.351f}, 2.6, 0.0f, 1.0f, 6);
    r[7] = std::make_shared<RgbColorSpace>(QStringLiteral("Display P3"), dci, whitePointD65, nullptr,
                                           &srgbTransferParameters, 7);
    r[8] = std::make_shared<RgbColorSpace>(QStringLiteral("NTSC (1953)"), ntsc1953Primaries,
                                           QList<float>{0.310f, 0.316f}, nullptr, &bt709, 8);
    r[9] = std::make_shared<RgbColorSpace>(QStringLiteral("SMPTE-C RGB"),
                                           QList<float>{0.630f, 0.340f, 0.310f, 0.595f, 0.155f, 0.070f},
                                           whitePointD65, nullptr, &bt709, 9);
    r[10] = std::make_shared<RgbColorSpace>(QStringLiteral("Adobe RGB (1998)"),
                                            QList<float>{0.64f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f}, whitePointD65,
                                            2.2, 0.0f, 1.0f, 10);
    r[11] = std::make_shared<RgbColorSpace>(QStringLiteral("ROMM RGB ISO 22028-2:2013"),
                                            QList<float>{0.7347f, 0.2653f, 0.1596f, 0.8404f, 0.0366f, 0.0001f},
                                            whitePointD50, nullptr, &romm, 11);
    r[12] = std::make_shared<RgbColorSpace>(QStringLiteral("SMPTE ST 2065-1:2012 ACES"),
                                            QList<float>{0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.077f},
                                            whitePointD60, 1.0, -65504.0f, 65504.0f, 12);
    r[13] = std::make_shared<RgbColorSpace>(QStringLiteral("Academy S-2014-004 ACEScg"),
                                            QList<float>{0.713f, 0.293f, 0.165f, 0.830f, 0.128f, 0.044f},
                                            whitePointD60, 1.0, -65504.0f, 65504.0f, 13);
    r[14] = std::make_shared<XyzColorSpace>(QStringLiteral("Generic XYZ"), 14);
    r[15] = std::make_shared<LabColorSpace>(QStringLiteral("Generic L*a*b*"), 15);
    return r;
}

} // namespace

DoubleUnaryOperator DoubleUnaryOperator::identity()
{
    return {[](double x) { return x; }};
}

std::shared_ptr<LocalColorSpace> LocalColorSpace::get(int index)
{
    // A function-local static is filled once, safely between threads.
    static const Registry registry = buildRegistry();
    Q_ASSERT(index >= 0 && index < kNamedCount);
    if (index < 0 || index >= kNamedCount)
        return nullptr;
    return registry[size_t(index)];
}

// --- RGB spaces ---

RgbColorSpace::RgbColorSpace(const QString& name, const QList<float>& primaries, const QList<float>& whitePoint,
                             const QList<float>* transform, float min, float max, int id)
    : LocalColorSpace(name, Rgb, id), m_minValue(min), m_maxValue(max)
{
    m_whitePoint = xyWhitePoint(whitePoint);
    m_primaries = xyPrimaries(primaries);
    m_toXyzMatrix = transform ? *transform : rgbToXyzMatrix(m_primaries, m_whitePoint);
    m_fromXyzMatrix = invert3x3(m_toXyzMatrix);
}

RgbColorSpace::RgbColorSpace(const QString& name, const QList<float>& primaries, const QList<float>& whitePoint,
                             const QList<float>* transform, const TransferParameters* function, int id)
    : RgbColorSpace(name, primaries, whitePoint, transform, 0.0f, 1.0f, id)
{
    Q_ASSERT(function);
    if (function)
        m_transferParameters = *function;
    m_eotf = eotfOf(m_transferParameters);
    m_oetf = oetfOf(m_transferParameters);
    finish(id);
}

RgbColorSpace::RgbColorSpace(const QString& name, const QList<float>& primaries, const QList<float>& whitePoint,
                             double gamma, float min, float max, int id)
    : RgbColorSpace(name, primaries, whitePoint, nullptr, min, max, id)
{
    m_transferParameters = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, gamma};
    if (gamma == 1.0) {
        m_oetf = DoubleUnaryOperator::identity();
        m_eotf = DoubleUnaryOperator::identity();
    } else {
        m_oetf = {[gamma](double x) { return std::pow(std::max(x, 0.0), 1.0 / gamma); }};
        m_eotf = {[gamma](double x) { return std::pow(std::max(x, 0.0), gamma); }};
    }
    finish(id);
}

RgbColorSpace::RgbColorSpace(const QString& name, const QList<float>& primaries, const QList<float>& whitePoint,
                             const QList<float>* transform, DoubleUnaryOperator oetf, DoubleUnaryOperator eotf,
                             float min, float max, const TransferParameters* function, int id)
    : RgbColorSpace(name, primaries, whitePoint, transform, min, max, id)
{
    Q_ASSERT(function);
    if (function)
        m_transferParameters = *function;
    m_oetf = std::move(oetf);
    m_eotf = std::move(eotf);
    finish(id);
}

void RgbColorSpace::finish(int id)
{
    const double lo = m_minValue, hi = m_maxValue;
    m_clampedOetf = {[o = m_oetf, lo, hi](double x) { return clampDouble(o(x), lo, hi); }};
    m_clampedEotf = {[e = m_eotf, lo, hi](double x) { return e(clampDouble(x, lo, hi)); }};
    m_wideGamut = computeWideGamut(m_primaries, m_minValue, m_maxValue);
    m_srgb = computeSrgb(m_primaries, m_whitePoint, m_clampedOetf, m_clampedEotf, m_minValue, m_maxValue, id);
}

QList<float> RgbColorSpace::toXyz(const QList<float>& in) const
{
    QList<float> v = in;
    for (int i = 0; i < 3; ++i)
        v[i] = float(m_clampedEotf(double(v[i])));
    return multiply3x3Vector(m_toXyzMatrix, std::move(v));
}

QList<float> RgbColorSpace::fromXyz(const QList<float>& in) const
{
    QList<float> v = multiply3x3Vector(m_fromXyzMatrix, in);
    for (int i = 0; i < 3; ++i)
        v[i] = float(m_clampedOetf(double(v[i])));
    return v;
}

// --- XYZ and Lab ---

QList<float> XyzColorSpace::toXyz(const QList<float>& in) const
{
    QList<float> v = in;
    for (int i = 0; i < 3; ++i)
        v[i] = std::clamp(v[i], -2.0f, 2.0f);
    return v;
}

QList<float> XyzColorSpace::fromXyz(const QList<float>& in) const
{
    return toXyz(in);
}

QList<float> LabColorSpace::fromXyz(const QList<float>& in) const
{
    QList<float> v = in;
    const float fx = labF(v[0] / labReferenceWhite[0]);
    const float fy = labF(v[1] / labReferenceWhite[1]);
    const float fz = labF(v[2] / labReferenceWhite[2]);
    v[0] = std::clamp(116.0f * fy - 16.0f, 0.0f, 100.0f);
    v[1] = std::clamp(500.0f * (fx - fy), -128.0f, 128.0f);
    v[2] = std::clamp(200.0f * (fy - fz), -128.0f, 128.0f);
    return v;
}

QList<float> LabColorSpace::toXyz(const QList<float>& in) const
{
    QList<float> v = in;
    v[0] = std::clamp(v[0], 0.0f, 100.0f);
    v[1] = std::clamp(v[1], -128.0f, 128.0f);
    v[2] = std::clamp(v[2], -128.0f, 128.0f);
    const float fy = (v[0] + 16.0f) / 116.0f;
    const float fx = fy + v[1] * 0.002f;
    const float fz = fy - v[2] * 0.005f;
    v[0] = labG(fx) * labReferenceWhite[0];
    v[1] = labG(fy) * labReferenceWhite[1];
    v[2] = labG(fz) * labReferenceWhite[2];
    return v;
}

// --- Helpers ---

QList<float> xyToXyz(const QList<float>& xy)
{
    return {xy[0] / xy[1], 1.0f, (1.0f - xy[0] - xy[1]) / xy[1]};
}

QList<float> invert3x3(const QList<float>& m)
{
    const float a = m[0], b = m[3], c = m[6];
    const float d = m[1], e = m[4], f = m[7];
    const float g = m[2], h = m[5], i = m[8];
    const float A = e * i - f * h;
    const float B = f * g - d * i;
    const float C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // Column-major: element (r, c) at c * 3 + r.
    QList<float> inv(9);
    inv[0] = A / det;
    inv[1] = B / det;
    inv[2] = C / det;
    inv[3] = (c * h - b * i) / det;
    inv[4] = (a * i - c * g) / det;
    inv[5] = (b * g - a * h) / det;
    inv[6] = (b * f - c * e) / det;
    inv[7] = (c * d - a * f) / det;
    inv[8] = (a * e - b * d) / det;
    return inv;
}

QList<float> multiply3x3(const QList<float>& a, const QList<float>& b)
{
    QList<float> r(9);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            r[col * 3 + row] = a[row] * b[col * 3] + a[3 + row] * b[col * 3 + 1] + a[6 + row] * b[col * 3 + 2];
        }
    }
    return r;
}

QList<float> multiply3x3Diagonal(const QList<float>& v, const QList<float>& m)
{
    QList<float> r = m;
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row)
            r[col * 3 + row] *= v[row];
    }
    return r;
}

QList<float> multiply3x3Vector(const QList<float>& m, QList<float> v)
{
    const float x = v[0], y = v[1], z = v[2];
    for (int r = 0; r < 3; ++r)
        v[r] = m[r] * x + m[3 + r] * y + m[6 + r] * z;
    return v;
}

QList<float> rgbToXyzMatrix(const QList<float>& p, const QList<float>& w)
{
    const float rx = p[0], ry = p[1], gx = p[2], gy = p[3], bx = p[4], by = p[5];
    const float wx = w[0], wy = w[1];
    const float k = rx / ry;
    const float m = 1.0f - rx;
    const float o = gx / gy - k;
    const float t = (1.0f - gx) / gy - m / ry;
    const float bY = (((1.0f - wx) / wy - m / ry) * o - (wx / wy - k) * t)
        / (((1.0f - bx) / by - m / ry) * o - (bx / by - k) * t);
    const float gY = (wx / wy - k - bY * (bx / by - k)) / o;
    const float rY = 1.0f - gY - bY;
    return {rx * rY / ry, rY, rY / ry * (1.0f - rx - ry), gx * gY / gy, gY, gY / gy * (1.0f - gx - gy),
            bx * bY / by, bY, bY / by * (1.0f - bx - by)};
}

bool containsTriangle(const QList<float>& p1, const QList<float>& p2)
{
    struct V {
        float x, y;
    };
    const auto sub = [](V a, V b) { return V{a.x - b.x, a.y - b.y}; };
    const auto cross = [](V u, V v) { return u.x * v.y - u.y * v.x; };
    const V r1{p1[0], p1[1]}, g1{p1[2], p1[3]}, b1{p1[4], p1[5]};
    const V r2{p2[0], p2[1]}, g2{p2[2], p2[3]}, b2{p2[4], p2[5]};
    const V dR = sub(r1, r2), dG = sub(g1, g2), dB = sub(b1, b2);
    const float checks[6] = {cross(dR, sub(r2, b2)), cross(sub(r2, g2), dR), cross(dG, sub(g2, r2)),
                             cross(sub(g2, b2), dG), cross(dB, sub(b2, g2)), cross(sub(b2, r2), dB)};
    for (float c : checks) {
        if (c < 0.0f)
            return false;
    }
    return true;
}

bool computeWideGamut(const QList<float>& primaries, float min, float max)
{
    return (area(primaries) / area(ntsc1953Primaries) > 0.9f && containsTriangle(primaries, srgbPrimaries))
        || (min < 0.0f && max > 1.0f);
}

} // namespace ColorManager
