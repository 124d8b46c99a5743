#pragma once

// A clock for the playback pacers that never waits: a wait moves the clock
// to its end at once and is written down, so a test reads how long a
// playback took by its sound's own measure, however busy the machine. In
// place of the real sound output it has one of its own, in step with this
// clock unless a test makes it run otherwise; it never plays more than it
// was handed.
#include "PlaybackPacer.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace orv::test {

class FakePlaybackClock {
public:
    using Clock = PlaybackPacer::Clock;

    // What the fake output asked at some moment had played, and had been
    // handed, of the playback, seconds.
    struct Reading {
        double at;
        double handedOut;
        double played;
    };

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
                                        },
                                        [this](Clock::time_point started, int64_t handedOutUs) {
                                            std::lock_guard<std::mutex> lock(mutex);
                                            const double since = seconds(current - started);
                                            const double handed = double(handedOutUs) / 1e6;
                                            const double heard = sound(since);
                                            const double played = heard < 0 ? -1.0 : std::min(heard, handed);
                                            readings.push_back({seconds(current - Clock::time_point()), handed,
                                                                played});
                                            return played < 0 ? int64_t(-1) : int64_t(played * 1e6);
                                        }};
    }
    ~FakePlaybackClock() { PlaybackPacer::clockSource() = saved; }
    FakePlaybackClock(const FakePlaybackClock&) = delete;
    FakePlaybackClock& operator=(const FakePlaybackClock&) = delete;

    // Seconds the clock moved since it was put in place.
    double elapsedSeconds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seconds(current - Clock::time_point());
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
    // How far the output has got, seconds, that many seconds of this clock
    // after a playback started (before what it was handed caps it); below 0
    // the output cannot say.
    void setSound(std::function<double(double)> played)
    {
        std::lock_guard<std::mutex> lock(mutex);
        sound = std::move(played);
    }
    std::vector<Reading> soundReadings()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return readings;
    }

private:
    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

    PlaybackPacer::ClockSource saved;
    std::mutex mutex;
    Clock::time_point current{};
    std::vector<Clock::time_point> waits;
    std::function<double(double)> sound = [](double since) { return since; };
    std::vector<Reading> readings;
};

} // namespace orv::test
