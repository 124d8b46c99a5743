#include "BlitShader.h"

namespace {
const char* const kBlitUniforms[BlitShader::UniformCount] = {
    "srcImage", "selMask", "colSpaTex", "layerMask", "editTex", "lockAlphaTex", "opacity", "blitType",
    "botColor", "useBotColor", "srcImgSize", "maskImgSize", "centerPt", "renderRadius", "reverseMask",
    "oneZero", "offs", "caa", "cbb", "srcR8", "render2LayerMask", "useLayerMask", "imgPosFixed", "editTexType",
    "lockAlpha", "sapTyp", "connTransf", "srcGamma", "dstGamma", "colTransType"};
} // namespace

ShaderVariant blitVariant(const BlitRequest& r)
{
    const struct {
        bool on;
        const char* define;
    } switches[] = {
        {r.colorSpaceTransform, "#define COL_SPA_TRANS 1\n"}, {r.antiAliasing, "#define NEED_AA 1\n"},
        {r.highQuality, "#define HIGH_QUALITY 1\n"},          {r.selectionMask, "#define USE_SEL_MASK 1\n"},
        {r.renderRadius, "#define USE_RENDER_RADIUS 1\n"},    {r.greyColor, "#define GRAY_COL 1\n"},
        {r.sampleType < 2, "#define SAPTYPE_BELOW2 1\n"},     {r.nearest, "#define SAM_NEAREST 1\n"},
    };
    ShaderVariant v;
    if (r.plain) {
        v.key = uint64_t(1) << 8;
        v.fragmentDefines = QStringLiteral("#define PLAIN_COPY 1\n");
        return v;
    }
    for (int bit = 0; bit < 8; ++bit) {
        if (switches[bit].on) {
            v.key |= uint64_t(1) << bit;
            v.fragmentDefines += QLatin1String(switches[bit].define);
        }
    }
    return v;
}

BlitShader::BlitShader(const BlitRequest& request) : m_request(request)
{
    initFromFiles(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/blit.fsh"), false);
}

QString BlitShader::fragmentDefines() const { return m_request.fragmentDefines; }

QString BlitShader::vertexDefines() const { return m_request.vertexDefines; }

void BlitShader::locateUniforms()
{
    m_texcoordLocation = attribLocation("inTexcoord");
    locateAll(kBlitUniforms, UniformCount, m_loc);
}

bool BlitShader::bindWithDefaults()
{
    if (!bind())
        return false;
    setColTransType(0, 0);
    setUseBotColor(false);
    setBlitType(0);
    setSapTyp(0);
    setSrcR8(false);
    setRender2LayerMask(false);
    setUseLayerMask(false);
    setImgPosFixed(false);
    setMaskImgSize(100, 100);
    setEditTexType(0);
    setLockAlpha(false);
    return true;
}

void BlitShader::setInTexcoord(const float* data, int floatCount)
{
    bindAttribute(m_texcoordLocation, 1, 2, data, floatCount, false);
}

void BlitShader::setCaaCbb(const float* caa, const float* cbb)
{
    if (!caa || !cbb)
        return;
    setUniform4f(m_loc[Caa], caa[0], caa[1], caa[2], caa[3]);
    setUniform4f(m_loc[Cbb], cbb[0], cbb[1], cbb[2], cbb[3]);
}

void BlitShader::setConnTransf(const float* matrix9)
{
    if (m_loc[ConnTransf] >= 0)
        glUniformMatrix3fv(m_loc[ConnTransf], 1, GL_FALSE, matrix9);
}

void BlitShader::setSrcGamma(const float* params7)
{
    if (m_loc[SrcGamma] >= 0)
        glUniform1fv(m_loc[SrcGamma], 7, params7);
}

void BlitShader::setDstGamma(const float* params7)
{
    if (m_loc[DstGamma] >= 0)
        glUniform1fv(m_loc[DstGamma], 7, params7);
}

void BlitShader::release()
{
    disableAttrib(m_texcoordLocation);
    unbindTextureUnits(6);
    Shader::release();
}

