#include "BlendShaders.h"

#include <algorithm>
#include <cmath>

namespace {

bool fetchAvailable() { return Shader::framebufferFetchAvailable(); }
} // namespace

BlendShader::BlendShader(int mode) : QuadShader(6), m_mode(mode)
{
    initFromFiles(blitVertexFile(), blendShaderFragmentFile(mode), fetchAvailable());
}

void BlendShader::locateUniforms()
{
    static const char* const names[UniformCount] = {
        "aaTex",        "canvasTex",     "srcLayerTex",   "dstLayerTex",     "selMask",         "layerMask",
        "color",        "hollowCol",     "brushOpacity",  "mergeType",       "srcLockAlpha",    "dstLockAlpha",
        "srcLayerOpacity", "dstLayerOpacity", "useAaTex", "isHollow",        "eraser",          "openColorRand",
        "useShapeColor", "useBrushOpa",  "useSelMask",    "bruBlendType",    "useLayerMask",    "drawMaskLayer"};
    QuadShader::locateUniforms();
    locateAll(names, UniformCount, m_loc);
}

BlendLayerVariant blendLayerVariant(int mode, bool passThrough, bool plain)
{
    const int clamped = std::clamp(mode, 0, kPassThroughMode);
    BlendLayerVariant v{uint64_t(clamped + (passThrough ? 32 : 0) + (plain ? 64 : 0)),
                        QStringLiteral("#define BLEND_%1 1\n").arg(clamped)};
    if (passThrough)
        v.fragmentDefines += QStringLiteral("#define BLEND_THROUGH 1\n");
    if (plain)
        v.fragmentDefines += QStringLiteral("#define PLAIN_LAYER 1\n");
    return v;
}

BlendV2Layer::BlendV2Layer(const BlendLayerRequest& request) : QuadShader(5), m_request(request)
{
    // Reading the destination from the framebuffer, not as a texture bound
    // while it is drawn: a software renderer ends its pass at every draw
    // that samples its own target.
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/blends/blendlayer.fsh"), fetchAvailable());
}

bool BlendV2Layer::bindWithDefaults()
{
    if (!bind())
        return false;
    setEditTexType(0);
    setToLayerMask(false);
    setLockAlpha(false);
    return true;
}

void BlendV2Layer::locateUniforms()
{
    static const char* const names[UniformCount] = {
        "srcLayerTex",  "dstLayerTex", "layerMaskTex", "editTex",     "lockAlphaTex", "srcLayerOpacity", "dstLayerOpacity",
        "dstLockAlpha", "canvSiz",     "useLayerMask", "editTexType", "toLayerMask",  "lockAlpha"};
    QuadShader::locateUniforms();
    locateAll(names, UniformCount, m_loc);
}

QPointF strokeTexOffset(const StrokeTexOffsetParams& p)
{
    if (p.fixedTexture || p.version <= 30)
        return {0, 0};
    if (p.count > 0)
        return {p.scale * p.offsetX + p.base, p.scale * p.offsetY + p.base};
    return p.useOffset ? QPointF(p.offsetX, p.offsetY) : QPointF(0, 0);
}

QPointF rotationSinCos(float degrees)
{
    const double a = double(degrees) * M_PI / 180.0;
    return {std::sin(a), std::cos(a)};
}

void StrokeBlendShader::locateUniforms()
{
    static const char* const names[UniformCount] = {
        "aaTex",       "canvasTex",    "srcLayerTex",     "dstLayerTex",     "selMask",   "texTex",     "layerMask",
        "color",       "hollowCol",    "srcLockAlpha",    "dstLockAlpha",    "srcLayerOpacity", "dstLayerOpacity",
        "eraser",      "useSelMask",   "bruBlendType",    "blendMode",       "canvSiz",   "blendStren", "useTex",
        "useTexCol",   "texBlendType", "texWidth",        "texScale",        "contrast",  "depth",      "reverseTex",
        "pThrough",    "texOffset",    "rotRad",          "useLayerMask",    "drawMaskLayer"};
    QuadShader::locateUniforms();
    locateAll(names, UniformCount, m_loc);
}

void StrokeBlendShader::setBruBlendType(int blendType, int dualMode)
{
    setUniform3i(m_loc[BruBlendType], blendType, dualMode, bruBlendTypeSwitch(dualMode));
}

void StrokeBlendShader::setTextureGroup(const StrokeTextureParams& p)
{
    if (!p.useTexture || !p.texture) {
        setUniform1i(m_loc[UseTex], 0);
        return;
    }
    setUniform1i(m_loc[UseTex], 1);
    bindSampler(m_loc[TexTex], 5, p.texture);
    setUniform2f(m_loc[ReverseTex], p.reverse ? 1.0f : 0.0f, p.reverseSecond ? 1.0f : 0.0f);
    setUniform1i(m_loc[TexBlendType], p.texBlendType);
    setUniform2f(m_loc[TexWidth], p.texWidth, p.texHeight);
    setUniform1f(m_loc[TexScale], p.texScale);
    setUniform1f(m_loc[Contrast], p.contrast);
    setUniform2f(m_loc[Depth], p.depth, p.depthSecond);
    setUniform2f(m_loc[UseTexCol], p.useTexColor && p.useTexColorSecond ? 1.0f : 0.0f, p.useTexColor ? 1.0f : 0.0f);
}

void StrokeBlendShader::setRotRad(float degrees)
{
    const QPointF sc = rotationSinCos(degrees);
    setUniform2f(m_loc[RotRad], float(sc.x()), float(sc.y()));
}

BlendShader2::BlendShader2()
{
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/blends/blend.fsh"), fetchAvailable());
}

void BlendShader2::locateUniforms()
{
    static const char* const names[UniformCount] = {
        "hollowCol1", "brushOpacity", "isHollow", "useAaTex",    "useShapeColor", "useBrushOpa",
        "lineVer",    "borderType",   "transmit", "useBorder",   "borderWs",      "renderCount",
        "wcBorder",   "wcHard",       "dualBru",  "dualTransmit", "calBorderF"};
    StrokeBlendShader::locateUniforms();
    locateAll(names, UniformCount, m_loc);
}

void BlendShader2::setBorder(bool use, float width, float strength, int type)
{
    setUniform1i(m_loc[UseBorder], use ? 1 : 0);
    setUniform2f(m_loc[BorderWs], width, strength);
    setUniform1i(m_loc[BorderType], type);
}

void BlendShader2::setWaterColorEdge(bool on, float a, float b, float c)
{
    setUniform1i(m_loc[WcBorder], on ? 1 : 0);
    setUniform3f(m_loc[WcHard], a, b, c);
}

BlendSIShader::BlendSIShader()
{
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/blends/blend_sl.fsh"), fetchAvailable());
}

void BlendSIShader::locateUniforms()
{
    static const char* const names[UniformCount] = {"brushOpacity", "slParams", "colorRand", "colorHSVRand"};
    StrokeBlendShader::locateUniforms();
    locateAll(names, UniformCount, m_loc);
}

void BlendSIShader::setColorRand(bool on, float h, float s, float v, float c)
{
    if (on)
        setUniform4f(m_loc[ColorRand], h, s, v, c);
    else
        setUniform4f(m_loc[ColorRand], 0, 0, 0, 0);
}

