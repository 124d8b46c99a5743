#pragma once

#include "BlitShader.h"

class Brush;

// The programs that combine a finished stroke surface with its layer: the
// live preview, the commit at the end of the stroke and the brush preview.
// Each is a textured quad ("inTexcoord", slot 1) with one VBO set. Render
// thread only.
class StrokeMergeShader : public Shader, public ColSpaPara {
public:
    enum Uniform {
        Opacity, BrushOpacity, Color, HollowCol, HollowCol1, MaskColor, IsColorMask, BlitType, IsLockAlpha,
        UseAaTex, IsHollow, UseBrushOpa, UseSelMask, BruBlendType, BlendType, OpenColorRand, UseShapeColor, TexSiz,
        UseBorder, BorderWs, BorderType, CalBorderF, RenderCount, BlendStren, WcBorder, WcHard, Transmit,
        DualTransmit, DualBru, UseTex, UseTexCol, TexWidth, TexScale, Contrast, Depth, ReverseTex, TexBlendType,
        TexOffset, RotRad, UseLayerMask, DrawMaskLayer, LMaskLayer, PreviewList, SlParams, ColorRand, ColorHSVRand,
        ConnTransf, SrcGamma, DstGamma, ColTransType, UniformCount
    };
    enum Sampler { MTex, Mask, AaTex, SelMask, TexTex, LayerMask, ColSpaTex, SamplerCount };

    // Binds and resets the switches a caller must opt into (colour
    // transform, layer mask, mask layer, preview list).
    bool bindWithDefaults();

    void setInTexcoord(const float* data, int floatCount);
    // Binds a texture to the program's unit for the sampler; a sampler the
    // program does not have is ignored.
    void setSampler(Sampler sampler, GLuint texture);
    void setFloat(Uniform u, float v) { setUniform1f(m_loc[u], v); }
    void setVec2(Uniform u, float x, float y) { setUniform2f(m_loc[u], x, y); }
    void setVec3(Uniform u, float x, float y, float z) { setUniform3f(m_loc[u], x, y, z); }
    void setVec4(Uniform u, float x, float y, float z, float w) { setUniform4f(m_loc[u], x, y, z, w); }
    void setInt(Uniform u, int v) { setUniform1i(m_loc[u], v); }
    void setIvec2(Uniform u, int x, int y) { setUniform2i(m_loc[u], x, y); }
    void setIvec3(Uniform u, int x, int y, int z) { setUniform3i(m_loc[u], x, y, z); }
    int location(Uniform u) const { return m_loc[u]; }

    // The brush texture group: with a texture, every value from the brush;
    // without one only "useTex" = 0.
    struct BrushTexture {
        GLuint texture = 0;
        int width = 512;
        int height = 512;
        int strokeVersion = 0;
    };
    void setBrushTexture(const Brush& brush, const BrushTexture& texture);

    void setColSpaTex(GLuint texture) override { setSampler(ColSpaTex, texture); }
    void setConnTransf(const float* matrix9) override;
    void setSrcGamma(const float* params7) override;
    void setDstGamma(const float* params7) override;
    void setColTransType(int first, int later) override { setIvec2(ColTransType, first, later); }

    void locateUniforms() override;
    void release() override;

protected:
    // units: the texture unit of each sampler, -1 where the program has none.
    explicit StrokeMergeShader(const int (&units)[SamplerCount]);

private:
    int m_units[SamplerCount];
    int m_loc[UniformCount] = {};
    int m_samplerLoc[SamplerCount] = {};
    int m_texcoordLocation = -1;
};

class BlitWithCanvasShader : public StrokeMergeShader {
public:
    BlitWithCanvasShader();
};

class BlitWithCanvasShader2 : public StrokeMergeShader {
public:
    BlitWithCanvasShader2();
    // The program of mergeIsPlain strokes, without the looks they do not
    // use, for one blit type (1 preview, 2 commit) and stroke-mask and
    // selection switches.
    BlitWithCanvasShader2(int blitType, bool strokeMask, bool selection);
    QString fragmentDefines() const override;
    // The plain program's key of those three.
    static int plainKey(int blitType, bool strokeMask, bool selection);

private:
    bool m_plain = false;
    int m_blitType = 1;
    bool m_strokeMask = false;
    bool m_selection = false;
};

class BlitWithEraserCanvasShader : public StrokeMergeShader {
public:
    BlitWithEraserCanvasShader();
};

class BlitWithCanvasShaderSL : public StrokeMergeShader {
public:
    BlitWithCanvasShaderSL(int mode, bool eraser);
    QString fragmentDefines() const override;
    int mode() const { return m_mode; }
    bool eraser() const { return m_eraser; }

private:
    int m_mode;
    bool m_eraser;
};

class MergeCanvasShader : public StrokeMergeShader {
public:
    MergeCanvasShader();
    QString fragmentDefines() const override { return extensionHeader(); }
};

class MergeEraserCanvasShader : public StrokeMergeShader {
public:
    MergeEraserCanvasShader();
    QString fragmentDefines() const override { return extensionHeader(); }
};

// Which merge program draws a stroke.
enum class StrokeMergeProgram {
    BlitWithCanvas, BlitWithCanvas2, BlitWithEraserCanvas, MergeCanvas, MergeEraserCanvas, SL
};
StrokeMergeProgram chooseStrokeMergeProgram(bool eraser, int blitType, int strokeVersion, bool commit);

// "blendType" of BlitWithCanvasShader2 and SL: (blend type, dual blend
// mode, 1 when the dual mode is 1..12 or above 14).
struct MergeBlendType {
    int x, y, z;
};
MergeBlendType mergeBlendType(const Brush& brush);
// "blendType" of the eraser programs: (dual mode, 1 when it is 1..10 or
// above 12).
MergeBlendType eraserMergeBlendType(const Brush& brush);

// "texOffset": the texture offset drawn for the stroke path (ox, oy), or
// none without a path.
struct MergeTexOffset {
    float x = 0, y = 0;
};
MergeTexOffset mergeTexOffset(const Brush& brush, bool hasPath, float ox, float oy);

// Mode of the commit's SL pass: 2 when the stroke brush blurs (then a
// mode 3 pass follows the blur), else 1.
int strokeMergeSlMode(const Brush& brush);
