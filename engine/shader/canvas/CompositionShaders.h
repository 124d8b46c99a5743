#pragma once

#include "UniformTableShader.h"

// Programs that draw around, under and over the layers: the view backdrop,
// the transparency pattern, the pixel grid, the background paper, the
// onion-skin tint and the liquify mesh preview. Render thread only.

class BgShader2 : public UniformTableShader {
public:
    BgShader2();
    void setColor(const float* rgba) { setVec4(0, rgba); }
    void setUnitSize(float v) { setFloat(1, v); }
    void setColor1(const float* rgba) { setVec4(2, rgba); }
    void setLineW(float v) { setFloat(3, v); }
};

class BgShader : public UniformTableShader {
public:
    BgShader();
    void setColor(const float* rgba) { setVec4(0, rgba); }
    void setBgVisible(bool on) { setBool(1, on); }
    void setUnitSize(float v) { setFloat(2, v); }
    void setType(int v) { setInt(3, v); }
};

class GridLineShader : public UniformTableShader {
public:
    GridLineShader();
    void setColor(const float* rgba) { setVec4(0, rgba); }
    void setUnitSize(float v) { setFloat(1, v); }
    void setColor1(const float* rgba) { setVec4(2, rgba); }
    void setLineW(float v) { setFloat(3, v); }
    void setCanvSize(float w, float h) { setVec2(4, w, h); }
};

// Reads the picture from the framebuffer where the driver allows it, else
// from a copy on unit 2.
class PaperShader : public UniformTableShader {
public:
    PaperShader();
    QString fragmentDefines() const override { return extensionHeader(); }
    void setShadowPercent(float v) { setFloat(0, v); }
    void setLightPercent(float v) { setFloat(1, v); }
    void setPortSize(float w, float h) { setVec2(2, w, h); }
    void setPaperScale(float v) { setFloat(3, v); }
    void setDepositionPercent(float v) { setFloat(4, v); }
    void setDepositionEnable(bool on) { setBool(5, on); }
    void setPaperAlphaPercent(float v) { setFloat(6, v); }
    void setPaperTexture(GLuint texture) { setSampler(7, 0, texture); }
    void setDepositionTexture(GLuint texture) { setSampler(8, 1, texture); }
    void setPictureTexture(GLuint texture) { setSampler(9, 2, texture); }
    void setPaperBg(float r, float g, float b) { setVec3(10, r, g, b); }
    void setPaperCol(float r, float g, float b) { setVec3(11, r, g, b); }
    void setInkType(bool on) { setFloat(12, on ? 1.0f : 0.0f); }
    void setOilType(bool on) { setFloat(13, on ? 1.0f : 0.0f); }
    void setTexSiz(float w, float h) { setVec2(14, w, h); }
};

class OnionColorShader : public UniformTableShader {
public:
    OnionColorShader();
    // Also clamps the texture's wrapping, so edges never repeat.
    void setUTexture(GLuint texture);
    void setColor(float r, float g, float b) { setVec3(1, r, g, b); }
    void setPortSize(float w, float h) { setVec2(2, w, h); }
    void setType(int v) { setInt(3, v); }
};

// Mesh preview built from the vertex index alone: draw
// gridCount.x x gridCount.y x 6 vertices with no buffer.
class LiquidBlitCacheShader : public UniformTableShader {
public:
    LiquidBlitCacheShader();
    void setSrcImgSize(float w, float h) { setVec2(0, w, h); }
    void setLiqUvTex(GLuint texture) { setSampler(1, 0, texture); }
    void setGridCount(int x, int y) { setIVec2(2, x, y); }
    void setRenderRt(float x0, float y0, float x1, float y1) { setVec4(3, x0, y0, x1, y1); }
    void setPercent(float v) { setFloat(4, v); }
    void setSmSize(int v) { setInt(5, v); }
    void setCcc(float v) { setFloat(6, v); }
};

// Colour factor of the pixel grid at zoom scale s: 0 (not drawn) at 25 and
// below, rising to 1 at 35.
float pixelGridFactor(float scale);

// What the liquify preview is drawn with, from the displacement surface's
// size, the fine-grid flag, the dirty rectangle and the canvas size.
struct LiquifyMeshLayout {
    int cellSize = 5;
    int smSize = 5;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // canvas pixels, y down
    int gridX = 0, gridY = 0;
    float renderRt[4] = {};               // texture coordinates, y up
    int vertexCount() const { return gridX * gridY * 6; }
};

struct LiquifyMeshInput {
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    bool fineGrid = true;
    float left = 0, top = 0, right = 0, bottom = 0;
    float canvasWidth = 0;
    float canvasHeight = 0;
};

LiquifyMeshLayout liquifyMeshLayout(const LiquifyMeshInput& in);
