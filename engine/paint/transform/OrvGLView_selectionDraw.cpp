// Drawing the selection over the canvas: the marching ants along the
// selection's edge and the dashed outline of a shape being dragged.
#include "OrvGLView.h"

#include "GLTexture.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ShaderManager.h"
#include "UtilityShaders.h"
#include "ViewTransform.h"
#include "OverlayShaders.h"
#include "common/DisplayUnits.h"

#include <cmath>
#include <vector>

namespace {

// The outline program's modes: 1 the edge of the mask; its draw kind 0
// animates the edge as ants (1, 2 and 5 are solid and ellipse kinds).
constexpr int kOutlineMode = 1;
constexpr int kAntsKind = 0;
constexpr float kAntLength = 4.0f;
constexpr int kEllipseSegments = 72;

} // namespace

void OrvGLView::drawSelectionOutline(bool canvasSpace)
{
    PaintParams* p = context ? context->params : nullptr;
    ViewTransform* vt = context ? context->viewTransform : nullptr;
    if (!p || !vt || mEditState == 5 || (mDeformSource && mDeformController))
        return;
    RenderAssist* assist = p->assists.value(p->canvasKey);
    OrvCanvas* mask = assist ? assist->selectionCanvas : nullptr;
    if (!assist || assist->selectionBounds.isEmpty() || !mask || !mask->texture)
        return;
    SelectAreaShader* shader = ShaderManager::getInstance()->getSelectAreaShader();
    if (!shader || !shader->bind())
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const GLenum filter = mask->texture->filter();
    mask->texture->setFilter(GL_NEAREST);
    shader->setMvpMat(canvasSpace ? vt->getCanvasMvp() : vt->getViewMvp());
    shader->setMode(kOutlineMode);
    shader->setHowDraw(kAntsKind);
    shader->setAntLineOffset(mAntPhase);
    shader->setDist(kAntLength);
    shader->setTex(mask->texture->name());
    // The canvas quad the composite is presented with, two floats a vertex.
    const float* corners = vt->canvasVertices();
    float vertices[12];
    for (int i = 0; i < 6; ++i) {
        vertices[i * 2] = corners[i * 3];
        vertices[i * 2 + 1] = corners[i * 3 + 1];
    }
    shader->bindPositions(vertices, 12);
    shader->setInTexcoord(vt->canvasTexcoords(), 12);
    if (shader->canDraw())
        glDrawArrays(GL_TRIANGLES, 0, 6);
    shader->release();
    glDisable(GL_BLEND);
    mask->texture->setFilter(filter);
}

void OrvGLView::drawSelectionDragPreview()
{
    ViewTransform* vt = context ? context->viewTransform : nullptr;
    if (mSelectDragHidden || !vt || mSelectDragShape < 1 || mSelectDragShape > 3)
        return;
    const OrvPoint a = vt->canvasToView(mSelectDragStart[0], mSelectDragStart[1]);
    const OrvPoint b = vt->canvasToView(mSelectDragEnd[0], mSelectDragEnd[1]);
    std::vector<float> points;
    auto add = [&points](const OrvPoint& v) { points.insert(points.end(), {v.x, v.y, 0.0f}); };
    float lineK = 1.0f;
    if (mSelectDragShape == 1) {
        add(a);
        add(b);
        // Dashes across a steep falling segment would run along it.
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float slope = dx != 0.0f ? dy / dx : 0.0f;
        if (dx != 0.0f && slope > -2.0f && slope < -0.5f)
            lineK = slope;
    } else if (mSelectDragShape == 2) {
        const OrvPoint c = vt->canvasToView(mSelectDragStart[0], mSelectDragEnd[1]);
        const OrvPoint d = vt->canvasToView(mSelectDragEnd[0], mSelectDragStart[1]);
        for (const OrvPoint& v : {a, c, b, d, a})
            add(v);
    } else {
        const float cx = (mSelectDragStart[0] + mSelectDragEnd[0]) / 2;
        const float cy = (mSelectDragStart[1] + mSelectDragEnd[1]) / 2;
        const float rx = std::fabs(mSelectDragEnd[0] - mSelectDragStart[0]) / 2;
        const float ry = std::fabs(mSelectDragEnd[1] - mSelectDragStart[1]) / 2;
        for (int i = 0; i <= kEllipseSegments; ++i) {
            const float angle = float(i) * 6.28318f / float(kEllipseSegments);
            add(vt->canvasToView(cx + rx * std::cos(angle), cy + ry * std::sin(angle)));
        }
    }
    DotLineShader* shader = ShaderManager::getInstance()->getDotLineShader();
    if (!shader || !shader->bind())
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader->setUniformMatrix4(shader->mvpLocation(), vt->getViewPixelMvp());
    shader->setVColor(0.0f, 0.0f, 0.0f, 1.0f);
    shader->setVColor2(1.0f, 1.0f, 1.0f, 1.0f);
    shader->setDist(dp2px(4));
    shader->setLineK(lineK);
    shader->bindPositions(points.data(), int(points.size()));
    if (shader->canDraw())
        glDrawArrays(GL_LINE_STRIP, 0, GLsizei(points.size() / 3));
    shader->release();
    glDisable(GL_BLEND);
}
