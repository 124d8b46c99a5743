#pragma once

#include "QuadShader.h"

#include <array>

struct OrvRect;

// A canvas kept only inside (or outside) a selection mask, within a bound.
class SelectionShader : public QuadShader {
public:
    SelectionShader();
    void setTex(GLuint texture) { bindSampler(m_loc[0], 0, texture); }
    void setTexMask(GLuint texture) { bindSampler(m_loc[1], 1, texture); }
    void setIsSel(bool inside) { setUniform1i(m_loc[2], inside ? 1 : 0); }
    void setSelBound(float x0, float y0, float x1, float y1) { setUniform4f(m_loc[3], x0, y0, x1, y1); }
    // The limiting canvas rectangle in GL coordinates, or the whole canvas.
    static std::array<float, 4> selBoundFor(const OrvRect* rect, float canvasW, float canvasH);
    void locateUniforms() override;

private:
    int m_loc[4] = {};
};

// A layer's coverage, to be taken out of a selection mask.
class LayerToSelAreaShader : public QuadShader {
public:
    LayerToSelAreaShader();
    void setMask(GLuint texture) { bindSampler(m_mask, 0, texture); }
    void locateUniforms() override;

private:
    int m_mask = -1;
};

// Polygon coverage, accumulated additively.
class StencilShader : public Shader {
public:
    StencilShader();
    void setTex(GLuint texture) { bindSampler(m_loc[0], 0, texture); }
    void setMType(int type) { setUniform1i(m_loc[1], type); }
    void setMirror(bool on) { setUniform1i(m_loc[2], on ? 1 : 0); }
    QString fragmentDefines() const override { return extensionHeader(); }
    void locateUniforms() override;
    void release() override;

private:
    int m_loc[3] = {};
};

// Solid-colour triangles; the vertex count is floats / 3.
class ColorShader : public Shader {
public:
    ColorShader();
    void setVColor(float r, float g, float b, float a) { setUniform4f(m_color, r, g, b, a); }
    void locateUniforms() override;

private:
    int m_color = -1;
};

// The pixels within a tolerance of a reference colour.
class ColorDiffShader : public QuadShader {
public:
    ColorDiffShader();
    void setSampTex(GLuint texture) { bindSampler(m_loc[0], 0, texture); }
    void setOriCol(float r, float g, float b, float a) { setUniform4f(m_loc[1], r, g, b, a); }
    void setTolerance(float v) { setUniform1f(m_loc[2], v); }
    void setVer(float v) { setUniform1f(m_loc[3], v); }
    // A tolerance of 0..255 as the program takes it: at least 0.1.
    static float toleranceUniform(float tolerance255);
    void locateUniforms() override;

private:
    int m_loc[4] = {};
};

