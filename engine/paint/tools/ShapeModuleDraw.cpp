// The shape tool's handles: one textured square per handle, streamed once a
// frame and drawn with one call per icon.

#include "ShapeModule.h"

#include "GLTexture.h"
#include "PaintContext.h"
#include "ShaderManager.h"
#include "ViewTransform.h"
#include "canvas/OverlayShaders.h"

void ShapeModule::appendQuad(const OrvPoint& at, float halfSize)
{
    const float x0 = at.x - halfSize, x1 = at.x + halfSize;
    const float y0 = at.y - halfSize, y1 = at.y + halfSize;
    const float v[24] = {x0, y0, 0, 0, x1, y0, 1, 0, x0, y1, 0, 1, x1, y0, 1, 0, x1, y1, 1, 1, x0, y1, 0, 1};
    for (float f : v)
        controlQuads.append(f);
}

QList<ShapeModule::HandleGroup> ShapeModule::buildHandleQuads()
{
    controlQuads.clear();
    QList<HandleGroup> groups;
    auto group = [&](GLTexture* texture, int quads) {
        if (quads > 0)
            groups.append({texture, quads * 6});
    };
    auto points = [&](int count) {
        for (int i = 0; i < count; ++i)
            appendQuad(ctrlView[i], pointHalfSize);
        group(pointTexture, count);
    };
    if (shapeType != Curve) {
        const bool handles = shapeType == Line || shapeType == MinorArc ? false
                             : shapeType == LineStrip                   ? closed
                                                                        : true;
        if (shapeType == Line || handles) {
            appendQuad(centre, pointRadius);
            group(centreTexture, 1);
        }
        if (handles) {
            appendQuad(rotationHandle, handleRadius);
            group(rotationTexture, 1);
        }
        const int count = shapeType == MajorArc ? std::max(0, int(ctrlView.size()) - 2) : int(ctrlView.size());
        points(count);
        return groups;
    }
    if (curveState == kCurveDragging || curveState == kCurveOnNeighbour) {
        if (dragIndex < 0 || dragIndex >= ctrlView.size())
            return groups;
        if (curveState == kCurveDragging) {
            appendQuad(ctrlView[dragIndex], pointHalfSize);
            group(pointTexture, 1);
        }
        int neighbours = 0;
        if (dragIndex > 0) {
            appendQuad(ctrlView[dragIndex - 1], buttonHalfSize);
            ++neighbours;
        }
        if (dragIndex + 1 < ctrlView.size()) {
            appendQuad(ctrlView[dragIndex + 1], buttonHalfSize);
            ++neighbours;
        }
        group(removeTexture, neighbours);
        return groups;
    }
    appendQuad(curveSubmitButton, buttonHalfSize);
    group(submitTexture, 1);
    appendQuad(curveCloseButton, buttonHalfSize);
    group(closed ? closeTexture : openTexture, 1);
    points(int(ctrlView.size()));
    return groups;
}

void ShapeModule::draw()
{
    if (morphRunning())
        return;
    const bool shown = (shapeType != Curve && editState == kOpen) || (shapeType == Curve && curveState != kCurveIdle);
    if (!shown)
        return;
    updateViewPositions();
    const QList<HandleGroup> groups = buildHandleQuads();
    if (!context || !context->viewTransform || controlQuads.isEmpty())
        return;
    loadIcons();
    if (!iconsLoaded)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ShapeCtrlCircleShader* shader = ShaderManager::getInstance()->getShapeCtrlCircleShader();
    if (shader && shader->bind()) {
        shader->setUniformMatrix4(shader->mvpLocation(), context->viewTransform->getViewPixelMvp());
        shader->bindPositions(controlQuads.constData(), int(controlQuads.size()));
        int first = 0;
        for (const HandleGroup& g : groups) {
            shader->setTex(g.texture ? g.texture->name() : 0);
            if (shader->canDraw())
                glDrawArrays(GL_TRIANGLES, first, g.vertexCount);
            first += g.vertexCount;
        }
    }
    if (shader)
        shader->release();
}
