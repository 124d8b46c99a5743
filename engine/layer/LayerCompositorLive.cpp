#include "LayerCompositorLive.h"

#include "BrushModel.pb.h"
#include "FilterPasses.h"
#include "GLTexture.h"
#include "LayerCompositor.h"
#include "LayerLog.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "Shader.h"
#include "ShaderManager.h"
#include "ViewTransform.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <algorithm>
#include <cmath>

namespace {

QOpenGLExtraFunctions* gl() { return QOpenGLContext::currentContext()->extraFunctions(); }

BrushCanvasDraw brushCanvasDraw(const StrokeMergeParams& p, CorePaintContext* context)
{
    BrushCanvasDraw d;
    d.brush = p.brush;
    d.context = context;
    d.layerTexture = p.layer->texture->name();
    d.stroke = p.stroke;
    d.strokeMask = p.strokeMask;
    d.opacity = 1.0f;
    d.strokeOpacity = p.brush->alpha();
    d.color = uint32_t(p.brush->color());
    d.eraser = p.brush->eraser();
    d.lineType = p.lineType;
    d.selection = p.selection;
    d.useSelection = p.useSelection;
    d.engineVersion = p.engineVersion;
    d.pixelCanvas = p.pixelCanvas;
    d.secondary = p.secondary;
    d.state = p.state;
    d.lockAlpha = p.lockAlpha;
    d.commit = true;
    d.toMaskLayer = p.layer->isR8();
    return d;
}

// The rectangle in whole pixels inside the canvas; empty when nothing is left.
OrvIntRect pixelRect(const OrvRect& r, int width, int height)
{
    OrvIntRect out(int(std::floor(r.left)), int(std::floor(r.top)), int(std::ceil(r.right)),
                   int(std::ceil(r.bottom)));
    out.left = std::clamp(out.left, 0, width);
    out.right = std::clamp(out.right, 0, width);
    out.top = std::clamp(out.top, 0, height);
    out.bottom = std::clamp(out.bottom, 0, height);
    return out;
}

bool isEmpty(const OrvIntRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Canvas rect (y down) to the GL rect copyRectFrom takes.
void copyRect(OrvCanvas& target, const OrvCanvas& source, const OrvIntRect& r)
{
    target.copyRectFrom(source, r.left, target.height() - r.bottom, r.right - r.left, r.bottom - r.top);
}

bool bindWhole(OrvCanvas& canvas) { return canvas.texture->bindFbo(canvas.width(), canvas.height()); }
void mergeOver(const StrokeMergeParams& p, const OrvIntRect& r, const float* vertices, const float* texcoords,
               ViewTransform* transform)
{
    if (!OrvCanvas::usable(p.strokeMask) || !transform)
        return;
    OrvCanvas& layer = *p.layer;
    const bool lock = p.lockAlpha && p.engineVersion > 30 && OrvCanvas::usable(p.scratch);
    if (lock) {
        p.scratch->texture->setFilter(GL_NEAREST);
        copyRect(*p.scratch, layer, r);
    }
    transform->setImageFit(float(p.strokeMask->width()), float(p.strokeMask->height()), false);
    const GLTexture::DrawLimit limit(layer.texture,
                                     layer.drawLimitOfQuad(vertices, float(layer.width()), float(layer.height())));
    ArrayDraw draw;
    draw.texture = p.strokeMask->texture;
    draw.keep = true;
    draw.vertices = vertices;
    draw.texcoords = texcoords;
    draw.renderToMask = layer.isR8();
    draw.lockAlpha = lock ? p.scratch : nullptr;
    layer.drawTextureArrays(draw);
    if (lock) {
        p.scratch->clear();
        p.scratch->texture->setFilter(GL_LINEAR);
    }
}

void mergeBlurredLeaf(LayerManager& manager, const StrokeMergeParams& p, const OrvIntRect& r, BrushCanvasDraw d)
{
    OrvCanvas& layer = *p.layer;
    const Brush& b = *p.brush;
    p.stroke->clear();
    if (OrvCanvas::usable(p.strokeMask))
        p.strokeMask->clear();
    // The blur spreads the stroke beyond its rectangle.
    const int grow = gaussianBlurExtent(b.blurstep(), b.blursize());
    const OrvIntRect area = pixelRect(OrvRect(float(r.left - grow), float(r.top - grow), float(r.right + grow),
                                              float(r.bottom + grow)),
                                      layer.width(), layer.height());
    const OrvRect dirty(float(area.left), float(area.top), float(area.right), float(area.bottom));
    FilterPasses passes(manager.context);
    StrokeBlur blur;
    blur.stroke = p.scratch->texture;
    blur.temp = OrvCanvas::usable(p.strokeMask) ? p.strokeMask->texture : nullptr;
    blur.target = p.stroke->texture;
    blur.dirty = &dirty;
    blur.blurStep = b.blurstep();
    blur.blurSize = b.blursize();
    if (!blur.temp || !passes.blurStroke(blur))
        qCWarning(lcOrvLayers) << "mergeStroke: leaf blur failed";
    const float w = float(layer.width()), h = float(layer.height());
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(dirty.left, dirty.top, dirty.right, dirty.bottom, vertices);
    ViewTransform::rectToTexcoords(dirty, float(p.stroke->width()), float(p.stroke->height()), texcoords);
    if (!Shader::framebufferFetchAvailable()) {
        // The program reads the layer from a copy while it draws into it.
        manager.copyCanvas(&layer, p.scratch);
        d.layerTexture = p.scratch->texture->name();
    } else {
        d.layerTexture = layer.texture->name();
    }
    d.leafMode = 3;
    d.vertices = vertices;
    d.texcoords = texcoords;
    d.matrix = ViewTransform::pixelOrtho(w, h);
    if (bindWhole(layer)) {
        gl()->glDisable(GL_BLEND);
        drawBrushCanvas(d);
    }
    if (OrvCanvas::usable(p.strokeMask))
        p.strokeMask->clear();
    p.stroke->clear();
}

} // namespace

void LayerCompositor::drawLiveStroke(const LiveStrokeParams& p)
{
    ViewTransform* transform = view();
    if (!p.brush || !OrvCanvas::usable(p.stroke) || p.layer.textureId <= 0 || !p.vertices || !p.texcoords || !transform)
        return;
    QOpenGLExtraFunctions* f = gl();
    float opacity = p.opacity;
    if (p.blendingType == 1 || p.blendingType == 2) {
        f->glEnable(GL_BLEND);
        transform->setBlendFunc(p.layer.blendMode, p.blendingType == 2 && p.clip);
    } else {
        f->glDisable(GL_BLEND);
        opacity = 1.0f;
    }
    BrushCanvasDraw d;
    d.brush = p.brush;
    d.context = m_manager.context;
    d.layerTexture = GLuint(p.layer.textureId);
    d.stroke = p.stroke;
    d.strokeMask = p.strokeMask;
    d.opacity = opacity;
    d.strokeOpacity = p.strokeOpacity;
    d.color = p.color;
    d.eraser = p.eraser;
    d.lineType = p.lineType;
    d.selection = p.selection;
    d.useSelection = p.useSelection;
    d.engineVersion = p.engineVersion;
    d.pixelCanvas = p.pixelCanvas;
    d.secondary = p.secondary;
    d.state = p.state;
    d.lockAlpha = p.layer.lockAlpha;
    d.maskEnabled = p.layer.maskEnabled;
    d.maskEditing = p.layer.maskEditing;
    d.maskTexture = p.layer.maskTextureId > 0 ? GLuint(p.layer.maskTextureId) : 0;
    d.matrix = transform->getCanvasMvp();
    d.vertices = p.vertices;
    d.texcoords = p.texcoords;
    drawBrushCanvas(d);
    f->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    f->glDisable(GL_BLEND);
}

void LayerCompositor::mergeStroke(const StrokeMergeParams& p)
{
    if (!OrvCanvas::usable(p.layer) || !p.brush)
        return;
    OrvCanvas& layer = *p.layer;
    const OrvIntRect r = pixelRect(p.rect, layer.width(), layer.height());
    if (isEmpty(r))
        return;
    if (p.copyMode) {
        if (OrvCanvas::usable(p.strokeMask))
            copyRect(layer, *p.strokeMask, r);
        return;
    }
    if (!OrvCanvas::usable(p.stroke) || !OrvCanvas::usable(p.scratch))
        return;
    const float w = float(layer.width()), h = float(layer.height());
    float vertices[18], texcoords[12];
    ViewTransform::rectToVertices(float(r.left), float(r.top), float(r.right), float(r.bottom), vertices);
    ViewTransform::rectToTexcoords(OrvRect(float(r.left), float(r.top), float(r.right), float(r.bottom)),
                                   float(p.stroke->width()), float(p.stroke->height()), texcoords);
    if (p.overMode) {
        mergeOver(p, r, vertices, texcoords, view());
        return;
    }
    const int v = p.engineVersion;
    const bool leafBlur = isLeafLine(p.lineType) && v > 23 && p.brush->blurstep() >= 1 && p.brush->blursize() >= 1;
    const bool inPlace = Shader::framebufferFetchAvailable() && !leafBlur;
    OrvCanvas& target = inPlace ? layer : *p.scratch;
    // The merge draws the rectangle: the canvas drawn into notes that much.
    const GLTexture::DrawLimit limit(target.texture, target.drawLimitOfQuad(vertices, w, h));
    if (!inPlace)
        p.scratch->clear();
    if (!bindWhole(target))
        return;
    gl()->glDisable(GL_BLEND);
    BrushCanvasDraw d = brushCanvasDraw(p, m_manager.context);
    d.leafMode = leafBlur ? 2 : 1;
    d.matrix = ViewTransform::pixelOrtho(w, h);
    d.vertices = vertices;
    d.texcoords = texcoords;
    if (!drawBrushCanvas(d)) {
        p.scratch->clear();
        return;
    }
    if (!inPlace && !leafBlur)
        m_manager.copyCanvasRect(&layer, p.scratch, r.left, layer.height() - r.bottom, r.right,
                                 layer.height() - r.top);
    if (leafBlur)
        mergeBlurredLeaf(m_manager, p, r, d);
    p.scratch->clear();
    layer.setModified(true);
}

void LayerCompositor::drawLiquifyPreview(const LiquifyPreviewParams& p)
{
    if (!OrvCanvas::usable(p.map) || !p.regionVertices)
        return;
    gl()->glDisable(GL_BLEND);
    LiquifyMeshInput in;
    in.surfaceWidth = p.map->width();
    in.surfaceHeight = p.map->height();
    in.fineGrid = p.cells;
    // The region's first vertex is its top-left corner, the sixth its bottom-right.
    in.left = p.regionVertices[0];
    in.top = p.regionVertices[1];
    in.right = p.regionVertices[15];
    in.bottom = p.regionVertices[16];
    in.canvasWidth = float(p.canvasWidth);
    in.canvasHeight = float(p.canvasHeight);
    const LiquifyMeshLayout mesh = liquifyMeshLayout(in);
    if (mesh.vertexCount() <= 0)
        return;
    LiquidBlitCacheShader* shader = ShaderManager::getInstance()->getLiquidBlitCacheShader();
    if (!shader->bind())
        return;
    shader->setUniformMatrix4(shader->mvpLocation(), p.matrix);
    shader->setSrcImgSize(float(p.map->width()), float(p.map->height()));
    shader->setPercent(p.percent);
    shader->setSmSize(mesh.smSize);
    shader->setCcc(p.mapFormat == RGBA16F ? 1023.0f : 255.0f);
    shader->setGridCount(mesh.gridX, mesh.gridY);
    shader->setLiqUvTex(p.map->texture->name());
    shader->setRenderRt(mesh.renderRt[0], mesh.renderRt[1], mesh.renderRt[2], mesh.renderRt[3]);
    // The program makes its cells from the vertex index alone.
    if (shader->canDraw())
        shader->glDrawArrays(GL_TRIANGLES, 0, mesh.vertexCount());
    shader->release();
}
