#pragma once

// A CPU model of the shader's fast path: decode with the source curve,
// multiply by the matrix (column-major), encode with the inverse of the
// destination curve. Curves are a, b, c, d, e, f, g of
// (a x + b)^g + e for x >= d, else c x + f.

#include <QList>

#include <algorithm>
#include <cmath>

namespace colortest {

inline double decodeCurve(const QList<float>& p, double x)
{
    return x >= p[3] ? std::pow(std::max(p[0] * x + p[1], 0.0), double(p[6])) + p[4] : p[2] * x + p[5];
}

inline double encodeCurve(const QList<float>& p, double y)
{
    const double knee = double(p[2]) * p[3] + p[5];
    if (y >= knee)
        return (std::pow(std::max(y - p[4], 0.0), 1.0 / p[6]) - p[1]) / p[0];
    return p[2] != 0.0f ? (y - p[5]) / p[2] : 0.0;
}

inline void fastPath(const QList<float>& matrix, const QList<float>& src, const QList<float>& dst, const float in[3],
                     float out[3])
{
    double lin[3];
    for (int i = 0; i < 3; ++i)
        lin[i] = decodeCurve(src, in[i]);
    for (int r = 0; r < 3; ++r) {
        const double v = matrix[r] * lin[0] + matrix[3 + r] * lin[1] + matrix[6 + r] * lin[2];
        out[r] = float(std::clamp(encodeCurve(dst, v), 0.0, 1.0));
    }
}

} // namespace colortest
