#include "DraftOpenTimes.h"

#include "common/TaskThread.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr const char* kStepNames[] = {"renderJobs", "records",    "fileRead", "decompress", "upload",
                                      "renderWait", "decodeWait", "throttle", "finish"};
static_assert(sizeof kStepNames / sizeof kStepNames[0] == DraftOpenTimes::StepCount);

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
    m_loadedNs = 0;
    m_firstFrameNs = 0;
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

void DraftOpenTimes::markLoaded()
{
    m_loadedNs = sinceBegin();
}

int64_t DraftOpenTimes::loadedNs() const
{
    return m_loadedNs.load();
}

void DraftOpenTimes::markFirstFrame()
{
    int64_t unset = 0;
    m_firstFrameNs.compare_exchange_strong(unset, sinceBegin());
}

int64_t DraftOpenTimes::firstFrameNs() const
{
    return m_firstFrameNs.load();
}

QString DraftOpenTimes::summary() const
{
    QStringList parts;
    for (int step = 0; step < StepCount; ++step)
        parts << QStringLiteral("%1=%2").arg(QLatin1String(kStepNames[step]), ms(total(step)));
    parts << QStringLiteral("loaded=%1").arg(ms(loadedNs()));
    parts << QStringLiteral("firstFrame=%1").arg(ms(firstFrameNs()));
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
