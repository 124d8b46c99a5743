#include "ControllerShader.h"

namespace {
const char* const kControllerUniforms[] = {"pressIndex", "iconAlp", "scaTex", "vscaTex", "hscaTex", "rotTex", "commonTex"};
} // namespace

ControllerShader::ControllerShader()
{
    initFromFiles(QStringLiteral("shaders/controller.vsh"), QStringLiteral("shaders/controller.fsh"), false);
}

void ControllerShader::locateUniforms()
{
    m_texcoordLocation = attribLocation("inTexcoord");
    m_texTypeLocation = attribLocation("aTexType");
    m_ptIndexLocation = attribLocation("aPtIndex");
    locateAll(kControllerUniforms, UniformCount, m_loc);
}

void ControllerShader::setInTexcoord(const float* data, int floatCount)
{
    bindAttribute(m_texcoordLocation, 1, 2, data, floatCount, false);
}

void ControllerShader::setATexType(const float* data, int floatCount)
{
    bindAttribute(m_texTypeLocation, 2, 1, data, floatCount, true);
}

void ControllerShader::setAPtIndex(const float* data, int floatCount)
{
    bindAttribute(m_ptIndexLocation, 3, 1, data, floatCount, true);
}

void ControllerShader::release()
{
    disableAttrib(m_texcoordLocation);
    disableAttrib(m_texTypeLocation);
    disableAttrib(m_ptIndexLocation);
    unbindTextureUnits(5);
    Shader::release();
}

