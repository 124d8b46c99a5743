#pragma once

// The perspective guide settings exchanged between the main program and the
// engine through beginAssistLine, setAssistLineParams and
// getAssistLineParams. Both sides compile this one declaration, so the field
// order and widths are part of the interface. A colour's own alpha byte is
// ignored on input; the alpha field beside it gives the alpha (0..1).

#include <cstdint>

struct AssistLineParams {
    int32_t type = 0; // PerspType: 0 one point, 1 two points, 2 three points, 3 isometric, 4 grid
    bool openAssist = false;
    int32_t twoPtChecked = 0;   // out only
    int32_t threePtChecked = 0; // out only
    float onePtAlpha = 0;
    uint32_t onePtColor = 0;
    float twoPt1Alpha = 0;
    uint32_t twoPt1Color = 0;
    float twoPt2Alpha = 0;
    uint32_t twoPt2Color = 0;
    float threePt1Alpha = 0;
    uint32_t threePt1Color = 0;
    float threePt2Alpha = 0;
    uint32_t threePt2Color = 0;
    float threePt3Alpha = 0;
    uint32_t threePt3Color = 0;
    int32_t isometricSizeUnit = 0; // 0 "px", 1 "cm", 2 "mm"
    float isometricSize = 0;
    float isometricAlpha = 0;
    uint32_t isometricColor = 0;
    float isometricThick = 0;
    int32_t gridSizeUnit = 0;
    float gridSize = 0;
    float gridAlpha = 0;
    uint32_t gridColor = 0;
    float gridThick = 0;
};
