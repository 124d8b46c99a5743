#include "LegacyBrushShaders.h"

namespace {
const char* const kLegacyBrushAttributes[LegacyBrushShader::AttributeCount] = {
    "inTexcoord", "inTexOffset", "halfLineWidth", "inOriCent", "inCent",
    "inTexcoord1", "inOpacity", "inColorHSVRand", "inSSS", "inOriCent2"};
// Floats a vertex and buffer slot (slot = index + 1) of each attribute.
const int kLegacyBrushComponents[LegacyBrushShader::AttributeCount] = {2, 1, 1, 2, 2, 2, 1, 3, 1, 2};

const char* const kLegacyBrushUniforms[LegacyBrushShader::UniformCount] = {
    "roundness", "roundnessHori", "texWidth", "hardness", "texScale", "useTex", "reverseTex", "useShape",
    "reverseShape", "contrast", "depth", "ver", "lineVer", "pixelPen", "shapeColor", "useShapeColor", "isSquare",
    "rgbToAlpha", "brushColor", "hollowVal", "hollowCol", "holAlpInd", "texBlendType", "isTmb", "tmbLen",
    "tmbTaper", "blurRadi", "texSiz", "opacity", "tmbStrenth", "transmit", "colorRand", "useColDither",
    "useSelMask", "noAA", "needAA", "pixelCanv"};
const char* const kLegacyBrushSamplers[4] = {"baseImage", "shapeTex", "uvTex", "selMask"};

// BrushShader has the attributes up to "inColorHSVRand"; BrushShader1 all.
constexpr int kOldestAttributes = LegacyBrushShader::InSSS;
} // namespace

LegacyBrushShader::LegacyBrushShader(int attributeCount) : m_attributeCount(attributeCount) {}

void LegacyBrushShader::locateUniforms()
{
    for (int i = 0; i < AttributeCount; ++i)
        m_attr[i] = i < m_attributeCount ? attribLocation(kLegacyBrushAttributes[i]) : -1;
    locateAll(kLegacyBrushUniforms, UniformCount, m_loc);
    locateAll(kLegacyBrushSamplers, 4, m_samplers);
}

void LegacyBrushShader::setAttribute(Attribute a, const float* data, int floatCount)
{
    bindAttribute(m_attr[a], int(a) + 1, kLegacyBrushComponents[a], data, floatCount, false);
}

void LegacyBrushShader::release()
{
    if (isValidInCurrentContext()) {
        for (int location : m_attr)
            disableAttrib(location);
        unbindTextureUnits(4);
    }
    Shader::release();
}

BrushShader::BrushShader() : LegacyBrushShader(kOldestAttributes)
{
    initFromFiles(QStringLiteral("shaders/brush.vsh"), QStringLiteral("shaders/brush.fsh"),
                  Shader::framebufferFetchAvailable());
}

BrushShader1::BrushShader1() : LegacyBrushShader(AttributeCount)
{
    initFromFiles(QStringLiteral("shaders/brushV1.vsh"), QStringLiteral("shaders/brushV1.fsh"),
                  Shader::framebufferFetchAvailable());
}
