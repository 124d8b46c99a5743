#include "UndoDataLoad.h"

#include "AutoSaveManager.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "common/OrvLog.h"

#include <memory>

namespace orv::undo {
namespace {
struct PendingStep {
    explicit PendingStep(std::atomic<int32_t>& c) : counter(c) { counter.fetch_add(1); }
    ~PendingStep() { counter.fetch_sub(1); }
    std::atomic<int32_t>& counter;
};
} // namespace

bool loadThenRun(OrvGLView& view, const QStringList& paths, std::atomic<int32_t>& pending, const QString& jobName,
                 const char* logTag, std::function<void()> run)
{
    AutoSaveManager* saver = view.context->autoSaveManager;
    if (!saver)
        return false;
    auto hold = std::make_shared<PendingStep>(pending);
    std::shared_ptr<std::atomic<bool>> alive = view.aliveToken;
    OrvGLView* self = &view;
    return saver->executeRunnable([self, alive, saver, paths, hold, jobName, logTag, run]() mutable {
        if (!alive->load())
            return;
        for (const QString& path : paths) {
            if (!saver->loadPaintDataFromFileAndCacheIt(path))
                OrvLog(logTag, __LINE__, QStringLiteral("loadPaintDataFromFileAndCacheIt fail %1").arg(path));
        }
        // From here the step alone holds the count, and lets it go once it
        // has run rather than when the last copy of a job is destroyed.
        auto held = std::make_shared<std::shared_ptr<PendingStep>>(std::move(hold));
        self->queueEvent([held, run] {
            run();
            held->reset();
        }, jobName, true);
    });
}

} // namespace orv::undo
