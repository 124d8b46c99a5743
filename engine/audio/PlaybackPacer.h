#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Keeps a playback to the length of its sound: after each block of 44.1 kHz
// stereo 16-bit PCM it waits until the clock reaches the end of all the
// sound handed out so far. A turn that took long is made up by the next
// wait, and rounding never adds up, so 40 s of sound take 40 s.
class PlaybackPacer {
public:
    using Clock = std::chrono::steady_clock;
    // The clock the pacers read and wait on: the system's steady clock;
    // a test may put one of its own in place.
    struct ClockSource {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
    };
    static ClockSource& clockSource();

    // The pacing starts now.
    PlaybackPacer();
    // Waits for the end of bytes more of sound.
    void paceBlock(int bytes);

private:
    ClockSource source;
    Clock::time_point start;
    int64_t handedOut = 0; // bytes
};
