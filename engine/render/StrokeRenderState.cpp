#include "StrokeRenderState.h"

#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "OrvPath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPiF = 3.14159265358979f;
constexpr float kDegToRad = kPiF / 180.0f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

CurveEnds curveEnds(float function)
{
    const float t = function + 1.0f;
    return {clamp01(0.5f - 0.5f * t), clamp01(0.5f + 0.5f * t)};
}

bool isPixelBrush(const Brush& b)
{
    return b.pixelpen() || b.id() == "NTPPFFzvQlqY73HMkg_Bog" || b.id() == "JmKE0HURSj-ZmoL58CjZkg";
}

void fillSizes(StrokeRenderState& s, const Brush& b)
{
    s.maxSize = b.width();
    if (!s.newEngine && !b.useshape())
        s.maxSize = b.width() * (1.0f + 0.2f * (1.0f - b.hardness()));
    s.minSize = s.percentPressure ? s.maxSize * b.smallwidthpercent() : std::min(b.maxwidth(), b.smallwidth());
    s.sizeJitter = b.dynamicwidth();
}

void fillFlowAndOpacity(StrokeRenderState& s, const Brush& b)
{
    s.flowCurve = curveEnds(b.flowpressfunc());
    s.widthCurve = curveEnds(b.widthpressfunc());
    s.maxFlow = b.brushflow();
    s.minFlow = s.percentPressure ? b.brushflow() * b.smallbrushflowpercent() : b.smallbrushflow();
    s.flowJitter = b.dynamicbrushflow();
    s.maxOpacity = b.alpha();
    s.minOpacity = s.newEngine ? b.smallalpha() : b.smallalpha() * b.alpha();
}

void fillShapeAndJitter(StrokeRenderState& s, const Brush& b)
{
    s.rotation = b.rotation() * kDegToRad;
    s.rotationJitter = b.dynamicrot() * kDegToRad;
    s.roundness = std::max(b.roundness(), 0.02f);
    s.roundnessJitter = b.roundnessdynamic();
    s.roundnessMin = std::max(b.roundnessmin(), 0.02f);
    s.spacing = s.args.minimumSpacingHalf ? std::max(b.spacing(), 0.5f) : b.spacing();
    s.spacingJitter = b.dynamicspa();
    s.newSpacingRule = b.newspacecaltype();
    s.pixelMode = isPixelBrush(b);
    s.pressureOn = b.supportpressure();
    s.transmit = b.transmit();
    s.textureOffsetOn = b.usetexoffset();
    s.textureRotation = b.texrotangle() * kDegToRad;
    s.depthFactor = 1.0f - b.depth2();
    s.depthJitter = b.dynamicdepth2();
    s.spread = b.spread();
    s.spreadBothAxes = b.spreadxy();
    s.spreadDistance = s.newEngine ? b.spreadval() * 0.5f : b.spreadval();
    s.spreadCount = std::max(1, int(b.spreadpoints()));
    s.spreadCountJitter = b.dynamicspreadpoints();
    s.colourJitterOn = b.opencolorrand();
    s.perDabColourJitter = b.allbrushrect();
    s.taperSize = b.tapersize();
    s.taperOpacity = b.taperopacity();
    s.flipX = b.shapedynamicflipx();
    s.flipY = b.shapedynamicflipy();
    s.useShape = b.useshape();
    s.useTexture = b.usetex() && !b.brutexpingpu();
    s.rotationMode = s.args.lineVersion > 15 ? int(b.shaperottype()) : (b.rotflowfinger() ? kRotPath : kRotFixed);
}

void fillTilt(StrokeRenderState& s, const Brush& b)
{
    s.tiltOn = b.tiltopened() && !s.args.fixedPressure;
    const float scale = s.args.path ? s.args.path->pathScale() : 1.0f;
    TiltState& t = s.tilt;
    t.activeAngle = std::clamp(b.tiltactiveangle(), 0.0f, 90.0f);
    t.sizeCap = std::min(10.0f, std::sqrt(std::max(s.spacing, 0.0f) / 0.01f)) * 500.0f * scale;
    t.wideningBase = 300.0f * scale;
    t.wideningFactor = std::sqrt(1.0f - t.activeAngle / 90.0f);
}

// Rotation about the centre (in GL rows) by degrees about the given axis.
QMatrix4x4 mirrorMatrix(float cx, float cy, float h, float angle, float sx, float sy)
{
    QMatrix4x4 m;
    m.translate(0, h);
    m.scale(1, -1);
    m.translate(cx, h - cy);
    m.rotate(angle, 0, 0, -1);
    m.scale(sx, sy);
    m.rotate(angle, 0, 0, 1);
    m.translate(-cx, -(h - cy));
    m.translate(0, h);
    m.scale(1, -1);
    return m;
}
} // namespace

