// Input entry: records from the host become render-thread input jobs, with
// moves and hover moves merged, and the render-thread dispatcher.
#include "OrvGLView.h"

#include "TouchModule.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvViewLog.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "PointerSpeedTracker.h"
#include "ViewTransform.h"

#include <QCursor>
#include <QDateTime>
#include <QOpenGLContext>

#include <chrono>
#include <memory>
#include <utility>

namespace {
constexpr int64_t kHoverFilterMs = 16;
constexpr float kHoverFilterDist2 = 1.0f;
constexpr int kSpeedSamples = 5;
const QString kMoveJob = QStringLiteral("ACTION_MOVE");
const QString kHoverJob = QStringLiteral("ACTION_HOVER_MOVE");
const QString kOtherJob = QStringLiteral("ACTION_OTHER");

bool isTouchAction(int action) { return action >= ORV_ACTION_PRESS && action <= ORV_ACTION_CANCEL; }

bool isHoverAction(int action)
{
    return action == ORV_ACTION_HOVER_ENTER || action == ORV_ACTION_HOVER_MOVE || action == ORV_ACTION_HOVER_LEAVE;
}

// The record type the host must use for each action; anything else would be
// read through the wrong layout.
bool hasRecordTypeOfAction(OrvEvent* event)
{
    if (isTouchAction(event->action)) {
        auto* touch = dynamic_cast<OrvTouchEvent*>(event);
        return touch && touch->pointCount >= 0 && touch->pointCount <= OrvTouchEvent::kMaxPoints;
    }
    if (isHoverAction(event->action))
        return dynamic_cast<OrvHoverEvent*>(event) != nullptr;
    if (event->action == ORV_ACTION_WHEEL)
        return dynamic_cast<OrvWheelEvent*>(event) != nullptr;
    return true;
}

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes the entries that arrived before limit (all when limit < 0).
QList<OrvEvent*> takePending(QList<OrvGLView::PendingInput>& pending, int64_t limit)
{
    QList<OrvEvent*> taken;
    auto it = pending.begin();
    while (it != pending.end() && (limit < 0 || it->seq < limit)) {
        taken.append(it->event);
        ++it;
    }
    pending.erase(pending.begin(), it);
    return taken;
}

// A batch of input records on its way through a job or a post. Dropped
// unrun (a job dropped at close, a post that never ran), it hands the batch
// back; once the view has closed the batch went back at close already.
class HeldInputEvents {
public:
    HeldInputEvents(std::shared_ptr<OrvGLView::InputOnItsWay> way, OrvPaintCallback* host, QList<OrvEvent*> events)
        : m_way(std::move(way))
        , m_host(host)
    {
        {
            QMutexLocker lock(&m_way->mutex);
            if (!m_way->closed) {
                m_batch = ++m_way->nextBatch;
                m_way->batches.insert(m_batch, std::move(events));
                return;
            }
        }
        // Made while the view closes: no close is left to hand them back.
        if (m_host && !events.isEmpty())
            m_host->releaseEvents(events);
    }
    HeldInputEvents(const HeldInputEvents&) = delete;
    HeldInputEvents& operator=(const HeldInputEvents&) = delete;
    ~HeldInputEvents() { handBack(); }

    QList<OrvEvent*> take()
    {
        QMutexLocker lock(&m_way->mutex);
        return m_way->batches.take(m_batch);
    }
    void handBack()
    {
        const QList<OrvEvent*> events = take();
        if (m_host && !events.isEmpty())
            m_host->releaseEvents(events);
    }

private:
    std::shared_ptr<OrvGLView::InputOnItsWay> m_way;
    OrvPaintCallback* m_host;
    uint64_t m_batch = 0; // 0: not listed
};
} // namespace

int64_t OrvGLView::viewNowMs() const { return clockMs ? clockMs() : QDateTime::currentMSecsSinceEpoch(); }

int64_t OrvGLView::inputTimeOf(const OrvEvent& event) const
{
    if (event.inputTimeMs > 0)
        return event.inputTimeMs;
    return event.eventTimeMs > 0 ? event.eventTimeMs : viewNowMs();
}

