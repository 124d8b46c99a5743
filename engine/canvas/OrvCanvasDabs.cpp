#include "BrushModel.pb.h"
#include "CanvasDrawing.h"
#include "DabVertexStreams.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvCanvasDabsPrograms.h"
#include "StrokeRenderState.h"

#include <vector>

using namespace canvas_drawing;
using namespace dab_programs;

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
    if (s.dabCount < 1 || streams.vertexCount() < 6)
        return;
    if (!s.mixRender) {
        drawPlainDabs(s, streams);
    } else if (s.args.sourceCanvas && s.args.sourceCanvas->hasTexture()) {
        const BrushStampDecision d = stampDecision(s, format() == RGBA16F);
        if (d.shaderBlend && s.brushVersion > 12)
            drawMixingDabsInShader(s, streams, d);
        else
            drawMixingDabsPingPong(s, streams);
    }
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFunc(kOverSrc, kOverDst);
    glDisable(GL_BLEND);
    setModified(true);
}

void OrvCanvas::drawPlainDabs(const StrokeRenderState& s, const DabVertexStreams& streams)
{
    if (!bind())
        return;
    const int vertices = streams.vertexCount();
    const BrushStampDecision decision = stampDecision(s, format() == RGBA16F);
    glEnable(GL_BLEND);
    // Written over, each dab's soft rim would wipe out what the dabs before
    // it laid down: only a program that blends itself draws over the canvas.
    setPlainBlendState(*this, s, decision.blendsInProgram());
    if (s.args.lineVersion < 14) {
        BrushShader1* shader = ShaderManager::getInstance()->getBrushShader1();
        if (shader->bind()) {
            shader->setUniformMatrix4(shader->mvpLocation(), dabMatrix());
            setLegacyUniforms(*shader, s, float(width()), float(height()), false);
            std::vector<float> jitter;
            uploadStreams(*shader, streams, jitter);
            if (shader->canDraw())
                shader->glDrawArrays(GL_TRIANGLES, 0, vertices);
            shader->release();
        }
        return;
    }
    BrushShader2* shader = stampProgram(s, decision, false);
    if (shader->bind()) {
        shader->setUniformMatrix4(shader->mvpLocation(), dabMatrix());
        setStrokeUniforms(*shader, s, float(width()), float(height()), false);
        shader->setIvec2(BrushShader2::NeedReturn, decision.needReturn ? 1 : 0, decision.needReturn ? 1 : 0);
        shader->setCanvasImage(texture->name());
        uploadStreams(*shader, streams);
        drawDabs(*this, *shader, vertices, decision.blendsInProgram());
        shader->release();
    }
}

void OrvCanvas::drawMixingDabsInShader(const StrokeRenderState& s, const DabVertexStreams& streams,
                                       const BrushStampDecision& decision)
{
    OrvCanvas& source = *s.args.sourceCanvas;
    if (!bind())
        return;
    const int vertices = streams.vertexCount();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    const bool mask = s.args.useSelMask && s.args.selectionMask && s.args.selectionMask->hasTexture();
    if (s.args.lineVersion < 14) {
        BrushShader1* shader = ShaderManager::getInstance()->getBrushShader1();
        if (shader->bind()) {
            shader->setUniformMatrix4(shader->mvpLocation(), dabMatrix());
            setLegacyUniforms(*shader, s, float(width()), float(height()), true);
            shader->setUvTex(source.texture->name());
            if (mask) {
                shader->setInt(LegacyBrushShader::UseSelMask, 1);
                shader->setSelMask(s.args.selectionMask->texture->name());
            }
            std::vector<float> jitter;
            uploadStreams(*shader, streams, jitter);
            if (shader->canDraw())
                shader->glDrawArrays(GL_TRIANGLES, 0, vertices);
            shader->release();
        }
    } else {
        BrushShader2* shader = stampProgram(s, decision, mask);
        if (shader->bind()) {
            shader->setUniformMatrix4(shader->mvpLocation(), dabMatrix());
            setStrokeUniforms(*shader, s, float(width()), float(height()), true);
            shader->setIvec2(BrushShader2::NeedReturn, 0, 0);
            shader->setUvTex(source.texture->name());
            if (mask)
                shader->setSelMask(s.args.selectionMask->texture->name());
            shader->setCanvasImage(texture->name());
            uploadStreams(*shader, streams);
            drawDabs(*this, *shader, vertices, true);
            shader->release();
        }
    }
    // The next batch mixes with what this one painted.
    if (!strokeRect.isEmpty()) {
        int x, y, w, h;
        glRectOf(strokeRect, x, y, w, h);
        source.copyRectFrom(*this, x, y, w, h);
        strokeRect = OrvRect();
    }
}

