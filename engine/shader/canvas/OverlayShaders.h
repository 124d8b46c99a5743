#pragma once

#include "UniformTableShader.h"

// Programs of the on-canvas tool controls: guides, gradient fill and
// handles, symmetry lines, shape handles, the colour picker's loupe, the
// brush cursor and the selection outline. Callers blend with
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) unless they say otherwise. Render
// thread only.

// Isometric or square guide over a quad of 4 floats a vertex (fan).
class PerspGridShader : public UniformTableShader {
public:
    PerspGridShader();
    void setGrid(float cx, float cy, float radian, bool square) { setVec4(0, cx, cy, radian, square ? 1.0f : 0.0f); }
    void setLine(float size, float thickness, float zoom) { setVec4(1, size, thickness, zoom, 0.0f); }
    void setColor(const float* rgba) { setVec4(2, rgba); }
};

// Rays of one to three vanishing points, in framebuffer pixels.
class PerspLineShader : public UniformTableShader {
public:
    PerspLineShader();
    void setAxis(float v) { setFloat(0, v); }
    void setCount(int n) { setInt(1, n); }
    // (x, y, on canvas, unit angle in radians) of point i (0..2).
    void setCtrlPt(int i, float x, float y, bool onCanvas, float angle)
    {
        setVec4(2 + i, x, y, onCanvas ? 1.0f : 0.0f, angle);
    }
    void setPointColor(int i, const float* rgba) { setVec4(5 + i, rgba); }
    void setCtrlBlurR(float v) { setFloat(8, v); }
    void setCanvasLocation(float x0, float y0, float x1, float y1) { setVec4(9, x0, y0, x1, y1); }
};

class GradientFillShader : public UniformTableShader {
public:
    static constexpr int kMaxCtrls = 32;

    GradientFillShader();
    void setType(int v) { setInt(0, v); }
    void setMaskType(int v) { setInt(1, v); }
    void setSelectionMask(GLuint texture) { setSampler(2, 1, texture); }
    void setPotMask(GLuint texture) { setSampler(3, 0, texture); }
    void setS(float x, float y) { setVec2(4, x, y); }
    void setE(float x, float y) { setVec2(5, x, y); }
    // Positions (0..1) and premultiplied colours; at most kMaxCtrls.
    void setCtrls(const float* positions, const float* colorsRgba, int count);
    void setCanvas(float w, float h) { setVec2(9, w, h); }
    void setOpacity(float v) { setFloat(10, v); }
    void setNeedAA(bool on) { setBool(11, on); }
};

// Instanced round handles (type 1) or the end-handle icon (type 2).
class GradientEditShader : public UniformTableShader {
public:
    GradientEditShader();
    // Per instance: view x, y, then premultiplied r, g, b, a.
    void setInstances(const float* data, int instanceCount);
    void setSize(float v) { setFloat(0, v); }
    void setType(int v) { setInt(1, v); }
    void setIcon(GLuint texture) { setSampler(2, 0, texture); }
    void locateUniforms() override;
    void release() override;

private:
    int m_offsetLocation = -1;
    int m_colorLocation = -1;
};

class MirrorShader : public UniformTableShader {
public:
    static constexpr int kMaxLines = 8;

    MirrorShader();
    // Arrays always of kMaxLines entries.
    void setLineB(const float* v) { setFloatArray(0, v, kMaxLines); }
    void setLineK(const float* v) { setFloatArray(1, v, kMaxLines); }
    void setCenterPt(float x, float y) { setVec2(2, x, y); }
    void setLineCount(int n) { setInt(3, n); }
    void setMaxSideLen(float v) { setFloat(4, v); }
    void setRotAngle(const float* v) { setFloatArray(5, v, kMaxLines); }
};

// The symmetry lines of a mirror: angle w_i = i * 360 / c + view rotation
// + mirror angle (minus 90 for mirror type 1), in [0, 360); k = tan(w),
// b = cy - k cx; unused entries stay 0.
struct MirrorLines {
    float rotAngle[MirrorShader::kMaxLines] = {};
    float lineK[MirrorShader::kMaxLines] = {};
    float lineB[MirrorShader::kMaxLines] = {};
    int count = 0;
};
MirrorLines mirrorLines(int lineCount, float viewRotation, float mirrorAngle, int mirrorType, float cx, float cy);

// Handle icons: 4 floats a vertex (view x, y, icon u, v), the icon on
// unit 0; one icon per group of 6 vertices.
class IconQuadShader : public UniformTableShader {
public:
    void setTex(GLuint texture) { setSampler(0, 0, texture); }

protected:
    explicit IconQuadShader(const QString& fragment);
};

class ShapeCtrlCircleShader : public IconQuadShader {
public:
    ShapeCtrlCircleShader() : IconQuadShader(QStringLiteral("shaders/shape/shapeCtrlCircle.fsh")) {}
};

