#include "paint/OrvThumbPointerItem.h"

#include "manager/DraftPaintManager.h"
#include "paint/OrvPaintView.h"

#include "api/OrvCanvasThumbRender.h"

#include <QCursor>
#include <QInputDevice>
#include <QLoggingCategory>
#include <QPointingDevice>
#include <QQuickWindow>

#include <cstring>

namespace orv::app {

namespace {

// The colour-pick shortcut and the tool id of the colour picker.
constexpr int kShortcutPickColor = 4;

OrvEvent* recordAddress(ThumbEventRecord& record)
{
    return std::visit([](auto& r) -> OrvEvent* { return &r; }, record);
}

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

CanvasThumbEvent::CanvasThumbEvent(std::shared_ptr<RenderNodeToken> token, OrvCanvasThumbRender* node,
                                   const ThumbEventRecord& record, std::function<void(OrvCanvasThumbRender*)> after)
    : GuardedRenderJob(std::move(token), [node, rec = ThumbEventRecord(record), after]() mutable {
          node->handleEvent(recordAddress(rec));
          if (after)
              after(node);
      })
{
}

OrvThumbPointerItem::OrvThumbPointerItem(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptTouchEvents(true);
    setFlag(ItemHasContents, true);
}

OrvThumbPointerItem::~OrvThumbPointerItem() { killToken(); }

void OrvThumbPointerItem::killToken()
{
    if (m_token)
        m_token->kill();
}

void OrvThumbPointerItem::setHoverd(bool value)
{
    if (m_hoverd == value)
        return;
    m_hoverd = value;
    emit hoverdChanged();
}

OrvCanvasThumbRender* OrvThumbPointerItem::liveNode() const
{
    return m_token && m_token->alive() ? m_node : nullptr;
}

QQuickWindow* OrvThumbPointerItem::getWindow()
{
    if (!m_window) {
        m_window = window();
        if (!m_window)
            qWarning().noquote() << logPrefix() << "getWindow — window() returned NULL!";
    }
    return m_window;
}

float OrvThumbPointerItem::cachedHalf(int shift) const
{
    const uint32_t bits = uint32_t(m_nodeValues.load() >> shift);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void OrvThumbPointerItem::copyNodeValues(OrvCanvasThumbRender* node, bool announce)
{
    const float scale = node->getScale();
    const float rotate = node->getRotate();
    const uint64_t values = uint64_t(floatBits(scale)) | uint64_t(floatBits(rotate)) << 32;
    if (m_nodeValues.exchange(values) != values && announce)
        QMetaObject::invokeMethod(this, [this] { emit updateValue(); }, Qt::QueuedConnection);
}

bool OrvThumbPointerItem::postToNode(std::function<void(OrvCanvasThumbRender*)> work)
{
    OrvCanvasThumbRender* node = liveNode();
    QQuickWindow* win = getWindow();
    if (!node || !win)
        return false;
    const bool cache = m_cacheNodeValues;
    win->scheduleRenderJob(new GuardedRenderJob(m_token, [this, node, work, cache] {
                               work(node);
                               if (cache)
                                   copyNodeValues(node, true);
                           }),
                           QQuickWindow::NoStage);
    return true;
}

bool OrvThumbPointerItem::postRecord(const ThumbEventRecord& record)
{
    OrvCanvasThumbRender* node = liveNode();
    QQuickWindow* win = getWindow();
    if (!node || !win)
        return false;
    std::function<void(OrvCanvasThumbRender*)> after;
    if (m_cacheNodeValues)
        after = [this](OrvCanvasThumbRender* n) { copyNodeValues(n, true); };
    win->scheduleRenderJob(new CanvasThumbEvent(m_token, node, record, after), QQuickWindow::NoStage);
    return true;
}

QSGNode* OrvThumbPointerItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* root = static_cast<HostedNodeRoot*>(oldNode);
    if (root) {
        m_node = static_cast<OrvCanvasThumbRender*>(root->render());
        m_token = root->token();
        attachRenderNode(this, m_node, false);
    } else {
        QQuickWindow* win = window();
        const qreal dpr = win ? win->effectiveDevicePixelRatio() : 1.0;
        const QRectF scene = mapRectToScene(boundingRect());
        const QRectF viewRect(scene.x() * dpr, scene.y() * dpr, scene.width() * dpr, scene.height() * dpr);
        qDebug().noquote() << logPrefix() << "updatePaintNode — creating render, view:" << viewRect
                           << "ratio:" << dpr;
        OrvCanvasThumbRender* node = createRender();
        if (!node) {
            m_node = nullptr;
            return nullptr;
        }
        killToken();
        m_token = std::make_shared<RenderNodeToken>();
        root = new HostedNodeRoot(node, m_token);
        m_node = node;
        attachRenderNode(this, node, true);
        QMetaObject::invokeMethod(this, [this] { emit updateValue(); }, Qt::QueuedConnection);
    }
    if (m_cacheNodeValues)
        copyNodeValues(m_node, false);
    return root;
}

void OrvThumbPointerItem::componentComplete()
{
    QQuickItem::componentComplete();
    watchWindow(window());
}

void OrvThumbPointerItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Items placed into a window after they were completed are watched too.
    if (change == ItemSceneChange && isComponentComplete())
        watchWindow(value.window);
}

void OrvThumbPointerItem::watchWindow(QQuickWindow* win)
{
    disconnect(m_activeWatch);
    if (!win)
        return;
    m_activeWatch = connect(win, &QWindow::activeChanged, this, [this, win] {
        if (!win->isActive())
            forceFinishMouseInteraction(QStringLiteral("window deactivated"));
    });
}

bool OrvThumbPointerItem::pickMode() const
{
    DraftPaintManager* manager = DraftPaintManager::instance();
    return manager->shortcutTool() == 0 && manager->getCurrentToolId() == TOOL_ID_Pick_Color;
}

void OrvThumbPointerItem::setPickColorCursor(bool val)
{
    QCursor* cursor = val ? DraftPaintManager::instance()->pickColorCursor() : nullptr;
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}

void OrvThumbPointerItem::restorePickCursor()
{
    DraftPaintManager* manager = DraftPaintManager::instance();
    const int shortcut = manager->shortcutTool();
    setPickColorCursor(shortcut == kShortcutPickColor || (shortcut == 0 && pickMode()));
}

OrvTouchEvent OrvThumbPointerItem::mouseRecord(QMouseEvent* event, int action) const
{
    OrvTouchEvent record;
    record.action = action;
    record.fillSourceByQt(int(m_effectiveButton));
    record.pointCount = 1;
    const QPoint p = event->position().toPoint();
    record.points[0].x = float(p.x());
    record.points[0].y = float(p.y());
    record.points[0].pressure = 0.0f;
    record.points[0].toolType = 3;
    return record;
}

void OrvThumbPointerItem::postMouse(QMouseEvent* event, int action) { postRecord(mouseRecord(event, action)); }

std::unique_ptr<QMouseEvent> OrvThumbPointerItem::remapMouseEvent(QMouseEvent* event, QQuickItem* canvas) const
{
    const QPointF local = canvas ? mapToItem(canvas, event->position()) : event->position();
    Qt::MouseButton button = event->button();
    Qt::MouseButtons buttons = event->buttons();
    if (m_effectiveButton != m_pressedButton) {
        if (event->button() == m_pressedButton)
            button = m_effectiveButton;
        const bool pressedHeld =
            m_pressedButton == Qt::NoButton ? buttons == Qt::NoButton : buttons.testFlag(m_pressedButton);
        if (pressedHeld) {
            buttons &= ~Qt::MouseButtons(m_pressedButton);
            buttons |= m_effectiveButton;
        } else {
            buttons &= ~Qt::MouseButtons(m_pressedButton);
            buttons &= ~Qt::MouseButtons(m_effectiveButton);
        }
    }
    return std::make_unique<QMouseEvent>(event->type(), local, event->scenePosition(), event->globalPosition(),
                                         button, buttons, event->modifiers(), event->pointingDevice());
}

void OrvThumbPointerItem::pickTarget(QMouseEvent* event, PickColor_Mask& mask, QPointF& pos)
{
    mask = pressPickMask();
    pos = event->position();
}

void OrvThumbPointerItem::mousePressEvent(QMouseEvent* event)
{
    if (m_filter.shouldIgnore(event)) {
        event->accept();
        return;
    }
    if (m_active)
        forceFinishMouseInteraction(QStringLiteral("new press received before release"));
    if (!liveNode()) {
        qWarning().noquote() << logPrefix() << "mousePress — render is NULL, event dropped!";
        m_filter.reset();
        return;
    }
    m_pressedButton = m_effectiveButton = event->button();
    if (m_pressedButton == Qt::LeftButton) {
        const bool alt = event->modifiers().testFlag(Qt::AltModifier);
        const bool picking = pickMode();
        if (alt || picking) {
            m_effectiveButton = Qt::RightButton;
            if (picking)
                setCursor(QCursor(Qt::BlankCursor));
            else
                unsetCursor();
        }
    }
    m_lastPos = event->position();
    m_active = true;
    qDebug().noquote() << logPrefix() << "mousePress — btn:" << Qt::MouseButtons(m_effectiveButton)
                       << "pos:" << event->position() << "render:" << 1 << "window:" << (m_window ? 1 : 0);
    if (m_effectiveButton == Qt::RightButton) {
        if (OrvPaintView* canvas = DraftPaintManager::instance()->paintView()) {
            auto remapped = remapMouseEvent(event, canvas);
            canvas->handleMousePressEvent(remapped.get(), pressPickMask(), event->position());
            qDebug().noquote() << logPrefix() << "mousePress — right-click → forwarded to paintView";
        }
    } else {
        postMouse(event, 0);
        qDebug().noquote() << logPrefix() << "mousePress — left-click → scheduleRenderJob" << event->position().x()
                           << event->position().y();
    }
    event->accept();
}

void OrvThumbPointerItem::mouseMoveEvent(QMouseEvent* event)
{
    if (m_filter.shouldIgnore(event)) {
        event->accept();
        return;
    }
    if (!m_active) {
        qDebug().noquote() << logPrefix() << "mouseMove — skipped, isPressed=false";
        return;
    }
    m_lastPos = event->position();
    const bool held =
        m_pressedButton == Qt::NoButton ? event->buttons() == Qt::NoButton : event->buttons().testFlag(m_pressedButton);
    if (!held) {
        forceFinishMouseInteraction(QStringLiteral("pressed button is up during move"));
        event->accept();
        return;
    }
    if (!liveNode()) {
        qWarning().noquote() << logPrefix() << "mouseMove — render is NULL, move dropped!";
        return;
    }
    if (m_effectiveButton == Qt::RightButton) {
        if (OrvPaintView* canvas = DraftPaintManager::instance()->paintView()) {
            PickColor_Mask mask = 0;
            QPointF pos;
            pickTarget(event, mask, pos);
            auto remapped = remapMouseEvent(event, canvas);
            canvas->handleMouseMoveEvent(remapped.get(), mask, pos);
        }
    } else {
        postMouse(event, 2);
    }
    event->accept();
}

void OrvThumbPointerItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_filter.shouldIgnore(event)) {
        event->accept();
        return;
    }
    if (m_active && event->button() == m_pressedButton) {
        m_lastPos = event->position();
        finishMouseInteraction(event);
    }
    event->accept();
}

