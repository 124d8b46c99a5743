#include "SelectionShaders.h"

#include "OrvGeometry.h"

#include <algorithm>

SelectionShader::SelectionShader() : QuadShader(2)
{
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/selection.fsh"), false);
}

void SelectionShader::locateUniforms()
{
    static const char* const names[] = {"tex", "texMask", "isSel", "selBound"};
    QuadShader::locateUniforms();
    locateAll(names, 4, m_loc);
}

std::array<float, 4> SelectionShader::selBoundFor(const OrvRect* rect, float canvasW, float canvasH)
{
    if (!rect)
        return {0, 0, canvasW, canvasH};
    return {rect->left, canvasH - rect->bottom, rect->right, canvasH - rect->top};
}

LayerToSelAreaShader::LayerToSelAreaShader() : QuadShader(1)
{
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/texsamp.fsh"), false);
}

void LayerToSelAreaShader::locateUniforms()
{
    QuadShader::locateUniforms();
    m_mask = uniformLocation("mask");
}

StencilShader::StencilShader()
{
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/stencil.fsh"), framebufferFetchAvailable());
}

void StencilShader::locateUniforms()
{
    static const char* const names[] = {"tex", "mType", "mirror"};
    locateAll(names, 3, m_loc);
}

void StencilShader::release()
{
    unbindTextureUnits(1);
    Shader::release();
}

ColorShader::ColorShader()
{
    initFromFiles(QStringLiteral("shaders/color.vsh"), QStringLiteral("shaders/color.fsh"), false);
}

void ColorShader::locateUniforms() { m_color = uniformLocation("vColor"); }

ColorDiffShader::ColorDiffShader() : QuadShader(1)
{
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/colord.fsh"), framebufferFetchAvailable());
}

void ColorDiffShader::locateUniforms()
{
    static const char* const names[] = {"sampTex", "oriCol", "tolerance", "ver"};
    QuadShader::locateUniforms();
    locateAll(names, 4, m_loc);
}

float ColorDiffShader::toleranceUniform(float tolerance255) { return std::max(tolerance255 / 2.55f, 0.1f); }

