#pragma once

#include "BlendModes.h"
#include "QuadShader.h"

#include <QPointF>

// Composites a layer or a stroke onto another canvas in one simple mode;
// reads the destination from the framebuffer where the driver allows it.
class BlendShader : public QuadShader {
public:
    explicit BlendShader(int mode);
    int mode() const { return m_mode; }

    void setAaTex(GLuint t) { bindSampler(m_loc[AaTex], 0, t); }
    void setCanvasTex(GLuint t) { bindSampler(m_loc[CanvasTex], 1, t); }
    void setSrcLayerTex(GLuint t) { bindSampler(m_loc[SrcLayerTex], 2, t); }
    void setDstLayerTex(GLuint t) { bindSampler(m_loc[DstLayerTex], 3, t); }
    void setSelMask(GLuint t) { bindSampler(m_loc[SelMask], 4, t); }
    void setLayerMask(GLuint t) { bindSampler(m_loc[LayerMask], 5, t); }
    void setColor(float r, float g, float b, float a) { setUniform4f(m_loc[Color], r, g, b, a); }
    void setHollowCol(float r, float g, float b, float a) { setUniform4f(m_loc[HollowCol], r, g, b, a); }
    void setBrushOpacity(float v) { setUniform1f(m_loc[BrushOpacity], v); }
    void setMergeType(int v) { setUniform1i(m_loc[MergeType], v); }
    void setSrcLockAlpha(bool on) { setUniform1f(m_loc[SrcLockAlpha], on ? 1.0f : 0.0f); }
    void setDstLockAlpha(bool on) { setUniform1f(m_loc[DstLockAlpha], on ? 1.0f : 0.0f); }
    void setSrcLayerOpacity(float v) { setUniform1f(m_loc[SrcLayerOpacity], v); }
    void setDstLayerOpacity(float v) { setUniform1f(m_loc[DstLayerOpacity], v); }
    void setUseAaTex(bool on) { setUniform1i(m_loc[UseAaTex], on ? 1 : 0); }
    void setIsHollow(bool on) { setUniform1i(m_loc[IsHollow], on ? 1 : 0); }
    void setEraser(bool on) { setUniform1i(m_loc[Eraser], on ? 1 : 0); }
    void setOpenColorRand(bool on) { setUniform1i(m_loc[OpenColorRand], on ? 1 : 0); }
    void setUseShapeColor(bool on) { setUniform1i(m_loc[UseShapeColor], on ? 1 : 0); }
    void setUseBrushOpa(bool on) { setUniform1i(m_loc[UseBrushOpa], on ? 1 : 0); }
    void setUseSelMask(bool on) { setUniform1i(m_loc[UseSelMask], on ? 1 : 0); }
    void setBruBlendType(int v) { setUniform1i(m_loc[BruBlendType], v); }
    void setUseLayerMask(bool on) { setUniform1i(m_loc[UseLayerMask], on ? 1 : 0); }
    void setDrawMaskLayer(bool on) { setUniform1i(m_loc[DrawMaskLayer], on ? 1 : 0); }

    QString fragmentDefines() const override { return extensionHeader(); }
    void locateUniforms() override;

    enum Uniform {
        AaTex, CanvasTex, SrcLayerTex, DstLayerTex, SelMask, LayerMask, Color, HollowCol, BrushOpacity,
        MergeType, SrcLockAlpha, DstLockAlpha, SrcLayerOpacity, DstLayerOpacity, UseAaTex, IsHollow, Eraser,
        OpenColorRand, UseShapeColor, UseBrushOpa, UseSelMask, BruBlendType, UseLayerMask, DrawMaskLayer,
        UniformCount
    };

private:
    int m_mode;
    int m_loc[UniformCount] = {};
};

// The switches of one general layer composite; the registry keeps one.
struct BlendLayerRequest {
    int mode = 0;
    bool passThrough = false;
    bool plain = false;
    QString fragmentDefines;
    QString vertexDefines;
};

// Key and defines of a general layer composite: the mode clamped to 0..28,
// plus 32 for pass-through, plus 64 for the plain composite, which takes no
// layer mask, edit texture, lock-alpha texture or mask target.
struct BlendLayerVariant {
    uint64_t key;
    QString fragmentDefines;
};
BlendLayerVariant blendLayerVariant(int mode, bool passThrough, bool plain = false);

// Composites a layer in any mode, pass-through groups included.
class BlendV2Layer : public QuadShader {
public:
    // Reads the request only while it is being built.
    explicit BlendV2Layer(const BlendLayerRequest& request);

