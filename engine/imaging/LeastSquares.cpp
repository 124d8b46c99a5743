#include "LeastSquares.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcOrvLeastSquares, "orv.imaging.leastsquares")

namespace {

constexpr int kSweepsPerValue = 60;

bool allFinite(const std::vector<float>& values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

bool argumentsFit(const std::vector<float>& a, int m, int n)
{
    if (m <= 0 || n <= 0 || a.size() < size_t(m) * size_t(n)) {
        qCWarning(lcOrvLeastSquares) << "bad system size" << m << "x" << n << "with" << a.size() << "values";
        return false;
    }
    return true;
}

// The decomposition, LINPACK's SSVDC written with its 1-based indices.
// X is the caller's matrix; U is kept row-major with NCU columns (all m, or
// only the first min(m, n), which are the same either way); V is kept
// transposed (one singular vector per row) and turned round at the end.
class Svd {
public:
    Svd(std::vector<float>& a, int rows, int cols, std::vector<float>& u, std::vector<float>& v, float tolerance,
        int uColumns)
        : m_a(a), m_u(u), m_v(v), N(rows), P(cols), NCU(uColumns), m_tol(tolerance),
          s(size_t(std::max(rows, cols) + 2)), e(s.size()), work(s.size())
    {
    }

    int run();

private:
    float& X(int i, int j) { return m_a[size_t(i - 1) * P + size_t(j - 1)]; }
    float& U(int i, int j) { return m_u[size_t(i - 1) * NCU + size_t(j - 1)]; }
    float& V(int i, int j) { return m_v[size_t(j - 1) * P + size_t(i - 1)]; }

    void bidiagonalize();
    void generateU();
    void generateV();
    bool iterate();
    void store();

    // Applies a rotation to two columns of U or V; the identity is skipped.
    void rotateU(int j, int k, float c, float sn);
    void rotateV(int j, int k, float c, float sn);

    std::vector<float>& m_a;
    std::vector<float>& m_u;
    std::vector<float>& m_v;
    const int N; // rows
    const int P; // columns
    const int NCU; // columns of U computed
    const float m_tol;
    std::vector<float> s;
    std::vector<float> e;
    std::vector<float> work;
    int nct = 0;
    int nrt = 0;
    int order = 0; // of the final bidiagonal matrix
};

float sign(float magnitude, float of)
{
    return of < 0.0f ? -std::fabs(magnitude) : std::fabs(magnitude);
}

void Svd::bidiagonalize()
{
    nct = std::min(N - 1, P);
    nrt = std::max(0, std::min(P - 2, N));
    const int lu = std::max(nct, nrt);
    for (int l = 1; l <= lu; ++l) {
        const int lp1 = l + 1;
        if (l <= nct) {
            // The Householder reflection of column l; its diagonal goes to s.
            float norm = 0.0f;
            for (int i = l; i <= N; ++i)
                norm += X(i, l) * X(i, l);
            s[l] = std::sqrt(norm);
            if (s[l] != 0.0f) {
                if (X(l, l) != 0.0f)
                    s[l] = sign(s[l], X(l, l));
                const float inv = 1.0f / s[l];
                for (int i = l; i <= N; ++i)
                    X(i, l) *= inv;
                X(l, l) = 1.0f + X(l, l);
            }
            s[l] = -s[l];
        }
        for (int j = lp1; j <= P; ++j) {
            if (l <= nct && s[l] != 0.0f) {
                float dot = 0.0f;
                for (int i = l; i <= N; ++i)
                    dot += X(i, l) * X(i, j);
                const float t = -dot / X(l, l);
                for (int i = l; i <= N; ++i)
                    X(i, j) += t * X(i, l);
            }
            e[j] = X(l, j);
        }
        if (l <= nct) {
            for (int i = l; i <= N; ++i)
                U(i, l) = X(i, l);
        }
        if (l > nrt)
            continue;
        // The reflection of row l; its superdiagonal goes to e.
        float norm = 0.0f;
        for (int j = lp1; j <= P; ++j)
            norm += e[j] * e[j];
        e[l] = std::sqrt(norm);
        if (e[l] != 0.0f) {
            if (e[lp1] != 0.0f)
                e[l] = sign(e[l], e[lp1]);
            const float inv = 1.0f / e[l];
            for (int j = lp1; j <= P; ++j)
                e[j] *= inv;
            e[lp1] = 1.0f + e[lp1];
        }
        e[l] = -e[l];
        if (lp1 <= N && e[l] != 0.0f) {
            for (int i = lp1; i <= N; ++i)
                work[i] = 0.0f;
            for (int j = lp1; j <= P; ++j) {
                for (int i = lp1; i <= N; ++i)
                    work[i] += e[j] * X(i, j);
            }
            for (int j = lp1; j <= P; ++j) {
                const float t = -e[j] / e[lp1];
                for (int i = lp1; i <= N; ++i)
                    X(i, j) += t * work[i];
            }
        }
        for (int i = lp1; i <= P; ++i)
            V(i, l) = e[i];
    }

    order = std::min(P, N + 1);
    const int nctp1 = nct + 1;
    const int nrtp1 = nrt + 1;
    if (nct < P)
        s[nctp1] = X(nctp1, nctp1);
    if (N < order)
        s[order] = 0.0f;
    if (nrtp1 < order)
        e[nrtp1] = X(nrtp1, order);
    e[order] = 0.0f;
}

void Svd::generateU()
{
    for (int j = nct + 1; j <= NCU; ++j) {
        for (int i = 1; i <= N; ++i)
            U(i, j) = 0.0f;
        U(j, j) = 1.0f;
    }
    for (int l = nct; l >= 1; --l) {
        if (s[l] != 0.0f) {
            for (int j = l + 1; j <= NCU; ++j) {
                float dot = 0.0f;
                for (int i = l; i <= N; ++i)
                    dot += U(i, l) * U(i, j);
                const float t = -dot / U(l, l);
                for (int i = l; i <= N; ++i)
                    U(i, j) += t * U(i, l);
            }
            for (int i = l; i <= N; ++i)
                U(i, l) = -U(i, l);
            U(l, l) = 1.0f + U(l, l);
            for (int i = 1; i < l; ++i)
                U(i, l) = 0.0f;
        } else {
            for (int i = 1; i <= N; ++i)
                U(i, l) = 0.0f;
            U(l, l) = 1.0f;
        }
    }
}

void Svd::generateV()
{
    for (int l = P; l >= 1; --l) {
        const int lp1 = l + 1;
        if (l <= nrt && e[l] != 0.0f) {
            for (int j = lp1; j <= P; ++j) {
                float dot = 0.0f;
                for (int i = lp1; i <= P; ++i)
                    dot += V(i, l) * V(i, j);
                const float t = -dot / V(lp1, l);
                for (int i = lp1; i <= P; ++i)
                    V(i, j) += t * V(i, l);
            }
        }
        for (int i = 1; i <= P; ++i)
            V(i, l) = 0.0f;
        V(l, l) = 1.0f;
    }
}

void Svd::rotateU(int j, int k, float c, float sn)
{
    if (c == 1.0f && sn == 0.0f)
        return;
    for (int i = 1; i <= N; ++i) {
        const float t = c * U(i, j) + sn * U(i, k);
        U(i, k) = c * U(i, k) - sn * U(i, j);
        U(i, j) = t;
    }
}

void Svd::rotateV(int j, int k, float c, float sn)
{
    if (c == 1.0f && sn == 0.0f)
        return;
    for (int i = 1; i <= P; ++i) {
        const float t = c * V(i, j) + sn * V(i, k);
        V(i, k) = c * V(i, k) - sn * V(i, j);
        V(i, j) = t;
    }
}

bool Svd::iterate()
{
    int m = order;
    const int top = order;
    int sweeps = 0;
    while (m > 0) {
        if (sweeps >= kSweepsPerValue)
            return false;

        // Find the negligible superdiagonal entry e(l - 1) nearest the end.
        int l = 0;
        for (int ll = 1; ll <= m; ++ll) {
            l = m - ll;
            if (l == 0)
                break;
            if (std::fabs(e[l]) <= m_tol * (std::fabs(s[l]) + std::fabs(s[l + 1]))) {
                e[l] = 0.0f;
                break;
            }
        }
        int kase = 0;
        if (l == m - 1) {
            kase = 4; // e(m - 1) negligible: s(m) converged
        } else {
            int ls = l;
            for (int lls = l + 1; lls <= m + 1; ++lls) {
                ls = m - lls + l + 1;
                if (ls == l)
                    break;
                float test = 0.0f;
                if (ls != m)
                    test += std::fabs(e[ls]);
                if (ls != l + 1)
                    test += std::fabs(e[ls - 1]);
                if (std::fabs(s[ls]) <= m_tol * test) {
                    s[ls] = 0.0f;
                    break;
                }
            }
            if (ls == l) {
                kase = 3; // a QR sweep over s(l + 1) .. s(m)
            } else if (ls == m) {
                kase = 1; // s(m) negligible
            } else {
                kase = 2; // s(ls) negligible: split there
                l = ls;
            }
        }
        ++l;

        switch (kase) {
        case 1: {
            float f = e[m - 1];
            e[m - 1] = 0.0f;
            for (int k = m - 1; k >= l; --k) {
                float ab[2] = {s[k], f};
                float cs[2];
                givensRotation(ab, cs);
                s[k] = ab[0];
                if (k != l) {
                    f = -cs[1] * e[k - 1];
                    e[k - 1] = cs[0] * e[k - 1];
                }
                rotateV(k, m, cs[0], cs[1]);
            }
            break;
        }
        case 2: {
            float f = e[l - 1];
            e[l - 1] = 0.0f;
            for (int k = l; k <= m; ++k) {
                float ab[2] = {s[k], f};
                float cs[2];
                givensRotation(ab, cs);
                s[k] = ab[0];
                f = -cs[1] * e[k];
                e[k] = cs[0] * e[k];
                rotateU(k, l - 1, cs[0], cs[1]);
            }
            break;
        }
        case 3: {
            const float scale = std::max({std::fabs(s[m]), std::fabs(s[m - 1]), std::fabs(e[m - 1]),
                                          std::fabs(s[l]), std::fabs(e[l])});
            const float sm = s[m] / scale;
            const float smm1 = s[m - 1] / scale;
            const float emm1 = e[m - 1] / scale;
            const float sl = s[l] / scale;
            const float el = e[l] / scale;
            const float b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0f;
            const float c = (sm * emm1) * (sm * emm1);
            float shift = 0.0f;
            if (b != 0.0f || c != 0.0f) {
                shift = std::sqrt(b * b + c);
                if (b < 0.0f)
                    shift = -shift;
                shift = c / (b + shift);
            }
            float f = (sl + sm) * (sl - sm) - shift;
            float g = sl * el;
            for (int k = l; k <= m - 1; ++k) {
                float ab[2] = {f, g};
                float cs[2];
                givensRotation(ab, cs);
                f = ab[0];
                if (k != l)
                    e[k - 1] = f;
                f = cs[0] * s[k] + cs[1] * e[k];
                e[k] = cs[0] * e[k] - cs[1] * s[k];
                g = cs[1] * s[k + 1];
                s[k + 1] = cs[0] * s[k + 1];
                rotateV(k, k + 1, cs[0], cs[1]);

                float ab2[2] = {f, g};
                givensRotation(ab2, cs);
                f = ab2[0];
                s[k] = f;
                f = cs[0] * e[k] + cs[1] * s[k + 1];
                s[k + 1] = -cs[1] * e[k] + cs[0] * s[k + 1];
                g = cs[1] * e[k + 1];
                e[k + 1] = cs[0] * e[k + 1];
                if (k < N)
                    rotateU(k, k + 1, cs[0], cs[1]);
            }
            e[m - 1] = f;
            ++sweeps;
            break;
        }
        default: {
            // Converged: make the value positive and sort it into place.
            if (s[l] < 0.0f) {
                s[l] = -s[l];
                for (int i = 1; i <= P; ++i)
                    V(i, l) = -V(i, l);
            }
            while (l != top && s[l] < s[l + 1]) {
                std::swap(s[l], s[l + 1]);
                if (l < P) {
                    for (int i = 1; i <= P; ++i)
                        std::swap(V(i, l), V(i, l + 1));
                }
                if (l < N) {
                    for (int i = 1; i <= N; ++i)
                        std::swap(U(i, l), U(i, l + 1));
                }
                ++l;
            }
            sweeps = 0;
            --m;
            break;
        }
        }
    }
    return true;
}

void Svd::store()
{
    const int k = std::min(N, P);
    for (int i = 1; i <= k; ++i)
        X(i, i) = s[i];
    for (int i = 1; i < k; ++i)
        X(i, i + 1) = e[i];
    if (N < P)
        X(k, k + 1) = e[k];
    // One singular vector per column, as the callers read V.
    for (int i = 0; i < P; ++i) {
        for (int j = i + 1; j < P; ++j)
            std::swap(m_v[size_t(i) * P + size_t(j)], m_v[size_t(j) * P + size_t(i)]);
    }
}

int Svd::run()
{
    bidiagonalize();
    generateU();
    generateV();
    const bool converged = iterate();
    store();
    return converged ? 1 : -1;
}

} // namespace

void givensRotation(float ab[2], float cs[2])
{
    const float a = ab[0];
    const float b = ab[1];
    const float roe = std::fabs(a) > std::fabs(b) ? a : b;
    float r = 0.0f;
    if (std::fabs(a) + std::fabs(b) == 0.0f) {
        cs[0] = 1.0f;
        cs[1] = 0.0f;
    } else {
        r = std::sqrt(a * a + b * b);
        if (roe < 0.0f)
            r = -r;
        cs[0] = a / r;
        cs[1] = b / r;
    }
    float z = 1.0f;
    if (std::fabs(a) > std::fabs(b))
        z = cs[1];
    else if (cs[0] != 0.0f)
        z = 1.0f / cs[0];
    ab[0] = r;
    ab[1] = z;
}

namespace {

int decompose(std::vector<float>& a, int m, int n, std::vector<float>& u, std::vector<float>& v, float tolerance,
              int uColumns)
{
    if (!argumentsFit(a, m, n))
        return kLeastSquaresFailed;
    if (!allFinite(a, size_t(m) * size_t(n))) {
        qCWarning(lcOrvLeastSquares) << "matrix with a value that is not finite";
        return kLeastSquaresFailed;
    }
    u.assign(size_t(m) * size_t(uColumns), 0.0f);
    v.assign(size_t(n) * size_t(n), 0.0f);
    Svd svd(a, m, n, u, v, tolerance, uColumns);
    return svd.run();
}

} // namespace

int svdDecompose(std::vector<float>& a, int m, int n, std::vector<float>& u, std::vector<float>& v, float tolerance)
{
    return decompose(a, m, n, u, v, tolerance, m);
}

int pseudoInverse(std::vector<float>& a, int m, int n, std::vector<float>& pinv, float tolerance,
                  std::vector<float>& u, std::vector<float>& v)
{
    // Only the leading left singular vectors take part: a stroke's system
    // has up to 1000 rows, and all of U would cost m * m.
    const int k = std::min(m, n);
    if (decompose(a, m, n, u, v, tolerance, k) < 0)
        return kLeastSquaresFailed;
    // Values that are zero, or negligible beside the largest, only carry
    // rounding noise: dividing by them would swamp the solution.
    const float largest = a[0];
    const float cutoff = std::max(0.0f, tolerance) * largest;
    int rank = 0;
    while (rank < k) {
        const float value = a[size_t(rank) * n + size_t(rank)];
        if (value == 0.0f || value <= cutoff)
            break;
        ++rank;
    }
    pinv.assign(size_t(n) * size_t(m), 0.0f);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            float sum = 0.0f;
            for (int r = 0; r < rank; ++r)
                sum += v[size_t(i) * n + size_t(r)] * u[size_t(j) * k + size_t(r)] / a[size_t(r) * n + size_t(r)];
            pinv[size_t(i) * m + size_t(j)] = sum;
        }
    }
    return rank == k ? kLeastSquaresSolved : kLeastSquaresSingular;
}

