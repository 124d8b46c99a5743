#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

// Keeps a playback to the length of its sound, block by block of 44.1 kHz
// stereo 16-bit PCM. A silent playback waits until the clock reaches the end
// of all the sound handed out so far: a turn that took long is made up by
// the next wait, and rounding never adds up, so 40 s take 40 s. Where sound
// plays, the output's own position leads: the sound handed out stays a
// little ahead of what the output has played, never more, and the frame of
// each block is reported once the output has played it, so the frames
// follow what is heard even where the sound device runs slower or faster
// than the clock, or stalls.
class PlaybackPacer {
public:
    using Clock = std::chrono::steady_clock;
    // Microseconds of this playback's sound its output has played (or
    // dropped) so far; below 0 while the output cannot say: not started
    // yet, stopped or failed.
    using SoundPosition = std::function<int64_t()>;
    // The clock the pacers read and wait on: the system's steady clock;
    // a test may put one of its own in place, and a sound output of its own
    // (the microseconds it has played of a playback that started at the
    // given time and handed it the given microseconds of sound) in place of
    // every real output's position.
    struct ClockSource {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
        std::function<int64_t(Clock::time_point started, int64_t handedOutUs)> sound;
    };
    static ClockSource& clockSource();

    // How far the sound handed out may run ahead of what the output has
    // played: below the least the next block goes out at once, past the
    // most the playback waits for the output; between them the clock paces.
    // The most keeps more than the output's own buffer, so it never runs dry.
    static constexpr int64_t kLeastAheadUs = 80000;
    static constexpr int64_t kMostAheadUs = 200000;
    // An output whose position stands this long is taken for lost: the
    // clock paces until it moves again.
    static constexpr int64_t kStallUs = 2000000;

    // The pacing starts now. Without a sound position the clock paces.
    // wanted, when given, ends any wait as soon as it answers false.
    explicit PlaybackPacer(SoundPosition sound = {}, std::function<bool()> wanted = {});
    // Runs post once the sound up to the end of the next block is heard
    // (the frame it reports shows with its sound); a report after the last
    // block is due at the end of all handed out. Without a sound position,
    // or while the output cannot say where it is, post runs at once.
    void report(std::function<void()> post);
    // Waits for the end of bytes more of sound.
    void paceBlock(int bytes);
    // At the end of a playback: waits until the output has played what was
    // handed out, at most about as long as that takes by the clock, and
    // runs the reports still waiting.
    void finish();

private:
    int64_t handedOutUs() const;
    // The output's position, below 0 when there is none; notes when it moved.
    int64_t heard(Clock::time_point now);
    bool stalled(Clock::time_point now) const;
    // The clock goes on from here: the sound handed out so far is due now.
    void anchorAt(Clock::time_point now);
    Clock::time_point clockDue() const;
    bool keepWaiting() const;
    void waitForTheEnd();
    // Gives the reports without a block of their own the sound handed out.
    void dateReports();
    // Runs the reports whose sound the output has played (all of them
    // when it cannot say).
    void runHeardReports(int64_t playedUs);

    ClockSource source;
    SoundPosition sound;
    std::function<bool()> wanted;
    Clock::time_point start;
    int64_t handedOut = 0; // bytes
    Clock::time_point anchorTime;
    int64_t anchorBytes = 0;
    int64_t lastHeardUs = -1;
    Clock::time_point lastMove;
    struct Report {
        int64_t dueBytes; // below 0: due at the end of the next block
        std::function<void()> post;
    };
    std::deque<Report> reports;
};
