#include "DraftRuntime.h"

#include "PaintEngine.h"

#include <QDateTime>

#include <mutex>

namespace orv::drafts {
namespace {

std::mutex g_mutex;
JobPoster g_poster;
std::function<int64_t()> g_clock;

} // namespace

void postGlobalIo(int64_t delayMs, Job job)
{
    JobPoster poster;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        poster = g_poster;
    }
    if (poster)
        poster(delayMs, std::move(job));
    else
        PaintEngine::getInstance()->postGlobalIo(delayMs, job, {});
}

void setGlobalIoPoster(JobPoster poster)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_poster = std::move(poster);
}

int64_t nowMs()
{
    std::function<int64_t()> clock;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        clock = g_clock;
    }
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

void setClock(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_clock = std::move(clock);
}

int32_t currentUserId()
{
    return PaintEngine::getInstance()->uid;
}

} // namespace orv::drafts