int svdSolve(std::vector<float>& a, int m, int n, const std::vector<float>& b, std::vector<float>& x,
             std::vector<float>& pinv, float tolerance, std::vector<float>& u, std::vector<float>& v)
{
    if (!argumentsFit(a, m, n))
        return kLeastSquaresFailed;
    if (b.size() < size_t(m) || x.size() < size_t(n)) {
        qCWarning(lcOrvLeastSquares) << "right-hand side or solution list too short for" << m << "x" << n;
        return kLeastSquaresFailed;
    }
    if (!allFinite(b, size_t(m))) {
        qCWarning(lcOrvLeastSquares) << "right-hand side with a value that is not finite";
        return kLeastSquaresFailed;
    }
    const int result = pseudoInverse(a, m, n, pinv, tolerance, u, v);
    if (result < 0)
        return kLeastSquaresFailed;
    for (int i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < m; ++j)
            sum += pinv[size_t(i) * m + size_t(j)] * b[size_t(j)];
        x[size_t(i)] = sum;
    }
    return result;
}

int solveLeastSquares(std::vector<float>& a, int m, int n, const std::vector<float>& b, std::vector<float>& x,
                      float tolerance)
{
    if (!argumentsFit(a, m, n))
        return kLeastSquaresFailed;
    std::vector<float> pinv;
    std::vector<float> u;
    std::vector<float> v;
    return svdSolve(a, m, n, b, x, pinv, tolerance, u, v);
}

