// Drawing the perspective and grid guides over the canvas: geometry rebuilt
// from the canvas positions every frame, so zoom, rotation and panning need
// no notice.
#include "AssistLineModule.h"

#include "ColorWord.h"
#include "GLTexture.h"
#include "OrvTextureManager.h"
#include "OverlayShaders.h"
#include "PaintContext.h"
#include "ShaderManager.h"
#include "TextureData.h"
#include "UtilityShaders.h"
#include "ViewTransform.h"

#include <QOpenGLContext>

namespace {
void addSprite(std::vector<float>& out, const OrvPoint& c, float h)
{
    const float v[24] = {c.x - h, c.y - h, 0, 0, c.x - h, c.y + h, 0, 1, c.x + h, c.y - h, 1, 0,
                         c.x + h, c.y - h, 1, 0, c.x - h, c.y + h, 0, 1, c.x + h, c.y + h, 1, 1};
    out.insert(out.end(), v, v + 24);
}

void addTriangle(std::vector<float>& out, const OrvPoint& a, const OrvPoint& b, const OrvPoint& c)
{
    const float v[6] = {a.x, a.y, b.x, b.y, c.x, c.y};
    out.insert(out.end(), v, v + 6);
}
} // namespace

void AssistLineModule::buildGeometry()
{
    std::lock_guard<std::recursive_mutex> lock(dataMutex);
    canvasQuad.clear();
    ctrlSprites.clear();
    offCanvasTriangles.clear();
    offCanvasTriangleCount = 0;
    gridQuad.clear();
    gridSprites.clear();
    const float w = canvasW();
    const float h = canvasH();
    if (GridGuide* g = currentGrid()) {
        const OrvPoint canvasCorners[4] = {OrvPoint(0, 0), OrvPoint(w, 0), OrvPoint(w, h), OrvPoint(0, h)};
        for (int i = 0; i < 4; ++i) {
            const float v[4] = {corners[size_t(i)].x, corners[size_t(i)].y, canvasCorners[i].x, canvasCorners[i].y};
            gridQuad.insert(gridQuad.end(), v, v + 4);
        }
        if (state == Editing || state == Dragging || state == Rotating) {
            addSprite(gridSprites, g->centerViewPt, nodeRadius);
            addSprite(gridSprites, rotationHandlePos(), hitRadius);
        }
        return;
    }
    PerspCtrlPt* pts = currentPoints();
    if (!pts)
        return;
    for (const OrvPoint& c : corners) {
        const float v[3] = {c.x, c.y, 0};
        canvasQuad.insert(canvasQuad.end(), v, v + 3);
    }
    if (state != Editing && state != Dragging)
        return;
    const int n = pointCount();
    int checked = -1;
    for (int i = 0; i < n && checked < 0; ++i)
        if (pts[i].isChecked)
            checked = i;
    if (checked >= 0)
        addSprite(ctrlSprites, pts[checked].viewPt, nodeRadius);
    for (int i = 0; i < n; ++i)
        if (i != checked)
            addSprite(ctrlSprites, pts[i].viewPt, nodeRadius);
    for (int i = 0; i < n; ++i) {
        const PerspCtrlPt& p = pts[i];
        if (p.inCanvas)
            continue;
        const OrvPoint& v = p.viewPt;
        if (p.canvasPt.x < 0)
            addTriangle(offCanvasTriangles, v, corners[0], corners[3]);
        else if (p.canvasPt.x > w)
            addTriangle(offCanvasTriangles, v, corners[1], corners[2]);
        if (p.canvasPt.y < 0)
            addTriangle(offCanvasTriangles, v, corners[0], corners[1]);
        else if (p.canvasPt.y > h)
            addTriangle(offCanvasTriangles, v, corners[2], corners[3]);
    }
    offCanvasTriangleCount = int32_t(offCanvasTriangles.size() / 6);
}

