#include "PoolJobs.h"

#include <QThreadPool>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORV_THREAD_SANITIZER 1
#include <sanitizer/tsan_interface.h>
#endif
#endif

namespace orv {
namespace {

#ifdef ORV_THREAD_SANITIZER
// The job is made whole on the heap before the hand-off is announced; only
// a pointer to it travels through the pool's own copies afterwards.
std::function<void()> announced(std::function<void()> job)
{
    auto* box = new std::function<void()>(std::move(job));
    std::function<void()> run = [box] {
        __tsan_acquire(box);
        (*box)();
        delete box;
    };
    __tsan_release(box);
    return run;
}
#else
std::function<void()> announced(std::function<void()> job)
{
    return job;
}
#endif

} // namespace

void startPoolJob(QThreadPool& pool, std::function<void()> job)
{
    pool.start(announced(std::move(job)));
}

bool tryStartPoolJob(QThreadPool& pool, std::function<void()> job)
{
    return pool.tryStart(announced(std::move(job)));
}

} // namespace orv
