#pragma once

// Small value records of geometry: rectangles, the stroke point and the
// per-stamp stroke edge. Plain copyable values; nothing allocates or locks.

#include <cstdint>

// Float rectangle. Empty unless left < right and top < bottom.
struct OrvRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    OrvRect() = default;
    OrvRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    void set(float l, float t, float r, float b);
    void set(const OrvRect& other) { *this = other; }

    bool isEmpty() const { return !(left < right && top < bottom); }
    // All four edges count as inside; an empty rectangle contains nothing.
    bool contains(float x, float y) const;
    // Compares opposite edges only: rectangles touching along an edge do not
    // intersect, and neither side is tested for emptiness.
    bool intersects(float l, float t, float r, float b) const;
    bool intersects(const OrvRect& o) const { return intersects(o.left, o.top, o.right, o.bottom); }
    // On true this rectangle becomes the intersection; on false it is unchanged.
    bool intersect(float l, float t, float r, float b);
    bool intersect(const OrvRect& o) { return intersect(o.left, o.top, o.right, o.bottom); }
    // Grows to include a non-empty argument; an empty argument changes nothing.
    void unite(float l, float t, float r, float b);
    void unite(const OrvRect& o) { unite(o.left, o.top, o.right, o.bottom); }
};

// Integer pixel rectangle with the intersection rules of OrvRect.
struct OrvIntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    OrvIntRect() = default;
    OrvIntRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    void set(int32_t l, int32_t t, int32_t r, int32_t b);
    bool intersects(int32_t l, int32_t t, int32_t r, int32_t b) const;
    bool intersect(int32_t l, int32_t t, int32_t r, int32_t b);
};

// The stroke point. When used as a 3-vector, `pressure` is the z component.
// Note the constructor's argument order differs from the field order:
// rotation comes before tilt and secondary pressure comes last.
struct OrvPoint {
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 0.0f;
    float secondaryPressure = -1.0f; // -1: not set, readers take `pressure`
    float mainTaper = 1.0f;          // written only by the stroke taper
    float assistTaper = 1.0f;        // written only by the stroke taper
    float tiltAngle = 0.0f;
    float rotAngle = 0.0f;

    OrvPoint() = default;
    OrvPoint(float x, float y, float pressure = 0.0f, float rotAngle = 0.0f, float tiltAngle = 0.0f,
             float secondaryPressure = -1.0f)
        : x(x), y(y), pressure(pressure), secondaryPressure(secondaryPressure), tiltAngle(tiltAngle),
          rotAngle(rotAngle)
    {
    }

    // Copies all eight fields, taper factors included.
    void set(const OrvPoint& other) { *this = other; }
    // Sets six fields in the constructor's order; keeps both taper factors.
    void set(float x, float y, float pressure, float rotAngle, float tiltAngle, float secondaryPressure);

    // 0 x, 1 y, 2 pressure, 3 mainTaper, any other index assistTaper.
    float& valueAt(int index);

    float distanceTo(float px, float py) const;
    OrvPoint cross(const OrvPoint& o) const;
    OrvPoint scaled(float factor) const;
    // No guard against a zero length: such a vector gives NaN components.
    OrvPoint normalized() const;
    OrvPoint& add(float dx, float dy, float dz);
    OrvPoint vectorTo(const OrvPoint& o) const;

    // One shared point for the render thread's shape tool; each call
    // overwrites it, so callers copy it before the next call.
    static OrvPoint& scratch(float x, float y, float pressure);
};

// Edge of one drawn stamp: two edge points and the stroke direction (radians).
struct StrokeEdge {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double angle = 0.0;

    void set(double ax1, double ay1, double ax2, double ay2, double a);
};
