#include "StrokeMergeShaders.h"

#include "BlendModes.h"
#include "BrushModel.pb.h"

#include <cmath>

namespace {
const char* const kMergeUniforms[StrokeMergeShader::UniformCount] = {
    "opacity", "brushOpacity", "color", "hollowCol", "hollowCol1", "maskColor", "isColorMask", "blitType",
    "isLockAlpha", "useAaTex", "isHollow", "useBrushOpa", "useSelMask", "bruBlendType", "blendType",
    "openColorRand", "useShapeColor", "texSiz", "useBorder", "borderWs", "borderType", "calBorderF", "renderCount",
    "blendStren", "wcBorder", "wcHard", "transmit", "dualTransmit", "dualBru", "useTex", "useTexCol", "texWidth",
    "texScale", "contrast", "depth", "reverseTex", "texBlendType", "texOffset", "rotRad", "useLayerMask",
    "drawMaskLayer", "lMaskLayer", "previewList", "slParams", "colorRand", "colorHSVRand", "connTransf",
    "srcGamma", "dstGamma", "colTransType"};
const char* const kMergeSamplers[StrokeMergeShader::SamplerCount] = {"mTex",    "mask",      "aaTex",    "selMask",
                                                                "texTex",  "layerMask", "colSpaTex"};

// Texture units of each program: mTex, mask, aaTex, selMask, texTex,
// layerMask, colSpaTex.
constexpr int kUnitsBlit[] = {0, 1, 2, 4, -1, -1, -1};
constexpr int kUnitsBlit2[] = {0, 1, 2, 4, 5, 7, 6};
constexpr int kUnitsEraser[] = {0, 1, 2, 4, 6, 5, -1};
constexpr int kUnitsSL[] = {0, 1, 2, 4, 5, 7, 6};
constexpr int kUnitsMerge[] = {0, 1, 2, 3, -1, -1, -1};
constexpr int kUnitsMergeEraser[] = {0, 1, 2, 3, 6, -1, -1};

const QString kColourSpace = QStringLiteral("#define COL_SPA_TRANS 1\n");
} // namespace

StrokeMergeShader::StrokeMergeShader(const int (&units)[SamplerCount])
{
    std::copy(std::begin(units), std::end(units), m_units);
}

void StrokeMergeShader::locateUniforms()
{
    m_texcoordLocation = attribLocation("inTexcoord");
    locateAll(kMergeUniforms, UniformCount, m_loc);
    locateAll(kMergeSamplers, SamplerCount, m_samplerLoc);
}

bool StrokeMergeShader::bindWithDefaults()
{
    if (!bind())
        return false;
    setColTransType(0, 0);
    setInt(UseLayerMask, 0);
    setFloat(LMaskLayer, 0);
    setInt(DrawMaskLayer, 0);
    setFloat(PreviewList, 0);
    return true;
}

void StrokeMergeShader::setInTexcoord(const float* data, int floatCount)
{
    bindAttribute(m_texcoordLocation, 1, 2, data, floatCount, false);
}

void StrokeMergeShader::setSampler(Sampler sampler, GLuint texture)
{
    if (m_units[sampler] >= 0)
        bindSampler(m_samplerLoc[sampler], m_units[sampler], texture);
}

void StrokeMergeShader::setConnTransf(const float* matrix9)
{
    if (m_loc[ConnTransf] >= 0)
        glUniformMatrix3fv(m_loc[ConnTransf], 1, GL_FALSE, matrix9);
}

void StrokeMergeShader::setSrcGamma(const float* params7)
{
    if (m_loc[SrcGamma] >= 0)
        glUniform1fv(m_loc[SrcGamma], 7, params7);
}

void StrokeMergeShader::setDstGamma(const float* params7)
{
    if (m_loc[DstGamma] >= 0)
        glUniform1fv(m_loc[DstGamma], 7, params7);
}

void StrokeMergeShader::setBrushTexture(const Brush& b, const BrushTexture& t)
{
    if (!t.texture) {
        setInt(UseTex, 0);
        return;
    }
    setInt(UseTex, 1);
    setSampler(TexTex, t.texture);
    setVec2(ReverseTex, b.reversetex() ? 1.0f : 0.0f, t.strokeVersion > 21 ? 1.0f : 0.0f);
    setInt(TexBlendType, b.usetex() && b.usetexcolor() ? 0 : int(b.texblendtype()));
    setVec2(TexWidth, float(t.width), float(t.height));
    setFloat(TexScale, b.texscale());
    setFloat(Contrast, float(b.contrast()));
    setVec2(Depth, float(b.depth()), 1.0f - b.depth2());
    const bool tinted = b.usetex() && b.usetexcolor();
    setVec2(UseTexCol, tinted && b.brutexpingpu() ? 1.0f : 0.0f, tinted ? 1.0f : 0.0f);
}