void AssistLineModule::toWindow(const OrvPoint& v, float* x, float* y) const
{
    *x = float(viewport[0]) + devicePixelRatio * v.x;
    *y = float(viewport[1]) + float(viewport[3]) - devicePixelRatio * v.y;
}

unsigned AssistLineModule::textureOf(const QString& path)
{
    OrvTextureManager* textures = context ? context->textureManager : nullptr;
    if (!textures)
        return 0;
    const TextureData* data = textures->loadTexture(path, false, false, 0, false);
    return data && data->texture ? data->texture->name() : 0;
}

void AssistLineModule::draw()
{
    if (!context || !context->viewTransform)
        return;
    std::lock_guard<std::recursive_mutex> lock(dataMutex);
    if (state == Off || hidden)
        return;
    if (!glReady) {
        if (!QOpenGLContext::currentContext())
            return;
        initializeOpenGLFunctions();
        glReady = true;
    }
    const bool blending = glIsEnabled(GL_BLEND);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (isGridType(type))
        drawGridGuides();
    else if (isPointType(type))
        drawPointGuides();
    if (!blending)
        glDisable(GL_BLEND);
}

void AssistLineModule::drawPointGuides()
{
    updateViewPositions();
    updateUnitRadians(-1);
    buildGeometry();
    const PerspCtrlPt* pts = currentPoints();
    const int n = pointCount();
    const bool editing = state == Editing || state == Dragging;
    const QMatrix4x4 mvp = context->viewTransform->getViewPixelMvp();
    ShaderManager* shaders = ShaderManager::getInstance();

    if (editing && offCanvasTriangleCount > 0) {
        PerspColorShader* fill = shaders->getPerspColorShader();
        if (fill && fill->bind()) {
            fill->setUniformMatrix4(fill->mvpLocation(), mvp);
            fill->bindPositions(offCanvasTriangles.data(), int(offCanvasTriangles.size()));
            if (fill->canDraw())
                glDrawArrays(GL_TRIANGLES, 0, 3 * offCanvasTriangleCount);
            fill->release();
        }
    }

    // A one-point guide's second and third points: a point 100 canvas
    // pixels to its left (the horizontal) and the point itself again.
    float wx[3], wy[3];
    toWindow(pts[0].viewPt, &wx[0], &wy[0]);
    const OrvPoint left = toView(OrvPoint(pts[0].canvasPt.x - 100, pts[0].canvasPt.y));
    if (n == 1) {
        toWindow(left, &wx[1], &wy[1]);
        wx[2] = wx[0], wy[2] = wy[0];
    } else {
        toWindow(pts[1].viewPt, &wx[1], &wy[1]);
        if (n == 3)
            toWindow(pts[2].viewPt, &wx[2], &wy[2]);
        else
            wx[2] = wx[0], wy[2] = wy[0];
    }

    PerspLineShader* lines = shaders->getPerspLineShader();
    if (lines && lines->bind()) {
        lines->setUniformMatrix4(lines->mvpLocation(), mvp);
        lines->setCount(n);
        lines->setAxis(state == Shown ? 1.0f : 0.0f);
        lines->setCtrlBlurR(nodeRadius);
        float cx, cy, tx, ty;
        toWindow(OrvPoint((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2), &cx, &cy);
        toWindow(OrvPoint((corners[0].x + corners[1].x) / 2, (corners[0].y + corners[1].y) / 2), &tx, &ty);
        lines->setCanvasLocation(cx, cy, tx, ty);
        const float none[4] = {0, 0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            // Points beyond the type's own count repeat a real one, colourless.
            const PerspCtrlPt& p = pts[i < n ? i : 0];
            lines->setCtrlPt(i, wx[i], wy[i], i < n && p.inCanvas, p.unitRadian);
            float rgba[4];
            lines->setPointColor(i, i < n ? argbToPremultipliedRgba(p.color, 1.0f, rgba) : none);
        }
        lines->bindPositions(canvasQuad.data(), int(canvasQuad.size()));
        if (lines->canDraw())
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        lines->release();
    }

    if (!editing)
        return;
    PerspMainLineShader* main = shaders->getPerspMainLineShader();
    if (main && main->bind()) {
        main->setUniformMatrix4(main->mvpLocation(), mvp);
        if (n == 1) {
            main->setCtrlPt1(wx[1], wy[1], false, 0);
            main->setCtrlPt2(wx[0], wy[0], false, 0);
        } else if (n == 2) {
            main->setCtrlPt1(wx[1], wy[1], pts[1].inCanvas, pts[1].unitRadian);
            main->setCtrlPt2(wx[0], wy[0], false, 0);
        } else {
            main->setCtrlPt1(wx[1], wy[1], pts[1].inCanvas, pts[1].unitRadian);
            main->setCtrlPt2(wx[2], wy[2], pts[2].inCanvas, pts[2].unitRadian);
        }
        main->bindPositions(context->viewTransform->viewVertices(), 18);
        if (main->canDraw())
            glDrawArrays(GL_TRIANGLES, 0, 6);
        main->release();
    }

    PerspCtrlShader* sprites = shaders->getPerspCtrlShader();
    if (sprites && !ctrlSprites.empty() && sprites->bind()) {
        sprites->setUniformMatrix4(sprites->mvpLocation(), mvp);
        sprites->bindPositions(ctrlSprites.data(), int(ctrlSprites.size()));
        bool anyChecked = false;
        for (int i = 0; i < n; ++i)
            anyChecked = anyChecked || pts[i].isChecked;
        if (sprites->canDraw()) {
            if (anyChecked) {
                sprites->setTex(textureOf(nodeCheckedTexture));
                glDrawArrays(GL_TRIANGLES, 0, 6);
                if (n > 1) {
                    sprites->setTex(textureOf(nodeTexture));
                    glDrawArrays(GL_TRIANGLES, 6, 6 * (n - 1));
                }
            } else {
                sprites->setTex(textureOf(nodeTexture));
                glDrawArrays(GL_TRIANGLES, 0, 6 * n);
            }
        }
        sprites->release();
    }
}

void AssistLineModule::drawGridGuides()
{
    updateViewPositions();
    buildGeometry();
    const GridGuide* g = currentGrid();
    const QMatrix4x4 mvp = context->viewTransform->getViewPixelMvp();
    ShaderManager* shaders = ShaderManager::getInstance();
    PerspGridShader* gridShader = shaders->getPerspGridShader();
    if (gridShader && gridShader->bind()) {
        gridShader->setUniformMatrix4(gridShader->mvpLocation(), mvp);
        gridShader->setGrid(g->centerCanvasPt.x, g->centerCanvasPt.y, g->radian, type == Grid);
        gridShader->setLine(gridCellPixels(), g->thickness, context->viewTransform->getScale());
        float rgba[4];
        gridShader->setColor(argbToPremultipliedRgba(g->color, 1.0f, rgba));
        gridShader->bindPositions(gridQuad.data(), int(gridQuad.size()));
        if (gridShader->canDraw())
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        gridShader->release();
    }
    if (state != Editing && state != Dragging && state != Rotating)
        return;
    PerspCtrlShader* sprites = shaders->getPerspCtrlShader();
    if (sprites && !gridSprites.empty() && sprites->bind()) {
        sprites->setUniformMatrix4(sprites->mvpLocation(), mvp);
        sprites->bindPositions(gridSprites.data(), int(gridSprites.size()));
        if (sprites->canDraw()) {
            sprites->setTex(textureOf(nodeCheckedTexture));
            glDrawArrays(GL_TRIANGLES, 0, 6);
            sprites->setTex(textureOf(rotateTexture));
            glDrawArrays(GL_TRIANGLES, 6, 6);
        }
        sprites->release();
    }
}
