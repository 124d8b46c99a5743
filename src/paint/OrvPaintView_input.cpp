// Pointer, pen, touch, wheel and hover input of the canvas item, turned into
// the engine's input records and handed to its view.
#include "paint/OrvPaintView.h"

#include "OrvPaint.h"
#include "helper/CrashMgr.h"
#include "manager/CommonSettingManager.h"
#include "manager/DraftPaintManager.h"
#include "manager/PaintCommonManager.h"
#include "manager/TabletInputManager.h"

#include <QLineF>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPointingDevice>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orv::app {

namespace {

constexpr int kToolFinger = 1;
constexpr int kToolPen = 2;
constexpr int kToolMouse = 3;
constexpr int kToolPenEraser = 4;

constexpr int kPointPressed = 1;
constexpr int kPointMoved = 2;
constexpr int kPointReleased = 8;

constexpr PickColor_Mask kPickReferImages = 2;
constexpr PickColor_Mask kPickCanvasThumb = 4;

// A move nearer than this to the last one, and sooner, is dropped.
constexpr qint64 kMoveIntervalMs = 16;
constexpr qint64 kHoverIntervalNs = 8'000'000;
constexpr int kMaxTouchPoints = OrvTouchEvent::kMaxPoints;
constexpr qint64 kTapMaxMs = 250;
constexpr qint64 kDoubleTapGapMs = 300;
constexpr double kTapMoveLimit = 30;
constexpr double kDoubleTapDistance = 40;
// A stroke this long without pressure counts as a pen without pressure.
constexpr int kPressureMinSamples = 8;
constexpr double kPressureMinDistance = 24;
constexpr int kPressureMissStrokes = 3;

bool hasStylusBit(QInputDevice::DeviceType type)
{
    return (int(type) & int(QInputDevice::DeviceType::Stylus)) != 0;
}

bool isStylus(const QPointerEvent* event)
{
    const QPointingDevice* device = event ? event->pointingDevice() : nullptr;
    return device && hasStylusBit(device->type());
}

bool isPenTool(int toolType) { return toolType == kToolPen || toolType == kToolPenEraser; }

bool hasPressure(float pressure) { return pressure > 0.001f && pressure < 0.999f; }

float pointPressure(const QPointerEvent* event)
{
    return event->points().isEmpty() ? 0.0f : float(event->points().first().pressure());
}

OrvTouchEvent* newTouchEvent(int action, int qtButton, const QPointF& pos, int state, int toolType)
{
    auto* e = new OrvTouchEvent();
    e->action = action;
    e->fillSourceByQt(qtButton);
    e->pointCount = 1;
    OrvTouchPoint& p = e->points[0];
    p.x = float(pos.x());
    p.y = float(pos.y());
    p.reserved = 0;
    p.state = state;
    p.toolType = toolType;
    return e;
}

void copyAngles(OrvTouchPoint& to, const OrvTouchPoint& from)
{
    to.tilt = from.tilt;
    to.azimuth = from.azimuth;
    to.rotation = from.rotation;
}

} // namespace

std::function<QQuickItem*()>& OrvPaintView::currentReferImagesItem()
{
    static std::function<QQuickItem*()> source;
    return source;
}

std::function<QQuickItem*()>& OrvPaintView::currentCanvasThumbItem()
{
    static std::function<QQuickItem*()> source;
    return source;
}

