#pragma once

#include "BrushStampRequest.h"
#include "Shader.h"

class Brush;
struct GLCapabilities;

// The brush stamping program of the current stroke format: one source pair,
// one program per feature combination (see BrushStampRequest). Blends in the
// shader where the destination can be read, through framebuffer fetch or
// the canvas image. Render thread only.
class BrushShader2 : public Shader {
public:
    // Reads the request only while it is being built.
    explicit BrushShader2(const BrushStampRequest& request);
    // The GL self-test form: built from source text the test supplies.
    BrushShader2(const BrushStampRequest& request, const QByteArray& vertexSource,
                 const QByteArray& fragmentSource);

    static ShaderVariant buildVariantPreludes(const BrushStampRequest& request) { return brushShaderVariant(request); }

    void locateUniforms() override;
    QByteArray versionHeader() const override;
    QString fragmentDefines() const override;
    QString vertexDefines() const override;
    void afterCompile(const QByteArray& vertexText, const QByteArray& fragmentText) override;
    void afterLink(bool linked) override;
    void release() override;

    // Draws when built and not skipped; the first draw names the program in
    // the crash record.
    void draw(GLenum mode, int first, int count);

    enum Attribute {
        InPosition, InTexcoord, InTexOffset, HalfLineWidth, InOriCent, InCent, InTexcoord1, InOpacity,
        InColorHSVRand, InSSS, InOriCent2, Pressu, InRoundness, InTiltParams, AttributeCount
    };
    // Streams one attribute into its buffer slot; a null or empty array
    // disables it, except "pressu", which always uploads.
    void setAttribute(Attribute attribute, const float* data, int floatCount);

    enum Uniform {
        Roundness, ShapeSize, TexWidth, Hardness, TexScale, Contrast, Depth2, Ver, BrushColor, HollowCol, HollowVal,
        Opacity, MixCol, ColorRand, ColorPress, TexSiz, BlendStrenAA, NeedReturn, VertReverseTex, MinColorP,
        TexOffsetV2, TexDragOffs, RandAlp, RgbAssiColScal, TramRevShaTex, TiltSpread, TmbLen, TmbTaper, BlurRadi,
        TmbStrenth, TmbType, MixColStren, UniformCount
    };
    void setFloat(Uniform u, float v) { setUniform1f(m_loc[u], v); }
    void setVec2(Uniform u, float x, float y) { setUniform2f(m_loc[u], x, y); }
    void setVec3(Uniform u, float x, float y, float z) { setUniform3f(m_loc[u], x, y, z); }
    void setVec4(Uniform u, float x, float y, float z, float w) { setUniform4f(m_loc[u], x, y, z, w); }
    void setInt(Uniform u, int v) { setUniform1i(m_loc[u], v); }
    void setIvec2(Uniform u, int x, int y) { setUniform2i(m_loc[u], x, y); }
    int location(Uniform u) const { return m_loc[u]; }

    // Sets the uniforms that come straight from the brush record.
    void setBrushUniforms(const Brush& brush, int strokeVersion, bool smear);

    void setBaseImage(GLuint texture) { bindSampler(m_baseImage, 0, texture); }
    void setShapeTex(GLuint texture) { bindSampler(m_shapeTex, 1, texture); }
    void setUvTex(GLuint texture) { bindSampler(m_uvTex, 2, texture); }
    void setSelMask(GLuint texture) { bindSampler(m_selMask, 3, texture); }
    // The destination canvas as an image on unit 2, in image mode only.
    void setCanvasImage(GLuint texture);

    int imageFormat() const { return m_imageFormat; }
    const QByteArray& vertexText() const { return m_vertexText; }
    const QByteArray& fragmentText() const { return m_fragmentText; }

private:
    const BrushStampRequest m_request; // the switches this variant was built with
    int m_imageFormat = 0;
    QByteArray m_vertexText;
    QByteArray m_fragmentText;
    bool m_drawnOnce = false;
    int m_attr[AttributeCount] = {};
    int m_loc[UniformCount] = {};
    int m_baseImage = -1, m_shapeTex = -1, m_uvTex = -1, m_selMask = -1, m_image = -1;
};

// The texts of the program that depend on the driver; a capability record
// is passed so that any driver's answers can be checked.
struct BrushProgramHeaders {
    QByteArray version;
    QString fragmentPrelude; // extension block, VTF line
    QString imageDeclarations;
    QString interlockMacros;
};
BrushProgramHeaders brushProgramHeaders(const GLCapabilities& caps, bool shaderBlend, int imageFormat);

// The pen-tilt spread curve of "tiltSpread".
float tiltSpreadCurve(float spread);