void OrvCanvas::drawMixingDabsPingPong(const StrokeRenderState& s, const DabVertexStreams& streams)
{
    OrvCanvas& source = *s.args.sourceCanvas;
    const int quads = streams.vertexCount() / 6;
    const bool older = s.args.lineVersion < 16;
    BrushShader1* legacy = older ? ShaderManager::getInstance()->getBrushShader1() : nullptr;
    BrushShader2* current = nullptr;
    if (!older) {
        BrushStampDecision plain;
        plain.needReturn = false;
        current = stampProgram(s, plain, false);
    }
    std::vector<float> jitter;
    // Every third dab: each is painted into the source from this canvas and
    // copied back before the next one reads it.
    for (int quad = 0; quad < quads; quad += 3) {
        if (!source.bind())
            return;
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        Shader* shader = older ? static_cast<Shader*>(legacy) : current;
        if (!shader->bind())
            return;
        shader->setUniformMatrix4(shader->mvpLocation(), dabMatrix());
        if (older) {
            setLegacyUniforms(*legacy, s, float(width()), float(height()), true);
            legacy->setUvTex(texture->name());
            uploadStreams(*legacy, streams, jitter);
            if (legacy->canDraw())
                legacy->glDrawArrays(GL_TRIANGLES, quad * 6, 6);
        } else {
            setStrokeUniforms(*current, s, float(width()), float(height()), true);
            current->setIvec2(BrushShader2::NeedReturn, 0, 0);
            current->setUvTex(texture->name());
            uploadStreams(*current, streams);
            current->draw(GL_TRIANGLES, quad * 6, 6);
        }
        shader->release();
        glFlush();
        const OrvRect rect = quadBounds(streams, quad, width(), height());
        if (rect.isEmpty())
            continue;
        int x, y, w, h;
        glRectOf(rect, x, y, w, h);
        copyRectFrom(source, x, y, w, h);
    }
    strokeRect = OrvRect();
}

void OrvCanvas::drawDabBatchLegacy(const StrokeRenderState& s, const DabVertexStreams& streams)
{
    const int vertices = streams.vertexCount();
    if (s.dabCount < 1 || vertices < 6 || !bind())
        return;
    BrushShader* shader = ShaderManager::getInstance()->getBrushShader();
    const Brush& b = *s.args.brush;
    const float w = float(width()), h = float(height());
    std::vector<float> jitter;
    auto setUniforms = [&](bool smudge) {
        shader->setUniformMatrix4(shader->mvpLocation(), dabMatrix());
        setLegacyUniforms(*shader, s, w, h, smudge, true);
        shader->setFloat(LegacyBrushShader::Roundness, std::max(b.roundness(), 0.02f));
        if (smudge) {
            shader->setFloat(LegacyBrushShader::TmbStrenth, b.smearstrength());
            shader->setUvTex(s.args.sourceCanvas->texture->name());
        }
        uploadStreams(*shader, streams, jitter);
    };
    glEnable(GL_BLEND);
    OrvCanvas* source = s.args.sourceCanvas;
    if (s.args.brushType == kBruSmear && source && source->hasTexture()) {
        // Every third dab, each copied back into the source before the next
        // one picks colour up from it.
        glBlendFunc(GL_ONE, GL_ZERO);
        for (int quad = 0; quad < vertices / 6; quad += 3) {
            if (!bind() || !shader->bind())
                break;
            setUniforms(true);
            if (shader->canDraw())
                shader->glDrawArrays(GL_TRIANGLES, quad * 6, 6);
            shader->release();
            glFlush();
            const OrvRect rect = quadBounds(streams, quad, width(), height());
            if (rect.isEmpty())
                continue;
            int x, y, cw, ch;
            glRectOf(rect, x, y, cw, ch);
            source->copyRectFrom(*this, x, y, cw, ch);
        }
        strokeRect = OrvRect();
    } else {
        setPlainBlendState(*this, s, false);
        if (shader->bind()) {
            setUniforms(false);
            if (shader->canDraw())
                shader->glDrawArrays(GL_TRIANGLES, 0, vertices);
            shader->release();
        }
    }
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFunc(kOverSrc, kOverDst);
    glDisable(GL_BLEND);
    setModified(true);
}

void prepareBrushShader(const Brush* brush, bool mixing, int brushType, int lineVersion, bool pixelCanvas, bool,
                        int imageKind)
{
    // The older programs have no variants to build ahead.
    if (!brush || lineVersion < 14)
        return;
    BrushStampContext context;
    context.smear = mixing;
    context.smearMode = brushType == kBruSmear ? 1 : 0;
    context.pixelCanvas = pixelCanvas;
    context.canvasHalfFloat = imageKind == 1;
    BrushStampDecision decision = decideBrushStamp(*brush, context, glCapabilities());
    decision.imageFormat = decision.imageFormat != 0 ? imageKind : 0;
    stampProgram(*brush, mixing, lineVersion, pixelCanvas, false, decision);
}
