#pragma once

// The input records the program hands to a canvas view (besides the base
// OrvEvent), the tool ids the view routes them by, and the pointer velocity
// tracker of the input entry.

#include "OrvEvent.h"

#include <cstdint>

// Tools stored in the view as the current tool; 0 is the hand.
enum TOOL_ID : int32_t {
    TOOL_ID_Move = 0,
    TOOL_ID_Rot = 1,
    TOOL_ID_Brush = 2,
    TOOL_ID_Eraser = 3,
    TOOL_ID_Tumo = 4,
    TOOL_ID_Pot = 5,
    TOOL_ID_Pick_Color = 6,
    TOOL_ID_Filter = 7,
    TOOL_ID_Mirror = 8,
    TOOL_ID_Select = 9,
    TOOL_ID_Shape = 10,
    TOOL_ID_Liquefy = 11,
    TOOL_ID_Persp = 12,
    TOOL_ID_Leaf = 13,
    TOOL_ID_GradientFill = 14,
    TOOL_ID_Deform_Layer = 15,
    TOOL_ID_Scale = 16,
    TOOL_ID_Change_Canvas = 17,
    TOOL_ID_Change_Image = 18,
    TOOL_ID_Touch_Activate_Layer = 19,
    TOOL_ID_Text = 20,
};

// More values of OrvEvent::action.
constexpr int32_t ORV_ACTION_CANCEL = 3;

// Colour-pick modifier of a mouse event: 0 none, 2 reference-image board,
// 4 canvas thumbnail.
using PickColor_Mask = int32_t;

struct OrvTouchPoint {
    static constexpr int32_t kEraserEnd = 4; // toolType of the pen's eraser end
    float x = 0;
    float y = 0;
    float pressure = 0; // 0..1
    float reserved = 0; // always 0 from the host
    float speed = 0;    // pixels per second, filled by the engine for system moves
    float tilt = 0;     // degrees from upright
    float azimuth = 0;  // degrees
    float rotation = 0; // barrel rotation, degrees
    int32_t toolType = 0; // 1 finger, 2 pen, 3 mouse or other, 4 pen eraser end
    int32_t state = 0;    // Qt's point state: 1 pressed, 2 moved, 4 stationary, 8 released
};

// Press, move, release and cancel of mouse, pen and touch.
class ORV_ENGINE_EXPORT OrvTouchEvent : public OrvEvent {
public:
    static constexpr int kMaxPoints = 10;
    int32_t pointCount = 0;
    OrvTouchPoint points[kMaxPoints];
    PickColor_Mask pickMask = 0;
    int32_t pickX = 0;
    int32_t pickY = 0;
};

// Hover enter, move and leave, in view pixels.
class ORV_ENGINE_EXPORT OrvHoverEvent : public OrvEvent {
public:
    float x = 0;
    float y = 0;
};

// Wheel angle delta in eighths of a degree: 120 per notch, positive away
// from the user.
class ORV_ENGINE_EXPORT OrvWheelEvent : public OrvEvent {
public:
    float delta = 0;
};
