#include "UtilityShaders.h"

BlitAlpShader::BlitAlpShader() : QuadShader(1)
{
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/blita.fsh"), false);
}

void BlitAlpShader::locateUniforms()
{
    static const char* const names[] = {"srcImg", "singR", "revCol"};
    QuadShader::locateUniforms();
    locateAll(names, 3, m_loc);
}

BlitWithoutMaskShader::BlitWithoutMaskShader() : QuadShader(1)
{
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/blitwiomask.fsh"), false);
}

void BlitWithoutMaskShader::locateUniforms()
{
    static const char* const names[] = {"srcImg", "singR", "mSingR"};
    QuadShader::locateUniforms();
    locateAll(names, 3, m_loc);
}

FilterTexShader::FilterTexShader() : QuadShader(1)
{
    initFromFiles(blitVertexFile(), QStringLiteral("shaders/filtertex.fsh"), false);
}

void FilterTexShader::locateUniforms()
{
    static const char* const names[] = {"srcImage", "filterSize", "filterStep"};
    QuadShader::locateUniforms();
    locateAll(names, 3, m_loc);
}

DotLineShader::DotLineShader()
{
    initFromFiles(QStringLiteral("shaders/dotline.vsh"), QStringLiteral("shaders/dotline.fsh"), false);
}

void DotLineShader::locateUniforms()
{
    static const char* const names[] = {"vColor", "vColor2", "dist", "lineK"};
    m_positionLocation = attribLocation("aPosition");
    locateAll(names, 4, m_loc);
}

PerspColorShader::PerspColorShader()
{
    initFromFiles(perspectiveVertexFile(), QStringLiteral("shaders/perspective/perspColor.fsh"), false);
}

void PerspColorShader::bindPositions(const float* data, int floatCount)
{
    if (!bindVbo(0, data, floatCount) || m_positionLocation < 0)
        return;
    glVertexAttribPointer(GLuint(m_positionLocation), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(GLuint(m_positionLocation));
}

PerspMainLineShader::PerspMainLineShader()
{
    initFromFiles(perspectiveVertexFile(), QStringLiteral("shaders/perspective/perspmLine.fsh"), false);
}

void PerspMainLineShader::locateUniforms()
{
    static const char* const names[] = {"ctrlPt1", "ctrlPt2"};
    locateAll(names, 2, m_loc);
}

