#pragma once

// Base of the input events that the program hands to the engine's views.
// Shared by both sides, so an event built by the program is read by the
// engine as it is.

#include "OrvEngineGlobal.h"

#include <cstdint>

// Where an event comes from; every value below 100 is input from the program.
enum EVENT_SOURCE : int32_t {
    EVENT_SOURCE_NONE = 0,   // no button (hover)
    EVENT_SOURCE_LEFT = 1,   // left mouse button, or touch
    EVENT_SOURCE_RIGHT = 2,  // right mouse button
    EVENT_SOURCE_MIDDLE = 3, // middle mouse button
    EVENT_SOURCE_ENGINE = 101, // made by the engine itself
};

// Values of OrvEvent::action.
enum ORV_EVENT_ACTION : int32_t {
    ORV_ACTION_PRESS = 0,
    ORV_ACTION_RELEASE = 1,
    ORV_ACTION_MOVE = 2,
    ORV_ACTION_HOVER_ENTER = 7,
    ORV_ACTION_HOVER_MOVE = 8,
    ORV_ACTION_HOVER_LEAVE = 9,
    ORV_ACTION_WHEEL = 10,
};

class ORV_ENGINE_EXPORT OrvEvent {
public:
    OrvEvent();
    OrvEvent(const OrvEvent& other);
    OrvEvent& operator=(const OrvEvent& other);
    virtual ~OrvEvent();

    // Source from Qt mouse-button bits: left, else right, else middle, else none.
    void fillSourceByQt(int buttons);
    // True for input from the program (source below 100).
    bool isFromSystem() const;

    int32_t action = 0;
    EVENT_SOURCE source = EVENT_SOURCE_NONE;
    // Milliseconds since the epoch at which the view accepted the event; 0 until then.
    int64_t eventTimeMs = 0;
    // Milliseconds on the host's input clock at which the input happened (the
    // window system's event time); 0 when the host does not know it. Input
    // that waited in a busy host arrives at once but keeps its pace here.
    int64_t inputTimeMs = 0;
};
