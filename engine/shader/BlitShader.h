#pragma once

#include "Shader.h"

#include <cstdint>

// Colour-space transform of the programs that convert colours: a lookup
// table step (kind 1) or a matrix with two curves (kind 2), then the kinds
// of the first and the later step; (0, 0) means no transform.
class ColSpaPara {
public:
    virtual ~ColSpaPara() = default;
    virtual void setColSpaTex(GLuint texture) = 0;
    virtual void setConnTransf(const float* matrix9) = 0;
    virtual void setSrcGamma(const float* params7) = 0;
    virtual void setDstGamma(const float* params7) = 0;
    virtual void setColTransType(int first, int later) = 0;
};

// The switches that choose one blit variant.
struct BlitSwitches {
    bool colorSpaceTransform = false;
    bool antiAliasing = false;
    bool highQuality = false;
    bool selectionMask = false;
    bool renderRadius = false;
    bool greyColor = false;
    int sampleType = 0;
    bool nearest = false;
    // A bare copy at an opacity, for the draws that need none of the other
    // switches nor any optional texture; it overrides every other switch.
    bool plain = false;
};

// The switches with the define texts made for them; the registry keeps one, reused.
struct BlitRequest : BlitSwitches {
    QString fragmentDefines;
    QString vertexDefines;
};

struct ShaderVariant {
    uint64_t key = 0;
    QString fragmentDefines;
    QString vertexDefines;
};

// One key bit and one define per switch; sample types 2 and above share.
// The plain copy is a variant of its own, key bit 8.
ShaderVariant blitVariant(const BlitRequest& request);

// The general texture copy. Callers bind it through bindWithDefaults.
class BlitShader : public Shader, public ColSpaPara {
public:
    // Reads the request only while it is being built.
    explicit BlitShader(const BlitRequest& request);

    bool bindWithDefaults();

    void setInTexcoord(const float* data, int floatCount);
    void setSrcImage(GLuint texture) { bindSampler(m_loc[SrcImage], 0, texture); }
    void setSelMask(GLuint texture) { bindSampler(m_loc[SelMask], 1, texture); }
    void setLayerMask(GLuint texture) { bindSampler(m_loc[LayerMask], 3, texture); }
    void setEditTex(GLuint texture) { bindSampler(m_loc[EditTex], 4, texture); }
    void setLockAlphaTex(GLuint texture) { bindSampler(m_loc[LockAlphaTex], 5, texture); }
    void setOpacity(float v) { setUniform1f(m_loc[Opacity], v); }
    void setBlitType(int v) { setUniform1i(m_loc[BlitType], v); }
    void setBotColor(float r, float g, float b, float a) { setUniform4f(m_loc[BotColor], r, g, b, a); }
    void setUseBotColor(bool on) { setUniform1f(m_loc[UseBotColor], on ? 1.0f : 0.0f); }
    void setSrcImgSize(float w, float h) { setUniform2f(m_loc[SrcImgSize], w, h); }
    void setMaskImgSize(float w, float h) { setUniform2f(m_loc[MaskImgSize], w, h); }
    void setCenterPt(float x, float y) { setUniform2f(m_loc[CenterPt], x, y); }
    void setRenderRadius(float v) { setUniform1f(m_loc[RenderRadius], v); }
    void setReverseMask(bool on) { setUniform1i(m_loc[ReverseMask], on ? 1 : 0); }
    void setOneZero(int v) { setUniform1i(m_loc[OneZero], v); }
    void setOffs(float v) { setUniform1f(m_loc[Offs], v); }
    // Both colours or neither.
    void setCaaCbb(const float* caa, const float* cbb);
    void setSrcR8(bool on) { setUniform1f(m_loc[SrcR8], on ? 1.0f : 0.0f); }
    void setRender2LayerMask(bool on) { setUniform1i(m_loc[Render2LayerMask], on ? 1 : 0); }
    void setUseLayerMask(bool on) { setUniform1i(m_loc[UseLayerMask], on ? 1 : 0); }
    void setImgPosFixed(bool on) { setUniform1f(m_loc[ImgPosFixed], on ? 1.0f : 0.0f); }
    void setEditTexType(int v) { setUniform1i(m_loc[EditTexType], v); }
    void setLockAlpha(bool on) { setUniform1i(m_loc[LockAlpha], on ? 1 : 0); }
    void setSapTyp(int v) { setUniform1i(m_loc[SapTyp], v); }

    void setColSpaTex(GLuint texture) override { bindSampler(m_loc[ColSpaTex], 2, texture); }
    void setConnTransf(const float* matrix9) override;
    void setSrcGamma(const float* params7) override;
    void setDstGamma(const float* params7) override;
    void setColTransType(int first, int later) override { setUniform2i(m_loc[ColTransType], first, later); }

    void locateUniforms() override;
    QString fragmentDefines() const override;
    QString vertexDefines() const override;
    void release() override;

    enum Uniform {
        SrcImage, SelMask, ColSpaTex, LayerMask, EditTex, LockAlphaTex, Opacity, BlitType, BotColor,
        UseBotColor, SrcImgSize, MaskImgSize, CenterPt, RenderRadius, ReverseMask, OneZero, Offs, Caa, Cbb,
        SrcR8, Render2LayerMask, UseLayerMask, ImgPosFixed, EditTexType, LockAlpha, SapTyp, ConnTransf,
        SrcGamma, DstGamma, ColTransType, UniformCount
    };
    int location(Uniform u) const { return m_loc[u]; }

private:
    const BlitRequest m_request; // the switches this variant was built with
    int m_texcoordLocation = -1;
    int m_loc[UniformCount] = {};
};