    bool bindWithDefaults();
    void setSrcLayerTex(GLuint t) { bindSampler(m_loc[SrcLayerTex], 0, t); }
    void setDstLayerTex(GLuint t) { bindSampler(m_loc[DstLayerTex], 1, t); }
    void setLayerMaskTex(GLuint t) { bindSampler(m_loc[LayerMaskTex], 2, t); }
    void setEditTex(GLuint t) { bindSampler(m_loc[EditTex], 3, t); }
    void setLockAlphaTex(GLuint t) { bindSampler(m_loc[LockAlphaTex], 4, t); }
    void setSrcLayerOpacity(float v) { setUniform1f(m_loc[SrcLayerOpacity], v); }
    void setDstLayerOpacity(float v) { setUniform1f(m_loc[DstLayerOpacity], v); }
    void setDstLockAlpha(bool on) { setUniform1f(m_loc[DstLockAlpha], on ? 1.0f : 0.0f); }
    void setCanvSiz(float w, float h) { setUniform2f(m_loc[CanvSiz], w, h); }
    void setUseLayerMask(bool on) { setUniform1i(m_loc[UseLayerMask], on ? 1 : 0); }
    void setEditTexType(int v) { setUniform1i(m_loc[EditTexType], v); }
    void setToLayerMask(bool on) { setUniform1i(m_loc[ToLayerMask], on ? 1 : 0); }
    void setLockAlpha(bool on) { setUniform1i(m_loc[LockAlpha], on ? 1 : 0); }

    QString fragmentDefines() const override { return extensionHeader() + m_request.fragmentDefines; }
    QString vertexDefines() const override { return m_request.vertexDefines; }
    void locateUniforms() override;

private:
    enum Uniform {
        SrcLayerTex, DstLayerTex, LayerMaskTex, EditTex, LockAlphaTex, SrcLayerOpacity, DstLayerOpacity,
        DstLockAlpha, CanvSiz, UseLayerMask, EditTexType, ToLayerMask, LockAlpha, UniformCount
    };
    const BlendLayerRequest m_request;
    int m_loc[UniformCount] = {};
};

// The brush texture switches of a stroke composite.
struct StrokeTextureParams {
    bool useTexture = false;
    GLuint texture = 0;
    bool reverse = false;
    bool reverseSecond = false;
    int texBlendType = 0;
    float texWidth = 0;
    float texHeight = 0;
    float texScale = 1;
    float contrast = 0;
    float depth = 0;
    float depthSecond = 0;
    bool useTexColor = false;
    bool useTexColorSecond = false;
};

// How a stroke composite offsets its brush texture.
struct StrokeTexOffsetParams {
    bool fixedTexture = false;
    int version = 0;
    int count = 0;
    float offsetX = 0;
    float offsetY = 0;
    float scale = 1;
    float base = 0;
    bool useOffset = false;
};
QPointF strokeTexOffset(const StrokeTexOffsetParams& p);

// (sin a, cos a) of an angle in degrees.
QPointF rotationSinCos(float degrees);

// What the two stroke composites share: samplers on units 0..6 and the
// blend, opacity, mask and texture uniforms.
class StrokeBlendShader : public QuadShader {
public:
    void setAaTex(GLuint t) { bindSampler(m_loc[AaTex], 0, t); }
    void setCanvasTex(GLuint t) { bindSampler(m_loc[CanvasTex], 1, t); }
    void setSrcLayerTex(GLuint t) { bindSampler(m_loc[SrcLayerTex], 2, t); }
    void setDstLayerTex(GLuint t) { bindSampler(m_loc[DstLayerTex], 3, t); }
    void setSelMask(GLuint t) { bindSampler(m_loc[SelMask], 4, t); }
    void setLayerMask(GLuint t) { bindSampler(m_loc[LayerMask], 6, t); }
    void setColor(float r, float g, float b, float a) { setUniform4f(m_loc[Color], r, g, b, a); }
    void setHollowCol(float r, float g, float b, float a) { setUniform4f(m_loc[HollowCol], r, g, b, a); }
    void setSrcLockAlpha(bool on) { setUniform1f(m_loc[SrcLockAlpha], on ? 1.0f : 0.0f); }
    void setDstLockAlpha(bool on) { setUniform1f(m_loc[DstLockAlpha], on ? 1.0f : 0.0f); }
    void setSrcLayerOpacity(float v) { setUniform1f(m_loc[SrcLayerOpacity], v); }
    void setDstLayerOpacity(float v) { setUniform1f(m_loc[DstLayerOpacity], v); }
    void setEraser(bool on) { setUniform1i(m_loc[Eraser], on ? 1 : 0); }
    void setUseSelMask(bool on) { setUniform1i(m_loc[UseSelMask], on ? 1 : 0); }
    // (blend type, dual mode, dual-mode switch).
    void setBruBlendType(int blendType, int dualMode);
    // The index of the layer's mode (blendIndexOfMode).
    void setBlendMode(int index) { setUniform1i(m_loc[BlendMode], index); }
    void setCanvSiz(float w, float h) { setUniform2f(m_loc[CanvSiz], w, h); }
    void setBlendStren(float strength, float on) { setUniform2f(m_loc[BlendStren], strength, on); }
    void setTextureGroup(const StrokeTextureParams& p);
    void setPThrough(bool on) { setUniform1i(m_loc[PThrough], on ? 1 : 0); }
    void setTexOffset(float x, float y) { setUniform2f(m_loc[TexOffset], x, y); }
    void setRotRad(float degrees);
    void setUseLayerMask(bool on) { setUniform1i(m_loc[UseLayerMask], on ? 1 : 0); }
    void setDrawMaskLayer(bool on) { setUniform1i(m_loc[DrawMaskLayer], on ? 1 : 0); }

