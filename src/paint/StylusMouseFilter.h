#pragma once

#include <QPointF>

#include <cstdint>

class QPointerEvent;

namespace orv::app {

// Drops the mouse events that only echo a pen stroke: a mouse event from a
// non-pen device that follows a pen event closely in time and place, up to
// and including the release that ends it. Every pointer item owns one and
// asks it before handling a mouse press, move or release.
class StylusMouseFilter {
public:
    // True: the caller accepts the event and does nothing more with it.
    bool shouldIgnore(QPointerEvent* event);
    void reset() { *this = StylusMouseFilter(); }

    bool stylusDown = false;
    bool stylusRecent = false;
    bool echoPressed = false;
    uint32_t lastStylusTime = 0; // low 32 bits of the event time, ms
    QPointF lastStylusPos;       // global position
    uint32_t lastStylusButton = 0; // Qt::MouseButton

    // An echo follows its pen event within this time and distance.
    static constexpr uint32_t kEchoWindowMs = 150;
    static constexpr double kEchoDistance = 12.0;
};

} // namespace orv::app
