#pragma once

#include "Shader.h"

// The brush stamping programs of earlier stroke formats, so that old drafts
// redraw as they were painted: BrushShader for the oldest strokes,
// BrushShader1 for the next generation with its smudge strokes. No
// variants: every feature is a uniform. Render thread only.
class LegacyBrushShader : public Shader {
public:
    enum Attribute {
        InTexcoord, InTexOffset, HalfLineWidth, InOriCent, InCent, InTexcoord1, InOpacity, InColorHSVRand, InSSS,
        InOriCent2, AttributeCount
    };
    // Uploads without a null test: a missing array fails the upload and
    // skips the draw. Attributes the program lacks are ignored.
    void setAttribute(Attribute attribute, const float* data, int floatCount);

    enum Uniform {
        Roundness, RoundnessHori, TexWidth, Hardness, TexScale, UseTex, ReverseTex, UseShape, ReverseShape, Contrast,
        Depth, Ver, LineVer, PixelPen, ShapeColor, UseShapeColor, IsSquare, RgbToAlpha, BrushColor, HollowVal,
        HollowCol, HolAlpInd, TexBlendType, IsTmb, TmbLen, TmbTaper, BlurRadi, TexSiz, Opacity, TmbStrenth,
        Transmit, ColorRand, UseColDither, UseSelMask, NoAA, NeedAA, PixelCanv, UniformCount
    };
    void setFloat(Uniform u, float v) { setUniform1f(m_loc[u], v); }
    void setInt(Uniform u, int v) { setUniform1i(m_loc[u], v); }
    void setVec2(Uniform u, float x, float y) { setUniform2f(m_loc[u], x, y); }
    void setVec3(Uniform u, float x, float y, float z) { setUniform3f(m_loc[u], x, y, z); }
    void setVec4(Uniform u, float x, float y, float z, float w) { setUniform4f(m_loc[u], x, y, z, w); }

    void setBaseImage(GLuint texture) { bindSampler(m_samplers[0], 0, texture); }
    void setShapeTex(GLuint texture) { bindSampler(m_samplers[1], 1, texture); }
    void setUvTex(GLuint texture) { bindSampler(m_samplers[2], 2, texture); }
    void setSelMask(GLuint texture) { bindSampler(m_samplers[3], 3, texture); }

    // The fetch extension block where the driver has one.
    QString fragmentDefines() const override { return extensionHeader(); }
    void locateUniforms() override;
    void release() override;

protected:
    // attributeCount: how many of the attributes (in order) the program has.
    explicit LegacyBrushShader(int attributeCount);

private:
    int m_attributeCount;
    int m_attr[AttributeCount] = {};
    int m_loc[UniformCount] = {};
    int m_samplers[4] = {-1, -1, -1, -1};
};

class BrushShader : public LegacyBrushShader {
public:
    BrushShader();
};

class BrushShader1 : public LegacyBrushShader {
public:
    BrushShader1();
};
