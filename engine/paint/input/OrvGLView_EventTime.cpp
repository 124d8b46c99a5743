// How long the user has worked on the open draft.
#include "OrvGLView.h"

#include "PaintContext.h"
#include "common/TaskQueueThread.h"

#include <QDateTime>

namespace {
constexpr int kCheckIntervalMs = 30000;
constexpr int64_t kInputWindowMs = 120000;
} // namespace

// The first call (0, 0) only starts the cycle; each later check counts the
// time since the previous one when there was system input within the last
// two minutes.
void OrvGLView::handleCheckPaintTime(long long lastCheck, long long since)
{
    if (!isCurrentView() || closing || !context || !draftPaintTime.add)
        return;
    const int64_t now = clockMs ? clockMs() : QDateTime::currentMSecsSinceEpoch();
    const bool count = quickItem && lastCheck > 0 && since > 0 && now < lastSystemInputMs.load() + kInputWindowMs;
    if (count) {
        draftPaintTime.add(now - lastCheck);
        if (context->ioThread && draftPaintTime.store)
            context->ioThread->post(draftPaintTime.store);
    }
    delay(kCheckIntervalMs, [this, now] {
        queueEventUnique([this, now] { handleCheckPaintTime(now, now); }, QStringLiteral("handleCheckPaintTime"), true);
    });
}
