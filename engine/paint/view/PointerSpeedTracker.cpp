#include "PointerSpeedTracker.h"

#include <algorithm>
#include <chrono>
#include <cmath>

PointerSpeedTracker::PointerSpeedTracker(std::function<int64_t()> clock) : clockNs(std::move(clock)) {}

void PointerSpeedTracker::reset(int count)
{
    maxCount = count;
    distances.clear();
    times.clear();
}

void PointerSpeedTracker::addPoint(float x, float y)
{
    float d = 0;
    if (!distances.isEmpty()) {
        d = std::hypot(x - lastX, y - lastY);
        if (d == 0)
            return;
    }
    distances.append(d);
    times.append(nowNs());
    lastX = x;
    lastY = y;
    if (distances.size() > maxCount) {
        distances.removeFirst();
        times.removeFirst();
    }
}

float PointerSpeedTracker::speed(int scale) const
{
    if (distances.size() < 2)
        return 0;
    float sum = 0;
    for (qsizetype i = 1; i < distances.size(); ++i)
        sum += distances[i];
    const double elapsed = double(times.last() - times.first()) / 1000000.0 / 1000.0;
    return float(scale * sum / std::max(16.0, elapsed));
}

int64_t PointerSpeedTracker::nowNs() const
{
    if (clockNs)
        return clockNs();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
