#include "DraftOpenTimes.h"

#include "common/TaskThread.h"

#include <QStringList>

#include <algorithm>
#include <chrono>

namespace {
constexpr const char* kStepNames[] = {"records",      "targets",    "layerItems", "fileRead",   "decompress",
                                      "upload",       "renderJobs", "renderWait", "decodeWait", "firstCompose",
                                      "frameWait",    "deferred",   "finish"};
static_assert(sizeof kStepNames / sizeof kStepNames[0] == DraftOpenTimes::StepCount);

// The wait for a render pass looks at the cancel flag this often.
constexpr int kCancelLookMs = 20;

QString ms(int64_t ns)
{
    return QString::number(double(ns) / 1e6, 'f', 1);
}
} // namespace

const char* DraftOpenTimes::stepName(int step)
{
    return step >= 0 && step < StepCount ? kStepNames[step] : "";
}

void DraftOpenTimes::begin()
{
    for (auto& ns : m_ns)
        ns = 0;
    m_shownNs = 0;
    m_firstFrameNs = 0;
    m_loadedNs = 0;
    {
        std::lock_guard<std::mutex> lock(m_passMutex);
        m_renderPassSeen = false;
    }
    m_beginNs = TaskThread::steadyNowNs();
}

void DraftOpenTimes::add(int step, int64_t ns)
{
    if (step >= 0 && step < StepCount && ns > 0)
        m_ns[size_t(step)].fetch_add(ns);
}

int64_t DraftOpenTimes::total(int step) const
{
    return step >= 0 && step < StepCount ? m_ns[size_t(step)].load() : 0;
}

int64_t DraftOpenTimes::sinceBegin() const
{
    // Never 0, so that a mark set at once still reads as set.
    return std::max<int64_t>(1, TaskThread::steadyNowNs() - m_beginNs.load());
}

void DraftOpenTimes::setOnce(std::atomic<int64_t>& mark, int64_t value)
{
    int64_t unset = 0;
    mark.compare_exchange_strong(unset, value);
}

void DraftOpenTimes::markShown()
{
    setOnce(m_shownNs, sinceBegin());
}

int64_t DraftOpenTimes::shownNs() const
{
    return m_shownNs.load();
}

void DraftOpenTimes::markFirstFrame()
{
    if (m_shownNs.load() > 0)
        setOnce(m_firstFrameNs, sinceBegin());
}

int64_t DraftOpenTimes::firstFrameNs() const
{
    return m_firstFrameNs.load();
}

void DraftOpenTimes::markLoaded()
{
    setOnce(m_loadedNs, sinceBegin());
}

int64_t DraftOpenTimes::loadedNs() const
{
    return m_loadedNs.load();
}

void DraftOpenTimes::markRenderPass()
{
    if (m_shownNs.load() == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_passMutex);
        if (m_renderPassSeen)
            return;
        m_renderPassSeen = true;
    }
    m_passed.notify_all();
}

bool DraftOpenTimes::waitForRenderPass(int timeoutMs, const std::atomic<bool>* cancel)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_passMutex);
    while (!m_renderPassSeen) {
        if (cancel && cancel->load())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        m_passed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                             std::chrono::milliseconds(kCancelLookMs)));
    }
    return true;
}

QString DraftOpenTimes::summary() const
{
    QStringList parts;
    for (int step = 0; step < StepCount; ++step)
        parts << QStringLiteral("%1=%2").arg(QLatin1String(kStepNames[step]), ms(total(step)));
    parts << QStringLiteral("shown=%1").arg(ms(shownNs()));
    parts << QStringLiteral("firstFrame=%1").arg(ms(firstFrameNs()));
    parts << QStringLiteral("loaded=%1").arg(ms(loadedNs()));
    return parts.join(QLatin1Char(' '));
}

DraftOpenTimes::Scope::Scope(DraftOpenTimes* times, int step)
    : m_times(times)
    , m_step(step)
    , m_start(times ? TaskThread::steadyNowNs() : 0)
{
}

DraftOpenTimes::Scope::~Scope()
{
    if (m_times)
        m_times->add(m_step, TaskThread::steadyNowNs() - m_start);
}
