#include "OrvGLView.h"

#include "DraftEntity.h"
#include "OrvEngine.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "common/TaskQueueThread.h"
#include "common/TaskThread.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QRunnable>

namespace {
constexpr int kMaxJobsPerRun = 100;
constexpr int kRunSliceMs = 8;
constexpr int kSlowRunMs = 1000;
constexpr int kBackOffMs = 200;
constexpr int kHeartBeatMs = 1000;

// Changed only while a view's job mutex is held; one view is current at a time.
int64_t g_jobInc = 0;

bool isMoveJob(const QString& id)
{
    return id == QLatin1String("ACTION_MOVE") || id == QLatin1String("ACTION_HOVER_MOVE");
}

// One handleJobs run, owned and deleted by the window.
class JobRun : public QRunnable {
public:
    JobRun(OrvGLView* view, std::shared_ptr<std::atomic<bool>> alive) : m_view(view), m_alive(std::move(alive)) {}
    void run() override
    {
        if (m_alive->load())
            m_view->handleJobs();
    }

private:
    OrvGLView* m_view;
    std::shared_ptr<std::atomic<bool>> m_alive;
};
} // namespace

bool OrvGLView::isContextUsable() const { return context && context->callback && context->asyncThread; }

bool OrvGLView::isCurrentAndNotClosing() const { return isCurrentView() && !closing; }

bool OrvGLView::isReady() const
{
    return isCurrentView() && draftLoaded && context && context->params && context->params->mainLayer && !closing;
}

bool OrvGLView::isReadyAndInited() const { return isReady() && draftReady; }

bool OrvGLView::acceptsJobs() const { return window && !closing && isCurrentView() && isContextUsable(); }

bool OrvGLView::canQueueEvents() const { return acceptsJobs(); }

void OrvGLView::scheduleJobRun()
{
    window.load()->scheduleRenderJob(new JobRun(this, aliveToken), QQuickWindow::NoStage);
}

void OrvGLView::queueEvent(const std::function<void()>& func, const QString& id, bool withLog)
{
    if (!acceptsJobs())
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(jobsMutex);
        jobs.append(ViewJob{++g_jobInc, id, func, QDateTime::currentMSecsSinceEpoch(), 0, 0, withLog});
    }
    scheduledPasses.fetch_add(1);
    scheduleJobRun();
    updateView();
}

bool OrvGLView::queueEventUnique(const std::function<void()>& func, const QString& id, bool withLog)
{
    if (!acceptsJobs())
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(jobsMutex);
        if (!id.isEmpty()) {
            for (const ViewJob& job : jobs) {
                if (job.id == id)
                    return false;
            }
        }
        jobs.append(ViewJob{++g_jobInc, id, func, QDateTime::currentMSecsSinceEpoch(), 0, 0, withLog});
    }
    scheduledPasses.fetch_add(1);
    scheduleJobRun();
    updateView();
    return true;
}

int OrvGLView::jobCount()
{
    std::lock_guard<std::recursive_mutex> lock(jobsMutex);
    return int(jobs.size());
}

void OrvGLView::dropWaitingJobs()
{
    QList<ViewJob> dropped;
    {
        std::lock_guard<std::recursive_mutex> lock(jobsMutex);
        dropped.swap(jobs);
    }
    // Destroyed here, outside the lock: a waiter that holds a guard in its
    // job is released by the guard's destructor.
}

void OrvGLView::markClosing()
{
    closing = true;
    aliveToken->store(false);
    dropWaitingJobs();
}

void OrvGLView::handleJobs()
{
    const bool live = isCurrentView() && isContextUsable();
    if (live) {
        scheduledPasses.fetch_sub(1);
        if (jobsBackingOff)
            return;
    }
    QElapsedTimer timer;
    timer.start();
    const std::function<int64_t()> clock = jobClockMs; // a job may replace it
    const int64_t startedMs = clock ? clock() : 0;
    const auto elapsedMs = [&] { return clock ? clock() - startedMs : timer.elapsed(); };
    ++jobBatchCount;

    int limit = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(jobsMutex);
        limit = std::min(int(jobs.size()), kMaxJobsPerRun);
    }
    const bool fullLog = OrvEngine::isFullLog();
    bool movedThisRun = false;
    int count = 0;
    while (limit > 0) {
        if (!isCurrentView() || !isContextUsable() || closing) {
            // These jobs can never run: destroy them so no waiter hangs.
            dropWaitingJobs();
            break;
        }
        std::function<void()> func;
        int waiting = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(jobsMutex);
            if (jobs.isEmpty())
                break;
            waiting = int(jobs.size());
            currentJob = jobs.takeFirst();
            func = std::move(currentJob.func);
            currentJob.func = nullptr;
            currentJob.beginT = QDateTime::currentMSecsSinceEpoch();
        }
        const ViewJob& job = currentJob;
        const bool logged = fullLog && job.withLog && !job.id.isEmpty();
        if (logged)
            qCInfo(lcOrvView).noquote() << "handleJobs-begin" << ("batch=" + QString::number(jobBatchCount))
                                        << ("jobInc=" + QString::number(job.inc)) << ("jobId=" + job.id)
                                        << ("waitT=" + QString::number(job.beginT - job.createT))
                                        << ("jobCount=" + QString::number(waiting));
        const bool move = isMoveJob(job.id);
        if (func)
            func();
        func = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(jobsMutex);
            currentJob.endT = QDateTime::currentMSecsSinceEpoch();
        }
        if (logged)
            qCInfo(lcOrvView).noquote() << "handleJobs-end" << ("batch=" + QString::number(jobBatchCount))
                                        << ("jobInc=" + QString::number(job.inc)) << ("jobId=" + job.id)
                                        << ("waitT=" + QString::number(job.beginT - job.createT))
                                        << ("runT=" + QString::number(job.endT - job.beginT))
                                        << ("totalT=" + QString::number(job.endT - job.createT));
        if (move) {
            movedThisRun = true;
            break;
        }
        if (elapsedMs() >= kRunSliceMs)
            break;
        if (++count >= limit)
            break;
    }

    const int64_t elapsed = elapsedMs();
    if (elapsed > kSlowRunMs && !movedThisRun) {
        qCInfo(lcOrvView).noquote() << "handleJobs batch=" << jobBatchCount << "elapsed=" << elapsed;
        jobsBackingOff = true;
        delay(kBackOffMs, [this] {
            jobsBackingOff = false;
            queueEvent([] {}, QStringLiteral("handle-job-delay-100"), true);
        });
        return;
    }
    if (jobCount() != 0 && scheduledPasses.load() == 0)
        queueEvent([] {}, QString(), false);
}