void OrvGLView::handleAllocatedEvent(OrvEvent* event)
{
    if (!event)
        return;
    OrvPaintCallback* host = m_callback;
    if (!isReadyAndInited() || !hasRecordTypeOfAction(event)) {
        if (isReadyAndInited())
            qCWarning(lcOrvView) << "handleAllocatedEvent record does not match action" << event->action;
        // Never dispatched: straight back to its allocator.
        if (host)
            host->releaseEvents({event});
        return;
    }
    const int64_t now = viewNowMs();
    event->eventTimeMs = now;
    const int action = event->action;
    if (action == ORV_ACTION_HOVER_ENTER || action == ORV_ACTION_HOVER_LEAVE)
        hoverFilterSet = false;
    if (action == ORV_ACTION_HOVER_MOVE) {
        const auto* hover = static_cast<OrvHoverEvent*>(event);
        const float dx = hover->x - hoverFilterPos[0];
        const float dy = hover->y - hoverFilterPos[1];
        if (hoverFilterSet && (now - hoverFilterMs < kHoverFilterMs || dx * dx + dy * dy <= kHoverFilterDist2)) {
            if (host)
                host->releaseEvents({event});
            return;
        }
        hoverFilterSet = true;
        hoverFilterMs = now;
        hoverFilterPos[0] = hover->x;
        hoverFilterPos[1] = hover->y;
    }

    auto* touch = isTouchAction(action) ? static_cast<OrvTouchEvent*>(event) : nullptr;
    if (touch && int(event->source) < 100)
        handlePickColorOnUIThread(touch);
    const bool fromSystem = event->isFromSystem();
    if (fromSystem) {
        lastSystemInputMs = now;
        if (touch && touch->pointCount > 0 && (action == ORV_ACTION_PRESS || action == ORV_ACTION_MOVE)) {
            if (!speedTracker) {
                // The injected input clock, when set, times the samples too.
                speedTracker = std::make_shared<PointerSpeedTracker>(
                    [this]() -> int64_t { return clockMs ? clockMs() * 1000000 : steadyNs(); });
            }
            OrvTouchPoint& point = touch->points[0];
            if (action == ORV_ACTION_PRESS) {
                previewBrushCursor = false;
                speedTracker->reset(kSpeedSamples);
                speedTracker->addPoint(point.x, point.y);
            } else {
                speedTracker->addPoint(point.x, point.y);
                point.speed = speedTracker->speed(1000);
            }
        }
    }

    if (action == ORV_ACTION_HOVER_MOVE || (action == ORV_ACTION_MOVE && fromSystem && touch->pointCount == 1)) {
        const bool hover = action == ORV_ACTION_HOVER_MOVE;
        {
            QMutexLocker lock(&viewMutex);
            (hover ? pendingHovers : pendingMoves).append(PendingInput{++inputSeq, event});
        }
        const QString& name = hover ? kHoverJob : kMoveJob;
        queueEventUnique([this, hover] { runPendingInputJob(hover); }, name, false);
        return;
    }
    int64_t seq = 0;
    {
        QMutexLocker lock(&viewMutex);
        seq = ++inputSeq;
        waitingOtherSeqs.append(seq);
    }
    auto held = std::make_shared<HeldInputEvents>(inputOnItsWay, host, QList<OrvEvent*>{event});
    queueEvent([this, held, seq] {
        QList<OrvEvent*> list = held->take();
        handleEventInGLThread(list);
        {
            QMutexLocker lock(&viewMutex);
            waitingOtherSeqs.removeOne(seq);
        }
        releaseEventsToHost(list);
        // The moves that came after this event and before the next one were
        // left by a move job that ran earlier; they go now, in their place.
        runPendingInputJob(false);
        runPendingInputJob(true);
    }, kOtherJob, false);
}

void OrvGLView::runPendingInputJob(bool hover)
{
    QList<OrvEvent*> list;
    {
        QMutexLocker lock(&viewMutex);
        const int64_t limit = waitingOtherSeqs.isEmpty() ? -1 : waitingOtherSeqs.first();
        list = takePending(hover ? pendingHovers : pendingMoves, limit);
    }
    if (list.isEmpty())
        return;
    handleEventInGLThread(list);
    releaseEventsToHost(list);
}

void OrvGLView::releaseEventsToHost(const QList<OrvEvent*>& events)
{
    OrvPaintCallback* host = m_callback;
    if (!host || events.isEmpty())
        return;
    // Dropped unrun when the view closes first: the holder hands them back then.
    auto held = std::make_shared<HeldInputEvents>(inputOnItsWay, host, events);
    postEvent([held] { held->handBack(); });
}

void OrvGLView::releasePendingInput()
{
    QList<OrvEvent*> left;
    {
        QMutexLocker lock(&viewMutex);
        left = takePending(pendingMoves, -1) + takePending(pendingHovers, -1);
    }
    {
        QMutexLocker lock(&inputOnItsWay->mutex);
        inputOnItsWay->closed = true;
        for (const QList<OrvEvent*>& batch : std::as_const(inputOnItsWay->batches))
            left += batch;
        inputOnItsWay->batches.clear();
    }
    if (m_callback && !left.isEmpty())
        m_callback->releaseEvents(left);
}