void StrokeMergeShader::release()
{
    if (isValidInCurrentContext()) {
        disableAttrib(m_texcoordLocation);
        for (int unit : m_units) {
            if (unit < 0)
                continue;
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    Shader::release();
}

BlitWithCanvasShader::BlitWithCanvasShader() : StrokeMergeShader(kUnitsBlit)
{
    initFromFiles(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/blitWithCanvas.fsh"), false);
}

BlitWithCanvasShader2::BlitWithCanvasShader2() : StrokeMergeShader(kUnitsBlit2)
{
    initFromFiles(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/blitWithCanvasV2.fsh"), false);
}

BlitWithCanvasShader2::BlitWithCanvasShader2(int blitType, bool strokeMask, bool selection)
    : StrokeMergeShader(kUnitsBlit2)
    , m_plain(true)
    , m_blitType(blitType == 2 ? 2 : 1)
    , m_strokeMask(strokeMask)
    , m_selection(selection)
{
    initFromFiles(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/blitWithCanvasV2.fsh"), false);
}

int BlitWithCanvasShader2::plainKey(int blitType, bool strokeMask, bool selection)
{
    return (blitType == 2 ? 4 : 0) | (strokeMask ? 2 : 0) | (selection ? 1 : 0);
}

// No merge is given a colour-space transform (bindWithDefaults switches it
// off), so the plain programs are built without one as well.
QString BlitWithCanvasShader2::fragmentDefines() const
{
    if (!m_plain)
        return extensionHeader() + kColourSpace;
    return extensionHeader()
        + QStringLiteral("#define MERGE_PLAIN 1\n#define MERGE_PLAIN_BLIT %1\n#define MERGE_PLAIN_AA %2\n"
                         "#define MERGE_PLAIN_SEL %3\n")
              .arg(m_blitType)
              .arg(m_strokeMask ? 1 : 0)
              .arg(m_selection ? 1 : 0);
}

BlitWithEraserCanvasShader::BlitWithEraserCanvasShader() : StrokeMergeShader(kUnitsEraser)
{
    initFromFiles(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/blitWithEraserCanvas.fsh"), false);
}

BlitWithCanvasShaderSL::BlitWithCanvasShaderSL(int mode, bool eraser)
    : StrokeMergeShader(kUnitsSL)
    , m_mode(mode)
    , m_eraser(eraser)
{
    initFromFiles(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/blitWithCanvasSL.fsh"),
                  Shader::framebufferFetchAvailable());
}

QString BlitWithCanvasShaderSL::fragmentDefines() const
{
    QString text;
    if (m_mode == 2)
        text += QStringLiteral("#define NO_BLEND 1\n");
    if (m_mode == 3)
        text += QStringLiteral("#define ONLY_BLEND 1\n");
    if (m_eraser)
        text += QStringLiteral("#define ERASER_BRU 1\n");
    if (m_mode == 1 || m_mode == 3)
        text += extensionHeader();
    return text + kColourSpace;
}

MergeCanvasShader::MergeCanvasShader() : StrokeMergeShader(kUnitsMerge)
{
    initFromFiles(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/mergeCanvas.fsh"),
                  Shader::framebufferFetchAvailable());
}

MergeEraserCanvasShader::MergeEraserCanvasShader() : StrokeMergeShader(kUnitsMergeEraser)
{
    initFromFiles(QStringLiteral("shaders/blit.vsh"), QStringLiteral("shaders/mergeEraserCanvas.fsh"),
                  Shader::framebufferFetchAvailable());
}

StrokeMergeProgram chooseStrokeMergeProgram(bool eraser, int blitType, int strokeVersion, bool commit)
{
    const bool strokeBrush = (blitType == 4 || blitType == 5) && strokeVersion > 23;
    if (strokeBrush)
        return StrokeMergeProgram::SL;
    if (eraser)
        return commit ? StrokeMergeProgram::MergeEraserCanvas : StrokeMergeProgram::BlitWithEraserCanvas;
    if (strokeVersion <= 13)
        return commit ? StrokeMergeProgram::MergeCanvas : StrokeMergeProgram::BlitWithCanvas;
    return StrokeMergeProgram::BlitWithCanvas2;
}

MergeBlendType mergeBlendType(const Brush& b)
{
    const int dual = int(b.dualblendmode());
    return {int(b.blendtype()), dual, (dual >= 1 && dual <= 12) || dual > 14 ? 1 : 0};
}

MergeBlendType eraserMergeBlendType(const Brush& b)
{
    const int dual = int(b.dualblendmode());
    return {dual, bruBlendTypeSwitch(dual), 0};
}

MergeTexOffset mergeTexOffset(const Brush& b, bool hasPath, float ox, float oy)
{
    if (!hasPath || b.ver() <= 30)
        return {};
    if (b.enginever() > 0)
        return {b.texoffsetv2() * ox + b.texdragoffset(), b.texoffsetv2() * oy + b.texdragoffset()};
    return b.usetexoffset() ? MergeTexOffset{ox, oy} : MergeTexOffset{};
}

int strokeMergeSlMode(const Brush& b) { return b.blursize() >= 1 && b.blurstep() >= 1 ? 2 : 1; }
