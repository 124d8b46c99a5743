#pragma once

#include "Shader.h"

#include <vector>

// The liquify programs: dabs into the displacement map, rewrites of the
// whole map, and the layer drawn through the map (version 2 and later, or
// the grid programs of versions 0 and 1). Render thread only.
//
// One uniform table serves all five; a name a program lacks has location -1
// and its setter does nothing.
class LiquifyShaderBase : public Shader {
public:
    enum Uniform {
        Radius, CanvSize, UseSelMask, Streng, Ver, Ccc, TexOffs, Percent, Type, LiqTexS, TexOff, BotColor,
        UseBotColor, Opacity, ReverseMask, SrcImgSize, UseLayerMask, OnlyLayerMask, Sharping, GridCount, RenderRt,
        SmSize, UniformCount
    };
    void setFloat(Uniform u, float v) { setUniform1f(m_loc[u], v); }
    void setVec2(Uniform u, float x, float y) { setUniform2f(m_loc[u], x, y); }
    void setVec4(Uniform u, float x, float y, float z, float w) { setUniform4f(m_loc[u], x, y, z, w); }
    void setInt(Uniform u, int v) { setUniform1i(m_loc[u], v); }
    void setIvec2(Uniform u, int x, int y) { setUniform2i(m_loc[u], x, y); }
    // Binds a texture to the unit the program gives the sampler name.
    void setTexture(const char* sampler, GLuint texture);

    void locateUniforms() override;
    void release() override;

protected:
    struct SamplerUnit {
        const char* name;
        int unit;
    };
    // The program's samplers and how many units its release clears.
    LiquifyShaderBase(std::vector<SamplerUnit> samplers, int releaseUnits);
    int m_attr[3] = {-1, -1, -1};

private:
    std::vector<SamplerUnit> m_samplers;
    std::vector<int> m_samplerLoc;
    int m_releaseUnits;
    int m_loc[UniformCount] = {};
};

// Dabs into the map; one program per value of the old-liquefy switch.
class LiquidShader : public LiquifyShaderBase {
public:
    explicit LiquidShader(bool oldLiquefy);
    QString fragmentDefines() const override;
    void locateUniforms() override;
    // Two floats a vertex each; one float a vertex. Always upload.
    void setInOriCent(const float* data, int floatCount);
    void setInCent(const float* data, int floatCount);
    void setInBrushType(const float* data, int floatCount);

private:
    bool m_old;
};

// Rewrites the whole map: toward the rest state (type 1) or scaled (type 2).
class TexUvShader : public LiquifyShaderBase {
public:
    TexUvShader();
    void locateUniforms() override;
    void setInTexcoord(const float* data, int floatCount);
};

// A layer through a map of version 2 and later.
class LiquidBlitShader2 : public LiquifyShaderBase {
public:
    LiquidBlitShader2(bool oldLiquefy, bool sharpening);
    QString fragmentDefines() const override;
    void locateUniforms() override;
    void setInTexcoord(const float* data, int floatCount);

private:
    bool m_old;
    bool m_sharpening;
};

// A layer through a map of version 0 or 1 as a deformed grid.
class LiquidBlitShader : public LiquifyShaderBase {
public:
    LiquidBlitShader();
};

// A layer through a map of version 0 or 1, one lookup a pixel.
class LiquidBlitSingleShader : public LiquifyShaderBase {
public:
    LiquidBlitSingleShader();
};

// Grid of the programs of map versions 0 and 1.
struct LiquifyGrid {
    int cellSize = 5;
    int smSize = 5;
    int columns = 0;
    int rows = 0;
    int vertexCount() const { return columns * rows * 6; }
};
LiquifyGrid liquifyGrid(int canvasWidth, int canvasHeight, bool adaptive, float quadWidth, float quadHeight);

// "ccc" of the dab and rewrite programs and of LiquidBlitShader2.
inline float liquifyMapScale(int version) { return version < 4 ? 255.0f : 512.0f; }
inline bool liquifyOldMap(int version) { return version < 4; }
