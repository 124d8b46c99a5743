#pragma once

#include "StrokeRenderState.h"

#include <vector>

class Brush;
class MirrorInfo;
class OrvCanvas;
class OrvPath;

// Line types whose outline is filled as a leaf.
enum SalixLeafType { kSalixLeaf = 4, kSalixLeafSolid = 5 };

// The arguments of OrvCanvas::drawMirroredStroke; the receiving canvas is
// the fill target.
struct SalixLeafParams {
    int lineType = kSalixLeaf; // 5 solid fill, anything else even-odd fill
    const Brush* brush = nullptr;
    OrvPath* path = nullptr;
    const Brush* strokeBrush = nullptr;
    OrvCanvas* outlineCanvas = nullptr;
    bool closed = false;
    int lineVersion = 38;
    bool fill = true; // also the render switch of the outline
    float outlineSizeScale = 1.0f;
    const MirrorInfo* mirror = nullptr;
    bool pixelCanvas = false;
};

// Per-copy fill strips of one call: each alternates a path point with the
// copy's first point, three floats a vertex.
struct SalixLeafStrips {
    std::vector<std::vector<float>> copies;
    int vertexCount = 0; // per copy
};

// Whether copy c of a leaf is drawn mirrored, by line version and mirror.
bool salixCopyMirrored(int copy, int lineVersion, const MirrorInfo* mirror);