void OrvGLView::handleEventInGLThread(QList<OrvEvent*>& events)
{
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!gl || !gl->isValid())
        qFatal("handleEventInGLThread opengl context invalid");
    if (events.isEmpty())
        return;
    OrvEvent* first = events.first();
    if (!draftLoaded || glWidth <= 0 || glHeight <= 0 || !draftReady)
        return;
    if (currentToolId == TOOL_ID_Text)
        return;
    // A draft opened for replay takes no input.
    if (draftKind == 3 || draftKind == 4)
        return;

    switch (first->action) {
    case ORV_ACTION_HOVER_ENTER:
        hoverEnter(*static_cast<OrvHoverEvent*>(first));
        return;
    case ORV_ACTION_HOVER_MOVE:
        hoverMove(*static_cast<OrvHoverEvent*>(events.last()));
        return;
    case ORV_ACTION_HOVER_LEAVE:
        cursorPos[0] = cursorPos[1] = -1;
        resetMouseCursor(true);
        updateView();
        return;
    case ORV_ACTION_WHEEL:
        handleWheel(*static_cast<OrvWheelEvent*>(first));
        return;
    default:
        break;
    }
    if (!isTouchAction(first->action))
        return;

    auto* touch = static_cast<OrvTouchEvent*>(first);
    const int n = touch->pointCount;
    if (touch->action == ORV_ACTION_RELEASE)
        gestureState = 0;
    if (n == 2) {
        if (gestureState == 2 && touch->action == ORV_ACTION_MOVE) {
            handleTwoFingers(*touch);
            notifyScrollValueChanged(true, 0);
            return;
        }
        if (gestureState == 0 && touch->action == ORV_ACTION_RELEASE)
            return;
        if (gestureState == 1 && (touchMode == 1 || touchMode == 4))
            abandonStrokeForGesture();
        if (gestureState == 0 || gestureState == 1) {
            for (int i = 0; i < 2; ++i) {
                const OrvPoint c = context->viewTransform->viewToCentered(touch->points[i].x, touch->points[i].y);
                twoFingerPoints[i * 2] = c.x;
                twoFingerPoints[i * 2 + 1] = c.y;
            }
            gestureState = 2;
            return;
        }
    } else if (n > 2) {
        gestureState = n;
        return;
    }
    if (liquefyClosing)
        return;
    if (n == 1) {
        for (int i = 0; i < events.size(); ++i)
            handleOneTouchEventInGLThread(events, i);
        gestureState = 1;
    } else {
        gestureState = 0;
        cursorPos[0] = cursorPos[1] = -1;
    }
}

void OrvGLView::handleOneTouchEventInGLThread(QList<OrvEvent*>& events, int index)
{
    // The selection tool's shapes; its brush paints through the stroke path.
    OrvEvent* event = events.value(index);
    if (event && isTouchAction(event->action) && handleSelectionTouch(*static_cast<OrvTouchEvent*>(event)))
        return;
    // The liquefy tool paces its in-place modes with its own hold timer.
    if (handleLiquefyTouch(events, index))
        return;
    dispatchTouchToTool(events, index);
}

void OrvGLView::hoverEnter(const OrvHoverEvent& event)
{
    int brushType = 0;
    const char* toolName = nullptr;
    switch (currentToolId) {
    case TOOL_ID_Brush:
        brushType = 1;
        toolName = "TOOL_ID_Brush";
        break;
    case TOOL_ID_Eraser:
        brushType = 2;
        toolName = "TOOL_ID_Eraser";
        break;
    case TOOL_ID_Tumo:
        brushType = 3;
        toolName = "TOOL_ID_Tumo";
        break;
    case TOOL_ID_Leaf:
        brushType = 4;
        toolName = "TOOL_ID_Leaf";
        break;
    default:
        break;
    }
    if (brushType != 0) {
        PaintEngine* engine = PaintEngine::existingInstance();
        Brush* brush = engine ? engine->getBrush(context->params->canvasKey, brushType) : nullptr;
        if (!brush)
            qCWarning(lcOrvView).noquote() << "[OrvPaintView] Brush is null for" << toolName;
        else if (brushType == 4)
            brush->set_eraser(!leafDrawingMode);
        else
            brush->set_eraser(brushType == 2);
    }
    if (activeItem()) {
        noTarget = false;
        mCursorLocked = false;
        resetMouseCursor(false, true);
    } else {
        noTarget = true;
        postForbiddenCursor();
    }
    cursorPos[0] = event.x;
    cursorPos[1] = event.y;
}

void OrvGLView::hoverMove(const OrvHoverEvent& last)
{
    if (activeItem()) {
        const bool wasLocked = noTarget;
        noTarget = false;
        mCursorLocked = false;
        resetMouseCursor(false, wasLocked);
    } else if (!noTarget) {
        noTarget = true;
        postForbiddenCursor();
    }
    cursorPos[0] = last.x;
    cursorPos[1] = last.y;
    forceUpdateView();
}

void OrvGLView::postForbiddenCursor()
{
    // The forbidden cursor stays until there is a target again.
    mCursorLocked = true;
    OrvPaintCallback* host = m_callback;
    if (!host)
        return;
    postEvent([host] {
        QCursor cursor(Qt::ForbiddenCursor);
        host->setCursor(&cursor);
    });
}

void OrvGLView::abandonStrokeForGesture()
{
    // Nothing of the stroke is committed; its buffers are emptied too, so
    // it does not stay on screen after the gesture.
    resetStrokeScratch(true);
    if (touchModule)
        touchModule->cancel();
    touchMode = 0;
    if (currentLine)
        currentLine->clear_points();
    moveDistance = 0;
    moveDistanceAccumulating = false;
    cursorPointShown = false;
    if (!strokeRect.isEmpty())
        renderCanvas(&strokeRect, context->params->canvasKey);
    strokeRect = OrvRect();
    eventRect = OrvRect();
    // The release that would give the tool its brush back never comes.
    if (eraserSwitched)
        restoreToolBrush(context->params->canvasKey);
}
