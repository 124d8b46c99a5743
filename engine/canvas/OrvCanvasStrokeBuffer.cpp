#include "CanvasDrawing.h"
#include "CanvasLiveStroke.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvPath.h"

using namespace canvas_drawing;

void OrvCanvas::drawStrokeBuffer(const StrokeBufferDraw& d)
{
    if (!d.brush || !hasTexture() || !d.vertices || !d.texcoords)
        return;
    // The brush-canvas programs lay a stroke over a layer; a preview has
    // none, so they get a clear one and the result goes over the target.
    // It is cleared through the second framebuffer, so that the caller's
    // target, on the first, stays attached.
    GLint framebuffer = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLTexture clearLayer(m_owner);
    const bool secondWas = m_owner->useFboB;
    m_owner->useFboB = true;
    const bool made = clearLayer.create(1, 1, RGBA8);
    m_owner->useFboB = secondWas;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (!made)
        return;
    const LiveStrokeState state = d.path ? LiveStrokeState::ofPath(*d.path) : LiveStrokeState{};
    BrushCanvasDraw draw;
    draw.brush = d.brush;
    draw.context = m_owner;
    draw.layerTexture = clearLayer.name();
    draw.stroke = this;
    draw.strokeMask = d.dualCanvas;
    draw.opacity = d.opacity;
    // Over nothing an eraser would show nothing: it shows as a grey mask.
    draw.color = d.eraser ? 0xFF808080u : d.color;
    draw.eraser = false;
    draw.lineType = d.leafLine ? 5 : 0;
    draw.selection = d.selection;
    draw.useSelection = d.useSelection;
    draw.engineVersion = d.lineVersion;
    draw.pixelCanvas = d.pixelCanvas;
    draw.secondary = d.dualCanvas != nullptr;
    draw.state = &state;
    draw.matrix = d.matrix;
    draw.vertices = d.vertices;
    draw.texcoords = d.texcoords;
    enableBlend(*this, kOverSrc, kOverDst);
    drawBrushCanvas(draw);
    glDisable(GL_BLEND);
}
