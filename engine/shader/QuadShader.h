#pragma once

#include "Shader.h"

// A program that samples textures through "inTexcoord" (buffer slot 1, two
// floats a vertex); release disables it and unbinds its texture units.
class QuadShader : public Shader {
public:
    explicit QuadShader(int textureUnits) : m_textureUnits(textureUnits) {}

    // No disable path: a null array fails the upload and skips the draw.
    void setInTexcoord(const float* data, int floatCount)
    {
        bindAttribute(m_texcoordLocation, 1, 2, data, floatCount, false);
    }
    void locateUniforms() override { m_texcoordLocation = attribLocation("inTexcoord"); }
    void release() override
    {
        disableAttrib(m_texcoordLocation);
        unbindTextureUnits(m_textureUnits);
        Shader::release();
    }

private:
    int m_textureUnits;
    int m_texcoordLocation = -1;
};

