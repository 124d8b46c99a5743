#include "PaintContext.h"

#include "BrushModel.pb.h"
#include "PaintEngine.h"
#include "common/CommonHelpers.h"
#include "common/TaskQueueThread.h"
#include "common/TaskThread.h"

#include <QLoggingCategory>
#include <QSemaphore>

#include <algorithm>
#include <future>
#include <utility>

Q_LOGGING_CATEGORY(lcOrvPaintContext, "orv.paintcontext")

namespace {
// Gives the waiting IO thread its permit once, when the render-thread job
// ran or, if the view dropped it, when the job is destroyed unrun.
class GLJobDone {
public:
    GLJobDone(std::shared_ptr<QSemaphore> done, std::shared_ptr<std::atomic<bool>> ended)
        : m_done(std::move(done))
        , m_ended(std::move(ended))
    {
    }
    ~GLJobDone() { release(); }
    void release()
    {
        if (m_released.exchange(true))
            return;
        // Before the permit: the waiter also wakes for work handed over.
        m_ended->store(true);
        m_done->release();
    }

private:
    std::shared_ptr<QSemaphore> m_done;
    std::shared_ptr<std::atomic<bool>> m_ended;
    std::atomic<bool> m_released{false};
};

constexpr int kGLWaitSliceMs = 1000;
} // namespace

struct PaintContext::Progress {
    mutable std::mutex mutex;
    int32_t kind = 0;
    int32_t percent = 0;
    QString title;
    bool held = false;
    int32_t heldPercent = -1; // the highest count told while held
};

PaintContext::PaintContext()
    : m_progress(std::make_shared<Progress>())
{
    ioThread = new TaskQueueThread("OrvPaint-IO-Thread");
    ioThread->post([] { qCInfo(lcOrvPaintContext) << "OrvPaint-IO-Thread" << currentThreadId(); });
    asyncThread = new TaskThread("OrvPaint-AsyncCall-Thread");
    asyncThread->post(0, [] { qCInfo(lcOrvPaintContext) << "OrvPaint-AsyncCall-Thread" << currentThreadId(); }, {});
}

PaintContext::~PaintContext()
{
    ioThread->stop();
    ioThread = nullptr;
    asyncThread->stop();
    asyncThread = nullptr;
    // A replay leaves its copies as the engine's brush of its keys.
    PaintEngine::getInstance()->forgetTempBrushes(ownedBrushes);
    qDeleteAll(ownedBrushes);
    ownedBrushes.clear();
}

bool PaintContext::isGLThread() const
{
    return view && view->renderThreadId() == currentThreadId();
}

LayerOrGroupItem* PaintContext::getActiveItem()
{
    return view ? view->activeItem() : nullptr;
}

void PaintContext::activateAncestor(LayerOrGroupItem* item)
{
    if (view)
        view->activateAncestor(item);
}

bool PaintContext::runOnGLThreadAndWait(const std::function<void()>& fn, const QString& name, bool logJob)
{
    return runOnGLThreadAndWait(fn, name, logJob, WaitWork{});
}

bool PaintContext::runOnGLThreadAndWait(const std::function<void()>& fn, const QString& name, bool logJob,
                                        const WaitWork& meanwhile)
{
    if (isGLThread()) {
        fn();
        return true;
    }
    if (!ioThread || !ioThread->isCurrentThread() || !view)
        return false;
    // 0 waiting, 1 started, 2 given up by the waiter: the job then skips fn.
    auto state = std::make_shared<std::atomic<int>>(0);
    auto done = meanwhile.wake && meanwhile.run ? meanwhile.wake : std::make_shared<QSemaphore>(0);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto signal = std::make_shared<GLJobDone>(done, ended);
    view->queueEvent([fn, signal, state] {
        int expected = 0;
        if (state->compare_exchange_strong(expected, 1))
            fn();
        signal->release();
    }, name, logJob);
    signal.reset(); // from here only the queued job keeps it
    int waited = 0;
    for (;;) {
        // A slice never overshoots the give-up time, so short limits hold.
        const int left = glWaitTimeoutMs.load() - waited;
        const int slice = left > 0 ? std::min(kGLWaitSliceMs, left) : kGLWaitSliceMs;
        if (done->tryAcquire(1, slice)) {
            if (ended->load())
                break;
            meanwhile.run();
            continue;
        }
        waited += slice;
        qCInfo(lcOrvPaintContext) << "PaintContext::runOnGLThreadAndWait" << name << waited;
        int expected = 0;
        if (waited >= glWaitTimeoutMs.load() && state->compare_exchange_strong(expected, 2)) {
            qCWarning(lcOrvPaintContext) << "PaintContext::runOnGLThreadAndWait gave up" << name << waited;
            return false;
        }
    }
    return state->load() == 1;
}

bool PaintContext::runOnIOThreadAndWait(const std::function<void()>& fn)
{
    if (!ioThread)
        return false;
    if (ioThread->isCurrentThread()) {
        fn();
        return true;
    }
    if (isGLThread())
        return false;
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> result = ran->get_future();
    // The job is the promise's only owner: dropped unrun, it breaks the promise.
    ioThread->post([fn, ran = std::move(ran)] {
        fn();
        ran->set_value();
    });
    try {
        result.get();
        return true;
    } catch (const std::future_error&) {
        return false; // the IO thread dropped the job
    }
}

void PaintContext::beginProgress(int32_t kind, const QString& title)
{
    std::lock_guard<std::mutex> lock(m_progress->mutex);
    m_progress->kind = kind;
    m_progress->percent = 0;
    m_progress->title = title;
    m_progress->held = false;
    m_progress->heldPercent = -1;
}

void PaintContext::holdProgress()
{
    std::lock_guard<std::mutex> lock(m_progress->mutex);
    m_progress->held = true;
}

void PaintContext::releaseProgress()
{
    int32_t percent = -1;
    {
        std::lock_guard<std::mutex> lock(m_progress->mutex);
        if (!m_progress->held)
            return;
        m_progress->held = false;
        percent = std::exchange(m_progress->heldPercent, -1);
    }
    if (percent >= 0)
        showProgress(percent);
}

void PaintContext::showProgress(int32_t percent)
{
    const int32_t kind = progressKind();
    if ((kind == kProgressLoad && cancelLoad) || (kind == kProgressExport && cancelExport))
        return;
    if (!callback)
        return;
    {
        std::lock_guard<std::mutex> lock(m_progress->mutex);
        if (m_progress->held) {
            m_progress->heldPercent = std::max(m_progress->heldPercent, percent);
            return;
        }
    }
    PaintHostLink* host = callback;
    std::weak_ptr<Progress> weak = m_progress;
    host->postEvent([weak, host, percent] {
        const std::shared_ptr<Progress> progress = weak.lock();
        if (!progress)
            return; // the context is gone
        QString text;
        int32_t shown = 0;
        {
            std::lock_guard<std::mutex> lock(progress->mutex);
            shown = std::max(std::clamp(percent, 0, 100), progress->percent);
            progress->percent = shown;
            text = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "%1(%2%)")).arg(progress->title, QString::number(shown));
        }
        host->onDraftProgress(text, shown);
    });
}

int32_t PaintContext::progressKind() const
{
    std::lock_guard<std::mutex> lock(m_progress->mutex);
    return m_progress->kind;
}

int32_t PaintContext::progressPercent() const
{
    std::lock_guard<std::mutex> lock(m_progress->mutex);
    return m_progress->percent;
}

QString PaintContext::progressTitle() const
{
    std::lock_guard<std::mutex> lock(m_progress->mutex);
    return m_progress->title;
}
