#pragma once

// The angles and distances the tool module tests measure with.
#include "OrvGeometry.h"

#include <cmath>

namespace tools_test {

constexpr double kPi = 3.14159265358979323846;

// In double, whatever the points hold.
inline double dist(const OrvPoint& a, const OrvPoint& b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

} // namespace tools_test