    QString fragmentDefines() const override { return extensionHeader(); }
    void locateUniforms() override;

    enum Uniform {
        AaTex, CanvasTex, SrcLayerTex, DstLayerTex, SelMask, TexTex, LayerMask, Color, HollowCol, SrcLockAlpha,
        DstLockAlpha, SrcLayerOpacity, DstLayerOpacity, Eraser, UseSelMask, BruBlendType, BlendMode, CanvSiz,
        BlendStren, UseTex, UseTexCol, TexBlendType, TexWidth, TexScale, Contrast, Depth, ReverseTex, PThrough,
        TexOffset, RotRad, UseLayerMask, DrawMaskLayer, UniformCount
    };
    int location(Uniform u) const { return m_loc[u]; }

protected:
    StrokeBlendShader() : QuadShader(7) {}

private:
    int m_loc[UniformCount] = {};
};

// Stroke composite of the current stroke generations.
class BlendShader2 : public StrokeBlendShader {
public:
    BlendShader2();
    void setHollowCol1(float r, float g, float b, float a) { setUniform4f(m_loc[HollowCol1], r, g, b, a); }
    void setBrushOpacity(float stroke, float dual, float engine) { setUniform3f(m_loc[BrushOpacity], stroke, dual, engine); }
    void setIsHollow(bool main, bool dual) { setUniform2i(m_loc[IsHollow], main ? 1 : 0, dual ? 1 : 0); }
    void setUseAaTex(bool on) { setUniform1i(m_loc[UseAaTex], on ? 1 : 0); }
    void setUseShapeColor(bool on) { setUniform1i(m_loc[UseShapeColor], on ? 1 : 0); }
    void setUseBrushOpa(bool on) { setUniform1i(m_loc[UseBrushOpa], on ? 1 : 0); }
    void setLineVer(int v) { setUniform1i(m_loc[LineVer], v); }
    void setTransmit(int v) { setUniform1i(m_loc[Transmit], v); }
    void setBorder(bool use, float width, float strength, int type);
    void setRenderCount(int v) { setUniform1i(m_loc[RenderCount], v); }
    void setWaterColorEdge(bool on, float a, float b, float c);
    void setDualBru(bool on) { setUniform1i(m_loc[DualBru], on ? 1 : 0); }
    void setDualTransmit(int a, int b) { setUniform2i(m_loc[DualTransmit], a, b); }
    void setCalBorderF(float v) { setUniform1f(m_loc[CalBorderF], v); }
    void locateUniforms() override;

private:
    enum Uniform {
        HollowCol1, BrushOpacity, IsHollow, UseAaTex, UseShapeColor, UseBrushOpa, LineVer, BorderType, Transmit,
        UseBorder, BorderWs, RenderCount, WcBorder, WcHard, DualBru, DualTransmit, CalBorderF, UniformCount
    };
    int m_loc[UniformCount] = {};
};

// Stroke composite of the stroke kinds with colour jitter.
class BlendSIShader : public StrokeBlendShader {
public:
    BlendSIShader();
    void setBrushOpacity(float stroke, float dual) { setUniform2f(m_loc[BrushOpacity], stroke, dual); }
    void setSlParams(float strokeColor, float fill) { setUniform2f(m_loc[SlParams], strokeColor, fill); }
    // The three shifts and the mix amount when on, else zero.
    void setColorRand(bool on, float h, float s, float v, float c);
    void setColorHSVRand(float h, float s, float v) { setUniform3f(m_loc[ColorHSVRand], h, s, v); }
    void locateUniforms() override;

private:
    enum Uniform { BrushOpacity, SlParams, ColorRand, ColorHSVRand, UniformCount };
    int m_loc[UniformCount] = {};
};

