// The single-precision SVD solver against known solutions and a double
// precision normal-equation fit, its treatment of singular systems, and the
// ellipse fit of the shape recogniser.

#include "LeastSquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A x in double precision.
std::vector<double> multiply(const std::vector<float>& a, int m, int n, const std::vector<float>& x)
{
    std::vector<double> out(size_t(m), 0.0);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j)
            out[size_t(i)] += double(a[size_t(i) * n + j]) * x[size_t(j)];
    }
    return out;
}

// Least squares through the normal equations, in double precision, by
// Gaussian elimination: an independent reference for full-rank systems.
std::vector<double> normalEquations(const std::vector<float>& a, int m, int n, const std::vector<float>& b)
{
    std::vector<std::vector<double>> g(size_t(n), std::vector<double>(size_t(n) + 1, 0.0));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            for (int i = 0; i < m; ++i)
                g[r][c] += double(a[size_t(i) * n + r]) * a[size_t(i) * n + c];
        }
        for (int i = 0; i < m; ++i)
            g[r][n] += double(a[size_t(i) * n + r]) * b[size_t(i)];
    }
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r) {
            if (std::fabs(g[r][col]) > std::fabs(g[pivot][col]))
                pivot = r;
        }
        std::swap(g[col], g[pivot]);
        for (int r = 0; r < n; ++r) {
            if (r == col)
                continue;
            const double f = g[r][col] / g[col][col];
            for (int c = col; c <= n; ++c)
                g[r][c] -= f * g[col][c];
        }
    }
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    for (int r = 0; r < n; ++r)
        x[size_t(r)] = g[r][n] / g[r][r];
    return x;
}

bool allFinite(const std::vector<float>& v)
{
    return std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f); });
}

std::vector<float> ellipsePoints(float cx, float cy, float a, float b, float degrees, int count, bool x)
{
    std::vector<float> out;
    const double phi = degrees * M_PI / 180.0;
    for (int i = 0; i < count; ++i) {
        const double t = 2.0 * M_PI * i / count;
        const double ex = a * std::cos(t);
        const double ey = b * std::sin(t);
        out.push_back(x ? float(cx + ex * std::cos(phi) - ey * std::sin(phi))
                        : float(cy + ex * std::sin(phi) + ey * std::cos(phi)));
    }
    return out;
}

} // namespace

TEST(LeastSquaresTest, SolvesKnownSystems)
{
    struct Case {
        const char* name;
        int m, n;
        std::vector<float> a;
        std::vector<float> x;
    };
    const std::vector<Case> cases = {
        {"1x1", 1, 1, {4.0f}, {2.5f}},
        {"diagonal", 2, 2, {3.0f, 0.0f, 0.0f, -2.0f}, {1.0f, 4.0f}},
        {"symmetric 3x3", 3, 3, {4, 1, 2, 1, 5, 3, 2, 3, 6}, {1.0f, 2.0f, 3.0f}},
        {"general 4x4", 4, 4, {2, -1, 0, 3, 1, 4, -2, 0, 0, 2, 5, -1, 3, 0, 1, 6}, {-1.0f, 0.5f, 2.0f, 1.5f}},
        {"consistent 5x3", 5, 3, {1, 0, 2, 0, 1, 1, 3, 1, 0, 1, 1, 1, 2, -1, 4}, {0.25f, -1.0f, 2.0f}},
        {"line through points", 6, 2, {0, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1}, {2.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> a = c.a;
        const std::vector<double> bd = multiply(c.a, c.m, c.n, c.x);
        const std::vector<float> b(bd.begin(), bd.end());
        std::vector<float> x(size_t(c.n), 99.0f);
        EXPECT_EQ(solveLeastSquares(a, c.m, c.n, b, x, 1e-6f), kLeastSquaresSolved) << c.name;
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(x[size_t(i)], c.x[size_t(i)], 1e-4 * (1.0 + std::fabs(c.x[size_t(i)]))) << c.name << " " << i;
    }
}

TEST(LeastSquaresTest, OverdeterminedFitMatchesTheNormalEquations)
{
    std::mt19937 rng(7u);
    std::normal_distribution<float> noise(0.0f, 0.5f);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    for (const int m : {8, 40, 300, 1000}) {
        // The recogniser's largest system: a conic of five terms over a stroke.
        const int n = 5;
        std::vector<float> a;
        std::vector<float> b;
        for (int i = 0; i < m; ++i) {
            const float px = coord(rng);
            const float py = coord(rng);
            a.insert(a.end(), {-px * px, -py * py, -px * py, px, py});
            b.push_back(10000.0f + noise(rng) * 1000.0f);
        }
        const std::vector<double> want = normalEquations(a, m, n, b);
        std::vector<float> work = a;
        std::vector<float> x(size_t(n), 0.0f);
        ASSERT_EQ(solveLeastSquares(work, m, n, b, x, 1e-6f), kLeastSquaresSolved) << m;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(x[size_t(i)], want[size_t(i)], 2e-3 * std::fabs(want[size_t(i)]) + 1e-5) << m << " " << i;
    }
}

TEST(LeastSquaresTest, DecompositionReconstructsTheMatrix)
{
    std::mt19937 rng(11u);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    for (const auto& [m, n] : std::vector<std::pair<int, int>>{{4, 4}, {7, 3}, {2, 5}, {1, 4}, {5, 1}, {3, 6}}) {
        std::vector<float> a(size_t(m) * n);
        for (float& v : a)
            v = value(rng);
        std::vector<float> work = a;
        std::vector<float> u;
        std::vector<float> v;
        ASSERT_EQ(svdDecompose(work, m, n, u, v, 1e-6f), 1) << m << "x" << n;
        const int k = std::min(m, n);
        for (int i = 0; i < k; ++i) {
            EXPECT_GE(work[size_t(i) * n + i], 0.0f);
            if (i > 0) {
                EXPECT_LE(work[size_t(i) * n + i], work[size_t(i - 1) * n + i - 1]);
            }
        }
        // A = U S V^T, with U and V orthogonal.
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < n; ++j) {
                double sum = 0.0;
                for (int r = 0; r < k; ++r)
                    sum += double(u[size_t(i) * m + r]) * work[size_t(r) * n + r] * v[size_t(j) * n + r];
                EXPECT_NEAR(sum, a[size_t(i) * n + j], 1e-4) << m << "x" << n << " at " << i << "," << j;
            }
        }
        for (int p = 0; p < n; ++p) {
            for (int q = 0; q < n; ++q) {
                double dot = 0.0;
                for (int i = 0; i < n; ++i)
                    dot += double(v[size_t(i) * n + p]) * v[size_t(i) * n + q];
                EXPECT_NEAR(dot, p == q ? 1.0 : 0.0, 1e-5);
            }
        }
        for (int p = 0; p < m; ++p) {
            for (int q = 0; q < m; ++q) {
                double dot = 0.0;
                for (int i = 0; i < m; ++i)
                    dot += double(u[size_t(i) * m + p]) * u[size_t(i) * m + q];
                EXPECT_NEAR(dot, p == q ? 1.0 : 0.0, 1e-5);
            }
        }
    }
}

