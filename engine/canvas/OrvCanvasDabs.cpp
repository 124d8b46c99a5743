#include "BrushModel.pb.h"
#include "CanvasDrawing.h"
#include "CanvasLog.h"
#include "ColorWord.h"
#include "DabVertexStreams.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvPath.h"
#include "StrokeRenderState.h"

using namespace canvas_drawing;

namespace {
constexpr GLbitfield kDabBarriers = 0x428; // framebuffer, image access and texture fetch

bool colourEffects(const Brush& b)
{
    return (b.useshape() && b.shapecolor()) || b.opencolorrand() || b.opencolorpres() || b.rgbassicolscal();
}

// Fixed-function blending of dabs the program does not blend itself.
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

float shaderRoundness(const StrokeRenderState& s)
{
    const Brush& b = *s.args.brush;
    if (s.engineVersion > 0 || (s.args.lineVersion > 10 && !b.square()))
        return 0.5f;
    return std::max(b.roundness(), 0.02f) * 0.5f;
}

void setStrokeUniforms(BrushShader2& shader, const StrokeRenderState& s, float canvasW, float canvasH)
{
    const Brush& b = *s.args.brush;
    shader.setBrushUniforms(b, s.args.lineVersion, false);
    shader.setFloat(BrushShader2::Roundness, shaderRoundness(s));
    shader.setFloat(BrushShader2::ShapeSize, -1.0f);
    shader.setVec2(BrushShader2::TexWidth, float(s.textureWidth), float(s.textureHeight));
    shader.setFloat(BrushShader2::Hardness, b.hardness());
    shader.setFloat(BrushShader2::TexScale, b.texscale());
    shader.setVec2(BrushShader2::Depth2, b.depth(), 1.0f - b.depth2());
    shader.setFloat(BrushShader2::MixCol, 0.0f);
    shader.setVec4(BrushShader2::ColorRand, b.colorrandh(), b.colorrands(), b.colorrandv(), b.colorrandc());
    shader.setVec2(BrushShader2::TexSiz, canvasW, canvasH);
    shader.setVec3(BrushShader2::TramRevShaTex, s.transmit ? 1.0f : 0.0f, b.reverseshape() ? 1.0f : 0.0f,
                   b.reversetex() ? 1.0f : 0.0f);
    OrvPath& path = *s.args.path;
    const float originX = path.pointCount() > 0 ? path.point(0).x : 0.0f;
    const float originY = path.pointCount() > 0 ? canvasH - path.point(0).y : 0.0f;
    const bool v31 = s.brushVersion >= 31;
    const float first = v31 || !b.texoffsettype() ? b.texoffsetv2() : 0.0f;
    const float second = v31 ? b.texdragoffset() : (b.texoffsettype() ? b.texoffsetv2() : 0.0f);
    shader.setVec4(BrushShader2::TexOffsetV2, originX, originY, first, b.usetexoffset() ? 1.0f : 0.0f);
    shader.setVec4(BrushShader2::TexDragOffs, second, b.texoffsetlinernd(), 0.0f, 0.0f);
    shader.setBaseImage(0);
    shader.setShapeTex(0);
}

// What the driver orders: one draw, or per-dab draws with a fence.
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
} // namespace

QMatrix4x4 OrvCanvas::dabMatrix() const
{
    ViewTransform* view = viewOf(m_owner);
    if (!view)
        return ViewTransform::pixelOrtho(float(width()), float(height()));
    if (kind == 1)
        return view->thumbnailMatrix;
    if (kind == 2)
        return view->previewMatrix;
    return view->getCanvasMvp();
}

void OrvCanvas::drawDabBatch(const StrokeRenderState& s, const DabVertexStreams& streams)
{
    const int vertices = streams.vertexCount();
    if (s.dabCount < 1 || vertices < 6 || !bind())
        return;
    if (s.args.lineVersion < 14) {
        qCWarning(lcOrvCanvas) << "drawDabBatch: no program for line version" << s.args.lineVersion;
        return;
    }
    const Brush& b = *s.args.brush;
    BrushStampContext context;
    context.pixelCanvas = s.args.pixelCanvas;
    context.canvasHalfFloat = format() == RGBA16F;
    const BrushStampDecision decision = decideBrushStamp(b, context, glCapabilities());
    BrushStampRequest request;
    request.strokeVersion = s.args.lineVersion;
    request.pixelCanvas = s.args.pixelCanvas;
    request.colorDither = b.opencolorrand();
    request.needReturn = decision.needReturn;
    request.mipmapLevel0 = b.shapefiltertype() == 0;
    request.shaderBlend = decision.shaderBlend;
    request.imageFormat = decision.imageFormat;
    BrushShader2* shader = ShaderManager::getInstance()->getBrushShader2(b, request);
    glEnable(GL_BLEND);
    setPlainBlendState(*this, s, decision.shaderBlend);
    if (shader->bind()) {
        shader->setUniformMatrix4(shader->mvpLocation(), dabMatrix());
        setStrokeUniforms(*shader, s, float(width()), float(height()));
        shader->setIvec2(BrushShader2::NeedReturn, decision.needReturn ? 1 : 0, decision.needReturn ? 1 : 0);
        shader->setCanvasImage(texture->name());
        uploadStreams(*shader, streams);
        drawDabs(*this, *shader, vertices, decision.shaderBlend);
        shader->release();
    }
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFunc(kOverSrc, kOverDst);
    glDisable(GL_BLEND);
    setModified(true);
}
