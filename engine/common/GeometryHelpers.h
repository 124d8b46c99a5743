#pragma once

// Plane geometry, colour packing and vertex building shared by the tools.
// Canvas or view coordinates (y down), angles in radians. Pure functions:
// any thread.

#include "OrvGeometry.h"

#include <cstdint>
#include <vector>

class QMatrix4x4;
class QVector3D;

// Unsigned angle between two directions given in [-pi, pi], in [0, pi].
double angleDistance(double a, double b);
// Into [-pi, pi]. Infinite or NaN input gives NaN.
double normalizeAngle(double angle);
// Unsigned angle at A between the rays A->B and A->C.
float angleAt(float ax, float ay, float bx, float by, float cx, float cy);

// Distance from P to the infinite line AB; to A when A and B coincide.
float distanceToLine(float px, float py, float ax, float ay, float bx, float by);
// Distance from P to the segment AB (x and y only); to A when A and B coincide.
float distanceToSegment(const OrvPoint& p, const OrvPoint& a, const OrvPoint& b);
// Foot of the perpendicular from P on the line AB; A when |AB| is 0 or P is A.
OrvPoint projectOntoLine(float px, float py, float ax, float ay, float bx, float by);

// The whole pixels covering r: its edges rounded outwards.
OrvRect outwardPixels(const OrvRect& r);
// (right - left) times |bottom - top|, truncated to an integer.
int64_t pixelArea(const OrvRect& r);
// An area argument of the canvas calls: the rectangle, or null (the whole
// canvas) when it is empty.
inline const OrvRect* areaOrWhole(const OrvRect& rect) { return rect.isEmpty() ? nullptr : &rect; }

// Intersection of the infinite lines AB and CD; (0, 0) for parallel lines.
struct LinePair {
    float ax, ay, bx, by; // first line, through A and B
    float cx, cy, dx, dy; // second line, through C and D
};
OrvPoint lineIntersection(const LinePair& lines);
// Where the ray from the ellipse's centre (midpoint of A and C) towards E
// meets the ellipse with semi-axes |MA| and |MB|.
OrvPoint pointOnEllipse(const OrvPoint& a, const OrvPoint& b, const OrvPoint& c, const OrvPoint& e);

// Rounded z of the unit normal of the triangle (pressure as z): +1 or -1 by
// the sense of the turn P1 -> P2 -> P3 for plain 2D points, 0 when seen
// edge-on, and 0 for collinear or coincident points, which have no normal.
int turnDirection(const OrvPoint& p1, const OrvPoint& p2, const OrvPoint& p3);
// Maps v as a point with the projective division; z goes to `pressure`.
OrvPoint mapPoint3D(const QMatrix4x4& matrix, const QVector3D& v);

// 0xAARRGGBB from channels in [0, 1], each as int(value * 255 + 0.5).
uint32_t packArgb(float r, float g, float b, float a);
uint32_t packArgb(const QVector3D& rgb, float a);

// Axis-aligned quad centred at (cx, cy) with half sizes, as two triangles.
struct QuadParams {
    float cx = 0.0f;
    float cy = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};
// Appends 24 floats: six (x, y, u, v) with u 0..1 left to right, v 0..1 top to bottom.
void appendTexturedQuad(std::vector<float>& list, const QuadParams& quad);
// Appends 18 floats: six (x, y, 0).
void appendQuad(std::vector<float>& list, const QuadParams& quad);
// Appends 18 floats: six (x, y, 0) of the quad rotated by `angle` about its centre.
void appendRotatedQuad(std::vector<float>& list, const QuadParams& quad, float angle);