void OrvThumbPointerItem::mouseUngrabEvent() { forceFinishMouseInteraction(QStringLiteral("mouse ungrabbed")); }

void OrvThumbPointerItem::finishMouseInteraction(QMouseEvent* event)
{
    if (!m_active)
        return;
    m_active = false;
    qDebug().noquote() << logPrefix() << "mouseRelease — btn:" << Qt::MouseButtons(m_effectiveButton);
    if (m_effectiveButton == Qt::RightButton) {
        if (OrvPaintView* canvas = DraftPaintManager::instance()->paintView()) {
            PickColor_Mask mask = 0;
            QPointF pos;
            pickTarget(event, mask, pos);
            auto remapped = remapMouseEvent(event, canvas);
            canvas->handleMouseReleaseEvent(remapped.get(), mask, pos);
        }
        restorePickCursor();
    } else if (liveNode()) {
        postMouse(event, 1);
    }
    m_effectiveButton = m_pressedButton = Qt::NoButton;
}

void OrvThumbPointerItem::finishWith(const QPointF& pos)
{
    const QPointF scene = mapToScene(pos);
    const QPointF global = window() ? window()->mapToGlobal(scene) : scene;
    QMouseEvent release(QEvent::MouseButtonRelease, pos, scene, global, m_effectiveButton, Qt::NoButton,
                        Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    finishMouseInteraction(&release);
}

void OrvThumbPointerItem::forceFinishMouseInteraction(const QString& reason)
{
    if (!m_active)
        return;
    qWarning().noquote() << logPrefix() << "force mouse release — reason:" << reason
                         << "button:" << Qt::MouseButtons(m_effectiveButton) << "pos:" << m_lastPos;
    finishWith(m_lastPos);
    m_filter.reset();
}

void OrvThumbPointerItem::handleMouseRelease(int type, int button, float x, float y, float pressure)
{
    Q_UNUSED(pressure);
    if (type & int(QInputDevice::DeviceType::Stylus))
        m_filter.stylusDown = false;
    if (m_active && Qt::MouseButton(button) == m_pressedButton) {
        m_lastPos = QPointF(x, y);
        finishWith(m_lastPos);
    }
}

void OrvThumbPointerItem::touchEvent(QTouchEvent* event)
{
    if (!liveNode()) {
        event->ignore();
        return;
    }
    int action = -1;
    switch (event->type()) {
    case QEvent::TouchBegin: action = 0; break;
    case QEvent::TouchUpdate: action = 2; break;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: action = 1; break;
    default: break;
    }
    const auto& points = event->points();
    qsizetype count = points.size();
    if (count > OrvTouchEvent::kMaxPoints) {
        qWarning().noquote() << touchLogName() << "touch points truncated" << count << OrvTouchEvent::kMaxPoints;
        count = OrvTouchEvent::kMaxPoints;
    }
    if (action < 0) {
        event->ignore();
        return;
    }
    OrvTouchEvent record;
    record.action = action;
    record.fillSourceByQt(1);
    record.pointCount = int(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QEventPoint& p = points[i];
        OrvTouchPoint& out = record.points[i];
        out.x = float(p.position().x());
        out.y = float(p.position().y());
        out.pressure = p.pressure() > 0 ? float(p.pressure()) : 1.0f;
        out.toolType = 1;
        out.state = int(p.state());
    }
    postRecord(record);
    event->accept();
}

void OrvThumbPointerItem::hoverRecord(QHoverEvent* event, int action, bool withButton)
{
    OrvHoverEvent record;
    record.action = action;
    if (withButton)
        record.fillSourceByQt(int(event->button()));
    record.x = float(event->position().x());
    record.y = float(event->position().y());
    postRecord(record);
}

void OrvThumbPointerItem::hoverEnterEvent(QHoverEvent* event)
{
    QQuickItem::hoverEnterEvent(event);
    setHoverd(true);
    if (!m_active && pickMode())
        setPickColorCursor(true);
    hoverRecord(event, 7, true);
}

void OrvThumbPointerItem::hoverMoveEvent(QHoverEvent* event)
{
    QQuickItem::hoverMoveEvent(event);
    setHoverd(true);
    if (!m_active && pickMode())
        setPickColorCursor(true);
    hoverRecord(event, 8, false);
}

void OrvThumbPointerItem::hoverLeaveEvent(QHoverEvent* event)
{
    QQuickItem::hoverLeaveEvent(event);
    m_hoverd = false;
    emit hoverdChanged();
    unsetCursor();
    hoverRecord(event, 9, true);
}

void OrvThumbPointerItem::wheelEvent(QWheelEvent* event)
{
    OrvWheelEvent record;
    record.action = 10;
    record.fillSourceByQt(int(event->buttons()));
    record.delta = float(event->angleDelta().y());
    if (postRecord(record)) {
        event->accept();
        emit updateValue();
    }
}

} // namespace orv::app