void OrvGLView::startHeartBeatJob()
{
    if (window && isCurrentAndNotClosing() && isContextUsable()) {
        // Counted like any other run, so the re-post after a batch still sees
        // the real number of runs outstanding.
        scheduledPasses.fetch_add(1);
        scheduleJobRun();
        updateView();
    }
    delay(kHeartBeatMs, [this] { startHeartBeatJob(); });
}

bool OrvGLView::postToAsync(int ms, const std::function<void()>& func)
{
    if (!isCurrentView() || !isContextUsable())
        return false;
    std::shared_ptr<std::atomic<bool>> alive = aliveToken;
    context->asyncThread->post(ms, [this, alive, func] {
        if (alive->load() && isCurrentView() && isContextUsable())
            func();
    }, {});
    return true;
}

void OrvGLView::delay(int ms, const std::function<void()>& func) { postToAsync(ms, func); }

void OrvGLView::postDelayed(int ms, const std::function<void()>& func)
{
    std::shared_ptr<std::atomic<bool>> alive = aliveToken;
    postToAsync(ms, [this, alive, func] {
        context->callback->postEvent([alive, func] {
            if (alive->load())
                func();
        });
    });
}

void OrvGLView::postEvent(const std::function<void()>& func) { postDelayed(0, func); }

bool OrvGLView::holdsHostMessages() const
{
    if (replayPlaying.load())
        return true;
    const DraftEntity* d = context ? context->draft : nullptr;
    return d && (d->openMode == 3 || d->openMode == 4);
}

void OrvGLView::postMessage(const QString& text, void (OrvPaintCallback::*slot)(const QString&), bool replayTested,
                            std::function<void()> then)
{
    const auto untold = [&then] {
        if (then)
            then();
    };
    if (!isCurrentAndNotClosing() || !isContextUsable() || !m_callback)
        return untold();
    // What a replayed edit would tell the painter is not the watcher's news.
    const bool held = replayTested && !text.isEmpty();
    if (held && holdsHostMessages())
        return untold();
    OrvPaintCallback* host = m_callback;
    if (!postToAsync(0, [this, host, slot, text, held, then] {
            if (!closing && !(held && holdsHostMessages()))
                (host->*slot)(text);
            if (then)
                then();
        }))
        untold();
}

void OrvGLView::showToast(const QString& text) { postMessage(text, &OrvPaintCallback::showInfo, true); }

void OrvGLView::showAlert(const QString& text) { postMessage(text, &OrvPaintCallback::showAlert, true); }

void OrvGLView::showReplayAlert(const QString& text) { postMessage(text, &OrvPaintCallback::showAlert, false); }

void OrvGLView::showWaiting(const QString& text) { postMessage(text, &OrvPaintCallback::showWaiting, true); }

void OrvGLView::showReplayToast(const QString& text) { postMessage(text, &OrvPaintCallback::showInfo, false); }

void OrvGLView::showReplayWaiting(const QString& text, std::function<void()> then)
{
    postMessage(text, &OrvPaintCallback::showWaiting, false, std::move(then));
}

QStringList OrvGLView::testGLThread(std::function<void()> ioProbe, std::function<void()> glProbe)
{
    if (!isCurrentAndNotClosing())
        return {QStringLiteral("testGLThread this != global_paint_view or close")};
    OrvEngine::printMemLog();
    QStringList lines;
    {
        std::lock_guard<std::recursive_mutex> lock(jobsMutex);
        lines << QStringLiteral("mCurrentJob, inc=%1, id=%2, createT=%3, beginT=%4, endT=%5")
                     .arg(currentJob.inc)
                     .arg(currentJob.id)
                     .arg(currentJob.createT)
                     .arg(currentJob.beginT)
                     .arg(currentJob.endT);
        for (const ViewJob& job : jobs)
            lines << QStringLiteral("mJobs, inc=%1, id=%2, createT=%3, beginT=%4, endT=%5")
                         .arg(job.inc)
                         .arg(job.id)
                         .arg(job.createT)
                         .arg(job.beginT)
                         .arg(job.endT);
        if (jobs.isEmpty())
            lines << QStringLiteral("mJobs is empty");
    }
    if (context && context->ioThread && ioProbe)
        context->ioThread->postToFront(ioProbe);
    queueEvent(glProbe, QStringLiteral("testGLThread"), true);
    return lines;
}
