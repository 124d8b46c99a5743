#include "BrushShader2.h"

#include "BrushModel.pb.h"
#include "GLCapabilities.h"
#include "PendingBrushShader.h"

#include <QOpenGLContext>
#include <algorithm>
#include <cmath>

namespace {
const char* const kAttributes[BrushShader2::AttributeCount] = {
    "inPosition", "inTexcoord", "inTexOffset", "halfLineWidth", "inOriCent", "inCent", "inTexcoord1",
    "inOpacity", "inColorHSVRand", "inSSS", "inOriCent2", "pressu", "inRoundness", "inTiltParams"};
const int kComponents[BrushShader2::AttributeCount] = {3, 2, 1, 1, 2, 2, 2, 1, 4, 1, 2, 2, 1, 2};

const char* const kUniforms[BrushShader2::UniformCount] = {
    "roundness", "shapeSize", "texWidth", "hardness", "texScale", "contrast", "depth2", "ver", "brushColor",
    "hollowCol", "hollowVal", "opacity", "mixCol", "colorRand", "colorPress", "texSiz", "blendStrenAA",
    "needReturn", "vertReverseTex", "minColorP", "texOffsetV2", "texDragOffs", "randAlp", "rgbAssiColScal",
    "tramRevShaTex", "tiltSpread", "tmbLen", "tmbTaper", "blurRadi", "tmbStrenth", "tmbType", "mixColStren"};

bool imageMode(const GLCapabilities& caps, bool shaderBlend)
{
    return shaderBlend && caps.loadStore && !caps.extFetch && !caps.armFetch;
}

QByteArray versionFor(const GLCapabilities& caps)
{
    const int v = caps.major * 10 + caps.minor;
    if (v >= 46)
        return QByteArrayLiteral("#version 460\n");
    if (v >= 41 && v <= 45)
        return QStringLiteral("#version %1\n").arg(v * 10).toLatin1();
    return QByteArrayLiteral("#version 400\n");
}

struct Rgb {
    float r, g, b;
};

// Colour channels of a record colour word 0xAARRGGBB.
Rgb rgbOf(int32_t argb)
{
    const auto word = uint32_t(argb);
    return {float((word >> 16) & 0xFF) / 255.0f, float((word >> 8) & 0xFF) / 255.0f, float(word & 0xFF) / 255.0f};
}

void setCrashRecord(const QByteArray& vertex, const QByteArray& fragment, bool inDraw)
{
    pendingVertexSource = vertex;
    pendingFragmentSource = fragment;
    pendingBeforeDraw = inDraw;
}
} // namespace

float tiltSpreadCurve(float spread)
{
    const float t = std::clamp(spread, 0.0f, 1.0f);
    const float d = 1.0f - 2.0f * t;
    return std::min(t, 1.0f - t) * d / (std::sqrt(std::fabs(d)) + 1.0f) + t;
}

BrushProgramHeaders brushProgramHeaders(const GLCapabilities& caps, bool shaderBlend, int imageFormat)
{
    BrushProgramHeaders h;
    const bool image = imageMode(caps, shaderBlend);
    h.version = image ? versionFor(caps) : QByteArrayLiteral("#version 400\n");
    QString ext;
    QString lockName;
    if (shaderBlend && caps.extFetch) {
        ext = QStringLiteral("#extension GL_EXT_shader_framebuffer_fetch : require\n"
                             "#define EXT_SHADER_FRAMEBUFFER_FETCH 1\n");
    } else if (shaderBlend && caps.armFetch) {
        ext = QStringLiteral("#extension GL_ARM_shader_framebuffer_fetch : require\n"
                             "#define ARM_SHADER_FRAMEBUFFER_FETCH 1\n");
    } else if (image) {
        ext = QStringLiteral("#extension GL_ARB_shader_image_load_store : enable\n"
                             "#define ARB_shader_image_load_store 1\n");
        if (caps.can_use_interlock_ext && (caps.arbLock || caps.nvLock)) {
            lockName = caps.arbLock ? QStringLiteral("ARB") : QStringLiteral("NV");
            ext += QStringLiteral("#extension GL_%1_fragment_shader_interlock : enable\n"
                                  "#define %1_fragment_shader_interlock 1\n")
                       .arg(lockName);
        }
    }
    if (caps.vertexTextureSupported)
        ext += QStringLiteral("#define SUPPORT_VTF 1\n");
    h.fragmentPrelude = ext;
    if (image && imageFormat == 1)
        h.imageDeclarations = QStringLiteral("layout(rgba16f) coherent uniform image2D image2d16f;\n");
    else if (image && imageFormat == 2)
        h.imageDeclarations = QStringLiteral("layout(rgba8) coherent uniform image2D image2d;\n");
    if (lockName.isEmpty()) {
        h.interlockMacros = QStringLiteral("#define BEGIN_FRAGMENT_INTERLOCK()\n#define END_FRAGMENT_INTERLOCK()\n");
        return h;
    }
    const QString imageName = imageFormat == 1 ? QStringLiteral("image2d16f") : QStringLiteral("image2d");
    const QString store = imageFormat == 1 || imageFormat == 2
                              ? QStringLiteral("imageStore(%1, ivec2(gl_FragCoord.xy), imageOutColor)").arg(imageName)
                              : QString();
    h.interlockMacros = QStringLiteral("layout(pixel_interlock_ordered) in;\nvec4 imageOutColor;\n"
                                       "#define BEGIN_FRAGMENT_INTERLOCK() beginInvocationInterlock%1()\n"
                                       "#define END_INVOCATION_INTERLOCK() endInvocationInterlock%1()\n"
                                       "#define STORE_IMAGE_OUT_COLOR() %2\n"
                                       "#define END_FRAGMENT_INTERLOCK() STORE_IMAGE_OUT_COLOR(); "
                                       "END_INVOCATION_INTERLOCK()\n")
                            .arg(lockName, store);
    return h;
}

