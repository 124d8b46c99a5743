#pragma once

#include <QList>

#include <cstdint>
#include <functional>

// How fast the pointer moves over its last few positions; one per canvas
// view, fed by the view's input handling on one thread.
class PointerSpeedTracker {
public:
    // clockNs: a monotonic clock in nanoseconds; unset, the steady clock.
    explicit PointerSpeedTracker(std::function<int64_t()> clockNs = {});

    // Keeps at most maxCount samples from now on and forgets the old ones.
    void reset(int maxCount);
    // A point that has not moved since the last one is ignored.
    void addPoint(float x, float y);
    // scale x the path over every sample but the first, divided by the
    // samples' time span in seconds, but by no less than 16; 0 below two
    // samples.
    float speed(int scale) const;

    int sampleCount() const { return int(distances.size()); }

private:
    int64_t nowNs() const;

    std::function<int64_t()> clockNs;
    int maxCount = 5;
    float lastX = 0;
    float lastY = 0;
    QList<float> distances; // from the sample before
    QList<int64_t> times;   // ns, same length as distances
};
