#include "LiquifyShaders.h"

#include <cmath>

namespace {
const char* const kLiquifyUniforms[LiquifyShaderBase::UniformCount] = {
    "radius", "canvSize", "useSelMask", "streng", "ver", "ccc", "texOffs", "percent", "type", "liqTexS", "texOff",
    "botColor", "useBotColor", "opacity", "reverseMask", "srcImgSize", "useLayerMask", "onlyLayerMask", "sharping",
    "gridCount", "renderRt", "smSize"};
const QString kOld = QStringLiteral("#define OLD_LIQUEFY 1\n");
} // namespace

LiquifyShaderBase::LiquifyShaderBase(std::vector<SamplerUnit> samplers, int releaseUnits)
    : m_samplers(std::move(samplers))
    , m_releaseUnits(releaseUnits)
{
}

void LiquifyShaderBase::locateUniforms()
{
    locateAll(kLiquifyUniforms, UniformCount, m_loc);
    m_samplerLoc.clear();
    for (const SamplerUnit& s : m_samplers)
        m_samplerLoc.push_back(uniformLocation(s.name));
}

void LiquifyShaderBase::setTexture(const char* sampler, GLuint texture)
{
    for (size_t i = 0; i < m_samplers.size(); ++i)
        if (qstrcmp(m_samplers[i].name, sampler) == 0 && i < m_samplerLoc.size())
            bindSampler(m_samplerLoc[i], m_samplers[i].unit, texture);
}

void LiquifyShaderBase::release()
{
    if (isValidInCurrentContext()) {
        for (int location : m_attr)
            disableAttrib(location);
        unbindTextureUnits(m_releaseUnits);
    }
    Shader::release();
}

LiquidShader::LiquidShader(bool oldLiquefy)
    : LiquifyShaderBase({{"uvTex", 0}, {"selMask", 1}}, 2)
    , m_old(oldLiquefy)
{
    initFromFiles(QStringLiteral("shaders/liquid.vsh"), QStringLiteral("shaders/liquid.fsh"), false);
}

QString LiquidShader::fragmentDefines() const { return m_old ? kOld : QString(); }

void LiquidShader::locateUniforms()
{
    LiquifyShaderBase::locateUniforms();
    m_attr[0] = attribLocation("inOriCent");
    m_attr[1] = attribLocation("inCent");
    m_attr[2] = attribLocation("inBrushType");
}

void LiquidShader::setInOriCent(const float* data, int n) { bindAttribute(m_attr[0], 1, 2, data, n, false); }
void LiquidShader::setInCent(const float* data, int n) { bindAttribute(m_attr[1], 2, 2, data, n, false); }
void LiquidShader::setInBrushType(const float* data, int n) { bindAttribute(m_attr[2], 3, 1, data, n, false); }

TexUvShader::TexUvShader() : LiquifyShaderBase({{"uvTex", 0}}, 1)
{
    initFromFiles(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/texuv.fsh"), false);
}

void TexUvShader::locateUniforms()
{
    LiquifyShaderBase::locateUniforms();
    m_attr[0] = attribLocation("inTexcoord");
}

void TexUvShader::setInTexcoord(const float* data, int n) { bindAttribute(m_attr[0], 1, 2, data, n, true); }

LiquidBlitShader2::LiquidBlitShader2(bool oldLiquefy, bool sharpening)
    : LiquifyShaderBase({{"srcImage", 0}, {"selMask", 1}, {"liqUvTex", 2}, {"layerMaskTex", 3}}, 4)
    , m_old(oldLiquefy)
    , m_sharpening(sharpening)
{
    initFromFiles(QStringLiteral("shaders/blitliV2.vsh"), QStringLiteral("shaders/blitliV2.fsh"), false);
}

QString LiquidBlitShader2::fragmentDefines() const
{
    return (m_old ? kOld : QString()) + (m_sharpening ? QStringLiteral("#define SHARPING_LIQUEFY 1\n") : QString());
}

void LiquidBlitShader2::locateUniforms()
{
    LiquifyShaderBase::locateUniforms();
    m_attr[0] = attribLocation("inTexcoord");
}

void LiquidBlitShader2::setInTexcoord(const float* data, int n) { bindAttribute(m_attr[0], 1, 2, data, n, false); }

LiquidBlitShader::LiquidBlitShader()
    : LiquifyShaderBase({{"srcImage", 0}, {"selMask", 1}, {"layerMask", 2}, {"coordTex", 3}}, 4)
{
    initFromFiles(QStringLiteral("shaders/blitli.vsh"), QStringLiteral("shaders/blitli.fsh"), false);
}

LiquidBlitSingleShader::LiquidBlitSingleShader()
    : LiquifyShaderBase({{"srcImage", 0}, {"selMask", 1}, {"liqUvTex", 2}, {"layerMask", 3}}, 4)
{
    initFromFiles(QStringLiteral("shaders/blitlisg.vsh"), QStringLiteral("shaders/blitlisg.fsh"), false);
}

LiquifyGrid liquifyGrid(int canvasWidth, int canvasHeight, bool adaptive, float quadWidth, float quadHeight)
{
    LiquifyGrid g;
    const double cells = double(canvasWidth / 5) * double(canvasHeight / 5) / 40000.0;
    if (adaptive && cells > 1) {
        g.cellSize = int(std::lround(5 * std::sqrt(cells)));
        g.smSize = int(std::lround(4 / cells + 1));
    }
    g.columns = int(std::ceil(std::fabs(quadWidth) / g.cellSize));
    g.rows = int(std::ceil(std::fabs(quadHeight) / g.cellSize));
    return g;
}
