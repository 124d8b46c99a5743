#pragma once

#include "OrvRender.h"

#include <QPointF>

#include <cstdint>

class OrvEvent;

// One pointer, hover or wheel input of the canvas thumbnail, in node pixels,
// as the node reads it from the host's event records.
// Actions: 0 press, 1 release, 2 move, 3 cancel, 7 hover enter, 8 hover
// move, 9 hover leave, 10 wheel.
struct OrvThumbInput {
    int action = 0;
    int pointCount = 0;
    QPointF points[2]; // the first two pointers; a hover's position in points[0]
    float wheelDelta = 0.0f; // eighths of a degree, 120 a notch, positive away from the user
};

class OrvEvent;
// The hover, wheel or touch event as the thumbnail-like nodes read it;
// false for any other event.
bool toThumbInput(const OrvEvent* event, OrvThumbInput& in);

// What the host calls on the canvas thumbnail node, after the slots of
// OrvRender, in this order.
class OrvCanvasThumbRender : public OrvRender {
public:
    virtual void setNoColor(bool noColor) = 0;
    virtual bool horiFlip() = 0;
    virtual void setBgColor(uint32_t argb) = 0;
    // The host keeps the record.
    virtual void handleEvent(OrvEvent* event) = 0;
    virtual float getScale() = 0;
    virtual void setScale(float scale) = 0;
    virtual float getRotate() = 0;
    virtual void setRotate(int degrees) = 0;
    virtual void fitView(int mode) = 0;
};
