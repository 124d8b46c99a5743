#pragma once

#include "OrvGeometry.h"

#include <QMatrix4x4>
#include <QPointF>

// A 3 x 3 projective matrix, elements s0..s8 row-major: a point (x, y) maps
// to ((s0 x + s1 y + s2) / w, (s3 x + s4 y + s5) / w) with w = s6 x + s7 y + s8.
// Identity after construction.
class SkMatrix {
public:
    SkMatrix() = default;

    // For count 4: the matrix that maps the four source points onto the four
    // destination points, with s8 = 1. False, and the matrix unchanged, for
    // any other count and when either quadrilateral has three points on one
    // line (no invertible projective map exists then) or a coordinate that
    // is not finite.
    bool setPolyToPoly(const QPointF src[], const QPointF dst[], int count);

    // In place, with the perspective division; a point that maps to
    // infinity (w = 0) keeps its position.
    void mapPoints(QPointF points[], int count) const;
    QPointF mapPoint(const QPointF& p) const;
    // The bounding box of the four mapped corners of src.
    void mapRect(OrvRect* dst, const OrvRect& src) const;

    // The matrix that maps every point onto p.
    void setCollapse(const QPointF& p);

    float operator[](int index) const { return m_s[index]; }
    // The 4 x 4 embedding for a vertex (x, y, z, 1): rows (s0, s1, 0, s2),
    // (s3, s4, 0, s5), (0, 0, 1, 0), (s6, s7, 0, s8).
    QMatrix4x4 toMatrix4x4() const;

    // No three of the four points on one line (relative to the points'
    // spread), every coordinate finite.
    static bool isProjectiveQuad(const QPointF q[4]);

private:
    float m_s[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
