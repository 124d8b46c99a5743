// Whole-canvas and rectangle copies between canvases of the tree.
#include "LayerManager.h"

#include "CanvasDrawing.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerLog.h"
#include "OrvCanvas.h"
#include "PaintContext.h"

#include <QOpenGLContext>

using namespace canvas_drawing;

void LayerManager::copyCanvas(OrvCanvas* source, OrvCanvas* target)
{
    if (!source)
        return;
    ViewTransform* view = viewOf(context);
    QOpenGLContext* gl = QOpenGLContext::currentContext();
    if (!target || !target->texture || !view || !gl) {
        qCWarning(lcOrvLayers) << "copyCanvas: no target texture, view transform or GL context";
        return;
    }
    if (!target->texture->bindFbo())
        return;
    BlitShader* shader = blitShader();
    if (!shader->bindWithDefaults())
        return;
    QOpenGLExtraFunctions& f = *gl->extraFunctions();
    // (ONE, ZERO): the source replaces the target, transparent pixels too.
    enableBlend(f, GL_ONE, GL_ZERO);
    GLTexture* texture = source->texture;
    if (texture)
        texture->setFilter(GL_NEAREST);
    shader->setSrcImage(texture ? texture->name() : 0);
    shader->setOpacity(1.0f);
    shader->setBlitType(0);
    shader->setSrcImgSize(texture ? float(texture->width()) : 0.0f, texture ? float(texture->height()) : 0.0f);
    shader->setUseBotColor(false);
    shader->setOneZero(0);
    shader->setInTexcoord(view->canvasTexcoords(), 12);
    drawSix(*shader, view->getCanvasMvp(), view->canvasVertices());
    if (texture)
        texture->setFilter(GL_LINEAR);
    f.glDisable(GL_BLEND);
    target->setContentRect(source->contentRect, true);
}

void LayerManager::copyLayerContent(Layer* source, Layer* target, bool mask)
{
    if (!source || !target)
        return;
    copyCanvas(source->getCanvas(mask), target->getCanvas(mask));
}

void LayerManager::copyCanvasRect(OrvCanvas* target, OrvCanvas* source, int x0, int y0, int x1, int y1)
{
    if (!target || !source)
        return;
    const OrvIntRect rect{x0, y0, x1, y1};
    target->blitFrom(*source, rect, rect, GL_NEAREST);
}
