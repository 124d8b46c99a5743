#include "BrushStampRequest.h"

#include "BrushModel.pb.h"
#include "GLCapabilities.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr int kLastBlendType = 27;
constexpr int kLastTexBlendType = 14;
constexpr int kMaxEngineVer = 15;

// Key layout: bits 0..17 one switch each (in the order of keyOf), then the
// fields below; bits 40 and 41 widen the 40-bit layout for the two switches
// that change the program text without being in it.
enum KeyBit : int {
    kBlendType = 18, kTexBlendType = 23, kEngineVer = 28, kTexSampleCenter = 32, kUseTexColor, kMipLod0,
    kImageFormat = 35, kTiltOpened = 37, kPixelTex, kPixelTexTransmit, kVertexTransmit, kOutsideCircle
};

bool rgbToAlpha(const Brush& b) { return b.has_rgbtoalpha() && b.rgbtoalpha().value(); }

void addDefine(QString& text, bool on, const char* name)
{
    if (on)
        text += QStringLiteral("#define %1 1\n").arg(QLatin1String(name));
}

QString fragmentDefinesOf(const BrushVariantSwitches& s)
{
    QString t;
    addDefine(t, s.tiltOpened, "USE_TILT_ANGLE");
    addDefine(t, s.shaderBlend, "FBO_FETCH");
    t += s.imageFormat == 1   ? QStringLiteral("#define IMAGE2D_RGBA16F 1\n")
         : s.imageFormat == 2 ? QStringLiteral("#define IMAGE2D_RGBA8 1\n")
                              : QStringLiteral("#define IMAGE2D_SAMPLER 1\n");
    const struct {
        bool on;
        const char* name;
    } plain[] = {{s.smear, "TMB_BRU"},           {s.needReturn, "NEED_RETURN_BRU"},
                 {s.pixelCanvas, "PIXEL_CANV"},  {s.pixelTexture, "PIXEL_TEX"},
                 {s.useSelectionMask, "USE_SEL_MASK"}, {s.colorDither, "USE_COL_DITHER"},
                 {s.roundnessHori, "ROUNDNESS_HORI"}, {s.square, "IS_SQUARE"},
                 {s.hollowAlphaIndependent, "HOL_ALP_IND"}, {s.useShape, "USE_SHAPE"},
                 {s.shapeColor, "SHAPE_COLOR"},  {s.useShapeColor, "USE_SHAPE_COLOR"},
                 {s.rgbToAlpha, "RGB_TO_ALPHA"}, {s.needAntiAliasing, "NEED_AA"}};
    for (const auto& d : plain)
        addDefine(t, d.on, d.name);
    if (s.blendType > 0)
        t += QStringLiteral("#define BLEND_TYPE_GREATER_THAN_0 1\n");
    t += QStringLiteral("#define BLEND_TYPE%1 1\n").arg(s.blendType);
    addDefine(t, s.flowSmooth, "FLOW_SMOO");
    addDefine(t, s.useTexture, "USE_TEX");
    t += s.texBlendType < 0 ? QStringLiteral("#define TEX_BLEND_TYPE_1 1\n")
                            : QStringLiteral("#define TEX_BLEND_TYPE%1 1\n").arg(s.texBlendType);
    addDefine(t, s.useHollow, "USE_HOLLOW");
    addDefine(t, s.lineBelow17, "LINE_VER_BELOW_17");
    t += QStringLiteral("#define ENGINE_%1 1\n").arg(s.engineVer);
    addDefine(t, s.useTexColor, "USE_TEX_COLOR");
    addDefine(t, s.texSampleCenter, "TEX_SAMPLE_CENTER");
    addDefine(t, s.mipmapLevel0, "USE_MIP_MAP_LOD0");
    addDefine(t, s.calculateOutsideCircle, "CAL_OUTSIDE_CIRCLE");
    return t;
}

// The request's part of the vertex text; the program puts its own lines
// before it.
QString vertexDefinesOf(const BrushVariantSwitches& s)
{
    QString t;
    addDefine(t, s.colorDither, "USE_COL_DITHER");
    addDefine(t, s.engineVer == 0, "ENGINE_0");
    addDefine(t, s.vertexTransmit, "TRANSMIT");
    addDefine(t, s.mipmapLevel0, "USE_MIP_MAP_LOD0");
    addDefine(t, s.useShape, "USE_SHAPE");
    addDefine(t, s.smear, "TMB_BRU");
    return t;
}

uint64_t keyOf(const BrushVariantSwitches& s)
{
    const bool bits[] = {s.shaderBlend, s.smear, s.needReturn, s.pixelCanvas, s.useSelectionMask, s.colorDither,
                         s.lineBelow17, s.roundnessHori, s.square, s.hollowAlphaIndependent, s.useShape,
                         s.shapeColor, s.useShapeColor, s.rgbToAlpha, s.needAntiAliasing, s.flowSmooth,
                         s.useTexture, s.useHollow};
    uint64_t key = 0;
    for (size_t i = 0; i < std::size(bits); ++i)
        key |= uint64_t(bits[i]) << i;
    // Texture blend "none" keeps its historic value 30.
    const uint64_t texBlend = s.texBlendType < 0 ? 30 : uint64_t(s.texBlendType);
    key |= uint64_t(s.blendType) << kBlendType;
    key |= texBlend << kTexBlendType;
    key |= uint64_t(s.engineVer) << kEngineVer;
    key |= uint64_t(s.texSampleCenter) << kTexSampleCenter;
    key |= uint64_t(s.useTexColor) << kUseTexColor;
    key |= uint64_t(s.mipmapLevel0) << kMipLod0;
    key |= uint64_t(s.imageFormat) << kImageFormat;
    key |= uint64_t(s.tiltOpened) << kTiltOpened;
    key |= uint64_t(s.pixelTexture) << kPixelTex;
    key |= uint64_t(s.pixelTextureTransmit) << kPixelTexTransmit;
    key |= uint64_t(s.vertexTransmit) << kVertexTransmit;
    key |= uint64_t(s.calculateOutsideCircle) << kOutsideCircle;
    return key;
}
} // namespace

