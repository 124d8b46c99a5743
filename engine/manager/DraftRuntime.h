#pragma once

#include <cstdint>
#include <functional>

// What draft storage takes from the running engine: the global IO thread,
// the signed-in user and the clock. Tests replace the thread and the clock.
namespace orv::drafts {

using Job = std::function<void()>;
using JobPoster = std::function<void(int64_t delayMs, Job job)>;

// Runs job on the engine's global IO thread after delayMs.
void postGlobalIo(int64_t delayMs, Job job);
// An empty poster restores the engine's thread.
void setGlobalIoPoster(JobPoster poster);

// Milliseconds since the epoch; an empty clock restores the system clock.
int64_t nowMs();
void setClock(std::function<int64_t()> clock);

// The user id the host gave to OrvEngine::setUser.
int32_t currentUserId();

} // namespace orv::drafts