BrushShader2::BrushShader2(const BrushStampRequest& request)
    : Shader(3)
    , m_request(request)
    , m_imageFormat(request.imageFormat)
{
    initFromFiles(QStringLiteral("shaders/brushV2.vsh"), QStringLiteral("shaders/brushV2.fsh"), request.shaderBlend);
}

BrushShader2::BrushShader2(const BrushStampRequest& request, const QByteArray& vertexSource,
                           const QByteArray& fragmentSource)
    : Shader(3)
    , m_request(request)
    , m_imageFormat(request.imageFormat)
{
    init(vertexSource, fragmentSource, request.shaderBlend);
}

QByteArray BrushShader2::versionHeader() const
{
    return brushProgramHeaders(glCapabilities(), shaderBlend(), m_imageFormat).version;
}

QString BrushShader2::fragmentDefines() const
{
    const BrushProgramHeaders h = brushProgramHeaders(glCapabilities(), shaderBlend(), m_imageFormat);
    return h.fragmentPrelude + m_request.fragmentDefines + h.imageDeclarations + h.interlockMacros;
}

QString BrushShader2::vertexDefines() const
{
    QString text = glCapabilities().vertexTextureSupported ? QStringLiteral("#define SUPPORT_VTF 1\n") : QString();
    return text + m_request.vertexDefines;
}

void BrushShader2::afterCompile(const QByteArray& vertexText, const QByteArray& fragmentText)
{
    m_vertexText = vertexText;
    m_fragmentText = fragmentText;
    setCrashRecord(vertexText, fragmentText, false);
}

void BrushShader2::afterLink(bool) { setCrashRecord({}, {}, false); }

void BrushShader2::locateUniforms()
{
    for (int i = 0; i < AttributeCount; ++i)
        m_attr[i] = attribLocation(kAttributes[i]);
    locateAll(kUniforms, UniformCount, m_loc);
    m_baseImage = uniformLocation("baseImage");
    m_shapeTex = uniformLocation("shapeTex");
    m_uvTex = uniformLocation("uvTex");
    m_selMask = uniformLocation("selMask");
    m_image = uniformLocation(m_imageFormat == 1 ? "image2d16f" : "image2d");
}

void BrushShader2::setAttribute(Attribute a, const float* data, int floatCount)
{
    bindAttribute(m_attr[a], int(a), kComponents[a], data, floatCount, a != Pressu);
}

void BrushShader2::setCanvasImage(GLuint texture)
{
    if (!texture || (m_imageFormat != 1 && m_imageFormat != 2) || m_image < 0)
        return;
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindImageTexture(2, texture, 0, GL_FALSE, 0, GL_READ_WRITE, m_imageFormat == 1 ? GL_RGBA16F : GL_RGBA8);
    glUniform1i(m_image, 2);
}

void BrushShader2::setBrushUniforms(const Brush& b, int strokeVersion, bool smear)
{
    const bool oldEngine = b.enginever() < 1;
    const float alpha = b.alpha();
    setIvec2(Ver, b.ver(), strokeVersion);
    const Rgb color = rgbOf(b.color());
    setVec4(BrushColor, color.r, color.g, color.b, 1.0f);
    const bool newHollow = b.ver() > 21;
    const Rgb hollow = newHollow ? rgbOf(b.hollowcolor()) : Rgb{1, 1, 1};
    setVec4(HollowCol, hollow.r, hollow.g, hollow.b, newHollow ? b.hollowalpha() : 1.0f);
    setFloat(HollowVal, b.hollowval());
    setFloat(Opacity, smear || oldEngine ? alpha : 1.0f);
    if (b.opencolorpres())
        setVec4(ColorPress, b.colorpresh(), b.colorpress(), b.colorpresv(), b.colorpresc());
    else
        setVec4(ColorPress, 0, 0, 0, 0);
    setVec2(BlendStrenAA, strokeVersion < 15 ? 3.0f : 4.0f, (1.0f - b.brublendstren()) * 0.5f + 0.5f);
    setInt(VertReverseTex, strokeVersion > 17 ? 1 : 0);
    setVec2(MinColorP, b.colorpresminp(), oldEngine ? 1.0f : (b.opacitysmooth() ? 0.0f : 1.0f));
    setVec2(RandAlp, b.dynamicalpha(), oldEngine ? b.smallalpha() * alpha : b.smallalpha());
    setFloat(RgbAssiColScal, b.rgbassicolscal() ? 1.0f : 0.0f);
    setFloat(TiltSpread, tiltSpreadCurve(b.tiltspread()));
    setFloat(Contrast, float(b.contrast()));
    if (smear) {
        setVec2(BlurRadi, b.smearblur(), 2048.0f);
        setFloat(TmbStrenth, b.smearstrength());
    }
}

void BrushShader2::draw(GLenum mode, int first, int count)
{
    if (!canDraw())
        return;
    if (!m_drawnOnce) {
        m_drawnOnce = true;
        setCrashRecord(m_vertexText, m_fragmentText, true);
    }
    glDrawArrays(mode, first, count);
}

void BrushShader2::release()
{
    if (isValidInCurrentContext()) {
        for (int i = InTexcoord; i < AttributeCount; ++i)
            disableAttrib(m_attr[i]);
        unbindTextureUnits(4);
    }
    Shader::release();
    setCrashRecord({}, {}, false);
}