void fillBrushStampRequest(BrushStampRequest& r, const Brush& b)
{
    r.brush = &b;
    r.pixelTexture = !r.smear && r.pixelCanvas && r.strokeVersion > 37 && b.usetex() && b.brutexpingpu() &&
                     !b.usetexcolor();
    r.engineAbove0 = b.enginever() > 0;
    r.transmit = b.transmit();
    r.useShape = b.useshape();
}

BrushVariantSwitches brushVariantSwitches(const BrushStampRequest& r)
{
    static const Brush kEmpty;
    const Brush& b = r.brush ? *r.brush : kEmpty;
    BrushVariantSwitches s{};
    s.shaderBlend = r.shaderBlend;
    s.smear = r.smear;
    s.needReturn = r.needReturn;
    s.pixelCanvas = r.pixelCanvas;
    s.useSelectionMask = r.useSelectionMask;
    s.colorDither = r.colorDither;
    s.lineBelow17 = r.strokeVersion < 17;
    s.roundnessHori = b.roundnesshori();
    s.square = b.square();
    s.hollowAlphaIndependent = b.holalpind();
    s.useShape = b.useshape();
    s.shapeColor = b.shapecolor();
    s.useShapeColor = (b.useshape() && b.shapecolor()) ||
                      (!r.smear && (b.opencolorrand() || b.opencolorpres() || b.rgbassicolscal()));
    s.rgbToAlpha = rgbToAlpha(b);
    s.needAntiAliasing = !(b.square() || b.noaa() || r.pixelCanvas || r.noAntiAliasing);
    s.flowSmooth = b.brushflowsmooth();
    s.useTexture = b.usetex() && !b.brutexpingpu();
    s.useHollow = b.hollowval() > 0;
    // Values the shader does not know fall back to the plain modes.
    const int blend = b.stronglymix() > 0 ? int(b.blendtype()) : 0;
    s.blendType = blend >= 0 && blend <= kLastBlendType ? blend : 0;
    const int texBlend = r.strokeVersion < 11 ? -1 : int(b.texblendtype());
    s.texBlendType = texBlend >= 0 && texBlend <= kLastTexBlendType ? texBlend : -1;
    s.engineVer = std::clamp(int(b.enginever()), 0, kMaxEngineVer);
    s.texSampleCenter = b.texsampcenter();
    s.useTexColor = b.usetexcolor();
    s.mipmapLevel0 = r.mipmapLevel0;
    s.imageFormat = r.imageFormat == 1 || r.imageFormat == 2 ? r.imageFormat : 0;
    s.tiltOpened = b.tiltopened();
    s.pixelTexture = r.pixelTexture;
    s.pixelTextureTransmit = r.pixelTexture && r.transmit;
    s.vertexTransmit = r.transmit && (!r.pixelCanvas || r.pixelTexture);
    s.calculateOutsideCircle = r.calculateOutsideCircle;
    return s;
}

ShaderVariant brushShaderVariant(const BrushStampRequest& request)
{
    const BrushVariantSwitches s = brushVariantSwitches(request);
    ShaderVariant v;
    v.key = keyOf(s);
    v.fragmentDefines = fragmentDefinesOf(s);
    v.vertexDefines = vertexDefinesOf(s);
    return v;
}

bool brushNeedsShaderBlend(const Brush& b)
{
    return b.stronglymix() > 0 || (b.useshape() && b.shapecolor()) || b.opencolorrand() || b.opencolorpres() ||
           b.rgbassicolscal() || b.transmit();
}

BrushStampDecision decideBrushStamp(const Brush& b, const BrushStampContext& c, const GLCapabilities& caps)
{
    const bool fetch = caps.extFetch || caps.armFetch;
    const bool normalRule = fetch || (caps.loadStore && brushNeedsShaderBlend(b));
    BrushStampDecision d;
    if (!c.smear)
        d.shaderBlend = normalRule;
    else if (caps.can_use_interlock_ext)
        d.shaderBlend = true;
    else if (c.smearMode == 1)
        d.shaderBlend = fetch;
    else
        d.shaderBlend = normalRule || caps.loadStore;
    if (d.shaderBlend && caps.loadStore && !fetch)
        d.imageFormat = c.canvasHalfFloat ? 1 : 2;
    const bool tintedTexture = b.usetex() && b.usetexcolor() && !b.brutexpingpu();
    const bool colourEffects =
        (b.useshape() && b.shapecolor()) || b.opencolorrand() || b.opencolorpres() || b.rgbassicolscal();
    const bool plainTransmit = !c.pixelCanvas && b.transmit() && !(b.stronglymix() > 0 && b.blendtype() != 0) &&
                               !tintedTexture && !colourEffects;
    d.needReturn = b.eraser() || (!c.smear && (!d.shaderBlend || plainTransmit));
    return d;
}
