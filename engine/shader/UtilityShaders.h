#pragma once

#include "QuadShader.h"

// A texture's alpha (or red channel), optionally inverted.
class BlitAlpShader : public QuadShader {
public:
    BlitAlpShader();
    void setSrcImg(GLuint texture) { bindSampler(m_loc[0], 0, texture); }
    void setSingR(bool on) { setUniform1f(m_loc[1], on ? 1.0f : 0.0f); }
    void setRevCol(bool on) { setUniform1f(m_loc[2], on ? 1.0f : 0.0f); }
    void locateUniforms() override;

private:
    int m_loc[3] = {};
};

// Another canvas's alpha or red channel, for multiplying a canvas by it.
class BlitWithoutMaskShader : public QuadShader {
public:
    BlitWithoutMaskShader();
    void setSrcImg(GLuint texture) { bindSampler(m_loc[0], 0, texture); }
    void setSingR(bool on) { setUniform1f(m_loc[1], on ? 1.0f : 0.0f); }
    void setMSingR(bool on) { setUniform1f(m_loc[2], on ? 1.0f : 0.0f); }
    void locateUniforms() override;

private:
    int m_loc[3] = {};
};

// A box-filtered copy of a texture at its own size.
class FilterTexShader : public QuadShader {
public:
    FilterTexShader();
    void setSrcImage(GLuint texture) { bindSampler(m_loc[0], 0, texture); }
    void setFilterSize(int size) { setUniform1i(m_loc[1], size); }
    void setFilterStep(float step) { setUniform1f(m_loc[2], step); }
    void locateUniforms() override;

private:
    int m_loc[3] = {};
};

// Dashed two-colour lines; positions feed "aPosition".
class DotLineShader : public Shader {
public:
    DotLineShader();
    void setVColor(float r, float g, float b, float a) { setUniform4f(m_loc[0], r, g, b, a); }
    void setVColor2(float r, float g, float b, float a) { setUniform4f(m_loc[1], r, g, b, a); }
    void setDist(float v) { setUniform1f(m_loc[2], v); }
    void setLineK(float v) { setUniform1f(m_loc[3], v); }
    void locateUniforms() override;

private:
    int m_loc[4] = {};
};

// Filled triangles of a perspective guide, two floats a vertex.
class PerspColorShader : public Shader {
public:
    PerspColorShader();
    void bindPositions(const float* data, int floatCount) override;
};

// The main lines of a perspective guide through two control points.
class PerspMainLineShader : public Shader {
public:
    PerspMainLineShader();
    // (x, y, switch, value) of each control point.
    void setCtrlPt1(float x, float y, bool on, float value) { setUniform4f(m_loc[0], x, y, on ? 1.0f : 0.0f, value); }
    void setCtrlPt2(float x, float y, bool on, float value) { setUniform4f(m_loc[1], x, y, on ? 1.0f : 0.0f, value); }
    void locateUniforms() override;

private:
    int m_loc[2] = {};
};

