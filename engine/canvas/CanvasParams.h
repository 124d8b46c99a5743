#pragma once

#include "OrvGeometry.h"

#include <QImage>
#include <QList>
#include <QOpenGLFunctions>
#include <QString>

class GLTexture;
class OrvCanvas;

// One step of a colour-space transform: a named lookup image, or (without
// name or image) the parameters' own defaults.
struct ColorTransformEntry {
    QString name;
    QImage image;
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