// Shares the shape handles' vertex program: the guide's own vertex program
// passes on positions only, and the icons need their coordinates.
class PerspCtrlShader : public IconQuadShader {
public:
    PerspCtrlShader() : IconQuadShader(QStringLiteral("shaders/perspective/perspCtrl.fsh")) {}
};

class EyeDropperShader : public UniformTableShader {
public:
    EyeDropperShader();
    // 4 floats a vertex: inner then outer texture coordinates.
    void setCoord(const float* data, int floatCount) { bindAttribute(m_coordLocation, 1, 4, data, floatCount, false); }
    void setSrcImg(GLuint texture) { setSampler(0, 0, texture); }
    void setCenter(float x, float y) { setVec2(1, x, y); }
    void setCross(float gap, float arm, float width, float unused) { setVec4(2, gap, arm, width, unused); }
    void setRing(float inner, float outer) { setVec2(3, inner, outer); }
    void setColor0(const float* rgba) { setVec4(4, rgba); }
    void setColor(const float* rgba) { setVec4(5, rgba); }
    void setUseCurrentLayer(bool on) { setBool(6, on); }
    void setSceneUv2LayerUvMat(const QMatrix4x4& m) { setMat4(7, m); }
    void setCurrentLayer(GLuint texture) { setSampler(8, 1, texture); }
    void locateUniforms() override;
    void release() override;

private:
    int m_coordLocation = -1;
};

// Loupe corners for a pick at (px, py) in a w x h target with outer radius
// r: the quad, and per corner the texture coordinates of the ±r/3 square
// (magnified three times) and of the ±r square.
struct LoupeGeometry {
    float vertices[18];
    float coord[24];
};
LoupeGeometry loupeGeometry(float px, float py, float r, float w, float h);

class BrushCircleShader : public UniformTableShader {
public:
    BrushCircleShader();
    void setShapeTexcoord(const float* data, int floatCount)
    {
        bindAttribute(m_shapeLocation, 2, 2, data, floatCount, false);
    }
    // Optional: without it the attribute is off.
    void setCanvasCoord(const float* data, int floatCount)
    {
        bindAttribute(m_canvasLocation, 3, 2, data, floatCount, true);
    }
    void setBotTex(GLuint texture) { setSampler(0, 0, texture); }
    void setShapeTex(GLuint texture) { setSampler(1, 1, texture); }
    void setTex(GLuint texture) { setSampler(2, 2, texture); }
    void setUseShapeTex(bool on) { setBool(3, on); }
    void setUseTex(bool on) { setBool(4, on); }
    void setTexW(float v) { setFloat(5, v); }
    void setBrushColor(const float* rgba) { setVec4(6, rgba); }
    void setStyle(int v) { setInt(7, v); }
    void setOpacity(float v) { setFloat(8, v); }
    void setTexScale(float v) { setFloat(9, v); }
    void setTexBlendType(int v) { setInt(10, v); }
    void setDepth(float depth, float contrast) { setVec2(11, depth, contrast); }
    void setSquareBru(bool on) { setBool(12, on); }
    void setRevertTex(bool shape, bool texture) { setIVec2(13, shape ? 1 : 0, texture ? 1 : 0); }
    void setUseShapeColor(bool on) { setBool(14, on); }
    void setRgb2Alpha(bool on) { setBool(15, on); }
    void setHardness(float v) { setFloat(16, v); }
    void setBgColor(const float* rgba) { setVec4(17, rgba); }
    void locateUniforms() override;
    void release() override;

private:
    int m_shapeLocation = -1;
    int m_canvasLocation = -1;
};

// Its vertex program names the position "pt" and the matrix "mvpMat";
// set the matrix with setMvpMat.
class SelectAreaShader : public UniformTableShader {
public:
    SelectAreaShader();
    void setMvpMat(const QMatrix4x4& m) { setMat4(0, m); }
    void setMode(int v) { setInt(1, v); }
    void setHowDraw(int v) { setInt(2, v); }
    void setAntLineOffset(int v) { setInt(3, v); }
    void setF1Tc(float x, float y) { setVec2(4, x, y); }
    void setF2Tc(float x, float y) { setVec2(5, x, y); }
    void setEllipseDis(float v) { setFloat(6, v); }
    void setTex(GLuint texture) { setSampler(7, 0, texture); }
    void setDist(float v) { setFloat(8, v); }
};

// Foci and major axis of the ellipse inscribed in a rectangle given in
// texture coordinates (centre cx, cy; width ex, height ey).
struct EllipseFoci {
    float f1[2];
    float f2[2];
    float major;
};
EllipseFoci ellipseFoci(float cx, float cy, float ex, float ey);
