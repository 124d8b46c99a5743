#include "PlaybackPacer.h"

#include "AudioMixer.h"

#include <algorithm>
#include <thread>

namespace {

// While waiting for the output, its position is read again this often.
constexpr int64_t kPollLeastUs = 4000;
constexpr int64_t kPollMostUs = 10000;

PlaybackPacer::Clock::duration micros(int64_t us)
{
    return std::chrono::duration_cast<PlaybackPacer::Clock::duration>(std::chrono::microseconds(us));
}

} // namespace

PlaybackPacer::ClockSource& PlaybackPacer::clockSource()
{
    static ClockSource source{[] { return Clock::now(); },
                              [](Clock::time_point until) { std::this_thread::sleep_until(until); },
                              {}};
    return source;
}

PlaybackPacer::PlaybackPacer(SoundPosition soundPosition, std::function<bool()> stillWanted)
    : source(clockSource())
    , sound(std::move(soundPosition))
    , wanted(std::move(stillWanted))
    , start(source.now())
    , anchorTime(start)
    , lastMove(start)
{
}

int64_t PlaybackPacer::handedOutUs() const
{
    return handedOut * 1000000 / AudioMixer::kBytesPerSecond;
}

int64_t PlaybackPacer::heard(Clock::time_point now)
{
    if (!sound)
        return -1;
    const int64_t us = source.sound ? source.sound(start, handedOutUs()) : sound();
    if (us < 0) {
        lastHeardUs = -1;
        return -1;
    }
    if (us != lastHeardUs)
        lastMove = now;
    lastHeardUs = us;
    return us;
}

bool PlaybackPacer::stalled(Clock::time_point now) const
{
    return lastHeardUs >= 0 && now - lastMove >= micros(kStallUs);
}

void PlaybackPacer::anchorAt(Clock::time_point now)
{
    anchorTime = now;
    anchorBytes = handedOut;
}

PlaybackPacer::Clock::time_point PlaybackPacer::clockDue() const
{
    return anchorTime
        + std::chrono::duration_cast<Clock::duration>(
               std::chrono::duration<double>(double(handedOut - anchorBytes) / double(AudioMixer::kBytesPerSecond)));
}

bool PlaybackPacer::keepWaiting() const
{
    return !wanted || wanted();
}

void PlaybackPacer::dateReports()
{
    for (Report& r : reports) {
        if (r.dueBytes < 0)
            r.dueBytes = handedOut;
    }
}

void PlaybackPacer::runHeardReports(int64_t playedUs)
{
    const bool all = playedUs < 0 || stalled(source.now());
    while (!reports.empty()) {
        Report& r = reports.front();
        if (!all && (r.dueBytes < 0 || r.dueBytes * 1000000 / AudioMixer::kBytesPerSecond > playedUs))
            return;
        const std::function<void()> post = std::move(r.post);
        reports.pop_front();
        if (post)
            post();
    }
}

void PlaybackPacer::report(std::function<void()> post)
{
    if (!sound) {
        if (post)
            post();
        return;
    }
    dateReports();
    reports.push_back({-1, std::move(post)});
}

void PlaybackPacer::paceBlock(int bytes)
{
    if (bytes <= 0)
        return;
    handedOut += bytes;
    dateReports();
    bool waitedForSound = false;
    while (keepWaiting()) {
        const Clock::time_point now = source.now();
        const int64_t played = heard(now);
        runHeardReports(played);
        if (played >= 0) {
            const int64_t ahead = handedOutUs() - played;
            // The output plays faster than the clock: it gets more at once.
            if (ahead <= kLeastAheadUs) {
                anchorAt(now);
                return;
            }
            // It plays slower, or stands: the playback waits for it.
            if (ahead > kMostAheadUs && !stalled(now)) {
                waitedForSound = true;
                source.sleepUntil(now + micros(std::clamp(ahead - kMostAheadUs, kPollLeastUs, kPollMostUs)));
                continue;
            }
            // The clock takes over from where the sound let it go.
            if (waitedForSound) {
                anchorAt(now);
                return;
            }
        }
        const Clock::time_point due = clockDue();
        if (now < due)
            source.sleepUntil(due);
        return;
    }
}

void PlaybackPacer::finish()
{
    dateReports();
    waitForTheEnd();
    if (keepWaiting())
        runHeardReports(-1);
    reports.clear();
}

void PlaybackPacer::waitForTheEnd()
{
    const Clock::time_point began = source.now();
    const int64_t played = heard(began);
    if (played < 0) {
        const Clock::time_point due = clockDue();
        if (began < due && keepWaiting())
            source.sleepUntil(due);
        return;
    }
    runHeardReports(played);
    const int64_t left = handedOutUs() - played;
    if (left <= 0)
        return;
    // A slow output gets half as long again to play its last part; one that
    // never gets there is not waited for past that.
    const Clock::time_point latest = began + micros(left * 3 / 2 + kPollMostUs);
    while (keepWaiting()) {
        const Clock::time_point now = source.now();
        const int64_t at = heard(now);
        if (at < 0 || at >= handedOutUs() || now >= latest || stalled(now))
            return;
        runHeardReports(at);
        source.sleepUntil(
            std::min(latest, now + micros(std::clamp(handedOutUs() - at, kPollLeastUs, kPollMostUs))));
    }
}
