#include "CanvasDrawing.h"
#include "CanvasLiveStroke.h"
#include "CanvasLog.h"
#include "ColorWord.h"
#include "GLTexture.h"
#include "LiquifyShaders.h"
#include "OrvCanvas.h"

#include <QPointF>
#include <cmath>
#include <cstring>

using namespace canvas_drawing;

namespace {
void setBlendState(QOpenGLExtraFunctions& gl, ViewTransform* view, const WarpedDraw& d, int blendMode)
{
    if (d.premultiplied) {
        enableBlend(gl, kOverSrc, kOverDst);
    } else if (d.blendSource == 1 || d.blendSource == 2) {
        gl.glEnable(GL_BLEND);
        view->setBlendFunc(blendMode, d.blendSource == 2 && d.lock);
    } else {
        // A plain copy: whatever blend function was left set must not apply.
        gl.glDisable(GL_BLEND);
    }
}

float drawOpacity(const WarpedDraw& d)
{
    if (d.blendSource != 1 && d.blendSource != 2)
        return 1.0f;
    return d.nearest ? d.opacity * d.lightTableFactor : d.opacity;
}

bool hasTex(const OrvCanvas* c) { return c && c->hasTexture(); }

void bindOptionalTextures(BlitShader& shader, const WarpedDraw& d, float w, float h)
{
    if (d.useBottomColor) {
        float rgba[4];
        argbToPremultipliedRgba(d.bottomColor, 1.0f, rgba);
        shader.setBotColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    if (d.useSelection && hasTex(d.selection))
        shader.setSelMask(d.selection->texture->name());
    // Selection and lock-alpha masks are canvas-sized and sampled in target
    // pixels; the layer mask belongs to the source and follows its texture.
    shader.setMaskImgSize(w, h);
    shader.setUseLayerMask(hasTex(d.layerMask));
    if (hasTex(d.layerMask))
        shader.setLayerMask(d.layerMask->texture->name());
    shader.setEditTexType(hasTex(d.editCanvas) ? d.editType + 1 : 0);
    if (hasTex(d.editCanvas))
        shader.setEditTex(d.editCanvas->texture->name());
    shader.setLockAlpha(hasTex(d.lockAlpha));
    if (hasTex(d.lockAlpha)) {
        shader.setLockAlphaTex(d.lockAlpha->texture->name());
    }
}
} // namespace

void OrvCanvas::drawCanvasWarped(const WarpedDraw& d)
{
    ViewTransform* view = viewOf(m_owner);
    if (!hasTexture() || !d.vertices || !d.texcoords || !view)
        return;
    setBlendState(*this, view, d, blendMode);
    if (d.liquifyMap) {
        if (!d.liquifyMap->hasTexture())
            qCWarning(lcOrvCanvas) << "drawCanvasWarped: liquify map without texture";
        else if (d.liquifyVersion >= 2)
            drawThroughLiquifyMap(d);
        else
            drawThroughLiquifyGrid(d);
        glDisable(GL_BLEND);
        return;
    }
    ShaderManager::BlitSwitches switches;
    switches.colorSpaceTransform = d.transforms && !d.transforms->isEmpty();
    switches.highQuality = d.highQuality;
    switches.selectionMask = d.useSelection;
    switches.greyColor = d.grey;
    switches.plain = !switches.colorSpaceTransform && !d.highQuality && !d.useSelection && !d.grey && d.blitType == 0
        && !d.useBottomColor && !hasTex(d.layerMask) && !hasTex(d.editCanvas) && !hasTex(d.lockAlpha);
    BlitShader* shader = blitShader(switches);
    if (shader->bindWithDefaults()) {
        if (d.nearest)
            view->setTextureFilter(texture->name(), GL_NEAREST);
        if (switches.colorSpaceTransform)
            applyColorTransform(d.transforms, *shader);
        shader->setInTexcoord(d.texcoords, 12);
        shader->setSrcImage(texture->name());
        shader->setSrcImgSize(float(width()), float(height()));
        shader->setOpacity(drawOpacity(d));
        shader->setBlitType(d.blitType);
        shader->setUseBotColor(d.useBottomColor);
        shader->setReverseMask(d.reverseMask);
        shader->setOneZero(0);
        bindOptionalTextures(*shader, d, float(width()), float(height()));
        shader->setUniformMatrix4(shader->mvpLocation(), d.matrix);
        shader->bindPositions(d.vertices, 18);
        if (shader->canDraw())
            shader->glDrawArrays(GL_TRIANGLES, 0, 6);
        shader->release();
        if (d.nearest)
            view->setTextureFilter(texture->name(), GL_LINEAR);
    }
    glDisable(GL_BLEND);
}

namespace {
// Clip-space x (or y) of texture coordinate 0 and 1 along one axis, from
// two quad corners: the grid programs spread their cells over the whole
// texture between these.
void clipSpan(float clipA, float clipB, float texA, float texB, float& at0, float& at1)
{
    if (texA == texB) {
        at0 = clipA;
        at1 = clipB;
        return;
    }
    const float perUnit = (clipB - clipA) / (texB - texA);
    at0 = clipA - texA * perUnit;
    at1 = clipA + (1.0f - texA) * perUnit;
}
} // namespace

void OrvCanvas::drawThroughLiquifyGrid(const WarpedDraw& d)
{
    const OrvCanvas& map = *d.liquifyMap;
    LiquifyShaderBase* shader = d.singleLiquify
        ? static_cast<LiquifyShaderBase*>(ShaderManager::getInstance()->getLiquidBlitSingleShader())
        : static_cast<LiquifyShaderBase*>(ShaderManager::getInstance()->getLiquidBlitShader());
    if (!shader->bind())
        return;
    // Vertex 0 and vertex 5 are opposite corners of the quad.
    const float* v = d.vertices;
    const float* t = d.texcoords;
    const QPointF a = d.matrix.map(QPointF(v[0], v[1]));
    const QPointF b = d.matrix.map(QPointF(v[15], v[16]));
    float x0, x1, y0, y1;
    clipSpan(float(a.x()), float(b.x()), t[0], t[10], x0, x1);
    clipSpan(float(a.y()), float(b.y()), t[1], t[11], y0, y1);
    const LiquifyGrid grid =
        liquifyGrid(width(), height(), d.liquifyCells, std::fabs(v[15] - v[0]), std::fabs(v[16] - v[1]));
    const bool mask = d.layerMask && d.layerMask->hasTexture();
    const bool selection = d.useSelection && d.selection && d.selection->hasTexture();
    shader->setTexture("srcImage", texture->name());
    shader->setFloat(LiquifyShaderBase::Opacity, drawOpacity(d));
    shader->setInt(LiquifyShaderBase::UseBotColor, d.useBottomColor ? 1 : 0);
    shader->setInt(LiquifyShaderBase::UseSelMask, selection ? 1 : 0);
    shader->setFloat(LiquifyShaderBase::ReverseMask, d.reverseMask ? 1.0f : 0.0f);
    shader->setVec2(LiquifyShaderBase::SrcImgSize, float(width()), float(height()));
    shader->setFloat(LiquifyShaderBase::Percent, d.liquifyPercent);
    shader->setInt(LiquifyShaderBase::SmSize, grid.smSize);
    shader->setFloat(LiquifyShaderBase::OnlyLayerMask, d.liquifyOnlyLayerMask ? 1.0f : 0.0f);
    shader->setFloat(LiquifyShaderBase::Sharping, d.sharpening);
    shader->setFloat(LiquifyShaderBase::Ccc, map.format() == RGBA16F ? 1023.0f : 255.0f);
    if (d.useBottomColor) {
        float rgba[4];
        argbToPremultipliedRgba(d.bottomColor, 1.0f, rgba);
        shader->setVec4(LiquifyShaderBase::BotColor, rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    if (selection)
        shader->setTexture("selMask", d.selection->texture->name());
    shader->setInt(LiquifyShaderBase::UseLayerMask, mask ? 1 : 0);
    if (mask)
        shader->setTexture("layerMask", d.layerMask->texture->name());
    shader->setIvec2(LiquifyShaderBase::GridCount, grid.columns, grid.rows);
    shader->setTexture("liqUvTex", map.texture->name());
    shader->setTexture("coordTex", map.texture->name());
    shader->setVec4(LiquifyShaderBase::RenderRt, x0, y0, x1, y1);
    // The programs make their cells from the vertex index alone.
    if (shader->canDraw() && grid.vertexCount() > 0)
        glDrawArrays(GL_TRIANGLES, 0, grid.vertexCount());
    glFlush();
    shader->release();
}

bool OrvCanvas::usesSecondGenerationBlend(int mode, int creationVersion, bool force)
{
    return force || mode > 10 || creationVersion < 1 || creationVersion > 32;
}

namespace {
// One draw of a blend program: the source over this canvas's texture.
struct BlendPass {
    GLuint source = 0;
    GLuint destination = 0;
    float sourceWidth = 0;
    float sourceHeight = 0;
    float sourceOpacity = 1;
    float destinationOpacity = 1;
    bool lockAlpha = false;
    int mode = 0;
    bool secondGeneration = false;
    bool passThrough = false;
    bool toMask = false;
    GLuint mask = 0;
    GLuint edit = 0;
    int editType = 0;
    GLuint lockAlphaTexture = 0;
    QMatrix4x4 mvp;
    const float* vertices = nullptr;
    const float* texcoords = nullptr;
};

void drawSecondGeneration(const BlendPass& b)
{
    const bool plain = !b.mask && !b.edit && !b.lockAlphaTexture && !b.toMask;
    BlendV2Layer* shader = ShaderManager::getInstance()->getBlendV2Layer(b.mode, b.passThrough, plain);
    if (!shader->bindWithDefaults())
        return;
    shader->setSrcLayerTex(b.source);
    shader->setDstLayerTex(b.destination);
    shader->setSrcLayerOpacity(b.sourceOpacity);
    shader->setDstLayerOpacity(b.destinationOpacity);
    shader->setDstLockAlpha(b.lockAlpha);
    shader->setCanvSiz(b.sourceWidth, b.sourceHeight);
    shader->setUseLayerMask(b.mask != 0);
    if (b.mask)
        shader->setLayerMaskTex(b.mask);
    shader->setEditTexType(b.edit ? b.editType + 1 : 0);
    if (b.edit)
        shader->setEditTex(b.edit);
    shader->setLockAlpha(b.lockAlphaTexture != 0);
    if (b.lockAlphaTexture)
        shader->setLockAlphaTex(b.lockAlphaTexture);
    shader->setToLayerMask(b.toMask);
    shader->setInTexcoord(b.texcoords, 12);
    drawSix(*shader, b.mvp, b.vertices);
}

void drawFirstGeneration(const BlendPass& b)
{
    BlendShader* shader = ShaderManager::getInstance()->getBlendShader(b.mode);
    if (!shader->bind())
        return;
    shader->setSrcLayerTex(b.source);
    shader->setDstLayerTex(b.destination);
    shader->setUseAaTex(false);
    shader->setSrcLayerOpacity(b.sourceOpacity);
    shader->setDstLayerOpacity(b.destinationOpacity);
    shader->setMergeType(1);
    shader->setDstLockAlpha(b.lockAlpha);
    shader->setEraser(false);
    shader->setBruBlendType(0);
    shader->setUseLayerMask(b.mask != 0);
    if (b.mask)
        shader->setLayerMask(b.mask);
    shader->setDrawMaskLayer(b.toMask);
    shader->setInTexcoord(b.texcoords, 12);
    drawSix(*shader, b.mvp, b.vertices);
}

void drawBlendPass(const BlendPass& b)
{
    if (b.secondGeneration)
        drawSecondGeneration(b);
    else
        drawFirstGeneration(b);
}

GLuint nameOf(const OrvCanvas* c) { return hasTex(c) ? c->texture->name() : 0; }
// What blending onto a canvas and blending a layer fill alike.
template <class Params>
BlendPass passFor(const OrvCanvas& target, const Params& p)
{
    BlendPass b;
    b.source = p.source->texture->name();
    b.destination = target.texture->name();
    b.sourceWidth = float(p.source->width());
    b.sourceHeight = float(p.source->height());
    b.sourceOpacity = p.sourceOpacity;
    b.destinationOpacity = p.destinationOpacity;
    b.lockAlpha = p.lockAlpha;
    b.mode = p.blendMode;
    b.secondGeneration =
        OrvCanvas::usesSecondGenerationBlend(p.blendMode, p.creationVersion, p.forceSecondGeneration);
    b.toMask = target.isR8();
    return b;
}

} // namespace

void OrvCanvas::blendOnto(const BlendOntoParams& p)
{
    const bool fetch = Shader::framebufferFetchAvailable();
    OrvCanvas* target = fetch ? this : p.scratch;
    ViewTransform* view = viewOf(m_owner);
    if (!hasTexture() || !hasTex(p.source) || !target || !view || !target->bind(width(), height()))
        return;
    const OrvRect savedContent = contentRect;
    const float w = float(width()), h = float(height());
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(0, 0, w, h, vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, w, h), w, h, texcoords);
    BlendPass b = passFor(*this, p);
    b.mvp = ViewTransform::pixelOrtho(w, h);
    b.vertices = vertices;
    b.texcoords = texcoords;
    view->setTextureFilter(b.source, GL_NEAREST);
    view->setTextureFilter(b.destination, GL_NEAREST);
    glDisable(GL_BLEND);
    drawBlendPass(b);
    view->setTextureFilter(b.source, GL_LINEAR);
    view->setTextureFilter(b.destination, GL_LINEAR);
    if (!fetch) {
        OrvRect whole(0, 0, w, h);
        drawTextureRegion(*p.scratch->texture, false, whole, whole, false, nullptr);
        setContentRect(int(savedContent.left), int(savedContent.top), int(savedContent.right),
                       int(savedContent.bottom));
    }
    setModified(true);
}

void OrvCanvas::blendLayer(const BlendLayerParams& p)
{
    const bool fetch = Shader::framebufferFetchAvailable();
    OrvCanvas* target = fetch ? this : p.backdrop;
    ViewTransform* view = viewOf(m_owner);
    if (!hasTexture() || !hasTex(p.source) || !target || !view || !p.geometry.vertices || !p.texcoords ||
        !target->bind())
        return;
    const bool sameSize = float(width()) == p.geometry.width && float(height()) == p.geometry.height;
    BlendPass b = passFor(*this, p);
    b.passThrough = p.passThrough;
    b.mask = nameOf(p.mask);
    b.edit = nameOf(p.editCanvas);
    b.editType = p.editType;
    b.lockAlphaTexture = nameOf(p.lockAlphaCanvas);
    b.mvp = sameSize ? ViewTransform::pixelOrtho(float(width()), float(height())) : p.geometry.matrix;
    b.vertices = p.geometry.vertices;
    b.texcoords = p.texcoords;
    const bool nearest = p.source->width() == target->width() && p.source->height() == target->height();
    if (nearest) {
        view->setTextureFilter(b.source, GL_NEAREST);
        view->setTextureFilter(b.destination, GL_NEAREST);
    }
    glDisable(GL_BLEND);
    drawBlendPass(b);
    if (!fetch)
        copyBackdrop(*p.backdrop, b.mvp, p.geometry.vertices, p.texcoords);
    if (nearest) {
        view->setTextureFilter(b.source, GL_LINEAR);
        view->setTextureFilter(b.destination, GL_LINEAR);
    }
    setModified(true);
}

void OrvCanvas::blendLayerWithStroke(const BlendLayerWithStrokeParams& p)
{
    const OrvCanvas* layer = p.layer.source;
    OrvCanvas* scratch = p.scratch;
    if (!hasTexture() || !hasTex(layer) || !hasTex(scratch) || !hasTex(p.stroke.stroke))
        return;
    const float w = float(layer->width()), h = float(layer->height());
    if (!scratch->bind(layer->width(), layer->height()))
        return;
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(0, 0, w, h, vertices);
    ViewTransform::rectToTexcoords(OrvRect(0, 0, w, h), w, h, texcoords);
    BrushCanvasDraw draw = p.stroke;
    draw.layerTexture = layer->texture->name();
    draw.commit = false;
    draw.opacity = 1.0f;
    // The layer blend below applies the layer mask once.
    draw.maskEnabled = false;
    draw.maskEditing = false;
    draw.matrix = ViewTransform::pixelOrtho(w, h);
    draw.vertices = vertices;
    draw.texcoords = texcoords;
    glDisable(GL_BLEND);
    if (!drawBrushCanvas(draw))
        return;
    BlendLayerParams blend = p.layer;
    blend.source = scratch;
    blendLayer(blend);
}

void OrvCanvas::copyBackdrop(const OrvCanvas& backdrop, const QMatrix4x4& mvp, const float* vertices,
                             const float* texcoords)
{
    if (!bind())
        return;
    BlitShader* shader = blitShader();
    if (!shader->bindWithDefaults())
        return;
    glDisable(GL_BLEND);
    shader->setSrcImage(backdrop.texture->name());
    shader->setSrcImgSize(float(backdrop.width()), float(backdrop.height()));
    shader->setUseBotColor(false);
    shader->setOneZero(0);
    shader->setOpacity(1.0f);
    shader->setBlitType(0);
    shader->setInTexcoord(texcoords, 12);
    drawSix(*shader, mvp, vertices);
}

QByteArray OrvCanvas::readRectAsRgba8(const OrvRect& rect, OrvCanvas& scratch)
{
    const int x = int(rect.left), top = int(rect.top);
    const int w = int(rect.right) - x, h = int(rect.bottom) - top;
    if (w <= 0 || h <= 0)
        return {};
    QByteArray bytes(qsizetype(w) * h * 4, '\0');
    if (hasTexture() && texture->isLater() && format() == RGBA8) {
        // Straight from the part a waiting texture holds: no storage made.
        QByteArray glRows(bytes.size(), '\0');
        if (!texture->readWaiting(glRows.data(), x, height() - top - h, w, h))
            return bytes;
        const qsizetype stride = qsizetype(w) * 4;
        for (int row = 0; row < h; ++row)
            std::memcpy(bytes.data() + row * stride, glRows.constData() + (h - 1 - row) * stride, size_t(stride));
        return bytes;
    }
    ViewTransform* view = viewOf(m_owner);
    if (!view || !scratch.bind())
        return bytes;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    WarpedDraw draw;
    draw.matrix = view->getCanvasMvp();
    draw.vertices = view->canvasVertices();
    draw.texcoords = view->canvasTexcoords();
    draw.premultiplied = true;
    drawCanvasWarped(draw);
    if (!scratch.bind())
        return bytes;
    // GL rows run bottom up; the result runs from the rect's top row down.
    const int glY = scratch.height() - top - h;
    QByteArray glRows(bytes.size(), '\0');
    glReadPixels(x, glY, w, h, GL_RGBA, GL_UNSIGNED_BYTE, glRows.data());
    const qsizetype stride = qsizetype(w) * 4;
    for (int row = 0; row < h; ++row)
        std::memcpy(bytes.data() + row * stride, glRows.constData() + (h - 1 - row) * stride, size_t(stride));
    return bytes;
}
