#pragma once

// What one call of the stroke renderer knows: its arguments and the values
// derived once from the brush. Rebuilt at every call; only the path carries
// progress between calls.

#include "OrvGeometry.h"

#include <QMatrix4x4>
#include <algorithm>
#include <array>
#include <functional>

class Brush;
class MirrorInfo;
class OrvCanvas;
class OrvPath;

// Brush types of a stroke record.
enum StrokeBrushType { kBruNormal = 0, kBruSmear = 1, kBruLiquidFirst = 2, kBruLiquidLast = 7 };

inline bool isLiquifyBrushType(int type) { return type >= kBruLiquidFirst && type <= kBruLiquidLast; }

// The arguments of OrvCanvas::drawStroke.
struct StrokeArgs {
    OrvCanvas* sourceCanvas = nullptr;
    OrvPath* path = nullptr;
    const Brush* brush = nullptr;
    float sizeScale = 1.0f;
    bool renderDabs = true;
    bool pixelCanvas = false;
    int liquifyVersion = 0;
    int lineVersion = 38;
    int endCount = -1;
    const MirrorInfo* mirror = nullptr;
    int brushType = kBruNormal;
    bool mixFlag = false;
    bool listenerFlag = false;
    bool wigglyMode = false;
    bool fixedPressure = false;
    bool useSelMask = false;
    const OrvCanvas* selectionMask = nullptr;
    bool liquifyFlag = false;
    bool minimumSpacingHalf = false;
};

// Optional callbacks of one drawStroke call; empty ones are skipped.
struct StrokeCallbacks {
    std::function<void(double size)> onStrokeSize;
    std::function<void(const OrvRect& rect, const Brush* brush, bool fixedPressure, bool listenerFlag,
                       bool mainState, OrvCanvas* source, OrvCanvas* canvas)>
        onDabsRendered;
    std::function<void(float x, float y, const void* shapeTexture, double angle)> onStrokeEnd;
};

// Mirror copies of a stroke: type, count, centre and the matrices of the
// reflecting types.
struct StrokeMirrorSetup {
    int type = 0;
    int copyCount = 1;
    float centerX = 0.0f;
    float centerY = 0.0f;
    std::array<QMatrix4x4, 3> matrices;
};

// Linear response of a pressure curve: value at pressure 0 and at 1.
struct CurveEnds {
    float low = 0.0f;
    float high = 1.0f;
};

// Pen tilt of the current point and what it does to the dabs. The first four
// values are fixed per call; the per-dab factors follow the point.
struct TiltState {
    float activeAngle = 0.0f;   // degrees, 0..90
    float sizeCap = 0.0f;       // pixels
    float wideningBase = 0.0f;  // pixels
    float wideningFactor = 1.0f;
    float width = 0.0f;    // how far the pen leans past the active angle, 0..1
    float flow = 0.0f;     // share of flow and opacity taken away
    float gradient = 0.0f; // tilt gradient of the shader
    float tilt = 0.0f;     // lean angle past the active angle, radians
};

struct StrokeRenderState {
    StrokeArgs args;
    bool mixRender = false;
    bool colourMixing = false;
    bool smallMix = false;
    int brushVersion = 0;
    int engineVersion = 0;
    bool newEngine = false;
    bool percentPressure = false;
    CurveEnds flowCurve;
    CurveEnds widthCurve;
    float maxFlow = 1.0f;
    float minFlow = 0.0f;
    float flowJitter = 0.0f;
    float maxOpacity = 1.0f;
    float minOpacity = 0.0f;
    float maxSize = 1.0f;
    float minSize = 0.0f;
    float sizeJitter = 0.0f;
    float rotation = 0.0f;
    float rotationJitter = 0.0f;
    float roundness = 1.0f;
    float roundnessJitter = 0.0f;
    float roundnessMin = 0.02f;
    float spacing = 0.1f;
    float spacingJitter = 0.0f;
    bool newSpacingRule = false;
    bool pixelMode = false;
    bool pressureOn = true;
    bool transmit = false;
    bool textureOffsetOn = false;
    float textureRotation = 0.0f;
    float depthFactor = 1.0f;
    float depthJitter = 0.0f;
    bool spread = false;
    bool spreadBothAxes = false;
    float spreadDistance = 0.0f;
    int spreadCount = 1;
    float spreadCountJitter = 0.0f;
    bool colourJitterOn = false;
    bool perDabColourJitter = false;
    float taperSize = 0.0f;
    float taperOpacity = 0.0f;
    bool flipX = false;
    bool flipY = false;
    int firstIndex = 0;
    int pointCount = 0;
    double step = 1.0;
    int shapeTextureId = -1;
    int textureId = -1;
    int textureWidth = 512;
    int textureHeight = 512;
    bool useShape = false;
    bool useTexture = false;
    int rotationMode = 0;
    bool presetAngle = false;
    double lastSize = -1.0;
    float pixelRoundingOffset = 0.0f;
    StrokeMirrorSetup mirror;
    double dabSize = 0.0;
    int dabCount = 0;
    // Shape texture size and the texels with alpha (left, top, right, bottom).
    int shapeTextureWidth = 0;
    int shapeTextureHeight = 0;
    bool shapeRectPresent = false;
    std::array<int, 4> shapeRect{};
    int textureFilter = 0;
    bool ribbon = false;
    int ribbonQuadrant = 0;
    bool tiltOn = false;
    TiltState tilt;
    int batchStart = 0; // first point index of the current batch
    const void* shapeTexture = nullptr; // the loaded shape texture record, for onStrokeEnd
};

// The larger side of the shape texture, -1 without a shape rect.
inline int shapeLargerSide(const StrokeRenderState& s)
{
    return s.shapeRectPresent ? std::max(s.shapeTextureWidth, s.shapeTextureHeight) : -1;
}

// Sets the shape texture's size and content rect; an empty rect means none.
// Ribbon brushes need the rect and take their rotation from it.
void setStrokeShapeRect(StrokeRenderState& state, int textureWidth, int textureHeight, const std::array<int, 4>& rect);

// The tilt factors of a point whose pen leans tiltDegrees from upright.
void updateTiltState(StrokeRenderState& state, float tiltDegrees);
// A dab size widened by the pen's lean, within the tilt size cap.
double tiltWidth(const StrokeRenderState& state, double size);
// A flow or opacity moved toward its minimum by the pen's lean.
float tiltMix(const StrokeRenderState& state, float value, float minimum);

// Rotation modes of shapeRotType.
enum StrokeRotationMode {
    kRotFixed = 0,
    kRotPath = 1,
    kRotStart = 2,
    kRotPressure = 3,
    kRotPen = 4,
    kRotPenOrientation = 5
};

// Fills the argument copy and every brush-derived value. For liquify types
// only the arguments and mixing flags are set.
void beginStrokeRenderState(StrokeRenderState& state, const StrokeArgs& args, bool mixRender);

// The matrices and copy count of a stroke's mirror settings; canvasHeight is
// the texture height. Liquify centres are mapped by the grid (scale x, y,
// margin) first.
StrokeMirrorSetup strokeMirrorSetup(const MirrorInfo* mirror, float canvasHeight, const OrvPoint* liquifyGrid);
