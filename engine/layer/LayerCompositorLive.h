#pragma once

#include "CanvasLiveStroke.h"
#include "LayerBlendInfo.h"
#include "OrvGeometry.h"

#include <QMatrix4x4>

class Brush;
class OrvCanvas;

// The stroke in progress shown over its layer during composition.
struct LiveStrokeParams {
    const Brush* brush = nullptr;
    LayerBlendInfo layer;
    const OrvCanvas* stroke = nullptr;     // alpha: the stroke's coverage
    const OrvCanvas* strokeMask = nullptr; // dual brush or leaf fill
    float opacity = 1.0f;                  // the layer's
    float strokeOpacity = 1.0f;
    uint32_t color = 0xFF000000u;
    bool eraser = false;
    const float* vertices = nullptr;  // 18 floats, canvas pixels
    const float* texcoords = nullptr; // 12 floats
    int blendingType = 1; // 1 layer blend mode, 2 the same locked when clipped, else off at opacity 1
    bool clip = false;
    int lineType = 0;
    const OrvCanvas* selection = nullptr;
    bool useSelection = false;
    int engineVersion = 38;
    bool pixelCanvas = false;
    bool secondary = false; // the dual brush takes part
    const LiveStrokeState* state = nullptr;
};

// The finished stroke written into its layer.
struct StrokeMergeParams {
    const Brush* brush = nullptr;
    OrvCanvas* layer = nullptr;
    bool lockAlpha = false;
    OrvCanvas* stroke = nullptr;
    OrvCanvas* strokeMask = nullptr;
    OrvCanvas* scratch = nullptr; // layer-sized
    OrvRect rect;                 // canvas pixels, y down
    int lineType = 0;
    bool overMode = false; // the stroke-mask canvas holds finished colour to lay over the layer
    bool copyMode = false; // the stroke-mask canvas holds the layer's new pixels
    const OrvCanvas* selection = nullptr;
    bool useSelection = false;
    int engineVersion = 38;
    bool pixelCanvas = false;
    bool secondary = false;
    const LiveStrokeState* state = nullptr;
};

// The liquify displacement cache drawn as a mesh.
struct LiquifyPreviewParams {
    QMatrix4x4 matrix;
    const float* regionVertices = nullptr; // 18 floats, canvas pixels
    const float* texcoords = nullptr;
    const OrvCanvas* map = nullptr;
    float percent = 1.0f;
    bool cells = true; // cells grow with the map size
    int mapFormat = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
};
