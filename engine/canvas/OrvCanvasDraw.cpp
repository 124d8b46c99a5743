#include "CanvasDrawing.h"
#include "ColorWord.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "OrvCanvas.h"

#include <algorithm>
#include <cmath>

using namespace canvas_drawing;

namespace {
// The bounding box of six placed vertices, truncated and grown by one pixel.
OrvRect boundsOfVertices(const float* v)
{
    float minX = v[0], maxX = v[0], minY = v[1], maxY = v[1];
    for (int i = 1; i < 6; ++i) {
        minX = std::min(minX, v[i * 3]);
        maxX = std::max(maxX, v[i * 3]);
        minY = std::min(minY, v[i * 3 + 1]);
        maxY = std::max(maxY, v[i * 3 + 1]);
    }
    return OrvRect(std::trunc(minX) - 1, std::trunc(minY) - 1, std::trunc(maxX) + 1, std::trunc(maxY) + 1);
}

// Uniforms every texture draw of the canvas starts from.
void setSource(BlitShader& shader, const GLTexture& texture)
{
    shader.setSrcImage(texture.name());
    shader.setSrcImgSize(float(texture.width()), float(texture.height()));
    shader.setUseBotColor(false);
    shader.setOneZero(0);
}
} // namespace

void OrvCanvas::clear(const OrvRect* rect, bool)
{
    if (!texture)
        return;
    // Bound as before the clear followed what was drawn: callers go on
    // from a bound canvas.
    if (texture->isValid() && bindForReading()) {
        if (rect)
            texture->clear(rect, isMask);
        else
            texture->clearDrawn(isMask);
        setModified(true);
    }
    const bool whole = !rect
        || (rect->left == 0 && rect->top == 0 && rect->right == float(width())
            && rect->bottom == float(height()));
    if (whole)
        contentRect.set(0, 0, 0, 0);
}

void OrvCanvas::fillColor(uint32_t argb)
{
    if (!bind())
        return;
    glDisable(GL_SCISSOR_TEST);
    float rgba[4];
    argbToPremultipliedRgba(argb, 1.0f, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    texture->noteDrawnWhole();
    glFlush();
    setModified(true);
}

void OrvCanvas::fillColorWhenMade(uint32_t argb)
{
    float rgba[4];
    argbToPremultipliedRgba(argb, 1.0f, rgba);
    if (!texture || !texture->fillWhenMade(rgba)) {
        fillColor(argb);
        return;
    }
    setModified(true);
}

void OrvCanvas::blitFrom(const OrvCanvas& source, const OrvIntRect& from, const OrvIntRect& to, GLenum filter)
{
    assertRenderThread();
    if (!hasTexture() || !source.hasTexture() || !m_owner)
        return;
    int32_t readFbo = 0, drawFbo = 0;
    m_owner->getFbos(readFbo, drawFbo);
    if (!readFbo || !drawFbo)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source.texture->name(), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                      GL_COLOR_BUFFER_BIT, filter);
    texture->noteDrawn(OrvIntRect(std::min(to.left, to.right), std::min(to.top, to.bottom), std::max(to.left, to.right),
                                  std::max(to.top, to.bottom)));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glFlush();
    setModified(true);
}

bool OrvCanvas::copyImageFrom(const OrvCanvas& source, const OrvIntRect& from, int x, int y)
{
    assertRenderThread();
    if (!glCapabilities().copyImage || !hasTexture() || !source.hasTexture() || source.format() != format())
        return false;
    const int w = from.right - from.left, h = from.bottom - from.top;
    if (w <= 0 || h <= 0 || from.left < 0 || from.top < 0 || from.right > source.width()
        || from.bottom > source.height() || x < 0 || y < 0 || x + w > width() || y + h > height())
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glCopyImageSubData(source.texture->name(), GL_TEXTURE_2D, 0, from.left, from.top, 0, texture->name(),
                       GL_TEXTURE_2D, 0, x, y, 0, w, h, 1);
    // A driver may refuse a texture it holds incomplete: the caller draws.
    if (glGetError() != GL_NO_ERROR)
        return false;
    texture->noteDrawn(OrvIntRect(x, y, x + w, y + h));
    setModified(true);
    return true;
}

