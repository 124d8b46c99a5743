#include "PlaybackPacer.h"

#include "AudioMixer.h"

#include <thread>

PlaybackPacer::ClockSource& PlaybackPacer::clockSource()
{
    static ClockSource source{[] { return Clock::now(); },
                              [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
    return source;
}

PlaybackPacer::PlaybackPacer()
    : source(clockSource())
    , start(source.now())
{
}

void PlaybackPacer::paceBlock(int bytes)
{
    if (bytes <= 0)
        return;
    handedOut += bytes;
    const auto end = start
        + std::chrono::duration_cast<Clock::duration>(
                     std::chrono::duration<double>(double(handedOut) / double(AudioMixer::kBytesPerSecond)));
    if (source.now() < end)
        source.sleepUntil(end);
}
