#include "paint/PressureTestPad.h"

#include "manager/CommonSettingManager.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace orv::app {

PressureTestPad::PressureTestPad(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(true);
}

QString PressureTestPad::deviceName(const QEventPoint& point)
{
    const QPointingDevice* device = point.device();
    if (!device)
        return QStringLiteral("Unknown");
    if (device->pointerType() == QPointingDevice::PointerType::Eraser)
        return QStringLiteral("Eraser");
    const QInputDevice::DeviceTypes type(device->type());
    if (type.testFlag(QInputDevice::DeviceType::Stylus))
        return QStringLiteral("Stylus");
    if (type.testFlag(QInputDevice::DeviceType::TouchScreen))
        return QStringLiteral("Touch");
    if (type.testFlag(QInputDevice::DeviceType::Mouse))
        return QStringLiteral("Mouse");
    return QStringLiteral("Unknown");
}

double PressureTestPad::curvedPressure(double raw)
{
    // The table the engine reads: entry i is the output for input i / 255;
    // between entries the curve is linear.
    const float* table = CommonSettingManager::instance()->pressValues();
    constexpr int last = CommonSettingManager::kPressTableSize - 1;
    const double x = std::clamp(std::isfinite(raw) ? raw : 0.0, 0.0, 1.0) * last;
    const int i = std::min(int(x), last - 1);
    const double t = x - i;
    return double(table[i]) * (1.0 - t) + double(table[i + 1]) * t;
}

void PressureTestPad::setPressure(int pressure)
{
    if (pressure == m_pressure)
        return;
    m_pressure = pressure;
    emit pressureChanged();
}

void PressureTestPad::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    emit pressedChanged();
}

void PressureTestPad::setDeviceType(const QString& name)
{
    if (name != m_deviceType) {
        m_deviceType = name;
        emit deviceTypeChanged();
    }
    const bool stylus = name == QLatin1String("Stylus") || name == QLatin1String("Eraser");
    if (stylus != m_isStylus) {
        m_isStylus = stylus;
        emit isStylusChanged();
    }
}

int PressureTestPad::mousePressure(const QMouseEvent* event) const
{
    if (!m_isStylus || event->points().isEmpty())
        return 100;
    return int(std::lround(curvedPressure(event->points().first().pressure()) * 100.0));
}

void PressureTestPad::logMouse(const char* phase, const QMouseEvent* event, int nextPressure) const
{
    const QEventPoint point = event->points().isEmpty() ? QEventPoint() : event->points().first();
    const QPointingDevice* device = point.device();
    QDebug line = qInfo().nospace();
    line << "[PressureTestPad] phase=" << QString::fromLatin1(phase) << " eventType=" << int(event->type())
         << " source=" << int(event->source()) << " deviceName=" << '"';
    line.noquote() << (device ? device->name() : QStringLiteral("<null>"));
    line.quote() << '"' << " deviceType=" << deviceName(point) << "("
                 << (device ? int(device->type()) : -1) << ")"
                 << " pointerType=" << (device ? int(device->pointerType()) : -1)
                 << " capabilities=" << (device ? int(device->capabilities()) : 0)
                 << " pointState=" << int(point.state()) << " rawPressure=" << point.pressure()
                 << " nextPressure=" << nextPressure << " previousPressure=" << m_pressure
                 << " internalDeviceType=" << m_deviceType << " pressed=" << m_pressed
                 << " button=" << int(event->button()) << " buttons=" << int(event->buttons())
                 << " position=" << point.position() << " timestamp=" << event->timestamp();
}

void PressureTestPad::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_filter.shouldIgnore(event)) {
        logMouse("ignored-compatibility", event, m_pressure);
        return;
    }
    setPressed(true);
    if (!event->points().isEmpty())
        setDeviceType(deviceName(event->points().first()));
    const int p = mousePressure(event);
    logMouse("press", event, p);
    setPressure(p);
}

void PressureTestPad::mouseMoveEvent(QMouseEvent* event)
{
    if (m_filter.shouldIgnore(event)) {
        logMouse("ignored-compatibility", event, m_pressure);
        event->accept();
        return;
    }
    if (!m_pressed) {
        event->ignore();
        return;
    }
    const QString oldType = m_deviceType;
    const int oldPressure = m_pressure;
    if (!event->points().isEmpty())
        setDeviceType(deviceName(event->points().first()));
    const int p = mousePressure(event);
    if (m_deviceType != oldType || std::abs(p - oldPressure) >= 20)
        logMouse("move-transition", event, p);
    setPressure(p);
    event->accept();
}

void PressureTestPad::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (m_filter.shouldIgnore(event)) {
        logMouse("ignored-compatibility", event, m_pressure);
        return;
    }
    logMouse("release", event, 0);
    setPressed(false);
    setPressure(0);
    setDeviceType(QString());
}

void PressureTestPad::hoverLeaveEvent(QHoverEvent* event)
{
    if (!m_pressed && m_pressure != 0)
        setPressure(0);
    QQuickItem::hoverLeaveEvent(event);
}

void PressureTestPad::touchEvent(QTouchEvent* event)
{
    if (event->points().isEmpty()) {
        event->ignore();
        return;
    }
    switch (event->type()) {
    case QEvent::TouchBegin:
        setPressed(true);
        setDeviceType(QStringLiteral("Touch"));
        Q_FALLTHROUGH();
    case QEvent::TouchUpdate: {
        const double raw = event->points().first().pressure();
        setPressure(int(std::lround((raw > 0 ? raw : 1.0) * 100.0)));
        event->accept();
        return;
    }
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        setPressed(false);
        setPressure(0);
        setDeviceType(QString());
        event->accept();
        return;
    default:
        event->ignore();
        return;
    }
}

} // namespace orv::app