void OrvCanvas::copyRectFrom(const OrvCanvas& source, int x, int y, int w, int h)
{
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!hasTexture() || !source.bindForReading())
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->name());
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = std::min(w, width() - x);
    h = std::min(h, height() - y);
    if (w > 0 && h > 0) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, w, h);
        texture->noteDrawn(OrvIntRect(x, y, x + w, y + h));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Errors of the copy are read and dropped: a partial copy is not fatal.
    glGetError();
    glGetError();
    glFlush();
    setModified(true);
}

void OrvCanvas::drawTexturePlaced(const PlacedDraw& d)
{
    ViewTransform* view = viewOf(m_owner);
    if (!d.texture || !view)
        return;
    if (!d.keep)
        clear();
    if (!bind(d.viewportWidth, d.viewportHeight))
        return;
    ShaderManager::BlitSwitches switches;
    switches.colorSpaceTransform = d.transforms && !d.transforms->isEmpty();
    switches.highQuality = d.highQuality;
    switches.nearest = d.nearest;
    BlitShader* shader = blitShader(switches);
    float vertices[18];
    view->imageVertices(float(d.texture->width()), float(d.texture->height()), vertices);
    if (shader->bindWithDefaults()) {
        enableBlend(*this, GL_ONE, d.keep ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
        setSource(*shader, *d.texture);
        shader->setOpacity(d.opacity);
        shader->setBlitType(d.blitType);
        shader->setRender2LayerMask(isR8());
        shader->setSrcR8(d.texture->format() == R8);
        applyColorTransform(d.transforms, *shader);
        shader->setInTexcoord(d.flipped ? view->flippedTexcoords() : view->canvasTexcoords(), 12);
        drawSix(*shader, view->getCanvasMvp(), vertices);
        glDisable(GL_BLEND);
    }
    setModified(true);
    if (d.outRect)
        *d.outRect = boundsOfVertices(vertices);
}

void OrvCanvas::drawTextureArrays(const ArrayDraw& d)
{
    ViewTransform* view = viewOf(m_owner);
    if (!d.texture || !d.vertices || !d.texcoords || !view || !bind())
        return;
    BlitShader* shader = blitShader();
    if (shader->bindWithDefaults()) {
        enableBlend(*this, GL_ONE, d.keep ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
        setSource(*shader, *d.texture);
        shader->setOpacity(d.opacity);
        shader->setBlitType(d.blitType);
        shader->setRender2LayerMask(d.renderToMask);
        const bool lock = d.lockAlpha && d.lockAlpha->hasTexture();
        shader->setLockAlpha(lock);
        if (lock) {
            shader->setLockAlphaTex(d.lockAlpha->texture->name());
            shader->setMaskImgSize(float(width()), float(height()));
        }
        shader->setInTexcoord(d.texcoords, 12);
        drawSix(*shader, view->getCanvasMvp(), d.vertices);
        glDisable(GL_BLEND);
    }
    setModified(true);
}

void OrvCanvas::drawTextureQuad(const QuadDraw& d)
{
    ViewTransform* view = viewOf(m_owner);
    if (!d.texture || !d.quad || !view)
        return;
    if (!d.keep)
        clear();
    if (!bind(d.viewportWidth, d.viewportHeight))
        return;
    BlitShader* shader = blitShader();
    if (shader->bindWithDefaults()) {
        enableBlend(*this, GL_ONE, d.keep ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
        setSource(*shader, *d.texture);
        shader->setOpacity(d.opacity);
        shader->setBlitType(d.blitType);
        shader->setInTexcoord(d.flipped ? view->flippedTexcoords() : view->canvasTexcoords(), 12);
        drawSix(*shader, view->getCanvasMvp(), d.quad);
        glDisable(GL_BLEND);
    }
    setModified(true);
    if (d.outRect)
        d.outRect->set(std::trunc(d.quad[0]), std::trunc(d.quad[1]), std::trunc(d.quad[15] + 1),
                       std::trunc(d.quad[16] + 1));
}

void OrvCanvas::drawTextureMatrix(const GLTexture& texture, const QMatrix4x4& matrix, float opacity, bool keep,
                                  bool flipped, bool linear, int width, int height)
{
    ViewTransform* view = viewOf(m_owner);
    if (!view || !texture.isValid())
        return;
    if (!keep)
        clear();
    if (!bind())
        return;
    ShaderManager::BlitSwitches switches;
    switches.nearest = !linear;
    BlitShader* shader = blitShader(switches);
    float vertices[18];
    view->imageVertices(float(width), float(height), vertices);
    if (shader->bindWithDefaults()) {
        enableBlend(*this, GL_ONE, keep ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
        setSource(*shader, texture);
        shader->setOpacity(opacity);
        shader->setBlitType(0);
        shader->setRender2LayerMask(isR8());
        shader->setSrcR8(texture.format() == R8);
        shader->setInTexcoord(flipped ? view->flippedTexcoords() : view->canvasTexcoords(), 12);
        // The vertex stage divides by the matrix's w: a projective quad.
        drawSix(*shader, view->getCanvasMvp() * matrix, vertices);
        glDisable(GL_BLEND);
    }
    setModified(true);
}

void OrvCanvas::drawTextureInRect(const RectDraw& d)
{
    ViewTransform* view = viewOf(m_owner);
    if (d.texture && view && bind()) {
        ShaderManager::BlitSwitches switches;
        switches.antiAliasing = d.antiAliasing;
        switches.selectionMask = d.selection;
        switches.renderRadius = d.renderRadius;
        BlitShader* shader = blitShader(switches);
        const float w = float(width()), h = float(height());
        float vertices[18], texcoords[12];
        ViewTransform::rectToVertices(d.rect.left, d.rect.top, d.rect.right, d.rect.bottom, vertices);
        ViewTransform::rectToTexcoords(d.rect, w, h, texcoords);
        if (shader->bindWithDefaults()) {
            if (d.erase)
                enableBlend(*this, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
            else
                enableBlend(*this, GL_ONE, d.keep ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
            setSource(*shader, *d.texture);
            shader->setOpacity(d.opacity);
            shader->setBlitType(d.blitType);
            // Distances are the same in canvas and GL space; the program
            // measures from the centre in GL pixels (y up).
            float radius = 0;
            if (d.renderRadius) {
                const float corners[4][2] = {{d.rect.left, d.rect.top}, {d.rect.right, d.rect.top},
                                             {d.rect.left, d.rect.bottom}, {d.rect.right, d.rect.bottom}};
                for (const auto& c : corners)
                    radius = std::max(radius, std::hypot(c[0] - d.centerX, c[1] - d.centerY));
                radius *= d.radiusFactor;
            }
            shader->setRenderRadius(radius);
            shader->setCenterPt(d.centerX, h - d.centerY);
            shader->setRender2LayerMask(d.renderToMask);
            shader->setSrcR8(d.texture->format() == R8);
            shader->setMaskImgSize(w, h);
            if (d.selection && d.selectionMask && d.selectionMask->hasTexture())
                shader->setSelMask(d.selectionMask->texture->name());
            shader->setInTexcoord(texcoords, 12);
            drawSix(*shader, view->getCanvasMvp(), vertices);
            glDisable(GL_BLEND);
        }
    }
    setModified(true);
}

void OrvCanvas::drawTextureRegion(const GLTexture& source, bool sourceR8, const OrvRect& from, OrvRect& to,
                                  bool flip, const ColorTransformList* transforms)
{
    if (flip) {
        const float oldTop = to.top;
        to.top = to.bottom;
        to.bottom = std::trunc(oldTop);
    }
    if (!bind())
        return;
    ShaderManager::BlitSwitches switches;
    switches.colorSpaceTransform = transforms && !transforms->isEmpty();
    BlitShader* shader = blitShader(switches);
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(to.left, to.top, to.right, to.bottom, vertices);
    ViewTransform::rectToTexcoords(from, float(source.width()), float(source.height()), texcoords);
    if (shader->bindWithDefaults()) {
        glDisable(GL_BLEND);
        setSource(*shader, source);
        shader->setOpacity(1.0f);
        shader->setBlitType(0);
        shader->setSrcR8(sourceR8);
        applyColorTransform(transforms, *shader);
        shader->setInTexcoord(texcoords, 12);
        drawSix(*shader, ViewTransform::pixelOrtho(float(width()), float(height())), vertices);
    }
    setModified(true);
}
