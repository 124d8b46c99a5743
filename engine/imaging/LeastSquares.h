#pragma once

// Small dense least-squares solves through a singular value decomposition
// (Golub-Kahan-Reinsch, in single precision), and the ellipse fit of the
// shape recogniser. Matrices are row-major float lists: element (i, j) of an
// m x n matrix is at i * n + j. Pure functions; any thread.

#include <vector>

// Results of the solves.
enum LeastSquaresResult : int {
    kLeastSquaresFailed = -1, // the decomposition did not converge, or bad arguments; x is untouched
    kLeastSquaresSingular = 0, // rank-deficient: x holds the minimum-norm solution over the leading values
    kLeastSquaresSolved = 1,
};

// Solves A x ~ b in the least-squares sense. A (m x n) is overwritten by the
// decomposition; b holds m values and x n values. `tolerance` is the relative
// size below which the decomposition treats values as zero (1e-6 suits the
// recogniser's systems).
int solveLeastSquares(std::vector<float>& a, int m, int n, const std::vector<float>& b, std::vector<float>& x,
                      float tolerance);

// The same with the caller's work lists, which are sized here: pinv
// (n x m), u (the leading m x min(m, n) of U), v (n x n).
int svdSolve(std::vector<float>& a, int m, int n, const std::vector<float>& b, std::vector<float>& x,
             std::vector<float>& pinv, float tolerance, std::vector<float>& u, std::vector<float>& v);

// The pseudo-inverse (n x m) over the singular values that are not
// negligible: from the first that is zero, or at most `tolerance` times the
// largest, on they are left out.
int pseudoInverse(std::vector<float>& a, int m, int n, std::vector<float>& pinv, float tolerance,
                  std::vector<float>& u, std::vector<float>& v);

// A = U S V^T. On return the singular values stand on A's diagonal,
// non-negative and decreasing, the superdiagonal left over beside them; U
// and V hold the singular vectors as columns. 1, or -1 when 60 sweeps per
// value did not converge (the partial result is still stored).
int svdDecompose(std::vector<float>& a, int m, int n, std::vector<float>& u, std::vector<float>& v, float tolerance);

// The plane rotation that zeroes b: (a, b) becomes (r, z) and (c, s) the
// rotation, as BLAS's SROTG without its scaling.
void givensRotation(float ab[2], float cs[2]);

// Fits an ellipse to the points (xs[i], ys[i]). out receives five values:
// centre x, centre y, the shorter and the longer full axis, and the rotation
// in degrees (the direction of the longer axis + 90).
void fitEllipse(const std::vector<float>& xs, const std::vector<float>& ys, std::vector<float>& out);
