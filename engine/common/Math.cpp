#include "Math.h"

#include <cmath>

namespace {
template <typename T>
T greaterOf(T a, T b)
{
    return b > a ? b : a;
}

template <typename T>
T lesserOf(T a, T b)
{
    return b < a ? b : a;
}

template <typename T>
T clampTo(T x, T lo, T hi)
{
    if (x < lesserOf(lo, hi))
        return lo;
    if (x > greaterOf(lo, hi))
        return hi;
    return x;
}
} // namespace

int Math::abs(int x)
{
    // Negating in unsigned arithmetic leaves the most negative int as it is.
    return x < 0 ? int(0u - unsigned(x)) : x;
}
float Math::abs(float x) { return std::fabs(x); }
double Math::abs(double x) { return std::fabs(x); }

float Math::acos(float x) { return std::acos(x); }
double Math::acos(double x) { return std::acos(x); }
float Math::asin(float x) { return std::asin(x); }
double Math::asin(double x) { return std::asin(x); }
float Math::cos(float x) { return std::cos(x); }
double Math::cos(double x) { return std::cos(x); }
float Math::sin(float x) { return std::sin(x); }
double Math::sin(double x) { return std::sin(x); }
float Math::tan(float x) { return std::tan(x); }
double Math::tan(double x) { return std::tan(x); }
float Math::atan2(float y, float x) { return std::atan2(y, x); }
double Math::atan2(double y, double x) { return std::atan2(y, x); }

float Math::ceil(float x) { return std::ceil(x); }
float Math::floor(float x) { return std::floor(x); }
float Math::round(float x) { return std::round(x); }

float Math::pow(float base, float exponent) { return std::pow(base, exponent); }
double Math::pow(double base, double exponent) { return std::pow(base, exponent); }
float Math::sqrt(float x) { return std::sqrt(x); }
double Math::sqrt(double x) { return std::sqrt(x); }
float Math::hypot(float a, float b) { return std::sqrt(a * a + b * b); }
double Math::hypot(double a, double b) { return std::sqrt(a * a + b * b); }

int Math::max(int a, int b) { return greaterOf(a, b); }
int Math::max(int a, int b, int c) { return greaterOf(greaterOf(a, b), c); }
int Math::max(int a, int b, int c, int d) { return greaterOf(greaterOf(greaterOf(a, b), c), d); }
float Math::max(float a, float b) { return greaterOf(a, b); }
float Math::max(float a, float b, float c) { return greaterOf(greaterOf(a, b), c); }
float Math::max(float a, float b, float c, float d) { return greaterOf(greaterOf(greaterOf(a, b), c), d); }
double Math::max(double a, double b) { return greaterOf(a, b); }
double Math::max(double a, double b, double c) { return greaterOf(greaterOf(a, b), c); }
double Math::max(double a, double b, double c, double d) { return greaterOf(greaterOf(greaterOf(a, b), c), d); }
int Math::min(int a, int b) { return lesserOf(a, b); }
int Math::min(int a, int b, int c) { return lesserOf(lesserOf(a, b), c); }
int Math::min(int a, int b, int c, int d) { return lesserOf(lesserOf(lesserOf(a, b), c), d); }
float Math::min(float a, float b) { return lesserOf(a, b); }
float Math::min(float a, float b, float c) { return lesserOf(lesserOf(a, b), c); }
float Math::min(float a, float b, float c, float d) { return lesserOf(lesserOf(lesserOf(a, b), c), d); }
double Math::min(double a, double b) { return lesserOf(a, b); }
double Math::min(double a, double b, double c) { return lesserOf(lesserOf(a, b), c); }
double Math::min(double a, double b, double c, double d) { return lesserOf(lesserOf(lesserOf(a, b), c), d); }

float Math::mix(float a, float b, float t) { return (1.0f - t) * a + b * t; }
double Math::mix(double a, double b, double t) { return (1.0 - t) * a + b * t; }

bool Math::equal(float a, float b)
{
    return lesserOf(std::fabs(a), std::fabs(b)) >= std::fabs(a - b) * 100000.0f;
}

bool Math::equal(double a, double b)
{
    return lesserOf(std::fabs(a), std::fabs(b)) >= std::fabs(a - b) * 1e12;
}

int Math::signum(double x)
{
    if (x < 0.0)
        return -1;
    if (x > 0.0)
        return 1;
    return 0;
}

float Math::toDegrees(float radians) { return float(double(radians) * 57.29577951308232); }
float Math::toRadians(float degrees) { return float(double(degrees) * 0.017453292519943295); }

int Math::clamp(int x, int lo, int hi) { return clampTo(x, lo, hi); }
float Math::clamp(float x, float lo, float hi) { return clampTo(x, lo, hi); }

float Math::smoothStep(float x)
{
    if (x < 0.0f)
        return 0.0f;
    const float s = std::sqrt(x);
    return 3.0f * s * s - 2.0f * s * s * s;
}