qint64 OrvPaintView::inputNowNs() const
{
    if (m_inputClockNs)
        return m_inputClockNs();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 OrvPaintView::inputTimeNs(const QInputEvent* event) const
{
    if (event && event->timestamp() != 0)
        return qint64(event->timestamp()) * 1'000'000;
    return inputNowNs();
}

int OrvPaintView::moveRefreshRate()
{
    return m_refreshRate > 0 ? m_refreshRate : 60;
}

int OrvPaintView::toolTypeOf(const QPointerEvent* event) const
{
    const QPointingDevice* device = event ? event->pointingDevice() : nullptr;
    if (!device)
        return kToolMouse;
    if (device->pointerType() == QPointingDevice::PointerType::Eraser)
        return CommonSettingManager::instance()->stylusEraserEnabled() ? kToolPenEraser : kToolPen;
    if (hasStylusBit(device->type()))
        return kToolPen;
    if (device->type() == QInputDevice::DeviceType::TouchScreen)
        return kToolFinger;
    return kToolMouse;
}

void OrvPaintView::fillPenAngles(const QPointerEvent* event, OrvTouchPoint& point) const
{
    TabletInputManager::instance()->fillTabletAngles(event, point);
}

void OrvPaintView::sendToView(OrvEvent* event)
{
    // The engine owns the record from here on; it comes back through
    // releaseEvents.
    if (m_paint)
        m_paint->handleAllocatedEvent(event);
    else
        delete event;
}

void OrvPaintView::setStylusEraserFrom(int toolType)
{
    const bool eraser = toolType == kToolPenEraser;
    if (eraser == m_stylusEraser)
        return;
    m_stylusEraser = eraser;
    emit stylusEraserChanged();
}

OrvPaintView::PickTarget OrvPaintView::resolvePickColorTarget(QQuickItem* item, const QPointF& scenePos)
{
    auto hit = [&](QQuickItem* target, PickColor_Mask mask, PickTarget* out) {
        if (!item || !target || !target->isVisible() || target->window() != item->window())
            return false;
        const QPointF local = target->mapFromScene(scenePos);
        if (!target->contains(local))
            return false;
        *out = {mask, local};
        return true;
    };
    PickTarget target;
    const auto& refer = currentReferImagesItem();
    if (refer && hit(refer(), kPickReferImages, &target))
        return target;
    const auto& thumb = currentCanvasThumbItem();
    if (thumb && hit(thumb(), kPickCanvasThumb, &target))
        return target;
    return {};
}

OrvPaintView::PickTarget OrvPaintView::movePickTarget(QMouseEvent* event) const
{
    const int shortcutTool = DraftPaintManager::instance()->shortcutTool();
    const bool picking = shortcutTool == int(ShortcutToolId::PickColor)
        || (shortcutTool == 0 && (m_currentToolId == TOOL_ID_Pick_Color || m_colorPacking));
    if (!picking)
        return {};
    return resolvePickColorTarget(const_cast<OrvPaintView*>(this), mapToScene(event->position()));
}

void OrvPaintView::fillPick(OrvTouchEvent* event, const PickTarget& target) const
{
    event->pickMask = target.mask;
    if (target.mask == kPickReferImages || target.mask == kPickCanvasThumb) {
        event->pickX = int(target.pos.x());
        event->pickY = int(target.pos.y());
    }
}

// ---- Pressure check: a pen that never reports pressure ----

void OrvPaintView::resetPressureCheck()
{
    m_pressureCheckActive = false;
    m_pressureSeen = false;
    m_pressureSamples = 0;
    m_pressureDistance = 0;
    m_pressureLastPos = QPointF();
}

void OrvPaintView::startPressureCheck(QMouseEvent* event)
{
    resetPressureCheck();
    if (m_pressureSeenEver || m_pressureUnavailableReported || event->button() != Qt::LeftButton
        || !isStylus(event))
        return;
    m_pressureCheckActive = true;
    m_pressureSamples = 1;
    m_pressureLastPos = event->position();
    m_pressureSeen = hasPressure(pointPressure(event));
}

void OrvPaintView::samplePressure(QMouseEvent* event)
{
    if (!m_pressureCheckActive || !isStylus(event))
        return;
    m_pressureDistance += QLineF(m_pressureLastPos, event->position()).length();
    m_pressureLastPos = event->position();
    ++m_pressureSamples;
    if (hasPressure(pointPressure(event)))
        m_pressureSeen = true;
}

void OrvPaintView::finishStylusPressureCheck(QMouseEvent* event)
{
    if (!m_pressureCheckActive || event->button() != Qt::LeftButton || !isStylus(event))
        return;
    if (m_pressureSeen) {
        m_pressureSeenEver = true;
        m_pressureMissStrokes = 0;
    } else if (m_pressureSamples >= kPressureMinSamples && m_pressureDistance >= kPressureMinDistance) {
        ++m_pressureMissStrokes;
        const QPointingDevice* device = event->pointingDevice();
        qInfo().noquote() << "[StylusPressure] no pressure data"
                          << "stroke=" << m_pressureMissStrokes << "samples=" << m_pressureSamples
                          << "distance=" << m_pressureDistance << "device=" << (device ? device->name() : QString());
        if (m_pressureMissStrokes >= kPressureMissStrokes) {
            m_pressureUnavailableReported = true;
            emit stylusPressureUnavailable();
        }
    }
    resetPressureCheck();
}

// ---- Mouse and pen ----

void OrvPaintView::mousePressEvent(QMouseEvent* event)
{
    startPressureCheck(event);
    handleMousePressEvent(event, 0, QPointF());
}

void OrvPaintView::handleMousePressEvent(QMouseEvent* event, PickColor_Mask mask, const QPointF& pickPos)
{
    if (!event)
        return;
    if (m_stylusFilter.shouldIgnore(event)) {
        event->accept();
        return;
    }
    m_firstMoveAfterPress = true;
    forceActiveFocus();
    CrashMgr::heartbeat();
    m_lastPos = event->position();
    m_touchPointCount = 0;
    PaintCommonManager::instance()->checkBrushColor();

    const int button = int(event->button());
    if (!m_paint || (button != Qt::LeftButton && button != Qt::RightButton) || m_pressedButton != -1)
        return;
    m_pick = {mask, pickPos};
    m_pressedButton = button;
    const int toolType = toolTypeOf(event);
    m_pressToolType = toolType;
    OrvTouchEvent* e = newTouchEvent(ORV_ACTION_PRESS, button, event->position(), kPointPressed, toolType);
    e->inputTimeMs = inputTimeNs(event) / 1'000'000;
    if (button == Qt::LeftButton)
        setPainting(true);
    else
        setColorPacking(true);
    setStylusEraserFrom(toolType);

    OrvTouchPoint& p = e->points[0];
    const float pressure = pointPressure(event);
    if (toolType == kToolFinger) {
        p.pressure = pressure > 0 ? pressure : 1.0f;
    } else if (isPenTool(toolType)) {
        p.pressure = pressure;
        fillPenAngles(event, p);
    } else {
        p.pressure = 1.0f;
    }
    if (fullLog()) {
        if (isPenTool(toolType))
            qInfo().noquote() << "[OrvPaintView] stylus press"
                              << "toolId=" << toolIdName(m_currentToolId) << "toolType=" << toolType
                              << "button=" << button;
        else
            qInfo().noquote() << "【OrvPaintView】" << toolIdName(m_currentToolId) << "鼠标按下" << button;
    }
    fillPick(e, m_pick);
    if (m_pick.mask != 0)
        qInfo() << "[PickColor][Client] down"
                << "mask=" << m_pick.mask << "paintPos=" << m_pick.pos << "viewPos=" << event->position()
                << "source=" << int(e->source);
    sendToView(e);
}

bool OrvPaintView::pressedButtonLost(QMouseEvent* event) const
{
    if (m_pressedButton == -1)
        return false;
    const int held = event->buttons().toInt();
    return m_pressedButton == 0 ? held == 0 : !(held & m_pressedButton);
}

void OrvPaintView::mouseMoveEvent(QMouseEvent* event)
{
    samplePressure(event);
    if (m_useQueuedProcessing) {
        queueMove(event);
        return;
    }
    const PickTarget target = movePickTarget(event);
    handleMouseMoveEvent(event, target.mask, target.pos);
}

void OrvPaintView::handleMouseMoveEvent(QMouseEvent* event, PickColor_Mask mask, const QPointF& pickPos)
{
    if (!event)
        return;
    if (m_stylusFilter.shouldIgnore(event)) {
        event->accept();
        return;
    }
    if (pressedButtonLost(event)) {
        handleMouseRelease();
        event->accept();
        return;
    }
    CrashMgr::heartbeat();
    if (!m_paint || m_touchPointCount >= 2 || m_pressedButton == -1)
        return;
    m_pick = {mask, pickPos};

    // Thin the stream: the shape tool takes one move per interval, other
    // tools a move whenever it travelled far enough for the zoom.
    const QPointF pos = event->position();
    const double threshold = 2.0 / std::clamp(double(m_canvasScale), 0.1, 10.0) * (1.0 - double(m_shakeFix));
    const double distance = QLineF(m_lastPos, pos).length();
    const qint64 now = inputTimeNs(event);
    const qint64 elapsedMs = (now - m_lastMoveTimeNs) / 1'000'000;
    if ((distance < threshold || m_currentToolId == TOOL_ID_Shape) && elapsedMs < kMoveIntervalMs)
        return;
    m_lastPos = pos;
    m_lastMoveTimeNs = now;

    const int toolType = m_pressToolType ? m_pressToolType : toolTypeOf(event);
    OrvTouchEvent* e = newTouchEvent(ORV_ACTION_MOVE, m_pressedButton, pos, kPointMoved, toolType);
    e->inputTimeMs = now / 1'000'000;
    OrvTouchPoint& p = e->points[0];
    const float pressure = pointPressure(event);
    if (isPenTool(toolType)) {
        p.pressure = pressure;
        fillPenAngles(event, p);
    } else if (toolType == kToolFinger) {
        p.pressure = pressure > 0 ? pressure : 1.0f;
    } else {
        p.pressure = 1.0f;
    }
    fillPick(e, m_pick);
    sendToView(e);
}

bool OrvPaintView::releaseEndsPress(QMouseEvent* event) const
{
    if (m_pressedButton == -1)
        return false;
    return int(event->button()) == m_pressedButton || !(event->buttons().toInt() & m_pressedButton);
}

void OrvPaintView::mouseReleaseEvent(QMouseEvent* event)
{
    finishStylusPressureCheck(event);
    handleMouseReleaseEvent(event, 0, QPointF());
}

void OrvPaintView::sendReleaseEvent(const QPointF& pos, int toolType, float pressure, const OrvTouchPoint* angles,
                                    const char* log, qint64 inputTimeMs)
{
    const int source = m_painting ? Qt::LeftButton : Qt::RightButton;
    setPainting(false);
    setColorPacking(false);
    OrvTouchEvent* e = newTouchEvent(ORV_ACTION_RELEASE, source, pos, kPointReleased, toolType);
    e->inputTimeMs = inputTimeMs;
    OrvTouchPoint& p = e->points[0];
    if (isPenTool(toolType)) {
        p.pressure = pressure;
        if (angles)
            copyAngles(p, *angles);
        if (fullLog())
            qInfo().noquote() << "[OrvPaintView]" << log << "toolId=" << toolIdName(m_currentToolId)
                              << "toolType=" << toolType << "button=" << m_pressedButton;
    } else {
        p.pressure = pressure;
        if (fullLog())
            qInfo().noquote() << "【OrvPaintView】" << toolIdName(m_currentToolId) << "鼠标释放";
    }
    fillPick(e, m_pick);
    if (m_pick.mask != 0)
        qInfo() << "[PickColor][Client] up"
                << "mask=" << m_pick.mask << "paintPos=" << m_pick.pos << "viewPos=" << pos << "source=" << source;
    sendToView(e);
}

void OrvPaintView::handleMouseReleaseEvent(QMouseEvent* event, PickColor_Mask mask, const QPointF& pickPos)
{
    if (!event)
        return;
    const bool endsPress = releaseEndsPress(event);
    if (m_stylusFilter.shouldIgnore(event)) {
        if (!endsPress) {
            event->accept();
            return;
        }
        // The press this release ends must still end in the engine.
        m_stylusFilter.reset();
    }
    CrashMgr::heartbeat();
    if (!m_paint || !endsPress)
        return;
    m_pick = {mask, pickPos};
    if (m_painting || m_colorPacking) {
        const int toolType = m_pressToolType ? m_pressToolType : toolTypeOf(event);
        const float pressure = pointPressure(event);
        OrvTouchPoint angles;
        if (isPenTool(toolType)) {
            fillPenAngles(event, angles);
            sendReleaseEvent(event->position(), toolType, pressure, &angles, "stylus release",
                             inputTimeNs(event) / 1'000'000);
        } else {
            sendReleaseEvent(event->position(), toolType,
                             toolType == kToolFinger && pressure > 0 ? pressure : 1.0f, nullptr, nullptr,
                             inputTimeNs(event) / 1'000'000);
        }
    }
    m_pressedButton = -1;
    m_pick = {};
    m_pressToolType = 0;
}

void OrvPaintView::handleMouseRelease()
{
    m_stylusFilter.reset();
    resetPressureCheck();
    const bool wasPainting = m_painting;
    const bool wasPicking = m_colorPacking;
    const bool closing = m_releaseRequested || m_releaseCompleted;
    if ((wasPainting || wasPicking) && m_paint && !closing) {
        const int toolType = m_pressToolType ? m_pressToolType : kToolMouse;
        sendReleaseEvent(m_lastPos, toolType, isPenTool(toolType) ? 0.0f : 1.0f, nullptr,
                         "compensated stylus release");
    } else {
        setPainting(false);
        setColorPacking(false);
    }
    m_pressedButton = -1;
    m_pressToolType = 0;
    m_pick = {};
}

void OrvPaintView::handleMouseRelease(int type, int button, float x, float y, float pressure)
{
    const bool stylus = type & int(QInputDevice::DeviceType::Stylus);
    if (stylus)
        m_stylusFilter.stylusDown = false;
    if (!m_paint || button != m_pressedButton)
        return;
    if (m_painting || m_colorPacking) {
        const int toolType = m_pressToolType ? m_pressToolType : (stylus ? kToolPen : kToolMouse);
        sendReleaseEvent(QPointF(x, y), toolType, isPenTool(toolType) ? pressure : 1.0f, nullptr,
                         "forwarded stylus release");
    }
    m_pressedButton = -1;
    m_pressToolType = 0;
    m_pick = {};
}

// ---- Queued moves ----

void OrvPaintView::queueMove(QMouseEvent* event)
{
    if (m_stylusFilter.shouldIgnore(event)) {
        event->accept();
        return;
    }
    if (pressedButtonLost(event)) {
        handleMouseRelease();
        event->accept();
        return;
    }
    QueuedTouchPoint point;
    point.x = event->position().x();
    point.y = event->position().y();
    point.toolType = m_pressToolType ? m_pressToolType : toolTypeOf(event);
    const float pressure = pointPressure(event);
    point.pressure = point.toolType != kToolMouse && pressure > 0 ? pressure : 1.0f;
    OrvTouchPoint angles;
    fillPenAngles(event, angles);
    point.tilt = angles.tilt;
    point.azimuth = angles.azimuth;
    point.rotation = angles.rotation;
    point.time = inputTimeNs(event);
    {
        QMutexLocker lock(&m_moveQueueMutex);
        m_moveQueue.append(point);
    }
    if (!m_moveFlushTimer) {
        m_moveFlushTimer = std::make_unique<QTimer>();
        m_moveFlushTimer->setTimerType(Qt::PreciseTimer);
        connect(m_moveFlushTimer.get(), &QTimer::timeout, this, &OrvPaintView::processQueuedMouseMoves);
    }
    if (!m_moveFlushTimer->isActive())
        m_moveFlushTimer->start(1000 / moveRefreshRate());
}

void OrvPaintView::processQueuedMouseMoves()
{
    QList<QueuedTouchPoint> taken;
    {
        QMutexLocker lock(&m_moveQueueMutex);
        taken.swap(m_moveQueue);
    }
    if (!m_useQueuedProcessing && m_moveFlushTimer)
        m_moveFlushTimer->stop();
    const qsizetype n = taken.size();
    qsizetype i = 0;
    if (n > 0 && m_firstMoveAfterPress) {
        handleMouseMoveEvent(taken[0]);
        m_lastSentQueued = taken[0];
        m_firstMoveAfterPress = false;
        i = 1;
    }
    // A big batch means the GUI fell behind: spread what is sent over the
    // frame instead of sending every sample.
    const qsizetype m = std::max<qsizetype>(1, n / 2);
    const double weight = m_currentToolId == TOOL_ID_Shape ? 1.0 : 1.0 - double(m_shakeFix);
    const double minGapNs = double(1000 / moveRefreshRate()) * 1'000'000.0 / double(m) * weight;
    for (; i < n; ++i) {
        const QueuedTouchPoint& point = taken[i];
        const double dx = point.x - m_lastSentQueued.x;
        const double dy = point.y - m_lastSentQueued.y;
        if (dx * dx + dy * dy < 1.44)
            continue;
        if (m > 1 && double(point.time - m_lastSentQueued.time) < minGapNs)
            continue;
        handleMouseMoveEvent(point);
        m_lastSentQueued = point;
    }
}

void OrvPaintView::handleMouseMoveEvent(QueuedTouchPoint point)
{
    CrashMgr::heartbeat();
    if (!m_paint || m_touchPointCount >= 2 || m_pressedButton == -1)
        return;
    OrvTouchEvent* e =
        newTouchEvent(ORV_ACTION_MOVE, m_pressedButton, QPointF(point.x, point.y), kPointMoved, point.toolType);
    e->inputTimeMs = point.time / 1'000'000;
    OrvTouchPoint& p = e->points[0];
    if (point.toolType == kToolMouse) {
        p.pressure = 1.0f;
    } else {
        p.pressure = point.pressure;
        if (isPenTool(point.toolType)) {
            p.tilt = point.tilt;
            p.azimuth = point.azimuth;
            p.rotation = point.rotation;
        }
    }
    fillPick(e, m_pick);
    sendToView(e);
}

// ---- Touch ----

QPointF OrvPaintView::touchPos(const QEventPoint& point) const
{
    // The same as the delivered position(), also for points that did not
    // come through the window's delivery.
    return mapFromScene(point.scenePosition());
}

void OrvPaintView::detectTaps(const QList<QEventPoint>& points, qint64 now)
{
    const qint64 duration = now - m_gestureBeginTimeMs;
    bool moved = false;
    for (const QEventPoint& point : points) {
        const auto start = m_gestureStartPos.constFind(point.id());
        if (start != m_gestureStartPos.cend() && QLineF(*start, touchPos(point)).length() > kTapMoveLimit)
            moved = true;
    }
    const QPointF position = points.isEmpty() ? QPointF() : touchPos(points.first());
    const bool quiet = !m_touchOnePointLock && duration <= kTapMaxMs && !moved;

    if (quiet && points.size() == 1) {
        if (m_lastTapTimeMs != 0 && now - m_lastTapTimeMs <= kDoubleTapGapMs
            && QLineF(position, m_lastTapPos).length() <= kDoubleTapDistance) {
            if (fullLog())
                qInfo().noquote() << "【OrvPaintView】" << "手势 检测到单指双击";
            m_lastTapTimeMs = 0;
            emit signleTapClicked(position);
        } else {
            if (fullLog())
                qInfo().noquote() << "【OrvPaintView】" << "手势 记录首次点击 下次检查双击";
            m_lastTapTimeMs = now;
            m_lastTapPos = position;
        }
    } else {
        m_lastTapTimeMs = 0;
    }
    if (quiet && (m_gesturePointMax == 2 || m_gesturePointMax == 3)) {
        if (fullLog())
            qInfo().noquote() << "【OrvPaintView】" << (m_gesturePointMax == 3 ? "手势 检测到三击" : "手势 检测到双击");
        m_gestureStartPos.clear();
        if (m_gesturePointMax == 3)
            emit tripleTapClicked();
        else
            emit doubleTapClicked();
    }
}

void OrvPaintView::touchEvent(QTouchEvent* event)
{
    CrashMgr::heartbeat();
    if (!m_paint || isStylus(event)) {
        // The pen arrives as mouse events.
        event->ignore();
        return;
    }
    QList<QEventPoint> points = event->points();
    if (event->type() == QEvent::TouchBegin)
        m_touchOnePointLock = false;
    if (m_snapshotShown.load() || m_touchOnePointLock) {
        m_touchOnePointLock = true;
        points = points.mid(0, 1);
    }
    if (points.size() > kMaxTouchPoints) {
        qWarning() << "[OrvPaintView] touch points truncated" << points.size() << kMaxTouchPoints;
        points = points.mid(0, kMaxTouchPoints);
    }
    const int count = int(points.size());

    int action = 0;
    switch (event->type()) {
    case QEvent::TouchBegin:
        action = ORV_ACTION_PRESS;
        if (fullLog())
            qInfo().noquote() << "【OrvPaintView】" << "手势 TouchBegin 点数=" << count;
        m_gesturePointMax = count;
        m_gestureBeginTimeMs = inputTimeNs(event) / 1'000'000;
        m_gestureStartPos.clear();
        if (count > 1)
            m_lastTapTimeMs = 0;
        for (const QEventPoint& point : points)
            m_gestureStartPos.insert(point.id(), touchPos(point));
        break;
    case QEvent::TouchUpdate:
        action = ORV_ACTION_MOVE;
        m_gesturePointMax = std::max(m_gesturePointMax, count);
        break;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        action = ORV_ACTION_RELEASE;
        detectTaps(points, inputTimeNs(event) / 1'000'000);
        break;
    default:
        event->ignore();
        m_touchPointCount = count;
        return;
    }

    auto* e = new OrvTouchEvent();
    e->action = action;
    e->fillSourceByQt(Qt::LeftButton);
    e->inputTimeMs = inputTimeNs(event) / 1'000'000;
    e->pointCount = count;
    for (int i = 0; i < count; ++i) {
        const QEventPoint& point = points.at(i);
        OrvTouchPoint& p = e->points[i];
        const QPointF pos = touchPos(point);
        p.x = float(pos.x());
        p.y = float(pos.y());
        p.pressure = point.pressure() > 0 ? float(point.pressure()) : 1.0f;
        p.reserved = 0;
        p.toolType = kToolFinger;
        p.state = int(point.state());
    }
    sendToView(e);
    event->accept();
    m_touchPointCount = count;
}

// ---- Wheel ----

void OrvPaintView::wheelEvent(QWheelEvent* event)
{
    CrashMgr::heartbeat();
    if (m_snapshotShown.load()) {
        event->accept();
        return;
    }
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    const QPointingDevice* device = event->pointingDevice();
    qInfo().nospace() << "[WheelInput]"
                      << " angleDelta=" << angle << " pixelDelta=" << event->pixelDelta()
                      << " forwardedDelta=" << delta << " position=" << event->position()
                      << " globalPosition=" << event->globalPosition()
                      << " insideItem=" << contains(event->position()) << " button=" << int(event->button())
                      << " buttons=" << event->buttons().toInt() << " modifiers=" << event->modifiers().toInt()
                      << " phase=" << int(event->phase()) << " source=" << int(event->source())
                      << " inverted=" << event->inverted() << " accepted=" << event->isAccepted()
                      << " deviceName=" << (device ? device->name() : QStringLiteral("<null>"))
                      << " deviceType=" << (device ? int(device->type()) : 0)
                      << " pointerType=" << (device ? int(device->pointerType()) : 0)
                      << " capabilities=" << (device ? device->capabilities().toInt() : 0)
                      << " visible=" << isVisible() << " enabled=" << isEnabled()
                      << " windowActive=" << (window() && window()->isActive())
                      << " orvRenderAvailable=" << (m_paint != nullptr);
    if (!m_paint)
        return;
    auto* e = new OrvWheelEvent();
    e->action = ORV_ACTION_WHEEL;
    e->fillSourceByQt(int(event->button()));
    e->delta = float(delta);
    sendToView(e);
}

// ---- Hover ----

void OrvPaintView::sendHoverEnter(QHoverEvent* event)
{
    auto* e = new OrvHoverEvent();
    e->action = ORV_ACTION_HOVER_ENTER;
    e->fillSourceByQt(int(event->button()));
    e->x = float(event->position().x());
    e->y = float(event->position().y());
    sendToView(e);
}

void OrvPaintView::hoverEnterEvent(QHoverEvent* event) { handleHoverEnterEvent(event); }

void OrvPaintView::handleHoverEnterEvent(QHoverEvent* event)
{
    m_hoverInside = true;
    CrashMgr::heartbeat();
    if (m_paint && event)
        sendHoverEnter(event);
}

void OrvPaintView::hoverMoveEvent(QHoverEvent* event) { handleHoverMoveEvent(event); }

void OrvPaintView::handleHoverMoveEvent(QHoverEvent* event)
{
    CrashMgr::heartbeat();
    if (!event)
        return;
    if (!m_hoverInside) {
        if (m_paint)
            sendHoverEnter(event);
        m_hoverInside = true;
    }
    const qint64 now = inputTimeNs(event);
    if (now - m_lastHoverMoveTimeNs < kHoverIntervalNs)
        return;
    m_lastHoverMoveTimeNs = now;
    if (!m_paint)
        return;
    auto* e = new OrvHoverEvent();
    e->action = ORV_ACTION_HOVER_MOVE;
    e->x = float(event->position().x());
    e->y = float(event->position().y());
    sendToView(e);
}

void OrvPaintView::hoverLeaveEvent(QHoverEvent* event)
{
    unsetCursor();
    handleHoverLeaveEvent(event);
}

void OrvPaintView::handleHoverLeaveEvent(QHoverEvent* event)
{
    m_hoverInside = false;
    CrashMgr::heartbeat();
    if (!m_paint || !event)
        return;
    auto* e = new OrvHoverEvent();
    e->action = ORV_ACTION_HOVER_LEAVE;
    e->fillSourceByQt(int(event->button()));
    e->x = float(event->position().x());
    e->y = float(event->position().y());
    sendToView(e);
}

} // namespace orv::app