void beginStrokeRenderState(StrokeRenderState& s, const StrokeArgs& args, bool mixRender)
{
    s = StrokeRenderState{};
    s.args = args;
    const Brush& b = *args.brush;
    s.mixRender = mixRender;
    s.colourMixing = args.brushType != kBruSmear;
    s.smallMix = args.brushType != kBruSmear && b.width() < 45 && args.mixFlag;
    if (s.smallMix)
        s.colourMixing = false;
    if (isLiquifyBrushType(args.brushType))
        return;
    s.brushVersion = b.ver();
    s.engineVersion = b.enginever();
    s.newEngine = s.engineVersion >= 1;
    s.percentPressure = b.pressusepercent() || (s.newEngine && args.lineVersion > 22);
    fillSizes(s, b);
    fillFlowAndOpacity(s, b);
    fillShapeAndJitter(s, b);
    s.pixelRoundingOffset = args.lineVersion > 27 ? 0.5f : 0.0f;
    s.textureFilter = int(b.shapefiltertype());
    fillTilt(s, b);
}

void setStrokeShapeRect(StrokeRenderState& s, int textureWidth, int textureHeight, const std::array<int, 4>& rect)
{
    s.shapeTextureWidth = textureWidth;
    s.shapeTextureHeight = textureHeight;
    s.shapeRectPresent = textureWidth > 0 && textureHeight > 0 && rect[2] > rect[0] && rect[3] > rect[1];
    s.shapeRect = s.shapeRectPresent ? rect : std::array<int, 4>{};
    s.ribbon = s.args.brush && s.args.brush->ribbon() && s.shapeRectPresent;
    if (!s.ribbon)
        return;
    // A ribbon follows the path; its fixed rotation keeps only the quarter turn.
    s.rotationMode = kRotPath;
    s.rotationJitter = 0.0f;
    float r = std::fmod(s.rotation, 2 * kPiF);
    if (r < 0)
        r += 2 * kPiF;
    s.ribbonQuadrant = r >= kPiF / 4 && r < 3 * kPiF / 4   ? 1
                       : r >= 3 * kPiF / 4 && r < 5 * kPiF / 4 ? 2
                       : r >= 5 * kPiF / 4 && r < 7 * kPiF / 4 ? 3
                                                            : 0;
    s.rotation = float(s.ribbonQuadrant) * kPiF / 2;
}

void updateTiltState(StrokeRenderState& s, float tiltDegrees)
{
    TiltState& t = s.tilt;
    const Brush& b = *s.args.brush;
    const float span = 90.0f - t.activeAngle;
    const float lean = span > 0 ? clamp01((tiltDegrees - t.activeAngle) / span) : 0.0f;
    t.width = lean;
    t.flow = lean * clamp01(b.tiltflow());
    t.gradient = lean * clamp01(b.tiltgradient());
    t.tilt = lean * kPiF / 2;
}

double tiltWidth(const StrokeRenderState& s, double size)
{
    const TiltState& t = s.tilt;
    const double widening = t.width * clamp01(s.args.brush->tiltwidth()) * t.wideningFactor *
                            std::min(double(t.wideningBase), 3.0 * size);
    return std::max(size, std::min(size + widening, double(t.sizeCap)));
}

float tiltMix(const StrokeRenderState& s, float value, float minimum)
{
    if (!s.tiltOn)
        return value;
    return minimum + (value - minimum) * (1.0f - s.tilt.flow);
}

StrokeMirrorSetup strokeMirrorSetup(const MirrorInfo* mirror, float h, const OrvPoint* grid)
{
    StrokeMirrorSetup m;
    if (!mirror)
        return m;
    m.type = mirror->mirrortype();
    switch (m.type) {
    case 1:
    case 2:
        m.copyCount = 2;
        break;
    case 3:
        m.copyCount = 4;
        break;
    case 4:
        m.copyCount = std::max(1, int(mirror->sectioncount()));
        break;
    case 5:
        m.copyCount = std::max(1, 2 * int(mirror->daturacount()));
        break;
    default:
        m.type = 0;
        m.copyCount = 1;
        break;
    }
    m.centerX = mirror->centerx();
    m.centerY = mirror->centery();
    if (grid) {
        m.centerX = m.centerX * grid->x + grid->pressure;
        m.centerY = m.centerY * grid->y + grid->pressure;
    }
    const float angle = mirror->angle();
    if (m.type >= 1 && m.type <= 3) {
        m.matrices[0] = mirrorMatrix(m.centerX, m.centerY, h, angle, 1, -1);
        m.matrices[1] = mirrorMatrix(m.centerX, m.centerY, h, angle, -1, 1);
    }
    if (m.type == 5)
        m.matrices[2] = mirrorMatrix(m.centerX, m.centerY, h, angle, -1, 1);
    return m;
}
