#pragma once

#include "CanvasParams.h"

#include <QMatrix4x4>
#include <QOpenGLFunctions>

#include <array>
#include <cstdint>

class Brush;
class CorePaintContext;
class OrvCanvas;
class OrvPath;

// What the brush-canvas programs take from the wiggly copy being drawn.
struct LiveStrokeState {
    float textureOffsetX = 0.0f;
    float textureOffsetY = 0.0f;
    std::array<float, 4> colourJitter{0.0f, 0.0f, 0.0f, 0.0f};

    static LiveStrokeState ofPath(const OrvPath& path);
};

// Line types of the leaf strokes.
inline bool isLeafLine(int lineType) { return lineType == 4 || lineType == 5; }

// One draw of a layer with its stroke in progress (or with the finished
// stroke, for the merge) through the brush-canvas programs: "mTex" the
// layer, "mask" the stroke canvas, "aaTex" the stroke-mask canvas.
struct BrushCanvasDraw {
    const Brush* brush = nullptr;
    CorePaintContext* context = nullptr; // grain texture cache
    GLuint layerTexture = 0;
    const OrvCanvas* stroke = nullptr;
    const OrvCanvas* strokeMask = nullptr;
    float opacity = 1.0f;
    float strokeOpacity = 1.0f;
    uint32_t color = 0xFF000000u;
    bool eraser = false;
    int lineType = 0;
    const OrvCanvas* selection = nullptr;
    bool useSelection = false;
    int engineVersion = 38;
    bool pixelCanvas = false;
    bool secondary = false;
    const LiveStrokeState* state = nullptr;
    bool lockAlpha = false;
    bool maskEnabled = false;
    bool maskEditing = false;
    GLuint maskTexture = 0;
    // Merge: the program writes the new layer pixels ("blitType" 2).
    bool commit = false;
    bool toMaskLayer = false;
    // Leaf programs only: 2 writes the tinted stroke, 3 blends a blurred one.
    int leafMode = 1;
    QMatrix4x4 matrix;
    const float* vertices = nullptr;  // 18 floats
    const float* texcoords = nullptr; // 12 floats
};

// Draws into the bound framebuffer with the caller's blending; the layer
// and both stroke canvases sample nearest during the draw. False when the
// program could not be bound.
bool drawBrushCanvas(const BrushCanvasDraw& draw);

// Derived brush values the programs take (v: engine version).
bool brushTextureApplies(const Brush& brush, bool leaf, int engineVersion);
// The current merge program's looks are all off for this draw: normal
// blend, no brush texture, dual brush, hollow, repeat, border, water edge
// or mask layer. It then runs the program built without them.
bool mergeIsPlain(const BrushCanvasDraw& d);
// Premultiplied RGBA of the hollow colour with the given alpha.
std::array<float, 4> hollowColour(const Brush& brush, float alpha);
std::array<float, 2> textureOffset(const Brush& brush, const LiveStrokeState* state);
std::array<float, 2> textureRotation(const Brush& brush, int engineVersion);
std::array<float, 2> blendStrength(const Brush& brush);

// OrvCanvas::blendLayerWithStroke: the layer blend of the compositor with
// the stroke in progress laid over the layer first. `layer.source` is the
// layer canvas; the scratch, of the layer's size, receives the layer with
// the stroke. The stroke draw's layer texture, quad and commit switch are
// filled in by the call.
struct BlendLayerWithStrokeParams {
    BlendLayerParams layer;
    BrushCanvasDraw stroke;
    OrvCanvas* scratch = nullptr;
};
