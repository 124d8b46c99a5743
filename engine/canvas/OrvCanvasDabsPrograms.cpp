#include "OrvCanvasDabsPrograms.h"

#include "BrushModel.pb.h"
#include "CanvasDrawing.h"
#include "ColorWord.h"
#include "DabVertexStreams.h"
#include "GLCapabilities.h"
#include "OrvPath.h"

#include <algorithm>
#include <cmath>

namespace dab_programs {
namespace {
constexpr GLbitfield kDabBarriers = 0x428; // framebuffer, image access and texture fetch

bool colourEffects(const Brush& b)
{
    return (b.useshape() && b.shapecolor()) || b.opencolorrand() || b.opencolorpres() || b.rgbassicolscal();
}

// Premultiplied RGBA of a record colour word with its alpha scaled.
std::array<float, 4> premultiplied(int32_t argb, float alphaFactor)
{
    std::array<float, 4> c{};
    argbToPremultipliedRgba(uint32_t(argb), alphaFactor, c.data());
    return c;
}

// Smudge and colour-mixing values of a batch.
struct MixValues {
    float length = 1, taper = 0, blur = 0, strength = 0;
};

MixValues mixValues(const StrokeRenderState& s)
{
    const Brush& b = *s.args.brush;
    MixValues m;
    if (s.args.brushType != kBruSmear) {
        m.strength = b.mixcollen() * 0.98f + 0.02f;
        m.taper = s.smallMix ? 0.0f : b.mixcoltaper();
        m.length = s.smallMix ? 1.0f : b.smearlen() + 1;
        m.blur = s.smallMix ? b.mixcoltaper() : b.smearblur();
    } else {
        m.strength = b.smearstrength();
        m.taper = b.smeartaper() + 3 > 0.25f ? 1.0f / (b.smeartaper() + 3) : 0.0f;
        m.length = b.smearlen() + 1;
        m.blur = b.smearblur();
    }
    return m;
}

bool mixingColour(const StrokeRenderState& s) { return s.args.brushType != kBruSmear; }

// Texture offsets of the batch: origin at the path's first point (GL rows).
struct TextureOffsets {
    float originX = 0, originY = 0, first = 0, second = 0;
};

TextureOffsets textureOffsets(const StrokeRenderState& s, float canvasH)
{
    const Brush& b = *s.args.brush;
    const OrvPath& path = *s.args.path;
    TextureOffsets t;
    t.originX = path.pointCount() > 0 ? path.point(0).x : 0.0f;
    t.originY = path.pointCount() > 0 ? canvasH - path.point(0).y : 0.0f;
    const bool v31 = s.brushVersion >= 31;
    t.first = v31 || !b.texoffsettype() ? b.texoffsetv2() : 0.0f;
    t.second = v31 ? b.texdragoffset() : (b.texoffsettype() ? b.texoffsetv2() : 0.0f);
    return t;
}

} // namespace

void setPlainBlendState(QOpenGLExtraFunctions& gl, const StrokeRenderState& s, bool shaderBlend)
{
    const Brush& b = *s.args.brush;
    if (s.args.lineVersion > 13 && shaderBlend) {
        if (s.args.fixedPressure)
            gl.glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ONE, GL_ZERO);
        else
            gl.glBlendFunc(GL_ONE, GL_ZERO);
        return;
    }
    if (s.args.fixedPressure) {
        // Only alpha accumulates.
        gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        return;
    }
    GLenum colour = GL_FUNC_ADD, alpha = GL_FUNC_ADD;
    if (s.brushVersion > 10 && !colourEffects(b)) {
        colour = GL_MAX;
        alpha = b.brushflowsmooth() ? GL_MAX : GL_FUNC_ADD;
    } else if (s.brushVersion <= 10 && b.transmit()) {
        alpha = GL_MAX;
    }
    gl.glBlendEquationSeparate(colour, alpha);
    if (b.hollowval() != 0)
        gl.glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void uploadStreams(BrushShader2& shader, const DabVertexStreams& v)
{
    const auto n = [](const std::vector<float>& s) { return int(s.size()); };
    shader.setAttribute(BrushShader2::InPosition, v.positions.data(), n(v.positions));
    shader.setAttribute(BrushShader2::InTexcoord, v.corners.data(), n(v.corners));
    shader.setAttribute(BrushShader2::InTexcoord1, v.corners2.data(), n(v.corners2));
    shader.setAttribute(BrushShader2::InTexOffset, v.textureAngle.data(), n(v.textureAngle));
    shader.setAttribute(BrushShader2::Pressu, v.pressureDepth.data(), n(v.pressureDepth));
    shader.setAttribute(BrushShader2::HalfLineWidth, v.halfSize.data(), n(v.halfSize));
    shader.setAttribute(BrushShader2::InOriCent, v.centres.data(), n(v.centres));
    shader.setAttribute(BrushShader2::InOriCent2, v.centres2.data(), n(v.centres2));
    shader.setAttribute(BrushShader2::InCent, v.normCentres.data(), n(v.normCentres));
    shader.setAttribute(BrushShader2::InSSS, v.mixRamp.data(), n(v.mixRamp));
    shader.setAttribute(BrushShader2::InOpacity, v.opacity.data(), n(v.opacity));
    shader.setAttribute(BrushShader2::InRoundness, v.roundness.data(), n(v.roundness));
    shader.setAttribute(BrushShader2::InTiltParams, v.tilt.data(), n(v.tilt));
    if (!v.colourJitter.empty())
        shader.setAttribute(BrushShader2::InColorHSVRand, v.colourJitter.data(), n(v.colourJitter));
}

void uploadStreams(LegacyBrushShader& shader, const DabVertexStreams& v, std::vector<float>& jitter3)
{
    const auto n = [](const std::vector<float>& s) { return int(s.size()); };
    jitter3.clear();
    for (size_t i = 0; i + 3 < v.colourJitter.size(); i += 4)
        jitter3.insert(jitter3.end(), {v.colourJitter[i], v.colourJitter[i + 1], v.colourJitter[i + 2]});
    shader.bindPositions(v.positions.data(), n(v.positions));
    shader.setAttribute(LegacyBrushShader::InTexcoord, v.corners.data(), n(v.corners));
    shader.setAttribute(LegacyBrushShader::InTexOffset, v.textureAngle.data(), n(v.textureAngle));
    shader.setAttribute(LegacyBrushShader::HalfLineWidth, v.halfSize.data(), n(v.halfSize));
    shader.setAttribute(LegacyBrushShader::InOriCent, v.centres2.data(), n(v.centres2));
    shader.setAttribute(LegacyBrushShader::InCent, v.centres.data(), n(v.centres));
    shader.setAttribute(LegacyBrushShader::InTexcoord1, v.corners2.data(), n(v.corners2));
    shader.setAttribute(LegacyBrushShader::InOpacity, v.opacity.data(), n(v.opacity));
    shader.setAttribute(LegacyBrushShader::InColorHSVRand, jitter3.data(), n(jitter3));
    shader.setAttribute(LegacyBrushShader::InSSS, v.mixRamp.data(), n(v.mixRamp));
}

float shaderRoundness(const StrokeRenderState& s)
{
    const Brush& b = *s.args.brush;
    if (s.engineVersion > 0 || (s.args.lineVersion > 10 && !b.square()))
        return 0.5f;
    return std::max(b.roundness(), 0.02f) * 0.5f;
}

void setStrokeUniforms(BrushShader2& shader, const StrokeRenderState& s, float canvasW, float canvasH, bool mixing)
{
    const Brush& b = *s.args.brush;
    shader.setBrushUniforms(b, s.args.lineVersion, mixing);
    shader.setFloat(BrushShader2::Roundness, shaderRoundness(s));
    shader.setFloat(BrushShader2::ShapeSize, float(shapeLargerSide(s)));
    shader.setVec2(BrushShader2::TexWidth, float(s.textureWidth), float(s.textureHeight));
    shader.setFloat(BrushShader2::Hardness, b.hardness());
    shader.setFloat(BrushShader2::TexScale, b.texscale());
    shader.setVec2(BrushShader2::Depth2, b.depth(), 1.0f - b.depth2());
    shader.setVec4(BrushShader2::ColorRand, b.colorrandh(), b.colorrands(), b.colorrandv(), b.colorrandc());
    shader.setVec2(BrushShader2::TexSiz, canvasW, canvasH);
    shader.setVec3(BrushShader2::TramRevShaTex, s.transmit ? 1.0f : 0.0f, b.reverseshape() ? 1.0f : 0.0f,
                   b.reversetex() ? 1.0f : 0.0f);
    const TextureOffsets t = textureOffsets(s, canvasH);
    shader.setVec4(BrushShader2::TexOffsetV2, t.originX, t.originY, t.first, b.usetexoffset() ? 1.0f : 0.0f);
    shader.setVec4(BrushShader2::TexDragOffs, t.second, b.texoffsetlinernd(), 0.0f, 0.0f);
    shader.setInt(BrushShader2::MixCol, 0);
    if (mixing) {
        const MixValues m = mixValues(s);
        const bool colour = mixingColour(s);
        const float water = 1.0f - b.mixcolwatstren() * (s.brushVersion > 29 ? b.alpha() : 1.0f);
        const float light = (colour ? b.mixcollight() : b.smearlight()) * 1.2f + 1.0f;
        const float lightSwitch = s.args.lineVersion > 15 && (s.colourMixing || s.smallMix) ? 0.0f : 1.0f;
        shader.setInt(BrushShader2::MixCol, colour ? 1 : 0);
        shader.setVec4(BrushShader2::MixColStren, b.mixcolstren(), water, light, lightSwitch);
        shader.setFloat(BrushShader2::TmbLen, m.length);
        shader.setFloat(BrushShader2::TmbTaper, m.taper);
        shader.setFloat(BrushShader2::TmbStrenth, m.strength);
        shader.setInt(BrushShader2::TmbType, colour ? 1 : 0);
        shader.setVec2(BrushShader2::BlurRadi, b.smearblur(), 2048.0f);
        shader.setFloat(BrushShader2::Opacity, b.alpha());
    }
    shader.setBaseImage(s.textureId >= 0 ? GLuint(s.textureId) : 0);
    shader.setShapeTex(s.shapeTextureId >= 0 ? GLuint(s.shapeTextureId) : 0);
}

void setLegacyUniforms(LegacyBrushShader& shader, const StrokeRenderState& s, float canvasW, float canvasH,
                       bool mixing, bool oldest)
{
    using L = LegacyBrushShader;
    const Brush& b = *s.args.brush;
    const bool useShape = s.useShape && s.shapeTextureId >= 0;
    // These programs take the ratio itself rather than its half.
    shader.setFloat(L::Roundness, 2 * shaderRoundness(s));
    shader.setInt(L::RoundnessHori, b.roundnesshori() ? 1 : 0);
    shader.setFloat(L::TexWidth, float(s.textureWidth));
    shader.setFloat(L::Hardness, b.hardness());
    shader.setFloat(L::TexScale, b.texscale());
    shader.setInt(L::UseTex, s.useTexture && s.textureId >= 0 ? 1 : 0);
    shader.setInt(L::ReverseTex, b.reversetex() ? 1 : 0);
    shader.setInt(L::UseShape, useShape ? 1 : 0);
    shader.setInt(L::ReverseShape, b.reverseshape() ? 1 : 0);
    shader.setFloat(L::Contrast, float(b.contrast()));
    shader.setFloat(L::Depth, b.depth());
    shader.setInt(L::Ver, s.brushVersion);
    shader.setInt(L::LineVer, s.args.lineVersion);
    shader.setInt(L::PixelPen, s.pixelMode ? 1 : 0);
    shader.setInt(L::ShapeColor, b.shapecolor() ? 1 : 0);
    shader.setInt(L::UseShapeColor, useShape && b.shapecolor() ? 1 : 0);
    shader.setInt(L::IsSquare, b.square() ? 1 : 0);
    shader.setInt(L::RgbToAlpha, b.has_rgbtoalpha() && b.rgbtoalpha().value() ? 1 : 0);
    const auto colour = premultiplied(b.color(), 1.0f);
    shader.setVec4(L::BrushColor, colour[0], colour[1], colour[2], colour[3]);
    shader.setFloat(L::HollowVal, b.hollowval());
    const bool newHollow = s.brushVersion > 21;
    const auto hollow = premultiplied(newHollow ? b.hollowcolor() : -1, newHollow ? b.hollowalpha() : 1.0f);
    shader.setVec4(L::HollowCol, hollow[0], hollow[1], hollow[2], hollow[3]);
    shader.setInt(L::HolAlpInd, b.holalpind() ? 1 : 0);
    shader.setInt(L::TexBlendType, s.args.lineVersion > 10 ? int(b.texblendtype()) : -1);
    shader.setInt(L::IsTmb, mixing ? 1 : 0);
    const MixValues m = mixValues(s);
    shader.setFloat(L::TmbLen, mixing ? m.length : 1.0f);
    shader.setFloat(L::TmbTaper, mixing ? m.taper : 0.0f);
    shader.setFloat(L::BlurRadi, mixing ? m.blur : 0.0f);
    shader.setFloat(L::TmbStrenth, mixing ? m.strength : 0.0f);
    shader.setVec2(L::TexSiz, canvasW, canvasH);
    shader.setFloat(L::Opacity, b.alpha());
    shader.setInt(L::Transmit, s.transmit ? 1 : 0);
    if (oldest)
        shader.setVec4(L::ColorRand, b.colorrandh(), b.colorrands(), b.colorrandv(), b.opencolorrand() ? 1.0f : 0.0f);
    else
        shader.setVec3(L::ColorRand, b.colorrandh(), b.colorrands(), b.colorrandv());
    shader.setInt(L::UseColDither, b.opencolorrand() ? 1 : 0);
    shader.setInt(L::UseSelMask, 0);
    const bool aa = !(b.square() || b.noaa() || s.args.pixelCanvas);
    shader.setInt(L::NeedAA, aa ? 1 : 0);
    shader.setInt(L::NoAA, aa ? 0 : 1);
    shader.setInt(L::PixelCanv, s.args.pixelCanvas ? 1 : 0);
    shader.setBaseImage(s.textureId >= 0 ? GLuint(s.textureId) : 0);
    shader.setShapeTex(useShape ? GLuint(s.shapeTextureId) : 0);
}

void drawDabs(QOpenGLExtraFunctions& gl, BrushShader2& shader, int vertices, bool shaderBlend)
{
    const GLCapabilities& caps = glCapabilities();
    const bool fetch = caps.extFetch || caps.armFetch;
    const int mode = caps.pc_draw_type;
    auto perDab = [&](const std::function<void()>& fence) {
        for (int first = 0; first < vertices; first += 6) {
            shader.draw(GL_TRIANGLES, first, 6);
            fence();
        }
    };
    auto barrier = [&] {
        if (caps.supportMemoryBarrierByRegion)
            gl.glMemoryBarrierByRegion(kDabBarriers);
        if (caps.supportMemoryBarrier)
            gl.glMemoryBarrier(kDabBarriers);
        if (caps.drawCallUseGlFinish)
            gl.glFinish();
    };
    if (mode == 1)
        perDab([&] { gl.glFinish(); });
    else if (mode == 2)
        perDab([&] {
            if (caps.supportMemoryBarrierByRegion)
                gl.glMemoryBarrierByRegion(kDabBarriers);
            gl.glFlush();
        });
    else if (mode == 3)
        perDab([&] {
            gl.glMemoryBarrier(kDabBarriers);
            gl.glFlush();
        });
    else if (!shaderBlend || fetch || !caps.loadStore)
        shader.draw(GL_TRIANGLES, 0, vertices);
    else if (caps.can_use_interlock_ext) {
        GLboolean mask[4];
        gl.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        shader.draw(GL_TRIANGLES, 0, vertices);
        barrier();
        gl.glColorMask(mask[0], mask[1], mask[2], mask[3]);
    } else
        perDab(barrier);
}

BrushStampDecision stampDecision(const StrokeRenderState& s, bool halfFloat)
{
    BrushStampContext context;
    context.smear = s.mixRender;
    context.smearMode = s.args.brushType == kBruSmear ? 1 : 0;
    context.pixelCanvas = s.args.pixelCanvas;
    context.canvasHalfFloat = halfFloat;
    return decideBrushStamp(*s.args.brush, context, glCapabilities());
}

BrushShader2* stampProgram(const Brush& b, bool mixing, int lineVersion, bool pixelCanvas, bool selectionMask,
                           const BrushStampDecision& d)
{
    BrushStampRequest request;
    request.smear = mixing;
    request.strokeVersion = lineVersion;
    request.pixelCanvas = pixelCanvas;
    request.useSelectionMask = selectionMask;
    request.colorDither = !mixing && b.opencolorrand();
    request.needReturn = d.needReturn;
    request.mipmapLevel0 = b.shapefiltertype() == 0;
    request.shaderBlend = d.shaderBlend;
    request.imageFormat = d.imageFormat;
    return ShaderManager::getInstance()->getBrushShader2(b, request);
}

BrushShader2* stampProgram(const StrokeRenderState& s, const BrushStampDecision& d, bool selectionMask)
{
    return stampProgram(*s.args.brush, s.mixRender, s.args.lineVersion, s.args.pixelCanvas, selectionMask, d);
}

OrvRect quadBounds(const DabVertexStreams& v, int quad, int width, int height)
{
    float l = 1e30f, t = 1e30f, r = -1e30f, btm = -1e30f;
    for (int i = 0; i < 6; ++i) {
        const size_t at = size_t((quad * 6 + i) * 3);
        l = std::min(l, v.positions[at]);
        r = std::max(r, v.positions[at]);
        t = std::min(t, v.positions[at + 1]);
        btm = std::max(btm, v.positions[at + 1]);
    }
    OrvRect rect;
    rect.set(std::max(0.0f, std::floor(l)), std::max(0.0f, std::floor(t)), std::min(float(width), std::ceil(r)),
             std::min(float(height), std::ceil(btm)));
    return rect;
}
} // namespace dab_programs