TEST(LeastSquaresTest, SingularSystemsAreReportedWithAFiniteMinimumNormSolution)
{
    struct Case {
        const char* name;
        int m, n;
        std::vector<float> a;
        std::vector<float> b;
        std::vector<float> x; // the minimum-norm least-squares solution
    };
    const std::vector<Case> cases = {
        {"zero 1x1", 1, 1, {0.0f}, {3.0f}, {0.0f}},
        {"zero column", 3, 2, {1, 0, 2, 0, 3, 0}, {1, 2, 3}, {1.0f, 0.0f}},
        {"dependent rows", 2, 2, {1, 2, 2, 4}, {1, 2}, {0.2f, 0.4f}},
        {"dependent columns", 4, 3, {1, 2, 3, 2, 4, 6, 1, 0, 1, 0, 1, 1}, {6, 12, 2, 2}, {0.0f, 0.0f, 0.0f}},
        {"all zero", 2, 3, {0, 0, 0, 0, 0, 0}, {1, 1}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> a = c.a;
        std::vector<float> x(size_t(c.n), 42.0f);
        EXPECT_EQ(solveLeastSquares(a, c.m, c.n, c.b, x, 1e-6f), kLeastSquaresSingular) << c.name;
        EXPECT_TRUE(allFinite(x)) << c.name;
        if (std::string(c.name) == "dependent columns") {
            // Column 3 = column 1 + column 2: (1, 1, 1) fits exactly, and so
            // does it plus any multiple of (1, 1, -1); the shortest is
            // (2/3, 2/3, 4/3).
            EXPECT_NEAR(x[0], 2.0f / 3.0f, 1e-4f);
            EXPECT_NEAR(x[1], 2.0f / 3.0f, 1e-4f);
            EXPECT_NEAR(x[2], 4.0f / 3.0f, 1e-4f);
            continue;
        }
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(x[size_t(i)], c.x[size_t(i)], 1e-4f) << c.name << " " << i;
    }
}

TEST(LeastSquaresTest, NearlySingularSystemGivesNoGarbage)
{
    // Points on a line make the conic system singular; in single precision its
    // smallest singular values come out as rounding noise, not as zeros.
    std::vector<float> a;
    std::vector<float> b;
    for (int i = 0; i < 50; ++i) {
        const float px = float(i) * 4.0f - 100.0f;
        const float py = 0.5f * px;
        a.insert(a.end(), {-px * px, -py * py, -px * py, px, py});
        b.push_back(10000.0f);
    }
    std::vector<float> x(5, 0.0f);
    const int result = solveLeastSquares(a, 50, 5, b, x, 1e-6f);
    EXPECT_EQ(result, kLeastSquaresSingular);
    EXPECT_TRUE(allFinite(x));
    for (float v : x)
        EXPECT_LT(std::fabs(v), 1e4f);
}

TEST(LeastSquaresTest, BadInputAndNonConvergenceLeaveTheSolutionUntouched)
{
    const std::vector<float> untouched = {7.0f, 8.0f};
    std::vector<float> x = untouched;

    std::vector<float> withNan = {1.0f, NAN, 0.0f, 1.0f};
    EXPECT_EQ(solveLeastSquares(withNan, 2, 2, {1.0f, 1.0f}, x, 1e-6f), kLeastSquaresFailed);
    std::vector<float> fine = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(solveLeastSquares(fine, 2, 2, {INFINITY, 1.0f}, x, 1e-6f), kLeastSquaresFailed);
    std::vector<float> shortList = {1.0f, 2.0f};
    EXPECT_EQ(solveLeastSquares(shortList, 2, 2, {1.0f, 1.0f}, x, 1e-6f), kLeastSquaresFailed);
    std::vector<float> empty;
    EXPECT_EQ(solveLeastSquares(empty, 0, 2, {}, x, 1e-6f), kLeastSquaresFailed);
    EXPECT_EQ(x, untouched);

    // A negative tolerance never lets a value count as converged.
    std::vector<float> general = {2.0f, 1.0f, 1.0f, 3.0f};
    EXPECT_EQ(solveLeastSquares(general, 2, 2, {1.0f, 1.0f}, x, -1.0f), kLeastSquaresFailed);
    EXPECT_EQ(x, untouched);
}

TEST(LeastSquaresTest, GivensRotationZeroesTheSecondValue)
{
    struct Case {
        float a, b;
        float r, c, s, z;
    };
    for (const Case& k : {Case{3, 4, 5, 0.6f, 0.8f, 1.0f / 0.6f}, Case{-4, 3, -5, 0.8f, -0.6f, -0.6f},
                          Case{0, -2, -2, 0, 1, 1}, Case{0, 0, 0, 1, 0, 1}}) {
        float ab[2] = {k.a, k.b};
        float cs[2];
        givensRotation(ab, cs);
        EXPECT_FLOAT_EQ(ab[0], k.r) << k.a << "," << k.b;
        EXPECT_FLOAT_EQ(cs[0], k.c) << k.a << "," << k.b;
        EXPECT_FLOAT_EQ(cs[1], k.s) << k.a << "," << k.b;
        EXPECT_FLOAT_EQ(ab[1], k.z) << k.a << "," << k.b;
        // The rotation takes (a, b) to (r, 0).
        EXPECT_NEAR(cs[0] * k.a + cs[1] * k.b, k.r, 1e-5f);
        EXPECT_NEAR(-cs[1] * k.a + cs[0] * k.b, 0.0f, 1e-5f);
    }
}

TEST(LeastSquaresTest, EllipseFitFindsCentreAxesAndRotation)
{
    struct Case {
        float cx, cy, a, b, degrees;
        float shorter, longer, rotation; // rotation < 0: not checked
    };
    for (const Case& c : {Case{200, 100, 50, 50, 0, 100, 100, -1}, Case{300, 200, 80, 30, 0, 60, 160, 90},
                          Case{300, 200, 80, 30, 30, 60, 160, 120}, Case{-50, 20, 40, 90, 0, 80, 180, 180},
                          Case{10, 10, 120, 60, 150, 120, 240, 60}}) {
        std::vector<float> out(5, 0.0f);
        fitEllipse(ellipsePoints(c.cx, c.cy, c.a, c.b, c.degrees, 90, true),
                   ellipsePoints(c.cx, c.cy, c.a, c.b, c.degrees, 90, false), out);
        EXPECT_NEAR(out[0], c.cx, 0.05f) << c.degrees;
        EXPECT_NEAR(out[1], c.cy, 0.05f) << c.degrees;
        EXPECT_NEAR(out[2], c.shorter, 0.1f) << c.degrees;
        EXPECT_NEAR(out[3], c.longer, 0.1f) << c.degrees;
        // The rotation of an ellipse is defined up to half a turn.
        if (c.rotation >= 0.0f) {
            EXPECT_NEAR(std::remainder(out[4] - c.rotation, 180.0f), 0.0f, 0.05f) << c.degrees;
        }
        // Between 0 and 180, give or take the rounding of a half turn.
        EXPECT_GE(out[4], -1e-4f);
        EXPECT_LE(out[4], 180.0f);
    }
}

TEST(LeastSquaresTest, EllipseFitOfDegenerateCloudsStaysFinite)
{
    for (const auto& [xs, ys] : std::vector<std::pair<std::vector<float>, std::vector<float>>>{
             {{}, {}},
             {{5.0f}, {5.0f}},
             {{0, 10, 20, 30, 40}, {0, 5, 10, 15, 20}},
             {{1, 1, 1, 1}, {2, 2, 2, 2}}}) {
        std::vector<float> out(5, 0.0f);
        fitEllipse(xs, ys, out);
        EXPECT_TRUE(allFinite(out)) << xs.size();
    }
}
