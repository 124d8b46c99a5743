#include "paint/StylusMouseFilter.h"

#include <QEvent>
#include <QEventPoint>
#include <QLineF>
#include <QPointerEvent>
#include <QPointingDevice>

namespace orv::app {

namespace {

bool isStylusDevice(const QPointingDevice* device)
{
    return device && (int(device->type()) & int(QInputDevice::DeviceType::Stylus)) != 0;
}

QPointF globalPos(const QPointerEvent* event)
{
    return event->points().isEmpty() ? QPointF() : event->points().first().globalPosition();
}

uint32_t buttonOf(const QPointerEvent* event)
{
    return event->isSinglePointEvent() ? uint32_t(static_cast<const QSinglePointEvent*>(event)->button()) : 0u;
}

uint32_t buttonsOf(const QPointerEvent* event)
{
    return event->isSinglePointEvent() ? uint32_t(static_cast<const QSinglePointEvent*>(event)->buttons().toInt())
                                       : 0u;
}

bool isPress(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

} // namespace

bool StylusMouseFilter::shouldIgnore(QPointerEvent* event)
{
    if (!event)
        return false;
    const uint32_t time = uint32_t(event->timestamp());
    const uint32_t button = buttonOf(event);

    if (isStylusDevice(event->pointingDevice())) {
        lastStylusTime = time;
        lastStylusPos = globalPos(event);
        if (isPress(event)) {
            stylusDown = true;
            stylusRecent = true;
            lastStylusButton = button;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            stylusDown = false;
            stylusRecent = true;
            if (button != 0)
                lastStylusButton = button;
        } else if (event->type() == QEvent::MouseMove) {
            if (stylusDown || buttonsOf(event) != 0) {
                stylusDown = true;
                stylusRecent = true;
            }
        }
        return false;
    }

    if (stylusDown)
        return true;
    if (!stylusRecent)
        return false;
    if (echoPressed) {
        if (event->type() == QEvent::MouseButtonRelease)
            reset();
        return true;
    }

    // Unsigned on purpose: a time before the pen's wraps to a huge gap.
    const uint32_t dt = time - lastStylusTime;
    const double distance = QLineF(lastStylusPos, globalPos(event)).length();
    if (dt > kEchoWindowMs || distance > kEchoDistance) {
        reset();
        return false;
    }
    if (lastStylusButton != 0 && button != 0 && button != lastStylusButton && !(buttonsOf(event) & lastStylusButton)) {
        reset();
        return false;
    }
    if (isPress(event))
        echoPressed = true;
    else if (event->type() == QEvent::MouseButtonRelease)
        reset();
    return true;
}

} // namespace orv::app
