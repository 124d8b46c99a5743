#pragma once

#include "OrvGeometry.h"

#include <QImage>
#include <QList>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QString>

class GLTexture;
class MirrorInfo;
class OrvCanvas;
class OrvPath;

// One step of a colour-space transform: a named lookup image; else a 3x3
// matrix (nine values, column-major, linear to linear) between the source's
// decoding curve and the inverse of the destination's, each curve seven
// values a, b, c, d, e, f, g of (a x + b)^g + e for x >= d, else c x + f;
// with neither, the parameters' own defaults (the identity).
struct ColorTransformEntry {
    QString name;
    QImage image;
    QList<float> matrix;
    QList<float> sourceCurve;
    QList<float> destinationCurve;
};
using ColorTransformList = QList<ColorTransformEntry>;

// A texture drawn through the view's image placement.
struct PlacedDraw {
    OrvRect* outRect = nullptr; // bounding box of the placed quad, grown by 1
    const GLTexture* texture = nullptr;
    float opacity = 1.0f;
    bool keep = false; // blend over the content instead of clearing first
    int blitType = 0;
    bool flipped = false;
    int viewportWidth = 0;
    int viewportHeight = 0;
    bool highQuality = false;
    const ColorTransformList* transforms = nullptr;
    bool nearest = false;
};

// A texture drawn with the caller's vertices (18 floats) and texture
// coordinates (12 floats) through the canvas matrix.
struct ArrayDraw {
    const GLTexture* texture = nullptr;
    float opacity = 1.0f;
    bool keep = false;
    int blitType = 0;
    const float* vertices = nullptr;
    const float* texcoords = nullptr;
    bool renderToMask = false;
    const OrvCanvas* lockAlpha = nullptr;
};

// A texture drawn onto a six-vertex quad (three floats a vertex).
struct QuadDraw {
    OrvRect* outRect = nullptr;
    const GLTexture* texture = nullptr;
    const float* quad = nullptr;
    float opacity = 1.0f;
    bool keep = false;
    int blitType = 0;
    bool flipped = false;
    int viewportWidth = 0;
    int viewportHeight = 0;
};

// The part of a canvas-sized texture inside a rectangle (y down).
struct RectDraw {
    const GLTexture* texture = nullptr;
    OrvRect rect;
    float opacity = 1.0f;
    bool keep = false;
    int blitType = 0;
    bool antiAliasing = false;
    bool erase = false;
    bool selection = false;
    const OrvCanvas* selectionMask = nullptr;
    bool renderRadius = false;
    float radiusFactor = 1.0f;
    float centerX = 0.0f; // canvas pixels, y down
    float centerY = 0.0f;
    bool renderToMask = false;
};

// A texture's alpha (or red channel) into a target canvas.
struct AlphaTextureDraw {
    GLuint texture = 0;
    bool singleChannel = false;
    OrvCanvas* target = nullptr;
    bool add = false;
    bool reverseColor = false;
    const float* vertices = nullptr; // 18 floats; null: the canvas quad
    bool flipped = false;
};

// One draw of a canvas into the bound framebuffer through the caller's
// matrix, six vertices (18 floats) and texture coordinates (12 floats).
struct WarpedDraw {
    const OrvCanvas* layerMask = nullptr;
    const OrvCanvas* editCanvas = nullptr;
    int editType = 0;
    float opacity = 1.0f;
    bool premultiplied = false; // premultiplied over, whatever the blend source
    int blitType = 0;
    QMatrix4x4 matrix;
    const float* vertices = nullptr;
    bool nearest = false; // nearest filtering, opacity times the light-table factor
    const float* texcoords = nullptr;
    int blendSource = 1; // 1 canvas blend mode, 2 the same with lock, else off at opacity 1
    bool lock = false;
    bool useBottomColor = false;
    uint32_t bottomColor = 0;
    float lightTableFactor = 1.0f;
    bool highQuality = false;
    const OrvCanvas* selection = nullptr;
    bool useSelection = false;
    bool reverseMask = false;
    bool grey = false;
    const ColorTransformList* transforms = nullptr;
    const OrvCanvas* lockAlpha = nullptr;
    // Drawn through a liquify displacement map: a deformed grid below
    // version 2, one lookup a pixel from version 2.
    const OrvCanvas* liquifyMap = nullptr;
    float liquifyPercent = 1.0f;
    int liquifyVersion = 4;
    float sharpening = 0.0f;
    bool liquifyCells = false; // grid cells grow with the canvas size
    bool liquifyOnlyLayerMask = false;
    bool singleLiquify = false; // grid maps: one lookup a pixel instead of the deformed grid
};

// The source and modes of OrvCanvas::blendOnto.
struct BlendOntoParams {
    const OrvCanvas* source = nullptr;
    OrvCanvas* scratch = nullptr; // receives the result where the destination cannot be read in place
    float sourceOpacity = 1.0f;
    float destinationOpacity = 1.0f;
    bool lockAlpha = false;
    int blendMode = 0;
    int creationVersion = 0;
    bool forceSecondGeneration = false;
};

// The arguments of OrvCanvas::drawLiquifyStroke; the receiving canvas is the
// target grid canvas.
struct LiquifyStrokeParams {
    OrvCanvas* source = nullptr; // the grid canvas the dabs read
    bool useSelMask = false;
    const OrvCanvas* selectionMask = nullptr;
    OrvPath* path = nullptr;
    int brushType = 2;
    float radius = 1.0f;
    float strength = 1.0f;
    bool liquifyFlag = false;
    int liquifyVersion = 4;
    bool render = true;
    const MirrorInfo* mirror = nullptr;
    int copyCount = 1;
    int lineVersion = 38;
};

// Where the compositor draws one region: its matrix and vertices (18
// floats) and the size they were made for.
struct BlendGeometry {
    QMatrix4x4 matrix;
    const float* vertices = nullptr;
    float width = 0.0f;
    float height = 0.0f;
};

// The layer-blend operation of the compositor.
struct BlendLayerParams {
    const OrvCanvas* mask = nullptr;
    const OrvCanvas* editCanvas = nullptr;
    int editType = 0;
    const OrvCanvas* source = nullptr;
    OrvCanvas* backdrop = nullptr; // receives the result where the destination cannot be read in place
    float sourceOpacity = 1.0f;
    BlendGeometry geometry;
    const float* texcoords = nullptr; // 12 floats
    float destinationOpacity = 1.0f;
    bool lockAlpha = false;
    int blendMode = 0;
    bool clipped = false;
    int creationVersion = 0;
    bool forceSecondGeneration = false;
    const OrvCanvas* lockAlphaCanvas = nullptr;
    // The source already holds the destination below it (a pass-through
    // group): its opacity and mask fade between the two instead of
    // laying it over the destination once more.
    bool passThrough = false;
};