void fitEllipse(const std::vector<float>& xs, const std::vector<float>& ys, std::vector<float>& out)
{
    const size_t n = std::min(xs.size(), ys.size());
    if (xs.size() != ys.size())
        qCWarning(lcOrvLeastSquares) << "ellipse fit of" << xs.size() << "x and" << ys.size() << "y values";
    if (out.size() < 5)
        out.resize(5, 0.0f);
    const int rows = int(n);

    // Centre the cloud so the conic's terms stay of similar size.
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        sumX += xs[i];
        sumY += ys[i];
    }
    const float meanX = n ? sumX / float(n) : 0.0f;
    const float meanY = n ? sumY / float(n) : 0.0f;

    // The conic -p0 dx^2 - p1 dy^2 - p2 dx dy + p3 dx + p4 dy = 10000.
    std::vector<float> conic(n * 5);
    for (size_t i = 0; i < n; ++i) {
        const double dx = double(xs[i]) - double(meanX);
        const double dy = double(ys[i]) - double(meanY);
        float* row = &conic[i * 5];
        row[0] = float(-dx * dx);
        row[1] = float(-dy * dy);
        row[2] = float(-dx * dy);
        row[3] = float(dx);
        row[4] = float(dy);
    }
    std::vector<float> p(5, 0.0f);
    solveLeastSquares(conic, rows, 5, std::vector<float>(n, 10000.0f), p, 1e-6f);

    // Its centre, as an offset from the mean.
    std::vector<float> centreSystem = {2.0f * p[0], p[2], p[2], 2.0f * p[1]};
    std::vector<float> centre(2, 0.0f);
    solveLeastSquares(centreSystem, 2, 2, std::vector<float>{p[3], p[4]}, centre, 1e-6f);
    const float k = centre[0];
    const float mOff = centre[1];

    // The shape about that centre: q0 u^2 + q1 v^2 + q2 u v = 1.
    std::vector<float> shape(n * 3);
    for (size_t i = 0; i < n; ++i) {
        const double u = double(xs[i] - meanX) - double(k);
        const double v = double(ys[i] - meanY) - double(mOff);
        float* row = &shape[i * 3];
        row[0] = float(u * u);
        row[1] = float(v * v);
        row[2] = float(u * v);
    }
    std::vector<float> q(3, 0.0f);
    solveLeastSquares(shape, rows, 3, std::vector<float>(n, 1.0f), q, 1e-6f);

    const float theta = std::atan2(q[2], q[1] - q[0]);
    // q2 / sin(theta), taken from the terms themselves: theta is rounded to
    // single precision, and near a half turn (an ellipse standing upright)
    // its sine is mostly rounding error. Equal to q1 - q0 up to its sign
    // when q2 is 0, which the ordering of the axes below makes no matter.
    const double c = std::hypot(double(q[2]), double(q[1]) - double(q[0]));
    double w = std::fabs(double(q[0]) + double(q[1]) - c);
    if (w > 1e-6)
        w = std::sqrt(2.0 / w);
    double z = std::fabs(double(q[0]) + double(q[1]) + c);
    if (z > 1e-6)
        z = std::sqrt(2.0 / z);

    out[0] = k + meanX;
    out[1] = mOff + meanY;
    out[2] = float(2.0 * w);
    out[3] = float(2.0 * z);
    if (out[2] > out[3])
        std::swap(out[2], out[3]);
    float rotation = float(double(theta) * -0.5 * 180.0 / 3.1415926 + 90.0);
    if (rotation < -180.0f)
        rotation += 360.0f;
    if (rotation > 360.0f)
        rotation -= 360.0f;
    out[4] = rotation;
}
