#pragma once

// A clock for the playback pacers that never waits: a wait moves the clock
// to its end at once and is written down, so a test reads how long a
// playback took by its sound's own measure, however busy the machine.
#include "PlaybackPacer.h"

#include <mutex>
#include <vector>

namespace orv::test {

class FakePlaybackClock {
public:
    using Clock = PlaybackPacer::Clock;

    FakePlaybackClock()
        : saved(PlaybackPacer::clockSource())
    {
        PlaybackPacer::clockSource() = {[this] {
                                            std::lock_guard<std::mutex> lock(mutex);
                                            return current;
                                        },
                                        [this](Clock::time_point until) {
                                            std::lock_guard<std::mutex> lock(mutex);
                                            waits.push_back(until);
                                            if (until > current)
                                                current = until;
                                        }};
    }
    ~FakePlaybackClock() { PlaybackPacer::clockSource() = saved; }
    FakePlaybackClock(const FakePlaybackClock&) = delete;
    FakePlaybackClock& operator=(const FakePlaybackClock&) = delete;

    // Seconds the clock moved since it was put in place.
    double elapsedSeconds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::chrono::duration<double>(current - Clock::time_point()).count();
    }
    // A turn of the playback that took this long by itself.
    void advance(double seconds)
    {
        std::lock_guard<std::mutex> lock(mutex);
        current += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    size_t waitCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return waits.size();
    }

private:
    PlaybackPacer::ClockSource saved;
    std::mutex mutex;
    Clock::time_point current{};
    std::vector<Clock::time_point> waits;
};

} // namespace orv::test
